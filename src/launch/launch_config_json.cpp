#include "launch/launch_config_json.hpp"

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel {
namespace {

// A reader error, or nothing when the value was taken.
using FieldError = std::optional<std::string>;

template <class Record>
struct Field {
    std::string_view name;
    bool optional;  // settled to its default when not given
    std::function<FieldError(const Json&, Record&)> read;
};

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
    // A float is a wrong type even when it holds a whole number (10.0).
    return invalid_type_text(value, "u32");
}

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
    const std::string expected = "struct " + std::string(struct_name);
    if (value.is_object()) {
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
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!seen[i] && !fields[i].optional) return "missing field `" + std::string(fields[i].name) + "`";
        }
        return std::nullopt;
    }
    if (value.is_array()) {
        const std::size_t length = value.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < length) {
                if (auto error = fields[i].read(value[i], record)) return error;
            } else if (!fields[i].optional) {
                return "invalid length " + std::to_string(length) + ", expected " + expected + " with " +
                       std::to_string(fields.size()) + " elements";
            }
        }
        if (length > fields.size())
            return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
        return std::nullopt;
    }
    return invalid_type_text(value, expected);
}

template <class Record, auto Member>
FieldError string_field(const Json& v, Record& r) {
    return read_string(v, r.*Member);
}
template <class Record, auto Member>
FieldError bool_field(const Json& v, Record& r) {
    return read_bool(v, r.*Member);
}

const Field<PortMapping> port_fields[] = {
    {"host", false, string_field<PortMapping, &PortMapping::host>},
    {"container", false, string_field<PortMapping, &PortMapping::container>},
};

const Field<VolumeMapping> volume_fields[] = {
    {"source", false, string_field<VolumeMapping, &VolumeMapping::source>},
    {"dest", false, string_field<VolumeMapping, &VolumeMapping::dest>},
    {"mode", false, string_field<VolumeMapping, &VolumeMapping::mode>},
};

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

template <auto Member>
FieldError s(const Json& v, LaunchConfig& c) {
    return read_string(v, c.*Member);
}
template <auto Member>
FieldError b(const Json& v, LaunchConfig& c) {
    return read_bool(v, c.*Member);
}
template <auto Member>
FieldError names(const Json& v, LaunchConfig& c) {
    return read_list(v, c.*Member, read_string);
}

using C = LaunchConfig;
const Field<LaunchConfig> config_fields[] = {
    {"agent", false, s<&C::agent>},
    {"agentArgs", false, s<&C::agent_args>},
    {"yolo", false, b<&C::yolo>},
    {"memory", false, s<&C::memory>},
    {"cpus", false, s<&C::cpus>},
    {"gpu", false, s<&C::gpu>},
    {"embedDocker", false, b<&C::embed_docker>},
    {"bind", false, s<&C::bind>},
    {"ports", false, [](const Json& v, C& c) { return read_list(v, c.ports, read_port); }},
    {"volumes", false, [](const Json& v, C& c) { return read_list(v, c.volumes, read_volume); }},
    {"profiles", false, names<&C::profiles>},
    {"hostAgentsConfig", false, s<&C::host_agents_config>},
    {"gitAuth", false, b<&C::git_auth>},
    {"yoloConfig", false, b<&C::yolo_config>},
    {"verbose", false, b<&C::verbose>},
    {"skipSandboxWarning", false, b<&C::skip_sandbox_warning>},
    {"aptPackages", false, s<&C::apt_packages>},
    {"brewPackages", false, s<&C::brew_packages>},
    {"snapPackages", false, s<&C::snap_packages>},
    {"env", false, [](const Json& v, C& c) { return read_list(v, c.env, read_env); }},
    {"langs", true, names<&C::langs>},
    {"skipBuild", false, b<&C::skip_build>},
    {"noCacheVolumes", false, b<&C::no_cache_volumes>},
    {"cacheDirs", false, s<&C::cache_dirs>},
    {"initScript", false, s<&C::init_script>},
    {"logKeep", false, [](const Json& v, C& c) { return read_u32(v, c.log_keep); }},
};

OrderedJson string_list(const std::vector<std::string>& items) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : items) out.push_back(item);
    return out;
}

}  // namespace

Result<LaunchConfig> read_launch_config(const Json& value) {
    LaunchConfig config{};
    if (auto error = read_record<LaunchConfig>(value, "LaunchConfig", config_fields, config)) return fail(*error);
    return config;
}

std::string write_launch_config(const LaunchConfig& c) {
    OrderedJson ports = OrderedJson::array();
    for (const auto& p : c.ports) ports.push_back(OrderedJson{{"host", p.host}, {"container", p.container}});
    OrderedJson volumes = OrderedJson::array();
    for (const auto& v : c.volumes)
        volumes.push_back(OrderedJson{{"source", v.source}, {"dest", v.dest}, {"mode", v.mode}});
    OrderedJson env = OrderedJson::array();
    for (const auto& e : c.env) env.push_back(OrderedJson{{"key", e.key}, {"value", e.value}, {"hidden", e.hidden}});

    OrderedJson out = OrderedJson::object();
    out["agent"] = c.agent;
    out["agentArgs"] = c.agent_args;
    out["yolo"] = c.yolo;
    out["memory"] = c.memory;
    out["cpus"] = c.cpus;
    out["gpu"] = c.gpu;
    out["embedDocker"] = c.embed_docker;
    out["bind"] = c.bind;
    out["ports"] = std::move(ports);
    out["volumes"] = std::move(volumes);
    out["profiles"] = string_list(c.profiles);
    out["hostAgentsConfig"] = c.host_agents_config;
    out["gitAuth"] = c.git_auth;
    out["yoloConfig"] = c.yolo_config;
    out["verbose"] = c.verbose;
    out["skipSandboxWarning"] = c.skip_sandbox_warning;
    out["aptPackages"] = c.apt_packages;
    out["brewPackages"] = c.brew_packages;
    out["snapPackages"] = c.snap_packages;
    out["env"] = std::move(env);
    out["langs"] = string_list(c.langs);
    out["skipBuild"] = c.skip_build;
    out["noCacheVolumes"] = c.no_cache_volumes;
    out["cacheDirs"] = c.cache_dirs;
    out["initScript"] = c.init_script;
    out["logKeep"] = c.log_keep;
    return dump_compact(out);
}

}  // namespace vantrel
