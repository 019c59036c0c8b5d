#pragma once
// Folders held open, and file work done relative to them: once a folder is
// open, what its path names may change (a link swapped, a folder renamed)
// without changing where the work lands. Every `name` is one entry of the
// folder: never empty, "." or "..", and without a separator. Errors are the
// system's display text, as in files.hpp.
//
// Absent and failed are told apart: only "no such file" and "not a
// directory" (on Windows: file or path not found) mean that nothing is
// there, which the `_if_present` calls and `find` answer as nullopt. Every
// other failure to open, look or list (no descriptor left, no access, an
// I/O error, ...) is an error.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::platform {

enum class EntryKind { absent, regular, folder, other };

// What a capped read accepts: a regular file of at most `max_bytes`. Its
// own refusals name the file by what it is (`file`, such as "Launch file"):
// "<file> is not a regular file" for a pipe or a device, "<file> is too
// large" for a larger file or one that grows past the limit while it is
// read. A folder answers the system's "Is a directory", and every other
// failure the system's text, unchanged, as the page shows file errors.
struct ReadLimit {
    std::uintmax_t max_bytes;
    std::string_view file;

    std::string too_large() const { return std::string(file) + " is too large"; }
    std::string not_regular() const { return std::string(file) + " is not a regular file"; }
};

struct Located;

// One entry of a listing: its name as UTF-8, and whether the entry itself is
// a regular file or a folder (a link, even to one, is neither), as the
// listing tells it.
struct FolderEntry {
    std::string name;
    bool plain_file = false;
    bool plain_folder = false;
};

class OpenFolder {
public:
    // The folder at `path`, links followed.
    static Result<OpenFolder> open(const std::filesystem::path& path);
    // The same; nullopt when nothing is there.
    static Result<std::optional<OpenFolder>> open_if_present(const std::filesystem::path& path);

    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // Where the folder is now: absolute, with every link resolved.
    Result<std::filesystem::path> real_path() const;

    // The child folder, links followed: the caller checks where it landed.
    Result<OpenFolder> open_folder(const std::filesystem::path& name) const;
    Result<std::optional<OpenFolder>> open_folder_if_present(const std::filesystem::path& name) const;

    // Makes the child folder; anything already in its place is no error
    // (and a link there is not followed).
    Status make_folder(const std::filesystem::path& name) const;

    // Where the entry really is: links followed one by one to the folder
    // that holds the last entry. A link that leads nowhere gives the folder
    // it leads into, the name missing there and `absent`; a link that names
    // a folder by a trailing "/", "." or ".." gives that folder, "." and
    // `folder`. Fails when a folder on the way cannot be opened.
    Result<Located> locate(const std::filesystem::path& name) const;

    // The same for an entry that is to be read: nullopt when nothing is
    // there, also when a link leads through a folder that is not there.
    Result<std::optional<Located>> find(const std::filesystem::path& name) const;

    // The entries in the order the system gives them; names that are not
    // valid Unicode are left out. The listing itself tells the kinds, so a
    // large folder costs no call per entry.
    Result<std::vector<FolderEntry>> entries() const;

