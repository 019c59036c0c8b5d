#include "shell_gtk/gl_renderer_probe.hpp"

// Without Xlib's macros (its Status would shadow the result type); the X
// display travels as the void* that EGL's platform displays take.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::shell::gtk {

namespace {

// Each EGL device's extension string; nullopt when EGL cannot list them.
std::optional<std::vector<std::string>> egl_device_extensions() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (client == nullptr || std::string_view(client).find("EGL_EXT_device_enumeration") == std::string_view::npos)
        return std::nullopt;
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (query_devices == nullptr || query_string == nullptr) return std::nullopt;
    EGLint count = 0;
    if (!query_devices(0, nullptr, &count) || count < 0) return std::nullopt;
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (count > 0 && !query_devices(count, devices.data(), &count)) return std::nullopt;
    std::vector<std::string> extensions;
    for (EGLint i = 0; i < count; ++i) {
        const char* text = query_string(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
        extensions.emplace_back(text != nullptr ? text : "");
    }
    return extensions;
}

// The driver of the X display's EGL connection; empty when EGL does not
// tell. The connection stays open for WebKit, which opens the same one.
std::string egl_driver_name(_XDisplay* x11_display) {
    if (x11_display == nullptr) return {};
    EGLDisplay egl = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x11_display, nullptr);
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return {};
    const char* extensions = eglQueryString(egl, EGL_EXTENSIONS);
    if (extensions == nullptr || std::string_view(extensions).find("EGL_MESA_query_driver") == std::string_view::npos)
        return {};
    using DriverName = const char* (*)(EGLDisplay);
    auto driver_name = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
    const char* name = driver_name != nullptr ? driver_name(egl) : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

GlRenderer probe_gl_renderer(_XDisplay* x11_display) {
    GlRenderer renderer = renderer_from_devices(egl_device_extensions());
    if (renderer != GlRenderer::unknown) return renderer;
    return renderer_from_driver(egl_driver_name(x11_display));
}

}  // namespace vantrel::shell::gtk
