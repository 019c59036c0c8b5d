#pragma once
// One launch configuration: the record and its defaults. Its JSON form is in
// launch_config_json.hpp, its launch-file text in launch_file.hpp.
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

inline LaunchConfig default_launch_config() { return LaunchConfig{}; }

}  // namespace vantrel
