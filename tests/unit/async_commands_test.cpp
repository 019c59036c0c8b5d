// The two process commands through the real command table and a growing
// task pool: overlapping calls are each answered on their own.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "commands/dispatcher.hpp"
#include "support/printers.hpp"
#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

std::future<Answer> send(const Dispatcher& dispatcher, const std::string& name, Json args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    Call call{name, CallArgs{std::move(args)}, std::make_shared<Reply>([promise](Answer a) { promise->set_value(a); })};
    EXPECT_TRUE(dispatcher.dispatch(std::move(call)));
    return answered;
}

}  // namespace

TEST(AsyncCommands, OverlappingProbesAndASlowCleanAreAnsweredEachOnTheirOwn) {
    TempDir bin;
    // Each docker call notes its start and answers only once both probes
    // are running at the same time (giving up after 8 s).
    install_stand_in(bin.path(), "docker", "append started x\nwait-lines started 2 8000\nout 27.1.0");
    // The launcher clears until the test lets it finish (at most 20 s).
    install_stand_in(bin.path(), "bash", "wait-file release-clean 20000\nout cleared\\n");
    ScopedEnv path("PATH", bin.str());

    ThreadPerTaskPool pool;
    Dispatcher dispatcher(CommandEnv{}, pool);
    auto clean = send(dispatcher, "run_clean", Json{{"scriptPath", (bin / "vantrel.sh").string()}, {"global", false}});
    auto first = send(dispatcher, "check_docker_status", Json::object());
    auto second = send(dispatcher, "check_docker_status", Json{{"ignored", true}});

    // Both probes answer while the clean run still works.
    const Answer running = Answer::success(R"({"running":true,"engine":"docker","version":"27.1.0"})");
    ASSERT_EQ(first.wait_for(15s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(15s), std::future_status::ready);
    EXPECT_EQ(first.get(), running);
    EXPECT_EQ(second.get(), running);
    EXPECT_EQ(clean.wait_for(100ms), std::future_status::timeout);

    write_file(bin / "release-clean", "");
    ASSERT_EQ(clean.wait_for(15s), std::future_status::ready);
    EXPECT_EQ(clean.get(), Answer::success("\"cleared\\n\""));

    // An argument error comes from the task, before any process starts.
    auto missing = send(dispatcher, "run_clean", Json{{"scriptPath", "/x.sh"}});
    ASSERT_EQ(missing.wait_for(15s), std::future_status::ready);
    EXPECT_EQ(missing.get(), Answer::failure("invalid args `global` for command `run_clean`: command run_clean "
                                             "missing required key global"));
}
