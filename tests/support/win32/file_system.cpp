#include "support/file_system.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

#include "platform/windows_quoting.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

namespace vantrel::test {
namespace {

using UnixFileName = char*(CDECL*)(LPCWSTR);

// The Unix path of a Windows path, under wine.
std::string unix_path(const std::filesystem::path& path) {
    auto function = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = function(std::filesystem::absolute(path).c_str());
    if (name == nullptr) return {};
    std::string text = name;
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Starts a /bin/sh script on the Linux side (wine starts Unix programs
// too) with the arguments given, without waiting. When the script ends it
// writes how it went to the marker file that this answers (beside `place`),
// for wine cannot wait for a Unix process. Empty when it did not start.
std::filesystem::path start_on_linux_side(const std::string& script, std::vector<std::string> arguments,
                                          const std::filesystem::path& place) {
    std::filesystem::path marker = place;
    marker += ".done-" + std::to_string(std::random_device{}());
    std::vector<std::string> words = {"sh", "-c",
                                      "marker=$1; shift; if (" + script +
                                          "); then r=ok; else r=failed; fi; "
                                          "printf %s $r > \"$marker.tmp\" && mv \"$marker.tmp\" \"$marker\"",
                                      "sh", unix_path(marker)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring line = wide(platform::join_windows_command_line(words));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return {};
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return marker;
}

// Whether the script of that marker ended well, waiting for it generously.
bool ended_well(const std::filesystem::path& marker) {
    if (marker.empty() || !wait_for_file(marker, std::chrono::seconds(60))) return false;
    bool done = read_file(marker) == "ok";
    DeleteFileW(marker.c_str());
    return done;
}

bool run_on_linux_side(const std::string& script, std::vector<std::string> arguments,
                       const std::filesystem::path& place) {
    return ended_well(start_on_linux_side(script, std::move(arguments), place));
}

// A link target as the Linux side takes it.
std::string unix_link_target(const std::filesystem::path& target) {
    if (target.is_absolute()) return unix_path(target);
    std::string text = u8string(target);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

}  // namespace

bool running_under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!running_under_wine()) {
        std::error_code ec;
        bool folder = std::filesystem::is_directory(target.is_absolute() ? target : link.parent_path() / target, ec);
        DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
    }
    return run_on_linux_side("ln -s -- \"$1\" \"$2\"", {unix_link_target(target), unix_path(link)}, link);
}

bool is_link(const std::filesystem::path& path) {
    if (running_under_wine()) return run_on_linux_side("[ -L \"$1\" ]", {unix_path(path)}, path);
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool make_fifo(const std::filesystem::path& path) {
    return running_under_wine() && run_on_linux_side("mkfifo -- \"$1\"", {unix_path(path)}, path);
}

bool remove_tree(const std::filesystem::path& folder) {
    // Wine's own deletion follows links and removes their targets.
    if (running_under_wine()) return run_on_linux_side("rm -rf -- \"$1\"", {unix_path(folder)}, folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return !ec;
}

LinkSwapper::LinkSwapper(const std::filesystem::path& link, const std::filesystem::path& first,
                         const std::filesystem::path& second) {
    if (!running_under_wine()) {
        thread_ = std::thread(detail::swap_links, std::cref(stop_), link, first, second);
        return;
    }
    // Wine's own rename cannot put a link to a folder over another one.
    std::filesystem::path next = link;
    next += ".next";
    stop_file_ = link;
    stop_file_ += ".stop";
    marker_ = start_on_linux_side(
        "while [ ! -e \"$1\" ]; do for t in \"$4\" \"$5\"; do "
        "ln -sfn -- \"$t\" \"$3\" && mv -fT -- \"$3\" \"$2\"; done; done",
        {unix_path(stop_file_), unix_path(link), unix_path(next), unix_link_target(first), unix_link_target(second)},
        stop_file_);
}

LinkSwapper::~LinkSwapper() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (marker_.empty()) return;
    write_file(stop_file_, "");
    wait_for_file(marker_, std::chrono::seconds(60));
    DeleteFileW(marker_.c_str());
}

}  // namespace vantrel::test
