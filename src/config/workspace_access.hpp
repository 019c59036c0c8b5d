#pragma once
// Reaching what an opened workspace holds without leaving it. A workspace is
// untrusted: any folder or file in it may be a link, and may be swapped for
// another while we work. So every folder is opened relative to the one above
// it and its real place is checked before anything goes deeper, and file
// work is done relative to the checked folder. A link may lead anywhere
// inside the workspace, but neither outside it nor into a .git folder.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/open_folder.hpp"
#include "support/result.hpp"

namespace vantrel {

// Whether a folder, by its real path, lies in the workspace whose real path
// is `root` (the workspace itself included) and outside every .git folder.
bool inside_workspace(const std::filesystem::path& folder, const std::filesystem::path& root);

class OpenWorkspace {
public:
    // The workspace folder, links followed; with `create` it is made first,
    // with every missing folder above it.
    static Result<OpenWorkspace> open(const std::string& workspace, bool create);
    // The same without making it: nullopt when it is not there.
    static Result<std::optional<OpenWorkspace>> open_if_present(const std::string& workspace);

    const platform::OpenFolder& root() const { return root_; }

    // Success for a folder inside the workspace; "Launch file links outside
    // the workspace" otherwise.
    Status admit(const platform::OpenFolder& folder) const;
    // Whether an error is that refusal.
    static bool refused(const std::string& error);

    // The child folder of `parent` (a folder inside), made first when
    // `create` is set. Without it, nullopt when nothing is there (or a file).
    Result<std::optional<platform::OpenFolder>> enter(const platform::OpenFolder& parent,
                                                      const std::filesystem::path& name, bool create) const;

    // Where an entry of `folder` really is, when that lies inside; any
    // failure to look is an error.
    Result<platform::Located> locate(const platform::OpenFolder& folder, const std::filesystem::path& name) const;

    // The same for an entry that must already be there: nullopt when nothing
    // is there; a failure to look is an error.
    Result<std::optional<platform::Located>> find(const platform::OpenFolder& folder,
                                                  const std::filesystem::path& name) const;

private:
    OpenWorkspace(platform::OpenFolder root, std::filesystem::path real)
        : root_(std::move(root)), real_(std::move(real)) {}
    platform::OpenFolder root_;
    std::filesystem::path real_;
};

}  // namespace vantrel
