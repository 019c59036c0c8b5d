#pragma once
// Start-up timing for the benchmark (scripts/bench.sh). With the environment
// variable VANTREL_TRACE_STARTUP set to a CSS selector, the page reports its
// first contentful paint and the first frame painted with an element that
// matches the selector, and each report is written to standard error as
// "vantrel-trace EVENT MILLISECONDS-SINCE-THE-EPOCH". Without the variable
// nothing is added to the page.
#include <webkit2/webkit2.h>

#include <string_view>

namespace vantrel::shell::gtk {

void attach_startup_trace(WebKitUserContentManager* content);

// Whether a message of the page is a report, "EVENT TIME" with an event of
// lower-case letters and hyphens and a time of digits and a point; nothing
// else is written out, so nothing else the page holds reaches the log.
bool is_trace_report(std::string_view text);

}  // namespace vantrel::shell::gtk
