#pragma once
// What the terminal launch through a self-deleting script needs of the
// system, as one interface, so that the launch is tested with a host of the
// test's own on any host.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_support.hpp"
#include "support/result.hpp"

namespace vantrel::platform {

class ScriptTerminalHost {
public:
    virtual ~ScriptTerminalHost() = default;
    virtual std::optional<std::string> environment(const char* name) = 0;
    virtual std::optional<std::string> system_user_temporary_folder() = 0;
    virtual std::uint32_t user_id() = 0;
    // Opens a folder for the script; its facts tell what it is and whose.
    virtual ScriptFolder open_folder(const std::string& path) = 0;
    // Whether the path's metadata can be read, links followed.
    virtual bool exists(const std::string& path) = 0;
    // A part for a file name that nobody can foresee.
    virtual std::string unique_name_part() = 0;
    // Creates a new file in the opened folder (never an existing file or
    // link), mode 0700 from the start, written straight through.
    virtual Result<CreatedFile> create_executable_script(const ScriptFolder& folder, const std::string& name,
                                                         std::string_view text) = 0;
    // Removes the file while its path still names it.
    virtual void remove_created_file(const CreatedFile& file) = 0;
    // Starts the program found in PATH's absolute folders without waiting
    // for it; `after_failure` runs once it has ended with a failure.
    virtual Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure) = 0;
};

// The running system's host, through the calls of terminal_support.hpp
// (POSIX hosts only). It lives as long as the process: the programs it
// starts may end, and call back, at any time.
ScriptTerminalHost& system_script_terminal_host();

}  // namespace vantrel::platform
