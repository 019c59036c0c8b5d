/*
 * Runs a body on a new thread with a chosen stack size and waits for it to finish, reporting a
 * failed create or join with the system's text and code. It also starts detached threads.
 */
#include "platform/thread.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace vantrel::platform {

namespace {

void* trampoline(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return nullptr;
}

std::string os_error(int code) {
    return std::error_code(code, std::generic_category()).message() + " (os error " + std::to_string(code) + ")";
}

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return {ThreadFailure::create, os_error(rc)};
    // pthread functions return their error code; errno is not set.
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread{};
    // When setting the stack size fails, no thread is created, but the attribute is still
    // destroyed below.
    if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    if (rc != 0) return {ThreadFailure::create, os_error(rc)};
    if (int join = pthread_join(thread, nullptr); join != 0) return {ThreadFailure::join, os_error(join)};
    return {};
}

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace vantrel::platform
