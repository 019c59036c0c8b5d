/*
 * Gives the script terminal launch its system side. Each method of the host interface forwards to
 * the matching platform function, and one host object is handed out by reference.
 */
#include "platform/script_terminal_host.hpp"

#include "platform/folder_entries.hpp"
#include "platform/paths.hpp"
#include "platform/terminal_support.hpp"

namespace vantrel::platform {
namespace {

class SystemScriptTerminalHost final : public ScriptTerminalHost {
public:
    std::optional<std::string> environment(const char* name) override { return environment_variable(name); }
    std::optional<std::string> system_user_temporary_folder() override {
        return platform::system_user_temporary_folder();
    }
    std::uint32_t user_id() override { return current_user_id(); }
    ScriptFolder open_folder(const std::string& path) override { return open_script_folder(path); }
    // The UTF-8 path is converted first; a path counts as existing when its metadata can be read.
    bool exists(const std::string& path) override { return metadata_readable(path_from_utf8(path)); }
    std::string unique_name_part() override { return random_name_part(); }
    Result<CreatedFile> create_executable_script(const ScriptFolder& folder, const std::string& name,
                                                 std::string_view text) override {
        return platform::create_executable_script(folder, name, text);
    }
    void remove_created_file(const CreatedFile& file) override { platform::remove_created_file(file); }
    // The callback moves through to the platform start, which runs it only when the started
    // program ends with a failure it could see.
    Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure) override {
        return platform::start_detached(argv, std::move(after_failure));
    }
};

}  // namespace

// The first call creates the host; every later call returns that same object.
ScriptTerminalHost& system_script_terminal_host() {
    // Never destroyed: a terminal that fails after the program has begun to
    // exit still reaches it from its reaping thread.
    static SystemScriptTerminalHost* host = new SystemScriptTerminalHost;
    return *host;
}

}  // namespace vantrel::platform
