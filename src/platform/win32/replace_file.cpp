/*
 * Writes content to a temporary file beside the destination, flushes it, then renames it over the
 * destination, so the destination holds either the old file or the complete new one. Any failure
 * after the temporary file exists deletes it again.
 */
#include <windows.h>

#include <fstream>
#include <random>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace vantrel::platform {

Status replace_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::error_code ec;
    const std::filesystem::path real = write_destination(target);
    if (std::filesystem::is_directory(real, ec)) return fail(error_text(std::make_error_code(std::errc::is_a_directory)));
    std::mt19937_64 rng{std::random_device{}()};
    // For notes.txt the temporary name is like .notes.txt.123456789.tmp; keeping it in the same
    // folder keeps the final move a rename.
    std::filesystem::path temp = real.parent_path() / (L"." + real.filename().wstring() + L"." +
                                                       std::to_wstring(rng() % 1000000000ULL) + L".tmp");
    // CREATE_NEW fails rather than reuse a name that already exists.
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(error_text({static_cast<int>(GetLastError()), std::system_category()}));
    auto abandon = [&](DWORD code) {
        CloseHandle(file);
        DeleteFileW(temp.c_str());
        return fail(error_text({static_cast<int>(code), std::system_category()}));
    };
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD written = 0;
        // WriteFile takes a DWORD count, so at most 1 GiB goes per call.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) return abandon(GetLastError());
        done += written;
    }
    if (!FlushFileBuffers(file)) return abandon(GetLastError());
    CloseHandle(file);
    if (!MoveFileExW(temp.c_str(), real.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        return fail(error_text({static_cast<int>(code), std::system_category()}));
    }
    return ok_status();
}

}  // namespace vantrel::platform
