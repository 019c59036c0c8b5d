/*
 * Tests is_trace_report, which decides whether a message from the page may be written to the
 * startup trace: only an event name followed by a time is let through.
 */
#include "shell_gtk/startup_trace.hpp"

#include <gtest/gtest.h>

using namespace vantrel::shell::gtk;

TEST(StartupTrace, WritesOutOnlyAnEventAndATime) {
    struct Case {
        const char* message;
        bool written;
    };
    for (const Case& c : std::vector<Case>{
             {"first-paint 1797483110277.000", true},
             {"selector-paint 12", true},
             {"first-paint", false},
             {"first-paint ", false},
             {" 12", false},
             {"first-paint 12 more", false},
             {"first-paint 12\nsecret", false},
             {"token=abc 12", false},
             {"First-Paint 12", false},
             {"first-paint -12", false},
             {"", false},
         }) {
        // The accepted form is a lowercase hyphenated event, one space, then a non-negative number
        // with an optional fraction. Anything extra, missing, signed or upper case is refused.
        EXPECT_EQ(is_trace_report(c.message), c.written) << c.message;
    }
}
