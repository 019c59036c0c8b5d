/*
 * Supplies the system calls behind the script terminal launch: lookups of the environment, the
 * temporary folder and the user id; random name parts; folders opened by descriptor; executable
 * scripts created in them and removed again; and detached starts. Folders and files are held
 * through shared descriptors that close when the last copy goes. Creation goes through the
 * folder's descriptor, and removal first checks the device and inode, so a file swapped in under
 * the name is neither kept nor unlinked.
 */
#include "platform/terminal_support.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <system_error>
#include <thread>

#include "platform/files.hpp"
#include "platform/posix/posix_io.hpp"
#include "platform/posix/runner.hpp"
#include "platform/program_errors.hpp"

namespace vantrel::platform {
std::optional<std::string> environment_variable(const char* name) {
    const char* value = ::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> system_user_temporary_folder() {
#ifdef _CS_DARWIN_USER_TEMP_DIR
    char buffer[4096];
    std::size_t n = ::confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
    // confstr counts the closing NUL and gives 0 for an unknown name; a count above the buffer
    // means the text was cut off, so it is not used.
    if (n > 0 && n <= sizeof buffer) return std::string(buffer);
#endif
    return std::nullopt;
}

std::uint32_t current_user_id() { return static_cast<std::uint32_t>(::getuid()); }

std::string random_name_part() {
    std::random_device source;
    // Two draws are joined into 64 bits. Each loop step turns the lowest four bits into one hex
    // digit, lowest digit first, for exactly 16 digits.
    std::uint64_t value = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    static constexpr char digits[] = "0123456789abcdef";
    std::string part(16, '0');
    for (char& c : part) {
        c = digits[value & 0xF];
        value >>= 4;
    }
    return part;
}

namespace {

std::shared_ptr<const int> owned_descriptor(int fd) {
    // The int lives on the heap so that copies of the pointer share it; the descriptor closes when
    // the last copy is gone.
    return std::shared_ptr<const int>(new int(fd), [](const int* handle) {
        ::close(*handle);
        delete handle;
    });
}

bool same_file(int fd, int other) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Unlinks the path while it names the same file as the open descriptor.
void unlink_if_it_names(const std::string& path, int fd) {
    struct stat ours {
    }, there{};
    if (::fstat(fd, &ours) != 0 || ::lstat(path.c_str(), &there) != 0) return;
    // lstat means a symlink at the path never matches; only a regular file with our device and
    // inode is removed.
    if (S_ISREG(there.st_mode) && there.st_dev == ours.st_dev && there.st_ino == ours.st_ino) ::unlink(path.c_str());
}

std::string joined(const std::string& folder, const std::string& name) {
    // "/tmp" with "a.sh" gives "/tmp/a.sh", and so does "/tmp/".
    return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

}  // namespace

ScriptFolder open_script_folder(const std::string& path) {
    ScriptFolder folder{path, {}, nullptr};
    const bool cut_short = path.find('\0') != std::string::npos;
    int fd = cut_short ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int code = cut_short ? ENOENT : errno;
        using Kind = FolderFacts::Kind;
        // A NUL byte in the path counts as a missing folder, because open would only see the part
        // before it.
        folder.facts.kind = code == ENOENT ? Kind::missing : code == ENOTDIR ? Kind::not_folder : Kind::unreadable;
        folder.facts.error = errno_text(code);
        return folder;
    }
    folder.handle = owned_descriptor(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        folder.facts = {FolderFacts::Kind::unreadable, errno_text(errno), 0, 0};
        return folder;
    }
    folder.facts = {FolderFacts::Kind::folder, "", static_cast<std::uint32_t>(info.st_uid),
                    static_cast<std::uint32_t>(info.st_mode & 07777)};
    return folder;
}

Result<CreatedFile> create_executable_script(const ScriptFolder& folder, const std::string& name,
                                             std::string_view text) {
    if (!folder.handle) return fail(errno_text(ENOTDIR));
    const int dir = *folder.handle;
    // The joined path is only for the record and later removal; the file itself is made relative
    // to the folder's descriptor.
    const std::string path = joined(folder.path, name);
    // 0700 in the call that creates it: a mode set afterwards would leave a
    // moment in which another user could open the file for writing.
    int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return fail(errno_text(errno));
    // The file is unlinked only while the path still names what fd has open, so a file someone
    // else put there stays.
    auto abandon = [&](int code) {
        unlink_if_it_names(path, fd);
        ::close(fd);
        return fail(errno_text(code));
    };
    if (int code = write_all(fd, text)) return abandon(code);
    // The umask may have taken the owner's bits; nobody else's are added.
    int rc;
    do {
        rc = ::fchmod(fd, 0700);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return abandon(errno);
    // The handle that is kept is read-only: a file open for writing could not
    // be run (ETXTBSY).
    int kept = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (kept < 0) return abandon(errno);
    if (!same_file(fd, kept)) {
        ::close(kept);
        return abandon(EEXIST);  // swapped meanwhile: not ours to run
    }
    ::close(fd);
    return CreatedFile{path, owned_descriptor(kept)};
}

void remove_created_file(const CreatedFile& file) {
    if (file.handle) unlink_if_it_names(file.path, *file.handle);
}

Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure) {
    if (argv.empty()) return fail(not_found_on_path_text(""));
    auto started = runner::spawn_child(
        {argv[0], {argv.begin() + 1, argv.end()}, runner::Streams::shared, false, std::nullopt, std::nullopt});
    if (!started) return Error{started.error()};
    // Shared, so that the watching thread keeps the record alive after this call returns.
    std::shared_ptr<runner::Child> child = std::move(*started);
    try {
        std::thread([child, after_failure = std::move(after_failure)] {
            runner::wait_for_exit(*child);
            // Only an exit reaped here counts. A signal leaves exit_code empty, which also differs
            // from 0, so that counts as a failure too.
            bool failed = child->status_known && child->exit_code != 0;
            if (failed && after_failure) after_failure();
        }).detach();
    } catch (const std::system_error&) {
        // The program runs all the same; it is only left unreaped, never
        // ended with the child record.
        child->pid = -1;
    }
    return ok_status();
}

}  // namespace vantrel::platform
