/*
 * Replaces the web view's own script dialogs and context menu. use_own_script_dialogs connects
 * show_script_dialog with a heap BoxOwner, which the connection deletes when it goes away. Each
 * request then opens a GTK message dialog and gets a heap OpenBox that holds a reference on the
 * request. box_answered fills in and closes the request when a response comes, and forget_box
 * frees the box when the dialog's handler goes away. keep_editing_context_menu connects
 * trim_context_menu, which removes unlisted actions before WebKit shows the menu.
 */
#include "shell_gtk/web_view_ui.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace vantrel::shell::gtk {

namespace {

// One BoxOwner per view, shared by every dialog that view opens; it lives as long as the
// script-dialog connection.
struct BoxOwner {
    GtkWindow* parent;
    std::string title;
};

// One open box and the request it answers; the reference on the request is
// dropped when the box goes away, which answers it (as cancelled) if no
// response came first.
struct OpenBox {
    WebKitScriptDialog* request;
    GtkWidget* entry = nullptr;
};

// Runs as the destroy notify of the response handler, that is, when the dialog is destroyed, which
// happens after any box_answered. Dropping the reference here is what ends a request that got no
// answer.
void forget_box(gpointer data, GClosure*) {
    auto* box = static_cast<OpenBox*>(data);
    webkit_script_dialog_unref(box->request);
    delete box;
}

void box_answered(GtkDialog* dialog, gint response, gpointer data) {
    auto* box = static_cast<OpenBox*>(data);
    // A dialog closed from the window frame gives GTK_RESPONSE_DELETE_EVENT, so ok is false: a
    // confirm answers false and a prompt gets no text.
    const bool ok = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(box->request)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(box->request, ok);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // Without a text the page's prompt answers null (cancelled).
            if (ok) webkit_script_dialog_prompt_set_text(box->request, gtk_entry_get_text(GTK_ENTRY(box->entry)));
            break;
        default:
            break;
    }
    // Close is called before destroy, and the destroy in turn disconnects the handler and runs
    // forget_box.
    webkit_script_dialog_close(box->request);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean show_script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
    const auto* owner = static_cast<const BoxOwner*>(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
    // Alerts look informational; confirm, prompt and leave-page questions use the question look.
    const GtkMessageType look = type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
    const GtkButtonsType buttons = type == WEBKIT_SCRIPT_DIALOG_ALERT                   ? GTK_BUTTONS_OK
                                   : type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? GTK_BUTTONS_NONE
                                                                                        : GTK_BUTTONS_OK_CANCEL;
    // The page's text goes in as an argument of "%s", never as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(owner->parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), look,
                               buttons, "%s", webkit_script_dialog_get_message(request));
    gtk_window_set_title(GTK_WINDOW(dialog), owner->title.c_str());
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Leave", GTK_RESPONSE_CANCEL, "_Stay", GTK_RESPONSE_OK, nullptr);
    // Enter picks OK, which for the leave-page question is Stay.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    // The reference keeps the request alive after this handler returns, since the answer comes
    // later from the response callback.
    auto* box = new OpenBox{webkit_script_dialog_ref(request)};
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        box->entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(box->entry), webkit_script_dialog_prompt_get_default_text(request));
        // Enter in the entry activates the default response, so it submits the prompt as OK.
        gtk_entry_set_activates_default(GTK_ENTRY(box->entry), TRUE);
        GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
        gtk_box_pack_start(GTK_BOX(area), box->entry, FALSE, FALSE, 0);
    }
    g_signal_connect_data(dialog, "response", G_CALLBACK(box_answered), box, forget_box, GConnectFlags(0));
    gtk_widget_show_all(dialog);
    if (box->entry != nullptr) gtk_widget_grab_focus(box->entry);
    // TRUE tells WebKit the dialog is handled, so it shows none of its own.
    return TRUE;
}

constexpr std::array kEditingActions = {
    WEBKIT_CONTEXT_MENU_ACTION_CUT,    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,  WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
};

gboolean trim_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    // The inspector item is kept only while developer extras are on, which is read anew each time
    // a menu opens.
    const bool inspector = webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
    auto keep = [inspector](WebKitContextMenuAction action) {
        if (action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) return inspector;
        return std::find(kEditingActions.begin(), kEditingActions.end(), action) != kEditingActions.end();
    };
    // Items are gathered first and removed afterwards, so the list is not changed while it is
    // being walked.
    std::vector<WebKitContextMenuItem*> drop;
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        if (!keep(webkit_context_menu_item_get_stock_action(entry))) drop.push_back(entry);
    }
    for (WebKitContextMenuItem* entry : drop) webkit_context_menu_remove(menu, entry);
    // Returning TRUE for an emptied menu stops it from opening at all.
    if (webkit_context_menu_get_n_items(menu) == 0) return TRUE;
    // Select All stands apart from the clipboard actions, as in GTK's own menus.
    const guint count = webkit_context_menu_get_n_items(menu);
    // The search starts at 1, so no separator ever leads the menu. For Copy, Paste, Select All the
    // count is 3, Select All is found at 2, and the result is Copy, Paste, separator, Select All.
    // Only the first match gets a separator.
    for (guint at = 1; at < count; ++at) {
        if (webkit_context_menu_item_get_stock_action(webkit_context_menu_get_item_at_position(menu, at)) ==
            WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL) {
            webkit_context_menu_insert(menu, webkit_context_menu_item_new_separator(), static_cast<gint>(at));
            break;
        }
    }
    // FALSE lets WebKit show the trimmed menu.
    return FALSE;
}

}  // namespace

void use_own_script_dialogs(WebKitWebView* view, GtkWindow* parent, const std::string& title) {
    // The lambda is the connection's destroy notify, so the BoxOwner is deleted when the handler
    // is disconnected, for example when the view is finalized.
    g_signal_connect_data(
        view, "script-dialog", G_CALLBACK(show_script_dialog), new BoxOwner{parent, title},
        [](gpointer p, GClosure*) { delete static_cast<BoxOwner*>(p); }, GConnectFlags(0));
}

void keep_editing_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(trim_context_menu), nullptr);
}

}  // namespace vantrel::shell::gtk
