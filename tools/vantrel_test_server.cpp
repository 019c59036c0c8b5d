// vantrel-test-server: the page and the real back end in an ordinary browser,
// for the browser tests.
//
//   vantrel-test-server [WORKSPACE]
//
// Listens on 127.0.0.1 on a free port and prints its address as the first
// line of standard output. It serves the embedded assets by the shell's
// rules, and gives the page the shell's own page scripts over a stand-in for
// WebKit's message handler that posts each call here, where the shell's
// bridge router (permission set included) hands it to the real dispatcher.
// The shell's dialogs and window title are played by this server: a test
// queues the answers of pickers and confirmation boxes and reads back the
// title and the messages shown. It ends when its standard input closes, so
// it never outlives the test that started it. It answers only its own page:
// requests naming another host or coming from another origin are refused.
//
// Any local process can reach 127.0.0.1, so each run makes a random token
// that every request must carry: the first printed line is the start page's
// address with `?token=...`; that request sets a cookie the page's own
// loads carry, and the injected client sends the token in the
// X-Vantrel-Token header, which the calls and the test's controls require.
// No page may frame this one.
#include <httplib.h>

#include <cstdio>
#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/dispatcher.hpp"
#include "commands/initial_workspace.hpp"
#include "json/json_text.hpp"
#include "manifest/context.hpp"
#include "shell/app_origin.hpp"
#include "shell/bridge.hpp"
#include "shell/component_args.hpp"
#include "shell/page_scripts.hpp"
#include "support/host.hpp"

using namespace vantrel;
using namespace vantrel::shell;

namespace {

constexpr std::string_view kTestPrefix = "/__vantrel_test__/";
constexpr const char* kTokenHeader = "X-Vantrel-Token";
constexpr std::string_view kTokenCookie = "vantrel_token=";

// 128 random bits as 32 hexadecimal digits.
std::string make_token() {
    std::random_device source;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
        token += word;
    }
    return token;
}

// Compares without stopping at the first difference.
bool same_token(std::string_view given, std::string_view token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

std::string cookie_token(const std::string& cookies) {
    for (std::size_t at = 0; at < cookies.size();) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos) end = cookies.size();
        std::string_view pair = std::string_view(cookies).substr(at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        if (pair.starts_with(kTokenCookie)) return std::string(pair.substr(kTokenCookie.size()));
        at = end + 1;
    }
    return {};
}

// WebKit's message handler as the shell's bridge script expects it: a post
// answers with the envelope text, or fails when the server cannot be reached.
// TOKEN is replaced by the run's token.
constexpr std::string_view kMessageHandlerShim = R"JS(
(function () {
  'use strict';
  var token = 'TOKEN';
  var post = function (text) {
    var init = { method: 'POST', body: text, headers: { 'X-Vantrel-Token': token } };
    return fetch('/__vantrel_test__/invoke', init).then(function (response) {
      if (!response.ok) throw new Error('test server answered ' + response.status);
      return response.text();
    });
  };
  window.webkit = { messageHandlers: { vantrel: { postMessage: post } } };
})();
)JS";

// What the shell's dialogs and window show, and the answers the test queued.
struct StandIn {
    std::mutex lock;
    std::string title;
    Json messages = Json::array();     // texts of message boxes
    Json confirms = Json::array();     // texts of confirmation boxes
    Json pickers = Json::array();      // options of each picker
    Json opened = Json::array();       // addresses given to the system
    std::deque<Json> picker_answers;   // default: cancelled (null)
    std::deque<bool> confirm_answers;  // default: Cancel (false)
};

class StandInComponents final : public ComponentCommands {
public:
    explicit StandInComponents(StandIn& state) : state_(state) {}

