/*
 * Tests the file operations below the user data folder: reading, writing, copying, deleting and
 * listing, each taking the file lock as an argument. The fixture points the user data folder at a
 * temporary one, and the tests compare what the calls report with what is really on disk. Much of
 * the code checks what must not happen: leaving the folder, following links, or losing the old
 * file when a write is interrupted. Writes go through hidden temporaries, which listings and
 * copies skip and which a later write or the sweep removes. The final suite copies whole folder
 * trees into the user data folder.
 */
#include "engine/core/folders.h"

#include "engine/core/data_file.h"
#include "engine/core/text_util.h"
#include "temp_user_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

vx_array<std::uint8_t> folders_bytes_of(const std::string& text)
{
    // The array gets its full size first, because the copy below writes into existing elements and
    // does not grow it.
    vx_array<std::uint8_t> a(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), a.begin());
    return a;
}

std::string folders_text_of(const vx_array<std::uint8_t>& a)
{
    // The size is passed along, so zero bytes inside the data do not end the string.
    return {reinterpret_cast<const char*>(a.data()), a.size()};
}

std::vector<std::string> folders_sorted_paths(const vx_ring_array<c_file_directory_entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.emplace_back(e.path.view());
    // The order of a directory listing is unspecified, so the paths are sorted before a test
    // compares them.
    std::sort(out.begin(), out.end());
    return out;
}

void set_age(const std::string& path, std::chrono::hours age)
{
    // Backdates the modification time, so the tests that depend on age need not wait between
    // writes.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

using UserFolder = temp_user_folder;

TEST_F(UserFolder, OverrideIsTheRootOfUserPaths)
{
    EXPECT_EQ(user_data_folder().view(), m_user);
    ASSERT_TRUE(write_user_file(file_lock(), vx_string("server_config.xml"), folders_bytes_of("<config/>")));
    EXPECT_EQ(contents(user("server_config.xml")), "<config/>");
}

TEST_F(UserFolder, DefaultFolderFollowsTheDataHome)
{
    // With the override cleared, the folder is worked out from the environment, which is the case
    // under test here.
    user_data_folder_override().clear();
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", (m_root + "/data_home").c_str(), 1);
    EXPECT_EQ(user_data_folder().view(), m_root + "/data_home/Marlinvale/");
    // A variable that was not set is removed again and not left as an empty string, which other
    // code could tell apart.
    if (old != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(UserFolder, WriteCreatesTheFolderChainAndReadsBack)
{
    const std::string big(10000, 'q');
    // None of the three folders exists yet, so the write has to create the whole chain first.
    ASSERT_TRUE(write_user_file(file_lock(), vx_string("data/vehicles/new/boat.xml"), folders_bytes_of(big)));
    EXPECT_TRUE(fs::is_directory(user("data/vehicles/new")));
    vx_array<std::uint8_t> back;
    ASSERT_TRUE(read_user_file(file_lock(), vx_string("data/vehicles/new/boat.xml"), back));
    EXPECT_EQ(folders_text_of(back), big);
    EXPECT_TRUE(user_file_exists(file_lock(), vx_string("data\\vehicles\\new\\boat.xml")));

    // An empty array still produces a file of zero bytes. Reading such a file back counts as a
    // failure, as the next test shows.
    ASSERT_TRUE(write_user_file_copy(file_lock(), vx_string("empty.bin"), vx_array<std::uint8_t>()));
    EXPECT_TRUE(exists(user("empty.bin")));
    EXPECT_EQ(fs::file_size(user("empty.bin")), 0u);
}

TEST_F(UserFolder, EmptyOrMissingFilesReadAsFailures)
{
    put(user("empty.txt"), "");
    vx_array<std::uint8_t> kept = folders_bytes_of("keep");
    // Unlike read_data_file, this read reports an empty file as a failure, and here true means
    // success. The output keeps its old bytes in both failing cases.
    EXPECT_FALSE(read_user_file(file_lock(), vx_string("empty.txt"), kept));
    EXPECT_FALSE(read_user_file(file_lock(), vx_string("missing.txt"), kept));
    EXPECT_EQ(folders_text_of(kept), "keep");

    vx_string text("old");
    EXPECT_FALSE(read_user_text(file_lock(), vx_string("missing.txt"), text));
    // The text variant differs from the byte variant: on failure it clears the output.
    EXPECT_TRUE(text.is_empty());
    put(user("a.txt"), std::string("x\0y", 3));
    EXPECT_TRUE(read_user_text(file_lock(), vx_string("a.txt"), text));
    EXPECT_EQ(text.view(), std::string_view("x\0y", 3));

    fs::create_directories(user("folder"));
    // A folder exists on disk but does not count as a file.
    EXPECT_FALSE(user_file_exists(file_lock(), vx_string("folder")));
    EXPECT_FALSE(user_file_exists(file_lock(), vx_string("missing.txt")));
}

TEST_F(UserFolder, InterruptedWriteLeavesTheOldFile)
{
    put(user("server_config.xml"), "old settings");
    // One fault stops after the data but before the rename, the other cuts the data short. Either
    // way the target must still hold its old content, since the new bytes go to a temporary first.
    for (auto fault : {platform::e_write_fault::before_rename, platform::e_write_fault::short_write})
    {
        platform::set_write_fault_for_tests(fault);
        EXPECT_FALSE(write_user_file(file_lock(), vx_string("server_config.xml"),
                                     folders_bytes_of(std::string(9000, 'n'))));
        EXPECT_EQ(contents(user("server_config.xml")), "old settings");
    }
    // Disarmed here so that the fault cannot reach the writes of later tests.
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_user))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"server_config.xml"}) << "no temporary file is left";
}

