/*
 * Reads a launch configuration from parsed JSON and writes it back as compact JSON, both driven by
 * the launch_fields table. Reading goes through read_record, which takes an object by key or an
 * array by position and hands each value to a Field's reader. A LaunchConfig's readers are built
 * once from the table and dispatch on the member's type to a read_value overload, which reads
 * lists and nested records with the same machinery. Every record starts from its defaults, so an
 * optional field left out keeps its default. Writing visits the table in order and converts each
 * member with the json_value overload for its type.
 */
#include "launch/launch_config_json.hpp"

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "launch/launch_fields.hpp"

namespace vantrel {
namespace {

// A reader error, or nothing when the value was taken.
using FieldError = std::optional<std::string>;

// One key of a record: its name, whether it may be left out, and a reader that stores into the
// record or returns an error text.
template <class Record>
struct Field {
    std::string_view name;
    bool optional;  // settled to its default when not given
    std::function<FieldError(const Json&, Record&)> read;
};

// Exact type only: a number, boolean or null is refused, never converted, and out is written only
// on success.
FieldError read_string(const Json& value, std::string& out) {
    if (!value.is_string()) return invalid_type_text(value, "a string");
    out = value.get<std::string>();
    return std::nullopt;
}

FieldError read_bool(const Json& value, bool& out) {
    if (!value.is_boolean()) return invalid_type_text(value, "a boolean");
    out = value.get<bool>();
    return std::nullopt;
}

// The JSON forms end up as follows: 10 takes the unsigned branch, -1 the signed one where n < 0
// refuses it, 4294967296 the unsigned one where it exceeds max, and 10.0 falls through to the type
// error.
FieldError read_u32(const Json& value, std::uint32_t& out) {
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > max) return invalid_integer_text(value, "u32");
        out = static_cast<std::uint32_t>(n);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < 0 || static_cast<std::uint64_t>(n) > max) return invalid_integer_text(value, "u32");
        out = static_cast<std::uint32_t>(n);
        return std::nullopt;
    }
    // An integer beyond 64 bits is still an integer out of range.
    if (big_number_kind(value) == BigNumberKind::integer) return invalid_integer_text(value, "u32");
    // A float is a wrong type even when it holds a whole number (10.0).
    return invalid_type_text(value, "u32");
}

// Elements are read into a fresh vector and moved into out only after all of them succeed, so a
// failing element leaves out as it was. Each element starts value-initialized, so an EnvVar read
// without hidden gets false. The first element error is returned unchanged, without its position.
template <class T, class ReadOne>
FieldError read_list(const Json& value, std::vector<T>& out, ReadOne read_one) {
    if (!value.is_array()) return invalid_type_text(value, "a sequence");
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& element : value) {
        T item{};
        if (auto error = read_one(element, item)) return error;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return std::nullopt;
}

// A record from an object (by key) or an array (by position), starting from
// `record` so that optional fields keep their defaults.
template <class Record>
FieldError read_record(const Json& value, std::string_view struct_name, std::span<const Field<Record>> fields,
                       Record& record) {
    // Names the record in length and type errors, as in "struct PortMapping".
    const std::string expected = "struct " + std::string(struct_name);
    if (value.is_object()) {
        // Keys are matched to table rows by a linear search; seen is indexed like fields.
        std::vector<bool> seen(fields.size(), false);
        // `Json` objects iterate their keys in ascending byte order.
        for (const auto& [key, member] : value.items()) {
            std::size_t i = 0;
            while (i < fields.size() && fields[i].name != key) ++i;
            if (i == fields.size()) continue;  // not a field: its value is never looked at
            if (seen[i]) return "duplicate field `" + key + "`";
            seen[i] = true;
            if (auto error = fields[i].read(member, record)) return error;
        }
        // Runs in table order, so the missing field reported is the first required one in the
        // table, not in key order.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!seen[i] && !fields[i].optional) return "missing field `" + std::string(fields[i].name) + "`";
        }
        return std::nullopt;
    }
    if (value.is_array()) {
        // For EnvVar (three fields, hidden optional), ["A", "1"] reads key and value and keeps
        // hidden false, while ["A"] fails as "invalid length 1, expected struct EnvVar with 3
        // elements".
        const std::size_t length = value.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < length) {
                if (auto error = fields[i].read(value[i], record)) return error;
            } else if (!fields[i].optional) {
                return "invalid length " + std::to_string(length) + ", expected " + expected + " with " +
                       std::to_string(fields.size()) + " elements";
            }
        }
        // Extra elements are refused only after every field has been read, so a bad value among
        // the first ones is reported first; ["A", "1", true, 4] gives "invalid length 4".
        if (length > fields.size())
            return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
        return std::nullopt;
    }
    // Neither object nor array, e.g. a string or a number, is a type error naming the struct.
    return invalid_type_text(value, expected);
}

