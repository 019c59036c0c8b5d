/*
 * Finds the current user's home folder. HOME is read first, and only when it is unset or empty is
 * the account record for the real user id read through getpwuid_r. Both answers go to
 * home_from_environment, which picks the result.
 */
#include "platform/home_folder.hpp"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace vantrel::platform {
namespace {

std::optional<std::string> account_home() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, and 1024 bytes is then the first size tried.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
    for (;;) {
        struct passwd record {};
        struct passwd* found = nullptr;
        int rc = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small, so it doubles (1024, 2048, …) until it reaches 1
        // MiB. From then on ERANGE falls through and gives no home.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // getpwuid_r can return 0 with found still null when no record exists, and that also gives
        // no home.
        if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return std::nullopt;
        return std::string(found->pw_dir);
    }
}

}  // namespace

std::optional<std::filesystem::path> system_home_folder() {
    const char* variable = ::getenv("HOME");
    std::optional<std::string_view> home_variable;
    if (variable != nullptr) home_variable = variable;
    // The account record is only looked up when HOME does not answer.
    std::optional<std::string> record;
    if (!home_variable || home_variable->empty()) record = account_home();
    auto home = home_from_environment(home_variable, record);
    if (!home) return std::nullopt;
    return std::filesystem::path(*home);
}

}  // namespace vantrel::platform
