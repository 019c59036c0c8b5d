/*
 * Checks size_main_window against fakes: FakeApp hands out FakeWindows by label, and each
 * FakeWindow records every call it gets, in order, so a test can compare the whole sequence of
 * requests. The cases cover centring on a monitor left of the origin, carrying on after a refused
 * size, and succeeding with no main window or no known monitor. The window labelled "other" shows
 * that only "main" is touched.
 */
#include "app/window_setup.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

struct FakeWindow final : shell::PlaceableWindow {
    std::optional<shell::MonitorGeometry> monitor;
    bool refuse_size = false;
    std::vector<std::string> requests;

    std::optional<shell::MonitorGeometry> current_monitor() override {
        requests.push_back("monitor");
        return monitor;
    }
    Status set_size(std::uint32_t w, std::uint32_t h) override {
        requests.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        if (refuse_size) return fail("refused");
        return ok_status();
    }
    // Every position request fails, so each test that reaches it also shows that a refused
    // position does not make size_main_window fail.
    Status set_position(std::int32_t x, std::int32_t y) override {
        requests.push_back("position " + std::to_string(x) + "," + std::to_string(y));
        return fail("refused as well");
    }
};

struct FakeApp final : shell::WindowRegistry {
    // std::less<> lets find take the string_view label without building a std::string.
    std::map<std::string, FakeWindow*, std::less<>> windows;
    shell::PlaceableWindow* find_window(std::string_view label) override {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second;
    }
};

}  // namespace

TEST(SizeMainWindow, SizesAndCentresMainOnItsMonitor) {
    FakeWindow main, other;
    main.monitor = shell::MonitorGeometry{-1920, 0, 1920, 1080};
    FakeApp app;
    app.windows = {{"main", &main}, {"other", &other}};
    EXPECT_TRUE(size_main_window(app).ok());
    // Centred on the monitor: x = -1920 + (1920 - 720) / 2 = -1320 and y = 0 + (1080 - 864) / 2 =
    // 108.
    EXPECT_EQ(main.requests, (std::vector<std::string>{"monitor", "size 720x864", "position -1320,108"}));
    EXPECT_TRUE(other.requests.empty());
}

TEST(SizeMainWindow, RequestsThePositionEvenWhenTheSizeIsRefused) {
    FakeWindow main;
    main.monitor = shell::MonitorGeometry{0, 0, 1920, 1080};
    main.refuse_size = true;
    FakeApp app;
    app.windows = {{"main", &main}};
    EXPECT_TRUE(size_main_window(app).ok());
    EXPECT_EQ(main.requests, (std::vector<std::string>{"monitor", "size 720x864", "position 600,108"}));
}

TEST(SizeMainWindow, DoesNothingWithoutWindowOrMonitorAndStillSucceeds) {
    FakeApp nothing;
    EXPECT_TRUE(size_main_window(nothing).ok());

    FakeWindow blind;  // the shell cannot tell its monitor
    FakeApp app;
    app.windows = {{"main", &blind}};
    EXPECT_TRUE(size_main_window(app).ok());
    // With no monitor the function asks once and then sends neither a size nor a position.
    EXPECT_EQ(blind.requests, (std::vector<std::string>{"monitor"}));
}
