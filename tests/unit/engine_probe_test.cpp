#include "config/engine_probe.hpp"

#include <gtest/gtest.h>

#include "support/stand_ins.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

// A stand-in engine tool: answers with `body` only when called with exactly
// the probe's arguments, else fails.
std::string engine(const std::string& format, const std::string& body) {
    return "if [ $# -eq 3 ] && [ \"$1\" = info ] && [ \"$2\" = --format ] && [ \"$3\" = '" + format +
           "' ]; then\n" + body + "\nfi\nexit 64\n";
}
std::string docker(const std::string& body) { return engine("{{.ServerVersion}}", body); }
std::string podman(const std::string& body) { return engine("{{.Version.Version}}", body); }

}  // namespace

TEST(EngineProbe, DockerThenPodmanThenNotRunning) {
    const char* kNone = nullptr;
    struct Case {
        const char* name;
        const char* docker_body;  // nullptr: not installed
        const char* podman_body;
        DockerStatus expected;
    };
    for (const Case& c : std::vector<Case>{
             {"docker answers", "printf '24.0.7\\n'; exit 0", "echo 4.3.1", {true, "docker", "24.0.7"}},
             {"docker engine stopped", "echo 'Cannot connect' >&2; exit 1", "printf ' 4.3.1 \\n'; exit 0",
              {true, "podman", "4.3.1"}},
             {"only podman", kNone, "echo 4.3.1; exit 0", {true, "podman", "4.3.1"}},
             {"neither", kNone, kNone, {false, "", ""}},
             {"both fail", "exit 1", "exit 2", {false, "", ""}},
             {"docker prints nothing", "exit 0", "echo 4.3.1", {true, "docker", ""}},
             {"standard error is not the version", "echo 25.0 >&2; exit 0", kNone, {true, "docker", ""}},
             {"not UTF-8", "printf '\\n26.1\\377\\n'; exit 0", kNone, {true, "docker", "26.1\xEF\xBF\xBD"}},
             {"docker hangs", "sleep 30", "echo 4.3.1; exit 0", {true, "podman", "4.3.1"}},
             {"both hang", "sleep 30", "sleep 30", {false, "", ""}},
         }) {
        TempDir bin;
        if (c.docker_body) write_script(bin / "docker", docker(c.docker_body));
        if (c.podman_body) write_script(bin / "podman", podman(c.podman_body));
        ScopedEnv path("PATH", bin.str());
        EXPECT_EQ(probe_container_engine(300ms), c.expected) << c.name;
    }
}

TEST(EngineProbe, AnswerKeysInFieldOrder) {
    EXPECT_EQ(answer_json(DockerStatus{true, "docker", "24.0.7"}),
              R"({"running":true,"engine":"docker","version":"24.0.7"})");
    EXPECT_EQ(answer_json(DockerStatus{}), R"({"running":false,"engine":"","version":""})");
}
