/*
 * Checks the permission set loaded from the compiled permission table, and the build-time resolver
 * that produces such tables. Commands map to grants carrying window patterns, a context and an
 * optional scope id that indexes command_scopes; component-wide scopes sit in global_scopes.
 * command_allowed answers from this set. The last test runs gen::parse_component_manifest,
 * gen::parse_capability and gen::resolve_permissions on small manifests to show how sets expand
 * and which references are refused.
 */
#include <gtest/gtest.h>

#include <map>

#include "gen/permission_resolver.hpp"
#include "manifest/context.hpp"

using namespace vantrel;

namespace {

const PermissionSet& permissions() {
    // Loaded once on first use; a load error throws its message, so the tests fail loudly instead
    // of reading an empty set.
    static const PermissionSet set = [] {
        auto s = load_permission_set(compiled_permission_table());
        if (!s) throw std::runtime_error(s.error());
        return std::move(s).value();
    }();
    return set;
}

std::vector<std::optional<std::uint64_t>> scope_ids_of(const std::string& command) {
    std::vector<std::optional<std::uint64_t>> ids;
    // allowed.at throws for a command without grants, so asking for a missing command fails the
    // calling test.
    for (const Grant& g : permissions().allowed.at(command)) ids.push_back(g.scope_id);
    return ids;
}

// Builds the expected scope with one {"path": p} object per allowed pattern.
Scope paths(std::vector<std::string> allow) {
    Scope s;
    for (auto& p : allow) s.allow.push_back(Json{{"path", p}});
    return s;
}

}  // namespace

// There are 105 commands, and the per-component counts below also sum to 105. Every grant is for
// the single window "main", with no web views and the local context.
TEST(PermissionSet, Allows105CommandsByComponent) {
    const PermissionSet& set = permissions();
    EXPECT_EQ(set.allowed.size(), 105u);
    std::map<std::string, int> by_component;
    for (const auto& [name, grants] : set.allowed) {
        // Each command name must split into plugin:component|command, so a name that does not
        // split fails the test.
        auto split = split_shell_command(name);
        ASSERT_TRUE(split) << name;
        ++by_component[std::string(split->component)];
        for (const Grant& g : grants) {
            ASSERT_EQ(g.windows.size(), 1u);
            EXPECT_EQ(g.windows[0].text(), "main");
            EXPECT_TRUE(g.webviews.empty());
            EXPECT_EQ(g.context, ExecutionContext::local);
        }
    }
    EXPECT_EQ(by_component, (std::map<std::string, int>{{"app", 7},
                                                        {"dialog", 5},
                                                        {"event", 4},
                                                        {"fs", 10},
                                                        {"image", 5},
                                                        {"menu", 22},
                                                        {"path", 8},
                                                        {"resources", 1},
                                                        {"shell", 1},
                                                        {"tray", 11},
                                                        {"webview", 4},
                                                        {"window", 27}}));
    for (const char* name :
         {"plugin:window|set_title", "plugin:dialog|open", "plugin:dialog|message", "plugin:dialog|confirm",
          "plugin:shell|open", "plugin:app|version", "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive"})
        EXPECT_TRUE(set.allowed.contains(name)) << name;
    // These names must have no grants, and no command is denied explicitly either.
    for (const char* name : {"plugin:window|set_size", "plugin:window|close", "plugin:shell|execute",
                             "plugin:fs|remove", "plugin:fs|write_file", "get_initial_workspace"})
        EXPECT_FALSE(set.allowed.contains(name)) << name;
    EXPECT_TRUE(set.denied.empty());
}

TEST(PermissionSet, FileCommandsCarryTheirGrantsAndScopes) {
    using Ids = std::vector<std::optional<std::uint64_t>>;
    // A nullopt entry is a grant without a command scope, and a number is the scope id it carries.
    // read_text_file, exists and mkdir have both kinds, write_text_file has only its scoped grant,
    // and read_dir and set_title have none.
    EXPECT_EQ(scope_ids_of("plugin:fs|read_text_file"), (Ids{std::nullopt, 1}));
    EXPECT_EQ(scope_ids_of("plugin:fs|write_text_file"), (Ids{2}));
    EXPECT_EQ(scope_ids_of("plugin:fs|exists"), (Ids{std::nullopt, 3}));
    EXPECT_EQ(scope_ids_of("plugin:fs|mkdir"), (Ids{std::nullopt, 4}));
    EXPECT_EQ(scope_ids_of("plugin:fs|read_dir"), (Ids{std::nullopt}));
    EXPECT_EQ(scope_ids_of("plugin:window|set_title"), (Ids{std::nullopt}));

    const auto& scopes = permissions().command_scopes;
    // Scope ids 1 to 4 each hold the allowed paths of one file command. exists may reach any path,
    // while the write and mkdir scopes stay under $HOME/.vantrel. The fs component has a global
    // scope that exists but is empty.
    ASSERT_EQ(scopes.size(), 4u);
    EXPECT_EQ(scopes.at(1), paths({"$HOME/.vantrel/**", "$RESOURCE/**"}));
    EXPECT_EQ(scopes.at(2), paths({"$HOME/.vantrel/**"}));
    EXPECT_EQ(scopes.at(3), paths({"**"}));
    EXPECT_EQ(scopes.at(4), paths({"$HOME/.vantrel/**"}));
    ASSERT_EQ(permissions().global_scopes.size(), 1u);
    EXPECT_EQ(permissions().global_scopes.at("fs"), Scope{});
}

