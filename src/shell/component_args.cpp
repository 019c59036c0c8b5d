/*
 * Reads the dialog components' arguments from a call's JSON. The helpers treat an absent or null
 * member as unset and any other wrong type as an error that names the field. The public readers
 * wrap those errors with invalid_args_text, so each error names the argument and the command. In
 * read_file_dialog_options every member is read and checked before any is stored, so it returns
 * either complete options or the first error.
 */
#include "shell/component_args.hpp"

#include "commands/arguments.hpp"

namespace vantrel::shell {

namespace {

// An optional member: absent or null gives nullopt; another type an error.
Result<std::optional<std::string>> optional_string(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return fail(std::string("field `") + key + "`: " + invalid_type_text(*it, "a string"));
    return std::optional<std::string>(it->get<std::string>());
}

Result<bool> optional_bool(const Json& object, const char* key) {
    auto it = object.find(key);
    // Absent or null reads as false, the struct's default.
    if (it == object.end() || it->is_null()) return false;
    if (!it->is_boolean()) return fail(std::string("field `") + key + "`: " + invalid_type_text(*it, "a boolean"));
    return it->get<bool>();
}

Result<std::vector<FileFilter>> read_filters(const Json& object) {
    std::vector<FileFilter> filters;
    auto it = object.find("filters");
    // Missing or null filters give an empty list, as an empty array does.
    if (it == object.end() || it->is_null()) return filters;
    if (!it->is_array()) return fail("field `filters`: " + invalid_type_text(*it, "a sequence"));
    for (const Json& item : *it) {
        if (!item.is_object()) return fail("field `filters`: " + invalid_type_text(item, "struct DialogFilter"));
        FileFilter filter;
        auto name = item.find("name");
        auto extensions = item.find("extensions");
        // Each filter needs both members; the first bad filter ends the whole read.
        if (name == item.end() || !name->is_string()) return fail("field `filters`: a filter needs a `name` string");
        if (extensions == item.end() || !extensions->is_array())
            return fail("field `filters`: a filter needs an `extensions` sequence");
        filter.name = name->get<std::string>();
        for (const Json& ext : *extensions) {
            if (!ext.is_string()) return fail("field `filters`: " + invalid_type_text(ext, "a string"));
            std::string text = ext.get<std::string>();
            while (!text.empty() && text.front() == '.') text.erase(text.begin());
            if (!text.empty()) filter.extensions.push_back(std::move(text));
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

Result<FileDialogOptions> read_file_dialog_options(std::string_view command, const CallArgs& args) {
    auto value = lookup_arg(command, "options", args);
    if (!value) return Error{value.error()};
    const Json& o = **value;
    auto bad = [&](const std::string& reason) { return fail(invalid_args_text("options", command, reason)); };
    // Example: options given as a string fail here, before any member is read.
    if (!o.is_object()) return bad(invalid_type_text(o, "struct OpenDialogOptions"));
    FileDialogOptions options;
    auto directory = optional_bool(o, "directory");
    if (!directory) return bad(directory.error());
    auto multiple = optional_bool(o, "multiple");
    if (!multiple) return bad(multiple.error());
    auto title = optional_string(o, "title");
    if (!title) return bad(title.error());
    auto default_path = optional_string(o, "defaultPath");
    if (!default_path) return bad(default_path.error());
    auto filters = read_filters(o);
    if (!filters) return bad(filters.error());
    options.directory = *directory;
    options.multiple = *multiple;
    options.title = std::move(title).value();
    options.default_path = std::move(default_path).value();
    options.filters = std::move(filters).value();
    return options;
}

Result<MessageBoxArgs> read_message_box_args(std::string_view command, const CallArgs& args) {
    auto message = read_string_arg(command, "message", args);
    if (!message) return Error{message.error()};
    MessageBoxArgs out{std::move(message).value(), std::nullopt};
    // The title is looked for only when args is an object, and its error is reported under the
    // argument name "title".
    if (args.value.is_object()) {
        auto title = optional_string(args.value, "title");
        if (!title) return fail(invalid_args_text("title", command, title.error()));
        out.title = std::move(title).value();
    }
    return out;
}

}  // namespace vantrel::shell
