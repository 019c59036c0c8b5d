/*
 * Implements OpenFolder on POSIX. Each object owns one folder descriptor, and the names given to
 * its methods are resolved relative to it with the *at calls, so work stays in the folder first
 * opened even if its path is later renamed. Names pass check_name first. Reads go through
 * read_capped, which stats, opens without blocking, stats the descriptor again and reads within a
 * ReadLimit. Writes go to an exclusively created temporary in the same folder, which is flushed
 * and then renamed over the name (replace_file) or onto a free name only (create_file). follow
 * resolves symbolic links one hop at a time.
 */
#include "platform/open_folder.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/posix/posix_io.hpp"

namespace vantrel::platform {
namespace {

using open_folder_detail::check_name;

// O_DIRECTORY makes opening a non-folder fail with ENOTDIR, which means_absent treats as absent.
// O_CLOEXEC keeps the descriptor out of programs started later.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// The only failures that mean nothing is there.
bool means_absent(int code) { return code == ENOENT || code == ENOTDIR; }

// Anything that is not a regular file or a folder, such as a device, socket or link, is other.
EntryKind kind_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return EntryKind::regular;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

// Closes the descriptor when the scope ends, so every early return in read_capped releases the
// file. Copying is deleted so one descriptor is never closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// What a capped read refuses of the entry `st` describes, or nothing.
std::optional<Error> refusal(const struct stat& st, const ReadLimit& limit) {
    // The checks run in this order so that a folder or link gets its own errno before the generic
    // not-regular refusal. The size cap applies only to regular files.
    if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
    if (S_ISLNK(st.st_mode)) return errno_failure(ELOOP);  // as O_NOFOLLOW answers
    if (!S_ISREG(st.st_mode)) return fail(limit.not_regular());
    // With max_bytes 1000, a 1001-byte file is refused and a 1000-byte file passes.
    if (static_cast<std::uintmax_t>(st.st_size) > limit.max_bytes) return fail(limit.too_large());
    return std::nullopt;
}

// Looked at, opened, looked at again, read. A device is never opened, as
// opening one can have effects of its own; O_NONBLOCK keeps a pipe put in
// the file's place in between from blocking the open, and is cleared once
// the descriptor is known to be a regular file. `absent` is set when the
// read failed because nothing is there.
Result<std::string> read_capped(int folder, const char* name, bool follow, const ReadLimit& limit,
                                bool* absent = nullptr) {
    // errno is read right after the failing call, before anything else can change it.
    auto failed = [absent]() {
        if (absent != nullptr) *absent = means_absent(errno);
        return errno_failure();
    };
    struct stat named {};
    // The first stat refuses devices before open could act on them. With follow false, a link at
    // the name is refused here as ELOOP.
    if (::fstatat(folder, name, &named, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return failed();
    if (auto refused = refusal(named, limit)) return *refused;
    int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return failed();
    Descriptor file(fd);
    struct stat st {};
    // The entry may have been swapped between fstatat and openat, so the descriptor itself is
    // checked again, and only this result decides whether and how much is read.
    if (::fstat(fd, &st) != 0) return errno_failure();
    if (auto refused = refusal(st, limit)) return *refused;
    int flags = ::fcntl(fd, F_GETFL);
    // F_GETFL then F_SETFL clears only O_NONBLOCK and leaves the other status flags as they were.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno_failure();
    // The size from the second stat and the limit go to read_to_end, which reads through the
    // callback below.
    return open_folder_detail::read_to_end(static_cast<std::uintmax_t>(st.st_size), limit,
                                           [fd](char* buffer, std::size_t room) -> Result<std::size_t> {
                                               for (;;) {
                                                   ssize_t n = ::read(fd, buffer, room);
                                                   if (n >= 0) return static_cast<std::size_t>(n);
                                                   // A read interrupted by a signal (EINTR) is retried.
                                                   // Any other error fails, and a return of 0 is end of
                                                   // file.
                                                   if (errno != EINTR) return errno_failure();
                                               }
                                           });
}

// Renames without ever replacing: 0, or the errno value (EEXIST when the
// new name is taken).
int rename_without_replacing(int from_fd, const char* from, int to_fd, const char* to) {
#if defined(__linux__)
    // EINVAL or ENOSYS means the kernel or file system lacks RENAME_NOREPLACE, so the link-based
    // way below is tried. Any other error, EEXIST included, is returned.
    if (::renameat2(from_fd, from, to_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#elif defined(__APPLE__)
    // The macOS counterpart: ENOTSUP or EINVAL falls through to the link-based way.
    if (::renameatx_np(from_fd, from, to_fd, to, RENAME_EXCL) == 0) return 0;
    if (errno != ENOTSUP && errno != EINVAL) return errno;
#endif
    // A file system without an exclusive rename: a second link is never made
    // over an existing name.
    if (::linkat(from_fd, from, to_fd, to, 0) != 0) return errno;
    if (::unlinkat(from_fd, from, 0) != 0) {
        // code is saved before the cleanup unlinkat, which could overwrite errno. Removing the new
        // link puts both names back as they were.
        int code = errno;
        ::unlinkat(to_fd, to, 0);
        return code;
    }
    return 0;
}

}  // namespace

// A missing path, or a non-folder along it (ENOTDIR), gives an empty optional, while other
// failures such as EACCES are errors. An empty path opens the working directory.
Result<std::optional<OpenFolder>> OpenFolder::open_if_present(const std::filesystem::path& path) {
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    int fd = ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
    if (fd < 0) {
        if (means_absent(errno)) return std::optional<OpenFolder>{};
        return errno_failure();
    }
    return std::optional<OpenFolder>(OpenFolder(fd));
}

// Same as open_if_present, except that absence is an error too.
Result<OpenFolder> OpenFolder::open(const std::filesystem::path& path) {
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    int fd = ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
    if (fd < 0) return errno_failure();
    return OpenFolder(fd);
}

// The moved-from object holds -1, which the destructor and move assignment take as nothing to
// close.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    // Self-assignment is skipped, because otherwise the descriptor would be closed and then kept.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::filesystem::path> OpenFolder::real_path() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno_failure();
    // A link count of 0 means the folder was removed, so no path is given for it.
    if (st.st_nlink == 0) return errno_failure(ENOENT);  // removed while open
#if defined(__APPLE__)
    char buffer[PATH_MAX];
    // F_GETPATH writes the descriptor's path into a buffer of PATH_MAX bytes.
    if (::fcntl(fd_, F_GETPATH, buffer) != 0) return errno_failure();
    return std::filesystem::path(buffer);
#elif defined(__linux__)
    std::error_code ec;
    // On Linux the /proc/self/fd/<n> link holds the path the kernel has for this descriptor.
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd_), ec);
    if (ec) return fail(error_text(ec));
    if (!path.is_absolute()) return errno_failure(ENOENT);  // not a folder of this file system tree
    return path;
#else
    return errno_failure(ENOSYS);
#endif
}

// Opens a child folder relative to this one, and any failure, absence included, is an error.
Result<OpenFolder> OpenFolder::open_folder(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    int fd = ::openat(fd_, name.c_str(), kFolderFlags);
    if (fd < 0) return errno_failure();
    return OpenFolder(fd);
}

// Like open_folder, but ENOENT or ENOTDIR gives an empty optional.
Result<std::optional<OpenFolder>> OpenFolder::open_folder_if_present(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    int fd = ::openat(fd_, name.c_str(), kFolderFlags);
    if (fd < 0) {
        if (means_absent(errno)) return std::optional<OpenFolder>{};
        return errno_failure();
    }
    return std::optional<OpenFolder>(OpenFolder(fd));
}

Status OpenFolder::make_folder(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return valid;
    // EEXIST counts as success, so an existing entry with that name is accepted without checking
    // its kind. 0777 is reduced by the umask.
    if (::mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) return errno_failure();
    return ok_status();
}

// Follows the links from `name` one by one. With `lenient`, a folder that is
// missing on a link's way ends the walk as absent too; the folder then
// given is not where anything could be made.
Result<Located> OpenFolder::follow(const std::filesystem::path& name, bool lenient) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    // The descriptor is duplicated so that `at` can be replaced, or handed out in the result,
    // without closing this folder's own descriptor.
    int start = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (start < 0) return errno_failure();
    OpenFolder at(start);
    std::filesystem::path current = name;
    auto missing_on_the_way = [&](int code) { return lenient && means_absent(code); };
    // A chain of 40 links resolves, and a 41st link ends the loop with ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::fstatat(at.fd_, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing final name is not an error: the result holds the folder it would be in and
            // the name, with kind absent, whether lenient or not.
            if (means_absent(errno)) return Located{std::move(at), std::move(current), EntryKind::absent};
            return errno_failure();
        }
        if (!S_ISLNK(st.st_mode)) return Located{std::move(at), std::move(current), kind_of(st)};