// command_allowed needs the command in the set, a window label matched by a grant's pattern, and
// the local-origin flag; missing any one of these refuses, as does an unknown command. The refusal
// text embeds the command's name.
TEST(PermissionSet, AccessForTheMainWindowOfTheLocalOrigin) {
    const PermissionSet& set = permissions();
    EXPECT_TRUE(command_allowed(set, "plugin:fs|write_text_file", "main", true));
    EXPECT_TRUE(command_allowed(set, "plugin:fs|exists", "main", true));
    EXPECT_TRUE(command_allowed(set, "plugin:window|set_title", "main", true));

    EXPECT_FALSE(command_allowed(set, "plugin:window|set_size", "main", true));
    EXPECT_FALSE(command_allowed(set, "plugin:window|set_title", "other", true));
    EXPECT_FALSE(command_allowed(set, "plugin:window|set_title", "main", false));
    EXPECT_FALSE(command_allowed(set, "load_workspaces", "main", true));
    EXPECT_EQ(acl_refusal_text("plugin:window|set_size"), "Command plugin:window|set_size not allowed by ACL");
}

TEST(PermissionSet, WindowPatternsAndCommandNames) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    // Patterns match whole, case-sensitive labels. "*" spans any run of characters and "?" exactly
    // one, so "pop-?" misses "pop-12". An empty pattern does not parse.
    for (const Case& c : std::vector<Case>{{"main", "main", true},
                                           {"main", "main2", false},
                                           {"main", "Main", false},
                                           {"*", "anything", true},
                                           {"pop-*", "pop-1", true},
                                           {"pop-?", "pop-12", false}}) {
        auto p = WindowPattern::parse(c.pattern);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->matches(c.label), c.matches) << c.pattern << " ~ " << c.label;
    }
    EXPECT_FALSE(WindowPattern::parse("").ok());

    auto name = split_shell_command("plugin:dialog|open");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->component, "dialog");
    EXPECT_EQ(name->command, "open");
    // A name needs the "plugin:" prefix, a "|" and non-empty parts on both sides.
    for (const char* bad : {"dialog|open", "plugin:dialog", "plugin:|open", "plugin:dialog|"})
        EXPECT_FALSE(split_shell_command(bad)) << bad;
}

// The build-time resolver, on manifests of its own.
TEST(PermissionResolver, ExpandsSetsNumbersScopesAndRefusesTheUnknown) {
    // The manifest's commands give per-command permissions such as allow-get-it, and "global" is a
    // permission carrying a scope. Its sets include permissions and other sets, by local or fully
    // prefixed name.
    auto component = gen::parse_component_manifest(R"({
        "component": "core:thing",
        "commands": ["get_it", "set_it"],
        "permissions": [{"identifier": "global", "scope": {"allow": [{"path": "$TEMP/**"}]}}],
        "sets": [{"identifier": "default", "permissions": ["allow-get-it", "global"]},
                 {"identifier": "all", "permissions": ["default", "core:thing:allow-set-it"]}]
    })");
    ASSERT_TRUE(component) << component.error();
    auto capability = gen::parse_capability(R"({
        "windows": ["main"],
        "permissions": ["core:thing:all",
                        {"identifier": "core:thing:allow-get-it", "allow": [{"path": "$HOME/**"}]},
                        "core:thing:default"]
    })");
    ASSERT_TRUE(capability) << capability.error();
    auto resolved = gen::resolve_permissions(*capability, {*component});
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved->allowed, (std::vector<gen::ResolvedGrant>{{"plugin:thing|get_it", "main", true, 0},
                                                                  {"plugin:thing|get_it", "main", true, 1},
                                                                  {"plugin:thing|set_it", "main", true, 0}}));
    ASSERT_EQ(resolved->scopes.size(), 1u);
    EXPECT_EQ(resolved->scopes.at(1).allow, (std::vector<std::string>{"$HOME/**"}));
    ASSERT_TRUE(resolved->global_scopes.contains("thing"));
    EXPECT_EQ(resolved->global_scopes.at("thing").allow, (std::vector<std::string>{"$TEMP/**"}));

    // Each capability parses, but it names an unknown command permission, an unknown component, or
    // a permission without a component prefix, so resolution fails.
    for (const char* unknown : {R"({"windows": ["main"], "permissions": ["core:thing:allow-drop-it"]})",
                                R"({"windows": ["main"], "permissions": ["nothing:default"]})",
                                R"({"windows": ["main"], "permissions": ["default"]})"}) {
        auto c = gen::parse_capability(unknown);
        ASSERT_TRUE(c) << c.error();
        EXPECT_FALSE(gen::resolve_permissions(*c, {*component})) << unknown;
    }
    // A set sharing its identifier with a permission of the same manifest makes parsing itself
    // fail.
    EXPECT_FALSE(
        gen::parse_component_manifest(R"({"component": "x", "sets": [{"identifier": "a", "permissions": ["a"]}],
                                                   "commands": [], "permissions": [{"identifier": "a"}]})"));
    // Sets a and b include each other; parsing accepts this, but resolution refuses the cycle.
    auto loop = gen::parse_component_manifest(
        R"({"component": "x", "sets": [{"identifier": "a", "permissions": ["b"]}, {"identifier": "b", "permissions": ["a"]}]})");
    ASSERT_TRUE(loop);
    auto cap = gen::parse_capability(R"({"windows": ["main"], "permissions": ["x:a"]})");
    EXPECT_FALSE(gen::resolve_permissions(*cap, {*loop}));
}
