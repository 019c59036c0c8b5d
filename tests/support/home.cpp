/*
 * ScopedHome points the program's home-folder lookup at a test folder. On POSIX with a folder, it
 * does this through a scoped HOME; otherwise it swaps the platform lookup and restores the
 * previous one in its destructor. give_home instead sets, in a child's options, the variable
 * vantrel-invoke reads for its home.
 */
#include "support/home.hpp"

#include "support/text.hpp"

namespace vantrel::test {

ScopedHome::ScopedHome(const std::optional<std::filesystem::path>& folder) {
#ifndef _WIN32
    if (folder) {
        home_variable_.emplace("HOME", u8string(*folder));
        return;
    }
#endif
    // Reached on Windows always and on POSIX only for nullopt. The lambda holds its own copy of
    // `folder`, so it does not depend on the caller's argument staying alive.
    previous_lookup_ = platform::set_home_folder_lookup([folder] { return folder; });
    lookup_replaced_ = true;
}

ScopedHome::~ScopedHome() {
    if (lookup_replaced_) platform::set_home_folder_lookup(std::move(previous_lookup_));
}

void give_home(ProcessOptions& options, const std::filesystem::path& folder) {
#ifdef _WIN32
    options.env["VANTREL_INVOKE_HOME"] = u8string(folder);
#else
    options.env["HOME"] = u8string(folder);
#endif
}

}  // namespace vantrel::test
