#pragma once
// A thread with a stack size of our choosing, run to its end.
#include <cstddef>
#include <functional>
#include <string>

namespace vantrel::platform {

enum class ThreadFailure { none, create, join };

struct ThreadOutcome {
    ThreadFailure failure = ThreadFailure::none;
    std::string error;  // the system's text, "<message> (os error <code>)"
    bool ok() const { return failure == ThreadFailure::none; }
};

// Runs `body` on a new thread whose stack is `stack_bytes` long and waits
// until it has ended. `body` must not throw.
ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace vantrel::platform
