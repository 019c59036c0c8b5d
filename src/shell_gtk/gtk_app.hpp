/*
 * Declares the GTK shell's two types. MainWindow is a placeable top-level window holding one web
 * view. GtkShellApp owns the windows, the shared web context, the bridge router and the component
 * commands. GtkShellApp is both the App that runs the loop and the AppHandle given to setup steps
 * and command handlers. make_component_commands builds the component set that the router is given.
 */
#pragma once
// The GTK 3 + WebKitGTK 4.1 shell: one GtkWindow with a WebKitWebView per
// window of the manifest, the page served from the embedded assets under
// vantrel://localhost, and the bridge.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/bridge.hpp"
#include "shell/gpu_path.hpp"
#include "shell/shell.hpp"

namespace vantrel::shell::gtk {

class GtkShellApp;

// The class cannot be copied: it owns one sunk GtkWindow reference, which its destructor releases
// once.
class MainWindow final : public PlaceableWindow {
public:
    MainWindow(GtkShellApp& app, const WindowConfig& config);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    const std::string& label() const { return label_; }
    // The manifest's title. It is restored on each page commit, and dialogs use it as the
    // application name for the "main" window.
    const std::string& initial_title() const { return initial_title_; }
    GtkWindow* window() const { return window_; }
    WebKitWebView* web_view() const { return web_view_; }
    void load(const std::string& url);

    std::optional<MonitorGeometry> current_monitor() override;
    Status set_size(std::uint32_t width, std::uint32_t height) override;
    Status set_position(std::int32_t x, std::int32_t y) override;

private:
    // This realises the window as a side effect, so it works before the window is shown.
    GdkMonitor* monitor() const;
    int scale_factor() const;

    std::string label_;
    std::string initial_title_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
};

class GtkShellApp final : public App, public AppHandle {
public:
    GtkShellApp(Builder builder, Context context);
    ~GtkShellApp() override;

    int run(EventCallback on_event) override;

    PlaceableWindow* find_window(std::string_view label) override;
    const StateStore& state() const override { return builder_.state; }
    const Context& context() const override { return context_; }
    void exit(int code) override;

    MainWindow* main_window(std::string_view label);
    const BridgeRouter& router() const { return *router_; }
    bool has_component(std::string_view name) const;
    const std::vector<ComponentRegistration>& components() const { return builder_.components; }
    WebKitWebContext* web_context() const { return web_context_; }
    GpuPath gpu_path() const { return gpu_path_; }
    // Called from each window's destroy handler; it ends the loop when no other window is visible.
    void window_closed(MainWindow* window);

private:
    void create_web_context();

    Builder builder_;
    Context context_;
    std::unique_ptr<ComponentCommands> component_commands_;
    std::unique_ptr<BridgeRouter> router_;
    WebKitWebContext* web_context_ = nullptr;
    GpuPath gpu_path_ = GpuPath::webkit_default;
    // Kept in creation order and parallel to the start addresses in run(); the destructor clears
    // them before releasing the web context.
    std::vector<std::unique_ptr<MainWindow>> windows_;
    EventCallback on_event_;
    int exit_code_ = 0;
    // True only while gtk_main runs; exit() and window_closed both check it.
    bool loop_running_ = false;
};

// Builds this app's dialog, shell, window and app commands; the object returned holds a reference
// to the app.
std::unique_ptr<ComponentCommands> make_component_commands(GtkShellApp& app);

}  // namespace vantrel::shell::gtk
