// The real server program with many players over minutes (label "soak": tools/dev.sh soak;
// MV_RELEASE_SERVER_BINARY names the build measured). Each run prints its figures.
//
// ServerLeftoversSoak: 300 players with fresh identities join one after another from one address
// and leave; the world keeps at most its cap of their characters, also after a restart, and a
// newcomer beside them still hears the tick rate.
// ServerCrowdSoak: 32 players walk round their spawn points and talk for five minutes; every one
// hears the tick rate and every chat line once.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds soak_answer_limit{60000};
constexpr int player_slots = 32;
// The characters of players not connected that the world keeps by default: 64 more than the slots.
constexpr std::size_t offline_cap = 64 + player_slots;

// CPU seconds of a process or thread from its /proc stat line (user and system time); 0 when it
// cannot be read.
double cpu_seconds(const std::string& stat_path)
{
    std::ifstream in(stat_path);
    std::string line;
    if (!std::getline(in, line))
        return 0.0;
    // The name in parentheses may hold spaces: the fields after it are counted from its end.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    // Fields 3 to 15 of the line: the state first, utime and stime the 12th and 13th after it.
    for (int n = 0; n < 13 && fields >> field; ++n)
    {
        if (n >= 11)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU seconds of every thread of a process by id, with its name.
std::map<std::string, std::pair<std::string, double>> thread_cpu(pid_t pid)
{
    std::map<std::string, std::pair<std::string, double>> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ec))
    {
        const std::string id = entry.path().filename().string();
        std::string name;
        std::getline(std::ifstream(entry.path().string() + "/comm"), name);
        threads[id] = {name, cpu_seconds(entry.path().string() + "/stat")};
    }
    return threads;
}

// The server's share of a core over a stretch, and its busiest thread's.
class cpu_meter
{
public:
    explicit cpu_meter(pid_t pid) : m_pid(pid) { restart(); }
    void restart()
    {
        m_from = std::chrono::steady_clock::now();
        m_process = cpu_seconds("/proc/" + std::to_string(m_pid) + "/stat");
        m_threads = thread_cpu(m_pid);
    }
    // "N% of a core (busiest thread <name> M%)" since the last restart.
    [[nodiscard]] std::string text() const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_from).count();
        const double process = cpu_seconds("/proc/" + std::to_string(m_pid) + "/stat") - m_process;
        std::string busiest;
        double most = -1.0;
        for (const auto& [id, thread] : thread_cpu(m_pid))
        {
            const auto before = m_threads.find(id);
            const double used = thread.second - (before == m_threads.end() ? 0.0 : before->second.second);
            if (used > most)
            {
                most = used;
                busiest = thread.first;
            }
        }
        std::ostringstream out;
        out.precision(3);
        out << 100.0 * process / wall << "% of a core (busiest thread " << busiest << " "
            << 100.0 * most / wall << "%)";
        return out.str();
    }

private:
    pid_t m_pid;
    std::chrono::steady_clock::time_point m_from;
    double m_process = 0.0;
    std::map<std::string, std::pair<std::string, double>> m_threads;
};

class ServerSoak : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSoak() : vehicle_end_to_end_server(soak_answer_limit) {}

    // A configuration of 32 slots with an admin, the offline characters' cap left at its default.
    void SetUp() override
    {
        open_folder("mv_server_soak_");
        m_admin_key = m_folder + "admin.key";
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"" << player_slots
            << "\"><admins><id value=\""
            << static_cast<std::int64_t>(c_server_test_client(m_admin_key).player_id())
            << "\"/></admins></server_data>";
    }

    // The updates the client hears in `time`, per second; its updates are consumed.
    double updates_per_second(c_server_test_client& client, std::chrono::milliseconds time)
    {
        client.rings().server_updates.clear_keeping_storage();
        pump_for(client, time);
        return static_cast<double>(client.rings().server_updates.size()) * 1000.0 /
               static_cast<double>(time.count());
    }

    // The player characters of the last save whose name begins with `prefix`.
    [[nodiscard]] std::size_t saved_players_named(const std::string& prefix) const
    {
        return count_of(file_text(m_folder + "saves/autosave_server/scene.xml"), " network_name=\"" + prefix);
    }

    [[nodiscard]] std::size_t console_count(const std::string& text)
    {
        return count_of(m_server->output(), text);
    }

    static void figures(const std::string& text) { std::cout << "[ figures  ] " << text << std::endl; }

    // The key of the configuration's admin, who may save.
    std::string m_admin_key;
};

