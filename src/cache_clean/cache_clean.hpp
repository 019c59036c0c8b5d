#pragma once
// Asking the launcher script to clear its caches: `bash <script> --clean`,
// or PowerShell for a `.ps1` script; `--clean-global` for the global caches.
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel {

struct CleanCommand {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const CleanCommand&) const = default;
};

// The interpreter and its arguments for the script path. No workspace is
// passed, neither as an argument nor as the child's folder.
CleanCommand clean_command(std::string_view script_path, bool global);

// Runs the launcher to its end on the calling thread: its standard output
// followed by its standard error on exit code 0; "Clean failed: " with both
// otherwise; the system's text when the interpreter cannot start.
Result<std::string> clean_launcher_caches(std::string_view script_path, bool global);

// Command body, run on the blocking-task pool.
Result<std::string> run_clean(std::string script_path, bool global);

}  // namespace vantrel
