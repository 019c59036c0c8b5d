// Windows has no openat: a folder is held open by a handle that does not
// share deletion, so that it cannot be renamed or removed while it is held,
// and the work is done under the final path the system gives for that handle.
// Links (symbolic links and junctions) are followed by the system when a
// handle is opened; a link that leads nowhere is not followed.
#include "platform/open_folder.hpp"

#include <windows.h>

#include <optional>

#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/win32/wide_text.hpp"

namespace vantrel::platform {
namespace {

using open_folder_detail::check_name;

// Entries and files opened only to inspect or read use this, so they never block others from
// reading, writing or deleting them; folders held by OpenFolder leave out FILE_SHARE_DELETE
// instead.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The only failures that mean nothing is there.
bool means_absent(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// What a rename that may not replace answers when the name is taken.
bool name_taken(DWORD code) { return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS; }

// The default argument reads the last error when it is called, so callers that make another system
// call first capture the code beforehand and pass it in.
Error system_failure(DWORD code = GetLastError()) { return windows_failure(code); }

Error generic_failure(std::errc code) { return fail(error_text(std::make_error_code(code))); }

// Owns one HANDLE and closes it on destruction unless it has been released. Both
// INVALID_HANDLE_VALUE and nullptr count as no handle, since system calls report failure with
// either.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Gives up ownership, for example to an OpenFolder, so this destructor no longer closes the
    // handle.
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// Asks the system for the path of the object the handle really refers to, with links resolved and
// a drive-letter volume name.
std::optional<std::wstring> final_path(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        // A too-small buffer makes the call return the size it needs, so a count below the size is
        // the full length; for example a 300-character path first returns 301, the buffer grows to
        // 302, and the second call returns 300.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n + 1);
    }
}

// A folder path that already ends in a backslash, as a volume root's does, is not given a second
// one.
std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

// A file itself, as a listing tells it: no folder, no link or other
// reparse point, no device.
bool is_plain_file(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// A real folder only; a junction or a symbolic link to a folder is not one.
bool is_plain_folder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Only symbolic links and junctions count as links; any other reparse point is read as ordinary
// file data.
bool is_link_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// Opened once and looked at before anything is read; with `no_follow`, a
// link in the file's place is refused. `absent` is set when the open failed
// because nothing is there.
Result<std::string> read_capped(const std::wstring& path, const ReadLimit& limit, bool no_follow,
                                bool* absent = nullptr) {
    // Backup semantics lets a folder open too, so that case is reported as is_a_directory. With
    // no_follow, the handle is the reparse point itself rather than its target.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (no_follow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file.valid()) {
        DWORD code = GetLastError();
        if (absent != nullptr) *absent = means_absent(code);
        return system_failure(code);
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // The checks use the attributes of the opened handle, so they apply to the very object that is
    // then read.
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag)) return system_failure();
    if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return generic_failure(std::errc::is_a_directory);
    // With no_follow the handle is the link itself, so a symbolic link or junction in the file's
    // place ends here as a link-loop error.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(tag.ReparseTag))
        return generic_failure(std::errc::too_many_symbolic_link_levels);
    // A non-link reparse point is opened again with following, so that its file data is read
    // rather than the point.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && no_follow)
        return read_capped(path, limit, false);  // a reparse point that is no link: its data is the file's
    // Pipes, consoles and other devices are refused with the limit's own text.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return fail(limit.not_regular());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return system_failure();
    // The size is checked before anything is read, so a file over max_bytes is refused without
    // reading any of it.
    if (static_cast<std::uintmax_t>(size.QuadPart) > limit.max_bytes) return fail(limit.too_large());
    return open_folder_detail::read_to_end(static_cast<std::uintmax_t>(size.QuadPart), limit,
                                           [&file](char* buffer, std::size_t room) -> Result<std::size_t> {
                                               DWORD got = 0;
                                               // Each read asks for at most 1 GiB (1,073,741,824
                                               // bytes), because ReadFile's count is a DWORD.
                                               DWORD ask = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
                                               if (!ReadFile(file.get(), buffer, ask, &got, nullptr))
                                                   return system_failure();
                                               return static_cast<std::size_t>(got);
                                           });
}

}  // namespace

// Opens the folder and keeps its handle together with its final path. Every later child path is
// built from that final path, not from the path given here.
Result<OpenFolder> OpenFolder::open(const std::filesystem::path& path) {
    // An embedded NUL would cut the C string short and name another path, so such a path is
    // refused first.
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    // An empty path stands for the current folder.
    const std::wstring text = path.empty() ? L"." : path.native();
    Handle folder(CreateFileW(text.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
    if (!folder.valid()) return system_failure();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info)) return system_failure();
    // Backup semantics also opens plain files, so the folder attribute has to be checked.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return generic_failure(std::errc::not_a_directory);
    auto final = final_path(folder.get());
    if (!final) return system_failure();
    return OpenFolder(folder.release(), std::move(*final));
}

