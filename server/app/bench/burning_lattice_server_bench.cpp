// The burning lattice on the real program, as a player sees it: a lattice vehicle of 27,000 closed
// one-voxel cells (vehicle/scene/testing/lattice_vehicle_text.h) with a burning fire in every cell,
// restored from a save while an admin's client is joined beside it.
//
// The save is made the way a server makes it: a fresh server spawns a raft (request 33) beside the
// admin and saves; the raft's saved vehicle file is then replaced by the lattice and its state file
// by the lattice's state with every cell on fire, written by the vehicle's own state writer from a
// lattice loaded in this process. The server is started again on that save and the admin joins.
//
// ServerBurningLattice/<fires>: with fires 0 the lattice is restored without a state file (what
// the join, the load and the attach cost alone), with 1 from its burning state, with 2 from that
// state padded to about 10 MB with 90,000 more burning cells in a layer 25 m below the lattice.
//
// Figures:
//   state_file_mb, vehicle_file_mb  the saved files the server reads (the vehicle file compressed)
//   state_apply_in_process_ms  applying the transforms and physics of the parsed state to a lattice
//                         in this process, the tick thread's share of a restore;
//                         state_worker_in_process_ms the run-time part, the loading worker's share
//   restore_gap_ms        the longest time between two updates the client received from its join
//                         until 10 s after the lattice was announced (the state file is read and
//                         applied in that time); join_gap_ms the same before the announcement
//   fewest_updates_a_second, mean_updates_a_second, seconds_below_55  over the burning run that
//                         follows (MV_LATTICE_SECONDS, default 30)
//   reference_updates_a_second  the same over 5 s with the raft alone, before the lattice: what
//                         this machine gives as it is loaded
//   server_cpu_percent    the server's CPU over that run
//   fire_cells_saved      the burning cells a save at the end holds (outer and compartment maps)
//
// MV_LATTICE_HALF sets the lattice's n (2..30, default 30). In this process the n = 30 lattice
// loads in about 8 s on a loaded 8-core machine (its outer walk about 5 s, still growing faster
// than the lattice); a load past the server's 10 s budget is refused with its line.
//
// Run alone: server_app_bench --benchmark_filter=ServerBurningLattice

#include "definitions/testing/source_definitions.h"
#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/bench/bench_server_run.h"
#include "server/app/bench/process_cpu_seconds.h"
#include "tests/server_process.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/lattice_vehicle_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using server_test::clock_type;

// The lattice's n (MV_LATTICE_HALF, default 30: 27,000 cells).
std::int32_t lattice_half()
{
    const char* text = std::getenv("MV_LATTICE_HALF");
    return text != nullptr ? std::clamp(std::atoi(text), 2, 30) : 30;
}
constexpr std::uint32_t lattice_update_goal = 55;
constexpr std::chrono::milliseconds lattice_answer_limit{60000};
// On the open water east of the start island (its ground reaches 180 m out), well within the
// admin's load distance. Beside the character it would lie on the dock and the island's ground,
// and its thousands of boxes touching them would cost the physics step far more than its fires.
constexpr vx_vec3d lattice_position{260.0, 0.0, 40.0};

std::size_t lattice_count(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// The chat lines equal to `line` among the client's held updates.
// The first vehicle id an update announces (event "add vehicle") that no island owns; 0 when none.
std::uint32_t lattice_added_vehicle(const c_server_to_client_event_list& events)
{
    for (const vx_owned_ptr<c_server_to_client_event>& event : events)
    {
        if (event->type_id != c_server_to_client_event_add_vehicle::kind_id)
            continue;
        const auto& add = static_cast<const c_server_to_client_event_add_vehicle&>(*event);
        const bool island =
            add.flag_a && !add.flag_d && !add.name.is_empty() && add.name.view() != "any_workbench";
        if (!island)
            return add.vehicle_id;
    }
    return 0;
}

// The lattice loaded in process; null when it does not load.
std::unique_ptr<c_scene_vehicle> load_lattice(const std::string& vehicle_text)
{
    vx_mat4d transform;
    transform.set_translation(lattice_position);
    auto vehicle = std::make_unique<c_scene_vehicle>(transform);
    vehicle_load_inputs inputs;
    inputs.definitions = &shared_source_definitions(MV_SOURCE_DIR);
    inputs.data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(vehicle_text.data()),
                                                vehicle_text.size());
    vehicle->load_from_data(inputs);
    if (vehicle->load_failed || vehicle->bodies.empty())
        return nullptr;
    return vehicle;
}

