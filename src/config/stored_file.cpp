/*
 * Carries out every save of a stored file. save_stored_file first checks the size against the
 * reader's cap, and look_at describes what is at the target. decide_save then picks a step from
 * that and from the process-wide record in seen_files, and the switch performs it. After a
 * successful save the written bytes are remembered as seen. The first real write into a folder in
 * this process also clears that folder's leftovers.
 */
#include "config/stored_file.hpp"

#include "platform/paths.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;

constexpr int kMostBackups = 99;

// Called only once policy.intact is known to be set: damaged means the reader refused the entry,
// or the policy's check rejects its bytes.
bool damaged(const OnDisk& disk, const SavePolicy& policy) {
    return disk.kind == OnDisk::Kind::damaged || !policy.intact(disk.bytes);
}

// What is where the save would write. A device is not even opened: opening
// some has effects of their own.
Result<OnDisk> look_at(const StoredFile& file, const platform::ReadLimit& limit) {
    if (file.target.kind == EntryKind::absent) return OnDisk{};
    if (file.target.kind == EntryKind::other) return OnDisk{OnDisk::Kind::damaged, {}};
    // The reader's refusals come back as errors carrying the limit's own texts, so comparing with
    // those texts tells them apart: they count as damaged, while any other error stops the save.
    auto bytes = file.target.folder.read_file_if_present(file.target.name, limit);
    if (!bytes) {
        if (bytes.error() == limit.too_large() || bytes.error() == limit.not_regular())
            return OnDisk{OnDisk::Kind::damaged, {}};
        return Error{bytes.error()};  // a folder, or a failure to read
    }
    // An entry that vanished between locating and reading counts as absent.
    if (!*bytes) return OnDisk{};
    return OnDisk{OnDisk::Kind::readable, std::move(**bytes)};
}

fs::path backup_name(const fs::path& name, int number) {
    // Appended piece by piece: GCC 12 at -O3 takes "." + std::to_string()
    // for an overlapping copy.
    std::string suffix = ".bak";
    if (number > 1) {
        suffix += '.';
        suffix += std::to_string(number);
    }
    fs::path backup = name;
    backup += suffix;
    return backup;
}

// Moves the entry as named (a link itself, never what it leads to) aside.
Status back_up(const StoredFile& file) {
    // Tries ".bak", then ".bak.2" up to ".bak.99". A false result means that name is taken, so the
    // next number is tried; a true one means the entry was moved.
    for (int number = 1; number <= kMostBackups; ++number) {
        auto moved = file.folder.rename(file.name, file.folder, backup_name(file.name, number));
        if (!moved) return Error{moved.error()};
        if (*moved) return ok_status();
    }
    return fail("Too many backups of " + platform::path_to_utf8_lossy(file.name));
}

Status create(const platform::OpenFolder& folder, const fs::path& name, std::string_view content,
              const SaveRules& rules) {
    auto created = folder.create_file(name, content);
    if (!created) return Error{created.error()};
    if (!*created) return fail(rules.exists_text);
    return ok_status();
}

// Keys are "<folder>\0<name>", so the text before the NUL is the folder's key, and leftovers are
// cleared once per folder rather than once per file.
std::string folder_key_of(const std::string& key) { return key.substr(0, key.find('\0')); }

}  // namespace

SaveStep decide_save(const std::optional<Seen>& seen, const OnDisk& disk, std::string_view content,
                     const SavePolicy& policy) {
    // Nothing on disk: create, which itself refuses if something appears meanwhile.
    if (disk.kind == OnDisk::Kind::absent) return SaveStep::create;
    auto replace_or_keep = [&] { return disk.bytes == content ? SaveStep::unchanged : SaveStep::replace; };
    if (seen && seen->kind == Seen::Kind::bytes) {
        // Example: loaded "A", disk still "A": saving "B" replaces, and saving "A" is unchanged.
        // If disk now holds "C", the save is refused as changed.
        if (disk.kind == OnDisk::Kind::readable && disk.bytes == seen->bytes) return replace_or_keep();
        return SaveStep::refuse_changed;
    }
    // The last load found no file, yet one is there now: it appeared since, so it counts as
    // changed.
    if (seen && seen->kind == Seen::Kind::absent) return SaveStep::refuse_changed;
    // Never read here, or its load failed.
    if (policy.intact && damaged(disk, policy)) return SaveStep::back_up_then_create;
    if (!policy.replace_unread) return SaveStep::refuse_exists;
    if (seen) return SaveStep::refuse_changed;  // its load failed, and now it reads: load it again first
    // Never read here, and the policy allows replacing unread files: replaced unless it already
    // holds these bytes.
    return replace_or_keep();
}

Status fits_reader(std::string_view content, const platform::ReadLimit& limit) {
    if (content.size() > limit.max_bytes) return fail(limit.too_large());
    return ok_status();
}

Status save_stored_file(const StoredFile& file, std::string_view content, const SaveRules& rules) {
    // Checked before look_at, so an oversized text touches nothing on disk.
    if (auto fits = fits_reader(content, rules.limit); !fits) return fits;
    auto disk = look_at(file, rules.limit);
    if (!disk) return Error{disk.error()};
    const SaveStep step = decide_save(seen_files().find(file.key), *disk, content, rules.policy);
    Status done = ok_status();
    switch (step) {
        case SaveStep::refuse_exists:
            return fail(rules.exists_text);
        case SaveStep::refuse_changed:
            return fail(rules.changed_text);
        case SaveStep::unchanged:
            break;
        case SaveStep::create:
            // before_create may veto only the create step; a replace never calls it.
            if (rules.before_create) {
                if (auto allowed = rules.before_create(); !allowed) return allowed;
            }
            done = create(file.target.folder, file.target.name, content, rules);
            break;
        case SaveStep::replace:
            done = file.target.folder.replace_file(file.target.name, content);
            break;
        case SaveStep::back_up_then_create:
            if (auto kept = back_up(file); !kept) return kept;
            // In the named place: what a link there led to stays as it was.
            done = create(file.folder, file.name, content, rules);
            break;
    }
    if (!done) return done;
    // Remembered on every step that succeeds, unchanged included, so the next save compares disk
    // with these exact bytes.
    seen_files().remember(file.key, Seen::content(std::string(content)));
    // Leftovers are cleared only after a real write, and only on the first visit to the folder. An
    // empty path asks for every name; otherwise only this file's leftovers are cleared.
    if (step != SaveStep::unchanged && seen_files().first_visit(folder_key_of(file.key)))
        file.target.folder.remove_leftovers(platform::kLeftoverAge,
                                            rules.clear_every_leftover ? fs::path() : file.target.name);
    return ok_status();
}

}  // namespace vantrel
