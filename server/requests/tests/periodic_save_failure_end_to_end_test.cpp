// The real server program saving every few seconds: a periodic save that cannot be written is said
// on the console and to the admins in chat (not to other players), the last save stays as it was,
// and the next periodic save, once the way is clear, saves again.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/scene/c_save_supervisor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds save_failure_answer_limit{30000};

class ServerPeriodicSaveFailure : public server_test::vehicle_end_to_end_server
{
protected:
    ServerPeriodicSaveFailure() : vehicle_end_to_end_server(save_failure_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_save_failure_");
        // A periodic save about every 2 s (iterations of 16 ms).
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\" autosave_iterations=\"120\"><admins><id value=\""
            << static_cast<std::int64_t>(admin.player_id()) << "\"/></admins></server_data>";
        start();
        join(admin, "Keeper");
        join(diver, "Diver");
    }

    c_server_test_client admin;
    c_server_test_client diver;
};

TEST_F(ServerPeriodicSaveFailure, IsToldToAdminsKeepsTheLastSaveAndIsRetried)
{
    const std::string scene = m_folder + "saves/autosave_server/scene.xml";
    const std::string before = file_text(scene);
    ASSERT_FALSE(before.empty());
    // A link to itself in the working folder cannot be read: every save fails while it is there.
    const std::string blocker = m_folder + "working_server/loop";
    std::filesystem::create_symlink("loop", blocker);
    const std::string told = std::string(save_chat_sender) + ": " + save_chat_text_admins_failed;
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            diver.pump();
            return server_test::chat_count(admin, told) > 0;
        },
        save_failure_answer_limit))
        << test_output();
    // The console line may reach the pipe after the chat reaches the client.
    EXPECT_TRUE(
        m_server->wait_for_output("[ERROR] Save \"autosave_server\" failed: ", save_failure_answer_limit))
        << test_output();
    EXPECT_EQ(server_test::chat_count(diver, told), 0u);
    EXPECT_EQ(file_text(scene), before);

    // Once the way is clear, a later periodic save writes the world again.
    std::filesystem::remove(blocker);
    const auto written = std::filesystem::last_write_time(scene);
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            diver.pump();
            std::error_code error;
            return std::filesystem::last_write_time(scene, error) != written && !error;
        },
        save_failure_answer_limit))
        << test_output();
}

} // namespace
