/*
 * Each fixture test crashes a forked child on purpose, then checks from the parent how the child
 * ended and what its handler wrote to crash.dmp. run_child sets up the handler, runs the crash and
 * returns the raw wait status; dump reads the file back afterwards. The reporter's settings are
 * made in the child's copy of memory, so they never reach the test process. The plain tests at the
 * end do change them in the test process, and look only at the stored path and texts.
 */
#include "engine/platform/crash/crash_reporter.h"

#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_crash_");
        ASSERT_FALSE(m_folder.empty());
        // File names are appended directly to the folder, here and in the reporter, so the slash
        // has to be part of it.
        m_folder += "/";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // Runs `crash` in a child process that has the handler installed; gives how the child ended.
    template <typename F>
    int run_child(bool set_folder, F crash)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            // With a core limit of zero the deliberate crashes leave no core files; the wait
            // status still names the signal.
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            prctl(PR_SET_NAME, "crash_victim", 0, 0, 0);
            // Without a set folder the dump goes to a relative path. Changing directory in the
            // child brings it into m_folder and leaves the parent's working folder alone.
            if (set_folder)
                crash_reporter_set_folder(m_folder.c_str());
            else if (chdir(m_folder.c_str()) != 0)
                _exit(3);
            // Setup failures exit with their own codes, so WIFSIGNALED is false and the code can
            // be read from the status.
            if (!crash_reporter_install("Marlinvale Server", "v1.8.8"))
                _exit(2);
            crash();
            // Reached only if the crash returned. _exit skips the exit handlers and stream
            // flushing the child inherited from the test runner.
            _exit(0);
        }
        int status = 0;
        // Waiting for the child's end also means the dump is no longer being written when the test
        // reads it.
        waitpid(pid, &status, 0);
        return status;
    }

    // A missing file gives an empty string, so the text checks fail instead of throwing.
    std::string dump() const
    {
        std::ifstream in(m_folder + "crash.dmp", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_folder;
};

struct signal_case
{
    int signal_number;
    const char* header;
};

TEST_F(CrashReporterTest, EachSignalLeavesADumpAndStillEndsTheProcess)
{
    const signal_case cases[] = {
        {SIGSEGV, "signal: 11 (SIGSEGV)\n"}, {SIGBUS, "signal: 7 (SIGBUS)\n"},
        {SIGILL, "signal: 4 (SIGILL)\n"},    {SIGFPE, "signal: 8 (SIGFPE)\n"},
        {SIGABRT, "signal: 6 (SIGABRT)\n"},
    };
    for (const signal_case& c : cases)
    {
        // Removes the previous signal's dump, which could otherwise pass for this one's.
        std::filesystem::remove(m_folder + "crash.dmp");
        const int status = run_child(true, [&] { raise(c.signal_number); });
        ASSERT_TRUE(WIFSIGNALED(status)) << c.header << " status " << status;
        // The handler has to let the process die of the same signal, not exit normally after
        // writing.
        EXPECT_EQ(WTERMSIG(status), c.signal_number) << c.header;

        const std::string text = dump();
        // rfind with position 0 matches only at the very start, so this is a "starts with" check.
        EXPECT_EQ(text.rfind(std::string("application: Marlinvale Server\nversion: v1.8.8\n") + c.header, 0),
                  0u)
            << text.substr(0, 200);
        EXPECT_NE(text.find("\nfault address: 0x"), std::string::npos);
        EXPECT_NE(text.find("\nthread: crash_victim ("), std::string::npos);
        EXPECT_NE(text.find("\nbacktrace:\n"), std::string::npos);
        // The memory map, not the memory: the map's own lines are there.
        const std::size_t map = text.find("\nmemory map:\n");
        ASSERT_NE(map, std::string::npos);
        // Linux labels the main thread's stack this way in a process's map. Searching from the
        // heading ignores earlier matches.
        EXPECT_NE(text.find("[stack]", map), std::string::npos);
    }
}

TEST_F(CrashReporterTest, DumpIsReadableByItsOwnerOnly)
{
    run_child(true, [] { raise(SIGSEGV); });
    struct stat info = {};
    ASSERT_EQ(stat((m_folder + "crash.dmp").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CrashReporterTest, WorkingFolderUntilAFolderIsSet)
{
    const int status = run_child(false, [] { raise(SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(dump().rfind("application: Marlinvale Server\n", 0), 0u);
}

int g_depth_sink = 0;
// Read through a volatile, so the recursion has an end the compiler cannot rule out.
volatile int g_depth_limit = 1 << 30;

// Recurses until the stack runs out; the buffer keeps every frame large and the call non-tail.
int overflow_stack(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= g_depth_limit)
        return frame[0];
    const int below = overflow_stack(depth + 1);
    return below + frame[0];
}

// A handler normally runs on the interrupted thread's stack, which has no room left here. Without
// an alternate stack the kernel would still end the child with SIGSEGV, so the status alone proves
// little; the dump's text shows that the handler ran.
TEST_F(CrashReporterTest, StackOverflowReachesTheHandlerOnItsOwnStack)
{
    const int status = run_child(true,
                                 []
                                 {
                                     // The kernel checks this limit as the main thread's stack
                                     // grows, so it applies at once. With over 1 KiB per frame, 1
                                     // MiB is used up before depth 1024, far below g_depth_limit.
                                     const rlimit small_stack{1 << 20, 1 << 20};
                                     setrlimit(RLIMIT_STACK, &small_stack);
                                     g_depth_sink = overflow_stack(0);
                                 });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(dump().find("\nsignal: 11 (SIGSEGV)\n"), std::string::npos);
}

// Alternate signal stacks belong to one thread and a new std::thread starts without one, so the
// worker has to prepare itself before it overflows.
TEST_F(CrashReporterTest, PreparedThreadOverflowsIntoTheHandlerToo)
{
    const int status = run_child(true,
                                 []
                                 {
                                     std::thread overflowing(
                                         []
                                         {
                                             prctl(PR_SET_NAME, "deep_worker", 0, 0, 0);
                                             if (!crash_reporter_prepare_thread())
                                                 _exit(4);
                                             g_depth_sink = overflow_stack(0);
                                         });
                                     // The signal ends the whole process, so this join is not
                                     // expected to return.
                                     overflowing.join();
                                 });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(dump().find("\nthread: deep_worker ("), std::string::npos) << dump().substr(0, 300);
}

TEST_F(CrashReporterTest, RealFaultReportsItsAddress)
{
    const int status = run_child(true,
                                 []
                                 {
                                     // Unlike raise, a real bad write makes the kernel supply an
                                     // address. volatile keeps the compiler from dropping the
                                     // store.
                                     volatile int* bad =
                                         reinterpret_cast<volatile int*>(std::uintptr_t{0x10});
                                     *bad = 1;
                                 });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(dump().find("\nfault address: 0x0000000000000010\n"), std::string::npos)
        << dump().substr(0, 300);
}

TEST(CrashReporter, FolderThatDoesNotFitChangesNothing)
{
    ASSERT_TRUE(crash_reporter_set_folder("/tmp/somewhere/"));
    EXPECT_STREQ(crash_reporter_dump_path(), "/tmp/somewhere/crash.dmp");
    const std::string huge(5000, 'a');
    EXPECT_FALSE(crash_reporter_set_folder(huge.c_str()));
    EXPECT_STREQ(crash_reporter_dump_path(), "/tmp/somewhere/crash.dmp");
    // An empty folder gives a relative path. It also leaves the test process without the /tmp
    // path, which children forked later would inherit.
    ASSERT_TRUE(crash_reporter_set_folder(""));
    EXPECT_STREQ(crash_reporter_dump_path(), "crash.dmp");
}

TEST(CrashReporter, ApplicationTextsAreCutToTheirRoom)
{
    const std::string long_name(300, 'n');
    crash_reporter_set_application(long_name.c_str(), "v1.8.8");
    EXPECT_EQ(std::string(crash_reporter_application_name()), std::string(127, 'n'));
    EXPECT_STREQ(crash_reporter_application_version(), "v1.8.8");
    // A null name has to replace the long one with an empty text, not keep it.
    crash_reporter_set_application(nullptr, nullptr);
    EXPECT_STREQ(crash_reporter_application_name(), "");
}

} // namespace
