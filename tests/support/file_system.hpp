#pragma once
// Fixtures that wine cannot make itself: links, and removal that never
// follows them. On other systems, their usual calls.
#include <filesystem>

namespace vantrel::test {

// Whether this Windows program runs under wine; false elsewhere.
bool running_under_wine();

// Makes `link` a symbolic link to `target`, taken as it is (a relative
// target is relative to the link's folder). Under wine, whose
// CreateSymbolicLinkW does nothing, the link is a Unix one made from the
// Linux side: wine shows Windows programs what it leads to, and a link to a
// folder as a reparse point too. False when no link could be made.
bool make_link(const std::filesystem::path& target, const std::filesystem::path& link);

// Removes the folder and everything in it; links are removed, never
// followed. False when something stayed.
bool remove_tree(const std::filesystem::path& folder);

}  // namespace vantrel::test
