#include "app/start_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/window_setup.hpp"
#include "commands/dispatcher.hpp"
#include "commands/initial_workspace.hpp"
#include "manifest/asset_table.hpp"
#include "manifest/context.hpp"
#include "platform/process.hpp"
#include "platform/thread.hpp"
#include "shell/shell.hpp"
#include "support/host.hpp"

namespace vantrel {

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The command handler: the program's own commands, through the dispatcher.
bool dispatch_command(Call call, shell::AppHandle& app) {
    static ThreadPerTaskPool pool;
    Dispatcher dispatcher(CommandEnv{app.state().get<InitialWorkspace>()}, pool);
    return dispatcher.dispatch(std::move(call));
}

Context build_context_on_its_own_thread() {
    std::optional<Result<Context>> built;
    auto outcome = platform::run_on_thread_with_stack(
        kContextStackBytes, [&built] { built.emplace(build_app_context(embedded_asset_table())); });
    if (outcome.failure == platform::ThreadFailure::create)
        fatal("unable to create thread with 8MiB stack: " + outcome.error);
    if (outcome.failure == platform::ThreadFailure::join)
        fatal("failed to wait for the context thread: " + outcome.error);
    if (!built || !built->ok()) fatal("failed to build the application context: " + (built ? built->error() : ""));
    return std::move(*built).value();
}

}  // namespace

void start_app(int argc, char** argv) {
    // Read before the shell starts: GTK removes the options it knows.
    std::vector<std::string> arguments(argv, argv + argc);
    std::string initial = resolve_initial_workspace(gather_startup_facts(arguments), host_flavor);

    shell::Builder builder = shell::Builder::with_defaults();
    builder.manage<InitialWorkspace>(std::move(initial))
        .component(shell::dialog_component())
        .component(shell::opener_component())
        .component(shell::file_component())
        .setup([](shell::AppHandle& app) { return size_main_window(app); })
        .invoke_handler(dispatch_command);

    Context context = build_context_on_its_own_thread();

    auto app = shell::build_app(std::move(builder), std::move(context));
    if (!app) fatal("error while running application: " + app.error());

    int code = (*app)->run([](shell::AppHandle&, shell::RunEvent) {});
    // Engine probes still running end now, with what they started; a
    // cache-clearing run goes on to its end, its output read to nowhere.
    platform::end_children_at_program_end();
    // Asynchronous commands may still be waiting for their children on
    // detached threads: end here, without tearing anything down under them.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace vantrel
