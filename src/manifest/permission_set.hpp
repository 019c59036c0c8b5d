#pragma once
// Which of the shell's own commands ("plugin:<component>|<command>") a page
// may invoke. Resolved from data when the program is built; the program's
// own commands are outside it.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace vantrel {

// The compiled-in form, as the build-time resolver writes it.
struct CompiledGrant {
    std::string_view command;         // "plugin:fs|exists"
    std::string_view window_pattern;  // "main"
    bool local = true;                // pages of the application's own origin only
    std::uint32_t scope_id = 0;       // 0: no scope
};

struct CompiledScopeItem {
    std::uint32_t scope_id;
    bool deny;
    std::string_view path;  // a path pattern, kept as text
};

struct CompiledGlobalScope {
    std::string_view component;
};

struct CompiledPermissionTable {
    std::span<const CompiledGrant> allowed;
    std::span<const CompiledGrant> denied;
    std::span<const std::uint32_t> scope_ids;
    std::span<const CompiledScopeItem> scope_items;
    std::span<const CompiledGlobalScope> global_scopes;
    std::span<const CompiledScopeItem> global_scope_items;  // scope_id indexes global_scopes
};

// Generated at build time from src/manifest/capabilities and permissions.
const CompiledPermissionTable& compiled_permission_table();

// A window label pattern: '*' matches any run of characters, '?' one.
class WindowPattern {
public:
    static Result<WindowPattern> parse(std::string_view text);
    bool matches(std::string_view label) const;
    const std::string& text() const { return text_; }
    bool operator==(const WindowPattern&) const = default;

private:
    explicit WindowPattern(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

enum class ExecutionContext { local, remote };

struct Grant {
    std::vector<WindowPattern> windows;
    std::vector<WindowPattern> webviews;
    ExecutionContext context = ExecutionContext::local;
    std::optional<std::uint64_t> scope_id;
};

// Each item is a JSON object {"path": <pattern>}.
struct Scope {
    std::vector<Json> allow;
    std::vector<Json> deny;
    bool operator==(const Scope&) const = default;
};

struct PermissionSet {
    std::map<std::string, std::vector<Grant>, std::less<>> allowed;
    std::map<std::string, std::vector<Grant>, std::less<>> denied;
    std::map<std::uint64_t, Scope> command_scopes;
    std::map<std::string, Scope, std::less<>> global_scopes;
};

// Builds the run-time set; parses each grant's window pattern.
Result<PermissionSet> load_permission_set(const CompiledPermissionTable& table);

// Whether the page may run a shell command from the window `window_label`:
// no denial counts for it and an allowing grant does. `local_origin` tells
// whether the page is the application's own.
bool command_allowed(const PermissionSet& set, std::string_view command, std::string_view window_label,
                     bool local_origin);

// "Command <name> not allowed by ACL"
std::string acl_refusal_text(std::string_view command);

// "plugin:fs|exists" -> {"fs", "exists"}; nullopt for any other shape.
struct ShellCommandName {
    std::string_view component;
    std::string_view command;
};
std::optional<ShellCommandName> split_shell_command(std::string_view name);

}  // namespace vantrel
