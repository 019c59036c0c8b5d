#pragma once
// The scripts the shell adds to every page, embedded from scripts/*.js
// when the program is built.
#include <string_view>

namespace vantrel::shell {

std::string_view bridge_script();         // the invoke client; always first
std::string_view dialog_script();         // alert and confirm
std::string_view open_links_script();     // external "_blank" links
std::string_view startup_trace_script();  // start-up timing, only when asked for

}  // namespace vantrel::shell