// Works like open, but "nothing is there" and "not a folder" both give an empty optional; every
// other failure stays an error.
Result<std::optional<OpenFolder>> OpenFolder::open_if_present(const std::filesystem::path& path) {
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    const std::wstring text = path.empty() ? L"." : path.native();
    Handle folder(CreateFileW(text.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
    if (!folder.valid()) {
        DWORD code = GetLastError();
        if (means_absent(code)) return std::optional<OpenFolder>{};
        return system_failure(code);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info)) return system_failure();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::optional<OpenFolder>{};  // not a directory
    auto final = final_path(folder.get());
    if (!final) return system_failure();
    return std::optional<OpenFolder>(OpenFolder(folder.release(), std::move(*final)));
}

// The source gives up its handle as nullptr, so only one object ever closes it.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = nullptr;
}

// A self-move is skipped, since otherwise the handle would be closed and then kept.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

// Joins text only; every caller runs check_name on the name first.
std::wstring OpenFolder::child(const std::filesystem::path& name) const { return joined(path_, name.native()); }

// Asked anew from the held handle, so the result is the folder's current final path.
Result<std::filesystem::path> OpenFolder::real_path() const {
    auto final = final_path(handle_);
    if (!final) return system_failure();
    return std::filesystem::path(*final);
}

Result<OpenFolder> OpenFolder::open_folder(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    return open(child(name));
}

Result<std::optional<OpenFolder>> OpenFolder::open_folder_if_present(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    return open_if_present(child(name));
}

Status OpenFolder::make_folder(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return valid;
    // An existing entry of that name is taken as success.
    if (!CreateDirectoryW(child(name).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return system_failure();
    return ok_status();
}

// Resolves the name with links followed. It returns the folder that really holds the target, the
// target's own last name, and its kind; for example a link "cfg" to D:\data\cfg.toml gives the
// folder D:\data, "cfg.toml" and regular.
Result<Located> OpenFolder::follow(const std::filesystem::path& name, bool lenient) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    const std::wstring path = child(name);
    Handle entry(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.valid()) {
        DWORD code = GetLastError();
        // Without `lenient`, only an entry that is not there at all is
        // absent: a link that leads nowhere is not followed.
        bool absent = means_absent(code) && (lenient || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES);
        if (!absent) return system_failure(code);
        // An absent entry is reported as this same folder, opened again with a handle of its own,
        // under the name that was asked for.
        auto here = open(path_);
        if (!here) return Error{here.error()};
        return Located{std::move(*here), name, EntryKind::absent};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(entry.get(), &info)) return system_failure();
    // The folder attribute is tested first; otherwise a disk file is regular, and a pipe or device
    // is other.
    EntryKind kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder
                     : GetFileType(entry.get()) == FILE_TYPE_DISK       ? EntryKind::regular
                                                                        : EntryKind::other;
    auto final = final_path(entry.get());
    if (!final) return system_failure();
    std::size_t cut = final->find_last_of(L'\\');
    // With no name after the last backslash, as in "\\?\C:\", the target is a volume root: it is
    // returned as the folder itself under ".".
    if (cut == std::wstring::npos || cut + 1 == final->size()) {
        auto folder = open(*final);  // a volume's root
        if (!folder) return Error{folder.error()};
        return Located{std::move(*folder), ".", EntryKind::folder};
    }
    auto folder = open(final->substr(0, cut));
    if (!folder) return Error{folder.error()};
    return Located{std::move(*folder), final->substr(cut + 1), kind};
}

// Lists the folder through its final path. Attributes come from the listing itself, so links and
// other reparse points count as neither a plain file nor a plain folder.
Result<std::vector<FolderEntry>> OpenFolder::entries() const {
    WIN32_FIND_DATAW data{};
    HANDLE search =
        FindFirstFileExW(joined(path_, L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return system_failure();
    std::vector<FolderEntry> entries;
    do {
        std::wstring_view name = data.cFileName;
        // The listing's own "." and ".." are left out.
        if (name == L"." || name == L"..") continue;
        auto utf8 = utf8_entry_name(std::filesystem::path(std::wstring(name)));
        // A name with no UTF-8 form is dropped from the result without any error.
        if (!utf8) continue;
        entries.push_back(
            {std::move(*utf8), is_plain_file(data.dwFileAttributes), is_plain_folder(data.dwFileAttributes)});
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return entries;
}

Result<std::string> OpenFolder::read_file(const std::filesystem::path& name, const ReadLimit& limit) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    // A link in the name's place is refused; a non-link reparse point is read through.
    return read_capped(child(name), limit, true);
}

Result<std::optional<std::string>> OpenFolder::read_file_if_present(const std::filesystem::path& name,
                                                                    const ReadLimit& limit) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    bool absent = false;
    auto bytes = read_capped(child(name), limit, true, &absent);
    // Absence is checked before the result, because an absent file also comes with an error.
    if (absent) return std::optional<std::string>{};
    if (!bytes) return Error{bytes.error()};
    return std::optional<std::string>(std::move(*bytes));
}

// Writes the content to a new temporary file next to the target and returns its path. The file is
// flushed and closed, but not yet renamed.
Result<std::wstring> OpenFolder::write_temporary(const std::filesystem::path& name, std::string_view content) const {
    std::wstring temporary;
    HANDLE made = INVALID_HANDLE_VALUE;
    // Up to 16 fresh temporary names are tried; only a taken name leads to another try, and after
    // 16 taken names the failure is "file exists".
    for (int attempt = 0; attempt < 16 && made == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = child(open_folder_detail::temporary_name(name));
        // CREATE_NEW never opens an existing entry, and share mode 0 keeps everyone else out while
        // the file is written.
        made = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return system_failure();
    }
    if (made == INVALID_HANDLE_VALUE) return system_failure(ERROR_FILE_EXISTS);
    Handle file(made);

    // The handle is closed before the delete, because a file opened without delete sharing cannot
    // be deleted.
    auto abandon = [&](DWORD code) {
        CloseHandle(file.release());
        DeleteFileW(temporary.c_str());
        return system_failure(code);
    };
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr)) return abandon(GetLastError());
        done += written;
    }
    // The data reaches the disk before any rename can show it under the final name.
    if (!FlushFileBuffers(file.get())) return abandon(GetLastError());
    CloseHandle(file.release());
    return temporary;
}

