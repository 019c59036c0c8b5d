/*
 * Keeps one record per process of what was last seen of each stored file, and builds the keys for
 * it. A map from key to Seen and a set of folder keys already visited share one mutex. Callers
 * build a key with seen_file_key, then find, remember, forget or move its entry.
 */
#include "config/seen_files.hpp"

#include "platform/paths.hpp"

namespace vantrel {

std::string seen_file_key(const std::filesystem::path& folder, const std::filesystem::path& name) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) absolute = folder;
    std::filesystem::path normal = absolute.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last part, so "/a/b/" would key
    // apart from "/a/b"; dropping it gives both one key, while a bare root such as "/" has no
    // relative path and is kept as is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();  // a trailing separator
    // NUL never occurs in a path: the two parts cannot run into each other.
    return platform::path_to_utf8_lossy(normal) + std::string(1, '\0') + platform::path_to_utf8_lossy(name);
}

std::optional<Seen> SeenFiles::find(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto at = seen_.find(key);
    if (at == seen_.end()) return std::nullopt;
    return at->second;
}

void SeenFiles::remember(const std::string& key, Seen seen) {
    std::lock_guard lock(mutex_);
    seen_[key] = std::move(seen);
}

void SeenFiles::forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    seen_.erase(key);
}

void SeenFiles::move(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    auto at = seen_.find(from);
    // With nothing seen under the old key, an entry under the new key is dropped too, so the new
    // name is not judged by stale bytes.
    if (at == seen_.end()) {
        seen_.erase(to);
        return;
    }
    Seen seen = std::move(at->second);
    seen_.erase(at);
    seen_[to] = std::move(seen);
}

bool SeenFiles::first_visit(const std::string& folder_key) {
    std::lock_guard lock(mutex_);
    return visited_.insert(folder_key).second;
}

SeenFiles& seen_files() {
    static SeenFiles files;
    return files;
}

}  // namespace vantrel
