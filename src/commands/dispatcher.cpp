#include "commands/dispatcher.hpp"

namespace vantrel {

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool Dispatcher::dispatch(Call call) const {
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : table_) {
        if (candidate.name == call.name) {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr) return false;
    // Every command's arguments are read and its body run inside
    // unless_out_of_memory: one that runs out answers so, and the program
    // goes on. Its argument value, which may be most of what memory holds,
    // is then released without needing more (release_json).
    if (row->mode == RunMode::sync) {
        call.reply->send(unless_out_of_memory([&] { return row->run(env_, call.args); }));
        release_json(call.args.value);
        return true;
    }
    try {
        pool_.spawn([run = row->run, env = env_, args = std::move(call.args), reply = call.reply]() mutable {
            reply->send(unless_out_of_memory([&] { return run(env, args); }));
            release_json(args.value);
        });
    } catch (const std::exception& e) {
        // No thread for the task: the call still gets its one answer.
        const bool out_of_memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
        call.reply->send(unless_out_of_memory([&] {
            if (row->answer_when_task_fails) return Answer::success(*row->answer_when_task_fails);
            if (out_of_memory) return out_of_memory_answer();
            return Answer::failure(std::string("the task could not be started: ") + e.what());
        }));
    }
    return true;
}

}  // namespace vantrel
