// Any JSON text as the `config` argument: the strict reader either refuses it
// with a text or yields a record whose both stored forms read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json/json_text.hpp"
#include "launch/launch_config_json.hpp"
#include "launch_file_limits.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = vantrel::parse_json_text(text);
    if (!document) return 0;
    auto config = vantrel::read_launch_config(document->root);
    if (!config) {
        if (config.error().empty()) {
            std::fprintf(stderr, "reader failed without a text\n");
            std::abort();
        }
        return 0;
    }
    vantrel::fuzz::check_read_after_write(*config);
    return 0;
}