// The lattice's state as the server writes it, with a fire in every cell, and with `padded` as
// many more burning cells in a layer 25 m below it as bring the text to about 10 MB; empty when
// the lattice does not load. `worker_ms` and `apply_ms` take the time the loading worker and the
// tick thread spend applying their parts of the parsed text to a freshly loaded lattice.
std::string burning_lattice_state(const std::string& vehicle_text, bool padded, double& apply_ms,
                                  double& worker_ms)
{
    const std::unique_ptr<c_scene_vehicle> vehicle = load_lattice(vehicle_text);
    if (!vehicle)
        return {};
    c_scene_vehicle_body& body = *vehicle->bodies.at(0);
    lattice_vehicle::for_each_cell(lattice_half(), [&](const vx_vec3i& voxel)
                                   { (void)body.fires.ignite_surface(body.compartments, voxel, 2); });
    for (std::int32_t x = -150; padded && x < 150; ++x)
        for (std::int32_t z = -150; z < 150; ++z)
            (void)body.fires.outer_map.ignite({x, -100, z}, 2, body.fires.active_nodes);
    std::fprintf(stderr, "lattice: %u compartments, %d fire cells\n", body.compartments.compartments.size(),
                 body.fires.count_cells());
    vx_array<std::uint8_t> text;
    if (!vehicle->write_state_text(&shared_source_definitions(MV_SOURCE_DIR), text))
        return {};
    // A restore as the server makes it: the run-time part applied on the loading worker, then the
    // transforms and physics on the tick thread (timed: the tick's share).
    if (const std::unique_ptr<c_scene_vehicle> fresh = load_lattice(vehicle_text))
    {
        vx_archive archive(e_archive_mode::xml, false);
        if (archive.load_input(text))
        {
            auto start = clock_type::now();
            (void)serialise_vehicle_state(*fresh, {nullptr, nullptr, 1u << serialise_flag_runtime_state},
                                          archive, archive.root());
            worker_ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
            start = clock_type::now();
            (void)serialise_vehicle_state(*fresh, {nullptr, nullptr, 1u << serialise_flag_physics_state},
                                          archive, archive.root());
            apply_ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        }
    }
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

struct update_clock
{
    clock_type::time_point last{};
    double longest_ms = 0.0;
    std::uint64_t count = 0;

    void note(clock_type::time_point now)
    {
        if (count > 0)
            longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++count;
    }
};

// The updates a second the client receives over `span`.
double updates_a_second(c_server_test_client& client, server_bench::server_run& server,
                        std::chrono::seconds span)
{
    client.rings().server_updates.destroy();
    std::uint64_t count = 0;
    const auto start = clock_type::now();
    while (clock_type::now() < start + span)
    {
        client.pump();
        auto& updates = client.rings().server_updates;
        while (!updates.empty())
        {
            (void)updates.pop_front();
            ++count;
        }
        server.drain();
    }
    return static_cast<double>(count) / std::chrono::duration<double>(clock_type::now() - start).count();
}

void ServerBurningLattice(benchmark::State& state)
{
    const bool burning = state.range(0) != 0;
    const bool padded = state.range(0) == 2;
    const char* seconds_text = std::getenv("MV_LATTICE_SECONDS");
    const int run_seconds = seconds_text != nullptr ? std::max(5, std::atoi(seconds_text)) : 30;
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_lattice_", "MV_LATTICE_KEEP");
        const std::string key_file = folder.path + "keeper.key";
        auto client = std::make_unique<c_server_test_client>(key_file);
        std::ofstream(folder.path + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << folder.ports.port()
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(client->player_id()) << "\"/></admins></server_data>";
        server_bench::server_run server(folder, lattice_answer_limit);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start or the admin could not join");
            break;
        }
        // A raft whose saved files the lattice takes over.
        client->queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(lattice_position);
                request->file_path = vx_string("data/debris/raft.xml");
                requests.push(std::move(request));
            });
        std::uint32_t id = 0;
        (void)client->pump_until(
            [&]
            {
                for (const auto& update : client->rings().server_updates)
                    id = id != 0 ? id : lattice_added_vehicle(update->events);
                return id != 0;
            },
            lattice_answer_limit);
        const std::filesystem::path vehicles =
            std::filesystem::path(folder.path) / "saves/autosave_server/vehicles";
        const std::filesystem::path state_path = vehicles / (std::to_string(id) + "_state.xml");
        bool saved = id != 0;
        for (int tries = 0; saved && tries < 20 && !std::filesystem::exists(state_path); ++tries)
            saved = server.save(*client);
        if (!saved || !std::filesystem::exists(state_path))
        {
            state.SkipWithError("the raft was not spawned and saved");
            break;
        }
        // What this machine gives without the lattice, as it is loaded now.
        const double reference_updates = updates_a_second(*client, server, std::chrono::seconds(5));
        client.reset();
        server.stop();

        const std::string vehicle_text = lattice_vehicle::text(lattice_half());
        double apply_ms = 0.0;
        double worker_ms = 0.0;
        const std::string state_text =
            burning ? burning_lattice_state(vehicle_text, padded, apply_ms, worker_ms) : std::string("-");
        if (state_text.empty())
        {
            state.SkipWithError("the lattice did not load in process");
            break;
        }
        user_data_folder_override() = vx_string(folder.path.c_str());
        vx_fair_mutex lock;
        vx_string whole(std::string_view(vehicle_text.data(), vehicle_text.size()));
        const bool written = write_user_file_compressed(
            lock, vx_string(("saves/autosave_server/vehicles/" + std::to_string(id) + ".xml").c_str()),
            whole);
        user_data_folder_override().clear();
        std::filesystem::remove(state_path);
        if (burning)
            std::ofstream(state_path, std::ios::binary | std::ios::trunc) << state_text;
        if (!written)
        {
            state.SkipWithError("the lattice's vehicle file was not written");
            break;
        }
        const double vehicle_file_mb =
            static_cast<double>(std::filesystem::file_size(vehicles / (std::to_string(id) + ".xml.bin"))) /
            1.0e6;

        // The restore: every update's arrival from the join on.
        client = std::make_unique<c_server_test_client>(key_file);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start again");
            break;
        }
        update_clock before_add;
        update_clock after_add;
        std::optional<clock_type::time_point> added;
        const auto restore_end_limit = clock_type::now() + std::chrono::minutes(4);
        while (clock_type::now() < restore_end_limit &&
               (!added || clock_type::now() < *added + std::chrono::seconds(10)))
        {
            client->pump();
            auto& updates = client->rings().server_updates;
            while (!updates.empty())
            {
                const auto now = clock_type::now();
                const auto update = updates.pop_front();
                const std::uint32_t told = lattice_added_vehicle(update->events);
                if (told != 0)
                    std::fprintf(stderr, "told of vehicle %u (the lattice is %u)\n", told, id);
                const bool announces = told == id;
                if (!added)
                {
                    before_add.note(now);
                    if (announces)
                    {
                        added = now;
                        after_add.note(now);
                    }
                }
                else
                {
                    after_add.note(now);
                }
            }
            server.drain();
        }
        if (!added)
        {
            server.drain();
            std::ofstream(folder.path + "server_output.txt", std::ios::binary) << server.output();
            std::fprintf(stderr, "server output (last part):\n%s\n",
                         server.output()
                             .substr(server.output().size() > 6000 ? server.output().size() - 6000 : 0)
                             .c_str());
            std::fprintf(stderr, "folder %s\n", folder.path.c_str());
            state.SkipWithError("the lattice was never announced");
            break;
        }

        // The burning run.
        const auto start = clock_type::now();
        auto next_sample = start + std::chrono::seconds(1);
        std::uint32_t this_second = 0;
        std::uint32_t fewest = 1u << 30;
        std::uint32_t below_goal = 0;
        std::uint64_t total = 0;
        const double cpu_start = process_cpu_seconds(server.pid());
        int second = 0;
        while (second < run_seconds)
        {
            client->pump();
            auto& updates = client->rings().server_updates;
            while (!updates.empty())
            {
                (void)updates.pop_front();
                ++this_second;
                ++total;
            }
            const auto now = clock_type::now();
            if (now >= next_sample)
            {
                ++second;
                next_sample += std::chrono::seconds(1);
                fewest = std::min(fewest, this_second);
                below_goal += this_second < lattice_update_goal ? 1 : 0;
                this_second = 0;
            }
            server.drain();
        }
        const double wall_s = std::chrono::duration<double>(clock_type::now() - start).count();
        const double cpu_percent = 100.0 * (process_cpu_seconds(server.pid()) - cpu_start) / wall_s;
        std::filesystem::remove(state_path);
        const bool saved_at_end = server.save(*client);
        const std::string saved_state = server_bench::file_text(state_path);
        server.drain();
        const std::string& said = server.output();
        std::fprintf(stderr, "server output (last part):\n%s\n",
                     said.substr(said.size() > 3000 ? said.size() - 3000 : 0).c_str());
        client.reset();
        server.stop();

        state.counters["state_file_mb"] = burning ? static_cast<double>(state_text.size()) / 1.0e6 : 0.0;
        state.counters["vehicle_file_mb"] = vehicle_file_mb;
        state.counters["join_gap_ms"] = before_add.longest_ms;
        state.counters["state_apply_in_process_ms"] = apply_ms;
        state.counters["state_worker_in_process_ms"] = worker_ms;
        state.counters["restore_gap_ms"] = std::max(before_add.longest_ms, after_add.longest_ms);
        state.counters["reference_updates_a_second"] = reference_updates;
        state.counters["fewest_updates_a_second"] = fewest;
        state.counters["mean_updates_a_second"] = static_cast<double>(total) / wall_s;
        state.counters["seconds_below_55"] = below_goal;
        state.counters["server_cpu_percent"] = cpu_percent;
        state.counters["saved_at_end"] = saved_at_end ? 1 : 0;
        state.counters["fire_cells_saved"] = static_cast<double>(lattice_count(saved_state, "<active_fire"));
    }
}
BENCHMARK(ServerBurningLattice)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
