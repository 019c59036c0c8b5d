#pragma once
// Where asynchronous commands do their blocking work. It grows with demand:
// each task gets a thread of its own, so no slow child process delays
// another command.
#include <functional>

namespace vantrel {

class TaskPool {
public:
    virtual ~TaskPool() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

class ThreadPerTaskPool final : public TaskPool {
public:
    // Threads are detached: closing the window ends the program even while a
    // task still waits for its child.
    void spawn(std::function<void()> task) override;
};

}  // namespace vantrel
