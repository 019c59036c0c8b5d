/*
 * Turns the compiled permission table into a PermissionSet, which holds allow and deny grant lists
 * per command plus scope maps, and answers whether a command may run from a given window.
 * load_permission_set parses each grant's window pattern through WindowPattern::parse and stops at
 * the first bad one. command_allowed walks the denied grants before the allowed ones. Both walks
 * use grant_counts, which checks the execution context and then glob-matches the window label.
 * split_shell_command separately splits a shell command name into component and command.
 */
#include "manifest/permission_set.hpp"

namespace vantrel {

namespace {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point for the last '*'.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool grant_counts(const Grant& grant, std::string_view window_label, bool local_origin) {
    // A grant limited to the local context does not count for a page of another origin; a remote
    // grant counts for either.
    if (grant.context == ExecutionContext::local && !local_origin) return false;
    for (const WindowPattern& pattern : grant.windows)
        if (pattern.matches(window_label)) return true;
    return false;
}

// operator[] creates an empty Scope for an id not seen yet.
Scope& scope_slot(std::map<std::uint64_t, Scope>& scopes, std::uint64_t id) { return scopes[id]; }

}  // namespace

Result<WindowPattern> WindowPattern::parse(std::string_view text) {
    if (text.empty()) return fail("empty window pattern");
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return fail("control character in window pattern");
    return WindowPattern(std::string(text));
}

bool WindowPattern::matches(std::string_view label) const { return glob_match(text_, label); }

Result<PermissionSet> load_permission_set(const CompiledPermissionTable& table) {
    PermissionSet set;
    auto add = [](std::map<std::string, std::vector<Grant>, std::less<>>& into,
                  const CompiledGrant& compiled) -> Status {
        auto pattern = WindowPattern::parse(compiled.window_pattern);
        // The first bad pattern fails the whole load, with the command named in the error.
        if (!pattern) return fail("permission of " + std::string(compiled.command) + ": " + pattern.error());
        Grant grant;
        grant.windows.push_back(std::move(pattern).value());
        grant.context = compiled.local ? ExecutionContext::local : ExecutionContext::remote;
        // Zero stands for no scope and leaves scope_id unset.
        if (compiled.scope_id != 0) grant.scope_id = compiled.scope_id;
        // A command listed more than once collects all its grants under one key.
        into[std::string(compiled.command)].push_back(std::move(grant));
        return ok_status();
    };
    for (const CompiledGrant& g : table.allowed)
        if (auto s = add(set.allowed, g); !s) return Error{s.error()};
    for (const CompiledGrant& g : table.denied)
        if (auto s = add(set.denied, g); !s) return Error{s.error()};
    // Every listed scope id gets a scope, even one that no item refers to.
    for (std::uint32_t id : table.scope_ids) scope_slot(set.command_scopes, id);
    for (const CompiledScopeItem& item : table.scope_items) {
        Scope& scope = scope_slot(set.command_scopes, item.scope_id);
        (item.deny ? scope.deny : scope.allow).push_back(Json{{"path", std::string(item.path)}});
    }
    // Components of the same name share one scope entry.
    for (const CompiledGlobalScope& global : table.global_scopes) set.global_scopes[std::string(global.component)];
    for (const CompiledScopeItem& item : table.global_scope_items) {
        // Global items refer to a component by its position in global_scopes; an index past its
        // end fails the load.
        if (item.scope_id >= table.global_scopes.size()) return fail("global scope item without its component");
        Scope& scope = set.global_scopes[std::string(table.global_scopes[item.scope_id].component)];
        (item.deny ? scope.deny : scope.allow).push_back(Json{{"path", std::string(item.path)}});
    }
    return set;
}

bool command_allowed(const PermissionSet& set, std::string_view command, std::string_view window_label,
                     bool local_origin) {
    // A denial that counts wins over any allowing grant, so denials are checked first.
    if (auto denied = set.denied.find(command); denied != set.denied.end())
        for (const Grant& grant : denied->second)
            if (grant_counts(grant, window_label, local_origin)) return false;

    auto allowed = set.allowed.find(command);
    // A command with no allowing grant is refused.
    if (allowed == set.allowed.end()) return false;
    for (const Grant& grant : allowed->second)
        if (grant_counts(grant, window_label, local_origin)) return true;
    return false;
}

std::string acl_refusal_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::optional<ShellCommandName> split_shell_command(std::string_view name) {
    constexpr std::string_view prefix = "plugin:";
    if (!name.starts_with(prefix)) return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    auto bar = rest.find('|');
    // Rejects a name with no '|', an empty component or an empty command; only the first '|'
    // splits, so "plugin:a|b|c" gives component "a" and command "b|c".
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
    return ShellCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

}  // namespace vantrel
