#include "commands/record_answers.hpp"

#include "json/json.hpp"
#include "launch/launch_config_json.hpp"

namespace vantrel {

std::string answer_json(const LaunchConfig& config) { return write_launch_config(config); }

std::string answer_json(const LaunchEntry& entry) {
    // Written straight out: a listing answers thousands of these, and a JSON
    // object per entry cost more than reading the folder.
    std::string out = "{\"name\":";
    out += json_string_literal(entry.name);
    out += entry.shared ? ",\"shared\":true}" : ",\"shared\":false}";
    return out;
}

std::string answer_json(const WorkspacesFile& file) { return dump_compact(workspaces_file_json(file)); }

std::string answer_json(const ProfileEntry& entry) {
    OrderedJson value = OrderedJson::object();
    value["name"] = entry.name;
    value["scope"] = entry.scope;
    return dump_compact(value);
}

std::string answer_json(const DockerStatus& status) {
    OrderedJson value = OrderedJson::object();
    value["running"] = status.running;
    value["engine"] = status.engine;
    value["version"] = status.version;
    return dump_compact(value);
}

}  // namespace vantrel
