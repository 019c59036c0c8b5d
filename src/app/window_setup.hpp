#pragma once
// The setup step: gives the window "main" its size and place on its monitor
// once the shell has created it. It works on what any shell offers of a
// window, in physical pixels.
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/window_placement.hpp"
#include "support/result.hpp"

namespace vantrel {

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

// Resizes "main" to 720 physical pixels by eight tenths of its monitor's
// height and centres it there. Every failure is ignored: the step always
// succeeds, so it never stops the start.
Status size_main_window(WindowRegistry& app);

}  // namespace vantrel