TEST_F(UserFolder, CopyChecksTheSourceFirst)
{
    put(user("target.xml"), "old target");
    // With a bad source, an existing target must not be truncated and a missing one must not be
    // created. An empty source counts as bad too.
    EXPECT_FALSE(copy_user_file(file_lock(), vx_string("missing.xml"), vx_string("target.xml")));
    EXPECT_FALSE(copy_user_file(file_lock(), vx_string("missing.xml"), vx_string("new.xml")));
    put(user("empty.xml"), "");
    EXPECT_FALSE(copy_user_file(file_lock(), vx_string("empty.xml"), vx_string("target.xml")));
    EXPECT_EQ(contents(user("target.xml")), "old target");
    EXPECT_FALSE(exists(user("new.xml")));

    put(user("source.xml"), "source");
    // The folder sub does not exist yet; the copy creates it as a write does.
    EXPECT_TRUE(copy_user_file(file_lock(), vx_string("source.xml"), vx_string("sub/target.xml")));
    EXPECT_EQ(contents(user("sub/target.xml")), "source");
}

TEST_F(UserFolder, PathsThatLeaveTheUserFolderTouchNothing)
{
    const std::string outside = m_root + "/outside.txt";
    put(outside, "outside");
    put(user("inside.txt"), "inside");
    // The last entry is "inside.txt" followed by a zero byte. Cut off at the zero it would name
    // the existing file, so it must be refused as a whole.
    const std::string escapes[] = {"../outside.txt", "..\\outside.txt", "sub/../../outside.txt",
                                   m_root + "/outside.txt", std::string("inside.txt\0", 11)};
    for (const auto& p : escapes)
    {
        const vx_string path = [&]
        {
            vx_string s;
            // Assigned with an explicit length, because building the string from a C string would
            // drop the trailing zero byte.
            string_assign_bytes(s, p.data(), static_cast<std::uint32_t>(p.size()));
            return s;
        }();
        vx_array<std::uint8_t> bytes;
        EXPECT_FALSE(user_file_exists(file_lock(), path)) << p;
        EXPECT_FALSE(read_user_file(file_lock(), path, bytes)) << p;
        EXPECT_FALSE(write_user_file(file_lock(), path, folders_bytes_of("overwritten"))) << p;
        // The source is valid here, so only the target path can be the reason for the failure.
        EXPECT_FALSE(copy_user_file(file_lock(), vx_string("inside.txt"), path)) << p;
        delete_user_path(file_lock(), path, false);
        vx_ring_array<c_file_directory_entry> entries;
        list_user_directory(file_lock(), vx_string(".."), entries, vx_string(), true);
        EXPECT_TRUE(entries.empty());
    }
    EXPECT_EQ(contents(outside), "outside");
    EXPECT_EQ(contents(user("inside.txt")), "inside");

    // Deleting the user data folder itself is refused as well.
    for (const char* root : {"", ".", "./"})
    {
        delete_user_path(file_lock(), vx_string(root), true);
        delete_user_directory(file_lock(), vx_string(root));
    }
    EXPECT_EQ(contents(user("inside.txt")), "inside");
}

