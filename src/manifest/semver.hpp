#pragma once
// Semantic versions as the package information carries them.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace vantrel {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;    // pre-release part, without the '-'
    std::string build;  // build part, without the '+'
    bool operator==(const SemVer&) const = default;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; numbers without leading zeros.
Result<SemVer> parse_semver(std::string_view text);

}  // namespace vantrel
