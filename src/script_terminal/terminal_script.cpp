/*
 * Builds and launches a self-deleting bash script that runs a launcher in a new terminal window.
 * The pure helpers compose the script's file name, its path, its text and the opener's command
 * line. open_in_script_terminal validates its inputs and gets a checked, opened folder from
 * script_folder. It then writes the script through that folder handle and starts the opener
 * detached, with a callback that removes the file.
 */
#include "script_terminal/terminal_script.hpp"

#include "platform/process.hpp"

namespace vantrel {

// Example: it's becomes 'it'\''s', where the quote closes, an escaped quote follows and a new
// quote opens; an empty word gives ''.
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

std::string script_name_part(std::string_view launch_name) {
    std::string part;
    for (char c : launch_name) {
        // Works byte by byte, so each byte of a multibyte UTF-8 character becomes its own "_"; "my
        // app" gives "my_app".
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        part += kept ? c : '_';
    }
    return part;
}

std::string terminal_script_name(std::string_view launch_name, std::string_view unique) {
    return "vantrel-" + script_name_part(launch_name) + "-" + std::string(unique) + ".command";
}

std::string terminal_script_path(std::string_view folder, std::string_view launch_name, std::string_view unique) {
    std::string path(folder);
    // An empty folder gives a path directly under "/"; "/tmp" and "/tmp/" both give
    // "/tmp/vantrel-...".
    if (path.empty() || path.back() != '/') path += '/';
    return path + terminal_script_name(launch_name, unique);
}

std::string terminal_script_text(std::string_view script_file, std::string_view launcher_path,
                                 const std::vector<std::string>& launcher_args) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal + a returned string.
    std::string text = "#!/bin/bash\n";
    // The removal comes before exec because exec replaces the shell and no later line would run;
    // "--" keeps a script path starting with "-" from being read as an option.
    text += kRemoveProgram;
    text += " -f -- ";
    text += quote_shell_word(script_file);
    text += "\nexec ";
    const bool bare_name = launcher_path.find('/') == std::string_view::npos;
    // Example: launcher "run.sh" becomes './run.sh', while "/opt/x/run" stays as given; each
    // argument is quoted on its own, so spaces stay inside it.
    text += quote_shell_word(bare_name ? "./" + std::string(launcher_path) : std::string(launcher_path));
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

namespace {

// The folder for the script, opened, so that the file goes into the very
// folder that was checked.
Result<platform::ScriptFolder> script_folder(platform::ScriptTerminalHost& host, TemporaryFolderRule rule) {
    const std::uint32_t user = host.user_id();
    // Only the runtime-folder rule looks at XDG_RUNTIME_DIR; an unset or relative value, or one
    // failing the privacy check, falls through to the temporary folder.
    if (rule == TemporaryFolderRule::runtime_folder_first) {
        auto runtime = host.environment("XDG_RUNTIME_DIR");
        if (runtime && runtime->starts_with('/')) {
            // The folder is opened before its facts are judged, and that opened handle is what is
            // returned, so the folder that was checked is the one written into.
            platform::ScriptFolder folder = host.open_folder(*runtime);
            if (is_private_runtime_folder(runtime, folder.facts, user)) return folder;
        }
    }
    std::optional<std::string> system_folder;
    // Under the runtime-folder rule system_folder stays empty, so the fallback is TMPDIR or
    // "/tmp".
    if (rule == TemporaryFolderRule::per_user_temporary_folder) system_folder = host.system_user_temporary_folder();
    const std::string path = terminal_temporary_folder(host.environment("TMPDIR"), system_folder);
    platform::ScriptFolder folder = host.open_folder(path);
    if (auto checked = check_temporary_folder(path, folder.facts, user); !checked) return Error{checked.error()};
    return folder;
}

}  // namespace

Status open_in_script_terminal(std::string_view launcher_path, std::string_view launch_name,
                               const std::vector<std::string>& launcher_args, platform::ScriptTerminalHost& host,
                               ScriptOpener opener, std::string_view iterm_path) {
    // Checked before any folder is opened or file written, so a refused call leaves nothing
    // behind.
    if (launch_name.find('/') != std::string_view::npos || platform::has_nul_byte(launch_name))
        return fail("Launch name contains invalid characters");
    if (platform::has_nul_byte(launcher_path) || platform::has_nul_byte(launcher_args))
        return fail(std::string(platform::kNulByteText));
    auto folder = script_folder(host, temporary_folder_rule(opener));
    if (!folder) return Error{folder.error()};
    // One unique part feeds both the bare name used for creation and the full path used in the
    // script text and opener command, so both name the same file.
    const std::string unique = host.unique_name_part();
    const std::string name = terminal_script_name(launch_name, unique);
    const std::string script = terminal_script_path(folder->path, launch_name, unique);
    auto created =
        host.create_executable_script(*folder, name, terminal_script_text(script, launcher_path, launcher_args));
    if (!created) return Error{created.error()};
    // Whether iTerm exists is asked only for the macOS opener.
    bool iterm = opener == ScriptOpener::macos_open && host.exists(std::string(iterm_path));
    // The script's first act is to remove itself: an opener that ends with a
    // failure while the file is still there never ran it, and nothing will.
    Status started = host.start_detached(script_opener_command(opener, iterm, script),
                                         [&host, file = *created] { host.remove_created_file(file); });
    // When start_detached fails, the file is removed here directly; the callback captures host by
    // reference, so host must outlive the detached opener.
    if (!started) host.remove_created_file(*created);
    return started;
}

}  // namespace vantrel
