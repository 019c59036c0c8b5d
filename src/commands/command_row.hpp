#pragma once
// One row of the command table: a name, how it runs, its argument keys in
// reading order and its body. The body's parameter types say how each
// argument is read; its result type says how the answer is written. Bodies
// are plain functions and never see JSON.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/answer_json.hpp"
#include "commands/arguments.hpp"
#include "commands/call.hpp"

namespace vantrel {

class InitialWorkspace;

// What a body may need beyond its arguments.
struct CommandEnv {
    const InitialWorkspace* initial_workspace = nullptr;
};

enum class RunMode { sync, async };

struct CommandRow {
    std::string_view name;
    RunMode mode;
    std::vector<std::string_view> keys;
    std::function<Answer(const CommandEnv&, const CallArgs&)> run;
    // An asynchronous command that never fails answers this result when its
    // task cannot even be started.
    std::optional<std::string> answer_when_task_fails = std::nullopt;
};

// How an argument of type T is read. Record types specialise it.
template <class T>
struct ArgReader;

template <>
struct ArgReader<std::string> {
    static Result<std::string> read(std::string_view command, std::string_view key, const CallArgs& args) {
        return read_string_arg(command, key, args);
    }
};

template <>
struct ArgReader<bool> {
    static Result<bool> read(std::string_view command, std::string_view key, const CallArgs& args) {
        return read_bool_arg(command, key, args);
    }
};

namespace detail {

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class T>
Answer to_answer(T&& value) {
    using V = std::decay_t<T>;
    if constexpr (IsResult<V>::value) {
        if (!value.ok()) return Answer::failure(value.error());
        return Answer::success(answer_json(value.value()));
    } else {
        return Answer::success(answer_json(value));
    }
}

template <class T>
bool read_into(std::string_view command, std::string_view key, const CallArgs& args, std::optional<T>& slot,
               std::string& error) {
    auto value = ArgReader<T>::read(command, key, args);
    if (!value.ok()) {
        error = value.error();
        return false;
    }
    slot.emplace(std::move(value).value());
    return true;
}

template <auto Body, class F = decltype(Body)>
struct BodyTraits;

template <auto Body, class R, class... A>
struct BodyTraits<Body, R (*)(A...)> {
    static constexpr std::size_t arity = sizeof...(A);
    static Answer run(std::string_view name, const std::vector<std::string_view>& keys, const CommandEnv&,
                      const CallArgs& args) {
        return run_indexed(name, keys, args, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static Answer run_indexed([[maybe_unused]] std::string_view name,
                              [[maybe_unused]] const std::vector<std::string_view>& keys, const CallArgs& args,
                              std::index_sequence<I...>) {
        std::tuple<std::optional<std::decay_t<A>>...> values;
        std::string error;
        // Left to right, stopping at the first argument that fails.
        bool ok = (read_into(name, keys[I], args, std::get<I>(values), error) && ...);
        if (!ok) return Answer::failure(error);
        return to_answer(Body(std::move(*std::get<I>(values))...));
    }
};

template <auto Body, class R, class... A>
struct BodyTraits<Body, R (*)(const CommandEnv&, A...)> {
    static constexpr std::size_t arity = sizeof...(A);
    static Answer run(std::string_view name, const std::vector<std::string_view>& keys, const CommandEnv& env,
                      const CallArgs& args) {
        return run_indexed(name, keys, env, args, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static Answer run_indexed([[maybe_unused]] std::string_view name,
                              [[maybe_unused]] const std::vector<std::string_view>& keys, const CommandEnv& env,
                              [[maybe_unused]] const CallArgs& args, std::index_sequence<I...>) {
        std::tuple<std::optional<std::decay_t<A>>...> values;
        std::string error;
        bool ok = (read_into(name, keys[I], args, std::get<I>(values), error) && ...);
        if (!ok) return Answer::failure(error);
        return to_answer(Body(env, std::move(*std::get<I>(values))...));
    }
};

}  // namespace detail

template <auto Body>
CommandRow command(std::string_view name, RunMode mode, std::vector<std::string_view> keys = {}) {
    using Traits = detail::BodyTraits<Body>;
    if (keys.size() != Traits::arity) throw std::logic_error("command table: wrong number of keys for a body");
    return CommandRow{name, mode, keys, [name, keys](const CommandEnv& env, const CallArgs& args) {
                          return Traits::run(name, keys, env, args);
                      }};
}

// The row, answering `result` when its task cannot be started.
inline CommandRow never_failing(CommandRow row, std::string result) {
    row.answer_when_task_fails = std::move(result);
    return row;
}

}  // namespace vantrel
