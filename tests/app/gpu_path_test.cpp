/*
 * Tests how the shell decides whether WebKit may use the GPU. A renderer is guessed from the EGL
 * device extension strings or from a Mesa driver name, and the VANTREL_GPU variable is parsed into
 * a setting. choose_gpu_path combines the setting and the renderer into a GpuPath, which
 * apply_gpu_path then writes into WebKitSettings. The pure functions are checked with case tables,
 * while the WebKit and probe tests depend on the machine and skip themselves when there is no
 * display or a render node exists.
 */
#include "shell/gpu_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell_gtk/gl_renderer_probe.hpp"
#include "shell_gtk/gpu_path_choice.hpp"

using namespace vantrel;
using namespace vantrel::shell;

namespace {

// Turns a renderer into text so EXPECT_STREQ prints a readable name on failure instead of an enum
// value; "?" is reached only for a value outside the three listed.
const char* name_of(GlRenderer renderer) {
    switch (renderer) {
        case GlRenderer::hardware:
            return "hardware";
        case GlRenderer::software:
            return "software";
        case GlRenderer::unknown:
            return "unknown";
    }
    return "?";
}

// Mesa's device strings, as EGL lists them.
const std::string kMesaSoftware = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
// Both GPU strings carry EGL_EXT_device_drm as a whole word, while the software string has only
// the render-node extension, which alone does not mark a GPU.
const std::string kMesaGpu = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
const std::string kNvidiaGpu = "EGL_NV_device_cuda EGL_EXT_device_drm EGL_EXT_device_drm_render_node";

}  // namespace

// Each case lists one extension string per EGL device. An empty list, or devices that are all
// software, gives software. A single device naming EGL_EXT_device_drm or EGL_NV_device_cuda as a
// whole word, without Mesa's software word, makes the answer unknown rather than hardware. A list
// that could not be read is unknown too.
TEST(GpuPath, EglDevicesTellSoftwareOnlyWhenNoneIsAGpu) {
    struct Case {
        std::optional<std::vector<std::string>> devices;
        GlRenderer renderer;
    };
    for (const Case& c : std::vector<Case>{
             {std::vector<std::string>{}, GlRenderer::software},  // no GL at all
             {std::vector<std::string>{kMesaSoftware}, GlRenderer::software},
             {std::vector<std::string>{""}, GlRenderer::software},
             {std::vector<std::string>{kMesaSoftware, kMesaGpu}, GlRenderer::unknown},
             {std::vector<std::string>{kNvidiaGpu}, GlRenderer::unknown},
             {std::vector<std::string>{"EGL_NV_device_cuda"}, GlRenderer::unknown},
             // A DRM device that says it is Mesa's software one is none.
             {std::vector<std::string>{"EGL_EXT_device_drm EGL_MESA_device_software"}, GlRenderer::software},
             // Names are whole words.
             {std::vector<std::string>{"EGL_EXT_device_drm_render_node"}, GlRenderer::software},
             {std::nullopt, GlRenderer::unknown},  // EGL cannot list them
         }) {
        // The message prints the device list so a failing row can be told apart, or "no list" for
        // the nullopt row.
        EXPECT_STREQ(name_of(renderer_from_devices(c.devices)), name_of(c.renderer))
            << (c.devices ? testing::PrintToString(*c.devices) : "no list");
    }
}

// Only Mesa's four software driver names map to software. Any other non-empty name, virtio_gpu
// included, counts as hardware, and an empty name gives unknown.
TEST(GpuPath, DriverNamesTellMesasSoftwareRenderers) {
    struct Case {
        const char* driver;
        GlRenderer renderer;
    };
    for (const Case& c : std::vector<Case>{
             {"swrast", GlRenderer::software},
             {"kms_swrast", GlRenderer::software},
             {"llvmpipe", GlRenderer::software},
             {"softpipe", GlRenderer::software},
             {"iris", GlRenderer::hardware},
             {"radeonsi", GlRenderer::hardware},
             {"virtio_gpu", GlRenderer::hardware},
             {"", GlRenderer::unknown},
         }) {
        EXPECT_STREQ(name_of(renderer_from_driver(c.driver)), name_of(c.renderer)) << c.driver;
    }
}

