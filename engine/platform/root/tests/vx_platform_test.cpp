/*
 * Checks the platform root on the headless window layer: its starting values, the life of the
 * "http" worker, what teardown empties and cancels, and the clipboard's failure path. Thread
 * checks read the process's own task list under /proc, so they need Linux and go by thread name.
 * Where a test posts tasks, they are declared after the platform and so are destroyed before it,
 * and each task's destructor waits until the worker is done with it. Teardown runs through an
 * explicit destroy_members call or through the end of a scope.
 */
#include "engine/platform/root/vx_platform.h"

#include "engine/core/file_lock.h"
#include "engine/platform/root/clipboard.h"
#include "engine/platform/root/physics_memory_hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Threads of this process whose system name is `name`.
int threads_named(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        // A thread that ends between the directory listing and the read gives no line, so it is
        // not counted. getline drops the trailing newline, which lets the name compare exactly.
        if (std::getline(comm, line) && line == name)
        {
            ++count;
        }
    }
    return count;
}

// Waits up to a second for the count of threads named `name` to become `expected`.
bool wait_for_threads_named(const std::string& name, int expected)
{
    // A started or ended thread may show in the task list a little later than the call that caused
    // it, so the count is polled: 200 tries with 5 ms sleeps.
    for (int i = 0; i < 200; ++i)
    {
        if (threads_named(name) == expected)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class sleeping_task final : public vx_thread_task
{
public:
    // The wait has to be in the final class: by the time the base destructor runs, this part of
    // the object is gone, and the worker could still be inside run().
    ~sleeping_task() override { wait_while_in_flight(); }
    // 30 ms keeps the worker occupied long enough for a task posted behind this one to be still
    // queued when teardown starts.
    void run() override { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
};

class plain_task final : public vx_thread_task
{
public:
    ~plain_task() override { wait_while_in_flight(); }
    void run() override { ran = true; }
    // A plain bool written on the worker thread, so the tests read it after wait() or after the
    // worker has been torn down.
    bool ran = false;
};

} // namespace

TEST(VxPlatform, HeadlessBuildKeepsSizesAtOneAndFindsNothing)
{
    const auto platform = std::make_unique<vx_platform>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(platform.get()) % 32, 0u);

    // The first pass sees the initial values, the second the values left after get_window_size and
    // the polls have run once.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(platform->get_width(), 1u);
        EXPECT_EQ(platform->get_height(), 1u);
        EXPECT_EQ(platform->get_framebuffer_width(), 1u);
        EXPECT_EQ(platform->get_framebuffer_height(), 1u);
        EXPECT_EQ(platform->get_aspect_ratio(), 1.0f);
        platform->poll_joysticks();
        platform->get_window_size();
        platform->poll_events();
    }
    EXPECT_EQ(platform->window(), nullptr);
    for (const vx_joystick_state& joystick : platform->input().joysticks)
    {
        EXPECT_FALSE(joystick.present);
    }
    EXPECT_TRUE(platform->input().joystick_button_events.empty());
}

TEST(VxPlatform, MembersAreTheProcessLockHooksAndAnUnloadedDebugLine)
{
    vx_platform platform;
    // Addresses are compared because the platform keeps a reference to the process-wide lock, not
    // a lock of its own.
    EXPECT_EQ(&platform.file_lock(), &file_lock());
    EXPECT_TRUE(physics_memory_hooks_installed());

    const auto line = platform.line_vertex_buffer().vertices();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(platform.line_vertex_buffer().element_size(), 12u);
    EXPECT_EQ(line[0].position.x, 0.0f);
    EXPECT_EQ(line[0].position.z, 0.0f);
    EXPECT_EQ(line[1].position.x, 1.0f);
    EXPECT_EQ(line[1].position.y, 1.0f);
    EXPECT_EQ(line[1].position.z, 1.0f);
    // Name 0 means that no GL buffer exists: the two vertices are filled in memory by the
    // constructor and not uploaded.
    EXPECT_EQ(platform.line_vertex_buffer().name(), 0u);
    EXPECT_EQ(platform.line_program().base_path().view(), "shaders/basic_shader_line");
    EXPECT_EQ(platform.line_program().program(), 0u);
    EXPECT_EQ(platform.line_handles().position, nullptr);
}

