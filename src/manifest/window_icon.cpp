#include <cstdint>
#include <string_view>

#include "manifest/context.hpp"
#include "support/flavor.hpp"

namespace vantrel {

// Raw RGBA of the icon set's window icon; generated from
// icons/window-icon-16.rgba (Windows) or icons/window-icon-32.rgba.
std::string_view window_icon_rgba();

WindowIcon default_window_icon() {
    constexpr std::uint32_t side = host_flavor == Flavor::windows ? 16 : 32;
    std::string_view bytes = window_icon_rgba();
    return WindowIcon{side, side, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}};
}

}  // namespace vantrel
