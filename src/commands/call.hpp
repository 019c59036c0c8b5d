#pragma once
// One call of the page as the shell delivers it, and its answer.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
        if (command_) send(Answer::failure("Command " + *command_ + " ended without an answer"));
    }

    void send(Answer answer) {
        if (sent_.exchange(true)) return;
        deliver_(std::move(answer));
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
