// The real server program with an add-on of the project's own ("milestone_addon" beside this file):
// its onCreate spawns its skiff from the add-on's own folder on the open water by the start island
// and keeps the id in g_savedata, and its onTick counts. A joining client is told of the skiff;
// "?save" writes the id and the count; after a restart the count goes on from the saved value and
// the world still holds exactly one skiff, also after a second save.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

namespace
{

constexpr std::chrono::milliseconds milestone_answer_limit{20000};
constexpr const char* milestone_data = "saves/autosave_server/script_data/0.xml";
constexpr const char* milestone_scene = "saves/autosave_server/scene.xml";

class ServerMilestoneAddon : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerMilestoneAddon() : vehicle_end_to_end_server(milestone_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_milestone_");
        install_addon("milestone_addon", "milestone", {"playlist.xml", "script.lua", "vehicle_1.xml"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    // The number a g_savedata value of the data file holds; -1 without it.
    double saved_value(const std::string& name) const
    {
        const std::string text = file_text(m_folder + milestone_data);
        const std::regex value("<v name=\"" + name + "\" value=\"([0-9.]+)\"");
        std::smatch match;
        if (!std::regex_search(text, match, value))
            return -1.0;
        return std::stod(match[1].str());
    }

    // Registry records of the world's save that came from the add-on's component.
    std::size_t saved_skiffs() const
    {
        const std::string text = file_text(m_folder + milestone_scene);
        std::size_t count = 0;
        for (std::size_t at = text.find("addon_tags=\"skiff,milestone\""); at != std::string::npos;
             at = text.find("addon_tags=\"skiff,milestone\"", at + 1))
            ++count;
        return count;
    }

    // Pumps the client until the check holds on the files.
    bool wait_for(c_server_test_client& client, const std::function<bool()>& check)
    {
        return client.pump_until(check, milestone_answer_limit);
    }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerMilestoneAddon, TheSkiffIsSpawnedOnceAndTheDataGoesOnAfterARestart)
{
    join(admin, "Skipper");
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    ASSERT_TRUE(wait_for(admin, [&] { return saved_value("ticks") > 0.0 && saved_skiffs() > 0; }))
        << file_text(m_folder + milestone_data) << m_server->output();
    EXPECT_EQ(saved_value("vehicle_id"), static_cast<double>(spawned_id(0)))
        << file_text(m_folder + milestone_data);
    const double first_ticks = saved_value("ticks");
    EXPECT_EQ(saved_skiffs(), 1u) << file_text(m_folder + milestone_scene);

    stop();
    start();
    join(again, "Skipper");
    ASSERT_TRUE(save(again)) << m_server->output();
    EXPECT_TRUE(wait_for(again, [&] { return saved_value("ticks") > first_ticks; }))
        << "the count goes on from the saved value: " << file_text(m_folder + milestone_data);
    EXPECT_EQ(saved_value("vehicle_id"), static_cast<double>(spawned_id(0)));
    EXPECT_EQ(saved_skiffs(), 1u) << "not spawned twice";
    pump_for(again, std::chrono::milliseconds(500));
    ASSERT_TRUE(save(again)) << m_server->output();
    EXPECT_EQ(saved_skiffs(), 1u) << file_text(m_folder + milestone_scene);
}

TEST_F(ServerMilestoneAddon, RefusedNamesFromTheAddonReachChatAndSpawnOrWriteNothing)
{
    join(admin, "Skipper");
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    const auto errors = [&](const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& line : server_test::chat_lines(admin))
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    for (const char* probe : {"?probe_dotdot", "?probe_abs", "?probe_save"})
        admin.say(probe);
    ASSERT_TRUE(admin.pump_until(
        [&] { return errors("invalid vehicle name") >= 2 && errors("invalid save name") >= 1; },
        milestone_answer_limit))
        << m_server->output();
    pump_for(admin, std::chrono::milliseconds(300));
    EXPECT_EQ(server_test::spawned_vehicle_ids(admin).size(), 1u) << "no second vehicle";
    EXPECT_FALSE(std::filesystem::exists(m_folder + "x"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "saves/x"));
}

} // namespace
