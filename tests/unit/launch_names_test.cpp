#include "config/launch_names.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {
const std::string kOk;
const std::string kEmpty = "Launch name cannot be empty";
const std::string kTooLong = "Launch name too long (max 100 characters)";
const std::string kInvalid = "Invalid launch name";
const std::string kChars = "Launch name contains invalid characters";

std::string outcome(const Status& status) { return status.ok() ? kOk : status.error(); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
}  // namespace

TEST(LaunchNames, BothRulesDecideByTheFirstRuleThatApplies) {
    struct Case {
        std::string name;
        std::string launch_rule;  // name under which a file is created
        std::string stored_rule;  // name that only finds a stored launch
    };
    const Case cases[] = {
        {"", kEmpty, kEmpty},
        {"default", kOk, kOk},
        {"my launch", kOk, kOk},
        {"caf\xC3\xA9 \xF0\x9F\x9A\x80", kOk, kOk},
        {repeat("a", 100), kOk, kOk},
        {repeat("a", 101), kTooLong, kOk},
        {repeat("\xC3\xA9", 50), kOk, kOk},
        {repeat("\xC3\xA9", 51), kTooLong, kOk},
        {repeat(":", 101), kTooLong, kChars},
        {".", kInvalid, kInvalid},
        {"..", kInvalid, kInvalid},
        {"...", kOk, kOk},
        {".hidden", kOk, kOk},
        {"../x", kChars, kChars},
        {"a\\b", kChars, kChars},
        {"c:d", kChars, kChars},
        {"it's", kChars, kOk},
        {"a*b", kChars, kOk},
        {"a?b", kChars, kOk},
        {"say \"hi\"", kChars, kOk},
        {"<x>", kChars, kOk},
        {"a|b", kChars, kOk},
        {"tab\there", kOk, kOk},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(validate_launch_name(c.name)), c.launch_rule) << c.name;
        EXPECT_EQ(outcome(validate_stored_launch_name(c.name)), c.stored_rule) << c.name;
    }
}
