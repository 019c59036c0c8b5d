#pragma once
// One call of the page as the shell delivers it, and its answer.
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/json.hpp"

namespace vantrel {

// The argument object; `raw_bytes` marks a call that carried a byte
// payload instead of a JSON value (the page never sends one).
struct CallArgs {
    Json value = Json::object();
    bool raw_bytes = false;
};

// Success with the result as compact JSON text, or failure with the error
// text (which the shell hands to the page as a JSON string).
struct Answer {
    bool ok = false;
    std::string json;   // the result, when ok
    std::string error;  // the command error, when not ok

    static Answer success(std::string json_text) { return {true, std::move(json_text), {}}; }
    static Answer failure(std::string text) { return {false, {}, std::move(text)}; }
    bool operator==(const Answer&) const = default;
};

// The answer of a call that ran out of memory. Short enough to be held
// without allocating (std::string's own buffer), so that answering it
// cannot run out of memory again.
inline constexpr std::string_view kOutOfMemory = "Out of memory";

inline Answer out_of_memory_answer() noexcept { return Answer{false, {}, std::string(kOutOfMemory)}; }

// The answer that `work` gives, or "Out of memory" when it runs out: the
// call fails, its memory is given back, and the program goes on.
template <class Work>
Answer unless_out_of_memory(Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        return out_of_memory_answer();
    }
}

// Answers its call exactly once: later sends are dropped. Given the name of
// its command, a reply dropped without an answer still answers, with
// "Command <name> ended without an answer", so that the page never waits
// for ever.
class Reply {
public:
    explicit Reply(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}
    Reply(std::string command, std::function<void(Answer)> deliver)
        : deliver_(std::move(deliver)), command_(std::move(command)) {}
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() {
        if (command_ && !sent())
            send(unless_out_of_memory(
                [this] { return Answer::failure("Command " + *command_ + " ended without an answer"); }));
    }

    // A delivery that runs out of memory (a large answer copied on its way)
    // is made again with "Out of memory", which needs little more. Should
    // even that fail, the call stays unanswered and the program goes on.
    void send(Answer answer) {
        if (sent_.exchange(true)) return;
        try {
            deliver_(std::move(answer));
        } catch (const std::bad_alloc&) {
            try {
                deliver_(out_of_memory_answer());
            } catch (const std::bad_alloc&) {
            }
        }
    }
    bool sent() const { return sent_.load(); }

private:
    std::function<void(Answer)> deliver_;
    std::optional<std::string> command_;  // answered for when dropped
    std::atomic<bool> sent_{false};
};

using ReplyHandle = std::shared_ptr<Reply>;

struct Call {
    std::string name;
    CallArgs args;
    ReplyHandle reply;
};

}  // namespace vantrel
