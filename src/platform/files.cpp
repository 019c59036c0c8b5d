#include "platform/files.hpp"

#include "platform/folder_entries.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {

std::string error_text(const std::error_code& ec) { return ec.message(); }

Result<std::string> as_utf8_text(Result<std::string> bytes) {
    if (bytes && !is_valid_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
    return bytes;
}

Status create_folders(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return fail(error_text(ec));
    // create_directories reports success when a file already stands there.
    if (!std::filesystem::is_directory(path, ec)) return fail(error_text(std::make_error_code(std::errc::file_exists)));
    return ok_status();
}

Status replace_file_atomically(const std::filesystem::path& target, std::string_view content) {
    if (auto refused = refuse_nul_byte(target); !refused) return refused;
    // Links are followed by the system's own calls: on Windows the C++
    // library sees none, and would replace a link with a file.
    auto folder = OpenFolder::open(target.parent_path());
    if (!folder) return Error{folder.error()};
    auto real = folder->locate(target.filename());
    if (!real) return Error{real.error()};
    if (auto saved = real->folder.replace_file(real->name, content); !saved) return saved;
    // What saves of this file killed on the way left behind; only its own,
    // as the folder may be anybody's (the home folder).
    real->folder.remove_leftovers(kLeftoverAge, real->name);
    return ok_status();
}

}  // namespace vantrel::platform
