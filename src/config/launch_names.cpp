#include "config/launch_names.hpp"

#include <algorithm>

namespace vantrel {
namespace {

constexpr std::string_view kEmpty = "Launch name cannot be empty";
constexpr std::string_view kTooLong = "Launch name too long (max 100 characters)";
constexpr std::string_view kInvalid = "Invalid launch name";
constexpr std::string_view kInvalidChars = "Launch name contains invalid characters";
constexpr std::string_view kReserved = "Launch name is reserved on Windows";

bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_device_name(std::string_view base) {
    for (std::string_view device : {"con", "prn", "aux", "nul"})
        if (equal_ignoring_ascii_case(base, device)) return true;
    if (base.size() < 4 ||
        !(equal_ignoring_ascii_case(base.substr(0, 3), "com") || equal_ignoring_ascii_case(base.substr(0, 3), "lpt")))
        return false;
    std::string_view number = base.substr(3);
    if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
    // ¹ ² ³ (U+00B9, U+00B2, U+00B3), which Windows counts as digits here.
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

// All ten are ASCII, so a byte scan finds exactly the characters: no byte of
// a multi-byte UTF-8 sequence is below 0x80.
bool has_forbidden_name_char(std::string_view name) {
    return name.find_first_of("/\\:*?\"'<>|") != std::string_view::npos;
}

// Windows drops trailing dots and spaces from the name of a file or folder,
// so such a name cannot stand for anything there as it is. It takes a device
// name for the device in any folder: what stands before the first dot, less
// the spaces before that dot, decides ("nul .tar.gz").
bool is_reserved_on_windows(std::string_view name) {
    if (name.ends_with('.') || name.ends_with(' ')) return true;
    std::string_view base = name.substr(0, name.find('.'));
    while (base.ends_with(' ')) base.remove_suffix(1);
    return is_device_name(base);
}

Status validate_launch_name(std::string_view name) {
    if (name.empty()) return fail(std::string(kEmpty));
    if (name.size() > 100) return fail(std::string(kTooLong));
    if (is_dot_name(name)) return fail(std::string(kInvalid));
    if (has_forbidden_name_char(name)) return fail(std::string(kInvalidChars));
    if (is_reserved_on_windows(name)) return fail(std::string(kReserved));
    return ok_status();
}

Status validate_stored_launch_name(std::string_view name) {
    if (name.empty()) return fail(std::string(kEmpty));
    if (is_dot_name(name)) return fail(std::string(kInvalid));
    if (name.find_first_of("/\\:") != std::string_view::npos) return fail(std::string(kInvalidChars));
    return ok_status();
}

}  // namespace vantrel
