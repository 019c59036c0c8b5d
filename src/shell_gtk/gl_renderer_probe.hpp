#pragma once
// What draws GL on this system, asked of EGL without a GL context: first
// its device list, which initialises nothing; only when that shows a GPU,
// the driver of the X display's EGL connection, which WebKit opens anyway.
// No GTK here: the benchmark asks it too.
#include "shell/gpu_path.hpp"

struct _XDisplay;

namespace vantrel::shell::gtk {

// `x11_display` may be null: a GPU's driver then goes untold (unknown).
GlRenderer probe_gl_renderer(_XDisplay* x11_display);

}  // namespace vantrel::shell::gtk
