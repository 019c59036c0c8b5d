/*
 * Tests the readers that turn a component call's JSON arguments into file dialog options and
 * message box arguments. Each error text names the argument, the command and, inside the options,
 * the field that failed.
 */
#include "shell/component_args.hpp"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::shell;

namespace {

// Parses the JSON text into CallArgs; every call here passes false as the second field.
CallArgs args(const char* json) { return CallArgs{Json::parse(json), false}; }

}  // namespace

// Absent fields keep their defaults, such as an empty filter list; a leading dot is dropped from
// an extension, so ".ps1" becomes "ps1", while "*" is kept.
TEST(ComponentArgs, PickerOptions) {
    auto folder = read_file_dialog_options("open", args(R"({"options":{"directory":true,"multiple":false}})"));
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_TRUE(folder->directory);
    EXPECT_FALSE(folder->multiple);
    EXPECT_TRUE(folder->filters.empty());

    auto files = read_file_dialog_options(
        "open", args(R"({"options":{"multiple":true,"title":"Pick","defaultPath":"/tmp","filters":[
            {"name":"Scripts","extensions":["sh",".ps1"]},{"name":"All","extensions":["*"]}]}})"));
    ASSERT_TRUE(files) << files.error();
    EXPECT_TRUE(files->multiple);
    EXPECT_EQ(files->title, "Pick");
    EXPECT_EQ(files->default_path, "/tmp");
    ASSERT_EQ(files->filters.size(), 2u);
    EXPECT_EQ(files->filters[0].extensions, (std::vector<std::string>{"sh", "ps1"}));
    EXPECT_EQ(files->filters[1].extensions, (std::vector<std::string>{"*"}));

    struct Case {
        const char* json;
        const char* error;
    };
    // The errors in order: the options key is missing, the options are a string instead of an
    // object, a field has the wrong type, and a filter has a name but no extensions.
    for (const Case& c : std::vector<Case>{
             {"{}", "invalid args `options` for command `open`: command open missing required key options"},
             {R"({"options":"x"})",
              "invalid args `options` for command `open`: invalid type: string \"x\", expected struct "
              "OpenDialogOptions"},
             {R"({"options":{"directory":"yes"}})",
              "invalid args `options` for command `open`: field `directory`: invalid type: string \"yes\", expected a "
              "boolean"},
             {R"({"options":{"filters":[{"name":"x"}]}})",
              "invalid args `options` for command `open`: field `filters`: a filter needs an `extensions` sequence"},
         }) {
        auto r = read_file_dialog_options("open", args(c.json));
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error);
    }
}

// The title is optional, and a message holding "%" sequences is kept as written.
TEST(ComponentArgs, MessageBoxes) {
    auto plain = read_message_box_args("confirm", args(R"({"message":"Delete launch 'a'?"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->message, "Delete launch 'a'?");
    EXPECT_FALSE(plain->title);
    auto titled = read_message_box_args("message", args(R"({"message":"%s %n","title":"Vantrel"})"));
    ASSERT_TRUE(titled);
    EXPECT_EQ(titled->message, "%s %n");
    EXPECT_EQ(titled->title, "Vantrel");

    auto missing = read_message_box_args("message", args("{}"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "invalid args `message` for command `message`: command message missing required key message");
    // A title that is no string is refused.
    EXPECT_FALSE(read_message_box_args("message", args(R"({"message":"x","title":3})")));
}
