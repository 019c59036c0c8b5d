#pragma once
// Resolves the capability against the components' permission manifests
// into the flat table the program carries: each permission is expanded
// into what it stands for (a set into its members, recursively), and the
// capability's own path scopes are numbered 1, 2, ... in its order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::gen {

struct PathScope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct PermissionDef {
    std::vector<std::string> allow;  // command names
    std::vector<std::string> deny;
    std::optional<PathScope> scope;
};

struct ComponentManifest {
    std::string name;  // "core:window", "fs"
    std::vector<std::string> commands;
    std::map<std::string, PermissionDef> permissions;      // allow-<cmd>/deny-<cmd> included
    std::map<std::string, std::vector<std::string>> sets;  // identifier -> members
};

struct CapabilityEntry {
    std::string identifier;  // "fs:allow-exists"
    std::optional<PathScope> scope;
};

struct Capability {
    std::vector<std::string> windows;
    bool local = true;
    std::vector<CapabilityEntry> permissions;
};

struct ResolvedGrant {
    std::string command;  // "plugin:fs|exists"
    std::string window;
    bool local = true;
    std::uint32_t scope_id = 0;
    bool operator==(const ResolvedGrant&) const = default;
};

struct ResolvedPermissions {
    std::vector<ResolvedGrant> allowed;  // sorted by command, then scope id
    std::vector<ResolvedGrant> denied;
    std::map<std::uint32_t, PathScope> scopes;
    std::map<std::string, PathScope> global_scopes;  // by component's command prefix ("fs")
};

Result<ComponentManifest> parse_component_manifest(std::string_view text);
Result<Capability> parse_capability(std::string_view text);

Result<ResolvedPermissions> resolve_permissions(const Capability& capability,
                                                const std::vector<ComponentManifest>& components);

// The generated source that defines compiled_permission_table().
std::string permission_table_source(const ResolvedPermissions& resolved);

}  // namespace vantrel::gen
