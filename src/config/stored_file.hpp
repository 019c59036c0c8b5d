#pragma once
// The one writer of the files that the page edits (launch files, the
// workspace list). Every save goes through it, so that none can miss a rule:
// - what the reader would refuse is never written: a text over the reader's
//   size cap fails with the reader's own text, before anything is touched;
// - a file that this process did not read as it now stands is never
//   replaced (seen_files.hpp): one that appeared since, or that was never
//   read here, or whose bytes changed since the last load or save;
// - a new file is created only where nothing is, even something that
//   appeared while it was written;
// - a file that already holds exactly the bytes is left alone, unflushed;
// - otherwise the file is replaced atomically (open_folder.hpp), a
//   read-only one refused.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/seen_files.hpp"
#include "platform/open_folder.hpp"
#include "support/result.hpp"

namespace vantrel {

// What a save finds where it would write.
struct OnDisk {
    enum class Kind {
        absent,
        readable,
        damaged,  // the reader refuses it: too large, not a regular file
    };
    Kind kind = Kind::absent;
    std::string bytes;  // for `readable`
};

enum class SaveStep { create, replace, unchanged, back_up_then_create, refuse_exists, refuse_changed };

struct SavePolicy {
    // A file on disk that this process never read: refused as "already
    // exists" (a launch: the page may only replace what it loaded), or
    // replaced (the workspace list, which tools that only save write too).
    bool replace_unread = false;
    // When set, whether bytes on disk still read as what the file should
    // hold. A file that does not, or that the reader refuses, and that this
    // process could not load or never read, is moved aside to a backup and a
    // new one takes its place; when not set, there is no such road.
    bool (*intact)(std::string_view) = nullptr;
};

// The step a save takes, from what this process saw of the file, what is on
// disk and the bytes to write.
SaveStep decide_save(const std::optional<Seen>& seen, const OnDisk& disk, std::string_view content,
                     const SavePolicy& policy);

// The file as the caller names it, and where it really is (links followed,
// and checked by the caller's rules).
struct StoredFile {
    const platform::OpenFolder& folder;
    std::filesystem::path name;
    const platform::Located& target;
    std::string key;  // seen_file_key of the named file
};

struct SaveRules {
    const platform::ReadLimit& limit;  // the reader's: its cap and texts bind the writer too
    SavePolicy policy;
    std::string exists_text;   // a file never read here, or one that appeared while creating
    std::string changed_text;  // a file whose bytes changed since this process read or wrote it
    // Runs before a new file is created, and may refuse.
    std::function<Status()> before_create;
    // Leftovers of killed saves are cleared once per folder and process:
    // those of every name, or only of this file's (a folder of the user's).
    bool clear_every_leftover = true;
};

// Success when the reader would take a text of this size; otherwise the
// reader's own "too large" text. Callers check first, before they make any
// folder; the writer checks again.
Status fits_reader(std::string_view content, const platform::ReadLimit& limit);

// Saves `content` by the rules above and remembers it as seen. A backup
// takes the first free name of `<name>.bak`, `<name>.bak.2`, ...
// `<name>.bak.99`: an earlier one is never replaced.
Status save_stored_file(const StoredFile& file, std::string_view content, const SaveRules& rules);

}  // namespace vantrel
