#pragma once
// Where the main window goes on its monitor: 720 physical pixels wide, eight
// tenths of the monitor's height, centred. 32-bit arithmetic that wraps, as
// the window system's own integer types do.
#include <cstdint>

#include "shell/window.hpp"

namespace vantrel {

struct WindowPlacement {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const WindowPlacement&) const = default;
};

inline constexpr std::uint32_t kMainWindowWidth = 720;

constexpr WindowPlacement main_window_placement(const shell::MonitorGeometry& monitor) {
    WindowPlacement p;
    p.width = kMainWindowWidth;
    p.height = static_cast<std::uint32_t>(monitor.height * 8u) / 10u;
    // Differences as signed 32-bit values (modular conversion), halved toward
    // zero, added with wrap-around.
    auto dx = static_cast<std::int32_t>(monitor.width - kMainWindowWidth) / 2;
    auto dy = static_cast<std::int32_t>(monitor.height - p.height) / 2;
    p.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(monitor.x) + static_cast<std::uint32_t>(dx));
    p.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(monitor.y) + static_cast<std::uint32_t>(dy));
    return p;
}

}  // namespace vantrel
