#pragma once
// Hands work to the GTK main loop. From the main thread while the loop runs
// the work runs at once; from any other thread it runs on the main thread
// soon after. Worker threads touch no GTK or WebKit object themselves.
#include <functional>

namespace vantrel::shell::gtk {

void run_on_main_thread(std::function<void()> work);

}  // namespace vantrel::shell::gtk
