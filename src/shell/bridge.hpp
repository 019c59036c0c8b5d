#pragma once
// The road of one call from the page: the message it posts, the checks it
// passes, where it goes, and the one answer it gets back. Shell-neutral:
// the web view's implementation hands messages in and answers out.
#include <functional>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "manifest/permission_set.hpp"
#include "support/result.hpp"

namespace vantrel::shell {

struct BridgeRequest {
    std::string name;
    CallArgs args;
};

// The page client's message: {"cmd": <name>, "args": <value>}; args default
// to an empty object.
Result<BridgeRequest> parse_bridge_message(std::string_view text);

// What the page client receives, as JSON text for JSON.parse:
// {"ok":true,"value":<answer>} or {"ok":false,"error":<text>}.
std::string answer_envelope(const Answer& answer);

// A reply that answers exactly once: a second send is dropped, and a reply
// dropped without an answer still answers, with an error naming the command.
ReplyHandle make_reply(std::string command, std::function<void(Answer)> deliver);

// "Command <name> is not implemented by this shell"
std::string not_implemented_text(std::string_view name);

// The shell's own components as the router reaches them.
class ComponentCommands {
public:
    virtual ~ComponentCommands() = default;
    // False when this shell has no such command (or no such component);
    // otherwise the reply is, or will be, answered.
    virtual bool run(std::string_view component, std::string_view command, const CallArgs& args, ReplyHandle reply) = 0;
};

class BridgeRouter {
public:
    using Handler = std::function<bool(Call)>;

    BridgeRouter(const PermissionSet& permissions, ComponentCommands& components, Handler handler)
        : permissions_(permissions), components_(components), handler_(std::move(handler)) {}

    // One message posted by the page of window `window_label`, whose current
    // address is `page_url`. `deliver` receives exactly one answer, on
    // whatever thread finishes the call.
    void receive(std::string_view message, std::string_view window_label, std::string_view page_url,
                 std::function<void(Answer)> deliver) const;

    // Only the application's own pages reach anything. Names shaped
    // "plugin:<component>|<command>" pass the permission set before their
    // component runs; every other name goes to the command handler.
    void route(BridgeRequest request, std::string_view window_label, std::string_view page_url,
               ReplyHandle reply) const;

private:
    const PermissionSet& permissions_;
    ComponentCommands& components_;
    Handler handler_;
};

}  // namespace vantrel::shell
