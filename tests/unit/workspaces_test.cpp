/*
 * Tests the workspace list as text, as a file under the home folder, and as the save_workspaces
 * command. read_workspaces_file turns text into a WorkspacesFile or an error with a line and
 * column. write_workspaces_file and answer_json turn it back into text. load_workspaces and
 * save_workspaces work on the file that workspaces_file_path names, under a temporary home that
 * ScopedHome sets. The order of calls matters: a save is checked against what this process last
 * loaded, found missing or failed to read. Unreadable lists are kept as numbered backups,
 * oversized lists are refused, and unchanged content is not rewritten.
 */
#include "config/workspaces.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "commands/dispatcher.hpp"
#include "commands/record_answers.hpp"
#include "support/file_system.hpp"
#include "support/home.hpp"
#ifndef _WIN32
#include "support/pipe_guard.hpp"
#endif
#include "support/printers.hpp"
#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// Builds a WorkspacesFile from entries and last_used, so that cases can be written as brace lists.
WorkspacesFile record(std::vector<WorkspaceEntry> entries, std::string last_used) {
    return WorkspacesFile{std::move(entries), std::move(last_used)};
}

// Flattens a result into one comparable string: "error: " plus the message on failure, otherwise
// each entry as [path|display_name] followed by " last=" and last_used. For example, /a named A,
// then /b with no name, and lastUsed /a give "{[/a|A][/b|] last=/a}".
std::string describe(const Result<WorkspacesFile>& result) {
    if (!result) return "error: " + result.error();
    std::string text = "{";
    for (const auto& e : result->workspaces) text += "[" + e.path + "|" + e.display_name + "]";
    return text + " last=" + result->last_used + "}";
}

// Work that may open a pipe in the list's place: on POSIX it must not
// block on it.
template <class Work>
auto without_blocking_on_list([[maybe_unused]] const fs::path& file, Work work) {
#ifndef _WIN32
    // On POSIX the work runs through without_blocking_on with the same file, so a FIFO planted as
    // the list cannot hang the test.
    return without_blocking_on(file, work);
#else
    // Elsewhere the work runs directly, since the pipe case is only planted on POSIX.
    return work();
#endif
}

}  // namespace

// The cases show two accepted shapes. The list is either an object with optional workspaces and
// lastUsed keys, or an array [workspaces, lastUsed] whose second element may be left out. Each
// entry is either an object or an array [path, displayName] in which only the path is required.
// Missing names and lastUsed become empty strings. Errors name the type or key involved and end
// with the position where reading stopped.
TEST(WorkspacesReader, ReadsTheFileTextByItsRules) {
    struct Case {
        const char* text;
        const char* expected;  // describe() of the result
    };
    for (const Case& c : std::vector<Case>{
             {"{}", "{ last=}"},
             {"[]", "{ last=}"},
             {" \t\r\n{}\n", "{ last=}"},
             {R"({"workspaces":[{"path":"/a","displayName":"A"},{"path":"/b"}],"lastUsed":"/a"})",
              "{[/a|A][/b|] last=/a}"},
             {R"({"lastUsed":"/x"})", "{ last=/x}"},
             {R"({"workspaces":[["/a"],["/b","B"]]})", "{[/a|][/b|B] last=}"},
             {R"([[{"path":"/a"}],"/a"])", "{[/a|] last=/a}"},
             {R"([[{"path":"/a"}]])", "{[/a|] last=}"},
             // Unknown keys are skipped with whatever they hold, at both levels.
             {R"({"x":{"deep":[1,{"y":null}]},"workspaces":[{"path":"/a","extra":[true],"Path":1}],"LastUsed":5})",
              "{[/a|] last=}"},
             // Repeated paths and empty strings are kept as they are.
             {R"({"workspaces":[{"path":""},{"path":"/a"},{"path":"/a"}],"lastUsed":""})", "{[|][/a|][/a|] last=}"},
             {"{\n  \"workspaces\": [\n    {\"displayName\": \"n\"}\n  ]\n}",
              "error: missing field `path` at line 3 column 24"},
             {"{\"workspaces\": [[]]}",
              "error: invalid length 0, expected struct WorkspaceEntry with 2 elements at line 1 column 18"},
             {R"({"workspaces": [["/a","A","x"]]})",
              "error: invalid length 3, expected fewer elements in array at line 1 column 30"},
             {R"([[],"",""])", "error: invalid length 3, expected fewer elements in array at line 1 column 10"},
             {"5", "error: invalid type: integer `5`, expected struct WorkspacesFile at line 1 column 1"},
             {"null", "error: invalid type: null, expected struct WorkspacesFile at line 1 column 4"},
             {"\"text\"", "error: invalid type: string \"text\", expected struct WorkspacesFile at line 1 column 6"},
             {R"({"workspaces":["/a"]})",
              "error: invalid type: string \"/a\", expected struct WorkspaceEntry at line 1 column 19"},
             {R"({"workspaces":{}})", "error: invalid type: map, expected a sequence at line 1 column 16"},
             {R"({"workspaces":null})", "error: invalid type: null, expected a sequence at line 1 column 18"},
             {"{\"lastUsed\":\n  null}", "error: invalid type: null, expected a string at line 2 column 6"},
             {R"({"workspaces":[{"path":"/a","displayName":7}]})",
              "error: invalid type: integer `7`, expected a string at line 1 column 43"},
             {R"({"workspaces":[{"path":null}]})", "error: invalid type: null, expected a string at line 1 column 27"},
         }) {
        // The string_view overload reads text directly, without any file.
        EXPECT_EQ(describe(read_workspaces_file(std::string_view(c.text))), c.expected) << c.text;
    }
}

