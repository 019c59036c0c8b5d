#pragma once
// The user's home folder, looked up afresh by every caller that needs it.
// When it cannot be found, each caller applies its own rule: the workspace
// list falls back to the current folder, the launcher lookup and the user's
// profiles leave their home-based candidate out.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::platform {

// The rule of macOS, which the Linux host follows: `HOME` when it is set and
// not empty, else the home folder of the account record when there is one
// and it is not empty, else none.
std::optional<std::string> home_from_environment(std::optional<std::string_view> home_variable,
                                                 std::optional<std::string_view> account_home);

// Windows: the profile known folder, taken unchanged (an empty answer counts
// as found); none only when the lookup itself fails. Elsewhere: the rule
// above, with the account record of the real user.
std::optional<std::filesystem::path> system_home_folder();

// What every caller uses: the lookup set below, else the system's.
std::optional<std::filesystem::path> home_folder();

// Replaces the lookup for the whole process and answers the one it
// replaced; an empty function brings the system's back. The application
// never sets one: it serves the tests and vantrel-invoke, which must be able
// to keep away from the user's real profile folder on Windows, where no
// variable moves it.
using HomeFolderLookup = std::function<std::optional<std::filesystem::path>()>;
HomeFolderLookup set_home_folder_lookup(HomeFolderLookup lookup);

}  // namespace vantrel::platform
