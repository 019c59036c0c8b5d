#include "platform/windows_terminal_starter.hpp"

#include "platform/process.hpp"
#include "platform/windows_start.hpp"

namespace vantrel::platform {
namespace {

class SystemWindowsTerminalStarter final : public WindowsTerminalStarter {
public:
    bool windows_terminal_installed() override {
        auto outcome = run_process({"where", {"wt.exe"}, std::nullopt});
        return outcome.ok() && outcome->succeeded();
    }
    Status start_visible(const std::string& command_line) override { return start_visible_command_line(command_line); }
};

}  // namespace

WindowsTerminalStarter& system_windows_terminal_starter() {
    static SystemWindowsTerminalStarter starter;
    return starter;
}

}  // namespace vantrel::platform
