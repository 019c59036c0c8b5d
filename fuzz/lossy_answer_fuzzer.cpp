// Any bytes as a string in an answer (paths, captured output, file errors):
// the answer is valid UTF-8 JSON whose string is the bytes themselves when
// they are UTF-8, else the bytes with each ill-formed sequence replaced by
// U+FFFD exactly as the program's own lossy conversion does it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/answer_json.hpp"
#include "fuzz_check.hpp"
#include "json/json_text.hpp"
#include "support/utf8.hpp"

using vantrel::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string lossy = vantrel::to_utf8_lossy(bytes);
    require(vantrel::is_valid_utf8(lossy), "the lossy text is not UTF-8", lossy);
    require(vantrel::to_utf8_lossy(lossy) == lossy, "the lossy text changes when made lossy again", lossy);
    require(lossy.size() <= 3 * bytes.size(), "the lossy text grew beyond one U+FFFD per byte", lossy);
    require(vantrel::is_valid_utf8(bytes) == (lossy == bytes), "valid text was changed or bad text kept", bytes);

    std::string answer = vantrel::answer_json(std::vector<std::string>{bytes, "x"});
    require(vantrel::is_valid_utf8(answer), "the answer is not UTF-8", answer);
    for (unsigned char c : answer) require(c >= 0x20, "a control character left unescaped", answer);
    auto value = vantrel::parse_json_value(answer);
    require(value.ok(), "the answer is not JSON", answer);
    require(*value == vantrel::Json::array({lossy, "x"}), "the answer holds other text than the lossy bytes", answer);
    return 0;
}
