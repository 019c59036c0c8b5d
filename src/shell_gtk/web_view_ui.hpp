#pragma once
// What the web view would otherwise show with its own look: the page's
// alert, confirm and prompt boxes and the leave-page question, and its
// context menu.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace vantrel::shell::gtk {

// The boxes become the application's own dialogs: titled `title`, modal
// and transient for `parent`, answered from their response callbacks
// (never a nested main loop), so the page waits without blocking the window.
void use_own_script_dialogs(WebKitWebView* view, GtkWindow* parent, const std::string& title);

// The context menu keeps the editing actions (cut, copy, paste, delete,
// select all; the inspector while developer tools are on) and nothing that
// navigates; where nothing is left, no menu opens.
void keep_editing_context_menu(WebKitWebView* view);

}  // namespace vantrel::shell::gtk
