/*
 * Tests Dispatcher, which looks a call up by its exact name and reads its arguments by key in the
 * order the row lists them. It then runs the body at once for sync rows or inside a task spawned
 * on a TaskPool for async rows, and answers through a shared Reply that delivers at most once.
 * Small recording bodies stand in for real commands. InlinePool runs tasks at once, so the answer
 * exists when dispatch returns, and ThreadPerTaskPool gives real overlap. Further tests cover
 * deeply nested arguments on a 1 MiB stack, running out of memory on every path, and commands from
 * the default table.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "commands/build_command_line.hpp"
#include "commands/initial_workspace.hpp"
#include "launch/launch_config_json.hpp"
#include "platform/thread.hpp"
#include "support/file_system.hpp"
#include "support/printers.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;

namespace vantrel {

// An argument whose reading runs out of memory.
struct HungryArg {};
// read always throws bad_alloc, so a command with a HungryArg parameter fails while reading its
// arguments rather than in its body.
template <>
struct ArgReader<HungryArg> {
    static Result<HungryArg> read(std::string_view, std::string_view, const CallArgs&) { throw std::bad_alloc(); }
};

}  // namespace vantrel

namespace {

// Bodies that record what reached them, standing in for the real ones.
std::string seen;
// Writes the values it got into `seen` as "workspace|name|shared". A test can then tell both
// whether the body ran and what it received.
Result<Unit> three_args(std::string workspace, std::string name, bool shared) {
    seen = workspace + "|" + name + "|" + (shared ? "true" : "false");
    return Unit{};
}
Result<std::string> failing_body(std::string) { return fail("disk on fire"); }
// The extra entries hold a double quote and non-ASCII bytes, which checks how a result is encoded
// into the answer JSON.
std::vector<std::string> listing(std::string w) { return {w, "a\"b", "\xC3\xA9"}; }

// Runs tasks inline, so that a test sees the answer before dispatch returns.
struct InlinePool : TaskPool {
    // Counts spawned tasks, so a test can confirm that an async row went through the pool.
    int spawned = 0;
    void spawn(std::function<void()> task) override {
        ++spawned;
        task();
    }
};

// load_launch and run_clean bind the same body under sync and async. This lets one set of argument
// rules be checked on both paths.
const std::vector<CommandRow>& test_table() {
    static const std::vector<CommandRow> table = {
        command<&three_args>("load_launch", RunMode::sync, {"workspace", "name", "shared"}),
        command<&failing_body>("fails", RunMode::sync, {"x"}),
        command<&listing>("listing", RunMode::sync, {"workspace"}),
        command<&three_args>("run_clean", RunMode::async, {"workspace", "name", "shared"}),
    };
    return table;
}

struct Outcome {
    bool handled;
    std::optional<Answer> answer;
};

// The Reply writes into a shared optional that outlives the call. With InlinePool, a table command
// has therefore answered by the time dispatch returns. An unhandled name leaves the optional
// empty. `bytes` marks the payload as bytes rather than keyed values.
Outcome call(const Dispatcher& d, const std::string& name, const std::string& args_json, bool bytes = false) {
    auto answer = std::make_shared<std::optional<Answer>>();
    Call c{name, CallArgs{Json::parse(args_json), bytes}, std::make_shared<Reply>([answer](Answer a) { *answer = a; })};
    bool handled = d.dispatch(std::move(c));
    return {handled, *answer};
}

}  // namespace

// Keys are read in row order, and the first missing or mistyped key is the one reported, even when
// a later key is also wrong. Keys match case-sensitively. Arrays and strings as the whole argument
// read as a missing first key, and unknown keys such as "extra" are ignored.
TEST(Dispatcher, ReadsArgumentsInOrderWithExactErrors) {
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    struct Case {
        const char* args;
        const char* error;  // nullptr: the body runs
    };
    for (const Case& c : std::vector<Case>{
             {R"({})",
              "invalid args `workspace` for command `load_launch`: command load_launch missing required key workspace"},
             {R"({"workspace":"w"})",
              "invalid args `name` for command `load_launch`: command load_launch missing required key name"},
             {R"({"workspace":"w","shared":"true"})",
              "invalid args `name` for command `load_launch`: command load_launch missing required key name"},
             {R"({"workspace":"w","name":"n","shared":"true"})",
              "invalid args `shared` for command `load_launch`: invalid type: string \"true\", expected a boolean"},
             {R"({"workspace":null})",
              "invalid args `workspace` for command `load_launch`: invalid type: null, expected a string"},
             {R"({"workspace":7,"name":1})",
              "invalid args `workspace` for command `load_launch`: invalid type: integer `7`, expected a string"},
             {R"({"workspace":"w","name":["n"],"shared":true})",
              "invalid args `name` for command `load_launch`: invalid type: sequence, expected a string"},
             {R"({"workspace":"w","name":"n","shared":{}})",
              "invalid args `shared` for command `load_launch`: invalid type: map, expected a boolean"},
             {R"({"workspace":"w","name":"n","shared":1.5})",
              "invalid args `shared` for command `load_launch`: invalid type: floating point `1.5`, expected a "
              "boolean"},
             {R"({"Workspace":"w","name":"n","shared":true})",
              "invalid args `workspace` for command `load_launch`: command load_launch missing required key workspace"},
             {R"(["w","n",true])",
              "invalid args `workspace` for command `load_launch`: command load_launch missing required key workspace"},
             {R"("text")",
              "invalid args `workspace` for command `load_launch`: command load_launch missing required key workspace"},
             {R"({"workspace":"w","name":"n","shared":false,"extra":null})", nullptr},
         }) {
        // Cleared per case, so an empty value proves the body did not run for a rejected case.
        seen.clear();
        Outcome o = call(d, "load_launch", c.args);
        ASSERT_TRUE(o.handled);
        ASSERT_TRUE(o.answer.has_value());
        if (c.error) {
            EXPECT_EQ(*o.answer, Answer::failure(c.error)) << c.args;
            EXPECT_EQ(seen, "") << "the body must not run";
        } else {
            // A body returning Unit answers the JSON text "null".
            EXPECT_EQ(*o.answer, Answer::success("null"));
            EXPECT_EQ(seen, "w|n|false");
        }
    }
    // A bytes payload holds no keys, so the first key the row reads is rejected with this distinct
    // message.
    Outcome bytes = call(d, "load_launch", "{}", true);
    EXPECT_EQ(bytes.answer->error,
              "invalid args `workspace` for command `load_launch`: command load_launch expected a value for key "
              "workspace but the IPC call used a bytes payload");
}

// Names must match exactly: a different case, a trailing space, a prefix or an empty name all
// miss. A miss reports not handled and sends no answer.
TEST(Dispatcher, MatchesNamesExactlyAndLeavesUnknownOnesUnanswered) {
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    for (const char* name : {"Load_launch", "load_launch ", "load", "", "LOAD_LAUNCH"}) {
        Outcome o = call(d, name, "{}");
        EXPECT_FALSE(o.handled) << name;
        EXPECT_FALSE(o.answer.has_value()) << name;
    }
    EXPECT_EQ(command_not_found_text("load"), "Command load not found");
}

TEST(Dispatcher, AnswersBodyResultsAndErrorsUnchanged) {
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    EXPECT_EQ(*call(d, "fails", R"({"x":"y"})").answer, Answer::failure("disk on fire"));
    EXPECT_EQ(call(d, "listing", R"({"workspace":"w\u0001\n"})").answer->json,
              "[\"w\\u0001\\n\",\"a\\\"b\",\"\xC3\xA9\"]");
}

// The call is handled and one task is spawned, yet the answer is an argument error. For async
// rows, argument reading therefore happens inside the task.
TEST(Dispatcher, AsyncCommandsReadArgumentsInsideTheirTask) {
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    Outcome o = call(d, "run_clean", R"({"workspace":"w","name":"n"})");
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(pool.spawned, 1);
    EXPECT_EQ(o.answer->error,
              "invalid args `shared` for command `run_clean`: command run_clean missing required key shared");
}

// Both an ignored key and a key read with the wrong type are tried, under the sync and the async
// row.
TEST(Dispatcher, DeepArgumentValuesAreMovedNeverCopied) {
    // Far deeper than the text readers let through: copying it, or a
    // recursive destruction, overflows a thread's stack of 1 MiB (what
    // Windows gives a thread), on which each call is dispatched here.
    auto deep = [] {
        // Each step moves the value into a fresh outer array, so building never copies. The result
        // is nested 100,000 levels deep.
        Json value = Json::array();
        for (int i = 0; i < 100'000; ++i) {
            Json outer = Json::array();
            outer.push_back(std::move(value));
            value = std::move(outer);
        }
        return value;
    };
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    for (const char* name : {"load_launch", "run_clean"}) {
        struct Case {
            const char* key;
            Answer answer;
        };
        for (const Case& c : std::vector<Case>{
                 {"extra", Answer::success("null")},
                 {"name", Answer::failure(std::string("invalid args `name` for command `") + name +
                                          "`: invalid type: sequence, expected a string")},
             }) {
            Json args = {{"workspace", "w"}, {"name", "n"}, {"shared", true}};
            // A deep "extra" is ignored and the body answers null. A deep "name" is read and
            // rejected as a sequence.
            args[c.key] = deep();
            std::optional<Answer> answer;
            bool handled = false;
            auto outcome = platform::run_on_thread_with_stack(std::size_t{1} << 20, [&] {
                // The Call is built and dispatched inside the small-stack thread. With InlinePool,
                // the body and the Call's end both run there too.
                Call call{name, CallArgs{std::move(args)}, std::make_shared<Reply>([&](Answer a) { answer = a; })};
                handled = d.dispatch(std::move(call));
            });
            // run_on_thread_with_stack reports through `outcome`, and its error text is printed if
            // the thread's work did not complete.
            ASSERT_TRUE(outcome.ok()) << outcome.error;
            EXPECT_TRUE(handled);
            EXPECT_EQ(answer, c.answer) << name << " " << c.key;
        }
    }
}

namespace {
// The gate holds slow until a test opens it. These globals are shared by every call to slow.
std::mutex gate_mutex;
std::condition_variable gate_cv;
bool gate_open = false;
Result<std::string> slow(std::string tag) {
    std::unique_lock lock(gate_mutex);
    // The predicate form keeps waiting through spurious wakeups. It also returns at once if the
    // gate was opened before the wait began.
    gate_cv.wait(lock, [] { return gate_open; });
    return tag;
}
Result<std::string> quick(std::string tag) { return tag; }
}  // namespace

// With a thread for each task, both quick calls must be answered while slow still blocks, so one
// pending async call does not hold up the others.
TEST(Dispatcher, OverlappingAsyncCallsAreAnsweredEachOnTheirOwn) {
    static const std::vector<CommandRow> table = {
        command<&slow>("slow", RunMode::async, {"tag"}),
        command<&quick>("quick", RunMode::async, {"tag"}),
    };
    ThreadPerTaskPool pool;
    Dispatcher d(CommandEnv{}, pool, table);
    std::promise<Answer> slow_answer, quick1, quick2;
    auto send = [&](const char* name, const char* tag, std::promise<Answer>& p) {
        Call c{name, CallArgs{Json{{"tag", tag}}}, std::make_shared<Reply>([&p](Answer a) { p.set_value(a); })};
        EXPECT_TRUE(d.dispatch(std::move(c)));
    };
    send("slow", "s", slow_answer);
    send("quick", "q1", quick1);
    send("quick", "q2", quick2);
    // Both quick calls finish while the slow one still waits.
    ASSERT_EQ(quick1.get_future().get().json, "\"q1\"");
    ASSERT_EQ(quick2.get_future().get().json, "\"q2\"");
    auto pending = slow_answer.get_future();
    // A 50 ms wait that times out shows slow is still unanswered at this point.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    {
        std::lock_guard lock(gate_mutex);
        // Setting the flag under the mutex means the waiter cannot check it and then sleep past
        // the notify.
        gate_open = true;
    }
    gate_cv.notify_all();
    EXPECT_EQ(pending.get().json, "\"s\"");
}

// A Dispatcher given no table uses the program's own commands. save_launch reports a missing
// config key. A config of {} fails with the launch config reader's message. build_command_line
// must answer exactly what a direct call with the same defaults produces.
TEST(Dispatcher, ConfigArgumentsCarryTheDispatcherText) {
    InlinePool pool;
    Dispatcher d(CommandEnv{}, pool);
    const std::string save = R"({"workspace":"w","name":"n","shared":false)";
    EXPECT_EQ(call(d, "save_launch", save + "}").answer,
              Answer::failure(
                  "invalid args `config` for command `save_launch`: command save_launch missing required key config"));
    EXPECT_EQ(call(d, "save_launch", save + R"(,"config":{}})").answer,
              Answer::failure("invalid args `config` for command `save_launch`: missing field `agent`"));
    // The body gets the defaults it was sent.
    EXPECT_EQ(call(d, "build_command_line",
                   R"({"scriptPath":"s","workspace":"w","launchName":"l","config":)" +
                       write_launch_config(default_launch_config()) + "}")
                  .answer,
              Answer::success(answer_json(*build_command_line("s", "w", "l", default_launch_config()))));
}

// After the first send, later sends are dropped.
TEST(Dispatcher, ReplyAnswersOnce) {
    int delivered = 0;
    Reply reply([&](Answer) { ++delivered; });
    reply.send(Answer::success("1"));
    reply.send(Answer::success("2"));
    EXPECT_EQ(delivered, 1);
}

// The state reaches commands through CommandEnv. get_initial_workspace ignores its arguments and
// answers the same JSON string twice, so the state is not used up. validate_workspace_path answers
// true for a folder or a link to one. It answers false for a file, a missing path, an empty path,
// or a path with a NUL byte.
TEST(InitialWorkspaceCommands, AnswerTheStateAndCheckFolders) {
    InitialWorkspace state("/some/where \"q\"");
    InlinePool pool;
    Dispatcher d(CommandEnv{&state}, pool);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(*call(d, "get_initial_workspace", R"({"ignored":1})").answer,
                  Answer::success(R"("/some/where \"q\"")"));

    test::TempDir dir;
    test::write_file(dir / "file.txt", "x");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_TRUE(test::make_link(dir / "folder", dir / "link"));
    struct Case {
        std::string path;
        const char* answer;
    };
    for (const Case& c : std::vector<Case>{{(dir / "folder").string(), "true"},
#ifdef _WIN32
                                           // A bare drive: that drive's current folder.
                                           {"C:", "true"},
                                           {"c:", "true"},
                                           {"C:\\", "true"},
                                           {"Q:", "false"},
#endif
                                           {(dir / "link").string(), "true"},
                                           {(dir / "file.txt").string(), "false"},
                                           {(dir / "missing").string(), "false"},
                                           {"", "false"},
                                           // Cut short at the NUL byte, this would name the folder.
                                           {(dir / "folder").string() + std::string(1, '\0') + "x", "false"}}) {
        // Json::dump writes the path, NUL included, as valid JSON text.
        EXPECT_EQ(*call(d, "validate_workspace_path", Json{{"path", c.path}}.dump()).answer, Answer::success(c.answer))
            << c.path;
    }
    EXPECT_EQ(call(d, "validate_workspace_path", R"({"path":false})").answer->error,
              "invalid args `path` for command `validate_workspace_path`: invalid type: boolean `false`, expected a "
              "string");
}

// When spawn throws, an async command still answers: its error starts with this prefix, followed
// by the exception text.
TEST(Dispatcher, AnswersWhenNoTaskCanBeStarted) {
    struct RefusingPool : TaskPool {
        void spawn(std::function<void()>) override {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
    } pool;
    Dispatcher d(CommandEnv{}, pool, test_table());
    Outcome o = call(d, "run_clean", R"({"workspace":"w","name":"n","shared":true})");
    EXPECT_TRUE(o.handled);
    ASSERT_TRUE(o.answer.has_value());
    EXPECT_TRUE(o.answer->error.starts_with("the task could not be started: ")) << o.answer->error;

    // The engine status never fails: without a task it is "not running".
    Dispatcher real(CommandEnv{}, pool);
    Outcome status = call(real, "check_docker_status", "{}");
    EXPECT_TRUE(status.handled);
    ASSERT_TRUE(status.answer.has_value());
    EXPECT_EQ(*status.answer, Answer::success(R"({"running":false,"engine":"","version":""})"));
}

namespace {

// hungry_body throws from the body, while hungry_arg_body is never reached, because reading its
// HungryArg throws first.
Result<std::string> hungry_body(std::string) { throw std::bad_alloc(); }
Result<Unit> hungry_arg_body(std::string, HungryArg) { return Unit{}; }
std::string echo(std::string text) { return text; }

}  // namespace

// A command that runs out of memory, reading its arguments or in its body,
// on either road, answers "Out of memory"; the program and the next command
// go on.
TEST(Dispatcher, ACommandThatRunsOutOfMemoryAnswersSoAndTheNextOneRuns) {
    // hungry_task throws inside a task; the echo rows then show the dispatcher still works on both
    // the sync and the async path.
    static const std::vector<CommandRow> table = {
        command<&hungry_body>("hungry", RunMode::sync, {"x"}),
        command<&hungry_arg_body>("hungry_arg", RunMode::sync, {"x", "y"}),
        command<&hungry_body>("hungry_task", RunMode::async, {"x"}),
        command<&echo>("echo", RunMode::sync, {"x"}),
        command<&echo>("echo_task", RunMode::async, {"x"}),
    };
    const Answer out_of_memory = Answer::failure("Out of memory");
    InlinePool inline_pool;
    ThreadPerTaskPool threads;
    // Each pool gets a fresh Dispatcher over the same table.
    for (TaskPool* pool : std::vector<TaskPool*>{&inline_pool, &threads}) {
        Dispatcher d(CommandEnv{}, *pool, table);
        // Each call gets its own promise. The wait of up to 60 seconds reports the command's name
        // if no answer arrived.
        auto answer_of = [&](const std::string& name) {
            std::promise<Answer> answered;
            auto answer = answered.get_future();
            Call c{name, CallArgs{Json{{"x", "a"}, {"y", 1}}},
                   std::make_shared<Reply>([&](Answer a) { answered.set_value(std::move(a)); })};
            EXPECT_TRUE(d.dispatch(std::move(c)));
            EXPECT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << name;
            return answer.get();
        };
        EXPECT_EQ(answer_of("hungry"), out_of_memory);
        EXPECT_EQ(answer_of("hungry_arg"), out_of_memory);
        EXPECT_EQ(answer_of("hungry_task"), out_of_memory);
        EXPECT_EQ(answer_of("echo"), Answer::success(R"("a")"));
        EXPECT_EQ(answer_of("echo_task"), Answer::success(R"("a")"));
    }

    // No memory for the task itself: the same answer, or the command's own
    // when it never fails.
    struct HungryPool : TaskPool {
        // Throwing bad_alloc from spawn stands for no memory to start the task.
        void spawn(std::function<void()>) override { throw std::bad_alloc(); }
    } hungry_pool;
    // For an ordinary async command, a failed spawn answers "Out of memory". check_docker_status
    // instead answers its not-running state.
    EXPECT_EQ(*call(Dispatcher(CommandEnv{}, hungry_pool, table), "echo_task", R"({"x":"a"})").answer, out_of_memory);
    EXPECT_EQ(*call(Dispatcher(CommandEnv{}, hungry_pool), "check_docker_status", "{}").answer,
              Answer::success(R"({"running":false,"engine":"","version":""})"));
}

// An answer that runs out of memory on its way to the page (copied into
// the page's message) is delivered once more as the short "Out of memory".
TEST(Dispatcher, AnAnswerTooLargeToDeliverIsDeliveredAsOutOfMemory) {
    std::vector<Answer> delivered;
    {
        // Delivery of any answer whose JSON exceeds 100 bytes throws bad_alloc.
        Reply reply([&](Answer a) {
            if (a.json.size() > 100) throw std::bad_alloc();
            delivered.push_back(std::move(a));
        });
        reply.send(Answer::success(std::string(1000, '1')));
        reply.send(Answer::success("2"));
    }
    // The oversized answer is delivered once as "Out of memory", and the later send is dropped
    // because the Reply has already answered.
    EXPECT_EQ(delivered, std::vector<Answer>{Answer::failure("Out of memory")});

    // With no memory left at all, the call stays unanswered; nothing ends.
    Reply starved([](Answer) { throw std::bad_alloc(); });
    EXPECT_NO_THROW(starved.send(Answer::success("1")));
}
