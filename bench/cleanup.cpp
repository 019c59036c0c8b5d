/*
 * Keeps one registry, guarded by one mutex, of the process groups this program started and the
 * temporary folders it made. spawn_registered() and TempFolder add to it, while
 * forget_process_group() and ~TempFolder take away. clean_up(), run by die() or by the signal
 * thread, kills every group, removes every folder and closes the registry so nothing new is added.
 */
#include "cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "proc_files.hpp"
#include "report.hpp"

namespace vantrel::bench {

namespace fs = std::filesystem;

namespace {

// How long clean_up() waits for the killed processes to end before it removes folders.
constexpr auto kEndLimit = std::chrono::seconds(10);

struct Registry {
    std::mutex mutex;
    std::set<pid_t> groups;
    std::set<fs::path> folders;
    bool closed = false;
};

Registry& registry() {
    // Never destroyed: the signal thread may use it while the process exits.
    static auto* instance = new Registry;
    return *instance;
}

void remove_folder(const fs::path& path) {
    std::error_code ec;
    // A process that dies may still have been writing: try again a few times.
    for (int attempt = 0; attempt < 5 && fs::exists(path, ec); ++attempt) fs::remove_all(path, ec);
}

}  // namespace

// Threads started later inherit this mask, so only sigwait() in this thread receives these
// signals. The exit status follows the shell's convention: SIGTERM (15) gives 143.
void clean_up_on_signals() {
    sigset_t endings;
    sigemptyset(&endings);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, number);
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);
    std::thread([endings] {
        int number = 0;
        if (sigwait(&endings, &number) != 0) return;
        clean_up();
        _exit(128 + number);
    }).detach();
}

// Holds the lock throughout, so no spawn or folder can slip in. Each group's tree is listed before
// the group is killed, and folders go only after every listed process has ended or kEndLimit has
// passed.
void clean_up() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.closed = true;
    std::vector<pid_t> everyone;
    for (pid_t group : r.groups) {
        for (pid_t pid : process_tree(group)) everyone.push_back(pid);
        ::kill(-group, SIGKILL);
    }
    for (pid_t pid : everyone) ::kill(pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
    auto all_ended = [&] {
        for (pid_t pid : everyone)
            if (!has_ended(pid)) return false;
        return true;
    };
    while (!all_ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.groups.clear();
    for (const fs::path& folder : r.folders) remove_folder(folder);
    r.folders.clear();
}

TempFolder::TempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    Registry& r = registry();
    bool made = false;
    int error = 0;
    {
        std::lock_guard lock(r.mutex);
        // Refused once clean_up() has run, so no folder is made that nothing would remove.
        made = !r.closed && mkdtemp(pattern.data()) != nullptr;
        error = errno;
        if (made) r.folders.insert(path_ = pattern);
    }
    if (!made) die("cannot make a temporary folder " + pattern + ": " + std::strerror(error));
}

TempFolder::~TempFolder() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Removed only if clean_up() has not already taken it.
    if (r.folders.erase(path_) > 0) remove_folder(path_);
}

pid_t spawn_registered(const std::function<pid_t()>& spawn) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.closed) return -1;
    pid_t pid = spawn();
    if (pid > 0) r.groups.insert(pid);
    return pid;
}

void forget_process_group(pid_t group) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.groups.erase(group);
}

}  // namespace vantrel::bench