class ServerLeftoversSoak : public ServerSoak
{
protected:
    // The newcomer's updates a second over 10 s (after 3 s to take in the world), the lowest
    // second's, with the server's CPU over the same stretch, into the figures.
    double measure_newcomer(c_server_test_client& newcomer, const char* when)
    {
        pump_for(newcomer, std::chrono::milliseconds(3000));
        cpu_meter cpu(m_server->pid());
        double worst = 1e9;
        double sum = 0.0;
        for (int second = 0; second < 10; ++second)
        {
            const double rate = updates_per_second(newcomer, std::chrono::milliseconds(1000));
            worst = std::min(worst, rate);
            sum += rate;
        }
        figures(std::string(when) + ": newcomer " + std::to_string(sum / 10.0) +
                " updates/s over 10 s, worst second " + std::to_string(worst) + "; server " + cpu.text() +
                ", " + std::to_string(m_server->resident_kib() / 1024) + " MiB");
        return sum / 10.0;
    }
};

TEST_F(ServerLeftoversSoak, ThreeHundredFreshIdentitiesLeaveTheCapAndTheTickRate)
{
    constexpr int visitors = 300;
    start();
    const auto from = std::chrono::steady_clock::now();
    for (int n = 0; n < visitors; ++n)
    {
        SCOPED_TRACE("visitor " + std::to_string(n));
        // The last one keeps its key, to come back after the restart.
        c_server_test_client visitor(n + 1 == visitors ? m_folder + "last_visitor.key" : std::string());
        join(visitor, ("Visitor" + std::to_string(n)).c_str());
        ASSERT_TRUE(visitor.pump_until([&] { return visitor.own_character() != 0; }, soak_answer_limit))
            << m_server->output();
    }
    const double joining_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    figures(std::to_string(visitors) + " fresh identities joined and left in " + std::to_string(joining_s) +
            " s");
    {
        cpu_meter idle(m_server->pid());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        figures("nobody on for 5 s: server " + idle.text());
    }

    c_server_test_client newcomer(m_admin_key);
    join(newcomer, "Newcomer");
    EXPECT_GE(measure_newcomer(newcomer, "with the leftovers"), 60.0);
    ASSERT_TRUE(save(newcomer)) << m_server->output();
    const std::size_t kept = saved_players_named("Visitor");
    figures("saved visitors " + std::to_string(kept) + " (cap " + std::to_string(offline_cap) +
            "), despawn lines " + std::to_string(console_count("[WARNING] Offline character ")));
    EXPECT_LE(kept, offline_cap);
    EXPECT_GE(kept, offline_cap - 2);

    stop();
    start();
    c_server_test_client again(m_admin_key);
    join(again, "Newcomer");
    EXPECT_GE(measure_newcomer(again, "after a restart"), 60.0);
    ASSERT_TRUE(save(again)) << m_server->output();
    const std::size_t kept_again = saved_players_named("Visitor");
    figures("after the restart saved visitors " + std::to_string(kept_again));
    EXPECT_LE(kept_again, offline_cap);
    EXPECT_GE(kept_again, offline_cap - 2);

    // The last visitor comes back to its character, asleep beside the newcomer until then.
    c_server_test_client back(m_folder + "last_visitor.key");
    join(back, "Visitor299");
    ASSERT_TRUE(back.pump_until([&] { return back.own_character() != 0; }, soak_answer_limit));
    // The newcomer beside it is told of it.
    EXPECT_TRUE(again.pump_until([&] { return again.character_of(back.session().local_peer_id()) != 0; },
                                 soak_answer_limit));
    // Its kept character, not a new one.
    ASSERT_TRUE(save(again)) << m_server->output();
    EXPECT_EQ(saved_players_named("Visitor"), kept_again);
    EXPECT_EQ(console_count("[ERROR]"), 0u) << m_server->output();
}

class ServerCrowdSoak : public ServerSoak
{
protected:
    // A player's share of the run: its client, the lines it heard from each sender and its updates.
    struct crowd_player
    {
        std::unique_ptr<c_server_test_client> client;
        std::string name;
        std::map<std::string, int> heard;
        // Where the server placed its character.
        vx_vec3d spawn;
        std::size_t updates = 0;
        std::size_t window_updates = 0;
    };

    // Takes in what the player's client received: its updates counted, its chat lines noted; the
    // updates are consumed, so that five minutes of them are not kept.
    static void take_in(crowd_player& player)
    {
        auto& updates = player.client->rings().server_updates;
        player.updates += updates.size();
        player.window_updates += updates.size();
        for (const auto& update : updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_chat_message::kind_id)
                    continue;
                const auto& chat = static_cast<const c_server_to_client_event_chat_message&>(*event);
                ++player
                      .heard[std::string(chat.sender_name.view()) + ": " + std::string(chat.message.view())];
            }
        }
        updates.clear_keeping_storage();
    }
};

