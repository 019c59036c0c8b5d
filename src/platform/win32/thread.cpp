#include <windows.h>

#include <system_error>

#include "platform/thread.hpp"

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

}  // namespace

ThreadOutcome run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
    HANDLE thread = CreateThread(nullptr, stack_bytes, trampoline, const_cast<std::function<void()>*>(&body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return {ThreadFailure::create, os_error(GetLastError())};
    ThreadOutcome outcome;
    if (WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0) outcome = {ThreadFailure::join, os_error(GetLastError())};
    CloseHandle(thread);
    return outcome;
}

}  // namespace vantrel::platform
