#pragma once
// One launch configuration: the record, its defaults and its JSON form, as
// the page sends it and as `load_launch` answers it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_row.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace vantrel {

struct PortMapping {
    std::string host;
    std::string container;
    bool operator==(const PortMapping&) const = default;
};

struct VolumeMapping {
    std::string source;
    std::string dest;
    std::string mode;  // the page offers "ro" and "rw"; any text is held
    bool operator==(const VolumeMapping&) const = default;
};

struct EnvVar {
    std::string key;
    std::string value;
    bool hidden = false;  // masked on screen only; the value is held in full
    bool operator==(const EnvVar&) const = default;
};

// Field order is binding: the JSON writer emits it, the array form of the
// reader takes values in it, and missing fields are reported in it.
struct LaunchConfig {
    std::string agent = "bash";
    std::string agent_args;
    bool yolo = false;
    std::string memory = "auto";
    std::string cpus = "auto";
    std::string gpu = "off";
    bool embed_docker = false;
    std::string bind = "127.0.0.1";
    std::vector<PortMapping> ports;
    std::vector<VolumeMapping> volumes;
    std::vector<std::string> profiles;
    std::string host_agents_config = "ro";
    bool git_auth = false;
    bool yolo_config = false;
    bool verbose = false;
    bool skip_sandbox_warning = false;
    std::string apt_packages;
    std::string brew_packages;
    std::string snap_packages;
    std::vector<EnvVar> env;
    std::vector<std::string> langs;  // empty: all languages; ["none"]: none
    bool skip_build = false;
    bool no_cache_volumes = false;
    std::string cache_dirs = "node_modules";
    std::string init_script;
    std::uint32_t log_keep = 10;
    bool operator==(const LaunchConfig&) const = default;
};

LaunchConfig default_launch_config();

// Strict reading: every field required but `langs` (and `hidden` of an
// environment entry), exact JSON types, keys visited in ascending byte order
// so that the first wrong value by key order is the one reported.
Result<LaunchConfig> read_launch_config(const Json& value);

// Compact JSON with all 26 keys in field order.
std::string write_launch_config(const LaunchConfig& config);

// The argument `config` of a command, read as above; failures carry the
// dispatcher's invalid-argument text for the key.
Result<LaunchConfig> read_config_arg(std::string_view command, const CallArgs& args);

template <>
struct ArgReader<LaunchConfig> {
    static Result<LaunchConfig> read(std::string_view command, std::string_view key, const CallArgs& args);
};

inline std::string answer_json(const LaunchConfig& config) { return write_launch_config(config); }

}  // namespace vantrel
