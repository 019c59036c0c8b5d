#include "support/stand_ins.hpp"

#include <nlohmann/json.hpp>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/text.hpp"

namespace vantrel::test {

std::string program_file_name(const std::string& name) {
#ifdef _WIN32
    // The code under test looks for the program under this file name.
    return name + ".exe";
#else
    return name;
#endif
}

std::filesystem::path install_stand_in(const std::filesystem::path& folder, const std::string& name,
                                       const std::string& act) {
    const std::filesystem::path program = folder / program_file_name(name);
    // The folder is created first, because copy_file needs its destination folder to exist.
    std::filesystem::create_directories(folder);
    // Overwriting lets a test install the same name again with a new act.
    std::filesystem::copy_file(u8path(VANTREL_STAND_IN_PATH), program,
                               std::filesystem::copy_options::overwrite_existing);
    write_file(folder / (name + ".act"), act);
    return program;
}

std::optional<StandInRecord> stand_in_record(const std::filesystem::path& folder, const std::string& name,
                                             std::chrono::milliseconds deadline) {
    const std::filesystem::path file = folder / (name + ".json");
    if (!wait_for_file(file, deadline)) return std::nullopt;
    nlohmann::json record = nlohmann::json::parse(read_file(file));
    return StandInRecord{record["argv"].get<std::vector<std::string>>(), record["commandLine"].get<std::string>(),
                         record["cwd"].get<std::string>(), record["self"].get<std::string>()};
}

std::vector<std::string> stand_in_arguments(const std::filesystem::path& folder, const std::string& name) {
    auto record = stand_in_record(folder, name);
    if (!record || record->argv.empty()) return {};
    // Leaves out argv[0], the program's own path. The result is empty when there is no record or
    // no argv.
    return std::vector<std::string>(record->argv.begin() + 1, record->argv.end());
}

std::string not_found_on_path(const std::string& name) { return name + " was not found on PATH"; }

#ifndef _WIN32
void write_script(const std::filesystem::path& path, const std::string& body) {
    // The fixed PATH makes the script's commands independent of the PATH the test sets.
    write_file(path, "#!/bin/sh\nPATH=/usr/local/bin:/usr/bin:/bin\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

void install_recording_stand_in(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(VANTREL_RECORDING_STAND_IN, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

std::optional<std::vector<std::string>> recorded_arguments(const std::filesystem::path& path,
                                                           std::chrono::milliseconds limit) {
    const std::filesystem::path record = path.string() + ".out";
    if (!wait_for_file(record, limit)) return std::nullopt;
    return split_nul_terminated(read_file(record));
}

void install_script_terminal(const std::filesystem::path& path) {
    // Accepts only the form "-e COMMAND", which it runs with sh. Any other first argument ends the
    // script with code 2.
    write_script(path, "[ \"$1\" = -e ] || exit 2\nexec sh -c \"$2\"\n");
}
#endif

}  // namespace vantrel::test
