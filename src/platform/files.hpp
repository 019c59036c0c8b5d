#pragma once
// Text of files that were read, folders, and safe replacement. Errors are
// the system's display text for the failure ("No such file or directory",
// ...), passed on unchanged to the page.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/result.hpp"

namespace vantrel::platform {

// The display text of a file or process error.
std::string error_text(const std::error_code& ec);

// Bytes that were read, as text: they must be valid UTF-8 ("stream did not
// contain valid UTF-8" otherwise). Files are read by read_small_file and
// OpenFolder::read_file (open_folder.hpp), and by nothing else.
Result<std::string> as_utf8_text(Result<std::string> bytes);

// Creates the folder and every missing folder above it; an existing folder
// is no error, a file in its place is.
Status create_folders(const std::filesystem::path& path);

// Replaces the file's content so that a reader sees the old file or the new
// one, never a truncated one: the text goes to a temporary file in the same
// folder (named with a leading "." and never ending in ".conf"), is flushed,
// and is renamed over the target. An existing file keeps its permission
// bits; a new one gets 0666 less the umask. A symbolic link is followed to
// its target, so the link stays a link. On failure the temporary file is
// removed and the old file is untouched.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace vantrel::platform
