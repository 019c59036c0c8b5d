/*
 * Decides whether the web view uses WebKit's GPU path from a forced setting and the detected GL
 * renderer. The two renderer_from functions classify the renderer from EGL device extensions or
 * from a driver name. read_gpu_setting parses the override, and choose_gpu_path combines it with
 * the classification.
 */
#include "shell/gpu_path.hpp"

#include <algorithm>
#include <array>
#include <sstream>

namespace vantrel::shell {

namespace {

bool has_extension(std::string_view list, std::string_view name) {
    // Extension strings are words separated by white space, so a name matches only as a whole
    // word, never as the prefix of a longer one.
    std::istringstream words{std::string(list)};
    std::string word;
    while (words >> word)
        if (word == name) return true;
    return false;
}

}  // namespace

GlRenderer renderer_from_devices(const std::optional<std::vector<std::string>>& device_extensions) {
    if (!device_extensions) return GlRenderer::unknown;
    const bool gpu = std::any_of(device_extensions->begin(), device_extensions->end(), [](const std::string& ext) {
        return !has_extension(ext, "EGL_MESA_device_software") &&
               (has_extension(ext, "EGL_EXT_device_drm") || has_extension(ext, "EGL_NV_device_cuda"));
    });
    // An empty device list also gives software, since no device qualifies as a GPU.
    return gpu ? GlRenderer::unknown : GlRenderer::software;
}

GlRenderer renderer_from_driver(std::string_view driver_name) {
    if (driver_name.empty()) return GlRenderer::unknown;
    constexpr std::array<std::string_view, 4> kSoftware = {"swrast", "kms_swrast", "llvmpipe", "softpipe"};
    // Any named driver outside this list counts as hardware.
    return std::find(kSoftware.begin(), kSoftware.end(), driver_name) != kSoftware.end() ? GlRenderer::software
                                                                                         : GlRenderer::hardware;
}

Result<std::optional<bool>> read_gpu_setting(std::optional<std::string_view> value) {
    if (!value || value->empty() || *value == "auto") return std::optional<bool>{};
    if (*value == "on") return std::optional<bool>{true};
    if (*value == "off") return std::optional<bool>{false};
    return fail(std::string(kGpuVariable) + " must be on, off or auto, not \"" + std::string(*value) + "\"");
}

GpuPath choose_gpu_path(std::optional<bool> forced, GlRenderer renderer) {
    if (forced) return *forced ? GpuPath::webkit_default : GpuPath::off;
    // Both hardware and unknown keep WebKit's default.
    return renderer == GlRenderer::software ? GpuPath::off : GpuPath::webkit_default;
}

}  // namespace vantrel::shell
