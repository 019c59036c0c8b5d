/*
 * Tests BridgeRouter, the road every page message takes: the calling window's label and page
 * address are checked against the permission set, permitted "plugin:" commands go to
 * ComponentCommands and other names to the dispatcher, and each call's Answer reaches the callback
 * given to receive. Road wires the compiled permission table and the Dispatcher as the GTK shell
 * does, with RecordingComponents as the components, so a test sees which component commands ran.
 * Also covered are reply handles that answer exactly once, the JSON envelope sent back to the
 * page, and the checks on where the page may navigate and which addresses go to the system.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/dispatcher.hpp"
#include "commands/initial_workspace.hpp"
#include "json/json_text.hpp"
#include "manifest/context.hpp"
#include "shell/app_origin.hpp"
#include "support/printers.hpp"

using namespace vantrel;
using namespace vantrel::shell;

namespace {

// The page every Road call claims to come from unless a test passes another; it lies on the
// application's origin.
constexpr const char* kPage = "vantrel://localhost/index.html";

// Components that record what reached them and answer "ran".
struct RecordingComponents final : ComponentCommands {
    // Each entry is "component|command" as the router hands them over, without the "plugin:"
    // prefix, for example "window|set_title".
    std::vector<std::string> ran;
    bool run(std::string_view component, std::string_view command, const CallArgs&, ReplyHandle reply) override {
        // Returning false without replying leaves the answer to the router, which reports the
        // command as not implemented by this shell.
        if (command == "title") return false;  // allowed, but not implemented here
        ran.push_back(std::string(component) + "|" + std::string(command));
        // The reply is sent before returning true, so the router has its one answer when run comes
        // back.
        reply->send(Answer::success("\"ran\""));
        return true;
    }
};

// The real permission set and the real dispatcher with its command table,
// as the GTK shell wires them.
struct Road {
    // The permission set from the compiled table, so these tests check the same rules the shell
    // loads.
    PermissionSet permissions = *load_permission_set(compiled_permission_table());
    // get_initial_workspace answers with this path, "/home/u/shop".
    InitialWorkspace initial{"/home/u/shop"};
    ThreadPerTaskPool pool;
    Dispatcher dispatcher{CommandEnv{&initial}, pool};
    RecordingComponents components;
    // Declared after the dispatcher and the components, so both exist when the router is built;
    // the lambda captures this and calls this Road's dispatcher.
    BridgeRouter router{permissions, components, [this](Call call) { return dispatcher.dispatch(std::move(call)); }};

    // The callback appends to a local vector, so the result holds the answers delivered by the
    // time receive returns.
    std::vector<Answer> send(const std::string& message, const std::string& label = "main",
                             const std::string& page = kPage) {
        std::vector<Answer> answers;
        router.receive(message, label, page, [&](Answer a) { answers.push_back(std::move(a)); });
        return answers;
    }
    // The arguments are pasted in as raw JSON text, so a test can pass any value, well-formed or
    // not.
    std::vector<Answer> call(const std::string& name, const std::string& args = "{}", const std::string& label = "main",
                             const std::string& page = kPage) {
        return send(R"({"cmd":")" + name + R"(","args":)" + args + "}", label, page);
    }
};

std::vector<Answer> one_failure(std::string text) { return {Answer::failure(std::move(text))}; }

}  // namespace

// set_title is permitted for the "main" window but refused for "other", so a permission depends on
// the label as well as the name; none of the refused calls reached a component.
TEST(Bridge, RefusesShellCommandsOutsideThePermissionSetBeforeAnythingRuns) {
    Road road;
    EXPECT_EQ(road.call("plugin:window|set_size", R"({"label":"main","value":{"width":1,"height":1}})"),
              one_failure("Command plugin:window|set_size not allowed by ACL"));
    EXPECT_EQ(road.call("plugin:shell|execute"), one_failure("Command plugin:shell|execute not allowed by ACL"));
    EXPECT_EQ(road.call("plugin:nothing|at_all"), one_failure("Command plugin:nothing|at_all not allowed by ACL"));
    EXPECT_EQ(road.call("plugin:window|set_title", R"({"label":"main","value":"x"})", "other"),
              one_failure("Command plugin:window|set_title not allowed by ACL"));
    EXPECT_TRUE(road.components.ran.empty());
}

// The same ACL refusal meets component and dispatcher commands alike from any other page,
// including a host that only begins with "localhost" and an empty address.
TEST(Bridge, OnlyTheApplicationsOwnPagesReachAnything) {
    Road road;
    for (const char* foreign :
         {"https://example.com/", "vantrel://localhost.evil.com/index.html", "file:///tmp/x.html", "about:blank", ""}) {
        EXPECT_EQ(road.call("plugin:window|set_title", R"({"label":"main","value":"x"})", "main", foreign),
                  one_failure("Command plugin:window|set_title not allowed by ACL"))
            << foreign;
        EXPECT_EQ(road.call("get_initial_workspace", "{}", "main", foreign),
                  one_failure("Command get_initial_workspace not allowed by ACL"))
            << foreign;
    }
    EXPECT_TRUE(road.components.ran.empty());
}

// After the two permitted calls reached their components, "title", which RecordingComponents
// declines, is answered with a failure by the router.
TEST(Bridge, PermittedShellCommandsReachTheirComponent) {
    Road road;
    EXPECT_EQ(road.call("plugin:window|set_title", R"({"label":"main","value":"shop: default - Vantrel"})"),
              std::vector<Answer>{Answer::success("\"ran\"")});
    EXPECT_EQ(road.call("plugin:fs|write_text_file"), std::vector<Answer>{Answer::success("\"ran\"")});
    EXPECT_EQ(road.components.ran, (std::vector<std::string>{"window|set_title", "fs|write_text_file"}));
    EXPECT_EQ(road.call("plugin:window|title"),
              one_failure("Command plugin:window|title is not implemented by this shell"));
}

TEST(Bridge, OtherNamesGoToTheDispatcher) {
    Road road;
    EXPECT_EQ(road.call("get_initial_workspace"), std::vector<Answer>{Answer::success("\"/home/u/shop\"")});
    // A message with no "args" key is taken as a call with empty arguments.
    EXPECT_EQ(road.send(R"({"cmd":"get_initial_workspace"})"),
              std::vector<Answer>{Answer::success("\"/home/u/shop\"")});
    EXPECT_EQ(road.call("no_such_command"), one_failure("Command no_such_command not found"));
    EXPECT_EQ(road.call("validate_workspace_path", "{}"),
              one_failure("invalid args `path` for command `validate_workspace_path`: command validate_workspace_path "
                          "missing required key path"));
    // Not JSON, not an object, no "cmd", a "cmd" that is no string: each still gets exactly one
    // failing answer.
    for (const char* bad : {"not json", "[1,2]", R"({"args":{}})", R"({"cmd":5})"}) {
        auto answers = road.send(bad);
        ASSERT_EQ(answers.size(), 1u) << bad;
        EXPECT_FALSE(answers[0].ok) << bad;
    }
}

// The worker thread sends twice; only the first answer is delivered and the second is dropped.
// Dropping the last handle at the end of the block sends nothing more, since an answer was already
// given.
TEST(Bridge, EveryCallGetsExactlyOneAnswerFromWhateverThreadEndsIt) {
    int delivered = 0;
    Answer last;
    {
        ReplyHandle reply = make_reply("slow", [&](Answer a) {
            ++delivered;
            last = std::move(a);
        });
        std::thread worker([reply] {
            reply->send(Answer::success("1"));
            reply->send(Answer::success("2"));
        });
        worker.join();
    }
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(last, Answer::success("1"));

    // A reply that is dropped unanswered still answers, once.
    std::vector<Answer> dropped;
    {
        // Dropped at the end of its block without any send, this handle delivers the failure
        // below.
        ReplyHandle forgotten = make_reply("lost", [&](Answer a) { dropped.push_back(std::move(a)); });
    }
    EXPECT_EQ(dropped, one_failure("Command lost ended without an answer"));
}

TEST(Bridge, AnswersReachThePageAsJsonText) {
    // A success's value is inserted as JSON text, while a failure's text becomes a JSON string
    // with its quote and line break escaped.
    EXPECT_EQ(answer_envelope(Answer::success("{\"a\":[1,null]}")), R"({"ok":true,"value":{"a":[1,null]}})");
    EXPECT_EQ(answer_envelope(Answer::success("null")), R"({"ok":true,"value":null})");
    EXPECT_EQ(answer_envelope(Answer::failure("Launch 'a\"b' already exists\n")),
              R"({"ok":false,"error":"Launch 'a\"b' already exists\n"})");
    // Text that looks like markup comes back unchanged after parsing, so the envelope is read as
    // data.
    auto parsed = Json::parse(answer_envelope(Answer::failure("</script><script>alert(1)</script>")));
    EXPECT_EQ(parsed["error"], "</script><script>alert(1)</script>");
}

TEST(Bridge, AMessageThatIsNotJsonOrNestsTooDeeplyGetsOneClearAnswer) {
    Road road;
    const std::string prefix = R"({"cmd":"validate_workspace_path","args":{"path":"/","x":)";
    auto with_lists = [&](std::size_t depth) {
        return prefix + std::string(depth, '[') + std::string(depth, ']') + "}}";
    };
    // Two levels are the message and its arguments.
    EXPECT_EQ(road.send(with_lists(kMaxJsonDepth - 2)), std::vector<Answer>{Answer::success("true")});
    // The error points at the first bracket past the limit: after the prefix's two braces, bracket
    // number kMaxJsonDepth minus 1 opens level kMaxJsonDepth plus 1, at column prefix.size() plus
    // kMaxJsonDepth minus 1.
    EXPECT_EQ(road.send(with_lists(100'000)),
              one_failure("the bridge message is not JSON: too deeply nested: more than 256 levels of arrays and "
                          "objects at line 1 column " +
                          std::to_string(prefix.size() + kMaxJsonDepth - 1)));
    auto answers = road.send("{\"cmd\":");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].error.starts_with("the bridge message is not JSON: ")) << answers[0].error;
    // Valid JSON that is not an object gets its own text rather than a parse error.
    EXPECT_EQ(road.send("[]"), one_failure("the bridge message is not a JSON object"));
}

TEST(AppOrigin, NavigationStaysOnTheApplicationsOrigin) {
    for (const char* allowed : {"vantrel://localhost", "vantrel://localhost/", "vantrel://localhost/index.html",
                                "vantrel://localhost/index.html?x#y", "vantrel://localhost#top"})
        EXPECT_TRUE(navigation_allowed(allowed)) << allowed;
    for (const char* refused :
         {"https://example.com/", "http://localhost/", "file:///home/u/notes.txt", "vantrel://localhost.evil/",
          "vantrel://localhost:8080/", "vantrel://localhost@evil/", "vantrel://other/", "VANTREL://LOCALHOST/",
          "about:blank", "data:text/html,x", "javascript:alert(1)", ""})
        EXPECT_FALSE(navigation_allowed(refused)) << refused;
    EXPECT_EQ(app_url("index.html"), "vantrel://localhost/index.html");
}

// Web addresses in any case, mail and telephone addresses pass; other schemes, bare paths, an
// empty address after the scheme, a space or line break inside, and the application's own origin
// are refused.
TEST(AppOrigin, OnlyWebMailAndTelephoneAddressesAreHandedToTheSystem) {
    for (const char* allowed : {"https://example.com/docs", "http://example.com", "HTTPS://EXAMPLE.COM",
                                "mailto:dev@example.com", "tel:+4930123"})
        EXPECT_TRUE(external_open_allowed(allowed)) << allowed;
    for (const char* refused :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://", "mailto:", "smb://host/share",
          "https://example.com/a b", "https://x\n-e", "vantrel://localhost/", ""})
        EXPECT_FALSE(external_open_allowed(refused)) << refused;
}

// A call that runs out of memory anywhere on its road gets one answer, and
// the program goes on.
TEST(Bridge, ACallThatRunsOutOfMemoryIsAnsweredSo) {
    struct HungryComponents final : ComponentCommands {
        bool run(std::string_view, std::string_view, const CallArgs&, ReplyHandle) override { throw std::bad_alloc(); }
    } components;
    PermissionSet permissions = *load_permission_set(compiled_permission_table());
    BridgeRouter router{permissions, components, [](Call) -> bool { throw std::bad_alloc(); }};
    // The first message goes to the components and the second to the dispatcher, so both throwing
    // roads are covered.
    for (const char* message : {R"({"cmd":"plugin:window|set_title","args":{"label":"main","value":"x"}})",
                                R"({"cmd":"load_workspaces","args":{}})"}) {
        std::vector<Answer> answers;
        router.receive(message, "main", kPage, [&](Answer a) { answers.push_back(std::move(a)); });
        EXPECT_EQ(answers, one_failure("Out of memory")) << message;
    }
}
