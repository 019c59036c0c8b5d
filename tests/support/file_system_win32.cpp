/*
 * Windows forms of the link and removal helpers. On native Windows they call CreateSymbolicLinkW
 * and std::filesystem; under wine they hand the work to /bin/sh on the Linux side.
 * run_on_linux_side starts the shell with CreateProcessW and cannot wait on it, so it polls for a
 * marker file the script moves into place when done. unix_path turns Windows paths into the Unix
 * paths those scripts take.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#include "support/file_system.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "terminal/windows_quoting.hpp"

namespace vantrel::test {
namespace {

using UnixFileName = char*(CDECL*)(LPCWSTR);

// The Unix path of a Windows path, under wine.
std::string unix_path(const std::filesystem::path& path) {
    // Looked up in kernel32 on each call. Every caller here reaches it only on the branches taken
    // once running_under_wine holds.
    auto function = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = function(std::filesystem::absolute(path).c_str());
    if (name == nullptr) return {};
    std::string text = name;
    // The name is copied before the heap block is freed, so the returned text stays valid.
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Runs a /bin/sh script on the Linux side (wine starts Unix programs too)
// with the arguments given, and waits for it through a marker file beside
// `place` that tells how it went: wine cannot wait for a Unix process.
bool run_on_linux_side(const std::string& script, std::vector<std::string> arguments,
                       const std::filesystem::path& place) {
    std::filesystem::path marker = place;
    // A random suffix keeps two runs for the same place from sharing a marker.
    marker += ".done-" + std::to_string(std::random_device{}());
    // The marker path is the script's first argument and is shifted off, so the caller's arguments
    // become $1, $2; for example, make_link's target and link. The result is written to a .tmp
    // file and then renamed, so the poller never reads a half-written marker.
    std::vector<std::string> words = {
        "sh", "-c",
        "marker=$1; shift; if (" + script + "); then r=ok; else r=failed; fi; "
        "printf %s $r > \"$marker.tmp\" && mv \"$marker.tmp\" \"$marker\"",
        "sh", unix_path(marker)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring line = wide(join_windows_command_line(words));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return false;
    // Both handles are closed at once because nothing here waits on them.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // A script that has left no marker after 60 seconds counts as failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Anything other than "ok" in the marker, including "failed", gives false.
    bool done = read_file(marker) == "ok";
    DeleteFileW(marker.c_str());
    return done;
}

}  // namespace

bool running_under_wine() {
    // Only wine's ntdll exports wine_get_version, so finding it tells wine apart from native
    // Windows.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!running_under_wine()) {
        std::error_code ec;
        // A relative target is checked against the link's folder, which is how the link will
        // resolve it. For example, link "a/l" with target "d" checks "a/d".
        bool folder = std::filesystem::is_directory(target.is_absolute() ? target : link.parent_path() / target, ec);
        DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
    }
    std::string unix_target;
    if (target.is_absolute()) {
        unix_target = unix_path(target);
    } else {
        unix_target = u8string(target);
        // A relative target stays relative, with only its separators changed, so the Unix link
        // resolves against its own folder.
        std::replace(unix_target.begin(), unix_target.end(), '\\', '/');
    }
    return run_on_linux_side("ln -s -- \"$1\" \"$2\"", {unix_target, unix_path(link)}, link);
}

bool remove_tree(const std::filesystem::path& folder) {
    // Wine's own deletion follows links and removes their targets.
    if (running_under_wine()) return run_on_linux_side("rm -rf -- \"$1\"", {unix_path(folder)}, folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return !ec;
}

}  // namespace vantrel::test
