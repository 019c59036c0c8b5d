#pragma once
// Whether the web view draws through the GPU. WebKit's GPU path pays off on
// a real GPU; on a software GL renderer (Mesa's llvmpipe or softpipe, or no
// GL at all) it draws the same pixels later and with more memory than its
// CPU path, compiling GPU programs on the CPU as it goes. The environment
// variable VANTREL_GPU forces either path: "on" keeps WebKit's own choice,
// "off" never uses the GPU.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::shell {

inline constexpr std::string_view kGpuVariable = "VANTREL_GPU";

enum class GpuPath {
    webkit_default,  // WebKit decides (the GPU path where it can)
    off,             // hardware acceleration never
};

enum class GlRenderer { hardware, software, unknown };

// From the extension strings of EGL's devices (nullopt: EGL cannot list
// them). A device that is a GPU says EGL_EXT_device_drm or
// EGL_NV_device_cuda and is not Mesa's software device. No such device
// means no GPU to draw with: software. With one, the renderer depends on
// its driver: unknown.
GlRenderer renderer_from_devices(const std::optional<std::vector<std::string>>& device_extensions);

// From the driver name of the window system's EGL display (Mesa's
// EGL_MESA_query_driver): Mesa's software drivers, or unknown when no name
// was told.
GlRenderer renderer_from_driver(std::string_view driver_name);

// VANTREL_GPU's value (nullopt: not set): true for "on", false for "off",
// nullopt for none (unset, empty or "auto"); anything else is an error
// that names the variable and its values.
Result<std::optional<bool>> read_gpu_setting(std::optional<std::string_view> value);

// A forced path wins; otherwise only a software renderer turns the GPU path
// off, and a renderer that cannot be told keeps WebKit's default.
GpuPath choose_gpu_path(std::optional<bool> forced, GlRenderer renderer);

}  // namespace vantrel::shell