// 32 players each walk a circle of 2 m round where they were placed (claims four times a second at
// 1.2 m/s) and say a line every 10 s, for five minutes. Printed: the lowest
// player's updates a second over the run and in its worst 10 s, the server's CPU and memory, the
// chat lines heard other than once and the console's errors.
TEST_F(ServerCrowdSoak, ThirtyTwoPlayersForFiveMinutes)
{
    constexpr auto run_time = std::chrono::minutes(5);
    constexpr auto window = std::chrono::seconds(10);
    constexpr double walk_radius = 2.0;
    constexpr double walk_speed = 1.2;
    start();
    std::vector<crowd_player> players(player_slots);
    for (int n = 0; n < player_slots; ++n)
    {
        crowd_player& player = players[static_cast<std::size_t>(n)];
        player.client = std::make_unique<c_server_test_client>();
        player.name = "Player" + std::to_string(n);
        ASSERT_NO_FATAL_FAILURE(join(*player.client, player.name.c_str()));
    }
    for (crowd_player& player : players)
    {
        c_server_test_client& client = *player.client;
        std::optional<vx_vec3d> placed;
        ASSERT_TRUE(client.pump_until(
            [&]
            {
                server_test::for_each_added_object(client,
                                                   [&](std::uint32_t id, const c_object_record& record)
                                                   {
                                                       if (id != 0 && id == client.own_character())
                                                           placed = record.position();
                                                   });
                return placed.has_value();
            },
            soak_answer_limit))
            << m_server->output();
        player.spawn = *placed;
    }
    std::vector<c_server_test_client*> clients;
    for (crowd_player& player : players)
        clients.push_back(player.client.get());
    const std::uint64_t start_kib = m_server->resident_kib();
    std::uint64_t peak_kib = start_kib;
    cpu_meter cpu(m_server->pid());
    for (crowd_player& player : players)
        take_in(player);
    for (crowd_player& player : players)
        player.updates = player.window_updates = 0;

    const auto from = std::chrono::steady_clock::now();
    auto window_from = from;
    double worst_window = 1e9;
    int said = 0;
    auto next_claim = from;
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        const bool over = now - from >= run_time;
        // Player n talks at n * 10 s / 32 into each 10 s.
        const double elapsed = std::chrono::duration<double>(now - from).count();
        const int slot = static_cast<int>(elapsed * player_slots / 10.0);
        for (; !over && said <= slot; ++said)
        {
            crowd_player& player = players[static_cast<std::size_t>(said % player_slots)];
            player.client->say("line " + std::to_string(said / player_slots) + " from " + player.name);
        }
        if (now >= next_claim)
        {
            next_claim = now + std::chrono::milliseconds(250);
            for (std::size_t n = 0; n < players.size(); ++n)
            {
                const double angle = elapsed * walk_speed / walk_radius + static_cast<double>(n);
                server_test::queue_position_claim(
                    *players[n].client, players[n].spawn + vx_vec3d(walk_radius * std::cos(angle), 0.0,
                                                                    walk_radius * std::sin(angle)));
            }
        }
        if (now - window_from >= window || over)
        {
            const double seconds = std::chrono::duration<double>(now - window_from).count();
            for (crowd_player& player : players)
            {
                worst_window = std::min(worst_window, static_cast<double>(player.window_updates) / seconds);
                player.window_updates = 0;
            }
            window_from = now;
            peak_kib = std::max(peak_kib, m_server->resident_kib());
        }
        if (over)
            break;
        const std::uint32_t pause = c_server_test_client::pump_each(clients);
        for (crowd_player& player : players)
            take_in(player);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(pause, 4)));
    }
    const double run_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const std::string cpu_text = cpu.text();
    double lowest = 1e9;
    for (const crowd_player& player : players)
        lowest = std::min(lowest, static_cast<double>(player.updates) / run_s);

    // The last lines reach everyone.
    const auto settle_end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settle_end)
    {
        for (crowd_player& player : players)
        {
            player.client->pump();
            take_in(player);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::size_t missing = 0;
    std::size_t repeated = 0;
    for (const crowd_player& player : players)
    {
        for (int line = 0; line < said; ++line)
        {
            const std::string& sender = players[static_cast<std::size_t>(line % player_slots)].name;
            const auto found = player.heard.find(sender + ": line " + std::to_string(line / player_slots) +
                                                 " from " + sender);
            const int count = found == player.heard.end() ? 0 : found->second;
            missing += count == 0 ? 1 : 0;
            repeated += count > 1 ? 1 : 0;
        }
    }
    const std::size_t errors = console_count("[ERROR]");
    figures(std::to_string(player_slots) + " players for " + std::to_string(run_s) + " s: lowest player " +
            std::to_string(lowest) + " updates/s, worst 10 s of any player " + std::to_string(worst_window) +
            "; server " + cpu_text + ", memory " + std::to_string(start_kib / 1024) +
            " MiB after the joins, " + std::to_string(peak_kib / 1024) + " MiB at most; " +
            std::to_string(said) + " chat lines said, " + std::to_string(missing) +
            " deliveries missing and " + std::to_string(repeated) + " repeated of " +
            std::to_string(static_cast<std::size_t>(said) * players.size()) + "; " + std::to_string(errors) +
            " [ERROR] lines, " + std::to_string(console_count("Held the movement claims")) +
            " lines of held claims");
    EXPECT_GE(lowest, 62.0);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(repeated, 0u);
    EXPECT_EQ(errors, 0u) << m_server->output();
}

} // namespace
