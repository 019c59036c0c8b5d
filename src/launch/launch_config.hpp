#pragma once
// One launch configuration: the record and its defaults. Its fields' keys
// are in launch_fields.hpp, its JSON form in launch_config_json.hpp, its
// launch-file text in launch_file.hpp.
#include <cstdint>
#include <string>
#include <vector>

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

// The defaults here are the only ones: the launch file, the JSON form and the
// page's defaults (checked by a test) follow them. Keep the field order that
// of launch_fields. Every field has an initializer, so that a record can be
// written as its differences from the defaults: {.memory = "8g"}.
struct LaunchConfig {
    std::string agent = "bash";
    std::string agent_args{};
    bool yolo = false;
    std::string memory = "auto";
    std::string cpus = "auto";
    std::string gpu = "off";
    bool embed_docker = false;
    std::string bind = "127.0.0.1";
    std::vector<PortMapping> ports{};
    std::vector<VolumeMapping> volumes{};
    std::vector<std::string> profiles{};
    std::string host_agents_config = "ro";
    bool git_auth = false;
    bool yolo_config = false;
    bool verbose = false;
    bool skip_sandbox_warning = false;
    std::string apt_packages{};
    std::string brew_packages{};
    std::string snap_packages{};
    std::vector<EnvVar> env{};
    std::vector<std::string> langs{};  // empty: all languages; ["none"]: none
    bool skip_build = false;
    bool no_cache_volumes = false;
    std::string cache_dirs = "node_modules";
    std::string init_script{};
    std::uint32_t log_keep = 10;
    bool operator==(const LaunchConfig&) const = default;
};

inline LaunchConfig default_launch_config() { return LaunchConfig{}; }

}  // namespace vantrel