// An unset or empty variable behaves like "auto": only a software renderer turns the GPU path off,
// while hardware and unknown keep WebKit's default. "on" keeps the default even on software, and
// "off" forces off whatever the renderer.
TEST(GpuPath, TheVariableForcesEitherPathAndARendererDecidesOtherwise) {
    struct Case {
        std::optional<std::string_view> variable;
        GlRenderer renderer;
        GpuPath path;
    };
    for (const Case& c : std::vector<Case>{
             {std::nullopt, GlRenderer::software, GpuPath::off},
             {std::nullopt, GlRenderer::hardware, GpuPath::webkit_default},
             {std::nullopt, GlRenderer::unknown, GpuPath::webkit_default},
             {"", GlRenderer::software, GpuPath::off},
             {"auto", GlRenderer::hardware, GpuPath::webkit_default},
             {"on", GlRenderer::software, GpuPath::webkit_default},
             {"off", GlRenderer::hardware, GpuPath::off},
             {"off", GlRenderer::unknown, GpuPath::off},
         }) {
        auto setting = read_gpu_setting(c.variable);
        // read_gpu_setting must accept every value in the table; the message shows "(unset)" for
        // the nullopt rows.
        ASSERT_TRUE(setting.ok()) << c.variable.value_or("(unset)");
        EXPECT_EQ(choose_gpu_path(setting.value(), c.renderer), c.path)
            << c.variable.value_or("(unset)") << " " << name_of(c.renderer);
    }
}

// Parsing is exact, so upper case, digits, synonyms and a trailing space are all refused, and the
// error quotes the raw value after the variable's name.
TEST(GpuPath, AnUnknownValueIsAnErrorThatNamesTheVariable) {
    for (std::string_view value : {"ON", "yes", "1", "off ", "never"}) {
        auto setting = read_gpu_setting(value);
        ASSERT_FALSE(setting.ok()) << value;
        EXPECT_EQ(setting.error(), "VANTREL_GPU must be on, off or auto, not \"" + std::string(value) + "\"");
    }
}

// apply_gpu_path with webkit_default must leave the policy as webkit_settings_new set it, so the
// test records that value first instead of assuming one; off must set NEVER.
TEST(GpuPath, OffSetsWebKitsPolicyToNeverAndTheDefaultLeavesIt) {
    // WebKit's settings read GTK's, which need a display: smoke.gpu_path_policy
    // runs this with one.
    if (g_getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    // gtk_init_check returns false instead of aborting when DISPLAY is set but cannot be opened,
    // so the test fails with the display's name.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "cannot open the display " << g_getenv("DISPLAY");
    WebKitSettings* settings = webkit_settings_new();
    const WebKitHardwareAccelerationPolicy webkit_default = webkit_settings_get_hardware_acceleration_policy(settings);
    gtk::apply_gpu_path(settings, GpuPath::webkit_default);
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings), webkit_default);
    gtk::apply_gpu_path(settings, GpuPath::off);
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The settings are a GObject, released with g_object_unref.
    g_object_unref(settings);
}

// Without a GPU's device node, EGL lists Mesa's software device alone (or
// nothing): the probe says so without initialising anything.
TEST(GpuPath, ProbeOnAMachineWithoutAGpuSaysSoftware) {
    // With the error_code overload, a missing /dev/dri sets ec and the loop runs zero times, so
    // the probe is still checked. Any renderD* node means a GPU may be present and the expectation
    // could not hold, so the test skips.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD"))
            GTEST_SKIP() << "this machine has " << entry.path();
    // probe_gl_renderer is given nullptr and must still answer software on such a machine.
    EXPECT_STREQ(name_of(gtk::probe_gl_renderer(nullptr)), "software");
}