// Adapts a member pointer to the Field reader signature, so the tables below list members without
// writing a lambda for each.
template <class Record, auto Member>
FieldError string_field(const Json& v, Record& r) {
    return read_string(v, r.*Member);
}
template <class Record, auto Member>
FieldError bool_field(const Json& v, Record& r) {
    return read_bool(v, r.*Member);
}

// Row order is the array form's order: ["8080", "80"] is host 8080, container 80.
const Field<PortMapping> port_fields[] = {
    {"host", false, string_field<PortMapping, &PortMapping::host>},
    {"container", false, string_field<PortMapping, &PortMapping::container>},
};

const Field<VolumeMapping> volume_fields[] = {
    {"source", false, string_field<VolumeMapping, &VolumeMapping::source>},
    {"dest", false, string_field<VolumeMapping, &VolumeMapping::dest>},
    {"mode", false, string_field<VolumeMapping, &VolumeMapping::mode>},
};

// Only hidden may be left out; it then keeps the false that read_list gave the fresh element.
const Field<EnvVar> env_fields[] = {
    {"key", false, string_field<EnvVar, &EnvVar::key>},
    {"value", false, string_field<EnvVar, &EnvVar::value>},
    {"hidden", true, bool_field<EnvVar, &EnvVar::hidden>},
};

FieldError read_port(const Json& v, PortMapping& out) {
    return read_record<PortMapping>(v, "PortMapping", port_fields, out);
}
FieldError read_volume(const Json& v, VolumeMapping& out) {
    return read_record<VolumeMapping>(v, "VolumeMapping", volume_fields, out);
}
FieldError read_env(const Json& v, EnvVar& out) { return read_record<EnvVar>(v, "EnvVar", env_fields, out); }

// One overload per alternative of LaunchMember, chosen by std::visit in config_fields, so every
// member type in the table has a reader.
FieldError read_value(const Json& v, std::string& out) { return read_string(v, out); }
FieldError read_value(const Json& v, bool& out) { return read_bool(v, out); }
FieldError read_value(const Json& v, std::uint32_t& out) { return read_u32(v, out); }
FieldError read_value(const Json& v, std::vector<std::string>& out) { return read_list(v, out, read_string); }
FieldError read_value(const Json& v, std::vector<PortMapping>& out) { return read_list(v, out, read_port); }
FieldError read_value(const Json& v, std::vector<VolumeMapping>& out) { return read_list(v, out, read_volume); }
FieldError read_value(const Json& v, std::vector<EnvVar>& out) { return read_list(v, out, read_env); }

// Built once, on first use, from launch_fields in its order, which fixes the positions of the
// array form. Each reader captures its row's member pointer and writes through it into the record
// being read.
const std::vector<Field<LaunchConfig>>& config_fields() {
    static const std::vector<Field<LaunchConfig>> fields = [] {
        std::vector<Field<LaunchConfig>> out;
        for (const LaunchField& field : launch_fields) {
            out.push_back(
                {field.json_key, field.json_optional, [member = field.member](const Json& v, LaunchConfig& c) {
                     return std::visit([&](auto m) { return read_value(v, c.*m); }, member);
                 }});
        }
        return out;
    }();
    return fields;
}

// Mirrors read_value per type; an EnvVar is always written with hidden, though reading lets it be
// left out.
OrderedJson json_value(const std::string& text) { return text; }
OrderedJson json_value(bool flag) { return flag; }
OrderedJson json_value(std::uint32_t count) { return count; }
OrderedJson json_value(const PortMapping& p) { return OrderedJson{{"host", p.host}, {"container", p.container}}; }
OrderedJson json_value(const VolumeMapping& v) {
    return OrderedJson{{"source", v.source}, {"dest", v.dest}, {"mode", v.mode}};
}
OrderedJson json_value(const EnvVar& e) {
    return OrderedJson{{"key", e.key}, {"value", e.value}, {"hidden", e.hidden}};
}
template <class T>
OrderedJson json_value(const std::vector<T>& items) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : items) out.push_back(json_value(item));
    return out;
}

}  // namespace

// Starts from a default-constructed record, so langs keeps its default when absent; on any error
// the partly filled record is dropped and only the message is returned.
Result<LaunchConfig> read_launch_config(const Json& value) {
    LaunchConfig config{};
    if (auto error = read_record<LaunchConfig>(value, "LaunchConfig", config_fields(), config)) return fail(*error);
    return config;
}

// Writes every table key, langs included, so read_launch_config accepts the output; keys follow
// insertion order, which is table order.
std::string write_launch_config(const LaunchConfig& c) {
    OrderedJson out = OrderedJson::object();
    for (const LaunchField& field : launch_fields)
        out[std::string(field.json_key)] = std::visit([&](auto m) { return json_value(c.*m); }, field.member);
    return dump_compact(out);
}

}  // namespace vantrel
