#pragma once
// The application context: everything the shell must know about the
// program, compiled in and assembled once at start-up.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "manifest/asset_table.hpp"
#include "manifest/permission_set.hpp"
#include "manifest/semver.hpp"
#include "manifest/window_config.hpp"
#include "support/result.hpp"

namespace vantrel {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

struct SecurityConfig {
    std::optional<std::string> csp;      // none: the page is served without a policy
    std::optional<std::string> dev_csp;  // none for development runs either
};

// A development-server address; recorded for development runs, never
// contacted by a release build.
struct DevServerUrl {
    std::string scheme;
    std::string host;
    std::uint16_t port = 0;
    std::string path;
};
Result<DevServerUrl> parse_dev_server_url(std::string_view text);

struct BuildConfig {
    std::string frontend_dist;  // where the build took the page from
    DevServerUrl dev_url;
};

struct BundleConfig {
    std::vector<std::string> icons;  // in packaging order
};

struct AppConfig {
    Identity identity;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    BuildConfig build;
    BundleConfig bundle;
    OrderedJson plugins;  // component name -> its configuration
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Raw RGBA, 4 bytes a pixel, rows from the top.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

// The default window icon of this build (generated from the icon set).
WindowIcon default_window_icon();

struct Context {
    AppConfig config;
    PackageInfo package_info;
    const AssetTable* assets = nullptr;
    WindowIcon default_window_icon;
    PermissionSet permissions;
};

// Assembles the whole context from the compiled-in values around `assets`.
// Fails only when a compiled-in value does not parse.
Result<Context> build_app_context(const AssetTable& assets);

// The configuration this program is built with (no parsing involved but the
// development-server address).
Result<AppConfig> app_config();

}  // namespace vantrel
