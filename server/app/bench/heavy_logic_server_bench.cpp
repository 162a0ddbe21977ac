// Heavy microcontroller designs on the real program, as a joined admin sees them. A fresh server
// spawns a raft beside the admin and saves; the raft's saved file is replaced by a vehicle of our
// own whose chips hold a chain of eight-input function blocks, and the server starts again on it.
//
// ServerHeavyLogic/0: three chips of 16,000 blocks (over the vehicle's cap): the load is refused
//   with one line, the vehicle's file kept.
// ServerHeavyLogic/1: three chips of 10,000 blocks with long expressions (under the cap, over the
//   tick share): the vehicle steps its logic every few ticks; a save writes it back within what a
//   load reads, and a third start loads it again.
//
// MV_LOGIC_SHARE sets the server's vehicle_logic_tick_share (default 8192).
//
// Figures:
//   vehicle_text_mb        the inflated text put in the save
//   mean_updates_a_second, fewest_updates_a_second  what the admin receives over MV_LOGIC_SECONDS
//                          (default 10) with the vehicle in place (or refused)
//   reference_updates_a_second  the same over 5 s with the raft alone
//   save_s                 the "?save" with the vehicle loaded, from the chat to its answer;
//                          save_gap_ms the longest time between two updates meanwhile
//   saved_text_mb          the inflated text of the vehicle's file that save wrote
//   reloaded               1 when the third start announced the vehicle again
//   refused_lines, share_lines  the console lines of the cap and of the share
//
// Run alone: server_app_bench --benchmark_filter=ServerHeavyLogic

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/bench/bench_server_run.h"
#include "server/session/testing/c_server_test_client.h"
#include "tests/server_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using server_bench::added_vehicle;
using server_bench::announced;
using server_bench::count_of;
using server_bench::measure;
using server_bench::rate;

using server_test::clock_type;

constexpr std::chrono::milliseconds logic_answer_limit{60000};

// The server's logic share (MV_LOGIC_SHARE, default the server's own 8192; 1048576 lets every
// vehicle step its logic every tick).
std::uint32_t logic_tick_share()
{
    const char* text = std::getenv("MV_LOGIC_SHARE");
    return text != nullptr ? static_cast<std::uint32_t>(std::clamp(std::atol(text), 1L, 1048576L)) : 8192u;
}
constexpr vx_vec3d logic_position{260.0, 0.0, 40.0};

// One chip: a chain of function blocks, each fed by the one before on all eight inputs.
std::string chip_text(std::uint32_t blocks, const std::string& expression, std::int32_t x)
{
    std::string design;
    design.reserve(static_cast<std::size_t>(blocks) * (300 + expression.size()));
    for (std::uint32_t i = 1; i <= blocks; ++i)
    {
        design += "<c type=\"36\"><object id=\"" + std::to_string(i) + "\" e=\"" + expression +
                  "\"><pos x=\"" + std::to_string(i % 64) + "\" y=\"" + std::to_string(i / 64) + "\"/>";
        if (i > 1)
        {
            for (int in = 1; in <= 8; ++in)
                design += "<in" + std::to_string(in) + " component_id=\"" + std::to_string(i - 1) + "\"/>";
        }
        design += "</object></c>";
    }
    return "<c d=\"microprocessor\"><o r=\"1,0,0,0,1,0,0,0,1\" bc=\"303030\" sc=\"16\">"
           "<microprocessor_definition name=\"Chain " +
           std::to_string(x) + "\" width=\"2\" length=\"2\" id_counter=\"" + std::to_string(blocks) +
           "\" id_counter_node=\"0\"><nodes/><group><data><inputs/><outputs/></data><components>" + design +
           "</components><components_bridge/><groups/></group></microprocessor_definition><vp x=\"" +
           std::to_string(x) + "\" y=\"1\"/></o></c>";
}

// A deck of hull blocks with the chips on it.
std::string logic_vehicle_text(std::uint32_t chips, std::uint32_t blocks, const std::string& expression)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" bodies_id=\"1\">"
        "<bodies><body unique_id=\"1\"><components>";
    for (std::int32_t x = 0; x < 3 * static_cast<std::int32_t>(chips); ++x)
        for (std::int32_t z = 0; z < 2; ++z)
            text += "<c><o r=\"1,0,0,0,1,0,0,0,1\" bc=\"D8D0C0\" sc=\"6\"><vp x=\"" + std::to_string(x) +
                    "\" z=\"" + std::to_string(z) + "\"/></o></c>";
    for (std::uint32_t c = 0; c < chips; ++c)
        text += chip_text(blocks, expression, static_cast<std::int32_t>(3 * c));
    return text + "</components></body></bodies></vehicle>";
}

