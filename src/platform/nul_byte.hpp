#pragma once
// Words and paths holding a NUL byte: the system would see them cut short at
// it and name another file, run another program or pass another argument.
// Every path-taking and process-starting call refuses them with one of the
// two texts below.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::platform {

bool has_nul_byte(std::string_view word);
// A string would convert to a path as well as to a view.
inline bool has_nul_byte(const std::string& word) { return has_nul_byte(std::string_view(word)); }
bool has_nul_byte(const std::vector<std::string>& words);
bool has_nul_byte(const std::filesystem::path& path);

// For a program name or argument, refused before anything starts; the
// terminal launches refuse such words with it too.
inline constexpr std::string_view kNulByteText = "nul byte found in provided data";

// For a path: "file name contained an unexpected NUL byte".
Status refuse_nul_byte(const std::filesystem::path& path);

}  // namespace vantrel::platform
