// stand-in: copied by tests under the name of a program that the back end
// starts (docker, bash, powershell, where, wt, ...), on every platform.
//
// A copy <dir>/<name>[.exe] first records how it was started in
// <dir>/<name>.json ({"argv": [...], "commandLine": "...", "cwd": "...",
// "self": "<its own path>"}, written under a temporary name and renamed when
// complete), then carries out <dir>/<name>.act, one instruction a line.
// When VANTREL_STAND_IN_FOLDER is set, that folder takes <dir>'s place for
// the act, the record and the files below (for copies that a test cannot
// give a folder of their own, such as those in wine's system folder).
//   out TEXT / err TEXT    write TEXT (escapes \n \r \t \\ \xHH) to stdout / stderr
//   args                   write each argument as "[arg]" and a line feed to stdout
//   input                  read stdin to its end: "no input" or "input: <what came>"
//   sleep MS               sleep
//   exit CODE              end with that code (the default is 0)
//   close-output           close stdout and stderr
//   append FILE TEXT       append TEXT and a line feed to <dir>/FILE
//   wait-lines FILE N MS   wait until <dir>/FILE has N lines; exit 1 when MS pass first
//   wait-file FILE MS      wait until <dir>/FILE exists; exit 1 when MS pass first
//   pid FILE               write the process id to <dir>/FILE (temporary name, renamed)
//   spawn NAME             start <dir>/NAME[.exe] with this one's streams, without waiting
//   write-handle VALUE TEXT  write TEXT to that file descriptor (POSIX) or handle
//                          value (Windows), whatever it leads to
//   signal N               raise signal N (POSIX)
//   fill out|err N         write N bytes (lines of 64) to stdout / stderr
//   fds FILE               write the open descriptors, one a line, to <dir>/FILE
//                          (POSIX; the act is read whole before anything runs)
//   as-user UID            go on as that user and group (POSIX, run as root)
//   race-open DIR STOP     until <dir>/STOP exists, open every new file of DIR
//                          for writing the moment it appears, and print
//                          "opened NAME" for each success; <dir>/STOP.ready
//                          appears once it watches (Linux)
//   where                  as where.exe: exit 0 when the first argument names
//                          a file in the current folder or a PATH folder
#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
std::string utf8(const std::wstring& wide) { return utf8(fs::path(wide)); }

fs::path own_path() {
    std::wstring buffer(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return fs::path(buffer);
}

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> argv;
    for (int i = 0; i < count; ++i) argv.push_back(utf8(std::wstring(words[i])));
    LocalFree(words);
    return argv;
}

std::string command_line() { return utf8(std::wstring(GetCommandLineW())); }
unsigned long process_id() { return GetCurrentProcessId(); }
#else
fs::path own_path() { return fs::read_symlink("/proc/self/exe"); }
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }
std::string command_line() { return ""; }
unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }
#endif

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

// Polls for the condition until `ms` have passed; false when they did first.
template <class Condition>
bool wait_until(long ms, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void write_then_rename(const fs::path& target, const std::string& content) {
    fs::path temporary = target;
    temporary += ".tmp" + std::to_string(process_id());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // On Windows a rename fails for a moment while another copy replaces the
    // same record or a test reads it, so it is tried again.
    std::error_code error;
    if (!wait_until(10'000, [&] {
            fs::rename(temporary, target, error);
            return !error;
        }))
        throw fs::filesystem_error("cannot rename", temporary, target, error);
}

std::size_t line_count(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void spawn(const fs::path& program) {
#ifdef _WIN32
    std::wstring line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
#else
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid;
    ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
#endif
}

void write_to_handle(unsigned long long value, const std::string& text) {
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
#else
    [[maybe_unused]] ssize_t written = ::write(static_cast<int>(value), text.data(), text.size());
#endif
}

void fill(std::FILE* stream, std::size_t count) {
    static const std::string line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+\n";
    std::string block;
    while (block.size() < 65536) block += line;
    while (count > 0) {
        std::size_t n = std::min(count, block.size());
        if (std::fwrite(block.data(), 1, n, stream) != n) return;
        count -= n;
    }
    std::fflush(stream);
}

#ifndef _WIN32
std::string open_descriptors() {
    std::string list;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return "cannot list: " + std::to_string(errno) + "\n";
    std::vector<int> fds;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        int fd = std::stoi(entry->d_name);
        if (fd != ::dirfd(folder)) fds.push_back(fd);
    }
    ::closedir(folder);
    std::sort(fds.begin(), fds.end());
    for (int fd : fds) list += std::to_string(fd) + "\n";
    return list;
}
#endif

