/*
 * Keeps file work inside an opened workspace. OpenWorkspace holds the workspace folder and its
 * real path, both set up by open or open_if_present. enter, locate and find each take one step
 * relative to an already checked folder. Each then passes the result's real place to admit, which
 * uses inside_workspace. Anything outside the root, or within a .git folder below it, fails with
 * one fixed text that refused recognises.
 */
#include "config/workspace_access.hpp"

#include <algorithm>
#include <cctype>

#include "platform/files.hpp"
#include "platform/nul_byte.hpp"
#include "platform/paths.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::Located;
using platform::OpenFolder;

constexpr std::string_view kLinksOutside = "Launch file links outside the workspace";

// The four-iterator std::equal gives false for differing lengths, and each byte is folded through
// unsigned char, as tolower requires.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool inside_workspace(const fs::path& folder, const fs::path& root) {
    auto below = folder.begin();
    // Walks the root's parts and the folder's in step. A mismatch, or a folder shorter than the
    // root, lies outside. Example: root /w and folder /w/a/.Git/hooks: the prefix matches, then
    // ".Git" equals ".git" case-blind, so the result is false.
    for (const fs::path& part : root) {
        if (part.empty()) continue;  // a trailing separator
        if (below == folder.end() || *below != part) return false;
        ++below;
    }
    // Git's own folders (the workspace's, and those of repositories cloned
    // inside it) hold hooks and settings that git runs and obeys. Case-blind:
    // on the file systems of Windows and macOS ".GIT" is ".git".
    return std::none_of(below, folder.end(), [](const fs::path& part) {
        return equal_ignoring_ascii_case(platform::path_to_utf8_lossy(part), ".git");
    });
}

Result<OpenWorkspace> OpenWorkspace::open(const std::string& workspace, bool create) {
    const fs::path path = platform::path_from_utf8(workspace);
    // A path holding a NUL byte is refused before any folder is made or opened.
    if (auto refused = platform::refuse_nul_byte(path); !refused) return Error{refused.error()};
    // An empty path is never created, only opened.
    if (create && !path.empty()) {
        if (auto made = platform::create_folders(path); !made) return Error{made.error()};
    }
    auto root = OpenFolder::open(path);
    if (!root) return Error{root.error()};
    // The real path, with links resolved, is the root that every later admit compares against.
    auto real = root->real_path();
    if (!real) return Error{real.error()};
    return OpenWorkspace(std::move(*root), std::move(*real));
}

Result<std::optional<OpenWorkspace>> OpenWorkspace::open_if_present(const std::string& workspace) {
    auto root = OpenFolder::open_if_present(platform::path_from_utf8(workspace));
    if (!root) return Error{root.error()};
    if (!*root) return std::optional<OpenWorkspace>{};
    auto real = (*root)->real_path();
    if (!real) return Error{real.error()};
    return std::optional<OpenWorkspace>(OpenWorkspace(std::move(**root), std::move(*real)));
}

bool OpenWorkspace::refused(const std::string& error) { return error == kLinksOutside; }

Status OpenWorkspace::admit(const OpenFolder& folder) const {
    auto real = folder.real_path();
    if (!real) return Error{real.error()};
    if (!inside_workspace(*real, real_)) return fail(std::string(kLinksOutside));
    return ok_status();
}

Result<std::optional<OpenFolder>> OpenWorkspace::enter(const OpenFolder& parent, const fs::path& name,
                                                       bool create) const {
    if (!create) {
        auto present = parent.open_folder_if_present(name);
        // A failure, or nothing there, passes through unchanged; only a folder that was found is
        // admitted.
        if (!present || !*present) return present;
        if (auto admitted = admit(**present); !admitted) return Error{admitted.error()};
        return present;
    }
    // A failure to make the folder stops here. The folder is then opened as a separate step, and
    // what that opens is what gets admitted.
    if (auto made = parent.make_folder(name); !made) return Error{made.error()};
    auto folder = parent.open_folder(name);
    if (!folder) {
        // A link in the folder's place that leads nowhere: say so when it
        // would lead out.
        if (auto leads_to = parent.locate(name); leads_to && !admit(leads_to->folder))
            return fail(std::string(kLinksOutside));
        return Error{folder.error()};
    }
    if (auto admitted = admit(*folder); !admitted) return Error{admitted.error()};
    return std::optional<OpenFolder>(std::move(*folder));
}

Result<Located> OpenWorkspace::locate(const OpenFolder& folder, const fs::path& name) const {
    auto located = folder.locate(name);
    // The check is on the real folder holding the entry, as locate reports it.
    if (!located) return located;
    if (auto admitted = admit(located->folder); !admitted) return Error{admitted.error()};
    return located;
}

Result<std::optional<Located>> OpenWorkspace::find(const OpenFolder& folder, const fs::path& name) const {
    auto located = folder.find(name);
    // An error or a missing entry passes through; only a found entry's real folder is admitted.
    if (!located || !*located) return located;
    if (auto admitted = admit((*located)->folder); !admitted) return Error{admitted.error()};
    return located;
}

}  // namespace vantrel
