#pragma once
// The records that commands answer, as the compact JSON of an answer: keys
// in field order.
#include <string>

#include "commands/answer_json.hpp"
#include "config/engine_probe.hpp"
#include "config/launch_storage.hpp"
#include "config/profiles.hpp"
#include "config/workspaces.hpp"
#include "launch/launch_config.hpp"

namespace vantrel {

std::string answer_json(const LaunchConfig& config);
std::string answer_json(const LaunchEntry& entry);
std::string answer_json(const WorkspacesFile& file);
std::string answer_json(const ProfileEntry& entry);
std::string answer_json(const DockerStatus& status);

}  // namespace vantrel