    bool run(std::string_view component, std::string_view command, const CallArgs& args, ReplyHandle reply) override {
        if (component == "dialog") return dialog(command, args, reply);
        if (component == "window" && command == "set_title") return set_title(command, args, reply);
        if (component == "shell" && command == "open") return open(command, args, reply);
        return false;
    }

private:
    bool dialog(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        if (command == "message" || command == "confirm" || command == "ask") {
            auto box = read_message_box_args(command, args);
            if (!box) return refuse(reply, box.error());
            std::lock_guard guard(state_.lock);
            if (command == "message") {
                state_.messages.push_back(box->message);
                reply->send(Answer::success("null"));
                return true;
            }
            state_.confirms.push_back(box->message);
            bool yes = !state_.confirm_answers.empty() && state_.confirm_answers.front();
            if (!state_.confirm_answers.empty()) state_.confirm_answers.pop_front();
            reply->send(Answer::success(yes ? "true" : "false"));
            return true;
        }
        if (command == "open" || command == "save") {
            auto options = read_file_dialog_options(command, args);
            if (!options) return refuse(reply, options.error());
            std::lock_guard guard(state_.lock);
            state_.pickers.push_back(args.value.value("options", Json::object()));
            Json answer = nullptr;
            if (!state_.picker_answers.empty()) {
                answer = state_.picker_answers.front();
                state_.picker_answers.pop_front();
            }
            reply->send(Answer::success(dump_compact(answer)));
            return true;
        }
        return false;
    }

    bool set_title(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        auto label = read_string_arg(command, "label", args);
        if (!label) return refuse(reply, label.error());
        auto value = read_string_arg(command, "value", args);
        if (!value) return refuse(reply, value.error());
        if (*label != "main") return refuse(reply, "Window " + *label + " not found");
        std::lock_guard guard(state_.lock);
        state_.title = *value;
        reply->send(Answer::success("null"));
        return true;
    }

    bool open(std::string_view command, const CallArgs& args, const ReplyHandle& reply) {
        auto path = read_string_arg(command, "path", args);
        if (!path) return refuse(reply, path.error());
        std::lock_guard guard(state_.lock);
        state_.opened.push_back(*path);
        reply->send(Answer::success("null"));
        return true;
    }

    static bool refuse(const ReplyHandle& reply, const std::string& text) {
        reply->send(Answer::failure(text));
        return true;
    }

    StandIn& state_;
};

std::string client_script(const std::string& token) {
    std::string script(kMessageHandlerShim);
    script.replace(script.find("TOKEN"), 5, token);
    for (std::string_view part : {bridge_script(), dialog_script(), open_links_script()}) {
        script += '\n';
        script += part;
    }
    return script;
}

// The start page gets the client before any of its own scripts.
std::string with_client(std::string html) {
    const std::string tag = "<script src=\"/__vantrel_test__/client.js\"></script>";
    auto head = html.find("<head>");
    if (head == std::string::npos) return tag + html;
    html.insert(head + 6, tag);
    return html;
}

void serve_asset(const AssetTable& assets, const httplib::Request& request, httplib::Response& response) {
    const EmbeddedAsset* asset = resolve_asset(assets, request.path);
    if (asset == nullptr) {
        response.status = 404;
        return;
    }
    auto body = unpack_asset(*asset);
    if (!body) {
        response.status = 500;
        response.set_content(body.error(), "text/plain");
        return;
    }
    std::string content = asset->key == "/index.html" ? with_client(std::move(body).value()) : std::move(body).value();
    response.set_header("Cache-Control", "no-store");
    response.set_content(content, std::string(mime_type_for(asset->key)));
}

// Queued answers: {"pickers": [...], "confirms": [true, false, ...]}.
std::string queue_answers(StandIn& state, const std::string& body) {
    auto parsed = parse_json_value(body);
    if (!parsed || !parsed->is_object()) return "the answers are not a JSON object";
    Json& request = *parsed;
    std::lock_guard guard(state.lock);
    if (auto pickers = request.find("pickers"); pickers != request.end() && pickers->is_array())
        for (Json& answer : *pickers) state.picker_answers.push_back(std::move(answer));
    if (auto confirms = request.find("confirms"); confirms != request.end() && confirms->is_array())
        for (const Json& answer : *confirms) state.confirm_answers.push_back(answer.is_boolean() && answer.get<bool>());
    return {};
}

