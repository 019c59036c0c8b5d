#include "gen/permission_resolver.hpp"

#include <algorithm>
#include <set>

#include "gen/cpp_source.hpp"
#include "json/json_text.hpp"

namespace vantrel::gen {

namespace {

std::string hyphenated(std::string text) {
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

Result<std::vector<std::string>> string_list(const Json& parent, const char* key, bool required = false) {
    std::vector<std::string> out;
    if (!parent.contains(key)) {
        if (required) return fail(std::string("missing \"") + key + "\"");
        return out;
    }
    const Json& list = parent.at(key);
    if (!list.is_array()) return fail(std::string("\"") + key + "\" is not a list");
    for (const Json& item : list) {
        if (!item.is_string()) return fail(std::string("\"") + key + "\" holds a value that is not a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

// [{"path": "..."}] -> the path patterns.
Result<std::vector<std::string>> path_list(const Json& parent, const char* key) {
    std::vector<std::string> out;
    if (!parent.contains(key)) return out;
    const Json& list = parent.at(key);
    if (!list.is_array()) return fail(std::string("\"") + key + "\" is not a list");
    for (const Json& item : list) {
        if (!item.is_object() || item.size() != 1 || !item.contains("path") || !item["path"].is_string())
            return fail(std::string("an item of \"") + key + "\" is not {\"path\": <text>}");
        out.push_back(item["path"].get<std::string>());
    }
    return out;
}

Result<PathScope> path_scope(const Json& holder) {
    PathScope scope;
    auto allow = path_list(holder, "allow");
    if (!allow) return Error{allow.error()};
    auto deny = path_list(holder, "deny");
    if (!deny) return Error{deny.error()};
    scope.allow = std::move(allow).value();
    scope.deny = std::move(deny).value();
    return scope;
}

// The command prefix of a component: "core:window" -> "window".
std::string command_prefix(std::string_view component) {
    constexpr std::string_view core = "core:";
    return std::string(component.starts_with(core) ? component.substr(core.size()) : component);
}

struct Resolver {
    const Capability& capability;
    std::map<std::string, const ComponentManifest*> components;
    ResolvedPermissions out;
    std::set<std::pair<std::string, std::uint32_t>> allowed_seen, denied_seen;
    std::set<std::pair<std::string, std::uint32_t>> expanded;  // each permission once per scope
    std::set<std::string> in_progress;                         // the sets being expanded, for cycles

    void grant(std::vector<ResolvedGrant>& into, std::set<std::pair<std::string, std::uint32_t>>& seen,
               const std::string& command, std::uint32_t scope_id) {
        for (const std::string& window : capability.windows)
            if (seen.insert({command + "\n" + window, scope_id}).second)
                into.push_back({command, window, capability.local, scope_id});
    }

    Status expand(const std::string& identifier, std::uint32_t scope_id) {
        if (in_progress.contains(identifier)) return fail("permission sets form a cycle at " + identifier);
        if (!expanded.insert({identifier, scope_id}).second) return ok_status();
        auto colon = identifier.rfind(':');
        if (colon == std::string::npos) return fail("permission without a component: " + identifier);
        std::string component = identifier.substr(0, colon), name = identifier.substr(colon + 1);
        auto found = components.find(component);
        if (found == components.end()) return fail("unknown component of permission " + identifier);
        const ComponentManifest& manifest = *found->second;

        if (auto set = manifest.sets.find(name); set != manifest.sets.end()) {
            in_progress.insert(identifier);
            for (const std::string& member : set->second) {
                std::string full = member.find(':') == std::string::npos ? component + ":" + member : member;
                if (auto s = expand(full, scope_id); !s) return s;
            }
            in_progress.erase(identifier);
            return ok_status();
        }
        auto permission = manifest.permissions.find(name);
        if (permission == manifest.permissions.end()) return fail("unknown permission " + identifier);
        const PermissionDef& def = permission->second;
        std::string prefix = "plugin:" + command_prefix(component) + "|";
        for (const std::string& command : def.allow) grant(out.allowed, allowed_seen, prefix + command, scope_id);
        for (const std::string& command : def.deny) grant(out.denied, denied_seen, prefix + command, scope_id);
        if (def.scope && def.allow.empty() && def.deny.empty()) {
            PathScope& global = out.global_scopes[command_prefix(component)];
            global.allow.insert(global.allow.end(), def.scope->allow.begin(), def.scope->allow.end());
            global.deny.insert(global.deny.end(), def.scope->deny.begin(), def.scope->deny.end());
        }
        return ok_status();
    }
};

}  // namespace

Result<ComponentManifest> parse_component_manifest(std::string_view text) {
    auto doc = parse_json_text(text);
    if (!doc) return Error{doc.error()};
    const Json& root = doc->root;
    if (!root.is_object() || !root.contains("component") || !root["component"].is_string())
        return fail("a component manifest needs a \"component\" name");
    ComponentManifest m;
    m.name = root["component"].get<std::string>();
    auto where = [&](const std::string& e) { return fail("component " + m.name + ": " + e); };

    auto commands = string_list(root, "commands");
    if (!commands) return where(commands.error());
    m.commands = std::move(commands).value();
    for (const std::string& command : m.commands) {
        m.permissions["allow-" + hyphenated(command)] = PermissionDef{{command}, {}, std::nullopt};
        m.permissions["deny-" + hyphenated(command)] = PermissionDef{{}, {command}, std::nullopt};
    }
    if (root.contains("permissions")) {
        if (!root["permissions"].is_array()) return where("\"permissions\" is not a list");
        for (const Json& p : root["permissions"]) {
            if (!p.is_object() || !p.contains("identifier") || !p["identifier"].is_string())
                return where("a permission needs an \"identifier\"");
            PermissionDef def;
            if (p.contains("commands")) {
                auto allow = string_list(p["commands"], "allow");
                auto deny = string_list(p["commands"], "deny");
                if (!allow) return where(allow.error());
                if (!deny) return where(deny.error());
                def.allow = std::move(allow).value();
                def.deny = std::move(deny).value();
            }
            if (p.contains("scope")) {
                auto scope = path_scope(p["scope"]);
                if (!scope) return where(scope.error());
                def.scope = std::move(scope).value();
            }
            if (def.scope && !(def.allow.empty() && def.deny.empty()))
                return where("a permission carries either commands or a scope, not both");
            if (!m.permissions.emplace(p["identifier"].get<std::string>(), std::move(def)).second)
                return where("permission " + p["identifier"].get<std::string>() + " is defined twice");
        }
    }
    // Scope permissions over the component's standard folders: the folder
    // itself, its direct children, and everything below it.
    if (root.contains("scope_folders")) {
        if (!root["scope_folders"].is_object()) return where("\"scope_folders\" is not an object");
        for (const auto& [name, variable] : root["scope_folders"].items()) {
            if (!variable.is_string()) return where("scope folder " + name + " is not a string");
            std::string base = variable.get<std::string>();
            m.permissions["scope-" + name] = PermissionDef{{}, {}, PathScope{{base}, {}}};
            m.permissions["scope-" + name + "-index"] = PermissionDef{{}, {}, PathScope{{base, base + "/*"}, {}}};
            m.permissions["scope-" + name + "-recursive"] = PermissionDef{{}, {}, PathScope{{base, base + "/**"}, {}}};
        }
    }
    if (root.contains("sets")) {
        if (!root["sets"].is_array()) return where("\"sets\" is not a list");
        for (const Json& s : root["sets"]) {
            if (!s.is_object() || !s.contains("identifier") || !s["identifier"].is_string())
                return where("a set needs an \"identifier\"");
            auto members = string_list(s, "permissions", true);
            if (!members) return where(members.error());
            std::string id = s["identifier"].get<std::string>();
            if (m.permissions.count(id) || !m.sets.emplace(id, std::move(members).value()).second)
                return where("set " + id + " is defined twice");
        }
    }
    return m;
}

Result<Capability> parse_capability(std::string_view text) {
    auto doc = parse_json_text(text);
    if (!doc) return Error{doc.error()};
    const Json& root = doc->root;
    if (!root.is_object()) return fail("a capability is a JSON object");
    Capability c;
    auto windows = string_list(root, "windows", true);
    if (!windows) return Error{windows.error()};
    c.windows = std::move(windows).value();
    if (c.windows.empty()) return fail("a capability names at least one window");
    if (root.contains("local")) {
        if (!root["local"].is_boolean()) return fail("\"local\" is not a boolean");
        c.local = root["local"].get<bool>();
    }
    if (!root.contains("permissions") || !root["permissions"].is_array())
        return fail("a capability needs a \"permissions\" list");
    for (const Json& p : root["permissions"]) {
        CapabilityEntry entry;
        if (p.is_string()) {
            entry.identifier = p.get<std::string>();
        } else if (p.is_object() && p.contains("identifier") && p["identifier"].is_string()) {
            entry.identifier = p["identifier"].get<std::string>();
            auto scope = path_scope(p);
            if (!scope) return fail(entry.identifier + ": " + scope.error());
            entry.scope = std::move(scope).value();
        } else {
            return fail("a capability permission is an identifier or {\"identifier\", \"allow\", \"deny\"}");
        }
        c.permissions.push_back(std::move(entry));
    }
    return c;
}

Result<ResolvedPermissions> resolve_permissions(const Capability& capability,
                                                const std::vector<ComponentManifest>& components) {
    Resolver r{capability, {}, {}, {}, {}, {}, {}};
    for (const ComponentManifest& m : components)
        if (!r.components.emplace(m.name, &m).second) return fail("component " + m.name + " is given twice");

    std::uint32_t next_scope = 1;
    for (const CapabilityEntry& entry : capability.permissions) {
        std::uint32_t scope_id = 0;
        if (entry.scope) {
            scope_id = next_scope++;
            r.out.scopes[scope_id] = *entry.scope;
        }
        if (auto s = r.expand(entry.identifier, scope_id); !s) return Error{s.error()};
    }
    auto order = [](const ResolvedGrant& a, const ResolvedGrant& b) {
        return std::tie(a.command, a.scope_id, a.window) < std::tie(b.command, b.scope_id, b.window);
    };
    std::sort(r.out.allowed.begin(), r.out.allowed.end(), order);
    std::sort(r.out.denied.begin(), r.out.denied.end(), order);
    return std::move(r.out);
}

std::string permission_table_source(const ResolvedPermissions& resolved) {
    auto grants = [](const std::vector<ResolvedGrant>& list) {
        std::string s;
        for (const ResolvedGrant& g : list)
            s += "    CompiledGrant{" + cpp_string_literal(g.command) + ", " + cpp_string_literal(g.window) + ", " +
                 (g.local ? "true" : "false") + ", " + std::to_string(g.scope_id) + "},\n";
        return s;
    };
    auto items = [](std::uint32_t id, const PathScope& scope) {
        std::string s;
        for (const std::string& p : scope.allow)
            s += "    CompiledScopeItem{" + std::to_string(id) + ", false, " + cpp_string_literal(p) + "},\n";
        for (const std::string& p : scope.deny)
            s += "    CompiledScopeItem{" + std::to_string(id) + ", true, " + cpp_string_literal(p) + "},\n";
        return s;
    };
    std::string scope_ids, scope_items, globals, global_items;
    std::size_t scope_item_count = 0, global_item_count = 0;
    for (const auto& [id, scope] : resolved.scopes) {
        scope_ids += "    " + std::to_string(id) + ",\n";
        scope_items += items(id, scope);
        scope_item_count += scope.allow.size() + scope.deny.size();
    }
    std::uint32_t index = 0;
    for (const auto& [component, scope] : resolved.global_scopes) {
        globals += "    CompiledGlobalScope{" + cpp_string_literal(component) + "},\n";
        global_items += items(index++, scope);
        global_item_count += scope.allow.size() + scope.deny.size();
    }
    auto array = [](const std::string& type, const std::string& name, std::size_t n, const std::string& body) {
        return "constexpr std::array<" + type + ", " + std::to_string(n) + "> " + name + "{{\n" + body + "}};\n\n";
    };
    std::string src;
    src += "// Generated by resolve-permissions from src/manifest/permissions; do not edit.\n";
    src += "#include <array>\n#include <cstdint>\n\n#include \"manifest/permission_set.hpp\"\n\n";
    src += "namespace vantrel {\n\nnamespace {\n\n";
    src += array("CompiledGrant", "allowed", resolved.allowed.size(), grants(resolved.allowed));
    src += array("CompiledGrant", "denied", resolved.denied.size(), grants(resolved.denied));
    src += array("std::uint32_t", "scope_ids", resolved.scopes.size(), scope_ids);
    src += array("CompiledScopeItem", "scope_items", scope_item_count, scope_items);
    src += array("CompiledGlobalScope", "global_scopes", resolved.global_scopes.size(), globals);
    src += array("CompiledScopeItem", "global_scope_items", global_item_count, global_items);
    src += "}  // namespace\n\n";
    src += "const CompiledPermissionTable& compiled_permission_table() {\n";
    src += "    static const CompiledPermissionTable table{allowed, denied, scope_ids, scope_items, global_scopes,\n";
    src += "                                               global_scope_items};\n";
    src += "    return table;\n}\n\n}  // namespace vantrel\n";
    return src;
}

}  // namespace vantrel::gen
