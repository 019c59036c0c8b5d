/*
 * Checks the two name rules for launches: validate_launch_name, for a name under which a file will
 * be created, and validate_stored_launch_name, for a name that only has to find a stored file,
 * along with is_reserved_on_windows. outcome turns each Status into its error text, or the empty
 * kOk on success, so a case compares in one expectation.
 */
#include "config/launch_names.hpp"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {
const std::string kOk;
const std::string kEmpty = "Launch name cannot be empty";
const std::string kTooLong = "Launch name too long (max 100 characters)";
const std::string kInvalid = "Invalid launch name";
const std::string kChars = "Launch name contains invalid characters";
const std::string kReserved = "Launch name is reserved on Windows";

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
        {"...", kReserved, kOk},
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

// Device names match in any letter case, on the part before the first dot, with spaces before the
// extension ignored; COM and LPT take 1 to 9 or the superscripts ¹ ² ³, but not 0, 10 or ⁴. Any
// name ending in a dot or a space is reserved too. Extra letters, a leading space or the device
// name after the dot do not count.
TEST(LaunchNames, NamesWindowsCannotHoldAreRefusedOnlyForNewFiles) {
    struct Case {
        std::string name;
        bool reserved;
    };
    const Case cases[] = {
        {"CON", true},
        {"con", true},
        {"cOn.txt", true},
        {"Nul.tar.gz", true},
        {"aux", true},
        {"PRN", true},
        {"COM1", true},
        {"com9", true},
        {"LPT1", true},
        {"lpt9.log", true},
        {"COM\xC2\xB9", true},  // COM¹, COM², LPT³: devices too
        {"com\xC2\xB2", true},
        {"lpt\xC2\xB3.x", true},
        {"nul .tar.gz", true},  // spaces before the extension do not count
        {"con  ", true},
        {"name.", true},
        {"name ", true},
        {"v1.0.", true},
        {"COM0", false},
        {"LPT0", false},
        {"COM10", false},
        {"LPT", false},
        {"COM\xE2\x81\xB4", false},  // COM⁴
        {"console", false},
        {"con-x", false},
        {"x.con", false},
        {" con", false},
        {"my con", false},
        {".con", false},
        {"CONIN$", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_reserved_on_windows(c.name), c.reserved) << c.name;
        EXPECT_EQ(outcome(validate_launch_name(c.name)), c.reserved ? kReserved : kOk) << c.name;
        // A launch already stored under such a name can still be loaded,
        // moved, renamed and deleted.
        EXPECT_EQ(outcome(validate_stored_launch_name(c.name)), kOk) << c.name;
    }
}
