#pragma once
// The home folder in tests. On Windows it is the profile's known folder,
// which no variable moves, so tests replace the lookup instead; no test
// reads or writes the real profile.
#include <filesystem>
#include <optional>

#include "platform/home_folder.hpp"
#include "support/environment.hpp"
#include "support/subprocess.hpp"

namespace vantrel::test {

// For the guard's lifetime the program's home folder is `folder`, or none
// is found with nullopt. On POSIX a folder is given through HOME, so that
// the system's own rule finds it.
class ScopedHome {
public:
    explicit ScopedHome(const std::optional<std::filesystem::path>& folder);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::optional<ScopedEnv> home_variable_;
    bool lookup_replaced_ = false;
    platform::HomeFolderLookup previous_lookup_;
};

// Makes `folder` the home folder of vantrel-invoke started with `options`:
// HOME on POSIX, the tool's own VANTREL_INVOKE_HOME on Windows.
void give_home(ProcessOptions& options, const std::filesystem::path& folder);

}  // namespace vantrel::test
