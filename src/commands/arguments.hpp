#pragma once
// Reading one named argument of a call, with the errors that the page sees.
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "support/result.hpp"

namespace vantrel {

// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// The value under `key`, or the whole argument error (missing key, byte
// payload). Readers of record arguments start here.
Result<const Json*> lookup_arg(std::string_view command, std::string_view key, const CallArgs& args);

Result<std::string> read_string_arg(std::string_view command, std::string_view key, const CallArgs& args);
Result<bool> read_bool_arg(std::string_view command, std::string_view key, const CallArgs& args);

}  // namespace vantrel
