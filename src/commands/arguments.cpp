/*
 * Turns one named entry of a call's argument object into a typed value, or into the error text the
 * page sees. Each reader first finds the value with lookup_arg and then checks its JSON type.
 * Every failure goes through invalid_args_text, so all messages share one form.
 */
#include "commands/arguments.hpp"

namespace vantrel {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Result<const Json*> lookup_arg(std::string_view command, std::string_view key, const CallArgs& args) {
    std::string cmd(command), k(key);
    // A byte payload has no keys, so the call fails here whatever key is asked for.
    if (args.raw_bytes) {
        return fail(invalid_args_text(
            key, command,
            "command " + cmd + " expected a value for key " + k + " but the IPC call used a bytes payload"));
    }
    // An argument value that is not an object is reported as a missing key, the same as an object
    // without that key.
    if (args.value.is_object()) {
        auto found = args.value.find(k);
        if (found != args.value.end()) return &*found;
    }
    return fail(invalid_args_text(key, command, "command " + cmd + " missing required key " + k));
}

Result<std::string> read_string_arg(std::string_view command, std::string_view key, const CallArgs& args) {
    auto value = lookup_arg(command, key, args);
    if (!value) return Error{value.error()};
    // A value of the wrong JSON type, such as a number under a string key, fails with
    // invalid_type_text's wording; no conversion is tried.
    if (!(*value)->is_string()) return fail(invalid_args_text(key, command, invalid_type_text(**value, "a string")));
    return (*value)->get<std::string>();
}

Result<bool> read_bool_arg(std::string_view command, std::string_view key, const CallArgs& args) {
    auto value = lookup_arg(command, key, args);
    if (!value) return Error{value.error()};
    if (!(*value)->is_boolean()) return fail(invalid_args_text(key, command, invalid_type_text(**value, "a boolean")));
    return (*value)->get<bool>();
}

}  // namespace vantrel
