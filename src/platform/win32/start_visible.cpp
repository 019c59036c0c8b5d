/*
 * Starts a program with its window shown and forgets it: no job and no program-end listing are
 * requested, and release_child drops the process handle, so the Child's destructor has no process
 * to end.
 */
#include <windows.h>

#include "platform/nul_byte.hpp"
#include "platform/win32/runner.hpp"
#include "platform/win32/wide_text.hpp"
#include "platform/windows_start.hpp"

namespace vantrel::platform {

Status start_visible_command_line(const std::string& program, const std::string& command_line) {
    // The program name is checked inside locate_program.
    if (has_nul_byte(command_line)) return fail(std::string(kNulByteText));
    auto application = runner::locate_program(program);
    if (!application) return Error{application.error()};
    runner::SpawnRequest spawn;
    spawn.program = program;
    spawn.application = *application;
    spawn.command_line = widen(command_line);
    spawn.streams = runner::Streams::shown;
    auto child = runner::spawn_child(spawn);
    if (!child) return Error{child.error()};
    runner::release_child(std::move(*child));
    return ok_status();
}

}  // namespace vantrel::platform