        char target[PATH_MAX];
        // readlinkat does not add a terminator, so the n bytes read are the whole target.
        ssize_t n = ::readlinkat(at.fd_, current.c_str(), target, sizeof target);
        if (n < 0) return errno_failure();
        // A target that fills the buffer may have been cut short, so it is refused, as is an empty
        // target.
        if (n == 0 || static_cast<std::size_t>(n) >= sizeof target) return errno_failure(ENOENT);
        std::filesystem::path leads_to(std::string(target, static_cast<std::size_t>(n)));
        std::filesystem::path leaf = leads_to.filename();
        // A target naming a folder itself, such as "../" (empty filename) or "a/..", is opened as
        // a folder and returned as "." inside it.
        if (leaf.empty() || leaf == "." || leaf == "..") {
            int fd = ::openat(at.fd_, leads_to.c_str(), kFolderFlags);
            if (fd < 0) {
                if (missing_on_the_way(errno)) return Located{std::move(at), std::move(current), EntryKind::absent};
                return errno_failure();
            }
            return Located{OpenFolder(fd), ".", EntryKind::folder};
        }
        // For "sub/file" the walk moves into "sub", relative to the link's folder, and goes on
        // with "file". An absolute target's parent is absolute, so openat ignores `at` for it.
        if (leads_to.has_parent_path()) {
            int fd = ::openat(at.fd_, leads_to.parent_path().c_str(), kFolderFlags);
            if (fd < 0) {
                if (missing_on_the_way(errno)) return Located{std::move(at), std::move(current), EntryKind::absent};
                return errno_failure();
            }
            // The move assignment closes the folder left behind.
            at = OpenFolder(fd);
        }
        current = std::move(leaf);
    }
    return errno_failure(ELOOP);
}

