#pragma once
// What any shell offers of its windows, in physical pixels: the monitor a
// window is on, and its size and place.
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/result.hpp"

namespace vantrel::shell {

struct MonitorGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class PlaceableWindow {
public:
    virtual ~PlaceableWindow() = default;
    // The monitor the window is on; nullopt when the shell cannot tell.
    virtual std::optional<MonitorGeometry> current_monitor() = 0;
    virtual Status set_size(std::uint32_t width, std::uint32_t height) = 0;
    virtual Status set_position(std::int32_t x, std::int32_t y) = 0;
};

class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    // Null when there is no window of that label.
    virtual PlaceableWindow* find_window(std::string_view label) = 0;
};

}  // namespace vantrel::shell
