#pragma once
// The GPU path of the shell's web views: VANTREL_GPU when it says so,
// otherwise what the GL renderer of the display is.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gpu_path.hpp"

namespace vantrel::shell::gtk {

// A VANTREL_GPU value that is not known is reported on standard error, and
// the renderer decides.
GpuPath gpu_path_for(GdkDisplay* display);

void apply_gpu_path(WebKitSettings* settings, GpuPath path);

}  // namespace vantrel::shell::gtk
