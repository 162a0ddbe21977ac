// Two free connector rafts of our own on the real program, as a joined admin sees them: spawned
// facing each other across a gap on the water beside the admin, the pull closes them and the
// server announces their coupling; they stay coupled (no part announced) for 30 s after it.
//
// ServerFreeCouplerPair/<gap in cm>: the anchors that far apart at the spawn.
//
// Figures:
//   coupled_after_s        from the rafts' announcement to the coupling's (-1: none within 10 s)
//   held_s, parted         how long it was watched after the coupling, and the parts announced for
//                          either raft
//   mean_updates_a_second  what the admin received meanwhile
//
// Run alone: server_app_bench --benchmark_filter=ServerFreeCouplerPair
// MV_RELEASE_SERVER_BINARY=build/release/server/program/marlinvale_server runs the release build.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "server/app/bench/bench_server_run.h"
#include "server/session/testing/c_server_test_client.h"
#include "tests/server_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using server_test::clock_type;

constexpr std::chrono::milliseconds coupler_answer_limit{60000};

// Every coupling and part announced, with when it came; read from the first spawn on, since the
// pair may couple before the second raft's announcement has been read.
struct coupling_watch
{
    struct made
    {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        clock_type::time_point at;
    };
    std::vector<made> couplings;
    std::vector<std::uint32_t> parts;
    std::uint64_t updates = 0;

    void read(const c_server_to_client_event_list& events)
    {
        ++updates;
        for (const vx_owned_ptr<c_server_to_client_event>& event : events)
        {
            if (event->type_id == c_server_to_client_event_create_connection::kind_id)
            {
                const auto& join = static_cast<const c_server_to_client_event_create_connection&>(*event);
                couplings.push_back({join.vehicle_id_a, join.vehicle_id_b, clock_type::now()});
            }
            else if (event->type_id == c_server_to_client_event_destroy_connection::kind_id)
            {
                parts.push_back(
                    static_cast<const c_server_to_client_event_destroy_connection&>(*event).vehicle_id);
            }
        }
    }
    // When the pair's coupling came; nullopt when it has not.
    [[nodiscard]] std::optional<clock_type::time_point> coupled(std::uint32_t a, std::uint32_t b) const
    {
        for (const made& m : couplings)
        {
            if ((m.a == a && m.b == b) || (m.a == b && m.b == a))
                return m.at;
        }
        return std::nullopt;
    }
    [[nodiscard]] std::uint32_t parted(std::uint32_t a, std::uint32_t b) const
    {
        std::uint32_t count = 0;
        for (const std::uint32_t id : parts)
            count += id == a || id == b ? 1 : 0;
        return count;
    }
};

// Both rafts in one request message, so that they enter the same tick; their ids in order.
std::vector<std::uint32_t> spawn_pair(c_server_test_client& client, coupling_watch& watch,
                                      const vx_vec3d& at_a, const vx_vec3d& at_b)
{
    client.queue_requests(
        [at_a, at_b](c_client_to_server_request_queue& requests)
        {
            for (const auto& [file, at] : {std::pair{"data/debris/coupler_pair_a.xml", at_a},
                                           std::pair{"data/debris/coupler_pair_b.xml", at_b}})
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(file);
                requests.push(std::move(request));
            }
        });
    std::vector<std::uint32_t> ids;
    (void)client.pump_until(
        [&]
        {
            auto& updates = client.rings().server_updates;
            while (!updates.empty())
            {
                const vx_owned_ptr<c_network_message_server_to_client_update> update = updates.pop_front();
                watch.read(update->events);
                for (const std::uint32_t id : server_bench::added_vehicles(update->events))
                    ids.push_back(id);
            }
            return ids.size() >= 2;
        },
        coupler_answer_limit);
    return ids;
}

void ServerFreeCouplerPair(benchmark::State& state)
{
    const double gap = static_cast<double>(state.range(0)) / 100.0;
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_coupler_", "MV_COUPLER_KEEP");
        auto client = std::make_unique<c_server_test_client>(folder.path + "keeper.key");
        std::ofstream(folder.path + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << folder.ports.port()
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(client->player_id()) << "\"/></admins></server_data>";
        server_bench::server_run server(folder, coupler_answer_limit);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start or the admin could not join");
            break;
        }
        // b's anchor (0.125 m along its x) stands `gap` beyond a's (0.875 m).
        const vx_vec3d at{260.0, 0.5, 40.0};
        coupling_watch watch;
        const std::vector<std::uint32_t> ids =
            spawn_pair(*client, watch, at, {at.x + 0.75 + gap, at.y, at.z});
        const auto spawned = clock_type::now();
        const std::uint32_t a = ids.size() >= 2 ? ids[0] : 0;
        const std::uint32_t b = ids.size() >= 2 ? ids[1] : 0;
        // Up to 10 s for the coupling, then 30 s held.
        auto until = spawned + std::chrono::seconds(10);
        std::uint64_t updates_before = 0;
        bool counting = false;
        while (clock_type::now() < until && a != 0 && b != 0)
        {
            client->pump();
            auto& updates = client->rings().server_updates;
            while (!updates.empty())
                watch.read(updates.pop_front()->events);
            server.drain();
            if (!counting && watch.coupled(a, b))
            {
                counting = true;
                until = *watch.coupled(a, b) + std::chrono::seconds(30);
                updates_before = watch.updates;
            }
        }
        const std::optional<clock_type::time_point> coupled_at = watch.coupled(a, b);
        const double coupled_after =
            coupled_at ? std::chrono::duration<double>(*coupled_at - spawned).count() : -1.0;
        const double held =
            coupled_at ? std::chrono::duration<double>(clock_type::now() - *coupled_at).count() : 0.0;
        client.reset();
        server.stop();
        state.counters["coupled_after_s"] = coupled_after;
        state.counters["held_s"] = held;
        state.counters["parted"] = watch.parted(a, b);
        state.counters["mean_updates_a_second"] =
            held > 0.0 ? static_cast<double>(watch.updates - updates_before) / held : 0.0;
    }
}
BENCHMARK(ServerFreeCouplerPair)->Arg(60)->Arg(95)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

} // namespace
