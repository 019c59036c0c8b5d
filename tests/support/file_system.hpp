#pragma once
// Fixtures that wine cannot make itself: links, pipes, and removal that
// never follows links. On other systems, their usual calls.
#include <atomic>
#include <filesystem>
#include <thread>

namespace vantrel::test {

// Whether this Windows program runs under wine; false elsewhere.
bool running_under_wine();

// Makes `link` a symbolic link to `target`, taken as it is (a relative
// target is relative to the link's folder). Under wine, whose
// CreateSymbolicLinkW does nothing, the link is a Unix one made from the
// Linux side: wine shows Windows programs what it leads to, and a link to a
// folder as a reparse point too. False when no link could be made.
bool make_link(const std::filesystem::path& target, const std::filesystem::path& link);

// Whether the entry itself is a symbolic link (under wine: a Unix one,
// looked at from the Linux side, as wine hides links to files).
bool is_link(const std::filesystem::path& path);

// Makes a named pipe (FIFO) at `path`, from the Linux side under wine.
// False where there are none (Windows itself).
bool make_fifo(const std::filesystem::path& path);

// Removes the folder and everything in it; links are removed, never
// followed. False when something stayed.
bool remove_tree(const std::filesystem::path& folder);

namespace detail {
// Until `stop` is set, turns `link` back and forth between links to `first`
// and `second` that this process makes.
void swap_links(const std::atomic<bool>& stop, const std::filesystem::path& link, const std::filesystem::path& first,
                const std::filesystem::path& second);
}  // namespace detail

// Turns `link` back and forth between links to `first` and `second` (taken
// as make_link takes them), each put in place by an atomic rename, until
// the guard ends.
class LinkSwapper {
public:
    LinkSwapper(const std::filesystem::path& link, const std::filesystem::path& first,
                const std::filesystem::path& second);
    ~LinkSwapper();
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Under wine the loop runs on the Linux side: it ends when the stop file
    // appears, and then writes its marker.
    std::filesystem::path stop_file_;
    std::filesystem::path marker_;
};

}  // namespace vantrel::test