#ifdef __linux__
// Opens each file that appears in `folder` for writing, as fast as it can,
// until `stop` exists. Another user racing a program that creates a file
// and sets its mode afterwards wins the moment in between.
void race_open(const fs::path& folder, const fs::path& stop) {
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
        std::printf("cannot watch: %d\n", errno);
        return;
    }
    fs::path ready = stop;
    ready += ".ready";
    write_then_rename(ready, "");
    alignas(inotify_event) char buffer[64 * 1024];
    auto checked = std::chrono::steady_clock::now();
    for (;;) {
        ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            auto* event = reinterpret_cast<inotify_event*>(buffer + at);
            if (event->len > 0) {
                fs::path file = folder / event->name;
                int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    std::printf("opened %s\n", event->name);
                    ::close(fd);
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (n <= 0 && std::chrono::steady_clock::now() - checked > std::chrono::milliseconds(20)) {
            checked = std::chrono::steady_clock::now();
            if (fs::exists(stop)) break;
        }
    }
    std::fflush(stdout);
}
#endif

// As where.exe: whether the name is a file in the current folder or in a
// folder of PATH.
bool found_like_where(const std::string& name) {
    if (fs::is_regular_file(fs::current_path() / name)) return true;
    const char* variable = std::getenv("PATH");
    std::string path = variable != nullptr ? variable : "";
#ifdef _WIN32
    const char separator = ';';
#else
    const char separator = ':';
#endif
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, separator);) {
        std::error_code error;
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / name, error)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const fs::path self = own_path();
    fs::path dir = self.parent_path();
#ifdef _WIN32
    wchar_t folder[32768];
    DWORD length = GetEnvironmentVariableW(L"VANTREL_STAND_IN_FOLDER", folder, 32768);
    if (length > 0 && length < 32768) dir = fs::path(std::wstring(folder, length));
#else
    if (const char* folder = std::getenv("VANTREL_STAND_IN_FOLDER")) dir = fs::path(folder);
#endif
    const std::string name = utf8(self.stem());
    std::vector<std::string> words = arguments(argc, argv);

    nlohmann::json record = {
        {"argv", words}, {"commandLine", command_line()}, {"cwd", utf8(fs::current_path())}, {"self", utf8(self)}};
    write_then_rename(dir / (name + ".json"), record.dump());

    // Read whole first, so that no descriptor of it stays open meanwhile.
    std::vector<std::string> act_lines;
    {
        std::ifstream act(dir / (name + ".act"), std::ios::binary);
        for (std::string line; std::getline(act, line);) act_lines.push_back(line);
    }
    for (std::string line : act_lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t space = line.find(' ');
        const std::string op = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (op == "out" || op == "err") {
            std::string text = unescape(rest);
            std::fwrite(text.data(), 1, text.size(), op == "out" ? stdout : stderr);
            std::fflush(op == "out" ? stdout : stderr);
        } else if (op == "args") {
            for (std::size_t i = 1; i < words.size(); ++i) std::cout << '[' << words[i] << "]\n";
            std::cout << std::flush;
        } else if (op == "input") {
            std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
            std::cout << (input.empty() ? "no input\n" : "input: " + input) << std::flush;
        } else if (op == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(rest)));
        } else if (op == "exit") {
            return std::stoi(rest);
        } else if (op == "close-output") {
            std::fclose(stdout);
            std::fclose(stderr);
#ifdef _WIN32
            CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
            CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
#endif
        } else if (op == "append") {
            std::istringstream parts(rest);
            std::string file, text;
            parts >> file;
            std::getline(parts >> std::ws, text);
            std::ofstream(dir / file, std::ios::binary | std::ios::app) << text << '\n';
        } else if (op == "wait-lines") {
            std::istringstream parts(rest);
            std::string file;
            std::size_t lines = 0;
            long ms = 0;
            parts >> file >> lines >> ms;
            if (!wait_until(ms, [&] { return line_count(dir / file) >= lines; })) return 1;
        } else if (op == "wait-file") {
            std::istringstream parts(rest);
            std::string file;
            long ms = 0;
            parts >> file >> ms;
            if (!wait_until(ms, [&] { return fs::exists(dir / file); })) return 1;
        } else if (op == "pid") {
            write_then_rename(dir / rest, std::to_string(process_id()));
        } else if (op == "spawn") {
            fs::path program = dir / rest;
#ifdef _WIN32
            program += ".exe";
#endif
            spawn(program);
        } else if (op == "write-handle") {
            std::istringstream parts(rest);
            unsigned long long value = 0;
            std::string text;
            parts >> value;
            std::getline(parts >> std::ws, text);
            write_to_handle(value, text);
        } else if (op == "fill") {
            std::istringstream parts(rest);
            std::string stream;
            std::size_t count = 0;
            parts >> stream >> count;
            fill(stream == "err" ? stderr : stdout, count);
        } else if (op == "where") {
            if (words.size() < 2 || !found_like_where(words[1])) return 1;
#ifndef _WIN32
        } else if (op == "signal") {
            ::raise(std::stoi(rest));
        } else if (op == "fds") {
            write_then_rename(dir / rest, open_descriptors());
        } else if (op == "as-user") {
            auto id = static_cast<unsigned>(std::stoul(rest));
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) return 1;
#endif
#ifdef __linux__
        } else if (op == "race-open") {
            std::istringstream parts(rest);
            std::string folder, stop;
            parts >> folder >> stop;
            race_open(folder, dir / stop);
#endif
        }
    }
    return 0;
}
