#pragma once
// UTF-8 text for the wide Windows calls, and the system's text for their
// error codes.
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace vantrel::platform {

// UTF-16 of UTF-8 text; an ill-formed sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// The display text of a GetLastError() code.
std::string windows_error_text(unsigned long code);

// The failure with that text.
Error windows_failure(unsigned long code);

}  // namespace vantrel::platform
