/*
 * Describes one window's settings as plain data without behaviour: member initialisers hold the
 * defaults, and std::optional members hold no value unless set.
 */
#pragma once
// One window of the manifest. The member initialisers are the shell's
// defaults; the manifest sets only what the program chooses.
#include <optional>
#include <string>

namespace vantrel {

// The booleans fall into two runs, those on by default and those off by default, followed by style
// enums and settings with no default.
struct WindowConfig {
    std::string label = "main";
    std::string title;
    std::string url = "index.html";  // relative to the application's origin

    // Logical pixels.
    double width = 800;
    // Width and height always have a value, 800 by 600, unlike the bounds and position below.
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    // x and y have no default position and stay empty unless given.
    std::optional<double> x;
    std::optional<double> y;

    // Every flag from here to allow_link_preview defaults to true.
    bool create = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool drag_drop_enabled = true;
    bool allow_link_preview = true;

    // Every flag from here to javascript_disabled defaults to false.
    bool center = false;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    bool disable_input_accessory_view = false;
    bool javascript_disabled = false;

    enum class TitleBarStyle { visible, transparent, overlay };
    enum class ScrollBarStyle { default_style, fluent_overlay };
    // Both styles default to their first enumerator.
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::default_style;

    // Not given: the shell decides.
    struct Point {
        // A Point given without coordinates is the origin, (0, 0).
        double x = 0;
        double y = 0;
    };
    std::optional<Point> traffic_light_position;
    std::optional<std::string> window_effects;
    std::optional<bool> prevent_overflow;
    std::optional<std::string> user_agent;
    std::optional<std::string> window_classname;
    std::optional<std::string> theme;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    std::optional<std::string> parent;
    std::optional<std::string> proxy_url;
    std::optional<bool> devtools;
    std::optional<std::string> background_color;
    std::optional<std::string> background_throttling;
    std::optional<std::string> data_directory;
    std::optional<std::string> data_store_identifier;
};

}  // namespace vantrel