Result<std::vector<FolderEntry>> OpenFolder::entries() const {
    // A fresh open of its own: a listing through a duplicate would move the
    // position this folder reads from.
    int fd = ::openat(fd_, ".", kFolderFlags);
    if (fd < 0) return errno_failure();
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        int code = errno;
        ::close(fd);
        return errno_failure(code);
    }
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        auto utf8 = utf8_entry_name(std::filesystem::path(std::string(name)));
        // Names that are not valid UTF-8 are left out of the listing.
        if (!utf8) continue;
        // d_type spares a stat per entry. A link shows as DT_LNK and so counts as neither file nor
        // folder.
        bool plain_file = entry->d_type == DT_REG;
        bool plain_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {  // file systems that do not say
            struct stat st {};
            // AT_SYMLINK_NOFOLLOW keeps this fallback consistent with d_type, which also describes
            // the link rather than its target.
            bool known = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
            plain_file = known && S_ISREG(st.st_mode);
            plain_folder = known && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(*utf8), plain_file, plain_folder});
    }
    ::closedir(dir);
    return entries;
}

// A link at the name is not followed and is refused as ELOOP.
Result<std::string> OpenFolder::read_file(const std::filesystem::path& name, const ReadLimit& limit) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    return read_capped(fd_, name.c_str(), false, limit);
}

Result<std::optional<std::string>> OpenFolder::read_file_if_present(const std::filesystem::path& name,
                                                                    const ReadLimit& limit) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    // Only a failure of the first fstatat or of openat with ENOENT or ENOTDIR sets absent, and
    // every later failure stays an error.
    bool absent = false;
    auto bytes = read_capped(fd_, name.c_str(), false, limit, &absent);
    if (absent) return std::optional<std::string>{};
    if (!bytes) return Error{bytes.error()};
    return std::optional<std::string>(std::move(*bytes));
}

Result<std::filesystem::path> OpenFolder::write_temporary(const std::filesystem::path& name, std::string_view content,
                                                          std::optional<unsigned> mode) const {
    std::filesystem::path temporary;
    int fd = -1;
    // Up to 16 names are tried. O_EXCL makes a taken name fail with EEXIST, which moves on to a
    // fresh name, while any other error stops at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = open_folder_detail::temporary_name(name);
        // 0666 here lets the kernel apply the umask to a new file.
        fd = ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno_failure();
    }
    // All 16 names taken gives EEXIST.
    if (fd < 0) return errno_failure(EEXIST);

    // Each failure after the create removes the partial temporary. close_first is false only when
    // close itself failed, so the descriptor is not closed twice.
    auto abandon = [&](int code, bool close_first) {
        if (close_first) ::close(fd);
        ::unlinkat(fd_, temporary.c_str(), 0);
        return errno_failure(code);
    };
    if (int code = write_all(fd, content)) return abandon(code, true);
    // A given mode replaces the umask-reduced bits the file was created with.
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) return abandon(errno, true);
    // The data is flushed before the caller renames the file into place, so the name never points
    // at unwritten contents.
    if (::fsync(fd) != 0) return abandon(errno, true);
    if (::close(fd) != 0) return abandon(errno, false);
    // The caller gets the temporary's name in this folder and has to rename or remove it.
    return temporary;
}