std::string state_json(StandIn& state) {
    std::lock_guard guard(state.lock);
    Json out = Json::object();
    out["title"] = state.title;
    out["messages"] = state.messages;
    out["confirms"] = state.confirms;
    out["pickers"] = state.pickers;
    out["opened"] = state.opened;
    return dump_compact(out);
}

}  // namespace

int main(int argc, char** argv) {
    auto context = build_app_context(embedded_asset_table());
    if (!context) {
        std::cerr << context.error() << '\n';
        return 1;
    }
    std::vector<std::string> arguments(argv, argv + argc);
    InitialWorkspace initial(resolve_initial_workspace(gather_startup_facts(arguments), host_flavor));
    ThreadPerTaskPool pool;
    Dispatcher dispatcher(CommandEnv{&initial}, pool);

    StandIn state;
    for (const WindowConfig& window : context->config.windows)
        if (window.label == "main") state.title = window.title;
    StandInComponents components(state);
    BridgeRouter router(context->permissions, components,
                        [&dispatcher](Call call) { return dispatcher.dispatch(std::move(call)); });
    const std::string page_url = app_url("index.html");
    const std::string token = make_token();
    const std::string client = client_script(token);

    // The shell delivers the page's calls one at a time on its main thread;
    // so does this server. Asynchronous commands answer later from the pool.
    std::mutex delivery;

    // Known once the port is bound, before the first request is read.
    std::string own_host;
    std::string own_origin;

    httplib::Server server;
    server.set_default_headers({{"Content-Security-Policy", "frame-ancestors 'none'"}, {"X-Frame-Options", "DENY"}});
    // Other sites open in a browser must not reach the back end through this
    // server: a foreign Host (DNS rebinding) or a foreign Origin is refused,
    // and a call needs the page's own Origin. Nothing is answered without
    // the run's token; the calls and the controls need it in the header.
    server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
        std::string origin = request.get_header_value("Origin");
        const bool call = request.path == "/__vantrel_test__/invoke";
        bool foreign = request.get_header_value("Host") != own_host || (!origin.empty() && origin != own_origin) ||
                       (call && origin != own_origin);
        const bool control =
            call || request.path == "/__vantrel_test__/answers" || request.path == "/__vantrel_test__/state";
        const bool query_token = request.has_param("token") && same_token(request.get_param_value("token"), token);
        const bool carries_token =
            same_token(request.get_header_value(kTokenHeader), token) ||
            (!control && (query_token || same_token(cookie_token(request.get_header_value("Cookie")), token)));
        if (!foreign && carries_token) {
            if (query_token)
                response.set_header("Set-Cookie",
                                    std::string(kTokenCookie) + token + "; Path=/; HttpOnly; SameSite=Strict");
            return httplib::Server::HandlerResponse::Unhandled;
        }
        response.status = 403;
        response.set_content(foreign ? "refused: not the page of this server" : "refused: no valid token",
                             "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Post("/__vantrel_test__/invoke", [&](const httplib::Request& request, httplib::Response& response) {
        std::promise<Answer> answered;
        auto answer = answered.get_future();
        {
            std::lock_guard guard(delivery);
            router.receive(request.body, "main", page_url, [&answered](Answer a) { answered.set_value(std::move(a)); });
        }
        response.set_content(answer_envelope(answer.get()), "application/json");
    });
    server.Get("/__vantrel_test__/client.js", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(client, "text/javascript");
    });
    server.Post("/__vantrel_test__/answers", [&](const httplib::Request& request, httplib::Response& response) {
        std::string problem = queue_answers(state, request.body);
        response.status = problem.empty() ? 204 : 400;
        if (!problem.empty()) response.set_content(problem, "text/plain");
    });
    server.Get("/__vantrel_test__/state", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(state_json(state), "application/json");
    });
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.path.starts_with(kTestPrefix)) {
            response.status = 404;
            return;
        }
        serve_asset(*context->assets, request, response);
    });

    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    own_host = "127.0.0.1:" + std::to_string(port);
    own_origin = "http://" + own_host;
    std::cout << own_origin << "/?token=" << token << std::endl;

    std::thread watch([&server] {
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        server.stop();
    });
    server.listen_after_bind();
    watch.detach();  // standard input is closed or the server failed; either way the process ends
    return 0;
}
