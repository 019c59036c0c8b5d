#pragma once
// The command handler: matches a call's name against the command table,
// runs synchronous commands where the call was delivered and asynchronous
// ones on the task pool, and answers each call once.
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_row.hpp"
#include "commands/task_pool.hpp"

namespace vantrel {

// The seventeen commands, in one table.
const std::vector<CommandRow>& command_table();

// "Command <name> not found": what the shell answers for an unhandled call.
std::string command_not_found_text(std::string_view name);

class Dispatcher {
public:
    Dispatcher(CommandEnv env, TaskPool& pool, const std::vector<CommandRow>& table = command_table())
        : env_(env), pool_(pool), table_(table) {}

    // True when the name is a command: the call has been answered or handed
    // to a task that will answer it. False otherwise, with nothing read and
    // nothing answered.
    bool dispatch(Call call) const;

private:
    CommandEnv env_;
    TaskPool& pool_;
    const std::vector<CommandRow>& table_;
};

}  // namespace vantrel