Status OpenFolder::replace_file(const std::filesystem::path& name, std::string_view content) const {
    if (auto valid = check_name(name); !valid) return valid;
    struct stat existing {};
    bool exists = ::fstatat(fd_, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder at the name is refused before anything is written.
    if (exists && S_ISDIR(existing.st_mode)) return errno_failure(EISDIR);
    // Only a regular file's mode is carried over. A link at the name is replaced by the new file
    // rather than written through.
    bool keep_mode = exists && S_ISREG(existing.st_mode);
    // A read-only file says "not this one": root would be let through by the
    // system, so its mode bits decide as well.
    if (keep_mode && ((existing.st_mode & 0222) == 0 || ::faccessat(fd_, name.c_str(), W_OK, AT_EACCESS) != 0))
        return errno_failure(EACCES);

    // The low 12 mode bits are copied, so for example 0644 stays 0644 and setuid or sticky bits
    // are kept.
    auto temporary =
        write_temporary(name, content, keep_mode ? std::optional<unsigned>(existing.st_mode & 07777) : std::nullopt);
    if (!temporary) return Error{temporary.error()};
    // renameat swaps in the new file in one step, so readers see either the old or the new
    // contents. On failure the temporary is removed.
    if (::renameat(fd_, temporary->c_str(), fd_, name.c_str()) != 0) {
        int code = errno;
        ::unlinkat(fd_, temporary->c_str(), 0);
        return errno_failure(code);
    }
    return ok_status();
}

// The content is written first and then the name is claimed without replacing. The result is true
// when made and false when the name was already taken, and on any failed rename the temporary is
// removed.
Result<bool> OpenFolder::create_file(const std::filesystem::path& name, std::string_view content) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    auto temporary = write_temporary(name, content, std::nullopt);
    if (!temporary) return Error{temporary.error()};
    int code = rename_without_replacing(fd_, temporary->c_str(), fd_, name.c_str());
    if (code != 0) ::unlinkat(fd_, temporary->c_str(), 0);
    if (code == EEXIST) return false;
    if (code != 0) return errno_failure(code);
    return true;
}

// Moves an entry between two open folders. The result is false when to_name is taken, and nothing
// is moved then.
Result<bool> OpenFolder::rename(const std::filesystem::path& name, const OpenFolder& to,
                                const std::filesystem::path& to_name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    if (auto valid = check_name(to_name); !valid) return Error{valid.error()};
    int code = rename_without_replacing(fd_, name.c_str(), to.fd_, to_name.c_str());
    if (code == EEXIST) return false;
    if (code != 0) return errno_failure(code);
    return true;
}

Status OpenFolder::remove_file(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return valid;
    struct stat st {};
    // The stat does not follow links, so a link at the name is removed itself rather than its
    // target. Folders are refused with EISDIR.
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno_failure();
    if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
    if (::unlinkat(fd_, name.c_str(), 0) != 0) return errno_failure();
    return ok_status();
}

void OpenFolder::remove_leftovers(std::chrono::seconds age, const std::filesystem::path& of) const {
    auto listed = entries();
    if (!listed) return;
    // With age 3600 s at time T, matching entries last modified before T − 3600 are removed.
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(age.count());
    for (const auto& entry : *listed) {
        std::filesystem::path name(entry.name);
        // Only names that is_temporary_name ties to `of` are considered. Listing and stat failures
        // are skipped, since nothing is returned.
        if (!open_folder_detail::is_temporary_name(name, of)) continue;
        struct stat st {};
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only regular files are removed, so a folder or link with a temporary-looking name stays.
        if (S_ISREG(st.st_mode) && st.st_mtime < before) ::unlinkat(fd_, name.c_str(), 0);
    }
}

Result<std::string> read_small_file(const std::filesystem::path& path, const ReadLimit& limit) {
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    // Resolved from the working directory and, unlike read_file, through links.
    return read_capped(AT_FDCWD, path.c_str(), true, limit);
}

}  // namespace vantrel::platform
