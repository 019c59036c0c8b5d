#include "platform/home_folder.hpp"

namespace vantrel::platform {

std::optional<std::string> home_from_environment(std::optional<std::string_view> home_variable,
                                                 std::optional<std::string_view> account_home) {
    if (home_variable && !home_variable->empty()) return std::string(*home_variable);
    if (account_home && !account_home->empty()) return std::string(*account_home);
    return std::nullopt;
}

}  // namespace vantrel::platform
