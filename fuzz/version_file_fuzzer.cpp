// Any bytes as the launcher's VERSION.txt: the answer is "unknown" for a
// file over 4 KiB or not valid UTF-8, and otherwise the text itself with
// white space taken from both ends only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "config/launcher.hpp"
#include "fuzz_check.hpp"
#include "support/utf8.hpp"

using vantrel::fuzz::require;

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "version-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        return std::filesystem::path(pattern);
    }();
    return made;
}

bool only_white_space(std::string_view text) { return vantrel::trim_unicode_white_space(text).empty(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folder() / "VERSION.txt", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        require(static_cast<bool>(out), "VERSION.txt could not be written");
    }
    const std::string answer = vantrel::launcher_version_in(folder());
    if (bytes.size() > 4096 || !vantrel::is_valid_utf8(bytes)) {
        require(answer == "unknown", "a file that cannot be a version answered", answer);
        return 0;
    }
    require(vantrel::trim_unicode_white_space(answer) == answer, "white space left at an end", answer);
    // The answer stands in the text with nothing but white space around it.
    for (std::size_t at = bytes.find(answer); at != std::string_view::npos; at = bytes.find(answer, at + 1)) {
        if (only_white_space(bytes.substr(0, at)) && only_white_space(bytes.substr(at + answer.size()))) return 0;
    }
    require(false, "the answer is not the text without its white space", answer);
    return 0;
}
