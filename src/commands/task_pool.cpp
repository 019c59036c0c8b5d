#include "commands/task_pool.hpp"

#include <thread>

namespace vantrel {

void ThreadPerTaskPool::spawn(std::function<void()> task) { std::thread(std::move(task)).detach(); }

}  // namespace vantrel
