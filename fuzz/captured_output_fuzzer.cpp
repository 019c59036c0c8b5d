// Any output in any chunks, kept within any bound: the same text however
// the bytes arrive, valid UTF-8, the whole stream while it fits, and never
// more than both kept ends, the count and a little.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "platform/captured_output.hpp"
#include "support/utf8.hpp"

using vantrel::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the bound, the second the chunk sizes.
    const std::size_t keep = data[0] % 64;
    const unsigned chunking = data[1];
    std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    vantrel::platform::CapturedOutput whole(keep), chunked(keep);
    whole.append(stream);
    for (std::size_t at = 0, round = 0; at < stream.size(); ++round) {
        std::size_t n = std::min(stream.size() - at, 1 + (chunking * (round + 7)) % (2 * keep + 5));
        chunked.append(stream.substr(at, n));
        at += n;
    }
    const std::string text = whole.text();
    require(chunked.text() == text, "the chunks changed the text", text);
    require(whole.total_bytes() == stream.size(), "bytes went uncounted", text);
    require(vantrel::is_valid_utf8(text), "the text is not UTF-8", text);
    if (stream.size() <= 2 * keep) {
        require(text == vantrel::to_utf8_lossy(stream), "a stream within the bound was changed", text);
    } else {
        const std::string line = vantrel::platform::left_out_line(stream.size() - 2 * keep);
        // Each kept byte may become U+FFFD (3 bytes); the count grows by the
        // cut characters (at most 6) and the line breaks around it.
        require(text.size() <= 3 * 2 * keep + line.size() + 4, "the text outgrew its bound", text);
        require(text.find(" left out ...]\n") != std::string::npos, "no line says what was left out", text);
    }
    return 0;
}
