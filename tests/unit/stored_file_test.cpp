/*
 * Tests how a save chooses its step from what this process remembers of a file and what the disk
 * holds now, and the per-process memory those choices read. decide_save is checked as a table in
 * which each case pairs an optional Seen, an OnDisk state, the new content and a SavePolicy with
 * the SaveStep it must give. SeenFiles is checked as a store keyed by seen_file_key, through
 * remember, find, move, forget and first_visit.
 */
#include "config/stored_file.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "config/seen_files.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// Turns a step into text so that EXPECT_STREQ prints both steps readably when they differ; "?"
// comes back only for a value outside the listed enumerators.
const char* step_name(SaveStep step) {
    switch (step) {
        case SaveStep::create:
            return "create";
        case SaveStep::replace:
            return "replace";
        case SaveStep::unchanged:
            return "unchanged";
        case SaveStep::back_up_then_create:
            return "back up, then create";
        case SaveStep::refuse_exists:
            return "refuse: exists";
        case SaveStep::refuse_changed:
            return "refuse: changed";
    }
    return "?";
}

}  // namespace

TEST(StoredFile, TheStepOfASaveFollowsWhatThisProcessSawAndWhatIsOnDisk) {
    // never is the case of no memory at all, unlike absent, which records that the file was looked
    // for and not found.
    const std::optional<Seen> never;
    const Seen absent = Seen::nothing_there(), read_a = Seen::content("a"), failed = Seen::load_failed();
    const OnDisk none{}, holds_a{OnDisk::Kind::readable, "a"}, holds_b{OnDisk::Kind::readable, "b"},
        broken{OnDisk::Kind::readable, "not intact"}, refused{OnDisk::Kind::damaged, ""};
    // Default policy: with these cases a file never read is refused (refuse_exists) and no backup
    // is ever chosen.
    const SavePolicy launch{};  // never read: refused; no backups
    // list accepts a file it never read and judges its bytes, so "not intact" and a damaged read
    // both lead to back_up_then_create, while a file read intact and then damaged is still refused
    // as changed.
    const SavePolicy list{true, [](std::string_view bytes) { return bytes != "not intact"; }};
    struct Case {
        const char* what;
        std::optional<Seen> seen;
        OnDisk disk;
        const char* content;
        const SavePolicy& policy;
        SaveStep step;
    };
    const Case cases[] = {
        {"nothing there, never read", never, none, "b", launch, SaveStep::create},
        {"nothing there, read before", read_a, none, "b", launch, SaveStep::create},
        {"as read, new bytes", read_a, holds_a, "b", launch, SaveStep::replace},
        {"as read, the same bytes", read_a, holds_a, "a", launch, SaveStep::unchanged},
        {"changed since it was read", read_a, holds_b, "b", launch, SaveStep::refuse_changed},
        {"changed into what the reader refuses", read_a, refused, "b", launch, SaveStep::refuse_changed},
        {"appeared since it was found absent", absent, holds_a, "a", launch, SaveStep::refuse_changed},
        {"never read", never, holds_a, "a", launch, SaveStep::refuse_exists},
        {"never read, refused by the reader", never, refused, "a", launch, SaveStep::refuse_exists},
        {"list: never read", never, holds_a, "b", list, SaveStep::replace},
        {"list: never read, the same bytes", never, holds_a, "a", list, SaveStep::unchanged},
        {"list: never read, damaged", never, broken, "b", list, SaveStep::back_up_then_create},
        {"list: never read, refused by the reader", never, refused, "b", list, SaveStep::back_up_then_create},
        {"list: its load failed, damaged", failed, broken, "b", list, SaveStep::back_up_then_create},
        {"list: its load failed, now it reads", failed, holds_a, "b", list, SaveStep::refuse_changed},
        {"list: read, then damaged", read_a, broken, "b", list, SaveStep::refuse_changed},
        {"list: found absent, now there", absent, holds_a, "b", list, SaveStep::refuse_changed},
    };
    // c.what names the failing case, since the steps alone do not say which row broke.
    for (const Case& c : cases)
        EXPECT_STREQ(step_name(decide_save(c.seen, c.disk, c.content, c.policy)), step_name(c.step)) << c.what;
}

TEST(StoredFile, ProcessMemoryIsKeptPerFileAndFollowsRenames) {
    TempDir dir;
    const fs::path folder = dir / "ws" / ".vantrel" / "launches";
    const std::string key = seen_file_key(folder, "a.conf");
    // A trailing separator, "." and "x/.." each name the same folder, so all three give the key of
    // the plain path.
    for (const fs::path& same : {dir / "ws" / ".vantrel" / "launches" / "", dir / "ws" / "." / ".vantrel" / "launches",
                                 dir / "ws" / "x" / ".." / ".vantrel" / "launches"})
        EXPECT_EQ(seen_file_key(same, "a.conf"), key) << same;
    // File names keep their case: A.conf is another file.
    EXPECT_NE(seen_file_key(folder, "A.conf"), key);
    EXPECT_NE(seen_file_key(dir / "ws" / ".vantrel" / "local" / "launches", "a.conf"), key);

    SeenFiles files;
    const std::string other = seen_file_key(folder, "b.conf");
    EXPECT_FALSE(files.find(key));
    files.remember(key, Seen::content("x"));
    files.remember(other, Seen::nothing_there());
    // move hands the memory of key to other, replacing the nothing_there stored there, and leaves
    // key with none.
    files.move(key, other);
    EXPECT_FALSE(files.find(key));
    EXPECT_EQ(files.find(other), Seen::content("x"));
    // Moving from a name with no memory clears the target too, so the new name keeps nothing
    // stale.
    files.move(key, other);  // nothing seen of the old name: nothing of the new one either
    EXPECT_FALSE(files.find(other));
    files.remember(key, Seen::load_failed());
    // forget drops any memory, a failed load included.
    files.forget(key);
    EXPECT_FALSE(files.find(key));

    // first_visit answers true once per name and false from then on.
    EXPECT_TRUE(files.first_visit("folder"));
    EXPECT_FALSE(files.first_visit("folder"));
}
