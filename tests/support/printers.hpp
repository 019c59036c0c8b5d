#pragma once
// How GoogleTest prints the records the tests compare: by field, so that a
// failed EXPECT_EQ shows what differs rather than the objects' bytes. Every
// test source that compares one of these records includes this header, so
// that each record prints the same way everywhere.
#include <ostream>
#include <string>

#include "commands/call.hpp"
#include "commands/record_answers.hpp"
#include "json/json.hpp"
#include "launch/launch_config.hpp"
#include "launch/launch_config_json.hpp"

namespace vantrel {

// Only the fields that differ from the defaults, in field order:
// LaunchConfig{"memory":"8g"}; LaunchConfig{} for the defaults.
inline void PrintTo(const LaunchConfig& config, std::ostream* os) {
    const auto fields = OrderedJson::parse(write_launch_config(config));
    const auto defaults = OrderedJson::parse(write_launch_config(default_launch_config()));
    std::string changed;
    for (const auto& [key, value] : fields.items()) {
        if (value == defaults[key]) continue;
        if (!changed.empty()) changed += ',';
        changed += json_string_literal(key) + ":" + dump_compact(value);
    }
    *os << "LaunchConfig{" << changed << "}";
}

inline void PrintTo(const PortMapping& p, std::ostream* os) {
    *os << "PortMapping" << dump_compact(OrderedJson{{"host", p.host}, {"container", p.container}});
}
inline void PrintTo(const VolumeMapping& v, std::ostream* os) {
    *os << "VolumeMapping" << dump_compact(OrderedJson{{"source", v.source}, {"dest", v.dest}, {"mode", v.mode}});
}
inline void PrintTo(const EnvVar& e, std::ostream* os) {
    *os << "EnvVar" << dump_compact(OrderedJson{{"key", e.key}, {"value", e.value}, {"hidden", e.hidden}});
}

inline void PrintTo(const WorkspacesFile& file, std::ostream* os) { *os << "WorkspacesFile" << answer_json(file); }
inline void PrintTo(const WorkspaceEntry& entry, std::ostream* os) {
    *os << "WorkspaceEntry" << dump_compact(OrderedJson{{"path", entry.path}, {"displayName", entry.display_name}});
}
inline void PrintTo(const LaunchEntry& entry, std::ostream* os) { *os << "LaunchEntry" << answer_json(entry); }
inline void PrintTo(const ProfileEntry& entry, std::ostream* os) { *os << "ProfileEntry" << answer_json(entry); }
inline void PrintTo(const DockerStatus& status, std::ostream* os) { *os << "DockerStatus" << answer_json(status); }

inline void PrintTo(const Answer& answer, std::ostream* os) {
    if (answer.ok)
        *os << "Answer::success(" << answer.json << ")";
    else
        *os << "Answer::failure(" << json_string_literal(answer.error) << ")";
}

}  // namespace vantrel
