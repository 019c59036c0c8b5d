#pragma once
// The fields of a launch configuration, listed once: the key of each in the
// JSON form and in the launch file, how its value is read and written there,
// and the member that holds it. The JSON form and the launch file are read
// and written from this table; the defaults are LaunchConfig's own member
// initializers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "launch/launch_config.hpp"

namespace vantrel {

// How a field reads and writes beyond its C++ type.
enum class LaunchFieldKind {
    text,       // free text; a bare key in the file reads as empty
    flag,       // a boolean; in the file 1/on/yes/true, a bare key is true
    count,      // an unsigned 32-bit number
    agent,      // text; the file carries `yolo` on it as a "-yolo" suffix
    gpu,        // text; the file has several spellings of "auto" and "off"
    names,      // names, comma-separated in the file
    languages,  // names by their aliases; "all" and "none" in the file
    ports,      // one file line of comma-separated mappings
    volumes,    // a file line each
    env,        // a file line each, with the hidden mark
};

using LaunchMember = std::variant<std::string LaunchConfig::*, bool LaunchConfig::*, std::uint32_t LaunchConfig::*,
                                  std::vector<std::string> LaunchConfig::*, std::vector<PortMapping> LaunchConfig::*,
                                  std::vector<VolumeMapping> LaunchConfig::*, std::vector<EnvVar> LaunchConfig::*>;

struct LaunchField {
    std::string_view json_key;
    std::string_view file_key;    // empty: no line of its own
    std::string_view file_alias;  // a second key the file reader takes, if any
    LaunchFieldKind kind;
    LaunchMember member;
    bool json_optional = false;  // may be left out of the JSON form: keeps its default
};

// In LaunchConfig's field order, which is binding: the JSON writer emits it,
// the array form of the JSON reader takes values in it, and missing fields
// are reported in it.
// clang-format off
inline constexpr LaunchField launch_fields[] = {
    {"agent",              "agent",                "",        LaunchFieldKind::agent,     &LaunchConfig::agent},
    {"agentArgs",          "agent-args",           "",        LaunchFieldKind::text,      &LaunchConfig::agent_args},
    {"yolo",               "",                     "",        LaunchFieldKind::flag,      &LaunchConfig::yolo},
    {"memory",             "memory",               "",        LaunchFieldKind::text,      &LaunchConfig::memory},
    {"cpus",               "cpus",                 "",        LaunchFieldKind::text,      &LaunchConfig::cpus},
    {"gpu",                "gpu",                  "",        LaunchFieldKind::gpu,       &LaunchConfig::gpu},
    {"embedDocker",        "embed-docker",         "",        LaunchFieldKind::flag,      &LaunchConfig::embed_docker},
    {"bind",               "bind",                 "",        LaunchFieldKind::text,      &LaunchConfig::bind},
    {"ports",              "port",                 "ports",   LaunchFieldKind::ports,     &LaunchConfig::ports},
    {"volumes",            "volume",               "V",       LaunchFieldKind::volumes,   &LaunchConfig::volumes},
    {"profiles",           "profiles",             "profile", LaunchFieldKind::names,     &LaunchConfig::profiles},
    {"hostAgentsConfig",   "host-agents-config",   "hac",     LaunchFieldKind::text,      &LaunchConfig::host_agents_config},
    {"gitAuth",            "git-auth",             "git",     LaunchFieldKind::flag,      &LaunchConfig::git_auth},
    {"yoloConfig",         "yolo-config",          "yc",      LaunchFieldKind::flag,      &LaunchConfig::yolo_config},
    {"verbose",            "verbose",              "",        LaunchFieldKind::flag,      &LaunchConfig::verbose},
    {"skipSandboxWarning", "skip-sandbox-warning", "",        LaunchFieldKind::flag,      &LaunchConfig::skip_sandbox_warning},
    {"aptPackages",        "apt-packages",         "apt",     LaunchFieldKind::text,      &LaunchConfig::apt_packages},
    {"brewPackages",       "brew-packages",        "brew",    LaunchFieldKind::text,      &LaunchConfig::brew_packages},
    {"snapPackages",       "snap-packages",        "snap",    LaunchFieldKind::text,      &LaunchConfig::snap_packages},
    {"env",                "env",                  "e",       LaunchFieldKind::env,       &LaunchConfig::env},
    {"langs",              "langs",                "lang",    LaunchFieldKind::languages, &LaunchConfig::langs, true},
    {"skipBuild",          "skip-build",           "",        LaunchFieldKind::flag,      &LaunchConfig::skip_build},
    {"noCacheVolumes",     "no-cache-volumes",     "ncv",     LaunchFieldKind::flag,      &LaunchConfig::no_cache_volumes},
    {"cacheDirs",          "cache-dirs",           "",        LaunchFieldKind::text,      &LaunchConfig::cache_dirs},
    {"initScript",         "script",               "s",       LaunchFieldKind::text,      &LaunchConfig::init_script},
    {"logKeep",            "log-keep",             "",        LaunchFieldKind::count,     &LaunchConfig::log_keep},
};
// clang-format on

namespace launch_fields_detail {

// The member type each kind is held in, as the index of LaunchMember.
constexpr std::size_t member_index(LaunchFieldKind kind) {
    switch (kind) {
        case LaunchFieldKind::text:
        case LaunchFieldKind::agent:
        case LaunchFieldKind::gpu:
            return 0;
        case LaunchFieldKind::flag:
            return 1;
        case LaunchFieldKind::count:
            return 2;
        case LaunchFieldKind::names:
        case LaunchFieldKind::languages:
            return 3;
        case LaunchFieldKind::ports:
            return 4;
        case LaunchFieldKind::volumes:
            return 5;
        case LaunchFieldKind::env:
            return 6;
    }
    return std::variant_npos;
}

constexpr bool table_is_consistent() {
    for (const LaunchField& field : launch_fields) {
        if (field.member.index() != member_index(field.kind)) return false;
        for (const LaunchField& other : launch_fields) {
            if (&other == &field) continue;
            if (other.json_key == field.json_key || other.member == field.member) return false;
            if (!field.file_key.empty() && (other.file_key == field.file_key || other.file_alias == field.file_key))
                return false;
            if (!field.file_alias.empty() && other.file_alias == field.file_alias) return false;
        }
    }
    return true;
}
static_assert(table_is_consistent(), "a launch field's kind must fit its member, and keys and members be unique");

}  // namespace launch_fields_detail

// The row whose file key or alias is `key`, or none.
constexpr const LaunchField* launch_field_by_file_key(std::string_view key) {
    if (key.empty()) return nullptr;
    for (const LaunchField& field : launch_fields)
        if (field.file_key == key || field.file_alias == key) return &field;
    return nullptr;
}

}  // namespace vantrel
