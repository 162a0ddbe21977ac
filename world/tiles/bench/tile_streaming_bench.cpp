// Tile streaming on the world-tick thread: the activity and streaming steps with 8 players spread
// out (200 active tiles), steady and while loads complete on the "streaming" worker (goal 0.5 ms,
// 3% of the 16.7 ms tick); one answer to a tile state request; the save task's file writes for
// 100 tiles. The "tick_percent" counter gives each time as a share of the tick.

#include "engine/core/folders.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/tests/tile_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double streaming_tick_ms = 1000.0 / 60.0;

// A temporary folder with the project's tiles and a user data folder; the process works in it
// while it lives.
class streaming_folder
{
public:
    // The old working directory and the old user folder override are both saved by the
    // initialisers, before the body replaces them; the destructor needs both to put the process
    // back as it was.
    streaming_folder()
        : m_previous(std::filesystem::current_path()), m_previous_user(user_data_folder_override()),
          m_root(platform::make_temp_folder("mv_tile_streaming_"))
    {
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/tiles");
        std::filesystem::create_directories("user");
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles", "rom/data/tiles",
                              std::filesystem::copy_options::recursive);
        user_data_folder_override() = vx_string((m_root + "/user/").c_str());
    }
    ~streaming_folder()
    {
        // The override and the working directory are process-wide, so they are restored before the
        // folder they point into is removed.
        user_data_folder_override() = m_previous_user;
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    streaming_folder(const streaming_folder&) = delete;
    streaming_folder& operator=(const streaming_folder&) = delete;

private:
    std::filesystem::path m_previous;
    vx_string m_previous_user;
    std::string m_root;
};

using tile_test::quiet_world;

// A stand-alone peer for the grid: id 0 is the host, and every peer counts as joined and with a
// character, so none is left out for lacking either. The fields the grid sets are kept here and
// handed back on the next call.
struct streaming_peer final : c_tile_peer
{
    streaming_peer(std::uint16_t id_, double x_, double z_) : id(id_), x(x_), z(z_) {}
    std::uint16_t peer_id() const override { return id; }
    bool is_host() const override { return id == 0; }
    bool is_joined() const override { return true; }
    bool has_character() const override { return true; }
    vx_vec3d world_position() const override { return {x, 0.0, z}; }
    tile_peer_fields tile_fields() const override { return fields; }
    void set_tile_fields(const tile_peer_fields& value) override { fields = value; }
    // Only counts: the event is owned by this call and destroyed when it returns, and a null one
    // adds nothing.
    void send(vx_owned_ptr<c_server_to_client_event> event) override { sent += event ? 1 : 0; }

    std::uint16_t id;
    double x;
    double z;
    tile_peer_fields fields;
    std::uint64_t sent = 0;
};

// Peers are held by value, so a reference from peer_at or find_peer lasts only until the vector
// grows. The setup adds all of them before the first step.
struct streaming_peers final : c_tile_peer_list
{
    std::uint32_t peer_count() override { return static_cast<std::uint32_t>(peers.size()); }
    c_tile_peer& peer_at(std::uint32_t index) override { return peers[index]; }
    // Searches in order and returns null for an id that is not in the list.
    c_tile_peer* find_peer(std::uint16_t peer_id) override
    {
        for (streaming_peer& peer : peers)
        {
            if (peer.id == peer_id)
                return &peer;
        }
        return nullptr;
    }
    std::vector<streaming_peer> peers;
};

void streaming_tick_share(benchmark::State& state, double per_call_ms)
{
    state.counters["tick_percent"] = benchmark::Counter(100.0 * per_call_ms / streaming_tick_ms);
}

// A grid with island12 at the origin and 8 players 6 km apart, brought to steady state.
struct streaming_setup
{
    // Needs a streaming_folder to be alive already, since the catalogue and the island are read
    // from the tile files in it.
    streaming_setup()
    {
        physics.init_world();
        grid.load_tile_catalogue(lock, true, nullptr, nullptr);
        tile_add_context add;
        add.is_authority = true;
        (void)grid.add_tile_by_name(add, 0, 0, "data/tiles/island12.xml", true);
        peers.peers.emplace_back(0, 0.0, 0.0);
        // Ids 1 to 8 in two rows of four: i = 5 gives peer 6 at x 6000, z 6000. Peer 1 shares the
        // origin with the host, so nine peers stand at eight places, and 25 tiles around each make
        // the 200.
        for (std::uint16_t i = 0; i < 8; ++i)
            peers.peers.emplace_back(static_cast<std::uint16_t>(i + 1), (i % 4) * 6000.0, (i / 4) * 6000.0);
    }
    // The grid gives its tiles back while the activation context and the resources still exist;
    // the scene then runs the events this leaves, before the members are destroyed.
    ~streaming_setup()
    {
        grid.release(activation, resources);
        physics.execute_events();
    }

    // One tick's work in its order: the active set is brought up to date from the peers first,
    // then streaming acts on the result.
    void step(vx_worker_thread* worker)
    {
        grid.update_active_tiles(peers, {}, true);
        tile_streaming_context context{.authority = true, .file_lock = lock, .activation = activation};
        context.worker = worker;
        grid.update_streaming(context);
    }