    // The whole file, by the limit; a link in its place is refused. See
    // read_small_file for how it is opened and read.
    Result<std::string> read_file(const std::filesystem::path& name, const ReadLimit& limit) const;
    // The same; nullopt when nothing is there.
    Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& name,
                                                            const ReadLimit& limit) const;

    // Replaces the entry so that a reader sees the old file or the new one:
    // the content goes to a temporary file of this folder (a leading "." and
    // a random tail, never ending in ".conf"), is flushed and renamed over
    // the entry, a link in its place included. An existing file keeps its
    // permission bits; a new one gets 0666 less the umask. A folder in its
    // place is an error, and so is a file without write permission
    // ("Permission denied"; by its mode bits, which bind root too, or its
    // read-only attribute). On failure the temporary file is removed.
    Status replace_file(const std::filesystem::path& name, std::string_view content) const;

    // Creates the entry with the content, the same way, but never over
    // anything: false, with nothing written, when something already has the
    // name (also when it appeared while the content was written).
    Result<bool> create_file(const std::filesystem::path& name, std::string_view content) const;

    // Renames the entry itself (a link, not what it leads to) into `to`,
    // never over anything: false, with nothing changed, when something
    // already has the new name.
    Result<bool> rename(const std::filesystem::path& name, const OpenFolder& to,
                        const std::filesystem::path& to_name) const;

    // Removes the entry itself (a link, not what it leads to); a folder is
    // an error and stays.
    Status remove_file(const std::filesystem::path& name) const;

    // Removes the temporary files of replace_file that a process killed while
    // saving left behind, when they are older than `age`: all of them, or
    // with `of` those of that one name only.
    void remove_leftovers(std::chrono::seconds age, const std::filesystem::path& of = {}) const;

private:
    // Where the entry really is; with `lenient`, something missing on a
    // link's way gives `absent` too (and no folder to make anything in).
    Result<Located> follow(const std::filesystem::path& name, bool lenient) const;
#ifdef _WIN32
    OpenFolder(void* handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
    std::wstring child(const std::filesystem::path& name) const;
    // The content in a fresh, flushed temporary file of this folder.
    Result<std::wstring> write_temporary(const std::filesystem::path& name, std::string_view content) const;
    void* handle_ = nullptr;  // held without delete sharing: the folder cannot be moved meanwhile
    std::wstring path_;       // its final path when it was opened
#else
    explicit OpenFolder(int fd) : fd_(fd) {}
    // The content in a fresh, flushed temporary file of this folder, with
    // `mode` as its permission bits when given.
    Result<std::filesystem::path> write_temporary(const std::filesystem::path& name, std::string_view content,
                                                  std::optional<unsigned> mode) const;
    int fd_ = -1;
#endif
};

struct Located {
    OpenFolder folder;
    std::filesystem::path name;
    EntryKind kind;
};

// The whole file at `path`, links followed, by the limit. This (with
// OpenFolder::read_file) is the one way the program reads a file that
// someone else can put in place: what the path names is looked at before
// it is opened, as opening a device can have effects of its own; it is
// opened so that a pipe cannot block the open, looked at again, and read
// only when it is a regular file within the limit, up to the limit.
Result<std::string> read_small_file(const std::filesystem::path& path, const ReadLimit& limit);

// Temporary files of a save killed half-way are removed by a later save,
// once they are old enough not to belong to a save still running.
inline constexpr std::chrono::minutes kLeftoverAge{1};

// Helpers the implementations share.
namespace open_folder_detail {
// The error for a name that is not one entry ("Invalid argument"; a NUL
// byte gets its own text), or success.
Status check_name(const std::filesystem::path& name);
// A fresh temporary name for replacing `name`, and whether a name has that
// form (with `of`: is one for replacing `of`).
std::filesystem::path temporary_name(const std::filesystem::path& name);
bool is_temporary_name(const std::filesystem::path& name, const std::filesystem::path& of = {});

// The rest of an opened file of `size` bytes (at most the limit), through
// `read_some(buffer, room)`, which answers the bytes it read (0 at the end)
// or an error. Sized from the file, so that a file that keeps its size is
// read in one call; one that grows past the limit is refused.
template <class ReadSome>
Result<std::string> read_to_end(std::uintmax_t size, const ReadLimit& limit, ReadSome read_some) {
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');  // one more, so that growth shows
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(2 * bytes.size(), limit.max_bytes + 1)));
        Result<std::size_t> got = read_some(bytes.data() + used, bytes.size() - used);
        if (!got) return Error{got.error()};
        if (*got == 0) break;
        used += *got;
        if (used > limit.max_bytes) return fail(limit.too_large());
    }
    bytes.resize(used);
    return bytes;
}
}  // namespace open_folder_detail

}  // namespace vantrel::platform
