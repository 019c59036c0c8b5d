#include "platform/home_folder.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/stand_ins.hpp"

using namespace vantrel;
using platform::home_from_environment;

TEST(HomeFolder, HomeVariableFirstThenTheAccountRecord) {
    using Opt = std::optional<std::string_view>;
    struct Case {
        Opt home;
        Opt account;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"/home/ann", "/home/record", "/home/ann"},
             {"/home/ann", std::nullopt, "/home/ann"},
             {"", "/home/record", "/home/record"},          // set but empty: the record
             {std::nullopt, "/home/record", "/home/record"},  // unset: the record
             {"", "", std::nullopt},                         // an empty record home is none
             {std::nullopt, std::nullopt, std::nullopt},     // no record at all
             {"relative", "/home/record", "relative"},       // taken as it is
         }) {
        EXPECT_EQ(home_from_environment(c.home, c.account), c.expected)
            << c.home.value_or("<unset>") << " / " << c.account.value_or("<none>");
    }
}

TEST(HomeFolder, LooksUpTheRunningProcess) {
    {
        test::ScopedEnv home("HOME", "/some/where");
        EXPECT_EQ(platform::home_folder(), std::filesystem::path("/some/where"));
    }
    const passwd* record = ::getpwuid(::getuid());
    ASSERT_NE(record, nullptr);
    std::optional<std::filesystem::path> expected;
    if (record->pw_dir != nullptr && *record->pw_dir != '\0') expected = record->pw_dir;
    for (std::optional<std::string> value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        test::ScopedEnv home("HOME", value);
        EXPECT_EQ(platform::home_folder(), expected);
    }
}
