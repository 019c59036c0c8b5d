/*
 * Turns errno values into display text and failures through the generic error category, and writes
 * a whole text to a descriptor.
 */
#include "platform/posix/posix_io.hpp"

#include <unistd.h>

#include <system_error>

#include "platform/files.hpp"

namespace vantrel::platform {

std::string errno_text(int code) { return error_text({code, std::generic_category()}); }

Error errno_failure(int code) { return fail(errno_text(code)); }

int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // After a short write, the rest of the view is left for the next round.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace vantrel::platform