    // Steps until every active tile simulates and nothing is in a task.
    void settle(vx_worker_thread* worker)
    {
        // The bound keeps a grid that never settles from hanging the run; the function then
        // returns without a sign. With a worker the sleeps alone make that at least 5 s.
        for (int i = 0; i < 100000; ++i)
        {
            step(worker);
            bool busy = false;
            // States 2 and 3 are tiles in a task. A requested tile that has not reached state 1
            // also counts: request 1 with state 0 keeps the loop going, request 0 with state 0
            // does not.
            for (const c_pseudo_data_tile* record : grid.tiles)
                busy = busy || record->state == 2 || record->state == 3 ||
                       (record->request == 1 && record->state != 1);
            if (!busy)
                return;
            if (worker != nullptr)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    // The order matters: activation is built from physics, ladders and world and must follow them.
    // Destruction runs in reverse, so the grid goes before everything it was used with.
    vx_fair_mutex lock;
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    tile_activation_context activation{physics, ladders, world};
    c_resource_manager_deferred resources;
    c_world_tiles grid;
    streaming_peers peers;
};

// The folder is declared before the setup, so the setup is torn down while its files and working
// directory are still in place.
void BM_TileStepsSteady(benchmark::State& state)
{
    streaming_folder folder;
    streaming_setup setup;
    setup.settle(nullptr);
    state.counters["active_tiles"] = benchmark::Counter(static_cast<double>(setup.grid.active_tiles.size()));
    // One pair of clock reads spans the whole loop, so reading the clock adds almost nothing to
    // the time of a single step.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        setup.step(nullptr);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    streaming_tick_share(state, ms);
}
BENCHMARK(BM_TileStepsSteady)->Unit(benchmark::kMicrosecond);

// One player walks back and forth across a border: every other step five tiles come and five go
// (their loads and saves on the worker); the others keep theirs.
void BM_TileStepsWhileLoadsComplete(benchmark::State& state)
{
    streaming_folder folder;
    vx_worker_thread worker("streaming");
    {
        // The inner scope destroys the setup while the worker and the folder still exist.
        streaming_setup setup;
        // Settles without the worker, so the timed steps start from a loaded grid and only the
        // walker's moves bring new work.
        setup.settle(nullptr);
        streaming_peer& walker = setup.peers.peers[1];
        std::uint64_t n = 0;
        double total = 0.0;
        for (auto _ : state)
        {
            // Steps 0 to 7 stand at x 0, steps 8 to 15 at 1100, and step 16 is back at 0: the
            // border is crossed once every 8 steps, which leaves the worker some steps to finish
            // in.
            walker.x = (n++ / 8) % 2 == 0 ? 0.0 : 1100.0;
            const auto start = std::chrono::steady_clock::now();
            setup.step(&worker);
            total +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        streaming_tick_share(state, total / static_cast<double>(state.iterations()));
        state.counters["active_tiles"] =
            benchmark::Counter(static_cast<double>(setup.grid.active_tiles.size()));
    }
}
BENCHMARK(BM_TileStepsWhileLoadsComplete)->Unit(benchmark::kMicrosecond);

// Each pass queues one request from peer 1 for the island's tile and answers it at once. The first
// callback accepts any peer and the second drops the bytes, so the time holds no network send.
void BM_AnswerOneTileStateRequest(benchmark::State& state)
{
    streaming_folder folder;
    streaming_setup setup;
    setup.settle(nullptr);
    for (auto _ : state)
    {
        (void)setup.grid.queue_tile_state_request(1, 0, 0);
        setup.grid.answer_tile_state_requests(
            [](std::uint16_t) { return true; },
            [](std::uint16_t, std::int32_t, std::int32_t, vx_array<std::uint8_t>&& bytes)
            { benchmark::DoNotOptimize(bytes.data()); });
    }
}
BENCHMARK(BM_AnswerOneTileStateRequest)->Unit(benchmark::kMicrosecond);

// The save task for 100 dropped island tiles: their state bytes taken, then the files written.
void BM_SaveTaskFor100Tiles(benchmark::State& state)
{
    streaming_folder folder;
    streaming_setup setup;
    setup.settle(nullptr);
    // The result of find is used without a check: settle must have run, so that the island at (0,
    // 0) is in the map.
    c_simulating_tile& island = *setup.grid.tile_map.find(vx_vec2i{0, 0})->data;
    for (auto _ : state)
    {
        for (std::int32_t i = 0; i < 100; ++i)
        {
            // The owned tile is passed empty because the island stays with the grid. Its state
            // bytes are taken anew for each task, so that cost is in the time along with the
            // write. The index gives 100 separate paths, which later passes write again.
            c_pseudo_data_tile::thread_task_save_simulating_to_file task(
                setup.lock, vx_owned_ptr<c_simulating_tile>(), tile_state_file_path(i, 0),
                island.state_file_bytes());
            // Run directly on this thread, so the time has no hand-over to a worker in it and
            // failed can be read straight after.
            task.run();
            if (task.failed)
                state.SkipWithError("a state file could not be written");
        }
    }
}
BENCHMARK(BM_SaveTaskFor100Tiles)->Unit(benchmark::kMillisecond);

} // namespace
