// Any text as a launch file: the reader never fails, and whatever it reads
// can be saved and survives a write and a second read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launch/launch_file.hpp"
#include "launch_file_limits.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vantrel::fuzz::check_read_after_write(vantrel::parse_launch_file(text));
    vantrel::fuzz::check_write_after_read(text);
    return 0;
}
