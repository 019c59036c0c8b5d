/*
 * Replaces a file's contents in one step. The text goes into a hidden temporary file in the
 * target's folder, which is flushed to disk and then renamed over the target, so readers see
 * either the old file or the new one. A random suffix keeps the temporary files of concurrent
 * writers apart. Any failure removes the temporary file and leaves the target as it was.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace vantrel::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::string random_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    // Ten draws from 62 characters; the minus one keeps the array's closing NUL out of the draw.
    for (int i = 0; i < 10; ++i) s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& target, std::string_view content) {
    const std::filesystem::path real = write_destination(target);
    std::filesystem::path folder = real.parent_path();
    if (folder.empty()) folder = ".";

    struct stat existing {};
    bool exists = ::stat(real.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(error_text(std::make_error_code(std::errc::is_a_directory)));

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Leading "." and a random tail: never listed as a launch file.
        temp = folder / ("." + real.filename().string() + "." + random_suffix() + ".tmp");
        // 0666 here lets the kernel apply the umask to a new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name collision (EEXIST) leads to another try, up to 16 in all; any other open
        // error ends at once.
        if (fd < 0 && errno != EEXIST) return fail(error_text(last_error()));
    }
    if (fd < 0) return fail(error_text(std::make_error_code(std::errc::file_exists)));

    auto abandon = [&](std::error_code ec) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error_text(ec));
    };
    if (!write_all(fd, content)) return abandon(last_error());
    // The existing file's permission bits, setuid, setgid and sticky included, carry over; a new
    // file keeps the umask's mode.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) return abandon(last_error());
    // Flushed before the rename, so the target never comes to name a file whose data has not
    // reached the disk.
    if (::fsync(fd) != 0) return abandon(last_error());
    if (::close(fd) != 0) {
        std::error_code ec = last_error();
        ::unlink(temp.c_str());
        return fail(error_text(ec));
    }
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        std::error_code ec = last_error();
        ::unlink(temp.c_str());
        return fail(error_text(ec));
    }
    return ok_status();
}

}  // namespace vantrel::platform