// The target is replaced by one rename of a fully written temporary file, so its content is never
// rewritten in place.
Status OpenFolder::replace_file(const std::filesystem::path& name, std::string_view content) const {
    if (auto valid = check_name(name); !valid) return valid;
    const std::wstring target = child(name);
    DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY))
        return generic_failure(std::errc::is_a_directory);
    // A read-only target is refused before any temporary file is written.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
        return generic_failure(std::errc::permission_denied);

    auto temporary = write_temporary(name, content);
    if (!temporary) return Error{temporary.error()};
    // The error code is captured before the temporary file is deleted.
    if (!MoveFileExW(temporary->c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temporary->c_str());
        return system_failure(code);
    }
    return ok_status();
}

// Gives true when the file was created with all its content, and false when the name was already
// taken; in that case the temporary file is removed and the existing entry is left untouched.
Result<bool> OpenFolder::create_file(const std::filesystem::path& name, std::string_view content) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    auto temporary = write_temporary(name, content);
    if (!temporary) return Error{temporary.error()};
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (!MoveFileExW(temporary->c_str(), child(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temporary->c_str());
        if (name_taken(code)) return false;
        return system_failure(code);
    }
    return true;
}

Result<bool> OpenFolder::rename(const std::filesystem::path& name, const OpenFolder& to,
                                const std::filesystem::path& to_name) const {
    if (auto valid = check_name(name); !valid) return Error{valid.error()};
    if (auto valid = check_name(to_name); !valid) return Error{valid.error()};
    // Flags 0 means no replacing and no copying across volumes, so a taken name answers false.
    if (!MoveFileExW(child(name).c_str(), to.child(to_name).c_str(), 0)) {
        DWORD code = GetLastError();
        if (name_taken(code)) return false;
        return system_failure(code);
    }
    return true;
}

// The attributes are those of the entry itself. A link to a folder is removed with
// RemoveDirectoryW, which takes away the link and not the folder it leads to.
Status OpenFolder::remove_file(const std::filesystem::path& name) const {
    if (auto valid = check_name(name); !valid) return valid;
    const std::wstring path = child(name);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return system_failure();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A link to a folder goes as the link; a folder stays.
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return generic_failure(std::errc::is_a_directory);
        if (!RemoveDirectoryW(path.c_str())) return system_failure();
        return ok_status();
    }
    if (!DeleteFileW(path.c_str())) return system_failure();
    return ok_status();
}

// Deletes this folder's plain files that is_temporary_name marks as temporaries of `of` and that
// were last written before now minus `age`. Failures are ignored, and a folder that cannot be
// listed is left as it is.
void OpenFolder::remove_leftovers(std::chrono::seconds age, const std::filesystem::path& of) const {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond ticks, so each second is 10,000,000 ticks; an age of 3600 s
    // moves the cutoff 36,000,000,000 ticks back.
    const std::uint64_t before = ticks(now) - static_cast<std::uint64_t>(age.count()) * 10'000'000u;
    WIN32_FIND_DATAW data{};
    HANDLE search =
        FindFirstFileExW(joined(path_, L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::filesystem::path name(std::wstring(data.cFileName));
        if (is_plain_file(data.dwFileAttributes) && open_folder_detail::is_temporary_name(name, of) &&
            ticks(data.ftLastWriteTime) < before)
            DeleteFileW(child(name).c_str());
    } while (FindNextFileW(search, &data));
    FindClose(search);
}

// Reads a file by its full path with links followed, under the same size and kind checks as
// OpenFolder::read_file.
Result<std::string> read_small_file(const std::filesystem::path& path, const ReadLimit& limit) {
    if (auto refused = refuse_nul_byte(path); !refused) return Error{refused.error()};
    return read_capped(path.empty() ? L"." : path.native(), limit, false);
}

}  // namespace vantrel::platform
