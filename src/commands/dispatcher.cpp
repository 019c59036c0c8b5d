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
    if (row->mode == RunMode::sync) {
        call.reply->send(row->run(env_, call.args));
        return true;
    }
    try {
        pool_.spawn([run = row->run, env = env_, args = std::move(call.args), reply = call.reply] {
            reply->send(run(env, args));
        });
    } catch (const std::exception& e) {
        // No thread for the task: the call still gets its one answer.
        if (row->answer_when_task_fails) {
            call.reply->send(Answer::success(*row->answer_when_task_fails));
        } else {
            call.reply->send(Answer::failure(std::string("the task could not be started: ") + e.what()));
        }
    }
    return true;
}

}  // namespace vantrel
