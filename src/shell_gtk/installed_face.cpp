/*
 * Registers the embedded style sheet with a WebKit content manager at user level, for top frames
 * only and only on pages whose address matches the allow list.
 */
#include "shell_gtk/installed_face.hpp"

#include <string>

namespace vantrel::shell::gtk {

void put_installed_face_first(WebKitUserContentManager* content) {
    static const char* const allow_list[] = {"vantrel://localhost/*", nullptr};
    const std::string source(installed_face_style_sheet());
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, allow_list, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

}  // namespace vantrel::shell::gtk
