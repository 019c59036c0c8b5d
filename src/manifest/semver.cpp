/*
 * Parses a semantic version by peeling off the build part after the first '+', then the
 * pre-release part after the first '-', then reading three dot-separated decimal numbers; any
 * failure gives one error quoting the whole input.
 */
#include "manifest/semver.hpp"

#include <charconv>

namespace vantrel {

namespace {

// Each dot-separated identifier must be non-empty and made of ASCII letters, digits and '-';
// "rc..1" and "rc." fail.
bool valid_identifiers(std::string_view part) {
    if (part.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = part.find('.', start);
        std::string_view id = part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (id.empty()) return false;
        for (char c : id) {
            bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!ok) return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    auto bad = [&] { return fail("invalid version \"" + std::string(text) + "\""); };
    SemVer v;
    std::string_view rest = text;
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        v.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(v.build)) return bad();
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        v.pre = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(v.pre)) return bad();
        rest = rest.substr(0, dash);
    }
    std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        std::string_view number = i < 2 ? rest.substr(0, dot) : rest;
        if (i < 2 && dot == std::string_view::npos) return bad();
        if (number.empty() || (number.size() > 1 && number[0] == '0')) return bad();
        // from_chars also fails on a number beyond the uint64 range.
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), *fields[i]);
        if (ec != std::errc() || end != number.data() + number.size()) return bad();
        if (i < 2) rest = rest.substr(dot + 1);
    }
    return v;
}

}  // namespace vantrel
