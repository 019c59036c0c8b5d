/*
 * Binds the script-terminal host interface to the platform layer. Each override passes its
 * arguments unchanged to the matching platform function, so launch code can run against another
 * host while this one touches the real system.
 */
#include "macos/system_script_host.hpp"

#include "platform/terminal_support.hpp"

namespace vantrel {
namespace {

class SystemScriptTerminalHost final : public ScriptTerminalHost {
public:
    std::optional<std::string> environment(const char* name) override { return platform::environment_variable(name); }
    std::optional<std::string> system_user_temporary_folder() override {
        return platform::system_user_temporary_folder();
    }
    bool exists(const std::string& path) override { return platform::path_metadata_readable(path); }
    Status write_executable_script(const std::string& path, std::string_view text) override {
        return platform::write_executable_script(path, text);
    }
    Status start_detached(const std::vector<std::string>& argv) override { return platform::start_detached(argv); }
};

}  // namespace

ScriptTerminalHost& system_script_terminal_host() {
    // A function-local static: one stateless host, built on first use and shared by every caller.
    static SystemScriptTerminalHost host;
    return host;
}

}  // namespace vantrel
