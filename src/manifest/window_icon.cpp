#include <cstdint>
#include <string_view>

#include "manifest/context.hpp"
#include "support/host.hpp"

namespace vantrel {

// Raw RGBA of the icon set's window icons, generated from
// icons/window-icon-16.rgba and icons/window-icon-32.rgba, each into an
// object of its own: a build links only the one it names.
std::string_view window_icon_16_rgba();
std::string_view window_icon_32_rgba();

namespace {

WindowIcon square_icon(std::uint32_t side, std::string_view rgba) {
    return WindowIcon{side, side, {reinterpret_cast<const std::uint8_t*>(rgba.data()), rgba.size()}};
}

}  // namespace

WindowIcon default_window_icon() {
    // The Windows build carries the 16-pixel icon, the others the 32-pixel one.
    if constexpr (host_flavor == Flavor::windows) {
        return square_icon(16, window_icon_16_rgba());
    } else {
        return square_icon(32, window_icon_32_rgba());
    }
}

}  // namespace vantrel
