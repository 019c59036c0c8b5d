#pragma once
// Programs that stand in for those the back end starts: the stand-in
// program (every platform, see stand_in_main.cpp) and /bin/sh scripts.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/environment.hpp"
#include "support/temp_dir.hpp"

namespace vantrel::test {

// The file name of a program: `name`, with ".exe" on Windows.
std::string program_file_name(const std::string& name);

// Copies the stand-in program into `folder` as the program `name`, acting
// by the instruction lines of `act`. Answers the copy's path.
std::filesystem::path install_stand_in(const std::filesystem::path& folder, const std::string& name,
                                       const std::string& act = "");

// How a stand-in was last started.
struct StandInRecord {
    std::vector<std::string> argv;  // as the C runtime splits the command line
    std::string command_line;       // Windows: the whole command line as received
    std::string cwd;
    std::string self;  // the path of the copy that ran
};

// The record of the stand-in `name` in `folder`, or nullopt when it has not
// run. With a deadline, waits up to that long for the record to appear.
std::optional<StandInRecord> stand_in_record(const std::filesystem::path& folder, const std::string& name,
                                             std::chrono::milliseconds deadline = std::chrono::milliseconds(0));

// The arguments a stand-in got, its own name left out; empty when it has
// not run.
std::vector<std::string> stand_in_arguments(const std::filesystem::path& folder, const std::string& name);

// What the runner answers when a program name is not found on PATH.
std::string not_found_on_path(const std::string& name);

#ifndef _WIN32
// A /bin/sh script with the body given, mode 0755. The script sets its own
// PATH so that it still finds the usual tools when the test narrows PATH.
void write_script(const std::filesystem::path& path, const std::string& body);

// The shared recording stand-in (support/recording_stand_in.sh) copied to
// `path`: it records its arguments in `path` + ".out", which appears whole.
void install_recording_stand_in(const std::filesystem::path& path);

// The arguments that the recording stand-in at `path` received, once its
// record is there; nullopt when none came within the limit.
std::optional<std::vector<std::string>> recorded_arguments(const std::filesystem::path& path,
                                                           std::chrono::milliseconds limit = std::chrono::seconds(60));

// An x-terminal-emulator stand-in that hands the path after -e to `sh -c`,
// as Debian's terminals do with one that they cannot run directly: whatever
// a shell reads in the path is run.
void install_script_terminal(const std::filesystem::path& path);
#endif

}  // namespace vantrel::test
