#pragma once
// The setup step: gives the window "main" its size and place on its monitor
// once the shell has created it. It works on what any shell offers of a
// window, in physical pixels.
#include "shell/window.hpp"
#include "support/result.hpp"

namespace vantrel {

// Resizes "main" to 720 physical pixels by eight tenths of its monitor's
// height and centres it there. Every failure is ignored: the step always
// succeeds, so it never stops the start.
Status size_main_window(shell::WindowRegistry& app);

}  // namespace vantrel
