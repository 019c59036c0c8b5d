#pragma once
// The face of the page's font stack that the application installs on Linux,
// put first for the page (installed_face.css says why).
#include <webkit2/webkit2.h>

#include <string_view>

namespace vantrel::shell::gtk {

// The style sheet, embedded from installed_face.css when the program is
// built.
std::string_view installed_face_style_sheet();

// Adds it to the pages of the application's origin that `content` serves.
void put_installed_face_first(WebKitUserContentManager* content);

}  // namespace vantrel::shell::gtk
