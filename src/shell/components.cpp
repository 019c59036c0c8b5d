/*
 * Registers the shell's three components by name, pairing dialog and shell with their page scripts
 * and fs with none.
 */
#include "shell/page_scripts.hpp"
#include "shell/shell.hpp"

namespace vantrel::shell {

ComponentRegistration dialog_component() { return {"dialog", dialog_script()}; }
ComponentRegistration opener_component() { return {"shell", open_links_script()}; }
ComponentRegistration file_component() { return {"fs", {}}; }

}  // namespace vantrel::shell
