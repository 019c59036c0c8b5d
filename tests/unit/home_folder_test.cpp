/*
 * Checks how the home folder is found: the pure rule home_from_environment, the per-platform
 * platform::home_folder, and a lookup that tools and tests can install with set_home_folder_lookup
 * in place of the system one. On POSIX a non-empty HOME wins and the account record is the
 * fallback; on Windows the profile folder is used and HOME has no effect.
 */
#include "platform/home_folder.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "support/environment.hpp"
#include "support/text.hpp"

using namespace vantrel;
using platform::home_from_environment;

// A non-empty HOME is returned as it is, with no check that it is absolute; only an empty or unset
// one lets the account record decide.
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
             {"", "/home/record", "/home/record"},            // set but empty: the record
             {std::nullopt, "/home/record", "/home/record"},  // unset: the record
             {"", "", std::nullopt},                          // an empty record home is none
             {std::nullopt, std::nullopt, std::nullopt},      // no record at all
             {"relative", "/home/record", "relative"},        // taken as it is
         }) {
        EXPECT_EQ(home_from_environment(c.home, c.account), c.expected)
            << c.home.value_or("<unset>") << " / " << c.account.value_or("<none>");
    }
}

#ifdef _WIN32
TEST(HomeFolder, LooksUpTheProfileKnownFolder) {
    // HOME does not move it. Nothing in the real profile is read or written.
    test::ScopedEnv home("HOME", "C:\\somewhere");
    auto folder = platform::home_folder();
    ASSERT_TRUE(folder.has_value());
    // The profile folder must match USERPROFILE; the "?" fallback makes the comparison fail if
    // that variable is unset.
    EXPECT_EQ(*folder, test::u8path(test::environment_variable("USERPROFILE").value_or("?")));
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
}
#else
TEST(HomeFolder, LooksUpTheRunningProcess) {
    {
        // The inner block ends this HOME setting before the account record is compared.
        test::ScopedEnv home("HOME", "/some/where");
        EXPECT_EQ(platform::home_folder(), std::filesystem::path("/some/where"));
    }
    // The expected fallback comes from the real user's account record, with an empty pw_dir
    // counted as none, as in the pure rule.
    const passwd* record = ::getpwuid(::getuid());
    ASSERT_NE(record, nullptr);
    std::optional<std::filesystem::path> expected;
    if (record->pw_dir != nullptr && *record->pw_dir != '\0') expected = record->pw_dir;
    // Both an empty HOME and an unset one must reach that fallback.
    for (std::optional<std::string> value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        test::ScopedEnv home("HOME", value);
        EXPECT_EQ(platform::home_folder(), expected);
    }
}
#endif

TEST(HomeFolder, ALookupSetByToolsAndTestsReplacesTheSystemOne) {
    // Read before any lookup is set, so it is what the system rule gives.
    const auto system = platform::system_home_folder();
    EXPECT_EQ(platform::home_folder(), system);
    platform::set_home_folder_lookup([] { return std::optional<std::filesystem::path>("elsewhere"); });
    EXPECT_EQ(platform::home_folder(), std::filesystem::path("elsewhere"));
    platform::set_home_folder_lookup([] { return std::optional<std::filesystem::path>(); });
    // A set lookup that finds nothing gives nothing; the system rule is not asked in its place.
    EXPECT_EQ(platform::home_folder(), std::nullopt);
    // An empty function puts the system rule back.
    platform::set_home_folder_lookup({});
    EXPECT_EQ(platform::home_folder(), system);
}