// "?save" until its answer in chat: how long it took (s) and the longest time between two updates
// meanwhile (ms); false when no answer came.
bool timed_save(c_server_test_client& client, server_bench::server_run& server, double& seconds,
                double& gap_ms)
{
    const std::string done = "[Server]: Saving Game..";
    client.rings().server_updates.destroy();
    client.say("?save");
    const auto start = clock_type::now();
    auto last = start;
    gap_ms = 0.0;
    while (clock_type::now() < start + logic_answer_limit)
    {
        client.pump();
        auto& updates = client.rings().server_updates;
        if (!updates.empty())
        {
            const auto now = clock_type::now();
            gap_ms = std::max(gap_ms, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            const bool answered = server_bench::chat_count(client, done) > 0;
            updates.destroy();
            if (answered)
            {
                seconds = std::chrono::duration<double>(now - start).count();
                return true;
            }
        }
        server.drain();
    }
    return false;
}

std::uint64_t inflated_size(const std::string& folder, const std::string& path)
{
    user_data_folder_override() = vx_string(folder.c_str());
    vx_fair_mutex lock;
    vx_string text;
    const bool read = read_user_file_compressed(lock, vx_string(path.c_str()), text, 1u << 30);
    user_data_folder_override().clear();
    return read ? text.length() : 0;
}

void ServerHeavyLogic(benchmark::State& state)
{
    const bool over_cap = state.range(0) == 0;
    const char* seconds_text = std::getenv("MV_LOGIC_SECONDS");
    const int run_seconds = seconds_text != nullptr ? std::max(3, std::atoi(seconds_text)) : 10;
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_logic_", "MV_LOGIC_KEEP");
        const std::string key_file = folder.path + "keeper.key";
        auto client = std::make_unique<c_server_test_client>(key_file);
        std::ofstream(folder.path + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << folder.ports.port()
            << "\" password=\"Harbour\" max_players=\"4\" vehicle_logic_tick_share=\"" << logic_tick_share()
            << "\"><admins><id value=\"" << static_cast<std::int64_t>(client->player_id())
            << "\"/></admins></server_data>";
        server_bench::server_run server(folder, logic_answer_limit);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start or the admin could not join");
            break;
        }
        client->queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(logic_position);
                request->file_path = vx_string("data/debris/raft.xml");
                requests.push(std::move(request));
            });
        std::uint32_t id = 0;
        (void)client->pump_until(
            [&]
            {
                for (const auto& update : client->rings().server_updates)
                    id = id != 0 ? id : added_vehicle(update->events);
                return id != 0;
            },
            logic_answer_limit);
        const std::string vehicles = "saves/autosave_server/vehicles/";
        const std::filesystem::path state_path =
            std::filesystem::path(folder.path) / vehicles / (std::to_string(id) + "_state.xml");
        bool saved = id != 0;
        for (int tries = 0; saved && tries < 20 && !std::filesystem::exists(state_path); ++tries)
            saved = server.save(*client);
        if (!saved || !std::filesystem::exists(state_path))
        {
            state.SkipWithError("the raft was not spawned and saved");
            break;
        }
        const rate reference = measure(*client, server, 5);
        client.reset();
        server.stop();

        const std::string text =
            over_cap
                ? logic_vehicle_text(3, 16000, "x+y*z-w+a*b-c/(d+1)")
                : logic_vehicle_text(3, 10000,
                                     "x*0.5+y*0.25+z*0.125+w*0.0625+a*0.03125+b*0.015625+c*0.0078125+d*0."
                                     "00390625+x*y*0.001-z*w*0.001+a*b*0.001-c*d*0.001+x+y+z+w+a+b+c+d");
        user_data_folder_override() = vx_string(folder.path.c_str());
        vx_fair_mutex lock;
        const bool written =
            write_user_file_compressed(lock, vx_string((vehicles + std::to_string(id) + ".xml").c_str()),
                                       vx_string(std::string_view(text.data(), text.size())));
        user_data_folder_override().clear();
        std::filesystem::remove(state_path);
        if (!written)
        {
            state.SkipWithError("the vehicle's file was not written");
            break;
        }

        client = std::make_unique<c_server_test_client>(key_file);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start again");
            break;
        }
        const bool loaded = announced(*client, server, id, std::chrono::seconds(over_cap ? 15 : 60));
        const rate heavy = measure(*client, server, run_seconds);
        double save_s = 0.0;
        double save_gap = 0.0;
        const bool saved_again = timed_save(*client, server, save_s, save_gap);
        const std::uint64_t saved_text = inflated_size(folder.path, vehicles + std::to_string(id) + ".xml");
        server.drain();
        const std::string second_output = server.output();
        client.reset();
        server.stop();

        bool reloaded = false;
        if (!over_cap)
        {
            client = std::make_unique<c_server_test_client>(key_file);
            reloaded = server.start() && server.join(*client) &&
                       announced(*client, server, id, std::chrono::seconds(60));
            server.drain();
            client.reset();
            server.stop();
        }
        std::fprintf(
            stderr, "second start, console (last part):\n%s\n",
            second_output.substr(second_output.size() > 3000 ? second_output.size() - 3000 : 0).c_str());

        state.counters["vehicle_text_mb"] = static_cast<double>(text.size()) / 1.0e6;
        state.counters["loaded"] = loaded ? 1 : 0;
        state.counters["reference_updates_a_second"] = reference.mean;
        state.counters["mean_updates_a_second"] = heavy.mean;
        state.counters["fewest_updates_a_second"] = heavy.fewest;
        state.counters["save_s"] = saved_again ? save_s : -1.0;
        state.counters["save_gap_ms"] = saved_again ? save_gap : -1.0;
        state.counters["saved_text_mb"] = static_cast<double>(saved_text) / 1.0e6;
        state.counters["reloaded"] = reloaded ? 1 : 0;
        state.counters["refused_lines"] = static_cast<double>(count_of(second_output, "over the limit of"));
        state.counters["share_lines"] = static_cast<double>(count_of(second_output, "over its logic share"));
    }
}
BENCHMARK(ServerHeavyLogic)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