TEST(VxPlatform, HttpWorkerThreadLivesFromBuildToTeardown)
{
    // The checks are relative to this count, so another thread of the same name in the process
    // does not upset them.
    const int before = threads_named("http");
    {
        vx_platform platform;
        ASSERT_TRUE(wait_for_threads_named("http", before + 1));
        EXPECT_EQ(platform.http_worker().name().view(), "http");

        plain_task task;
        ASSERT_TRUE(platform.http_worker().post(&task));
        task.wait();
        EXPECT_TRUE(task.ran);

        // Called inside the scope so that the platform can still be asked about its worker
        // afterwards.
        platform.destroy_members();
        EXPECT_FALSE(platform.has_http_worker());
        EXPECT_TRUE(wait_for_threads_named("http", before));
        // A second teardown (the destructor's) finds nothing left to do.
    }
    EXPECT_EQ(threads_named("http"), before);
}

TEST(VxPlatform, TeardownCancelsQueuedHttpTasks)
{
    vx_platform platform;
    sleeping_task busy;
    plain_task queued;
    // The sleeping task is posted first, so the second one waits behind it when teardown begins.
    ASSERT_TRUE(platform.http_worker().post(&busy));
    ASSERT_TRUE(platform.http_worker().post(&queued));
    platform.destroy_members();
    EXPECT_EQ(queued.state(), e_task_state::cancelled);
    EXPECT_FALSE(queued.ran);
}

TEST(VxPlatform, TeardownEmptiesInputQueuesAndAudioState)
{
    vx_platform platform;
    // Pushed by hand, as the headless layer reports no joystick: joystick 1, button 2, down.
    platform.input().joystick_button_events.push_back({1, 2, 1});
    vx_shared_ptr<vx_audio_player_stream> stream;
    platform.audio_state().add_player_stream(stream);
    // One reference is the local handle, the other is the entry in player_streams.
    ASSERT_EQ(stream.count(), 2u);

    platform.destroy_members();
    EXPECT_TRUE(platform.input().joystick_button_events.empty());
    // The list's reference is gone and the local handle still keeps the record alive.
    EXPECT_EQ(stream.count(), 1u);
    EXPECT_TRUE(platform.audio_state().stream_state.player_streams.empty());
}

TEST(VxPlatform, ApplicationDataGoesBeforeThePlatformPart)
{
    struct app_data final : vx_application_data
    {
        explicit app_data(vx_platform& p, bool& worker_seen) : platform(p), seen(worker_seen) {}
        // Runs while the platform is being destroyed and notes whether the worker still exists at
        // that moment. The result goes to a bool outside the object, because the object is gone
        // when the test looks.
        ~app_data() override { seen = platform.has_http_worker(); }
        vx_platform& platform;
        bool& seen;
    };

    bool worker_there_at_teardown = false;
    {
        auto platform = std::make_unique<vx_platform>();
        platform->set_application_data(vx_make_owned<app_data>(*platform, worker_there_at_teardown));
        EXPECT_NE(platform->application_data(), nullptr);
    }
    // The data object is a member of vx_platform, so it is destroyed before the base destructor
    // calls destroy_members and resets the worker.
    EXPECT_TRUE(worker_there_at_teardown);
}

TEST(VxPlatform, HeadlessClipboardReportsFailureAndLeavesText)
{
    vx_string text("kept");
    EXPECT_FALSE(clipboard_get_text(text));
    // A failed read must leave the caller's string as it was.
    EXPECT_EQ(text.view(), "kept");
    EXPECT_FALSE(clipboard_set_text(vx_string("anything")));
}
