/*
 * Gives every spawned task a detached thread of its own.
 */
#include "commands/task_pool.hpp"

#include "platform/thread.hpp"

namespace vantrel {

void ThreadPerTaskPool::spawn(std::function<void()> task) { platform::start_detached_thread(std::move(task)); }

}  // namespace vantrel
