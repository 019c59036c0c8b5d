/*
 * Runs a function on a new Windows thread, either waiting for it with a chosen stack reservation
 * or detached. The waiting form lends the caller's function by pointer, which stays valid because
 * the call blocks until the thread ends; the detached form hands the thread a heap copy that the
 * thread deletes itself.
 */
#include "platform/thread.hpp"

#include <windows.h>

#include <memory>
#include <system_error>

namespace vantrel::platform {

namespace {

DWORD WINAPI trampoline(LPVOID body) {
    (*static_cast<const std::function<void()>*>(body))();
    return 0;
}

std::string os_error(DWORD code) {
    return std::error_code(static_cast<int>(code), std::system_category()).message() + " (os error " +
           std::to_string(code) + ")";
}

DWORD WINAPI run_and_delete(LPVOID body) {
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return 0;
}

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
    // STACK_SIZE_PARAM_IS_A_RESERVATION makes stack_bytes the reserved size, not the committed
    // one.
    HANDLE thread = CreateThread(nullptr, stack_bytes, trampoline, const_cast<std::function<void()>*>(&body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return {ThreadFailure::create, os_error(GetLastError())};
    ThreadOutcome outcome;
    if (WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0)
        outcome = {ThreadFailure::join, os_error(GetLastError())};
    CloseHandle(thread);
    return outcome;
}

void start_detached_thread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    HANDLE thread = CreateThread(nullptr, 0, run_and_delete, owned.get(), 0, nullptr);
    if (thread == nullptr) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    // Released only once CreateThread has succeeded; on failure the unique_ptr frees the copy as
    // the exception leaves.
    owned.release();  // the thread deletes it
    CloseHandle(thread);
}

}  // namespace vantrel::platform
