// The real server program with an add-on of the project's own ("spawn_hoard" beside this file)
// that spawns all it may once a player has joined: characters beside the player, creatures and
// animals on one spot, crates far from everyone and a chain of crates that each spawn two more as
// they load. What it keeps stops at the caps with a line naming it, the joined player keeps the
// tick rate, "?save" and a restart bring back no more than the caps.
//
// The ServerSpawnHoardSoak cases run one attack each and print the joined player's updates per
// second, the server's memory and the save's time (label "soak": tools/dev.sh soak;
// MV_RELEASE_SERVER_BINARY names the build measured).

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>

namespace
{

constexpr std::chrono::milliseconds hoard_answer_limit{60000};
// What the add-on may keep in the first case: caps of the configuration, below the defaults so
// that the case is short and a loaded test machine holds the tick rate too.
constexpr std::size_t character_cap = 32;
constexpr std::size_t creature_cap = 64;
constexpr std::size_t object_cap = 256;
constexpr const char* small_caps = " addon_characters_max=\"32\" addon_creatures_max=\"64\" "
                                   "addon_animals_max=\"64\" addon_objects_max=\"256\"";

constexpr const char* addon_folder = "data/missions/spawn_hoard";

// The saved records of the add-on by type ("type" attribute): 1 characters, 72 creatures, 59
// animals, 2 crates.
std::map<int, std::size_t> saved_by_type(const std::string& scene)
{
    std::map<int, std::size_t> counts;
    static const std::regex object(R"(<object [^>]*>)");
    static const std::regex type(" type=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), object); it != std::sregex_iterator();
         ++it)
    {
        const std::string tag = it->str();
        std::smatch found;
        if (tag.find("spawn_hoard\"") == std::string::npos || !std::regex_search(tag, found, type))
            continue;
        ++counts[std::stoi(found[1].str())];
    }
    return counts;
}

class ServerSpawnHoard : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSpawnHoard() : vehicle_end_to_end_server(hoard_answer_limit) {}

    // Settings (attributes of the configuration's root) for the next start.
    void configure(const std::string& attributes)
    {
        const std::string config = m_folder + "server_config.xml";
        std::string text = file_text(config);
        text.insert(text.find("<server_data") + std::string("<server_data").size(), attributes);
        std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
    }

    // The add-on with its first line naming what it spawns, and these settings.
    void install(const char* mode, const std::string& attributes = "")
    {
        open_folder("mv_server_spawn_hoard_");
        install_addon("spawn_hoard", "spawn_hoard", {"playlist.xml", "script.lua"},
                      {player.player_id(), again.player_id()});
        configure(attributes);
        const std::string script = m_folder + addon_folder + "/script.lua";
        const std::string text = std::regex_replace(file_text(script), std::regex("local mode = \"all\""),
                                                    std::string("local mode = \"") + mode + "\"");
        std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
        start();
    }

    // The updates the player hears in `time`, per second. The console is read meanwhile: a
    // flooding add-on's lines would otherwise fill the pipe and hold the server's output.
    double updates_per_second(std::chrono::milliseconds time, c_server_test_client* client = nullptr)
    {
        c_server_test_client& reader = client != nullptr ? *client : player;
        const std::size_t before = reader.rings().server_updates.size();
        const auto end = std::chrono::steady_clock::now() + time;
        (void)reader.pump_until(
            [&]
            {
                m_server->read_available();
                return std::chrono::steady_clock::now() >= end;
            },
            time * 2);
        return static_cast<double>(reader.rings().server_updates.size() - before) * 1000.0 /
               static_cast<double>(time.count());
    }

    // "?save" and its wall time in seconds, the console read meanwhile; negative when it did not
    // end.
    double timed_save()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(player, done);
        const auto from = std::chrono::steady_clock::now();
        player.say("?save");
        if (!player.pump_until(
                [&]
                {
                    m_server->read_available();
                    return server_test::chat_count(player, done) > before;
                },
                m_answer_limit))
            return -1.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }

    [[nodiscard]] std::map<int, std::size_t> saved() const
    {
        return saved_by_type(file_text(m_folder + "saves/autosave_server/scene.xml"));
    }

    bool console_says(const std::string& text)
    {
        return player.pump_until([&] { return m_server->output().find(text) != std::string::npos; },
                                 m_answer_limit);
    }

    // One attack from outside, by `copies` more copies of the add-on too: its figures on the
    // console of the test.
    void measure(const char* mode, int copies = 0);
    void add_copies(int copies);
    [[nodiscard]] std::size_t naming_lines() const;

    c_server_test_client player;
    // The player after a restart.
    c_server_test_client again;
};

