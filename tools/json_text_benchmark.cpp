// json-text-benchmark: how the shared JSON text reader's time grows with the
// size of its text, for the shapes that once made it slow (deep nesting, long
// keys at depth, many repeated keys) and a plain flat list. Prints the time
// per byte at doubling sizes; a flat column means linear time. Not a test:
// its figures depend on the machine.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "json/json_text.hpp"

using namespace vantrel;

namespace {

// Pieces of text repeated until the text holds about `size` bytes.
std::string repeat(std::size_t size, const std::string& open, const std::string& item, const std::string& close) {
    std::string text = open;
    while (text.size() + item.size() + close.size() < size) text += item;
    if (text.back() == ',') text.pop_back();
    return text + close;
}

std::string nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;
};

}  // namespace

int main() {
    const std::string at_bound = nested(kMaxJsonDepth - 1, "[", "", "]");
    const std::string long_keys = nested(kMaxJsonDepth - 1, "{\"" + std::string(200, 'k') + "\":", "0", "}");
    const std::vector<Shape> shapes = {
        {"refused: nested without end", [](std::size_t n) { return std::string(n, '['); }},
        {"lists nested to the bound", [&](std::size_t n) { return repeat(n, "[", at_bound + ",", "]"); }},
        {"long keys nested to the bound", [&](std::size_t n) { return repeat(n, "[", long_keys + ",", "]"); }},
        {"objects with repeated keys", [](std::size_t n) { return repeat(n, "[", "{\"a\":1,\"a\":2},", "]"); }},
        {"flat list of numbers", [](std::size_t n) { return repeat(n, "[", "12345,", "]"); }},
    };
    std::printf("%-32s %12s %10s %10s\n", "shape", "bytes", "ms", "ns/byte");
    for (const Shape& shape : shapes) {
        for (std::size_t size = 1 << 18; size <= 1 << 23; size <<= 1) {
            std::string text = shape.make(size);
            auto start = std::chrono::steady_clock::now();
            auto document = parse_json_text(text, DuplicateKeys::record);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%-32s %12zu %10.2f %10.1f%s\n", shape.name, text.size(), seconds * 1e3,
                        seconds * 1e9 / static_cast<double>(text.size()), document.ok() ? "" : "  (refused)");
        }
    }
    return 0;
}
