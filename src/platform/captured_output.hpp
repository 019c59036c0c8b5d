#pragma once
// What a child prints, kept within a bound: the first and the last bytes of
// a stream, and how many were left out between them. A child that prints
// without end never grows this program (or the page that shows the text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::platform {

// Bytes kept at each end of one captured stream.
inline constexpr std::size_t kKeptOutputBytes = 512 * 1024;

class CapturedOutput {
public:
    explicit CapturedOutput(std::size_t kept_each_end = kKeptOutputBytes);

    void append(std::string_view bytes);

    // Every byte that came, kept or not.
    std::uint64_t total_bytes() const { return total_; }

    // The stream as text, ill-formed UTF-8 replaced by U+FFFD. When bytes
    // were left out, the kept start and end stand on either side of the line
    // "[... N bytes left out ...]"; a character cut at either edge is left
    // out whole and counted.
    std::string text() const;

private:
    std::size_t keep_;
    std::string head_;
    std::string tail_;  // the latest bytes; trimmed back to `keep_` once twice that
    std::uint64_t total_ = 0;
};

// The line that stands for `count` bytes left out.
std::string left_out_line(std::uint64_t count);

}  // namespace vantrel::platform
