// bare-window: the yardstick the application's window is measured against.
// One GTK window with a WebKit web view that loads one page from a custom
// scheme; the page makes one call, which writes the file FOLDER/ready (to a
// temporary file, flushed, renamed, as the application writes a launch
// file) and answers. It carries the application's start-up timing and
// takes the GPU path the application takes (VANTREL_GPU, else the GL
// renderer).
//   bare-window FOLDER
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "shell_gtk/gpu_path_choice.hpp"
#include "shell_gtk/startup_trace.hpp"

namespace vantrel::bench {
// The page's HTML; serve() hands its bytes to WebKit without copying them, so they must stay valid
// while WebKit reads them.
std::string_view bare_page();
}

namespace {

// FOLDER/ready, set by main() before the window exists and written by receive() when the page
// calls.
std::string ready_file;

// Answers every bench: request, whatever its path, with the same page as text/html. The memory
// stream wraps the page's bytes with no destroy function, so it never frees them; the local
// references are dropped once the request is finished.
void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string_view page = vantrel::bench::bare_page();
    GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Writes "ready\n" to ready_file and answers the page with "ready", or with the write's error
// message. CONSISTENT writes through a temporary file renamed over the target and DURABLE syncs it
// first, so a watcher sees either no file or the whole line. Returning TRUE tells WebKit the reply
// was given.
gboolean receive(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    GError* error = nullptr;
    auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
    bool written = g_file_set_contents_full(ready_file.c_str(), "ready\n", -1, flags, 0666, &error);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), written ? "ready" : error->message);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    if (error != nullptr) g_error_free(error);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare-window FOLDER\n");
        return 2;
    }
    ready_file = std::string(argv[1]) + "/ready";
    // Only the X11 backend is allowed; when no X11 display can be opened, gtk_init_check fails and
    // the program exits with 1.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open an X11 display\n");
        return 1;
    }
    const vantrel::shell::GpuPath gpu_path = vantrel::shell::gtk::gpu_path_for(gdk_display_get_default());

    // Fixed folders under the user's data and cache folders, kept between runs, so every run after
    // the first starts with what earlier runs stored.
    std::string data_dir = std::string(g_get_user_data_dir()) + "/vantrel-bare-window";
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/vantrel-bare-window";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps its own reference to the manager, so only the local one is dropped.
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Without these the custom scheme is neither a secure context nor allowed in cross-origin
    // requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The detail after "::" must be the handler name registered next, the name the page posts to;
    // with a reply handler, the page's postMessage resolves with what receive() returns.
    g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(receive), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
    vantrel::shell::gtk::attach_startup_trace(content);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare page");
    gtk_window_set_default_size(GTK_WINDOW(window), 720, 864);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    // The view keeps its own reference to the content manager.
    g_object_unref(content);
    vantrel::shell::gtk::apply_gpu_path(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), gpu_path);
    gtk_container_add(GTK_CONTAINER(window), view);
    // Closing the window ends gtk_main(), after which the context is released and the program
    // exits with 0.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
    gtk_main();
    g_object_unref(context);
    return 0;
}
