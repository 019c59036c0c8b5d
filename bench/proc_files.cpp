/*
 * Reads /proc to list a process's descendants and group members, to tell whether a process has
 * ended and to sum its threads' CPU time. Each reader returns nullopt, or skips an entry, when a
 * file has gone, since the process may end at any moment.
 */
#include "proc_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vantrel::bench {

std::optional<std::string> read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        // End of file returns everything read so far, possibly empty.
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> read_proc_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text = read_all(fd);
    ::close(fd);
    return text;
}

std::optional<ProcessFacts> process_facts(pid_t pid) {
    std::optional<std::string> text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    if (!text) return std::nullopt;
    // State, parent and group are the first three fields after the name's closing parenthesis.
    std::size_t close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    ProcessFacts facts;
    int parent = 0, group = 0;
    if (std::sscanf(text->c_str() + close + 1, " %c %d %d", &facts.state, &parent, &group) != 3) return std::nullopt;
    facts.parent = parent;
    facts.group = group;
    return facts;
}

std::vector<pid_t> process_tree(pid_t root) {
    std::vector<std::pair<pid_t, ProcessFacts>> all;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            // Names that are not numbers, such as "self", give 0 and are skipped.
            pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            if (auto facts = process_facts(pid)) all.emplace_back(pid, *facts);
        }
        closedir(proc);
    }
    std::vector<pid_t> tree = {root};
    auto add = [&tree](pid_t pid) {
        if (std::find(tree.begin(), tree.end(), pid) == tree.end()) tree.push_back(pid);
    };
    // Group members come first: a process whose parent has ended still carries the group id.
    for (const auto& [pid, facts] : all)
        if (facts.group == root) add(pid);
    // tree grows while it is walked, so each process found is searched for children too; root 10
    // with child 11 and grandchild 12 adds 11 when i is 0 and 12 when i is 1. add() keeps each pid
    // once.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, facts] : all)
            if (facts.parent == tree[i]) add(pid);
    return tree;
}

bool has_ended(pid_t pid) {
    auto facts = process_facts(pid);
    return !facts || facts->state == 'Z' || facts->state == 'X';
}

std::optional<double> cpu_time_ns(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return std::nullopt;
    double total = 0;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        // A thread that has ended took its time along: the commands timed
        // with this run on the main thread, the pool's only for the engine
        // probe and the cache run.
        if (auto text = read_proc_file(tasks + "/" + entry->d_name + "/schedstat"))
            total += std::strtod(text->c_str(), nullptr);
    }
    closedir(folder);
    return total;
}

}  // namespace vantrel::bench
