#include "platform/terminal_support.hpp"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <system_error>
#include <thread>

#include "platform/files.hpp"
#include "platform/posix/find_program.hpp"
#include "platform/posix/posix_io.hpp"

extern char** environ;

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
    if (n > 0 && n <= sizeof buffer) return std::string(buffer);
#endif
    return std::nullopt;
}

std::string random_name_part() {
    std::random_device source;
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
    if (S_ISREG(there.st_mode) && there.st_dev == ours.st_dev && there.st_ino == ours.st_ino) ::unlink(path.c_str());
}

}  // namespace

Result<CreatedFile> create_executable_script(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno_text(errno));
    auto abandon = [&](int code) {
        unlink_if_it_names(path, fd);
        ::close(fd);
        return fail(errno_text(code));
    };
    if (int code = write_all(fd, text)) return abandon(code);
    int rc;
    do {
        rc = ::fchmod(fd, 0755);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return abandon(errno);
    // The handle that is kept is read-only: a file open for writing could not
    // be run (ETXTBSY).
    int kept = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (kept < 0) return abandon(errno);
    if (!same_file(fd, kept)) {
        ::close(kept);
        return abandon(EEXIST);  // swapped meanwhile: not ours to run
    }
    ::close(fd);
    return CreatedFile{path, std::shared_ptr<const int>(new int(kept), [](const int* handle) {
                           ::close(*handle);
                           delete handle;
                       })};
}

void remove_created_file(const CreatedFile& file) {
    if (file.handle) unlink_if_it_names(file.path, *file.handle);
}

Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure) {
    auto program = find_program(argv.empty() ? std::string() : argv[0]);
    if (!program) return Error{program.error()};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // glibc and macOS report a failed exec from posix_spawn itself.
    int rc = ::posix_spawn(&pid, program->c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0) return fail(errno_text(rc));
    try {
        std::thread([pid, after_failure = std::move(after_failure)] {
            int status = 0;
            pid_t done;
            while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            bool failed = done == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            if (failed && after_failure) after_failure();
        }).detach();
    } catch (const std::system_error&) {
        // The program runs all the same; it is only left unreaped.
    }
    return ok_status();
}

}  // namespace vantrel::platform
