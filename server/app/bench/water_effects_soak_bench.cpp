// A long-running server under water effects, as an administrator sees it: the real program with
// its default settings, an admin's client that spawns ten motor launches 50 m apart on the open
// water of the island's tiles (engines running, so hulls leave trails and propellers bubbles) and
// then fires projectiles into the sea at its request budget, each making a splash and a bubble
// trail. Once a second it samples the server's resident memory (VmRSS) and counts the updates the
// client received. At the end a "?save" is checked for "nan"/"inf" and a restart for the launches.
//
// Figures (goals in brackets): resident memory at the 5th minute and at the end and its growth
// between them [< 4 MB], the fewest updates received in a second after the first minute and the
// seconds below 55 [none], the mean rate, the server's CPU share, the launches back after the
// restart [10]. Each update carries the server's tick number, one more for every tick, so the
// numbers tell the server's side apart from the way: per second, the ticks the server ran (and so
// the updates it sent this peer) beside the updates received; the numbers missing between
// received updates (sent and lost, or never sent); and how updates arrive (the most taken in one
// pump, the longest time without one). Each update also carries the milliseconds since the
// server's previous tick (at most 100), so the updates counted per second of the server's own
// clock give its tick rate apart from when the client happened to read them. The run lasts MV_SOAK_MINUTES
// minutes (default 30); memory is taken at the 5th minute, or at a sixth of the run when it is shorter. A
// line a minute goes to standard error. The admin's character follows the fleet (its reported position is the
// launches' centre), so the launches stay within its load circle. MV_SOAK_AUTOSAVE_ITERATIONS, when set, is
// the server's periodic save interval in main-loop iterations (36000 otherwise).
//
// Run alone: server_app_bench --benchmark_filter=ServerWaterEffectsSoak

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/bench/bench_server_run.h"
#include "server/app/bench/process_cpu_seconds.h"
#include "server/session/testing/launch_field_requests.h"
#include "tests/server_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using server_test::clock_type;

constexpr int soak_launch_count = 10;
constexpr double soak_rss_growth_goal_mb = 4.0;
constexpr std::uint32_t soak_update_rate_goal = 55;
// Request 91's budget per sender and tick; the client sends one request message every 16 ms.
constexpr std::uint32_t soak_projectiles_per_message = 8;
constexpr std::chrono::milliseconds soak_message_interval{16};
constexpr std::chrono::milliseconds soak_answer_limit{30000};

// Resident memory of a process in kB; 0 when it cannot be read.
double soak_rss_kb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr);
    }
    return 0.0;
}

// The chat lines equal to `line` among the client's held updates.
// The vehicle ids the client was told of, so far (updates are kept while this is asked).
void soak_note_added(c_server_test_client& client, std::vector<bool>& added)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_vehicle::kind_id)
                continue;
            const std::uint32_t id =
                static_cast<const c_server_to_client_event_add_vehicle&>(*event).vehicle_id;
            if (id >= 1 && id < added.size())
                added[id] = true;
        }
    }
}

// The number in attribute `name` of the first element `element` after `from`; NaN when none.
double soak_attribute(const std::string& text, std::size_t from, const std::string& element,
                      const std::string& name)
{
    const std::size_t at = text.find("<" + element + " ", from);
    if (at == std::string::npos)
        return std::nan("");
    const std::string tag = text.substr(at, text.find('>', at) - at);
    const std::size_t value = tag.find(" " + name + "=\"");
    return value == std::string::npos ? std::nan("")
                                      : std::strtod(tag.c_str() + value + name.size() + 3, nullptr);
}

// MV_SOAK_AUTOSAVE_ITERATIONS, when set, as the configuration's periodic save interval.
std::string soak_autosave_attribute()
{
    const char* text = std::getenv("MV_SOAK_AUTOSAVE_ITERATIONS");
    return text != nullptr ? " autosave_iterations=\"" + std::to_string(std::atoi(text)) + "\""
                           : std::string();
}

// The launches' last positions the client was told of (event 126), by vehicle id.
void soak_note_positions(c_server_test_client& client, std::vector<std::optional<vx_vec3d>>& positions)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_vehicle_body_motion_state::kind_id)
                continue;
            const auto& motion =
                static_cast<const c_server_to_client_event_set_vehicle_body_motion_state&>(*event);
            if (motion.vehicle_id >= 1 && motion.vehicle_id < positions.size() && !motion.bodies.empty() &&
                (motion.bodies.at(0).kind == body_motion_full ||
                 motion.bodies.at(0).kind == body_motion_narrow))
                positions[motion.vehicle_id] = motion.bodies.at(0).position;
        }
    }
}

