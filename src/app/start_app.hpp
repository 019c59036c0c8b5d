#pragma once
// The program's entry: assembles the application on the desktop shell and
// runs its event loop until the application exits.

namespace vantrel {

// Takes the process's command line as main() received it. Does not return:
// the process ends with the event loop's exit code, or at a fatal start-up
// error (message on standard error, no window).
[[noreturn]] void start_app(int argc, char** argv);

}  // namespace vantrel