TEST(WorkspacesReader, RefusesRepeatedKeysBomTrailingTextAndBlankText) {
    struct Case {
        const char* text;
        const char* error_start;
    };
    // Repeated keys are refused at either level, even unknown ones such as x. A leading UTF-8
    // byte-order mark is not skipped: it makes the text fail at column 1.
    for (const Case& c : std::vector<Case>{
             {"{\"lastUsed\":\"a\",\"lastUsed\":\"b\"}", "duplicate field `lastUsed` at line 1"},
             {"{\"workspaces\":[{\"path\":\"/a\",\n\"path\":\"/b\"}]}", "duplicate field `path` at line 2"},
             {"{\"x\":1,\"x\":2}", "duplicate field `x` at line 1"},
             {"[[{\"path\":\"/a\",\"x\":1,\"x\":2}]]", "duplicate field `x` at line 1"},
             {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
         }) {
        auto result = read_workspaces_file(std::string_view(c.text));
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
    }
    // The value of an unknown key is skipped whatever it holds, repeated
    // keys of its own included.
    for (const char* text :
         {"{\"x\":{\"k\":1,\"k\":2},\"lastUsed\":\"/l\"}",
          "{\"lastUsed\":\"/l\",\"workspaces\":[{\"path\":\"/l\",\"x\":[{\"k\":1,\"k\":[]}]}]}",
          // A replaced value's repeated key is not taken for a later entry's.
          "{\"x\":{\"y\":{\"k\":1,\"k\":2},\"y\":0},\"lastUsed\":\"/l\",\"workspaces\":[{\"path\":\"/l\"}]}"}) {
        // Each of these texts reads, and its lastUsed proves the keys after the skipped value were
        // still taken.
        auto result = read_workspaces_file(std::string_view(text));
        ASSERT_TRUE(result.ok()) << text << " -> " << result.error();
        EXPECT_EQ(result->last_used, "/l");
    }
    // Text after the value, a second document, empty or blank text, and an unterminated object are
    // all refused, each with a position.
    for (const char* text : {"{} x", "{}{}", "", "  \n\t", "{\"workspaces\":[]"}) {
        auto result = read_workspaces_file(std::string_view(text));
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_NE(result.error().find(" at line "), std::string::npos) << result.error();
    }
}

TEST(WorkspacesReader, NulBytesAndNumbersOfAnySizeAreReadLikeAnyOtherText) {
    using namespace std::string_literals;
    const std::string after_value =
        "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end of input";
    struct Case {
        std::string text;
        std::string error;  // empty: read, with lastUsed "/l"
    };
    // The s suffix makes std::string keep the embedded NUL and the bytes after it. Numbers too
    // large for a double or a 64-bit integer are not an error by themselves. Where a string or an
    // entry was expected, they are reported with their literal text. Inside an unknown key's value
    // they are skipped.
    for (const Case& c : std::vector<Case>{
             {"{\"workspaces\":[],\"lastUsed\":\"x\"}\0junk"s, after_value + " at line 1 column 33"},
             {"{\"workspaces\":[],\n\"lastUsed\":\"x\"}\n\0"s, after_value + " at line 3 column 1"},
             {"{\"lastUsed\":1e999}", "invalid type: floating point `1e999`, expected a string at line 1 column 17"},
             {"{\"workspaces\":[123456789012345678901234567890]}",
              "invalid type: integer `123456789012345678901234567890`, expected struct WorkspaceEntry at line 1 "
              "column 45"},
             {"{\"workspaces\":[[\"/a\", -1e400]]}",
              "invalid type: floating point `-1e400`, expected a string at line 1 column 28"},
             {"{\"x\":[1e999, -123456789012345678901234567890],\"lastUsed\":\"/l\"}", ""},
         }) {
        auto result = read_workspaces_file(std::string_view(c.text));
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result->last_used, "/l");
        } else {
            ASSERT_FALSE(result.ok()) << c.text;
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

// The command's data argument goes through the reader's rules. Its errors carry no position and
// are prefixed with the argument and command names.
TEST(WorkspacesReader, ReadsTheDataArgumentByTheSameRules) {
    // Runs each spawned task at once on the calling thread, so the reply is set before dispatch
    // returns.
    struct InlinePool : TaskPool {
        void spawn(std::function<void()> task) override { task(); }
    } pool;
    TempDir home;
    ScopedHome env(home.path());
    Dispatcher dispatcher(CommandEnv{}, pool);
    // Dispatches one save_workspaces call with the given JSON arguments and returns the Answer
    // that the Reply callback received.
    auto save = [&](const std::string& args) {
        Answer answer;
        Call call{"save_workspaces", CallArgs{Json::parse(args)},
                  std::make_shared<Reply>([&](Answer a) { answer = a; })};
        EXPECT_TRUE(dispatcher.dispatch(std::move(call)));
        return answer;
    };
    const std::string prefix = "invalid args `data` for command `save_workspaces`: ";
    struct Case {
        const char* args;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {R"({})", prefix + "command save_workspaces missing required key data"},
             {R"({"data":null})", prefix + "invalid type: null, expected struct WorkspacesFile"},
             {R"({"data":{"workspaces":[{"displayName":"x"}]}})", prefix + "missing field `path`"},
             {R"({"data":{"workspaces":[[]]}})",
              prefix + "invalid length 0, expected struct WorkspaceEntry with 2 elements"},
             {R"({"data":{"lastUsed":false}})", prefix + "invalid type: boolean `false`, expected a string"},
             {R"({"data":[[],"",""]})", prefix + "invalid length 3, expected fewer elements in array"},
         }) {
        // Answers are compared whole, so the prefix and the message text must both match.
        EXPECT_EQ(save(c.args), Answer::failure(c.error)) << c.args;
    }
    EXPECT_FALSE(fs::exists(home / ".vantrel")) << "a refused argument touches nothing";

    // The array form is accepted here too, and an extra argument such as other is ignored. Success
    // answers JSON null and stores the list under the home folder.
    EXPECT_EQ(save(R"({"data":[[["/a","A"]],"/a"],"other":1})"), Answer::success("null"));
    EXPECT_EQ(*read_workspaces_file(read_file(home / ".vantrel" / "workspaces.json")), record({{"/a", "A"}}, "/a"));
}

TEST(WorkspacesWriter, WritesTheIndentedLayoutByteForByte) {
    // An empty list still writes both keys, with two-space indentation and no final newline.
    EXPECT_EQ(write_workspaces_file({}), "{\n  \"workspaces\": [],\n  \"lastUsed\": \"\"\n}");
    EXPECT_EQ(write_workspaces_file(record({{"/a", ""}}, "/a")),
              "{\n"
              "  \"workspaces\": [\n"
              "    {\n"
              "      \"path\": \"/a\",\n"
              "      \"displayName\": \"\"\n"
              "    }\n"
              "  ],\n"
              "  \"lastUsed\": \"/a\"\n"
              "}");
    std::string two = write_workspaces_file(record({{"C:\\W \"q\"", "caf\xC3\xA9\t\x01\x1f"}, {"/b", "B"}}, ""));
    EXPECT_EQ(two,
              "{\n"
              "  \"workspaces\": [\n"
              "    {\n"
              "      \"path\": \"C:\\\\W \\\"q\\\"\",\n"
              "      \"displayName\": \"caf\xC3\xA9\\t\\u0001\\u001f\"\n"
              "    },\n"
              "    {\n"
              "      \"path\": \"/b\",\n"
              "      \"displayName\": \"B\"\n"
              "    }\n"
              "  ],\n"
              "  \"lastUsed\": \"\"\n"
              "}");
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n') + 1, 13);  // nine lines, four more per entry
    // The written text reads back to exactly the values that were written.
    EXPECT_EQ(*read_workspaces_file(two), record({{"C:\\W \"q\"", "caf\xC3\xA9\t\x01\x1f"}, {"/b", "B"}}, ""));
    // answer_json writes the same keys in the same order with no whitespace, the form used in
    // command answers.
    EXPECT_EQ(answer_json(record({{"/a", "A"}}, "/a")),
              R"({"workspaces":[{"path":"/a","displayName":"A"}],"lastUsed":"/a"})");
    EXPECT_EQ(answer_json(WorkspacesFile{}), R"({"workspaces":[],"lastUsed":""})");
}

TEST(WorkspacesFilePlace, UnderHomeOrTheCurrentFolder) {
    EXPECT_EQ(workspaces_file_path(fs::path("/home/ann")), fs::path("/home/ann/.vantrel/workspaces.json"));
    // With no home, the path is relative to the current folder and keeps a "./" prefix.
    EXPECT_EQ(workspaces_file_path(std::nullopt), fs::path("./.vantrel/workspaces.json"));
    EXPECT_EQ(workspaces_file_path(fs::path("")), fs::path(".vantrel/workspaces.json"));  // an empty home is used as is
    TempDir home;
    ScopedHome env(home.path());
    // The overload with no argument takes the home from the environment, here the one set by
    // ScopedHome.
    EXPECT_EQ(workspaces_file_path(), home / ".vantrel" / "workspaces.json");
}

TEST(WorkspacesCommands, LoadWithoutAFileCreatesNothing) {
    TempDir home;
    ScopedHome env(home.path());
    auto loaded = load_workspaces();
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(*loaded, WorkspacesFile{});
    // A missing list loads as an empty WorkspacesFile, and not even the .vantrel folder is made.
    EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(WorkspacesCommands, SaveThenLoadDropsGoneFoldersButKeepsLastUsed) {
    TempDir home, places;
    ScopedHome env(home.path());
    fs::create_directory(places / "kept");
    fs::create_directory(places / "also");
    ASSERT_TRUE(make_link(places / "kept", places / "link"));
    write_file(places / "file", "x");
    const std::string kept = (places / "kept").string(), also = (places / "also").string();
    // The entries cover a folder, a path that does not exist, a plain file, an empty path, a link
    // to a folder, and a repeated path. lastUsed names the missing path.
    WorkspacesFile saved = record({{kept, "K"},
                                   {(places / "gone").string(), "G"},
                                   {(places / "file").string(), ""},
                                   {"", ""},
                                   {(places / "link").string(), "L"},
                                   {also, ""},
                                   {kept, "again"}},
                                  (places / "gone").string());
    ASSERT_TRUE(save_workspaces(saved).ok());
    // Saving stores every entry, exactly in the writer's layout, with nothing filtered.
    EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json"), write_workspaces_file(saved));

    auto loaded = load_workspaces();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // Loading keeps only entries whose path is an existing folder, and a link to one counts. Their
    // order and duplicates are kept. lastUsed is returned even though its folder is gone.
    EXPECT_EQ(*loaded, record({{kept, "K"}, {(places / "link").string(), "L"}, {also, ""}, {kept, "again"}},
                              (places / "gone").string()));
    // Not written back: the dropped entries wait in the file for the next save.
    EXPECT_EQ(read_file(home / ".vantrel" / "workspaces.json"), write_workspaces_file(saved));
}

TEST(WorkspacesCommands, ReportsFileErrorsAndKeepsWhatIsStored) {
    TempDir home;
    ScopedHome env(home.path());
    const fs::path file = home / ".vantrel" / "workspaces.json";

    // This makes the list's own path a folder, so both opening for reading and opening for writing
    // fail.
    fs::create_directories(file);  // a folder in the file's place
    // The answers carry the operating system's error text unchanged.
    EXPECT_EQ(load_workspaces().error(), "Is a directory");
    EXPECT_EQ(save_workspaces({}).error(), "Is a directory");
    fs::remove(file);

    // A lone 0xE9 byte is not valid UTF-8, so the read fails before any JSON is parsed.
    write_file(file, "{\"lastUsed\":\"caf\xE9\"}");
    EXPECT_EQ(load_workspaces().error(), "stream did not contain valid UTF-8");

    // A file where the .vantrel folder should be.
    TempDir other;
    // Here the .vantrel folder's place is held by a plain file. The save must fail rather than
    // replace it.
    ScopedHome other_home(other.path());
    write_file(other / ".vantrel", "precious");
    auto status = save_workspaces(record({{"/a", ""}}, ""));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Not a directory");
    EXPECT_EQ(read_file(other / ".vantrel"), "precious");

    // A home that is a file: the error names it.
    write_file(other / "home-file", "also precious");
    // A home that is a plain file is refused by name before anything is written, and the name
    // comes from u8string.
    ScopedHome file_home(other / "home-file");
    status = save_workspaces(record({{"/a", ""}}, ""));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Home folder " + u8string(other / "home-file") + " is not a folder");
    EXPECT_EQ(read_file(other / "home-file"), "also precious");
    // Loading under that home finds no list and answers with an empty one rather than an error.
    EXPECT_EQ(load_workspaces().ok(), true);  // nothing stored there: an empty list
}

TEST(WorkspacesCommands, AnUnreadableListIsKeptBesideItBeforeItIsReplaced) {
    TempDir home;
    ScopedHome env(home.path());
    const fs::path file = home / ".vantrel" / "workspaces.json";
    // The trailing comma after the entry makes this list unreadable.
    const std::string broken = "{\"workspaces\": [{\"path\": \"/a\"},]}";
    write_file(file, broken);
    auto loaded = load_workspaces();
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(" at line 1 column "), std::string::npos) << loaded.error();
    EXPECT_EQ(read_file(file), broken) << "loading leaves the file alone";

    // Because the last load failed, the save first copies the unreadable text to
    // workspaces.json.bak and then writes the new list.
    ASSERT_TRUE(save_workspaces(record({{"/b", ""}}, "/b")).ok());
    EXPECT_EQ(read_file(file.string() + ".bak"), broken);
    EXPECT_EQ(*read_workspaces_file(read_file(file)), record({{"/b", ""}}, "/b"));

    // A readable list is simply replaced: the copy stays as it was.
    ASSERT_TRUE(save_workspaces(record({}, "/c")).ok());
    EXPECT_EQ(read_file(file.string() + ".bak"), broken);
    // The folder holds only the list and one backup, so no temporary file remains.
    EXPECT_EQ(names_in(home / ".vantrel"), (std::vector<std::string>{"workspaces.json", "workspaces.json.bak"}));
}

TEST(WorkspacesCommands, ADamagedListIsMovedAsideBeforeItIsReplacedAndNoBackupIsReplaced) {
    TempDir home;
    ScopedHome env(home.path());
    const fs::path folder = home / ".vantrel";
    const fs::path file = folder / "workspaces.json";
    fs::create_directory(folder);
    // Maps a result to "ok" or its error text, so both outcomes compare as strings.
    auto outcome = [](const auto& result) { return result.ok() ? std::string("ok") : result.error(); };
    // 30000 entries make the written list larger than 1 MiB, which the next line checks and which
    // the reader refuses.
    std::vector<WorkspaceEntry> many(30000, WorkspaceEntry{"/a/long/enough/path", "name"});
    const std::string big = write_workspaces_file(record(many, ""));
    ASSERT_GT(big.size(), 1u << 20);

    struct Case {
        const char* what;
        std::string text;  // planted as the list; empty: a pipe
        bool load_first;
        std::string load_error;  // the start of the load's answer
    };
    // Each save but the first follows a load that failed: what this process
    // saved before is no longer what it read.
    std::vector<Case> cases{
        {"never loaded here", "[1", false, ""},
        {"bad JSON", "{\"workspaces\": [{\"path\": \"/a\"},]}", true, "syntax error"},
        {"not UTF-8", "{\"lastUsed\":\"caf\xE9\"}", true, "stream did not contain valid UTF-8"},
        {"larger than the reader takes", big, true, "Workspace list is too large"},
    };
#ifndef _WIN32
    // Windows folders hold no named pipes.
    cases.push_back({"a pipe", "", true, "Workspace list is not a regular file"});
#endif
    std::vector<std::string> names{"workspaces.json"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each case removes the current list and plants its own damaged text, or a FIFO, in its
        // place.
        fs::remove(file);
        if (c.text.empty())
            ASSERT_TRUE(make_fifo(file));
        else
            write_file(file, c.text);
        if (c.load_first) {
            // For the pipe case, opening the list could block, so both the load and the save go
            // through without_blocking_on_list.
            const std::string loaded = without_blocking_on_list(file, [&] { return outcome(load_workspaces()); });
            EXPECT_TRUE(loaded.starts_with(c.load_error)) << c.what << ": " << loaded;
        }
        const WorkspacesFile saved = record({{"/n" + std::to_string(i), ""}}, "");
        EXPECT_EQ(without_blocking_on_list(file, [&] { return outcome(save_workspaces(saved)); }), "ok") << c.what;

        // The first backup is workspaces.json.bak. A later one gets a number, i plus one for
        // zero-based case i, so the second case makes .bak.2 and the fifth .bak.5. No existing
        // backup is overwritten.
        const std::string backup = "workspaces.json.bak" + (i == 0 ? std::string() : "." + std::to_string(i + 1));
        names.push_back(backup);
        // A pipe is moved aside as it is, so its backup name holds no regular file.
        if (c.text.empty())
            EXPECT_FALSE(fs::is_regular_file(folder / backup)) << c.what << ": the pipe itself is kept";
        else
            EXPECT_EQ(read_file(folder / backup), c.text) << c.what;
        // After every case the new list is in place and reads back to what was saved.
        EXPECT_EQ(*read_workspaces_file(read_file(file)), saved) << c.what;
    }
    std::sort(names.begin(), names.end());
    // The folder ends up holding exactly the list and one backup per case.
    EXPECT_EQ(names_in(folder), names);
    EXPECT_EQ(read_file(folder / "workspaces.json.bak"), cases[0].text) << "the first backup is never replaced";
}

TEST(WorkspacesCommands, ASaveNeverReplacesAListThatChangedSinceItWasRead) {
    const std::string changed = "Workspace list was changed on disk";
    const WorkspacesFile mine = record({{"/mine", "M"}}, "/mine");
    const std::string theirs = write_workspaces_file(record({{"/theirs", "T"}}, "/theirs"));
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> before;  // what happens before the save
        std::string answer;
    };
    // A save is refused when the file now differs from what this process last read, found missing,
    // or failed to read. It is allowed after a fresh load, when the process never loaded, or when
    // the file has since been removed.
    const Case cases[] = {
        {"loaded, then written by another window",
         [&](const fs::path& file) {
             write_file(file, write_workspaces_file({}));
             ASSERT_TRUE(load_workspaces().ok());
             write_file(file, theirs);
         },
         changed},
        {"found absent, then written by another window",
         [&](const fs::path& file) {
             ASSERT_TRUE(load_workspaces().ok());
             write_file(file, theirs);
         },
         changed},
        {"its load failed, and now another window's list reads",
         [&](const fs::path& file) {
             write_file(file, "{");
             ASSERT_FALSE(load_workspaces().ok());
             write_file(file, theirs);
         },
         changed},
        {"loaded again after the change",
         [&](const fs::path& file) {
             write_file(file, write_workspaces_file({}));
             ASSERT_TRUE(load_workspaces().ok());
             write_file(file, theirs);
             ASSERT_TRUE(load_workspaces().ok());
         },
         "ok"},
        {"never loaded here: a tool that only saves", [&](const fs::path& file) { write_file(file, theirs); }, "ok"},
        {"loaded, then removed",
         [&](const fs::path& file) {
             write_file(file, theirs);
             ASSERT_TRUE(load_workspaces().ok());
             fs::remove(file);
         },
         "ok"},
    };
    for (const Case& c : cases) {
        // Each case gets its own empty home with only the .vantrel folder made.
        TempDir home;
        ScopedHome env(home.path());
        const fs::path file = home / ".vantrel" / "workspaces.json";
        fs::create_directories(file.parent_path());
        c.before(file);
        auto saved = save_workspaces(mine);
        EXPECT_EQ(saved.ok() ? "ok" : saved.error(), c.answer) << c.what;
        // A refused save leaves the other window's text in place, and an allowed one writes
        // exactly mine.
        EXPECT_EQ(read_file(file), c.answer == "ok" ? write_workspaces_file(mine) : theirs) << c.what;
        // Either way no backup or temporary file is left beside the list.
        EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"workspaces.json"}) << c.what;
    }
}

