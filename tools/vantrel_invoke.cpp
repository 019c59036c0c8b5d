// vantrel-invoke: the real dispatcher without a window.
//
// Reads one JSON object per line, {"cmd": NAME, "args": OBJECT}, runs each
// call to its end in order and writes one line per call: {"ok": ANSWER} or
// {"error": TEXT}. Its initial workspace comes from its own command line and
// working directory, by the application's rule. Lines end with a line feed
// on every platform.
//
// VANTREL_INVOKE_HOME, when set, is its home folder in place of the user's
// (on Windows no other variable moves it), so that tests and explorers need
// not touch the real one. The application has no such variable.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "commands/initial_workspace.hpp"
#include "json/json.hpp"
#include "json/json_text.hpp"
#include "platform/home_folder.hpp"
#include "platform/paths.hpp"
#include "support/host.hpp"

using namespace vantrel;

namespace {

// The answer to one request line; the tool's own refusals are failures too.
Answer answer_line(const Dispatcher& dispatcher, const std::string& line) {
    auto parsed = parse_json_value(line);
    if (!parsed) return Answer::failure("request line is not JSON: " + parsed.error());
    Json& request = *parsed;
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) return Answer::failure("request line needs a string \"cmd\"");

    Call call;
    call.name = cmd->get<std::string>();
    // Moved, not copied: a copy walks the whole value.
    if (auto args = request.find("args"); args != request.end()) call.args.value = std::move(*args);
    std::promise<Answer> answered;
    auto result = answered.get_future();
    call.reply = std::make_shared<Reply>([&answered](Answer a) { answered.set_value(std::move(a)); });
    std::string name = call.name;
    if (!dispatcher.dispatch(std::move(call))) return Answer::failure(command_not_found_text(name));
    return result.get();
}

// Written in pieces, so that a large answer is not copied once more; a line
// that runs out of memory on its way out says so instead.
void write_answer(const Answer& answer) {
    if (answer.ok) {
        std::cout << "{\"ok\":" << answer.json << "}\n";
    } else {
        std::string error;
        try {
            error = json_string_literal(answer.error);
        } catch (const std::bad_alloc&) {
            error.assign("\"").append(kOutOfMemory).append("\"");  // short: held without allocating
        }
        std::cout << "{\"error\":" << error << "}\n";
    }
    std::cout << std::flush;
}

std::optional<std::filesystem::path> home_variable() {
#ifdef _WIN32
    if (const wchar_t* value = _wgetenv(L"VANTREL_INVOKE_HOME")) return std::filesystem::path(value);
#else
    if (const char* value = std::getenv("VANTREL_INVOKE_HOME")) return std::filesystem::path(value);
#endif
    return std::nullopt;
}

int run(const std::vector<std::string>& arguments) {
    if (auto home = home_variable()) platform::set_home_folder_lookup([home] { return home; });
    InitialWorkspace initial(resolve_initial_workspace(gather_startup_facts(arguments), host_flavor));
    ThreadPerTaskPool pool;
    Dispatcher dispatcher(CommandEnv{&initial}, pool);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.ends_with('\r')) line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // A request that runs out of memory (reading its line as JSON, or in
        // its command) is answered so, and the next one is read.
        write_answer(unless_out_of_memory([&] { return answer_line(dispatcher, line); }));
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-8, from the UTF-16 command line.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::path_to_utf8_lossy(std::filesystem::path(argv[i])));
    return run(arguments);
}
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv, argv + argc)); }
#endif
