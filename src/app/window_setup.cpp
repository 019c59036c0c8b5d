#include "app/window_setup.hpp"

#include "app/window_placement.hpp"

namespace vantrel {

Status size_main_window(shell::WindowRegistry& app) {
    shell::PlaceableWindow* window = app.find_window("main");
    if (window == nullptr) return ok_status();
    std::optional<shell::MonitorGeometry> monitor = window->current_monitor();
    if (!monitor) return ok_status();
    WindowPlacement placement = main_window_placement(*monitor);
    (void)window->set_size(placement.width, placement.height);
    // The position is requested even when the size was refused.
    (void)window->set_position(placement.x, placement.y);
    return ok_status();
}

}  // namespace vantrel