TEST(WorkspacesCommands, WhatTheReaderWouldRefuseIsNeverWrittenAndAnUnchangedListNotAtAll) {
    TempDir home;
    ScopedHome env(home.path());
    const fs::path file = home / ".vantrel" / "workspaces.json";
    // A display name of 1.1 MB: the reader takes at most 1 MiB.
    const WorkspacesFile huge = record({{"/a", std::string(1'100'000, 'n')}}, "/a");
    // The size check comes before any file or folder is made, so the home stays empty.
    EXPECT_EQ(save_workspaces(huge).error(), "Workspace list is too large");
    EXPECT_TRUE(fs::is_empty(home.path())) << "nothing is made before the refusal";

    const WorkspacesFile kept = record({{"/k", "K"}}, "/k");
    ASSERT_TRUE(save_workspaces(kept).ok());
    // A refused oversized save keeps the stored list, and that list still loads.
    EXPECT_EQ(save_workspaces(huge).error(), "Workspace list is too large");
    EXPECT_EQ(*read_workspaces_file(read_file(file)), kept);
    ASSERT_TRUE(load_workspaces().ok()) << "the user is never locked out";

    // Saving what the file already holds leaves it alone.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto long_ago = fs::last_write_time(file);  // as precise as the file system keeps it
#ifndef _WIN32
    // On POSIX the inode is compared too, because a replacement put in by renaming would carry a
    // new inode.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
#endif
    ASSERT_TRUE(save_workspaces(kept).ok());
    // Saving identical content changes neither the write time nor the inode.
    EXPECT_EQ(fs::last_write_time(file), long_ago);
#ifndef _WIN32
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
#endif
    // Different content is written again, so the write time moves.
    ASSERT_TRUE(save_workspaces(record({}, "/k")).ok());
    EXPECT_NE(fs::last_write_time(file), long_ago);
}