// The admin's character stands where the launches are (their centre), so that the fleet stays
// within its load circle however far the launches run.
// The centre of the launches the client has seen, on the surface; none while none was seen.
std::optional<vx_vec3d> soak_fleet_centre(const std::vector<std::optional<vx_vec3d>>& positions)
{
    vx_vec3d sum;
    int count = 0;
    for (const std::optional<vx_vec3d>& position : positions)
    {
        if (position && std::isfinite(position->x) && std::isfinite(position->z))
        {
            sum.x += position->x;
            sum.z += position->z;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return vx_vec3d{sum.x / count, 5.0, sum.z / count};
}

void soak_follow_fleet(c_server_test_client& client, const std::vector<std::optional<vx_vec3d>>& positions)
{
    const std::optional<vx_vec3d> found = soak_fleet_centre(positions);
    if (!found)
        return;
    const vx_vec3d centre = *found;
    client.queue_requests(
        [centre](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
            request->local_position = centre;
            request->world_position = centre;
            requests.push(std::move(request));
        });
}

// Side by side, 50 m apart, east of the island: the launches run west on parallel courses south
// of it; the admin's character goes with them.
vx_vec3d soak_launch_spawn_point(int index)
{
    return {1600.0, 0.0, -300.0 - 50.0 * index};
}

bool soak_text_holds_nan(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"nan", "inf"})
    {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        {
            const auto is_word_char = [](char c)
            { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
            const bool open = at == 0 || !is_word_char(text[at - 1]);
            const bool close = at + 3 >= text.size() || !is_word_char(text[at + 3]);
            if (open && close)
                return true;
        }
    }
    return false;
}

void ServerWaterEffectsSoak(benchmark::State& state)
{
    const char* text = std::getenv("MV_SOAK_MINUTES");
    const double minutes = text != nullptr ? std::max(1.0, std::atof(text)) : 30.0;
    const double total_s = minutes * 60.0;
    const double memory_mark_s = std::min(300.0, total_s / 6.0);
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_soak_");
        const std::string key_file = folder.path + "keeper.key";
        auto client = std::make_unique<c_server_test_client>(key_file);
        std::ofstream(folder.path + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << folder.ports.port() << "\" password=\"Harbour\" max_players=\"4\""
            << soak_autosave_attribute() << "><admins><id value=\""
            << static_cast<std::int64_t>(client->player_id()) << "\"/></admins></server_data>";
        server_bench::server_run server(folder, soak_answer_limit);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start or the admin could not join");
            break;
        }
        for (int i = 0; i < soak_launch_count; ++i)
            server_test::queue_motor_launch(*client, soak_launch_spawn_point(i));
        std::vector<bool> added(soak_launch_count + 1, false);
        const bool all_added = client->pump_until(
            [&]
            {
                soak_note_added(*client, added);
                return std::count(added.begin() + 1, added.end(), true) == soak_launch_count;
            },
            soak_answer_limit);
        if (!all_added)
        {
            state.SkipWithError("the launches were not all spawned");
            break;
        }

        std::vector<std::optional<vx_vec3d>> fleet(soak_launch_count + 1);
        std::mt19937 random(142);
        const auto start = clock_type::now();
        auto next_fire = start;
        auto next_sample = start + std::chrono::seconds(1);
        std::uint32_t updates_this_second = 0;
        // The server's tick numbers: the first and the newest received, the newest at the last
        // second's end, the numbers skipped between updates, and updates not newer than the one
        // before them.
        std::optional<std::uint64_t> first_tick;
        std::uint64_t newest_tick = 0;
        std::uint64_t tick_at_second = 0;
        std::uint64_t ticks_missing = 0;
        std::uint64_t ticks_out_of_order = 0;
        std::uint32_t fewest_server_ticks = 1u << 30;
        std::uint32_t seconds_server_below_goal = 0;
        std::uint32_t most_in_one_pump = 0;
        std::uint64_t pumps_with_several = 0;
        double longest_silence_ms = 0.0;
        // The server's clock as its updates tell it, and its ticks in the current second of it.
        std::uint64_t server_clock_ms = 0;
        std::uint32_t ticks_this_server_second = 0;
        std::uint32_t fewest_ticks_a_server_second = 1u << 30;
        std::uint32_t server_seconds_below_goal = 0;
        auto last_arrival = clock_type::now();
        std::uint32_t fewest_updates = 1u << 30;
        std::uint32_t seconds_below_goal = 0;
        std::uint64_t updates_total = 0;
        std::uint64_t projectiles = 0;
        int first_silent_second = 0;
        double rss_at_mark_kb = 0.0;
        double rss_peak_kb = 0.0;
        double cpu_start = process_cpu_seconds(server.pid());
        int second = 0;
        while (second < static_cast<int>(total_s))
        {
            const auto now = clock_type::now();
            if (now >= next_fire)
            {
                server_test::queue_kinetic_rounds(*client, random, soak_projectiles_per_message);
                projectiles += soak_projectiles_per_message;
                next_fire += soak_message_interval;
                if (next_fire < now)
                    next_fire = now + soak_message_interval;
            }
            client->pump();
            // The updates are counted and dropped, so the client's own memory stays flat.
            soak_note_positions(*client, fleet);
            auto& updates = client->rings().server_updates;
            std::uint32_t in_this_pump = 0;
            while (!updates.empty())
            {
                const auto update = updates.pop_front();
                const std::uint64_t tick = update->tick;
                if (first_tick)
                {
                    server_clock_ms += update->elapsed_ms;
                    if (server_clock_ms >= 1000)
                    {
                        server_clock_ms -= 1000;
                        if (second >= 60 || total_s <= 60.0)
                        {
                            fewest_ticks_a_server_second =
                                std::min(fewest_ticks_a_server_second, ticks_this_server_second);
                            if (ticks_this_server_second < soak_update_rate_goal)
                                ++server_seconds_below_goal;
                        }
                        ticks_this_server_second = 0;
                    }
                    ++ticks_this_server_second;
                }
                if (!first_tick)
                {
                    first_tick = tick;
                    tick_at_second = tick;
                }
                else if (tick > newest_tick)
                    ticks_missing += tick - newest_tick - 1;
                else
                    ++ticks_out_of_order;
                newest_tick = std::max(newest_tick, tick);
                ++updates_this_second;
                ++updates_total;
                ++in_this_pump;
            }
            if (in_this_pump > 0)
            {
                const auto arrival = clock_type::now();
                if (second >= 60 || total_s <= 60.0)
                {
                    longest_silence_ms =
                        std::max(longest_silence_ms,
                                 std::chrono::duration<double, std::milli>(arrival - last_arrival).count());
                    most_in_one_pump = std::max(most_in_one_pump, in_this_pump);
                    if (in_this_pump > 1)
                        ++pumps_with_several;
                }
                last_arrival = arrival;
            }
            if (now >= next_sample)
            {
                ++second;
                next_sample += std::chrono::seconds(1);
                soak_follow_fleet(*client, fleet);
                const double rss = soak_rss_kb(server.pid());
                rss_peak_kb = std::max(rss_peak_kb, rss);
                if (updates_this_second == 0 && first_silent_second == 0)
                {
                    first_silent_second = second;
                    server.drain();
                    const std::string& said = server.output();
                    std::fprintf(stderr, "no update in second %d; the server said last:\n%s\n", second,
                                 said.substr(said.size() > 3000 ? said.size() - 3000 : 0).c_str());
                }
                // The updates the server sent this peer in the second: its tick numbers advanced.
                const auto server_ticks = static_cast<std::uint32_t>(newest_tick - tick_at_second);
                tick_at_second = newest_tick;
                if (second > 60 || total_s <= 60.0)
                {
                    fewest_updates = std::min(fewest_updates, updates_this_second);
                    if (updates_this_second < soak_update_rate_goal)
                        ++seconds_below_goal;
                    fewest_server_ticks = std::min(fewest_server_ticks, server_ticks);
                    if (server_ticks < soak_update_rate_goal)
                        ++seconds_server_below_goal;
                }
                if (second == static_cast<int>(memory_mark_s))
                    rss_at_mark_kb = rss;
                if (second % 60 == 0 || second == first_silent_second)
                {
                    const std::optional<vx_vec3d> centre = soak_fleet_centre(fleet);
                    std::fprintf(stderr,
                                 "minute %d: VmRSS %.1f MB, %u updates in the last second (%u server ticks), "
                                 "fleet at (%.0f, %.0f)\n",
                                 second / 60, rss / 1024.0, updates_this_second, server_ticks,
                                 centre ? centre->x : 0.0, centre ? centre->z : 0.0);
                }
                updates_this_second = 0;
            }
            server.drain();
        }
        const double wall_s = std::chrono::duration<double>(clock_type::now() - start).count();
        const double cpu_percent = 100.0 * (process_cpu_seconds(server.pid()) - cpu_start) / wall_s;
        const double rss_end_kb = soak_rss_kb(server.pid());

        // What the server said, for a run that went wrong.
        server.drain();
        const std::string& said = server.output();
        std::fprintf(stderr, "server output (last part):\n%s\n",
                     said.substr(said.size() > 6000 ? said.size() - 6000 : 0).c_str());

        // The save holds no number that is not one; a restart brings the launches back.
        const bool saved = server.save(*client);
        bool holds_nan = false;
        const std::filesystem::path saves = std::filesystem::path(folder.path) / "saves";
        if (std::filesystem::exists(saves))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(saves))
            {
                if (entry.is_regular_file() && entry.path().extension() == ".xml" &&
                    soak_text_holds_nan(server_bench::file_text(entry.path())))
                {
                    holds_nan = true;
                    std::fprintf(stderr, "not a number in %s\n", entry.path().c_str());
                }
            }
        }
        // How far each launch ran from its spawn point.
        double run_sum_m = 0.0;
        int launches_run = 0;
        for (int i = 0; i < soak_launch_count; ++i)
        {
            const std::string launch = server_bench::file_text(saves / "autosave_server/vehicles" /
                                                               (std::to_string(i + 1) + "_state.xml"));
            const std::size_t body = launch.find("<b_0>");
            if (body == std::string::npos)
                continue;
            const vx_vec3d spawn = soak_launch_spawn_point(i);
            const double dx = soak_attribute(launch, body, "pos", "x") - spawn.x;
            const double dz = soak_attribute(launch, body, "pos", "z") - spawn.z;
            const double run_m = std::sqrt(dx * dx + dz * dz);
            std::fprintf(stderr, "launch %d ran %.0f m (%.0f, %.0f)\n", i + 1, run_m, dx, dz);
            if (std::isfinite(run_m))
            {
                run_sum_m += run_m;
                ++launches_run;
            }
        }
        client.reset();
        server.stop();
        client = std::make_unique<c_server_test_client>(key_file);
        std::vector<bool> back(soak_launch_count + 1, false);
        if (server.start() && server.join(*client))
        {
            // The new character is put where the fleet was left.
            auto next_report = clock_type::now();
            (void)client->pump_until(
                [&]
                {
                    if (clock_type::now() >= next_report)
                    {
                        soak_follow_fleet(*client, fleet);
                        next_report += std::chrono::seconds(1);
                    }
                    soak_note_added(*client, back);
                    return std::count(back.begin() + 1, back.end(), true) == soak_launch_count;
                },
                soak_answer_limit);
        }
        client.reset();
        server.stop();

        const double growth_mb = (rss_end_kb - rss_at_mark_kb) / 1024.0;
        state.counters["minutes"] = minutes;
        state.counters["rss_mark_mb"] = rss_at_mark_kb / 1024.0;
        state.counters["rss_end_mb"] = rss_end_kb / 1024.0;
        state.counters["rss_peak_mb"] = rss_peak_kb / 1024.0;
        state.counters["rss_growth_mb"] = growth_mb;
        state.counters["rss_growth_percent_of_goal"] = 100.0 * growth_mb / soak_rss_growth_goal_mb;
        state.counters["fewest_updates_a_second"] = fewest_updates;
        state.counters["seconds_below_55"] = seconds_below_goal;
        state.counters["first_second_without_updates"] = first_silent_second;
        state.counters["mean_updates_a_second"] = static_cast<double>(updates_total) / wall_s;
        state.counters["mean_server_ticks_a_second"] =
            first_tick ? static_cast<double>(newest_tick - *first_tick + 1) / wall_s : 0.0;
        state.counters["fewest_server_ticks_a_second"] = fewest_server_ticks;
        state.counters["seconds_server_below_55"] = seconds_server_below_goal;
        state.counters["fewest_ticks_a_server_second"] = fewest_ticks_a_server_second;
        state.counters["server_seconds_below_55"] = server_seconds_below_goal;
        state.counters["updates_missing"] = static_cast<double>(ticks_missing);
        state.counters["updates_out_of_order"] = static_cast<double>(ticks_out_of_order);
        state.counters["most_updates_in_one_pump"] = most_in_one_pump;
        state.counters["pumps_with_several_updates"] = static_cast<double>(pumps_with_several);
        state.counters["longest_silence_ms"] = longest_silence_ms;
        state.counters["server_cpu_percent"] = cpu_percent;
        state.counters["projectiles_sent"] = static_cast<double>(projectiles);
        state.counters["saved"] = saved ? 1 : 0;
        state.counters["save_holds_nan"] = holds_nan ? 1 : 0;
        state.counters["mean_launch_run_m"] = launches_run > 0 ? run_sum_m / launches_run : 0.0;
        state.counters["launches_back"] = static_cast<double>(std::count(back.begin() + 1, back.end(), true));
    }
}
BENCHMARK(ServerWaterEffectsSoak)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
