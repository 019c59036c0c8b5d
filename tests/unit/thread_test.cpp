/*
 * Checks that run_on_thread_with_stack runs its body to the end on a thread other than the
 * caller's, with a stack of at least the requested size. It also checks that an impossible size
 * gives a create failure whose text carries an OS error code, and that the body never runs.
 */
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <thread>

using namespace vantrel;

TEST(ThreadWithStack, RunsTheBodyToItsEndOnAThreadWithThatStack) {
    std::thread::id body_thread;
    std::size_t stack = 0;
    auto outcome = platform::run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        body_thread = std::this_thread::get_id();
#ifdef _WIN32
        ULONG_PTR low = 0, high = 0;
        GetCurrentThreadStackLimits(&low, &high);
        stack = high - low;
#else
        pthread_attr_t attr;
        // If this query fails, stack stays 0, so the size check below fails instead of passing
        // unnoticed.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
#endif
    });
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_NE(body_thread, std::this_thread::get_id());
    EXPECT_GE(stack, std::size_t{8 * 1024 * 1024});
}

TEST(ThreadWithStack, ReportsTheSystemErrorWhenTheThreadCannotBeCreated) {
    bool ran = false;
    // No system gives a thread a stack of 2^46 bytes.
    auto outcome = platform::run_on_thread_with_stack(std::size_t{1} << 46, [&] { ran = true; });
    EXPECT_EQ(outcome.failure, platform::ThreadFailure::create);
    EXPECT_FALSE(ran);
    EXPECT_NE(outcome.error.find("(os error "), std::string::npos) << outcome.error;
}
