/*
 * Tests main_window_placement, which makes the main window 720 wide and eight tenths of the
 * monitor's height and centres it on the monitor. It uses 32-bit integer arithmetic, whose
 * truncation and wrap-around the last cases pin down.
 */
#include "app/window_placement.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(WindowPlacement, CentresOnMonitorAtEightTenthsHeight) {
    struct Case {
        shell::MonitorGeometry monitor;
        WindowPlacement expected;
    };
    // Each expected value reads width, height, x, y. For example, 1366 × 768 gives height 6144 /
    // 10 = 614, x = (1366 − 720) / 2 = 323 and y = (768 − 614) / 2 = 77. For 600000000, the
    // product 4800000000 wraps to 505032704 before the division.
    for (const Case& c : std::vector<Case>{
             {{0, 0, 1920, 1080}, {720, 864, 600, 108}},
             {{0, 0, 1366, 768}, {720, 614, 323, 77}},
             {{0, 0, 3840, 2160}, {720, 1728, 1560, 216}},
             {{-1920, 0, 1920, 1080}, {720, 864, -1320, 108}},
             {{0, 0, 700, 600}, {720, 480, -10, 60}},
             {{0, 0, 719, 10}, {720, 8, 0, 1}},  // -1 / 2 truncates to 0
             // The product wraps modulo 2^32 before the division.
             {{0, 0, 720, 600000000}, {720, 50503270, 0, 274748365}},
             // Sums wrap at 32 bits.
             {{2147483000, 0, 2000, 100}, {720, 80, static_cast<std::int32_t>(2147483000u + 640u), 10}},
         }) {
        EXPECT_EQ(main_window_placement(c.monitor), c.expected)
            << c.monitor.width << "x" << c.monitor.height << "@" << c.monitor.x << "," << c.monitor.y;
    }
}
