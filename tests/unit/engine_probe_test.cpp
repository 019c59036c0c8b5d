#include "config/engine_probe.hpp"

#include <gtest/gtest.h>

#include "commands/record_answers.hpp"
#include "support/printers.hpp"
#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

TEST(EngineProbe, DockerThenPodmanThenNotRunning) {
    using Words = std::vector<std::string>;
    const Words docker_words = {"info", "--format", "{{.ServerVersion}}"};
    const Words podman_words = {"info", "--format", "{{.Version.Version}}"};
    const char* kNone = nullptr;
    // A limit that a tool must not reach is roomy, even on a loaded machine;
    // one that must expire is short. When docker hangs, podman must still
    // answer within the same limit: that case gets seconds.
    const std::chrono::milliseconds kRoomy = 60s, kShort = 300ms, kHangThenAnswer = 8s;
    struct Case {
        const char* name;
        const char* docker_act;  // nullptr: not installed
        const char* podman_act;
        std::chrono::milliseconds limit;
        DockerStatus expected;
    };
    for (const Case& c : std::vector<Case>{
             {"docker answers", "out 24.0.7\\n", "out 4.3.1", kRoomy, {true, "docker", "24.0.7"}},
             {"docker engine stopped",
              "err Cannot connect\\n\nexit 1",
              "out  4.3.1 \\n",
              kRoomy,
              {true, "podman", "4.3.1"}},
             {"only podman", kNone, "out 4.3.1", kRoomy, {true, "podman", "4.3.1"}},
             {"neither", kNone, kNone, kRoomy, {false, "", ""}},
             {"both fail", "exit 1", "exit 2", kRoomy, {false, "", ""}},
             {"docker prints nothing", "", "out 4.3.1", kRoomy, {true, "docker", ""}},
             {"standard error is not the version", "err 25.0", kNone, kRoomy, {true, "docker", ""}},
             {"not UTF-8", "out \\n26.1\\xFF\\n", kNone, kRoomy, {true, "docker", "26.1\xEF\xBF\xBD"}},
             {"docker hangs", "sleep 60000", "out 4.3.1", kHangThenAnswer, {true, "podman", "4.3.1"}},
             {"both hang", "sleep 60000", "sleep 60000", kShort, {false, "", ""}},
         }) {
        TempDir bin;
        if (c.docker_act) install_stand_in(bin.path(), "docker", c.docker_act);
        if (c.podman_act) install_stand_in(bin.path(), "podman", c.podman_act);
        ScopedEnv path("PATH", bin.str());
        EXPECT_EQ(probe_container_engine(c.limit), c.expected) << c.name;
        // Each tool that ran got exactly the probe's words. Under the short
        // limit a loaded machine may end a tool before it has recorded them.
        const bool cut_short = c.limit == kShort;
        auto check_words = [&](const char* tool, const Words& expected) {
            Words recorded = stand_in_arguments(bin.path(), tool);
            if (cut_short && recorded.empty()) return;
            EXPECT_EQ(recorded, expected) << c.name << ": " << tool;
        };
        if (c.docker_act) check_words("docker", docker_words);
        bool podman_asked = c.podman_act && !c.expected.engine.starts_with("docker");
        check_words("podman", podman_asked ? podman_words : Words{});
    }
}

TEST(EngineProbe, AnswerKeysInFieldOrder) {
    EXPECT_EQ(answer_json(DockerStatus{true, "docker", "24.0.7"}),
              R"({"running":true,"engine":"docker","version":"24.0.7"})");
    EXPECT_EQ(answer_json(DockerStatus{}), R"({"running":false,"engine":"","version":""})");
}
