#include "config/launch_names.hpp"

namespace vantrel {
namespace {

constexpr std::string_view kEmpty = "Launch name cannot be empty";
constexpr std::string_view kTooLong = "Launch name too long (max 100 characters)";
constexpr std::string_view kInvalid = "Invalid launch name";
constexpr std::string_view kInvalidChars = "Launch name contains invalid characters";

bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

// All ten are ASCII, so a byte scan finds exactly the characters: no byte of
// a multi-byte UTF-8 sequence is below 0x80.
bool has_forbidden_name_char(std::string_view name) {
    return name.find_first_of("/\\:*?\"'<>|") != std::string_view::npos;
}

Status validate_launch_name(std::string_view name) {
    if (name.empty()) return fail(std::string(kEmpty));
    if (name.size() > 100) return fail(std::string(kTooLong));
    if (is_dot_name(name)) return fail(std::string(kInvalid));
    if (has_forbidden_name_char(name)) return fail(std::string(kInvalidChars));
    return ok_status();
}

Status validate_stored_launch_name(std::string_view name) {
    if (name.empty()) return fail(std::string(kEmpty));
    if (is_dot_name(name)) return fail(std::string(kInvalid));
    if (name.find_first_of("/\\:") != std::string_view::npos) return fail(std::string(kInvalidChars));
    return ok_status();
}

}  // namespace vantrel