// Copies of the add-on beside the installed one, each in its own folder and playlist path, all
// with the installed one's mode (the server is restarted to take them).
void ServerSpawnHoard::add_copies(int copies)
{
    const std::string script = file_text(m_folder + addon_folder + "/script.lua");
    const std::string playlist = file_text(m_folder + addon_folder + "/playlist.xml");
    std::string paths;
    for (int i = 1; i <= copies; ++i)
    {
        const std::string folder = std::string(addon_folder) + "_" + std::to_string(i);
        std::filesystem::create_directories(m_folder + folder);
        std::ofstream(m_folder + folder + "/script.lua", std::ios::binary) << script;
        std::ofstream(m_folder + folder + "/playlist.xml", std::ios::binary) << playlist;
        paths += "<path path=\"" + folder + "\"/>";
    }
    stop();
    const std::string config = m_folder + "server_config.xml";
    std::string text = file_text(config);
    text.insert(text.find("</playlists>"), paths);
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
    start();
}

// Console lines that name one of the add-ons.
std::size_t ServerSpawnHoard::naming_lines() const
{
    const std::string output = m_server->output();
    const std::string name = std::string("Add-on \"") + addon_folder;
    std::size_t count = 0;
    for (std::size_t at = output.find(name); at != std::string::npos; at = output.find(name, at + 1))
        ++count;
    return count;
}

void ServerSpawnHoard::measure(const char* mode, int copies)
{
    ASSERT_NO_FATAL_FAILURE(install(mode));
    if (copies > 0)
        ASSERT_NO_FATAL_FAILURE(add_copies(copies));
    const std::uint64_t start_kib = m_server->resident_kib();
    ASSERT_NO_FATAL_FAILURE(join(player, "Player"));
    const double first = updates_per_second(std::chrono::milliseconds(2000));
    double worst = 1e9;
    for (int second = 0; second < 8; ++second)
        worst = std::min(worst, updates_per_second(std::chrono::milliseconds(1000)));
    const std::uint64_t peak_kib = m_server->resident_kib();
    const double save_s = timed_save();
    std::map<int, std::size_t> counts = saved();
    const std::size_t lines = naming_lines();
    if (lines == 0 && std::string(mode) != "none")
    {
        const std::string output = m_server->output();
        std::cout << "[measure] " << mode << ": no line names the add-on; the console ends:\n"
                  << output.substr(output.size() > 1500 ? output.size() - 1500 : 0) << "\n";
    }
    std::cout << "[measure] " << mode << ": updates/s " << first
              << " in the first 2 s, worst second of the next 8 " << worst << ", memory " << start_kib / 1024
              << " MiB at start, " << peak_kib / 1024 << " MiB after 10 s (+"
              << (static_cast<double>(peak_kib) - static_cast<double>(start_kib)) / 1024.0 << "), ?save "
              << save_s << " s, saved characters " << counts[1] << " creatures " << counts[72] << " animals "
              << counts[59] << " crates " << counts[2] << ", console lines naming the add-on " << lines
              << "\n";
    m_server->signal(SIGTERM);
    const auto stop_from = std::chrono::steady_clock::now();
    const int status = m_server->wait_exit(stop_limit);
    std::cout << "[measure] " << mode << ": SIGTERM status " << status << " after "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - stop_from).count()
              << " s\n";
    EXPECT_EQ(status, 0) << m_server->output();
    m_server.reset();
    const auto restart_from = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(start());
    const double restart_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - restart_from).count();
    ASSERT_NO_FATAL_FAILURE(join(again, "Again"));
    (void)updates_per_second(std::chrono::milliseconds(2000), &again);
    std::cout << "[measure] " << mode << ": restart " << restart_s << " s, from 2 s after the join "
              << updates_per_second(std::chrono::milliseconds(3000), &again) << " updates/s\n";
}

