// vantrel-invoke: the real dispatcher without a window.
//
// Reads one JSON object per line, {"cmd": NAME, "args": OBJECT}, runs each
// call to its end in order and writes one line per call: {"ok": ANSWER} or
// {"error": TEXT}. Its initial workspace comes from its own command line and
// working directory, by the application's rule.
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "app/initial_workspace.hpp"
#include "commands/dispatcher.hpp"
#include "json/json_text.hpp"

using namespace vantrel;

namespace {

std::string error_line(const std::string& text) { return "{\"error\":" + json_string_literal(text) + "}"; }

std::string run_line(const Dispatcher& dispatcher, const std::string& line) {
    auto parsed = parse_json_value(line);
    if (!parsed) return error_line("request line is not JSON: " + parsed.error());
    Json& request = *parsed;
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) return error_line("request line needs a string \"cmd\"");

    Call call;
    call.name = cmd->get<std::string>();
    // Moved, not copied: a copy walks the whole value.
    if (auto args = request.find("args"); args != request.end()) call.args.value = std::move(*args);
    std::promise<Answer> answered;
    auto result = answered.get_future();
    call.reply = std::make_shared<Reply>([&answered](Answer a) { answered.set_value(std::move(a)); });
    std::string name = call.name;
    if (!dispatcher.dispatch(std::move(call))) return error_line(command_not_found_text(name));
    Answer answer = result.get();
    return answer.ok ? "{\"ok\":" + answer.json + "}" : error_line(answer.error);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    InitialWorkspace initial(resolve_initial_workspace(gather_startup_facts(arguments), host_flavor));
    ThreadPerTaskPool pool;
    Dispatcher dispatcher(CommandEnv{&initial}, pool);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << run_line(dispatcher, line) << '\n' << std::flush;
    }
    return 0;
}
