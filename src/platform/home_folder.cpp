/*
 * Keeps a process-wide, replaceable home-folder lookup behind a mutex, and picks HOME or the
 * account record's home in a fixed order.
 */
#include "platform/home_folder.hpp"

#include <mutex>

namespace vantrel::platform {
namespace {

std::mutex lookup_mutex;
HomeFolderLookup replaced_lookup;

}  // namespace

std::optional<std::filesystem::path> home_folder() {
    HomeFolderLookup lookup;
    {
        std::lock_guard lock(lookup_mutex);
        // Only the copy is made under the lock and the lookup runs afterwards, so it may call
        // set_home_folder_lookup itself without deadlocking.
        lookup = replaced_lookup;
    }
    return lookup ? lookup() : system_home_folder();
}

HomeFolderLookup set_home_folder_lookup(HomeFolderLookup lookup) {
    std::lock_guard lock(lookup_mutex);
    std::swap(replaced_lookup, lookup);
    return lookup;
}

std::optional<std::string> home_from_environment(std::optional<std::string_view> home_variable,
                                                 std::optional<std::string_view> account_home) {
    // An empty HOME counts as unset.
    if (home_variable && !home_variable->empty()) return std::string(*home_variable);
    if (account_home && !account_home->empty()) return std::string(*account_home);
    return std::nullopt;
}

}  // namespace vantrel::platform