TEST_F(UserFolder, DeletingFilesAndFolders)
{
    put(user("saves/one/scene.xml"), "1");
    put(user("saves/two/scene.xml"), "2");
    put(user("loose.txt"), "x");
    delete_user_path(file_lock(), vx_string("loose.txt"), false);
    EXPECT_FALSE(exists(user("loose.txt")));
    // The flag allows a folder to be removed together with its content; loose.txt above was
    // deleted without it.
    delete_user_path(file_lock(), vx_string("saves/one"), true);
    EXPECT_FALSE(exists(user("saves/one")));
    delete_user_directory(file_lock(), vx_string("saves\\two"));
    EXPECT_FALSE(exists(user("saves/two")));
    EXPECT_TRUE(exists(user("saves")));

    // delete_path takes a full path and reports whether something was deleted, so a missing file
    // gives false.
    EXPECT_FALSE(delete_path(vx_string(user("none").c_str()), false));
    EXPECT_FALSE(delete_path(vx_string(user("saves").c_str()), false)) << "a folder is not a file";
    EXPECT_TRUE(delete_path(vx_string(user("saves").c_str()), true));
}

TEST_F(UserFolder, TreeRemovalNeverFollowsLinks)
{
    put(m_root + "/precious/keep.txt", "keep");
    put(user("tree/a/b/c.txt"), "c");
    // The link stands deep inside the tree and points to a folder outside it. Removal must delete
    // the link itself; descending through it would delete keep.txt.
    fs::create_directory_symlink(m_root + "/precious", user("tree/a/link"));
    remove_directory_tree(vx_string(user("tree").c_str()));
    EXPECT_FALSE(exists(user("tree")));
    EXPECT_EQ(contents(m_root + "/precious/keep.txt"), "keep");
}

TEST_F(UserFolder, TreeRemovalIgnoresOverlongPaths)
{
    put(user("tree/file.txt"), "x");
    // Repeated slashes still name the same folder to the file system, so only the length of the
    // string can stop the removal.
    const std::string padded = user("tree/") + std::string(300, '/');
    remove_directory_tree(vx_string(padded.c_str()));
    EXPECT_TRUE(exists(user("tree/file.txt")));
    // An empty path must do nothing, not fall back to some default folder.
    remove_directory_tree(vx_string());
    EXPECT_TRUE(exists(user("tree/file.txt")));
}

