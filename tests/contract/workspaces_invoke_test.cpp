// The workspace list through vantrel-invoke, with its home folder pointed at
// a temporary folder.
#include <gtest/gtest.h>

#include <functional>

#include "json/json.hpp"
#include "support/home.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {
const std::string kTool = VANTREL_INVOKE_PATH;

}  // namespace

// Sends four requests to one run of the tool; each request gets one JSON line back, in the same
// order, and the file on disk is then checked byte for byte.
TEST(WorkspacesInvoke, SavesLoadsAndDropsGoneFolders) {
    // Home and the current folder are separate temporary folders, so the last check can prove that
    // nothing was written under the working folder.
    TempDir home, work;
    // Only "alive" is created and "gone" never exists, so the load after the save drops the gone
    // entry from the list while lastUsed still names it.
    fs::create_directory(work / "alive");
    const std::string alive = (work / "alive").string(), gone = (work / "gone").string();
    ProcessOptions options;
    options.cwd = work.str();
    give_home(options, home.path());

    Json data = {{"workspaces", Json::array({Json{{"path", gone}, {"displayName", "G"}},
                                             Json{{"path", alive}, {"displayName", "caf\xC3\xA9"}}})},
                 {"lastUsed", gone}};
    // The first load runs before any file exists. The extra "unused" argument on the third request
    // changes nothing in its answer. The last save has an entry with no path.
    auto lines =
        invoke_lines(kTool,
                     {
                         invoke_request("load_workspaces"),
                         invoke_request("save_workspaces", {{"data", data}}),
                         invoke_request("load_workspaces", {{"unused", 1}}),
                         invoke_request("save_workspaces", {{"data", {{"workspaces", {{{"displayName", "x"}}}}}}}),
                     },
                     options);
    ASSERT_EQ(lines.size(), 4u);
    // A missing file loads as an empty list with an empty lastUsed, not as an error.
    EXPECT_EQ(lines[0], R"({"ok":{"workspaces":[],"lastUsed":""}})");
    EXPECT_EQ(lines[1], R"({"ok":null})");
    EXPECT_EQ(lines[2], "{\"ok\":{\"workspaces\":[{\"path\":" + json_string_literal(alive) +
                            ",\"displayName\":\"caf\xC3\xA9\"}],\"lastUsed\":" + json_string_literal(gone) + "}}");
    // The refused save leaves the file as the second request wrote it; the check below relies on
    // this.
    EXPECT_EQ(lines[3], R"({"error":"invalid args `data` for command `save_workspaces`: missing field `path`"})");

    // The file still holds the gone entry, so entries are dropped only from the load's answer and
    // not on disk. The file uses two-space indentation and has no trailing newline.
    EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json"),
              "{\n  \"workspaces\": [\n    {\n      \"path\": " + json_string_literal(gone) +
                  ",\n      \"displayName\": \"G\"\n    },\n    {\n      \"path\": " + json_string_literal(alive) +
                  ",\n      \"displayName\": \"caf\xC3\xA9\"\n    }\n  ],\n  \"lastUsed\": " +
                  json_string_literal(gone) + "\n}");
    EXPECT_FALSE(fs::exists(work / ".vantrel")) << "the home folder was found; nothing goes to the working folder";
}

// For each case, a file that does not parse is written as the saved list. The load's error must
// begin with the expected text, which ends at the line and column of the fault, and the file must
// stay unchanged.
TEST(WorkspacesInvoke, ABrokenFileFailsTheLoadWithItsPlace) {
    struct Case {
        std::string text;
        std::string error_start;
    };
    // The NUL case is built with an explicit length so the bytes from the NUL on are kept; its
    // error points at column 33, just past the 32-byte object. In the nesting case, column 257 is
    // the first '[' beyond 256 levels.
    for (const Case& c : std::vector<Case>{
             {"{\n  \"workspaces\": [],\n  \"workspaces\": []\n}",
              R"({"error":"duplicate field `workspaces` at line 3 column )"},
             // A NUL byte is no end of the text: a save would lose what follows it.
             {std::string("{\"workspaces\":[],\"lastUsed\":\"x\"}\0junk", 38),
              R"({"error":"syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end )"
              R"(of input at line 1 column 33"})"},
             // 120 kB of nesting: refused at once, not read on.
             {std::string(60'000, '[') + std::string(60'000, ']'),
              R"({"error":"too deeply nested: more than 256 levels of arrays and objects at line 1 column 257"})"},
         }) {
        // Each case gets a fresh home, so each load sees only its own file.
        TempDir home;
        write_file(home / ".vantrel" / "workspaces.json", c.text);
        ProcessOptions options;
        give_home(options, home.path());
        auto lines = invoke_lines(kTool, {invoke_request("load_workspaces")}, options);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(c.error_start)) << lines[0];
        EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json"), c.text) << "the file is left as it was";
    }
}

