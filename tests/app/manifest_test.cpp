/*
 * Checks the application context built from the embedded asset table: identity, package data,
 * build and bundle settings, the single window and its flags, and the default window icon. It also
 * checks the parsers for semantic versions and the development server's URL. The context is built
 * once and shared by every test.
 */
#include <gtest/gtest.h>

#include "manifest/app_version.hpp"
#include "manifest/asset_table.hpp"
#include "manifest/context.hpp"
#include "support/host.hpp"

using namespace vantrel;

namespace {

const Context& context() {
    // Built on first use in a function-local static. A failed build throws the builder's error, so
    // every test calling context() fails with that message instead of reading an empty context.
    static const Context built = [] {
        auto c = build_app_context(embedded_asset_table());
        if (!c) throw std::runtime_error(c.error());
        return std::move(c).value();
    }();
    return built;
}

}  // namespace

TEST(Manifest, IdentityPackageAndBuildSettings) {
    const Context& c = context();
    EXPECT_EQ(c.config.identity.product_name, "vantrel-ui");
    EXPECT_EQ(c.config.identity.version, kAppVersion);
    EXPECT_EQ(c.config.identity.identifier, "com.vantrel.ui");

    EXPECT_EQ(c.package_info.name, "vantrel-ui");
    // The package version must be kAppVersion split into its three numbers, with empty pre-release
    // and build parts.
    EXPECT_EQ(c.package_info.version, (SemVer{kAppVersionMajor, kAppVersionMinor, kAppVersionPatch, "", ""}));
    EXPECT_EQ(c.package_info.authors, "");
    EXPECT_EQ(c.package_info.description, "");
    EXPECT_EQ(c.package_info.package_name, "vantrel-ui");

    EXPECT_FALSE(c.config.security.csp.has_value());
    EXPECT_FALSE(c.config.security.dev_csp.has_value());
    EXPECT_EQ(c.config.build.frontend_dist, "../dist");
    EXPECT_EQ(c.config.build.dev_url.scheme, "http");
    EXPECT_EQ(c.config.build.dev_url.host, "127.0.0.1");

    EXPECT_EQ(c.config.bundle.icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
    // Plugins stay as JSON and are compared through their dumped text.
    EXPECT_EQ(c.config.plugins.dump(), R"({"shell":{"open":true}})");
    // Compared by address, so the context must point at the embedded table itself.
    EXPECT_EQ(c.assets, &embedded_asset_table());
}

TEST(Manifest, TheOneWindowWithItsChosenSettingsAndTheShellDefaults) {
    ASSERT_EQ(context().config.windows.size(), 1u);
    const WindowConfig& w = context().config.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Vantrel");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.width, 720);
    EXPECT_EQ(w.height, 760);
    EXPECT_EQ(w.min_width, 600);
    EXPECT_EQ(w.min_height, 500);

    // The flags are split into those that must be true and those that must be false.
    for (bool on : {w.create, w.visible, w.focus, w.focusable, w.resizable, w.maximizable, w.minimizable, w.closable,
                    w.decorations, w.shadow, w.drag_drop_enabled, w.allow_link_preview})
        EXPECT_TRUE(on);
    for (bool off : {w.center, w.fullscreen, w.maximized, w.transparent, w.always_on_top, w.always_on_bottom,
                     w.visible_on_all_workspaces, w.content_protected, w.skip_taskbar, w.hidden_title,
                     w.accept_first_mouse, w.incognito, w.zoom_hotkeys_enabled, w.browser_extensions_enabled,
                     w.use_https_scheme, w.disable_input_accessory_view, w.javascript_disabled})
        EXPECT_FALSE(off);
    // Each of these tests false when absent, so any one that is set makes the whole expression
    // true.
    EXPECT_FALSE(w.x || w.y || w.max_width || w.max_height || w.devtools || w.user_agent || w.background_color ||
                 w.data_directory || w.parent || w.proxy_url || w.traffic_light_position);
}

TEST(Manifest, DefaultWindowIconIsRawRgbaOfItsSize) {
    const WindowIcon& icon = context().default_window_icon;
    // The Windows build has a 16-pixel window icon and other hosts a 32-pixel one, at four bytes
    // per pixel: 16 × 16 × 4 = 1024 or 32 × 32 × 4 = 4096 bytes.
    const std::uint32_t side = host_flavor == Flavor::windows ? 16 : 32;
    EXPECT_EQ(icon.width, side);
    EXPECT_EQ(icon.height, side);
    EXPECT_EQ(icon.rgba.size(), std::size_t{side} * side * 4);
}

TEST(Manifest, SemanticVersions) {
    struct Case {
        const char* text;
        bool ok;
        SemVer expected;
    };
    // Exactly three numbers are required, with no leading zeros; a "-" must be followed by
    // pre-release text, and "+" brings build text. The parsed value is compared only when both the
    // parse and the case succeed.
    for (const Case& c : std::vector<Case>{
             {"0.9.5", true, {0, 9, 5, "", ""}},
             {"1.20.300-rc.1+build.7", true, {1, 20, 300, "rc.1", "build.7"}},
             {"0.9", false, {}},
             {"0.9.5.1", false, {}},
             {"01.9.5", false, {}},
             {"0.9.x", false, {}},
             {"0.9.5-", false, {}},
             {"", false, {}},
         }) {
        auto v = parse_semver(c.text);
        EXPECT_EQ(v.ok(), c.ok) << c.text;
        if (v.ok() && c.ok) {
            EXPECT_EQ(*v, c.expected) << c.text;
        }
    }
}

// Only http on a loopback host with a numeric port is accepted. A public name, a LAN address,
// another scheme, a missing scheme, a named port and an empty host are all refused.
TEST(Manifest, DevelopmentServerMustBeOnTheLoopback) {
    auto local = parse_dev_server_url("http://localhost:1420/app");
    ASSERT_TRUE(local.ok()) << local.error();
    EXPECT_EQ(local->host, "localhost");
    EXPECT_EQ(local->port, 1420);
    EXPECT_EQ(local->path, "/app");
    for (const char* refused : {"http://example.com:5173", "http://192.168.1.2:5173", "ftp://127.0.0.1",
                                "127.0.0.1:5173", "http://127.0.0.1:port", "http://:80"})
        EXPECT_FALSE(parse_dev_server_url(refused).ok()) << refused;
}
