/*
 * Decides where the terminal script may be written and whether a folder qualifies for it.
 * terminal_temporary_folder picks a path by precedence, is_private_runtime_folder accepts a
 * runtime folder only when it is private to the user, and check_temporary_folder vets the fallback
 * folder. All three are pure: they judge only the path and the FolderFacts the caller gathered,
 * and touch no file.
 */
#include "script_terminal/temporary_folder.hpp"

namespace vantrel {
namespace {

constexpr std::uint32_t kGroupOrOthersWrite = 0022;
constexpr std::uint32_t kSticky = 01000;

}  // namespace

std::string terminal_temporary_folder(const std::optional<std::string>& tmpdir,
                                      const std::optional<std::string>& system_user_folder) {
    if (tmpdir && !tmpdir->empty()) return *tmpdir;
    if (system_user_folder && !system_user_folder->empty()) return *system_user_folder;
    return "/tmp";
}

bool is_private_runtime_folder(const std::optional<std::string>& path, const platform::FolderFacts& facts,
                               std::uint32_t user) {
    // Masking with 0777 ignores the sticky and set-id bits, so 01700 counts as 0700, while 0750 or
    // 0711 does not.
    return path && path->starts_with('/') && facts.kind == platform::FolderFacts::Kind::folder && facts.owner == user &&
           (facts.mode & 0777) == 0700;
}

Status check_temporary_folder(const std::string& path, const platform::FolderFacts& facts, std::uint32_t user) {
    using Kind = platform::FolderFacts::Kind;
    switch (facts.kind) {
        case Kind::missing:
            return fail("Temporary folder " + path + " does not exist");
        case Kind::not_folder:
            return fail("Temporary folder " + path + " is not a folder");
        case Kind::unreadable:
            return fail("Temporary folder " + path + " cannot be opened: " + facts.error);
        case Kind::folder:
            break;
    }
    // Root ownership is accepted, so a shared /tmp owned by uid 0 passes here; mode 01777 then
    // passes too, because its write bits come with the sticky bit, while 0777 is refused.
    if (facts.owner != user && facts.owner != 0) return fail("Temporary folder " + path + " belongs to another user");
    if ((facts.mode & kGroupOrOthersWrite) != 0 && (facts.mode & kSticky) == 0)
        return fail("Temporary folder " + path + " can be written by other users");
    return ok_status();
}

}  // namespace vantrel