#ifndef _WIN32
// POSIX descriptor limits.
TEST(WorkspacesCommands, AListThatCannotBeOpenedIsAnErrorNeverAnEmptyList) {
    TempDir home, kept;
    ScopedHome env(home.path());
    const WorkspacesFile saved = record({{kept.str(), "K"}}, kept.str());
    ASSERT_TRUE(save_workspaces(saved).ok());
    // Each pass allows 0 to 8 descriptors above the lowest free one. With too few, the load must
    // fail with the system's error text instead of returning an empty list. With enough, it
    // returns the saved list. Both outcomes must occur at least once.
    int errors = 0, loaded = 0;
    for (int spare = 0; spare <= 8; ++spare) {
        // dup returns the lowest free descriptor number. Closing it frees that number again.
        int lowest_free = ::dup(0);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
        rlimit tight = previous;
        // The soft limit is lowest_free plus spare. Every number below lowest_free is in use, so
        // at most spare new descriptors can be opened.
        tight.rlim_cur = static_cast<rlim_t>(lowest_free + spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        auto load = load_workspaces();
        ::setrlimit(RLIMIT_NOFILE, &previous);
        if (load.ok()) {
            EXPECT_EQ(*load, saved) << spare << " spare descriptors";
            ++loaded;
        } else {
            EXPECT_EQ(load.error(), "Too many open files") << spare;
            ++errors;
        }
    }
    EXPECT_GT(errors, 0);
    EXPECT_GT(loaded, 0);
}
#endif

TEST(WorkspacesCommands, SaveReplacesAtomicallyAndFollowsALink) {
    TempDir home, elsewhere;
    ScopedHome env(home.path());
    const fs::path folder = home / ".vantrel";
    fs::create_directory(folder);
    write_file(elsewhere / "list.json", "{}");
#ifndef _WIN32
    // Giving the target mode 0600 lets the test check that a save keeps the target's permissions.
    fs::permissions(elsewhere / "list.json", fs::perms(0600));  // POSIX permission bits
#endif
    // The list is a link to a file in another folder. A save must write the target and keep the
    // link.
    ASSERT_TRUE(make_link(elsewhere / "list.json", folder / "workspaces.json"));
    ASSERT_TRUE(save_workspaces(record({{"/a", "A"}}, "/a")).ok());
    EXPECT_TRUE(is_link(folder / "workspaces.json"));
    EXPECT_EQ(*read_workspaces_file(read_file(elsewhere / "list.json")), record({{"/a", "A"}}, "/a"));
    // Neither folder keeps a temporary file after the replace.
    EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"list.json"});
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"workspaces.json"});
#ifndef _WIN32
    EXPECT_EQ(fs::status(elsewhere / "list.json").permissions() & fs::perms::all, fs::perms(0600));

    // A write that fails half-way (here: the POSIX file-size limit) leaves
    // the old list whole and no temporary file behind.
    fs::remove(folder / "workspaces.json");
    const WorkspacesFile old = record({{"/old", "O"}}, "/old");
    ASSERT_TRUE(save_workspaces(old).ok());
    const std::string old_text = read_file(folder / "workspaces.json");
    std::vector<WorkspaceEntry> many(50, WorkspaceEntry{"/a/long/enough/path", "name"});
    {
        // SIGXFSZ is ignored, so a write past the size limit returns an error instead of ending
        // the process.
        auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        // A 256-byte limit is smaller than the written 50-entry list, so the write fails partway.
        small.rlim_cur = 256;
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto status = save_workspaces(record(many, ""));
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previous_handler);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), "File too large");
    }
    // The failed save leaves the old text whole and no temporary file in the folder.
    EXPECT_EQ(read_file(folder / "workspaces.json"), old_text);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"workspaces.json"});
#endif
}