TEST_F(ServerSpawnHoard, WhatAnAddOnKeepsStopsAtItsCapsWhileThePlayerKeepsTheTickRate)
{
    ASSERT_NO_FATAL_FAILURE(install("all", small_caps));
    ASSERT_NO_FATAL_FAILURE(join(player, "Player"));
    const std::string name = std::string("Add-on \"") + addon_folder;
    for (const std::string kind : {"32 characters", "64 creatures", "64 animals", "256 objects"})
        ASSERT_TRUE(console_says(" keeps " + kind + " in the world, its cap: not spawned"))
            << m_server->output();
    EXPECT_NE(m_server->output().find(name), std::string::npos) << m_server->output();
    // At the caps, the add-on spawning on every tick: the player hears 50 updates a second or more.
    EXPECT_GE(updates_per_second(std::chrono::milliseconds(2000)), 50.0);

    const double save_s = timed_save();
    EXPECT_GE(save_s, 0.0) << m_server->output();
    EXPECT_LE(save_s, 3.0);
    std::map<int, std::size_t> counts = saved();
    EXPECT_EQ(counts[1], character_cap);
    EXPECT_EQ(counts[72], creature_cap);
    EXPECT_EQ(counts[59], creature_cap);
    EXPECT_LE(counts[2], object_cap);
    EXPECT_GE(counts[2], object_cap - 64);

    // The restart brings the same back, and the add-on, spawning again, stays at its caps.
    stop();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(join(again, "Again"));
    // What the world holds streams in to the joined player within 2 s; from then on it hears 50
    // updates a second or more.
    pump_for(again, std::chrono::milliseconds(2000));
    const std::size_t before = again.rings().server_updates.size();
    pump_for(again, std::chrono::milliseconds(2000));
    EXPECT_GE(again.rings().server_updates.size() - before, 100u);
    ASSERT_TRUE(save(again)) << m_server->output();
    counts = saved();
    EXPECT_LE(counts[1], character_cap);
    EXPECT_LE(counts[72], creature_cap);
    EXPECT_LE(counts[59], creature_cap);
    EXPECT_LE(counts[2], object_cap);
}

// A save from before the caps, over them, is trimmed at the start with a line naming the add-on.
TEST_F(ServerSpawnHoard, AWorldSavedOverTheCapsIsTrimmedAtItsStart)
{
    ASSERT_NO_FATAL_FAILURE(install("characters"));
    ASSERT_NO_FATAL_FAILURE(join(player, "Player"));
    ASSERT_TRUE(console_says(" keeps 128 characters in the world, its cap: not spawned"))
        << m_server->output();
    ASSERT_TRUE(save(player));
    stop();
    // Lower the cap: the saved 128 are over it now.
    configure(" addon_characters_max=\"40\"");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(join(again, "Again"));
    ASSERT_TRUE(save(again)) << m_server->output();
    EXPECT_EQ(saved()[1], 40u);
    EXPECT_NE(m_server->output().find(std::string("[WARNING] Add-on \"") + addon_folder), std::string::npos)
        << m_server->output();
    EXPECT_NE(m_server->output().find("the newest 88 were removed"), std::string::npos) << m_server->output();
}

// "+safe" pauses the add-on's script: it spawns nothing, the console says why, and the next start
// without it runs the add-on again.
TEST_F(ServerSpawnHoard, ASafeStartRunsNoAddOn)
{
    m_extra_arguments = {"+safe"};
    ASSERT_NO_FATAL_FAILURE(install("characters"));
    EXPECT_NE(m_server->output().find(
                  "Safe start: the add-ons' scripts are paused: none runs, each keeps its saved data\n"),
              std::string::npos)
        << m_server->output();
    ASSERT_NO_FATAL_FAILURE(join(player, "Player"));
    pump_for(player, std::chrono::milliseconds(1000));
    ASSERT_TRUE(save(player)) << m_server->output();
    EXPECT_EQ(saved()[1], 0u);
    stop();
    m_extra_arguments.clear();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(join(again, "Again"));
    ASSERT_TRUE(again.pump_until(
        [&] { return m_server->output().find(" keeps 128 characters in the world") != std::string::npos; },
        m_answer_limit))
        << m_server->output();
}

// The measurements, one attack each: long runs of the "soak" label.
class ServerSpawnHoardSoak : public ServerSpawnHoard
{
};

TEST_F(ServerSpawnHoardSoak, MeasureNoAttack)
{
    measure("none");
}

TEST_F(ServerSpawnHoardSoak, MeasureCharactersBesideThePlayer)
{
    measure("characters");
}

TEST_F(ServerSpawnHoardSoak, MeasureCreaturesOnOneSpot)
{
    measure("creatures");
}

TEST_F(ServerSpawnHoardSoak, MeasureObjectsFarFromPlayers)
{
    measure("far");
}

TEST_F(ServerSpawnHoardSoak, MeasureACallbackChain)
{
    measure("chain");
}

TEST_F(ServerSpawnHoardSoak, MeasureAnnouncementsAtTheAllowance)
{
    measure("announce");
}

TEST_F(ServerSpawnHoardSoak, MeasureADebugLogFlood)
{
    measure("log");
}

TEST_F(ServerSpawnHoardSoak, MeasureACommandPingPongOf48AddOns)
{
    measure("pingpong", 47);
}

TEST_F(ServerSpawnHoardSoak, MeasureAnEndlessTick)
{
    measure("spin");
}

} // namespace
