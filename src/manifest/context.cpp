/*
 * Assembles the compiled-in application context: a fixed main window, identity and version
 * constants, a development-server address that must parse as a loopback http or https URL, icon
 * paths, plugin settings, the embedded assets and the permission set. build_app_context wraps
 * app_config's result with parsed package info and permissions. It returns the first error
 * reported by any step.
 */
#include "manifest/context.hpp"

#include <charconv>

#include "manifest/app_version.hpp"

namespace vantrel {

namespace {

constexpr std::string_view kDevServerUrl = "http://127.0.0.1:5173";

WindowConfig main_window() {
    WindowConfig w;
    w.label = "main";
    w.title = "Vantrel";
    w.url = "index.html";
    w.width = 720;
    w.height = 760;
    w.min_width = 600;
    w.min_height = 500;
    return w;
}

bool is_loopback_host(std::string_view host) {
    // Only these literal forms count. Other host names and any IPv6 form besides the bracketed
    // "[::1]" are refused.
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host.starts_with("127.");
}

}  // namespace

Result<DevServerUrl> parse_dev_server_url(std::string_view text) {
    auto bad = [&](std::string_view why) {
        return fail("invalid development-server address \"" + std::string(text) + "\": " + std::string(why));
    };
    DevServerUrl url;
    auto colon = text.find("://");
    if (colon == std::string_view::npos) return bad("no scheme");
    url.scheme = std::string(text.substr(0, colon));
    if (url.scheme != "http" && url.scheme != "https") return bad("not http");
    std::string_view rest = text.substr(colon + 3);
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    std::string_view host = authority;
    url.port = url.scheme == "https" ? 443 : 80;
    // The last colon separates a port only if no "]" follows it. So "[::1]" keeps its inner colons
    // and takes the scheme's default port, while "[::1]:8080" gets port 8080.
    if (auto port_colon = authority.rfind(':');
        port_colon != std::string_view::npos && authority.find(']', port_colon) == std::string_view::npos) {
        host = authority.substr(0, port_colon);
        std::string_view port = authority.substr(port_colon + 1);
        // Parsing into a 16-bit port rejects anything over 65535. The end check rejects a partial
        // parse such as "80x".
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), url.port);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size()) return bad("bad port");
    }
    if (host.empty()) return bad("no host");
    if (!is_loopback_host(host)) return bad("not a loopback address");
    url.host = std::string(host);
    return url;
}

Result<AppConfig> app_config() {
    AppConfig config;
    config.identity = {std::string(kProductName), std::string(kAppVersion), std::string(kIdentifier)};
    config.windows = {main_window()};
    config.build.frontend_dist = "../dist";
    // The address is a compile-time constant, so this fails only when that constant is malformed
    // or not loopback.
    auto dev = parse_dev_server_url(kDevServerUrl);
    if (!dev) return Error{dev.error()};
    config.build.dev_url = std::move(dev).value();
    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    config.plugins = OrderedJson::object();
    config.plugins["shell"] = OrderedJson{{"open", true}};
    return config;
}

Result<Context> build_app_context(const AssetTable& assets) {
    Context context;
    auto config = app_config();
    if (!config) return Error{config.error()};
    context.config = std::move(config).value();

    auto version = parse_semver(kAppVersion);
    if (!version) return Error{version.error()};
    context.package_info = {std::string(kProductName), std::move(version).value(), "", "", std::string(kProductName)};

    // Only a pointer is kept, so the table passed in must outlive the context.
    context.assets = &assets;
    context.default_window_icon = default_window_icon();

    auto permissions = load_permission_set(compiled_permission_table());
    if (!permissions) return Error{permissions.error()};
    context.permissions = std::move(permissions).value();
    return context;
}

}  // namespace vantrel
