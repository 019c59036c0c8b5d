#include <gtest/gtest.h>

#include <filesystem>

#include "json/json.hpp"
#include "launch/launch_config_json.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;

// The page starts a new launch from launch_defaults.json and marks a section
// changed against it: it must be the back end's default configuration, key
// for key and value for value.
TEST(PageDefaults, AreTheBackEndsDefaultLaunchConfig) {
    const std::filesystem::path page_defaults =
        std::filesystem::path(VANTREL_SOURCE_DIR) / "web" / "src" / "lib" / "launch_defaults.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(page_defaults)) << page_defaults;
    EXPECT_EQ(Json::parse(test::read_file(page_defaults)), Json::parse(write_launch_config(default_launch_config())));
}
