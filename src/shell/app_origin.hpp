#pragma once
// The application's own origin, and which addresses the web view may load
// or hand to the system.
#include <string>
#include <string_view>

namespace vantrel::shell {

inline constexpr std::string_view kAppScheme = "vantrel";
inline constexpr std::string_view kAppOrigin = "vantrel://localhost";

// The address of a page of the manifest ("index.html" -> the origin's).
std::string app_url(std::string_view relative);

// True for the origin itself and every address below it; any other host,
// port, user part or scheme is foreign.
bool is_app_url(std::string_view url);

// Whether the web view may navigate a frame to `url`: only within the
// application's origin. A followed link, a dropped file or a script that
// sets location elsewhere is refused.
bool navigation_allowed(std::string_view url);

// Whether the process component opens `url` with the system's handler: a
// web, mail or telephone address with something after its scheme, and no
// white space or control characters.
bool external_open_allowed(std::string_view url);

// The path of an application address, without query and fragment; empty
// for a foreign address.
std::string app_url_path(std::string_view url);

}  // namespace vantrel::shell
