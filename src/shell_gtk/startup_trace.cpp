/*
 * Connects a message channel from the page for start-up timing, and only when the environment
 * variable is set. attach_startup_trace registers the channel and adds a document-start script
 * that is handed the selector. The page's messages arrive at report_received, which writes to
 * standard error only those that is_trace_report accepts.
 */
#include "shell_gtk/startup_trace.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/page_scripts.hpp"

namespace vantrel::shell::gtk {
namespace {

constexpr const char* kVariable = "VANTREL_TRACE_STARTUP";
constexpr const char* kChannel = "vantrelTrace";

// Runs for each message posted to the channel. Messages that are not strings are ignored, and the
// copied text is freed with g_free.
void report_received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(message)) return;
    char* text = jsc_value_to_string(message);
    if (is_trace_report(text)) {
        std::fprintf(stderr, "vantrel-trace %s\n", text);
        // Flushing makes each report reach the log at once, not whenever the buffer happens to
        // fill.
        std::fflush(stderr);
    }
    g_free(text);
}

}  // namespace

bool is_trace_report(std::string_view text) {
    std::size_t space = text.find(' ');
    // A leading space, no space, or nothing after the space is rejected. For example "fcp 1712.5"
    // splits at 3 into "fcp" and "1712.5", and both parts pass the checks below.
    if (space == 0 || space == std::string_view::npos || space + 1 == text.size()) return false;
    for (char c : text.substr(0, space))
        if (!(c >= 'a' && c <= 'z') && c != '-') return false;
    // find returns the first space, so a second space falls into the time part and fails it.
    for (char c : text.substr(space + 1))
        if (!(c >= '0' && c <= '9') && c != '.') return false;
    return true;
}

void attach_startup_trace(WebKitUserContentManager* content) {
    const char* selector = g_getenv(kVariable);
    // An unset variable adds nothing, but a set and empty one still attaches the trace.
    if (selector == nullptr) return;
    // The signal detail names the channel, so only that channel's messages reach report_received.
    g_signal_connect(content, (std::string("script-message-received::") + kChannel).c_str(),
                     G_CALLBACK(report_received), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, kChannel);
    // The selector travels percent-encoded, so that no character of it can
    // end the string it is put in.
    char* encoded = g_uri_escape_string(selector, nullptr, FALSE);
    // The appended parentheses call whatever expression the script text ends in, passing the
    // decoded selector as the argument.
    std::string source = std::string(startup_trace_script()) + "(decodeURIComponent('" + encoded + "'));\n";
    g_free(encoded);
    // The script is injected into the top frame at document start, before the page's own content
    // loads.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace vantrel::shell::gtk
