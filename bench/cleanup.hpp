#pragma once
// What the benchmark leaves while it runs, and its removal on every way
// out: a normal end, die(), and the signals that end a run (SIGINT, SIGTERM,
// SIGHUP). The process groups of the programs it started are killed first,
// so that nothing writes into a temporary folder while it goes.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace vantrel::bench {

// Call first in main(), before any other thread starts: the signals are
// blocked in every thread, and one thread waits for them, cleans up and
// ends the process with 128 + the signal's number.
void clean_up_on_signals();

// Kills every registered process group and removes every registered folder.
// Nothing is registered after it.
void clean_up();

// A new folder $TMPDIR/PREFIX-XXXXXX (else under /tmp), removed with
// everything in it when the object goes, or by clean_up().
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs `spawn`, which starts a process that leads a process group of its
// own and returns its id (or -1), and registers that group, as one step
// that a signal cannot split.
pid_t spawn_registered(const std::function<pid_t()>& spawn);

// The group has been ended and reaped by its owner.
void forget_process_group(pid_t group);

}  // namespace vantrel::bench
