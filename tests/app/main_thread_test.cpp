/*
 * Tests run_on_main_thread, which hands work to the thread running the GLib main loop. A call from
 * another thread must be queued and run there exactly once, and a call already on that thread must
 * run before the call returns.
 */
#include "shell_gtk/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

using namespace vantrel::shell::gtk;

// Answers of asynchronous commands finish on worker threads; they must reach
// the web view on the thread that runs the main loop.
TEST(MainThread, WorkFromAWorkerRunsOnTheLoopsThread) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const std::thread::id main_id = std::this_thread::get_id();
    std::thread::id ran_on;
    int runs = 0;
    std::thread worker;
    // The worker starts from an idle callback, so the loop is already running when
    // run_on_main_thread is called. The std::function lives on the heap and is freed by the
    // destroy notify after the callback returns G_SOURCE_REMOVE.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>([&] {
            worker = std::thread([&] {
                run_on_main_thread([&] {
                    ran_on = std::this_thread::get_id();
                    ++runs;
                    // Quitting from the queued work is what ends g_main_loop_run, so if the work
                    // never runs, the test hangs instead of failing.
                    g_main_loop_quit(loop);
                });
            });
        }),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_main_loop_run(loop);
    // The worker must be joined before the std::thread is destroyed, since destroying a joinable
    // std::thread calls std::terminate.
    worker.join();
    g_main_loop_unref(loop);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran_on, main_id);
}

TEST(MainThread, WorkFromTheLoopsOwnThreadRunsAtOnce) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    bool ran_inside = false;
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* flag = static_cast<bool*>(data);
            bool done = false;
            // done is read straight after the call, so it is true only if run_on_main_thread ran
            // the work synchronously on the loop's thread.
            run_on_main_thread([&done] { done = true; });
            *flag = done;
            return G_SOURCE_REMOVE;
        },
        &ran_inside);
    // The timeout only ends the loop, giving the idle callback 50 ms to run first.
    g_timeout_add(
        50,
        [](gpointer l) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    EXPECT_TRUE(ran_inside);
}
