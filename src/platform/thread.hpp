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

// Starts `body` on a new thread that nobody waits for, and returns at once.
// Throws std::system_error when no thread can be started. On Windows the
// thread is the system's own (CreateThread): under wine, threads started
// through the C++ library's winpthreads now and then never run.
void start_detached_thread(std::function<void()> body);

}  // namespace vantrel::platform
