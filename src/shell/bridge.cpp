/*
 * Carries one page message through to its answer. receive parses the JSON, wraps deliver in a
 * once-only reply named after the command, and hands the request to route. route refuses pages
 * outside the application origin, sends plugin-shaped names through the permission set to the
 * shell's components, and sends every other name to the handler. Each branch that cannot run the
 * command answers the reply itself with a failure.
 */
#include "shell/bridge.hpp"

#include <new>

#include "commands/dispatcher.hpp"
#include "json/json_text.hpp"
#include "shell/app_origin.hpp"

namespace vantrel::shell {

Result<BridgeRequest> parse_bridge_message(std::string_view text) {
    auto parsed = parse_json_value(text);
    if (!parsed) return fail("the bridge message is not JSON: " + parsed.error());
    Json& message = *parsed;
    if (!message.is_object()) return fail("the bridge message is not a JSON object");
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return fail("the bridge message names no command");
    BridgeRequest request;
    request.name = cmd->get<std::string>();
    // A missing or null args leaves request.args at its default; any other JSON value, object or
    // not, is kept as given.
    if (auto args = message.find("args"); args != message.end() && !args->is_null())
        request.args.value = std::move(*args);
    return request;
}

std::string answer_envelope(const Answer& answer) {
    // answer.json is inserted as raw JSON text, with an empty one becoming null, while the error
    // goes through json_string_literal so that quotes in it cannot break the envelope.
    if (answer.ok) return "{\"ok\":true,\"value\":" + (answer.json.empty() ? std::string("null") : answer.json) + "}";
    return "{\"ok\":false,\"error\":" + json_string_literal(answer.error) + "}";
}

ReplyHandle make_reply(std::string command, std::function<void(Answer)> deliver) {
    return std::make_shared<Reply>(std::move(command), std::move(deliver));
}

std::string not_implemented_text(std::string_view name) {
    return "Command " + std::string(name) + " is not implemented by this shell";
}

void BridgeRouter::receive(std::string_view message, std::string_view window_label, std::string_view page_url,
                           std::function<void(Answer)> deliver) const {
    // A call that runs out of memory on its way (its message read as JSON,
    // a component) is answered so, and the program goes on; commands answer
    // so themselves (Dispatcher).
    ReplyHandle reply;
    try {
        auto request = parse_bridge_message(message);
        if (!request) {
            // A message that does not parse still gets exactly one answer, under the placeholder
            // name.
            make_reply("(unnamed)", std::move(deliver))->send(Answer::failure(request.error()));
            return;
        }
        reply = make_reply(request->name, std::move(deliver));
        route(std::move(request).value(), window_label, page_url, reply);
    } catch (const std::bad_alloc&) {
        // Once the reply exists, the out-of-memory answer must go through it to keep to a single
        // answer; before that, deliver is called directly, and only when it still holds a target.
        if (reply) {
            reply->send(out_of_memory_answer());
        } else if (deliver) {
            deliver(out_of_memory_answer());
        }
    }
}

void BridgeRouter::route(BridgeRequest request, std::string_view window_label, std::string_view page_url,
                         ReplyHandle reply) const {
    const bool local = is_app_url(page_url);
    // A foreign page reaches nothing, the program's own commands included.
    if (!local) return reply->send(Answer::failure(acl_refusal_text(request.name)));

    if (request.name.starts_with("plugin:")) {
        if (!command_allowed(permissions_, request.name, window_label, local))
            return reply->send(Answer::failure(acl_refusal_text(request.name)));
        // An unsplittable name and a component whose run reports false both answer as not
        // implemented.
        auto name = split_shell_command(request.name);
        if (!name || !components_.run(name->component, name->command, request.args, reply))
            reply->send(Answer::failure(not_implemented_text(request.name)));
        return;
    }
    // The name is copied first because request.name is moved into the Call and is still needed for
    // the not-found text.
    std::string name = request.name;
    if (!handler_ || !handler_(Call{std::move(request.name), std::move(request.args), reply}))
        reply->send(Answer::failure(command_not_found_text(name)));
}

}  // namespace vantrel::shell
