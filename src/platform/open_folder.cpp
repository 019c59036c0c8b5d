/*
 * Implements OpenFolder's lookup front ends and the temporary-name helpers. locate and find both
 * go through follow, strictly or leniently. Names of the form that temporary_name makes are the
 * ones is_temporary_name recognises.
 */
#include "platform/open_folder.hpp"

#include <random>
#include <system_error>

#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/paths.hpp"

namespace vantrel::platform {

Result<Located> OpenFolder::locate(const std::filesystem::path& name) const { return follow(name, false); }

Result<std::optional<Located>> OpenFolder::find(const std::filesystem::path& name) const {
    auto located = follow(name, true);
    if (!located) return Error{located.error()};
    // A lenient follow reports a missing entry as absent, which becomes nullopt here.
    if (located->kind == EntryKind::absent) return std::optional<Located>{};
    return std::optional<Located>(std::move(*located));
}

}  // namespace vantrel::platform

namespace vantrel::platform::open_folder_detail {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTailLength = 10;
constexpr std::string_view kTemporaryEnd = ".tmp";

}  // namespace

Status check_name(const std::filesystem::path& name) {
    if (auto refused = refuse_nul_byte(name); !refused) return refused;
    const auto& native = name.native();
    // Both the native separator and '/' are refused, since Windows accepts either.
    bool single = !native.empty() && name != "." && name != ".." &&
                  native.find(std::filesystem::path::preferred_separator) == native.npos &&
                  native.find('/') == native.npos;
    if (!single) return fail(error_text(std::make_error_code(std::errc::invalid_argument)));
    return ok_status();
}

std::filesystem::path temporary_name(const std::filesystem::path& name) {
    // There is one generator per thread, seeded once, so concurrent saves need no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string tail;
    for (std::size_t i = 0; i < kTailLength; ++i) tail += kAlphabet[rng() % kAlphabet.size()];
    std::filesystem::path temporary = ".";
    temporary += name;
    // For "a.conf" this gives ".a.conf.<ten letters or digits>.tmp", so the name always ends in
    // ".tmp".
    temporary += "." + tail + std::string(kTemporaryEnd);
    return temporary;
}

bool is_temporary_name(const std::filesystem::path& name, const std::filesystem::path& of) {
    const std::string text = path_to_utf8_lossy(name);
    // "." + at least one character + "." + the tail + ".tmp"
    if (text.size() < 3 + kTailLength + kTemporaryEnd.size() || text.front() != '.') return false;
    if (!text.ends_with(kTemporaryEnd)) return false;
    std::size_t tail = text.size() - kTemporaryEnd.size() - kTailLength;
    if (text[tail - 1] != '.') return false;
    // For ".a.conf.XXXXXXXXXX.tmp", which is 22 characters, the tail starts at 8, and the 6
    // characters from index 1 must equal "a.conf".
    if (!of.empty() && text.compare(1, tail - 2, path_to_utf8_lossy(of)) != 0) return false;
    for (std::size_t i = tail; i < tail + kTailLength; ++i)
        if (kAlphabet.find(text[i]) == std::string_view::npos) return false;
    return true;
}

}  // namespace vantrel::platform::open_folder_detail