TEST_F(UserFolder, FolderChains)
{
    // The last component is taken as a file name, so a, b and c are made but file.txt is not.
    // create_directory_recursive below makes the last component as well.
    create_directories(vx_string(user("a\\b\\c/file.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(user("a/b/c")));
    EXPECT_FALSE(exists(user("a/b/c/file.txt")));
    create_directory_recursive(vx_string(user("x/y/z").c_str()));
    EXPECT_TRUE(fs::is_directory(user("x/y/z")));
    // Below a root where nothing can be made, every parent is tried once and the call ends.
    create_directory_recursive(vx_string("/proc/no_such_root/a/b/c"));
    EXPECT_FALSE(exists("/proc/no_such_root"));
    EXPECT_EQ(path_backslashes_to_slashes(vx_string("a\\b\\c")).view(), "a/b/c");
}

TEST_F(UserFolder, ListingFilters)
{
    put(user("data/vehicles/boat.xml"), "b");
    put(user("data/vehicles/boat.png"), "p");
    // The upper-case extension shows that the filter distinguishes case on this platform: "xml"
    // must not match boat.XML.
    put(user("data/vehicles/boat.XML"), "u");
    put(user("data/vehicles/noext"), "n");
    // A folder whose name ends in .xml, to show that the filter applies to folders as well; sub
    // has no extension and .hidden must never be listed.
    fs::create_directories(user("data/vehicles/old.xml"));
    fs::create_directories(user("data/vehicles/sub"));
    fs::create_directories(user("data/vehicles/.hidden"));
    const std::string base = user("data/vehicles/");

    struct case_t
    {
        const char* extension;
        bool include_directories;
        std::vector<std::string> names;
    };
    // The names stand in byte order, upper case before lower case, because the listed paths are
    // sorted that way. With "xml" and folders included, old.xml passes the filter and sub does
    // not.
    const std::vector<case_t> cases = {
        {"xml", false, {"boat.xml"}},
        {"xml", true, {"boat.xml", "old.xml"}},
        {"", false, {"boat.XML", "boat.png", "boat.xml", "noext"}},
        {"", true, {"boat.XML", "boat.png", "boat.xml", "noext", "old.xml", "sub"}},
        {"png", false, {"boat.png"}},
    };
    for (const auto& c : cases)
    {
        vx_ring_array<c_file_directory_entry> entries;
        list_user_directory(file_lock(), vx_string("data/vehicles"), entries, vx_string(c.extension),
                            c.include_directories);
        std::vector<std::string> expected;
        for (const auto& n : c.names)
            expected.push_back(base + n);
        EXPECT_EQ(folders_sorted_paths(entries), expected) << c.extension << " " << c.include_directories;
        for (const auto& e : entries)
        {
            EXPECT_EQ(e.flag, 0);
            EXPECT_EQ(e.is_directory != 0, fs::is_directory(std::string(e.path.view())));
        }
    }

    // Listings append; an empty path lists nothing.
    vx_ring_array<c_file_directory_entry> entries;
    // The same folder with and without a trailing slash gives one match each time, so two entries
    // show that the second call kept the first result.
    list_user_directory(file_lock(), vx_string("data/vehicles/"), entries, vx_string("xml"), false);
    list_user_directory(file_lock(), vx_string("data/vehicles"), entries, vx_string("xml"), false);
    EXPECT_EQ(entries.size(), 2u);
    list_directory(file_lock(), vx_string(), entries, vx_string(), true);
    // A folder that does not exist adds nothing and leaves the earlier entries in place.
    list_directory(file_lock(), vx_string(user("none").c_str()), entries, vx_string(), true);
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(UserFolder, ListingLimitsThePathInUtf16Units)
{
    // Builds a folder whose path with the appended '/' has exactly `units` UTF-16 units, using the
    // two-byte letter "é" (one unit) so that bytes and units differ.
    const auto folder_of_units = [&](std::size_t units, const std::string& leaf_char)
    {
        std::string path = m_root + "/";
        // Counts the root's bytes as units, which holds as long as its path is plain ASCII.
        std::size_t have = path.size();
        std::string component;
        // Stops one unit short to leave room for the appended '/': for 257 units the path itself
        // gets 256.
        while (have + 1 < units)
        {
            // Components end at 100 letters, since Linux limits a name to 255 bytes and 100
            // two-byte letters take 200. The second condition makes sure that at least one letter
            // follows the slash, so the path never ends in one.
            if (component.size() >= 100 && have + 2 < units)
            {
                path += component + "/";
                component.clear();
                ++have;
                continue;
            }
            component += leaf_char;
            ++have;
        }
        path += component;
        fs::create_directories(path);
        put(path + "/f.txt", "x");
        return path;
    };
    const std::string at_limit = folder_of_units(257, "\xC3\xA9");
    const std::string over_limit = folder_of_units(258, "e");
    // Checks the built paths before the limit is tested: 257 units with the slash in the first,
    // 258 in the second. The first is also longer than 257 in bytes, so a limit counted in bytes
    // would wrongly reject it.
    ASSERT_EQ(to_wide(vx_string(at_limit.c_str())).size() + 1, 257u);
    ASSERT_GT(at_limit.size() + 1, 257u) << "more bytes than units";
    ASSERT_EQ(over_limit.size() + 1, 258u);

    vx_ring_array<c_file_directory_entry> entries;
    list_directory(file_lock(), vx_string(at_limit.c_str()), entries, vx_string(), false);
    EXPECT_EQ(entries.size(), 1u);
    // One unit over the limit lists nothing, so the count stays at the single file found by the
    // first listing.
    list_directory(file_lock(), vx_string(over_limit.c_str()), entries, vx_string(), false);
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(UserFolder, NewestFirstOrder)
{
    put(user("saves/a/scene.xml"), "a");
    put(user("saves/b/scene.xml"), "b");
    put(user("saves/c/scene.xml"), "c");
    // The ages are set after all files exist, because creating a file in a folder renews the
    // folder's modification time. At 30, 10 and 20 hours the expected order is b, c, a, which is
    // neither the order of creation nor that of the names.
    set_age(user("saves/a"), std::chrono::hours(30));
    set_age(user("saves/b"), std::chrono::hours(10));
    set_age(user("saves/c"), std::chrono::hours(20));
    vx_ring_array<c_file_directory_entry> entries;
    list_user_directory(file_lock(), vx_string("saves"), entries, vx_string(), true);
    entries.sort(compare_directory_entries_newest_first);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(0).path.view(), user("saves/b"));
    EXPECT_EQ(entries.at(1).path.view(), user("saves/c"));
    EXPECT_EQ(entries.at(2).path.view(), user("saves/a"));

    c_file_directory_entry older{vx_string("o"), 100, 0, 0};
    c_file_directory_entry newer{vx_string("n"), 200, 0, 0};
    // Has the same time as older but another path and another last field; the result is still
    // equal, so only the time decides.
    c_file_directory_entry same{vx_string("s"), 100, 0, 1};
    EXPECT_EQ(compare_directory_entries_newest_first(newer, older), e_sort_compare_result::before);
    EXPECT_EQ(compare_directory_entries_newest_first(older, newer), e_sort_compare_result::after);
    EXPECT_EQ(compare_directory_entries_newest_first(older, same), e_sort_compare_result::equal);
}

TEST_F(UserFolder, OperationsWaitForTheFileLock)
{
    // While this guard lives, the write on the other thread cannot finish.
    auto held = file_lock().lock();
    std::atomic<bool> finished{false};
    std::thread writer(
        [&]
        {
            EXPECT_TRUE(write_user_file(file_lock(), vx_string("late.txt"), folders_bytes_of("late")));
            finished = true;
        });
    // Gives the writer time to reach the lock; a write that ignored the lock would normally be
    // done by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(finished.load());
    EXPECT_FALSE(exists(user("late.txt")));
    // Must come before the join, because the writer needs this lock to finish and the join would
    // otherwise wait forever.
    held.unlock();
    writer.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(contents(user("late.txt")), "late");
}

TEST_F(UserFolder, StartUpSweepRemovesWhatInterruptedWritesLeft)
{
    put(user("server_config.xml"), "config");
    // The pattern of a write's temporary is a dot, the file name, two numbers joined by a hyphen,
    // and .tmp. The name .notes.tmp below lacks the numbers, so it counts as a user's file and
    // stays.
    put(user(".server_config.xml.31337-4.tmp"), "half a config");
    put(user("working_server/vehicles/.17.xml.bin.31337-5.tmp"), "half a vehicle");
    put(user("working_server/vehicles/17.xml.bin"), "vehicle");
    put(user("working_server/.notes.tmp"), "user file");
    // The sweep descends into subfolders: one of the two removed files lies in
    // working_server/vehicles.
    EXPECT_EQ(sweep_user_temporaries(file_lock()), 2u);
    EXPECT_FALSE(exists(user(".server_config.xml.31337-4.tmp")));
    EXPECT_FALSE(exists(user("working_server/vehicles/.17.xml.bin.31337-5.tmp")));
    EXPECT_EQ(contents(user("server_config.xml")), "config");
    EXPECT_EQ(contents(user("working_server/vehicles/17.xml.bin")), "vehicle");
    EXPECT_TRUE(exists(user("working_server/.notes.tmp")));
}

TEST_F(UserFolder, WritingAFileRemovesItsStaleTemporaries)
{
    put(user("saves/.scene.xml.31337-1.tmp"), "interrupted");
    put(user("saves/.other.xml.31337-2.tmp"), "another file's");
    // Only temporaries that carry the name of the written file are removed. The one for other.xml
    // may belong to a different write and stays.
    ASSERT_TRUE(write_user_file(file_lock(), vx_string("saves/scene.xml"), folders_bytes_of("scene")));
    EXPECT_FALSE(exists(user("saves/.scene.xml.31337-1.tmp")));
    EXPECT_TRUE(exists(user("saves/.other.xml.31337-2.tmp")));
    EXPECT_EQ(contents(user("saves/scene.xml")), "scene");
}

TEST_F(UserFolder, ListingsAndCopiesSkipWritesInProgress)
{
    put(user("saves/one/scene.xml"), "scene");
    put(user("saves/one/.scene.xml.31337-1.tmp"), "half");
    vx_ring_array<c_file_directory_entry> entries;
    list_user_directory(file_lock(), vx_string("saves/one"), entries, vx_string(), false);
    // The temporary lies in the same folder and no extension filter is set, so it is left out
    // because of its name alone.
    EXPECT_EQ(folders_sorted_paths(entries), std::vector<std::string>{user("saves/one/scene.xml")});
    ASSERT_TRUE(copy_directory_to_user_data(file_lock(), vx_string("saves/one"), vx_string("working_server"),
                                            data_location_user));
    EXPECT_TRUE(exists(user("working_server/scene.xml")));
    EXPECT_FALSE(exists(user("working_server/.scene.xml.31337-1.tmp")));
}

// The hook is a lambda without captures and reports through this variable. The start value -1
// means that it has not run, so a 0 later proves both that it ran and that the queue was empty.
std::atomic<std::int64_t> g_lock_queue_during_write{-1};

// The data of a write is written and synced without the file lock: the hook runs on the writing thread
// between the data and its sync.
TEST_F(UserFolder, TheDataOfAWriteIsWrittenAndSyncedWithoutTheFileLock)
{
    g_lock_queue_during_write = -1;
    // A length of 0 means that nobody holds the lock or waits for it at that moment, not even the
    // writing thread.
    platform::set_write_hook_for_tests([] { g_lock_queue_during_write = file_lock().queue_length(); });
    const bool written = write_user_file(file_lock(), vx_string("saves/big.xml"), folders_bytes_of("big"));
    // Removed before the assertion, which would leave the test on failure and keep the hook active
    // for later writes.
    platform::set_write_hook_for_tests(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(g_lock_queue_during_write.load(), 0);
    EXPECT_EQ(contents(user("saves/big.xml")), "big");
}

// ---- copying a folder tree into the user data folder

class CopyTree : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        put(user("saves/one/scene.xml"), "scene");
        put(user("saves/one/vehicles/1.xml"), "vehicle");
        put(user("saves/one/vehicles/empty.xml"), "");
        // Made directly, because these folders must contain no file at any level.
        fs::create_directories(user("saves/one/only_empty_folders/inner"));
        // Present only in the target, so its fate shows whether the old content was removed or
        // left alone.
        put(user("working_server/stale.xml"), "stale");
    }
};

TEST_F(CopyTree, ReplacesTheTargetWithTheNonEmptyFiles)
{
    ASSERT_TRUE(
        copy_directory_to_user_data(file_lock(), vx_string("saves/one/"), vx_string("working_server"), 4));
    EXPECT_EQ(contents(user("working_server/scene.xml")), "scene");
    EXPECT_EQ(contents(user("working_server/vehicles/1.xml")), "vehicle");
    // This copy skips files of zero bytes, unlike replace_user_folder_with_copy, which keeps them.
    // A folder without a non-empty file below it is not created either.
    EXPECT_FALSE(exists(user("working_server/vehicles/empty.xml")));
    EXPECT_FALSE(exists(user("working_server/only_empty_folders")));
    EXPECT_FALSE(exists(user("working_server/stale.xml")));
    EXPECT_EQ(contents(user("saves/one/scene.xml")), "scene") << "the source stays";
}

TEST_F(CopyTree, SourceOfAnotherKind)
{
    put(m_root + "/rom_like/missions/a/playlist.xml", "p");
    // Kind 2 takes the source as a full path outside the user data folder. The backslash in the
    // middle shows that it is turned before the folder is opened.
    ASSERT_TRUE(copy_directory_to_user_data(file_lock(), vx_string((m_root + "/rom_like\\missions").c_str()),
                                            vx_string("data/missions"), 2));
    EXPECT_EQ(contents(user("data/missions/a/playlist.xml")), "p");
}

TEST_F(CopyTree, BadSourcesLeaveTheTargetUntouched)
{
    struct case_t
    {
        const char* source;
        const char* target;
        std::uint8_t kind;
    };
    // A trailing slash must not hide that source and target are the same folder, and 9 is not a
    // known kind.
    const case_t cases[] = {
        {"saves/missing", "working_server", 4},
        {"saves/one/scene.xml", "working_server", 4}, // a file, not a folder
        {"working_server", "working_server", 4},      // the target itself
        {"working_server/", "working_server", 4},
        {"../user/saves/one", "working_server", 4}, // leaves the user folder
        {"saves/one", "../escape", 4},
        {"saves/one", "", 4}, // would replace the whole user folder
        {"saves/one", "working_server", 9},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(
            copy_directory_to_user_data(file_lock(), vx_string(c.source), vx_string(c.target), c.kind))
            << c.source << " -> " << c.target;
        // The old target is deleted as part of the copy, so stale.xml surviving shows that each of
        // these cases is refused before that step.
        EXPECT_EQ(contents(user("working_server/stale.xml")), "stale") << c.source << " -> " << c.target;
    }
    EXPECT_FALSE(exists(m_root + "/escape"));
    EXPECT_EQ(contents(user("saves/one/scene.xml")), "scene");

    // A source inside the target would be deleted with it.
    put(user("working_server/inner/x.xml"), "x");
    EXPECT_FALSE(copy_directory_to_user_data(file_lock(), vx_string("working_server/inner"),
                                             vx_string("working_server"), 4));
    EXPECT_EQ(contents(user("working_server/inner/x.xml")), "x");
}

TEST_F(CopyTree, SourceOfEmptyFoldersLeavesNoTarget)
{
    // The copy succeeds with nothing to copy: the old target is removed, and since folders are
    // made only for copied files, none takes its place.
    ASSERT_TRUE(copy_directory_to_user_data(file_lock(), vx_string("saves/one/only_empty_folders"),
                                            vx_string("working_server"), 4));
    EXPECT_FALSE(exists(user("working_server")));
}

} // namespace
