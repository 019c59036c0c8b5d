// Any message text as a call's argument object, read by the dispatcher for
// each kind of argument in a command's reading order: the call is answered
// once, either by the body with every argument read or with an error that
// names the argument that failed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.hpp"
#include "commands/record_arguments.hpp"
#include "config/workspaces.hpp"
#include "fuzz_check.hpp"
#include "launch/launch_config.hpp"

using namespace vantrel;
using vantrel::fuzz::require;

namespace {

bool body_ran = false;

// Stand-ins for the bodies, one for each kind of argument.
Result<Unit> launch_body(std::string, std::string, bool, LaunchConfig) {
    body_ran = true;
    return Unit{};
}
Result<Unit> workspaces_body(WorkspacesFile) {
    body_ran = true;
    return Unit{};
}
Result<Unit> clean_body(std::string, bool) {
    body_ran = true;
    return Unit{};
}

// Runs each task where it is spawned.
struct InlinePool final : TaskPool {
    void spawn(std::function<void()> task) override { task(); }
};

const std::vector<CommandRow>& rows() {
    static const std::vector<CommandRow> table = {
        command<&launch_body>("save_launch", RunMode::sync, {"workspace", "name", "shared", "config"}),
        command<&workspaces_body>("save_workspaces", RunMode::sync, {"data"}),
        command<&clean_body>("run_clean", RunMode::async, {"scriptPath", "global"}),
    };
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = parse_json_value(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) {
        require(fuzz::names_line_and_column(value.error()), "a message error without its place", value.error());
        return 0;
    }
    static InlinePool pool;
    static const Dispatcher dispatcher(CommandEnv{}, pool, rows());
    for (const CommandRow& row : rows()) {
        body_ran = false;
        int answers = 0;
        Answer answer;
        Call call{std::string(row.name), CallArgs{*value}, std::make_shared<Reply>([&](Answer a) {
                      ++answers;
                      answer = std::move(a);
                  })};
        require(dispatcher.dispatch(std::move(call)), "a command was not handled", row.name);
        require(answers == 1, "a call was not answered exactly once", row.name);
        if (body_ran) {
            require(answer == Answer::success("null"), "the body ran but the call failed", answer.error);
            continue;
        }
        bool names_a_key = false;
        for (std::string_view key : row.keys) {
            std::string prefix = invalid_args_text(key, row.name, "");
            names_a_key = names_a_key || (answer.error.starts_with(prefix) && answer.error.size() > prefix.size());
        }
        require(!answer.ok && names_a_key, "a refused call does not name its argument", answer.error);
    }
    return 0;
}
