#pragma once
// Runs work that must not block on a named pipe (FIFO). Should it still be
// waiting after a generous deadline, a writer is opened on the pipe to set it
// free, and the test fails instead of hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace vantrel::test {

template <class Work>
auto without_blocking_on(const std::filesystem::path& fifo, Work work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting on the pipe " << fifo;
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return done.get();
}

}  // namespace vantrel::test
