#pragma once
// Whether a container engine answers, and its version: `docker info`, then
// `podman info`.
#include <chrono>
#include <string>

namespace vantrel {

struct DockerStatus {
    bool running = false;
    std::string engine;   // "docker", "podman", or empty when not running
    std::string version;  // trimmed, empty when not running
    bool operator==(const DockerStatus&) const = default;
};

// How long one engine tool may take, reading its output included, before it
// is killed and counts as not answering; a hung tool must not pile up
// behind the page's regular polls.
inline constexpr std::chrono::milliseconds kEngineToolLimit{10'000};

// Runs on the blocking-task pool; never fails.
DockerStatus probe_container_engine(std::chrono::milliseconds limit = kEngineToolLimit);

// Command body: the probe, or the not-running status when it aborts.
DockerStatus check_docker_status();

}  // namespace vantrel
