#pragma once
// What this process last read or wrote of each stored file: the bytes of its
// last successful load or save, that a load found nothing there, or that a
// load failed. A save compares the file on disk with it, so that a window
// never replaces a file that it did not read as it now stands.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace vantrel {

struct Seen {
    enum class Kind { absent, bytes, unreadable };
    Kind kind = Kind::absent;
    std::string bytes;  // for `bytes`
    bool operator==(const Seen&) const = default;

    static Seen nothing_there() { return {Kind::absent, {}}; }
    static Seen content(std::string bytes) { return {Kind::bytes, std::move(bytes)}; }
    static Seen load_failed() { return {Kind::unreadable, {}}; }
};

// The key of a file: its folder's path made absolute and normal (the page
// names a workspace the same way each time), and its name.
std::string seen_file_key(const std::filesystem::path& folder, const std::filesystem::path& name);

// Safe to use from several threads.
class SeenFiles {
public:
    std::optional<Seen> find(const std::string& key) const;
    void remember(const std::string& key, Seen seen);
    void forget(const std::string& key);
    // A renamed or moved file keeps what was seen of it; the old name has
    // nothing.
    void move(const std::string& from, const std::string& to);

    // True the first time a folder key is offered: what is done once per
    // folder and process (clearing leftovers of killed saves).
    bool first_visit(const std::string& folder_key);

private:
    mutable std::mutex mutex_;
    std::map<std::string, Seen> seen_;
    std::set<std::string> visited_;
};

// The one record of this process.
SeenFiles& seen_files();

}  // namespace vantrel
