#include "platform/terminal_support.hpp"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/files.hpp"

extern char** environ;

namespace vantrel::platform {
namespace {

std::string errno_text(int code) { return error_text({code, std::generic_category()}); }

}  // namespace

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

bool path_metadata_readable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Status write_executable_script(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno_text(errno));
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return fail(errno_text(code));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    int rc;
    do {
        rc = ::fchmod(fd, 0755);
    } while (rc != 0 && errno == EINTR);
    int code = errno;
    ::close(fd);
    if (rc != 0) return fail(errno_text(code));
    return ok_status();
}

Status start_detached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // glibc and macOS report a failed exec from posix_spawnp itself.
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return fail(errno_text(rc));
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return ok_status();
}


}  // namespace vantrel::platform
