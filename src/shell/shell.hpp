#pragma once
// What the application needs of a desktop web-view shell, and no more:
// managed state, the components it registers, a setup step, a command
// handler, building from the context, and the event loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "commands/call.hpp"
#include "manifest/context.hpp"
#include "shell/window.hpp"
#include "support/result.hpp"

namespace vantrel::shell {

// A component of the shell that start-up registers: its name (the
// component part of "plugin:<name>|<command>") and the script it adds to
// every page the window loads, before the page's own scripts.
struct ComponentRegistration {
    std::string name;
    std::string_view page_script;  // empty: none
};

// Native boxes and pickers; routes the page's alert and confirm to them.
ComponentRegistration dialog_component();
// Opens addresses with the system's handler; its script sends clicked
// external links (target "_blank") there instead of into the window.
ComponentRegistration opener_component();
// File access within scopes; no page script.
ComponentRegistration file_component();

// Values the application keeps for its lifetime, one per type.
class StateStore {
public:
    // False, with nothing changed, when a T is already managed.
    template <class T, class... Args>
    bool manage(Args&&... args) {
        auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
        if (inserted) it->second = std::make_shared<const T>(std::forward<Args>(args)...);
        return inserted;
    }
    template <class T>
    const T* get() const {
        auto it = values_.find(std::type_index(typeid(T)));
        return it == values_.end() ? nullptr : static_cast<const T*>(it->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<const void>> values_;
};

class AppHandle : public WindowRegistry {
public:
    virtual const StateStore& state() const = 0;
    virtual const Context& context() const = 0;
    // Ends the event loop; run() returns `code`.
    virtual void exit(int code) = 0;
};

using SetupStep = std::function<Status(AppHandle&)>;
// True when the handler took the call (and will answer it).
using CommandHandler = std::function<bool(Call, AppHandle&)>;

enum class RunEvent { ready, exit_requested, exit };
using EventCallback = std::function<void(AppHandle&, RunEvent)>;

class App {
public:
    virtual ~App() = default;
    // Creates the manifest's windows, runs the setup step once, serves the
    // page and delivers its calls until the loop ends; the loop's code.
    virtual int run(EventCallback on_event) = 0;
};

struct Builder {
    StateStore state;
    std::vector<ComponentRegistration> components;
    SetupStep setup_step;
    CommandHandler command_handler;

    static Builder with_defaults() { return Builder{}; }

    template <class T, class... Args>
    Builder& manage(Args&&... args) {
        state.manage<T>(std::forward<Args>(args)...);
        return *this;
    }
    Builder& component(ComponentRegistration registration) {
        components.push_back(std::move(registration));
        return *this;
    }
    Builder& setup(SetupStep step) {
        setup_step = std::move(step);
        return *this;
    }
    Builder& invoke_handler(CommandHandler handler) {
        command_handler = std::move(handler);
        return *this;
    }
};

// Builds the application on this desktop's shell. Fails when the shell
// cannot start (no display, among others).
Result<std::unique_ptr<App>> build_app(Builder builder, Context context);

}  // namespace vantrel::shell
