#include "script_terminal/terminal_script.hpp"

#include "platform/process.hpp"

namespace vantrel {

std::string quote_shell_word(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string terminal_temporary_folder(const std::optional<std::string>& tmpdir,
                                      const std::optional<std::string>& system_user_folder) {
    if (tmpdir && !tmpdir->empty()) return *tmpdir;
    if (system_user_folder && !system_user_folder->empty()) return *system_user_folder;
    return "/tmp";
}

std::string script_name_part(std::string_view launch_name) {
    std::string part;
    for (char c : launch_name) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        part += kept ? c : '_';
    }
    return part;
}

std::string terminal_script_path(std::string_view folder, std::string_view launch_name, std::string_view unique) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    return path + "vantrel-" + script_name_part(launch_name) + "-" + std::string(unique) + ".command";
}

std::string terminal_script_text(std::string_view script_file, std::string_view launcher_path,
                                 const std::vector<std::string>& launcher_args) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal + a returned string.
    std::string text = "#!/bin/bash\nrm -f ";
    text += quote_shell_word(script_file);
    text += "\nexec ";
    text += quote_shell_word(launcher_path);
    for (const auto& arg : launcher_args) {
        text += ' ';
        text += quote_shell_word(arg);
    }
    text += '\n';
    return text;
}

std::vector<std::string> script_opener_command(ScriptOpener opener, bool iterm_installed, std::string_view script) {
    if (opener == ScriptOpener::macos_open)
        return {"open", "-a", iterm_installed ? "iTerm" : "Terminal", std::string(script)};
    return {"x-terminal-emulator", "-e", std::string(script)};
}

Status open_in_script_terminal(std::string_view launcher_path, std::string_view launch_name,
                               const std::vector<std::string>& launcher_args, platform::ScriptTerminalHost& host,
                               ScriptOpener opener, std::string_view iterm_path) {
    if (launch_name.find('/') != std::string_view::npos || platform::has_nul_byte(launch_name))
        return fail("Launch name contains invalid characters");
    if (platform::has_nul_byte(launcher_path) || platform::has_nul_byte(launcher_args))
        return fail(std::string(platform::kNulByteText));
    std::string folder = terminal_temporary_folder(host.environment("TMPDIR"), host.system_user_temporary_folder());
    std::string script = terminal_script_path(folder, launch_name, host.unique_name_part());
    auto created = host.create_executable_script(script, terminal_script_text(script, launcher_path, launcher_args));
    if (!created) return Error{created.error()};
    bool iterm = opener == ScriptOpener::macos_open && host.exists(std::string(iterm_path));
    // The script's first act is to remove itself: an opener that ends with a
    // failure while the file is still there never ran it, and nothing will.
    Status started = host.start_detached(script_opener_command(opener, iterm, script),
                                         [&host, file = *created] { host.remove_created_file(file); });
    if (!started) host.remove_created_file(*created);
    return started;
}

}  // namespace vantrel
