/*
 * Tests the platform's file functions on the real file system: atomic writes and the sweep of
 * their leftovers, reading, listing, walking, deleting, write probes and the user data folder. The
 * fixture gives each of its tests a fresh folder, and files are mostly planted and checked with
 * the standard library, so the functions under test do not vouch for themselves. Many tests plant
 * names in the form of a write temporary: a dot, the target's name, a dot, two numbers joined by a
 * dash, and .tmp. The write fault and the environment variables are shared by the whole process,
 * so they are put back after use.
 */
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Each test owns its folder, so names_in_root can be compared with an exact list and a stray
// leftover shows up as a failure.
class PlatformFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root_ = platform::make_temp_folder("mv_files_");
        // A fatal failure here skips the test body; with an empty root, path("a") would otherwise
        // name "/a" at the top of the file system.
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override
    {
        // Cleared here as well as in the test that sets it, since a failed assertion could leave
        // that test early with the fault still on.
        platform::set_write_fault_for_tests(platform::e_write_fault::none);
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string path(const std::string& rel) const { return root_ + "/" + rel; }

    // Binary mode keeps bytes as stored. A missing file reads as an empty string, so a test for an
    // empty file must check separately that it exists.
    static std::string contents(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Creates the parent folders as needed and replaces earlier contents.
    static void put(const std::string& p, const std::string& text)
    {
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> names_in_root() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified. Sorting is by byte value, so names with a leading dot
        // come before those starting with a letter.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
};

TEST_F(PlatformFiles, AtomicWriteCreatesAndReplaces)
{
    const std::string target = path("config.xml");
    ASSERT_TRUE(platform::write_file_atomic(target.c_str(), "first", 5));
    EXPECT_EQ(contents(target), "first");

    // The sizes go 5, 10000, 0: a write that failed to replace the whole file would leave bytes
    // that show in the contents or the size.
    const std::string big(10000, 'x');
    ASSERT_TRUE(platform::write_file_atomic(target.c_str(), big.data(), big.size()));
    EXPECT_EQ(contents(target), big);
    EXPECT_EQ(names_in_root(), std::vector<std::string>{"config.xml"}) << "no temporary file is left";

    // A null pointer is accepted with size 0, and the result is an empty file, not a removed one.
    ASSERT_TRUE(platform::write_file_atomic(target.c_str(), nullptr, 0));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(PlatformFiles, InterruptedWriteKeepsTheOldFile)
{
    const std::string target = path("save.xml");
    put(target, "old contents");
    // Under either fault the write must report failure, keep the old bytes and clean up its own
    // temporary, which the exact listing proves.
    for (auto fault : {platform::e_write_fault::before_rename, platform::e_write_fault::short_write})
    {
        platform::set_write_fault_for_tests(fault);
        EXPECT_FALSE(platform::write_file_atomic(target.c_str(), "new contents!", 13));
        EXPECT_EQ(contents(target), "old contents");
        EXPECT_EQ(names_in_root(), std::vector<std::string>{"save.xml"});
    }
    // The same target can be written again once the fault is off, so a failed attempt leaves
    // nothing behind that blocks it.
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_TRUE(platform::write_file_atomic(target.c_str(), "new", 3));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(PlatformFiles, AtomicWriteFailsWithoutTouchingWhenTheFolderIsMissingOrTheTargetIsAFolder)
{
    // The write does not create missing parent folders.
    EXPECT_FALSE(platform::write_file_atomic(path("missing/file.txt").c_str(), "a", 1));
    fs::create_directory(path("folder"));
    put(path("folder/inner.txt"), "keep");
    // The inner file shows that the folder was neither replaced nor emptied.
    EXPECT_FALSE(platform::write_file_atomic(path("folder").c_str(), "a", 1));
    EXPECT_EQ(contents(path("folder/inner.txt")), "keep");
    EXPECT_EQ(names_in_root(), std::vector<std::string>{"folder"});
}

TEST(PlatformFileNames, WriteTemporaryNames)
{
    struct named
    {
        const char* name;
        bool temporary;
    };
    // The target's own name may contain dots: ".x.y.z.9-9.tmp" splits into "x.y.z" and "9-9". The
    // rejected names each break one rule, such as no leading dot, an empty target in
    // "..120-0.tmp", a missing number in "1-", or no dash in "12".
    for (const named& c :
         {named{".save.xml.120-0.tmp", true}, named{".a.1-22.tmp", true}, named{".x.y.z.9-9.tmp", true},
          named{"save.xml.120-0.tmp", false}, named{"..120-0.tmp", false}, named{".save.xml.tmp", false},
          named{".save.xml.1-.tmp", false}, named{".save.xml.-1.tmp", false},
          named{".save.xml.1x-2.tmp", false}, named{".save.xml.1-2.tmp.bak", false},
          named{".save.xml.12.tmp", false}})
        EXPECT_EQ(platform::is_write_temporary_name(c.name), c.temporary) << c.name;
}

TEST_F(PlatformFiles, StaleTemporariesOfATargetGoWhenItIsNextWritten)
{
    // No writer holds these two files, so the next write of save.xml removes both, whatever their
    // numbers.
    put(path(".save.xml.999999-0.tmp"), "interrupted");
    put(path(".save.xml.1-7.tmp"), "interrupted");
    // Not temporaries of save.xml: another target's, user files, odd names.
    for (const char* keep : {".other.xml.5-5.tmp", ".save.xml.tmp", "save.xml.1-2.tmp", ".save.xml.x-1.tmp",
                             ".save.xml.bak.1-2.tmp"})
        put(path(keep), "keep");
    ASSERT_TRUE(platform::write_file_atomic(path("save.xml").c_str(), "new", 3));
    // The name ".save.xml.bak.1-2.tmp" has a valid form but belongs to save.xml.bak, so the target
    // must match in full and not just as a prefix.
    EXPECT_EQ(names_in_root(),
              (std::vector<std::string>{".other.xml.5-5.tmp", ".save.xml.bak.1-2.tmp", ".save.xml.tmp",
                                        ".save.xml.x-1.tmp", "save.xml", "save.xml.1-2.tmp"}));
}

TEST_F(PlatformFiles, ALiveWritersTemporaryInThisProcessIsKept)
{
    const std::string target = path("world.xml");
    platform::atomic_file_write slow;
    // The temporary exists from create on, before a byte is written, and is the only entry because
    // the target is not there yet.
    ASSERT_TRUE(slow.create(target.c_str()));
    ASSERT_EQ(names_in_root().size(), 1u);
    const std::string temp = path(names_in_root()[0]);
    EXPECT_TRUE(platform::is_write_temporary_name(names_in_root()[0]));

    // Another write of the same target and a sweep both leave it alone.
    ASSERT_TRUE(platform::write_file_atomic(target.c_str(), "quick", 5));
    // The sweep returns how many files it removed; 0 means the open writer's file was passed over.
    EXPECT_EQ(platform::remove_stale_temporaries(root_.c_str()), 0u);
    EXPECT_TRUE(fs::exists(temp));

    // The slow writer publishes last, so "slow" replaces "quick", and the temporary's name
    // disappears with it.
    ASSERT_TRUE(slow.write("slow", 4));
    ASSERT_TRUE(slow.publish());
    EXPECT_EQ(contents(target), "slow");
    EXPECT_EQ(names_in_root(), std::vector<std::string>{"world.xml"});
}

TEST_F(PlatformFiles, AnUnpublishedWriteRemovesItsTemporary)
{
    {
        platform::atomic_file_write abandoned;
        ASSERT_TRUE(abandoned.create(path("a.bin").c_str()));
        ASSERT_TRUE(abandoned.write("data", 4));
    }
    // Leaving the scope without publish removes the temporary and never creates a.bin.
    EXPECT_TRUE(names_in_root().empty());
}

// A temporary held by a writer in another process stays while that process lives; once it is killed
// mid-write the temporary is stale.
TEST_F(PlatformFiles, ATemporaryOfAnotherProcessGoesOnlyWhenItsWriterIsDead)
{
    // Placed one folder down so that the sweep has to descend to find it. The path is built before
    // the fork, so the child has no string to allocate.
    const std::string temp = path("vehicles/.17.xml.424242-0.tmp");
    fs::create_directories(path("vehicles"));
    // The pipe is the handshake: the parent sweeps only after the child has reported its attempt
    // to create and lock the file.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Only system calls in the child: it locks the file as a writer does and waits to be killed.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
        [[maybe_unused]] const auto sent = ::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);

    // Both results are stored and checked later, so that a failed expectation about them cannot
    // end the test with the child still running.
    const std::size_t sweep_while_alive = platform::remove_stale_temporaries(root_.c_str());
    const bool kept_while_alive = fs::exists(temp);
    ::kill(child, SIGKILL);
    // Once waitpid returns, the child's descriptors are closed and the kernel has dropped its
    // lock, so the second sweep cannot race with its exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(sweep_while_alive, 0u);
    EXPECT_TRUE(kept_while_alive);

    // The same file now counts as stale; only the writer's death has changed.
    EXPECT_EQ(platform::remove_stale_temporaries(root_.c_str()), 1u);
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(PlatformFiles, SweepReachesEveryLevelButNeverFollowsLinks)
{
    put(path(".top.1-1.tmp"), "");
    put(path("a/b/c/.deep.bin.2-3.tmp"), "x");
    put(path("a/b/.keep.tmp"), "user file");
    const std::string outside = platform::make_temp_folder("mv_files_outside_");
    ASSERT_FALSE(outside.empty());
    // This name would qualify for removal, so it survives only if the sweep does not go through
    // the link.
    put(outside + "/.elsewhere.1-1.tmp", "not ours");
    fs::create_directory_symlink(outside, path("link"));

    // The two are the empty file at the top and the one three folders down; the name without
    // numbers is not counted.
    EXPECT_EQ(platform::remove_stale_temporaries(root_.c_str()), 2u);
    EXPECT_FALSE(fs::exists(path(".top.1-1.tmp")));
    EXPECT_FALSE(fs::exists(path("a/b/c/.deep.bin.2-3.tmp")));
    EXPECT_TRUE(fs::exists(path("a/b/.keep.tmp")));
    EXPECT_TRUE(fs::exists(outside + "/.elsewhere.1-1.tmp"));
    EXPECT_EQ(platform::remove_stale_temporaries(path("missing").c_str()), 0u);
    // This folder lies beside root_, so the teardown does not reach it.
    fs::remove_all(outside);
}

TEST_F(PlatformFiles, ReaderOpensRegularFilesOnly)
{
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    put(path("a.bin"), std::string("a\0b", 3));
    platform::file_reader r;
    ASSERT_TRUE(r.open(path("a.bin").c_str()));
    EXPECT_EQ(r.size(), 3u);
    char buf[8] = {};
    // Asking for 8 bytes of a 3-byte file returns 3, so a short count at the end of the file is no
    // error.
    EXPECT_EQ(r.read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), std::string("a\0b", 3));

    fs::create_directory(path("dir"));
    // The reader still had a.bin open; a failed open leaves it closed and not on the earlier file.
    EXPECT_FALSE(r.open(path("dir").c_str()));
    EXPECT_FALSE(r.is_open());
    EXPECT_FALSE(platform::file_readable(path("dir").c_str()));
    EXPECT_FALSE(platform::file_readable(path("none").c_str()));
    EXPECT_TRUE(platform::file_readable(path("a.bin").c_str()));
}

TEST_F(PlatformFiles, ReaderRefusesAFifoWithoutWaitingForAWriter)
{
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a FIFO for reading waits until a writer appears, so the call runs
    // on its own thread and the test gives it ten seconds.
    auto opened = std::async(std::launch::async, [&] { return platform::file_readable(fifo.c_str()); });
    bool blocked = false;
    if (opened.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
    {
        // The reader hangs in open(): a writer end releases it so that the test can end.
        blocked = true;
        // On Linux a FIFO opened for both reading and writing needs no partner, so this returns at
        // once and supplies the missing writer.
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        opened.wait();
        ::close(writer);
    }
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(opened.get());
}

TEST_F(PlatformFiles, MakeFolderReportsWhatHappened)
{
    EXPECT_EQ(platform::make_folder(path("a").c_str()), platform::e_make_folder_result::created);
    EXPECT_EQ(platform::make_folder(path("a").c_str()), platform::e_make_folder_result::already_exists);
    // Only one level is made: "x" does not exist, so "x/y" fails.
    EXPECT_EQ(platform::make_folder(path("x/y").c_str()), platform::e_make_folder_result::failed);
}

TEST_F(PlatformFiles, ListingReportsNamesKindsAndTimes)
{
    put(path("d/file.txt"), "1");
    fs::create_directory(path("d/sub"));
    // The file is dated two days back so that its time clearly differs from that of the folder
    // made just now.
    fs::last_write_time(path("d/file.txt"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    std::vector<platform::folder_entry> entries;
    ASSERT_TRUE(platform::list_folder(path("d").c_str(), [&](const auto& e) { entries.push_back(e); }));
    // The listing promises no order here, so entries are sorted before being checked by position.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "file.txt");
    EXPECT_FALSE(entries[0].is_directory);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].is_directory);
    // Times count in seconds. The file is 48 hours older than the folder, so adding 47 hours still
    // leaves about an hour of slack for rounding and clock differences.
    EXPECT_LT(entries[0].modified + 47 * 3600, entries[1].modified);
    EXPECT_FALSE(platform::list_folder(path("none").c_str(), [](const auto&) {}));
}

TEST_F(PlatformFiles, WalkAndTreeDeletionStayInsideTheTree)
{
    put(path("outside/precious.txt"), "keep");
    put(path("tree/a.txt"), "a");
    put(path("tree/sub/b.txt"), "b");
    fs::create_directory_symlink(path("outside"), path("tree/link"));

    std::vector<std::string> files;
    ASSERT_TRUE(platform::walk_files(path("tree").c_str(), files));
    std::sort(files.begin(), files.end());
    // The link is listed as an entry of its own and not entered, so precious.txt does not appear
    // under it.
    EXPECT_EQ(files,
              (std::vector<std::string>{path("tree/a.txt"), path("tree/link"), path("tree/sub/b.txt")}));
    EXPECT_FALSE(platform::walk_files(path("none").c_str(), files));

    EXPECT_TRUE(platform::delete_folder_tree(path("tree").c_str()));
    EXPECT_FALSE(fs::exists(path("tree")));
    // Deleting the tree removes the link itself and leaves the folder it points to intact.
    EXPECT_EQ(contents(path("outside/precious.txt")), "keep");
    // A tree that is already gone counts as a failure, not as a success with nothing to do.
    EXPECT_FALSE(platform::delete_folder_tree(path("tree").c_str()));
}

TEST_F(PlatformFiles, DeleteFileRefusesFolders)
{
    fs::create_directory(path("dir"));
    put(path("f"), "x");
    EXPECT_FALSE(platform::delete_file(path("dir").c_str()));
    EXPECT_TRUE(platform::delete_file(path("f").c_str()));
    EXPECT_FALSE(platform::delete_file(path("f").c_str()));
    // Succeeds only because the refused delete_file left the folder in place.
    EXPECT_TRUE(platform::remove_empty_folder(path("dir").c_str()));
}

TEST_F(PlatformFiles, AFolderIsWritableOnlyWhenAProbeFileCanBeMadeAndRemovedThere)
{
    fs::create_directory(path("dir"));
    // A probe a kill left behind is made afresh and goes again.
    put(path("dir/.write_check"), "stale");
    EXPECT_TRUE(platform::folder_is_writable(path("dir").c_str()));
    EXPECT_TRUE(platform::folder_is_writable((path("dir") + "/").c_str()));
    // An empty folder proves that both the stale probe and the new ones were removed.
    EXPECT_TRUE(fs::is_empty(path("dir")));

    put(path("file"), "x");
    // Cleared before each call, so the value checked afterwards cannot be left over from an
    // earlier one.
    errno = 0;
    EXPECT_FALSE(platform::folder_is_writable(path("file").c_str()));
    // The reason reaches the caller through errno: ENOTDIR when a file stands in the way, ENOENT
    // when nothing is there.
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_FALSE(platform::folder_is_writable(path("file/below").c_str()));
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_FALSE(platform::folder_is_writable(path("none").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(contents(path("file")), "x");
    // A folder that takes no new entries, whoever asks.
    EXPECT_FALSE(platform::folder_is_writable("/proc/self"));
    // Root bypasses permission bits, so the EACCES case holds only for other users.
    if (::geteuid() != 0)
    {
        fs::permissions(path("dir"), fs::perms::owner_read | fs::perms::owner_exec);
        errno = 0;
        EXPECT_FALSE(platform::folder_is_writable(path("dir").c_str()));
        EXPECT_EQ(errno, EACCES);
        fs::permissions(path("dir"), fs::perms::owner_all);
    }
}

// Sets an environment variable for the life of the object.
class scoped_env
{
public:
    scoped_env(const char* name, const char* value) : name_(name)
    {
        // The old value is copied at once, because the pointer from getenv may become invalid when
        // the variable is changed.
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~scoped_env()
    {
        // The flag separates a variable that was unset from one that was set but empty, so each
        // returns to its former state.
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(PlatformFiles, DefaultUserDataFolderFollowsTheDataHome)
{
    {
        // The value ends in a slash; the expected result shows that no second one is added before
        // the game's folder.
        scoped_env xdg("XDG_DATA_HOME", path("xdg/").c_str());
        EXPECT_EQ(platform::default_user_data_folder(), path("xdg/Marlinvale/"));
        EXPECT_TRUE(fs::is_directory(path("xdg"))) << "the data home is created";
        EXPECT_FALSE(fs::exists(path("xdg/Marlinvale"))) << "the game's own folder waits for the first write";
    }
    {
        // A data home that is not an absolute path is ignored, and the folder is derived from HOME
        // instead.
        scoped_env xdg("XDG_DATA_HOME", "relative/ignored");
        scoped_env home("HOME", path("home").c_str());
        EXPECT_EQ(platform::default_user_data_folder(), path("home/.local/share/Marlinvale/"));
        EXPECT_TRUE(fs::is_directory(path("home/.local/share")));
    }
}

} // namespace