#ifndef _WIN32
// One process asked step by step, the list changed between its calls: POSIX
// pipes. The same rules run under wine in the unit tests.
TEST(WorkspacesInvoke, ASaveNeverReplacesAListThatChangedSinceItWasRead) {
    TempDir home, work;
    ProcessOptions options;
    options.cwd = work.str();
    give_home(options, home.path());
    const fs::path file = home / ".vantrel" / "workspaces.json";
    // Builds a save of an empty list with the given lastUsed.
    auto save = [](const std::string& last_used) {
        return invoke_request("save_workspaces", {{"data", {{"workspaces", Json::array()}, {"lastUsed", last_used}}}});
    };
    const std::string theirs = "{\n  \"workspaces\": [],\n  \"lastUsed\": \"theirs\"\n}";
    struct Step {
        std::function<void()> before;  // what another program does first
        std::string request;
        std::string answer;
    };
    // The tool remembers the list as it last read or wrote it. A step's before hook rewrites the
    // file behind its back, so the next save is refused; after a fresh load, the same save goes
    // through.
    const std::vector<Step> steps{
        {[] {}, invoke_request("load_workspaces"), R"({"ok":{"workspaces":[],"lastUsed":""}})"},
        {[&] { write_file(file, theirs); }, save("mine"), R"({"error":"Workspace list was changed on disk"})"},
        {[] {}, invoke_request("load_workspaces"), R"({"ok":{"workspaces":[],"lastUsed":"theirs"}})"},
        {[] {}, save("mine"), R"({"ok":null})"},
        // A display name of 1.1 MB would lock the user out: refused.
        {[] {},
         invoke_request("save_workspaces",
                        {{"data", {{"workspaces", {{{"path", "/a"}, {"displayName", std::string(1'100'000, 'n')}}}}}}}),
         R"({"error":"Workspace list is too large"})"},
        {[] {}, invoke_request("load_workspaces"), R"({"ok":{"workspaces":[],"lastUsed":"mine"}})"},
        // A list that does not read is kept aside, and the first backup stays.
        {[&] { write_file(file, "{broken"); }, invoke_request("load_workspaces"), ""},
        {[] {}, save("after one"), R"({"ok":null})"},
        {[&] { write_file(file, "{broken again"); }, invoke_request("load_workspaces"), ""},
        {[] {}, save("after two"), R"({"ok":null})"},
    };
    // One process serves every step, so what the tool remembers between calls is what gets
    // checked; a new run per request would start with nothing remembered.
    InvokeSession session(kTool, options);
    for (const Step& step : steps) {
        step.before();
        const std::string answer = session.ask(step.request);
        // An empty expected answer means any syntax error, since its position text is not fixed
        // here.
        if (step.answer.empty())
            EXPECT_TRUE(answer.starts_with(R"({"error":"syntax error)")) << answer;
        else
            EXPECT_EQ(answer, step.answer) << step.request.substr(0, 200);
    }
    // The first broken file went to .bak and the second to .bak.2, so the later backup did not
    // overwrite the first, and each save after a failed load still succeeded.
    EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json.bak"), "{broken");
    EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json.bak.2"), "{broken again");
    EXPECT_EQ(read_file(file), "{\n  \"workspaces\": [],\n  \"lastUsed\": \"after two\"\n}");
}
#endif
