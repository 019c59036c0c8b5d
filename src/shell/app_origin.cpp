/*
 * Builds addresses of the application's own origin, recognizes them, and filters the addresses
 * handed to the system. Comparison with the origin is exact and case-sensitive, while external
 * schemes are matched ignoring case.
 */
#include "shell/app_origin.hpp"

#include <cctype>

namespace vantrel::shell {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // Only text is lowercased, so every prefix passed in must already be lowercase, as the scheme
    // list is.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string app_url(std::string_view relative) {
    while (relative.starts_with('/')) relative.remove_prefix(1);
    return std::string(kAppOrigin) + "/" + std::string(relative);
}

bool is_app_url(std::string_view url) {
    if (!url.starts_with(kAppOrigin)) return false;
    std::string_view rest = url.substr(kAppOrigin.size());
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool navigation_allowed(std::string_view url) { return is_app_url(url); }

bool external_open_allowed(std::string_view url) {
    constexpr std::string_view schemes[] = {"https://", "http://", "mailto:", "tel:"};
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : schemes)
        if (starts_with_ignoring_case(url, scheme)) return url.size() > scheme.size();
    return false;
}

std::string app_url_path(std::string_view url) {
    if (!is_app_url(url)) return {};
    std::string_view rest = url.substr(kAppOrigin.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    return std::string(rest.empty() ? "/" : rest);
}

}  // namespace vantrel::shell
