/*
 * Finds NUL bytes in strings, string lists and paths, and turns one in a path into a refusing
 * Status.
 */
#include "platform/nul_byte.hpp"

namespace vantrel::platform {

bool has_nul_byte(std::string_view word) { return word.find('\0') != std::string_view::npos; }

bool has_nul_byte(const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (has_nul_byte(word)) return true;
    return false;
}

bool has_nul_byte(const std::filesystem::path& path) {
    const auto& native = path.native();
    // The native string is wide on Windows, so the NUL is searched for as the native character
    // type.
    return native.find(std::filesystem::path::value_type{}) != native.npos;
}

Status refuse_nul_byte(const std::filesystem::path& path) {
    if (has_nul_byte(path)) return fail("file name contained an unexpected NUL byte");
    return ok_status();
}

}  // namespace vantrel::platform
