/*
 * Runs the application on GTK and WebKitGTK. GtkShellApp builds one MainWindow for each manifest
 * window marked to be created. Every window's web view shares one web context, which serves the
 * app scheme from the context's assets. Each window injects the page scripts and sends the page's
 * messages on the "vantrel" channel to the shared BridgeRouter; answers return to the page on the
 * main thread. run() creates and realises the windows, calls the setup step, then shows and loads
 * them. It then runs gtk_main until exit() is called or no other window is visible when one is
 * destroyed.
 */
#include "shell_gtk/gtk_app.hpp"

#include <algorithm>

#include "shell/app_origin.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/page_scripts.hpp"
#include "shell_gtk/gpu_path_choice.hpp"
#include "shell_gtk/installed_face.hpp"
#include "shell_gtk/main_thread.hpp"
#include "shell_gtk/startup_trace.hpp"
#include "shell_gtk/web_view_ui.hpp"

namespace vantrel::shell::gtk {

namespace {

// The detailed signal name and the registered handler are both built from this one name, so they
// always agree.
constexpr const char* kMessageChannel = "vantrel";

// ---- the application's origin ------------------------------------------

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    // The data is the GtkShellApp registered with the scheme in create_web_context; this handler
    // reads the asset store through it for every request.
    auto* app = static_cast<GtkShellApp*>(data);
    auto served = serve_app_request(*app->context().assets, webkit_uri_scheme_request_get_uri(request));
    // A failed lookup ends the request with a not-found error that carries the reason text, so the
    // page sees a failed load and not an empty body.
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The body moves to the heap so the GBytes can point at it without a copy; the free function
    // deletes the string when the last reference to the bytes is dropped.
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The length comes from the bytes themselves, so the response declares exactly the size of the
    // body.
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    // Every asset that is found answers 200, with the MIME type that the asset lookup chose.
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, std::string(served->mime).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// ---- navigation ----------------------------------------------------------

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Returning TRUE marks the decision as made here. Every other decision type returns FALSE, so
    // WebKit applies its default handling.
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // Only addresses that navigation_allowed accepts load in the view. A null URI or any
            // other address is ignored, so the current page stays.
            if (uri != nullptr && navigation_allowed(uri)) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            // External links reach the system through the process component's
            // page script; nothing else opens a window.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- the bridge ----------------------------------------------------------

struct MessageSource {
    // The app whose router receives the calls and the window they came from. One is allocated for
    // each window and is freed by the notify of that window's destroy connection.
    GtkShellApp* app;
    MainWindow* window;
};

// Answers one page call; ownership of the references passes to the single
// delivery, which the reply guarantees.
std::function<void(Answer)> deliver_to_page(WebKitScriptMessageReply* reply, JSCContext* js) {
    // The extra references keep the reply and the JS context alive after this signal handler
    // returns, because the answer can come later; the posted closure releases each of them once.
    webkit_script_message_reply_ref(reply);
    g_object_ref(js);
    return [reply, js](Answer answer) {
        // The answer is turned into its envelope text on the calling thread; only the WebKit calls
        // are posted to the main thread.
        run_on_main_thread([reply, js, text = answer_envelope(answer)] {
            JSCValue* value = jsc_value_new_string(js, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            webkit_script_message_reply_unref(reply);
            g_object_unref(js);
        });
    };
}

gboolean receive_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* source = static_cast<MessageSource*>(data);
    std::string text;
    // A message that is not a string reaches the router as empty text.
    if (jsc_value_is_string(message)) {
        char* raw = jsc_value_to_string(message);
        text = raw;
        g_free(raw);
    }
    // The page's current address goes along with the window's label; it is empty while the view
    // has no address yet.
    const char* page = webkit_web_view_get_uri(source->window->web_view());
    source->app->router().receive(text, source->window->label(), page == nullptr ? "" : page,
                                  deliver_to_page(reply, jsc_value_get_context(message)));
    // Returning TRUE tells WebKit that the reply will be answered later, through the function
    // built by deliver_to_page.
    return TRUE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source) {
    // Empty sources are skipped, which is how a component with no page script adds nothing.
    if (source.empty()) return;
    // Scripts are injected only into the top frame of pages under the app's own origin. Pages from
    // anywhere else get neither the client script nor any component script. The list ends with a
    // null entry, as WebKit requires.
    static const char* const allow_list[] = {"vantrel://localhost/*", nullptr};
    // The view is copied into a string because a string_view need not end in a null byte.
    std::string code(source);
    WebKitUserScript* script = webkit_user_script_new(code.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// A page that loads again (a reload) starts under the window's own title,
// as at start-up, not under the title the previous page gave it.
void page_loading(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // The committed event is the moment the new page replaces the old one, so the title is reset
    // before the new page can set its own.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* window = static_cast<MainWindow*>(data);
    gtk_window_set_title(window->window(), window->initial_title().c_str());
}

void window_destroyed(GtkWidget*, gpointer data) {
    auto* source = static_cast<MessageSource*>(data);
    // window_closed decides whether the event loop ends.
    source->app->window_closed(source->window);
}

}  // namespace

// ---- MainWindow ------------------------------------------------------------

MainWindow::MainWindow(GtkShellApp& app, const WindowConfig& config)
    : label_(config.label), initial_title_(config.title) {
    // The sink takes ownership of the floating top-level, so the unref in the destructor balances
    // it after gtk_widget_destroy.
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, static_cast<gint>(config.width), static_cast<gint>(config.height));
    GdkGeometry hints{};
    int hint_mask = 0;
    // Size hints are set only when the manifest gives a bound. A missing side falls back to 0 for
    // a minimum and to G_MAXINT for a maximum; for example, min_width 400 alone gives a minimum of
    // 400 by 0.
    if (config.min_width || config.min_height) {
        hints.min_width = static_cast<gint>(config.min_width.value_or(0));
        hints.min_height = static_cast<gint>(config.min_height.value_or(0));
        hint_mask |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
        hints.max_width = static_cast<gint>(config.max_width.value_or(G_MAXINT));
        hints.max_height = static_cast<gint>(config.max_height.value_or(G_MAXINT));
        hint_mask |= GDK_HINT_MAX_SIZE;
    }
    if (hint_mask != 0) gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
    gtk_window_set_resizable(window_, config.resizable);
    gtk_window_set_decorated(window_, config.decorations);
    gtk_window_set_deletable(window_, config.closable);
    gtk_window_set_position(window_, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_keep_above(window_, config.always_on_top);
    gtk_window_set_keep_below(window_, config.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
    gtk_window_set_accept_focus(window_, config.focusable);
    gtk_window_set_focus_on_map(window_, config.focus);
    if (config.visible_on_all_workspaces) gtk_window_stick(window_);
    if (config.maximized) gtk_window_maximize(window_);
    if (config.fullscreen) gtk_window_fullscreen(window_);
    // A position is applied only when both coordinates are given; a single coordinate is ignored.
    if (config.x && config.y) gtk_window_move(window_, static_cast<gint>(*config.x), static_cast<gint>(*config.y));

    const WindowIcon& icon = app.context().default_window_icon;
    // The icon is used only when its byte count equals width × height × 4; a 32 × 32 icon, for
    // example, needs 4096 bytes. Anything else leaves the window without an icon.
    if (icon.width > 0 && icon.rgba.size() == std::size_t{icon.width} * icon.height * 4) {
        // Static bytes borrow the context's pixel buffer without copying it.
        GBytes* pixels = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
        // The row stride is width × 4, for eight-bit RGB with an alpha channel.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                      static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
        gtk_window_set_icon(window_, pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(pixels);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The client first, then each component's script in registration order.
    add_script(content, bridge_script());
    for (const ComponentRegistration& component : app.components()) add_script(content, component.page_script);
    put_installed_face_first(content);
    attach_startup_trace(content);
    // One MessageSource per window is shared by the message handler and the destroy handler.
    auto* source = new MessageSource{&app, this};
    // The handler is connected to the channel's detailed signal before the channel is registered,
    // so every message on it finds a handler.
    g_signal_connect_data(content, (std::string("script-message-with-reply-received::") + kMessageChannel).c_str(),
                          G_CALLBACK(receive_message), source, nullptr, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageChannel, nullptr);

    // The view uses the app's shared web context, which holds the app scheme and the data
    // directories, and this window's own content manager.
    web_view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager", content, nullptr));
    // The view was built with the manager as a property, so the reference from creation is dropped
    // here.
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    // Scripts cannot open windows by themselves; decide_policy also ignores new-window requests.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    apply_gpu_path(settings, app.gpu_path());
    g_signal_connect(web_view_, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    // The window itself is the data for page_loading; it stays in GtkShellApp::windows_ until the
    // app clears them.
    g_signal_connect(web_view_, "load-changed", G_CALLBACK(page_loading), this);
    // Titled with the name the user knows the application by: its window's.
    use_own_script_dialogs(web_view_, window_, config.title);
    keep_editing_context_menu(web_view_);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    // The notify deletes the MessageSource once this handler is disconnected, which happens when
    // the window is finalised.
    g_signal_connect_data(
        window_, "destroy", G_CALLBACK(window_destroyed), source,
        [](gpointer p, GClosure*) { delete static_cast<MessageSource*>(p); }, GConnectFlags(0));
}

// Destroying the widget emits "destroy", which calls window_closed. That call does nothing once
// the loop has stopped. The unref then drops the reference taken by the sink.
MainWindow::~MainWindow() {
    if (window_ != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(window_));
        g_object_unref(window_);
    }
}

void MainWindow::load(const std::string& url) { webkit_web_view_load_uri(web_view_, url.c_str()); }

GdkMonitor* MainWindow::monitor() const {
    // Realising first makes sure the GdkWindow exists, so a monitor can be found even before the
    // window is shown.
    gtk_widget_realize(GTK_WIDGET(window_));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk_window == nullptr) return nullptr;
    return gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
}

// Physical = logical x the scale factor of the window's monitor.
int MainWindow::scale_factor() const {
    GdkMonitor* on = monitor();
    // When no monitor is found, the widget's own scale is used instead. The result is never less
    // than 1, so callers can divide by it.
    return std::max(
        1, on != nullptr ? gdk_monitor_get_scale_factor(on) : gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

std::optional<MonitorGeometry> MainWindow::current_monitor() {
    GdkMonitor* on = monitor();
    if (on == nullptr) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_geometry(on, &area);
    // Monitor geometry is in logical pixels, and multiplying by the scale gives physical pixels;
    // for example, a 1920 × 1080 area at scale 2 reports 3840 × 2160.
    const int scale = std::max(1, gdk_monitor_get_scale_factor(on));
    MonitorGeometry geometry;
    geometry.x = area.x * scale;
    geometry.y = area.y * scale;
    // A negative product is clamped to 0 before it is converted to unsigned.
    geometry.width = static_cast<std::uint32_t>(std::max(0, area.width * scale));
    geometry.height = static_cast<std::uint32_t>(std::max(0, area.height * scale));
    return geometry;
}

Status MainWindow::set_size(std::uint32_t width, std::uint32_t height) {
    // GTK works in logical pixels; the window system clamps to the minimum.
    const auto scale = static_cast<std::uint32_t>(scale_factor());
    auto logical = [scale](std::uint32_t v) {
        // Integer division rounds down, and the result is kept at 1 or more. For example, 1001
        // physical pixels at scale 2 become 500 logical pixels, and 1 stays 1 instead of 0.
        return static_cast<gint>(std::clamp<std::uint32_t>(v / scale, 1, G_MAXINT));
    };
    gtk_window_resize(window_, logical(width), logical(height));
    return ok_status();
}

Status MainWindow::set_position(std::int32_t x, std::int32_t y) {
    const int scale = scale_factor();
    // Division truncates toward zero; for example, x = 1921 at scale 2 moves the window to 960
    // logical pixels.
    gtk_window_move(window_, x / scale, y / scale);
    return ok_status();
}

// ---- GtkShellApp -------------------------------------------------------------

GtkShellApp::GtkShellApp(Builder builder, Context context)
    : builder_(std::move(builder)), context_(std::move(context)) {
    // The GPU path is decided once, before any window exists, and MainWindow applies it to every
    // web view it creates.
    gpu_path_ = gpu_path_for(gdk_display_get_default());
    // The component commands are built before the router, which is given them.
    component_commands_ = make_component_commands(*this);
    // The router's fallback passes a call to the builder's command handler; it reports the call as
    // not taken when no handler was set.
    router_ = std::make_unique<BridgeRouter>(context_.permissions, *component_commands_, [this](Call call) {
        return builder_.command_handler && builder_.command_handler(std::move(call), *this);
    });
    // The web context comes last; serve_request reaches this app's context through the pointer
    // registered there.
    create_web_context();
}

GtkShellApp::~GtkShellApp() {
    // The windows are destroyed before the web context they were created with.
    windows_.clear();
    if (web_context_ != nullptr) g_object_unref(web_context_);
}

void GtkShellApp::create_web_context() {
    // Data and cache go in folders under the user's data and cache directories, named by the
    // identity's identifier.
    std::string data_dir = std::string(g_get_user_data_dir()) + "/" + context_.config.identity.identifier;
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + context_.config.identity.identifier;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // Registered before anything loads: a secure context (so the clipboard
    // works) and CORS-enabled, since the bundle is a module script.
    const std::string scheme(kAppScheme);
    // The app is passed as user data to serve_request, with no destroy notify.
    webkit_web_context_register_uri_scheme(web_context_, scheme.c_str(), serve_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

int GtkShellApp::run(EventCallback on_event) {
    // on_event_ is stored so that window_closed can report exit_requested later.
    on_event_ = std::move(on_event);
    std::vector<std::string> start_urls;
    for (const WindowConfig& config : context_.config.windows) {
        // Windows whose config has create false are skipped. start_urls stays parallel to
        // windows_, with one address per created window.
        if (!config.create) continue;
        windows_.push_back(std::make_unique<MainWindow>(*this, config));
        start_urls.push_back(app_url(config.url));
        // The windows are realised now so the setup step can find their monitors and move them
        // before they are shown.
        gtk_widget_realize(GTK_WIDGET(windows_.back()->window()));
    }
    // The setup step runs once, after the windows exist and before the page.
    if (builder_.setup_step) (void)builder_.setup_step(*this);

    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const WindowConfig* config = nullptr;
        // The config is found again by label. With duplicate labels the last match wins, and a
        // window with no match is shown and focused.
        for (const WindowConfig& c : context_.config.windows)
            if (c.label == windows_[i]->label()) config = &c;
        if (config == nullptr || config->visible) {
            gtk_widget_show_all(GTK_WIDGET(windows_[i]->window()));
            // Focus is applied only to windows that are shown.
            if (config == nullptr || config->focus) gtk_window_present(windows_[i]->window());
        }
        windows_[i]->load(start_urls[i]);
    }
    if (on_event_) on_event_(*this, RunEvent::ready);
    // When no window was created the loop never starts, and run goes straight to the exit event.
    // It then returns exit_code_, which stays 0 unless exit() was called.
    if (!windows_.empty()) {
        loop_running_ = true;
        gtk_main();
        loop_running_ = false;
    }
    if (on_event_) on_event_(*this, RunEvent::exit);
    return exit_code_;
}

// Both lookups search by label in creation order, so the first window with a matching label is
// returned.
PlaceableWindow* GtkShellApp::find_window(std::string_view label) { return main_window(label); }

MainWindow* GtkShellApp::main_window(std::string_view label) {
    for (auto& window : windows_)
        if (window->label() == label) return window.get();
    return nullptr;
}

bool GtkShellApp::has_component(std::string_view name) const {
    // A component counts as present only when the builder registered it under exactly that name.
    return std::any_of(builder_.components.begin(), builder_.components.end(),
                       [name](const ComponentRegistration& c) { return c.name == name; });
}

void GtkShellApp::exit(int code) {
    exit_code_ = code;
    // The code is always stored, but gtk_main_quit is called only while gtk_main is running.
    if (loop_running_) gtk_main_quit();
}

void GtkShellApp::window_closed(MainWindow* window) {
    // A window destroyed outside the loop, for example by the destructor, never ends it.
    if (!loop_running_) return;
    // The closing window is left out, and a hidden window does not keep the app alive. Closing the
    // only visible window of two, when the other is hidden, ends the loop with code 0.
    bool remaining = std::any_of(windows_.begin(), windows_.end(), [window](const auto& w) {
        return w.get() != window && gtk_widget_get_visible(GTK_WIDGET(w->window()));
    });
    if (!remaining) {
        if (on_event_) on_event_(*this, RunEvent::exit_requested);
        exit(0);
    }
}

// ---- building ------------------------------------------------------------------

Result<std::unique_ptr<App>> build_app(Builder builder, Context context) {
    // The asset store must be present, because serve_request dereferences it for every request.
    if (context.assets == nullptr) return fail("the context carries no assets");
    // Wayland cannot place windows; the setup step needs X11.
    gdk_set_allowed_backends("x11");
    g_set_prgname(context.config.identity.product_name.c_str());
    g_set_application_name(context.config.identity.product_name.c_str());
    // With only the X11 backend allowed, initialisation fails when no X display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) return fail("failed to initialise GTK: cannot open an X11 display");
    return std::unique_ptr<App>(std::make_unique<GtkShellApp>(std::move(builder), std::move(context)));
}

}  // namespace vantrel::shell::gtk

namespace vantrel::shell {

Result<std::unique_ptr<App>> build_app(Builder builder, Context context) {
    // The shell's public entry point hands everything to the GTK build.
    return gtk::build_app(std::move(builder), std::move(context));
}

}  // namespace vantrel::shell
