/*
 * Runs the loop behind LinkSwapper. Each round makes a fresh link at `link` plus ".next" and
 * renames it over `link`, so a reader sees `link` replaced in one step. Errors are ignored, and
 * `stop` is checked only between rounds.
 */
#include "support/file_system.hpp"

#include <system_error>

namespace vantrel::test::detail {

void swap_links(const std::atomic<bool>& stop, const std::filesystem::path& link, const std::filesystem::path& first,
                const std::filesystem::path& second) {
    std::filesystem::path next = link;
    next += ".next";
    for (bool one = true; !stop; one = !one) {
        std::error_code ec;
        // Clears a leftover ".next" from a round whose rename failed, so make_link can create it
        // again.
        std::filesystem::remove(next, ec);
        make_link(one ? first : second, next);
        std::filesystem::rename(next, link, ec);
    }
}

}  // namespace vantrel::test::detail
