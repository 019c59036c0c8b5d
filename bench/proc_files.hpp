#pragma once
// Reading /proc while the processes it describes come and go: a process may
// end between the open of one of its files and the read, and the read then
// fails. Such a file reads as nothing, so the caller skips that process.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::bench {

// The whole text behind `fd`; nullopt when a read fails.
std::optional<std::string> read_all(int fd);

// The whole text of a file under /proc; nullopt when it cannot be opened or
// read (its process has gone).
std::optional<std::string> read_proc_file(const std::string& path);

struct ProcessFacts {
    char state = 0;  // R, S, D, Z, X, ...
    pid_t parent = 0;
    pid_t group = 0;
};

// A process's facts from /proc/PID/stat; nullopt when it has gone. The name
// in parentheses may hold spaces and parentheses, so the fields are read
// after its last ")".
std::optional<ProcessFacts> process_facts(pid_t pid);

// The process, every process below it (by parent ids) and every member of
// the process group it leads (which its ended children left behind);
// processes that end while the list is made are left out.
std::vector<pid_t> process_tree(pid_t root);

// Whether the process has ended (gone, or a zombie not yet reaped).
bool has_ended(pid_t pid);

// Nanoseconds that the process's threads have spent on a CPU, from
// /proc/PID/task/*/schedstat: time waiting for a CPU is not in it.
std::optional<double> cpu_time_ns(pid_t pid);

}  // namespace vantrel::bench
