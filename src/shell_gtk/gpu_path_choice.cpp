/*
 * Decides the GPU path for the web views. A value set in VANTREL_GPU is used when it forces a
 * path. Otherwise the GL renderer, probed through the display's X connection, decides.
 * apply_gpu_path then writes the choice into each view's settings.
 */
#include "shell_gtk/gpu_path_choice.hpp"

#include <cstdio>
#include <string>

#include "shell_gtk/gl_renderer_probe.hpp"
// Last: Xlib's macros (Status, None, ...) must not meet the headers above.
#include <gdk/gdkx.h>

namespace vantrel::shell::gtk {

GpuPath gpu_path_for(GdkDisplay* display) {
    const char* value = g_getenv(std::string(kGpuVariable).c_str());
    auto setting = read_gpu_setting(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt);
    if (!setting) std::fprintf(stderr, "%s; deciding by the GL renderer\n", setting.error().c_str());
    // A forced path needs no probe.
    if (setting && setting.value().has_value()) return choose_gpu_path(setting.value(), GlRenderer::unknown);
    // A display that is not X11, or no display at all, gives the probe a null X display, so it
    // cannot learn a GPU's driver.
    _XDisplay* x11 =
        display != nullptr && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
    return choose_gpu_path(std::nullopt, probe_gl_renderer(x11));
}

void apply_gpu_path(WebKitSettings* settings, GpuPath path) {
    // Only the off path changes anything; every other path leaves WebKit's acceleration policy as
    // it is.
    if (path == GpuPath::off)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace vantrel::shell::gtk
