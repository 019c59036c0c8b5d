#include "platform/home_folder.hpp"

// windows.h first: the other system headers build on its definitions.
#include <windows.h>
// The known folders and SHGetKnownFolderPath.
#include <knownfolders.h>
#include <shlobj.h>

namespace vantrel::platform {

std::optional<std::filesystem::path> system_home_folder() {
    PWSTR folder = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder);
    std::optional<std::filesystem::path> home;
    if (SUCCEEDED(hr) && folder != nullptr) home = std::filesystem::path(std::wstring(folder));
    CoTaskMemFree(folder);
    return home;
}

}  // namespace vantrel::platform
