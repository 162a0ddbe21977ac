/*
 * Steps the tile streaming of c_world_tiles by hand, with fake peers, a world that ignores its
 * hooks and a log that keeps its text, and checks the state number a record reaches. With
 * authority, a record's request leads it through states 0, 2, 1, 3 and back to 0. On a client, the
 * server's adds, state updates and removals lead it through 4, 5, 1, 6 and back to 0. The activity
 * tests feed peer and vehicle positions to update_active_tiles, which sets the requests that
 * update_streaming then acts on. Without a worker, tasks run inside the step, so the tests can
 * count steps exactly.
 */
#include "tile_folder.h"

#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "net/messages/byte_array_delta.h"
#include "world/objects/c_object_registry.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace
{

// Ignores the hooks, so the tests see just what the grid does to its own records and to the
// physics scene. add_fire_node hands back an empty pointer, so a tile activated here gets no node
// from it.
struct silent_world final : c_tile_world_hooks
{
    void on_tile_activated(c_simulating_tile&) override {}
    void add_tile_weather_zone(std::uint64_t, const c_scene_object_tile_zone&) override {}
    void remove_tile_weather_zones(std::uint64_t) override {}
    vx_shared_ptr<world_fire_node> add_fire_node(world_fire_node&) override { return {}; }
    void remove_fire_node(world_fire_node&) override {}
};

// Joins the written texts into one string. Tests compare or search the whole of it, so an empty
// string means that nothing has been logged since the fixture was built.
struct collected_log final : vx_log_output
{
    void write(const char* text) override { lines += text; }
    const char* name() const override { return "test"; }
    std::string lines;
};

// Plays a connected peer whose position and flags a test changes between steps. Id 0 makes it the
// host. The height is fixed at 0, so a test moves it with x and z alone.
struct fake_peer final : c_tile_peer
{
    fake_peer(std::uint16_t id_, double x_, double z_ = 0.0) : id(id_), x(x_), z(z_) {}

    std::uint16_t peer_id() const override { return id; }
    bool is_host() const override { return id == 0; }
    bool is_joined() const override { return joined; }
    bool has_character() const override { return character; }
    vx_vec3d world_position() const override { return {x, 0.0, z}; }
    tile_peer_fields tile_fields() const override { return fields; }
    void set_tile_fields(const tile_peer_fields& value) override { fields = value; }
    // The parameter owns the event, so the event is freed when the call ends. The type id is what
    // remains: tests can count the events by type but not look into them.
    void send(vx_owned_ptr<c_server_to_client_event> event) override { events.push_back(event->type_id); }

    [[nodiscard]] std::size_t count(std::uint32_t type) const
    {
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), type));
    }

    std::uint16_t id;
    double x;
    double z;
    bool joined = true;
    bool character = true;
    // The grid reads and writes these through the two accessors above, so a test can set
    // ready_to_spawn before a step and read the cell or the refresh flag after it.
    tile_peer_fields fields;
    std::vector<std::uint32_t> events;
};

// Borrows pointers to peers that live on the test's stack. A test makes a peer leave by assigning
// a shorter list between two steps. peer_at does not check its index, which must be below
// peer_count.
struct fake_peers final : c_tile_peer_list
{
    std::uint32_t peer_count() override { return static_cast<std::uint32_t>(peers.size()); }
    c_tile_peer& peer_at(std::uint32_t index) override { return *peers[index]; }
    c_tile_peer* find_peer(std::uint16_t peer_id) override
    {
        for (fake_peer* peer : peers)
        {
            if (peer->id == peer_id)
                return peer;
        }
        // An id that is not in the list gives null; this is how a peer that has left looks to the
        // caller.
        return nullptr;
    }
    std::vector<fake_peer*> peers;
};

// Values of the type_id that fake_peer::send records; the tests pass them to fake_peer::count.
constexpr std::uint32_t event_ready_to_spawn = 9;
constexpr std::uint32_t event_add_tile = 66;
constexpr std::uint32_t event_remove_tile = 67;
constexpr std::uint32_t event_update_tile_state = 68;
constexpr std::uint32_t event_reveal_tile = 70;

// A grid with the project's tiles, a physics world and the streaming context, no worker: each task
// runs when it is posted.
class TileStreaming : public tile_folder
{
protected:
    // The base fixture comes first, as the catalogue is read from the files it sets up. The
    // physics world has to exist before a step can activate a tile in it.
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
        grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    }
    // Takes down in reverse: the grid gives up its tiles while the physics scene and the
    // activation context still exist, the scene then runs the events it has pending, and the
    // folder goes last.
    void TearDown() override
    {
        grid.release(activation, resources);
        physics.execute_events();
        tile_folder::TearDown();
    }

    // Builds the settings of one streaming step. The request callback captures the fixture and
    // writes each asked cell to requested, so a client test can see how often the server would be
    // asked for a state. The result points into the fixture and must not outlive it.
    tile_streaming_context context(bool authority)
    {
        tile_streaming_context result{
            .authority = authority, .file_lock = file_lock, .activation = activation};
        result.log = &log;
        result.request_tile_state = [this](std::int32_t x, std::int32_t z) { requested.push_back({x, z}); };
        return result;
    }

    // Runs one streaming step in a fresh context, so whatever has to last from one step to the
    // next, such as the countdown between completions, cannot live in the context itself.
    void step(bool authority = true)
    {
        tile_streaming_context c = context(authority);
        grid.update_streaming(c);
    }

    // Creates a record directly, past the catalogue and the generation. With the default path it
    // has no tile file, like open sea. The check is EXPECT because ASSERT works only in functions
    // returning void, so the cell has to be one that create_tile accepts.
    c_pseudo_data_tile& tile(std::int32_t x, std::int32_t z, const char* path = "")
    {
        c_pseudo_data_tile* record = grid.create_tile(x, z);
        EXPECT_NE(record, nullptr);
        record->file_name = vx_string(path);
        return *record;
    }

    // The scene, the ladders and the world are declared ahead of the activation context because it
    // is built from them, and members are initialised in the order of their declaration.
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    silent_world world;
    tile_activation_context activation{physics, ladders, world};
    c_resource_manager_deferred resources;
    c_world_tiles grid;
    collected_log log;
    std::vector<vx_vec2i> requested;
};

// ---- authority stages ----------------------------------------------------------------------

struct authority_case
{
    // Becomes part of the test's name through the generator below, so it may hold only letters,
    // digits and underscores and must differ from the other cases.
    const char* name;
    // The request before each step (-1 leaves it), and the state after it.
    std::vector<std::pair<std::int32_t, std::uint32_t>> steps;
};

class TileAuthorityStage : public TileStreaming, public ::testing::WithParamInterface<authority_case>
{
};

// Sets the request, steps once and compares, so the table lists one state per step. In
// LoadSimulateSaveDrop the load completes on step 1, the request falls on step 2, and the save
// completes on step 6. In AskedAgainWhileSaving the second load starts on step 7 but completes on
// step 11, again five steps after the completion before it.
TEST_P(TileAuthorityStage, StatesFollowTheRequestsAndTheCountdown)
{
    c_pseudo_data_tile& record = tile(0, 0);
    std::uint32_t n = 0;
    for (const auto& [request, expected] : GetParam().steps)
    {
        if (request >= 0)
            record.request = request;
        step();
        EXPECT_EQ(record.state, expected) << "step " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileAuthorityStage,
    ::testing::Values(
        // 0 -> 2 -> 1, then four steps of countdown before 3 may finish on the fifth.
        authority_case{"LoadSimulateSaveDrop",
                       {{1, 2}, {-1, 1}, {0, 3}, {-1, 3}, {-1, 3}, {-1, 3}, {-1, 0}, {-1, 0}}},
        // Asked again while saving: the save finishes, then the tile loads again.
        authority_case{"AskedAgainWhileSaving",
                       {{1, 2},
                        {-1, 1},
                        {0, 3},
                        {1, 3},
                        {-1, 3},
                        {-1, 3},
                        {-1, 0},
                        {-1, 2},
                        {-1, 2},
                        {-1, 2},
                        {-1, 2},
                        {-1, 1}}},
        // Dropped while loading: loaded and activated, then saved.
        authority_case{"DroppedWhileLoading", {{1, 2}, {0, 1}, {-1, 3}, {-1, 3}, {-1, 3}, {-1, 3}, {-1, 0}}}),
    [](const ::testing::TestParamInfo<authority_case>& info) { return std::string(info.param.name); });

// The countdown belongs to the grid and not to a record. Both tasks have run by the first step,
// yet a completes on the second step and b on the seventh, so finished work is taken in one tile
// at a time.
TEST_F(TileStreaming, TwoLoadsDoneInOneStepCompleteFiveStepsApart)
{
    c_pseudo_data_tile& a = tile(0, 0);
    c_pseudo_data_tile& b = tile(1, 0);
    a.request = 1;
    b.request = 1;
    step();
    ASSERT_EQ(a.state, 2u);
    ASSERT_EQ(b.state, 2u);
    step();
    EXPECT_EQ(a.state, 1u);
    EXPECT_EQ(b.state, 2u);
    for (int i = 0; i < 4; ++i)
    {
        step();
        EXPECT_EQ(b.state, 2u) << i;
    }
    step();
    EXPECT_EQ(b.state, 1u);
}

// Follows a tile from load to save and reads the file back. The layout is a path length in two
// bytes, low byte first, then the path, then the object states. This path has 23 characters, so
// the first bytes are 23 and 0 and the file is 25 bytes longer than the state.
TEST_F(TileStreaming, DroppedIslandWritesItsStateFile)
{
    c_pseudo_data_tile& record = tile(0, 0, "data/tiles/island12.xml");
    record.request = 1;
    step();
    step();
    ASSERT_EQ(record.state, 1u);
    ASSERT_TRUE(record.data);
    const std::uint32_t initial = record.data->definition.initial_state.size();
    ASSERT_GT(initial, 0u);
    record.request = 0;
    // The save is done on the fifth step after the request falls; the sixth finds the record idle
    // and leaves it so.
    for (int i = 0; i < 6; ++i)
        step();
    ASSERT_EQ(record.state, 0u);
    vx_array<std::uint8_t> file;
    ASSERT_TRUE(read_user_file(file_lock, tile_state_file_path(0, 0), file));
    const std::string path = "data/tiles/island12.xml";
    ASSERT_EQ(file.size(), 2 + path.size() + initial);
    EXPECT_EQ(file.data()[0] + 256 * file.data()[1], static_cast<int>(path.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 2, path.size()), path);
    EXPECT_TRUE(log.lines.empty());
}

// Follows the saved bytes when their file cannot be written. The record keeps them in
// unwritten_state, the next load takes them in place of the file, and write_unwritten_tile_states
// either writes them or, for a tile that simulates again, lets them go.
TEST_F(TileStreaming, AFailedWriteIsReportedAndItsBytesKeptForTheNextLoad)
{
    // A file where the "tiles" folder should be: the write cannot succeed.
    std::filesystem::create_directories("user/working_server");
    put_user("working_server/tiles", {1});
    c_pseudo_data_tile& record = tile(0, 0, "data/tiles/island12.xml");
    record.request = 1;
    step();
    step();
    ASSERT_EQ(record.state, 1u);
    record.request = 0;
    for (int i = 0; i < 6; ++i)
        step();
    ASSERT_EQ(record.state, 0u);
    EXPECT_NE(log.lines.find("[ERROR] The tile state file \"working_server/tiles/tile_0000_0000.bin\""),
              std::string::npos)
        << log.lines;
    ASSERT_FALSE(record.unwritten_state.empty());

    // The next load reads the kept bytes as its saved state.
    record.request = 1;
    // The save completed on the fifth step of the loop above, so the countdown still runs here.
    // The load starts on the first of these steps and completes on the fourth; the limit of six
    // leaves room and ends the loop if it never does.
    for (int i = 0; i < 6 && record.state != 1; ++i)
        step();
    ASSERT_EQ(record.state, 1u);
    EXPECT_EQ(record.data->definition.saved_state.size(), record.data->definition.initial_state.size());

    // Simulating again, its current state is the save task's to write: the kept bytes go.
    grid.write_unwritten_tile_states(file_lock, &log);
    EXPECT_TRUE(record.unwritten_state.empty());

    // Dropped again with the folder still blocked, then freed: the game save's tile step writes
    // the kept bytes and lets them go.
    record.request = 0;
    for (int i = 0; i < 6 && record.state != 0; ++i)
        step();
    ASSERT_EQ(record.state, 0u);
    ASSERT_FALSE(record.unwritten_state.empty());
    // Removing the blocking file lets the folder be created, so this time the same call leaves a
    // state file behind as well as an empty unwritten_state.
    std::filesystem::remove("user/working_server/tiles");
    grid.write_unwritten_tile_states(file_lock, &log);
    EXPECT_TRUE(record.unwritten_state.empty());
    vx_array<std::uint8_t> file;
    EXPECT_TRUE(read_user_file(file_lock, tile_state_file_path(0, 0), file));
}

// A missing collision mesh must not stop a tile from reaching state 1. The tile is loaded and
// dropped twice and the log is compared as a whole, so a second warning for the same file would
// fail the test.
TEST_F(TileStreaming, AnUnreadablePhysicsMeshIsNamedOnceAndTheTileStillSimulates)
{
    std::filesystem::remove("rom/data/meshes/island12_terrain_physics.mesh");
    c_pseudo_data_tile& record = tile(0, 0, "data/tiles/island12.xml");
    for (int load = 0; load < 2; ++load)
    {
        record.request = 1;
        for (int i = 0; i < 6 && record.state != 1; ++i)
            step();
        ASSERT_EQ(record.state, 1u) << load;
        EXPECT_TRUE(record.data->activated);
        EXPECT_EQ(record.data->mesh_groups.size(), 0u);
        record.request = 0;
        for (int i = 0; i < 6 && record.state != 0; ++i)
            step();
        ASSERT_EQ(record.state, 0u) << load;
    }
    EXPECT_EQ(log.lines,
              "[WARNING] The physics mesh file \"data/meshes/island12_terrain_physics.mesh\" of tile "
              "\"data/tiles/island12.xml\" cannot be read; it has no collision\n");
}

// Casts a ray straight down from y 50 to y -5 over one spot of the island and expects the ground
// at 1.5. Hitting the right height shows that the mesh was both read and placed for cell (0, 0).
TEST_F(TileStreaming, Island12GroundIsInThePhysicsSceneWhileItSimulates)
{
    c_pseudo_data_tile& record = tile(0, 0, "data/tiles/island12.xml");
    record.request = 1;
    for (int i = 0; i < 6 && record.state != 1; ++i)
        step();
    ASSERT_EQ(record.state, 1u);
    // Pending scene events run before the ray is cast, so that the ray meets the scene as the
    // activation left it.
    physics.execute_events();
    vx_vec3d point;
    vx_physics_scene_object* hit = nullptr;
    ASSERT_TRUE(physics.ray_cast_closest({{42.0, 50.0, -18.0}, {42.0, -5.0, -18.0}}, point, hit, 127, 255));
    EXPECT_DOUBLE_EQ(point.y, 1.5);
    EXPECT_TRUE(log.lines.empty()) << log.lines;
}

TEST_F(TileStreaming, ARecordDestroyedWithItsTaskQueuedFreesTheTile)
{
    // Declared outside the inner block so that the worker outlives the grid: the grid's destructor
    // waits for the task, which needs a thread that is still running.
    vx_worker_thread worker("tile_test");
    {
        c_world_tiles local;
        c_pseudo_data_tile* record = local.create_tile(0, 0);
        ASSERT_NE(record, nullptr);
        record->file_name = vx_string("data/tiles/island12.xml");
        record->request = 1;
        tile_streaming_context c = context(true);
        c.worker = &worker;
        local.update_streaming(c);
        EXPECT_EQ(record->state, 2u);
        // The grid goes with the task queued or running: its destructor waits, the tile is freed.
    }
}

// A stopping server releases its tiles while the worker may be busy with something else: the
// loads queued behind it are taken off unrun, so the release waits for nothing but that task.
TEST_F(TileStreaming, ReleaseWithdrawsTheLoadsQueuedBehindABusyWorker)
{
    vx_worker_thread worker("tile_test");
    // Occupies the worker until the test opens it, which keeps the tasks posted later in the queue
    // for as long as the test needs them there.
    gate_task held;
    ASSERT_TRUE(worker.post(&held));
    // Without this wait the gate itself could still be in the queue, and the count of 3 below
    // would sometimes be 4.
    held.wait_running();
    std::vector<c_pseudo_data_tile*> records;
    for (std::int32_t x = 0; x < 3; ++x)
    {
        c_pseudo_data_tile& record = tile(x, 0, "data/tiles/island12.xml");
        record.request = 1;
        records.push_back(&record);
    }
    tile_streaming_context c = context(true);
    c.worker = &worker;
    grid.update_streaming(c);
    ASSERT_EQ(worker.queued(), 3u);
    std::vector<c_pseudo_data_tile::thread_task_load_file_to_simulating*> loads;
    // The raw task pointers are collected before the withdrawal so that their states can be read
    // after it. The records go on owning the tasks.
    for (c_pseudo_data_tile* record : records)
        loads.push_back(record->load_task.get());

    grid.withdraw_queued_loads(worker);
    EXPECT_EQ(worker.queued(), 0u);
    for (auto* load : loads)
        EXPECT_EQ(load->state(), e_task_state::cancelled);

    // Queued again, the release itself takes them off while the worker is still held.
    c_world_tiles other;
    c_pseudo_data_tile* queued = other.create_tile(5, 5);
    ASSERT_NE(queued, nullptr);
    queued->file_name = vx_string("data/tiles/island12.xml");
    queued->request = 1;
    other.update_streaming(c);
    ASSERT_EQ(worker.queued(), 1u);
    // The release runs on another thread because it would block this one if it waited for the
    // queued load, and then nobody would open the gate.
    auto released = std::async(std::launch::async, [&] { other.release(activation, resources, &worker); });
    // The answer is taken while the gate is still shut. Opening it afterwards lets a release that
    // did wait come to an end, so a failure is reported instead of hanging the run.
    const bool prompt = released.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    held.open();
    released.wait();
    EXPECT_TRUE(prompt) << "the release waited for a load queued behind the busy task";
}

// ---- activity step -------------------------------------------------------------------------

class TileActivity : public TileStreaming
{
protected:
    // Runs one activity step. With drop false the step may activate cells but does not let go of
    // the ones that nobody needs.
    void activity(bool drop = true, std::span<tile_awake_vehicle> vehicles = {})
    {
        grid.update_active_tiles(peers, vehicles, drop);
    }
    // Looks at the request and not at the state, so a cell counts as active as soon as the
    // activity step wants it, even though no streaming step has loaded it.
    [[nodiscard]] bool active(std::int32_t x, std::int32_t z) const
    {
        const c_pseudo_data_tile* record = grid.tile_map.find(vx_vec2i{x, z});
        return record != nullptr && record->request == 1;
    }

    fake_peers peers;
};

// Cells are 1000 m wide and centred on multiples of 1000, so cell 0 ends at 500. A player in it
// holds the 5 by 5 block from -2 to 2, which is 25 cells. The host is told of revealed cells but
// gets no add or remove events.
TEST_F(TileActivity, APlayerKeepsItsCellUntil50MetresBeyondTheBorder)
{
    fake_peer host(0, 0.0);
    fake_peer player(3, 0.0);
    peers.peers = {&host, &player};
    activity();
    EXPECT_EQ(grid.active_tiles.size(), 25u);
    EXPECT_EQ(player.count(event_reveal_tile), 25u);
    EXPECT_EQ(host.count(event_reveal_tile), 25u);
    EXPECT_EQ(player.count(event_add_tile), 25u);
    EXPECT_EQ(host.count(event_add_tile), 0u);

    struct walk
    {
        double x;
        std::int32_t cell;
        bool column_3;
        bool column_minus_2;
    };
    // At 540 the player is past the border by 40 m and keeps cell 0; at 551 it moves to cell 1,
    // whose block is -1 to 3. On the way back 460 still keeps cell 1 and 449 gives cell 0. The
    // margin stops a player on the border from loading and dropping a column over and over.
    for (const walk& w : {walk{540, 0, false, true}, walk{551, 1, true, false}, walk{460, 1, true, false},
                          walk{449, 0, false, true}})
    {
        player.x = w.x;
        // The first step moves the player; the second drops what it left behind.
        activity();
        activity();
        EXPECT_EQ(player.fields.cell.x, w.cell) << w.x;
        EXPECT_EQ(active(3, 0), w.column_3) << w.x;
        EXPECT_EQ(active(-2, 0), w.column_minus_2) << w.x;
        EXPECT_EQ(grid.active_tiles.size(), 25u) << w.x;
    }
    // Each cell was revealed once: 25 plus the five of column 3.
    EXPECT_EQ(player.count(event_reveal_tile), 30u);
    // Two cell changes, each leaving one column of five tiles behind.
    EXPECT_EQ(player.count(event_remove_tile), 10u);
    EXPECT_EQ(host.count(event_remove_tile), 0u);
}

// Separates the two halves of the step. A vehicle activates its block when its cell differs from
// the one stored through the pointer, and the drop keeps the blocks of the vehicles it is given.
// Starting the stored cell at (100, 100) makes the first step see a change; once the block is
// gone, the unchanged cell (5, -3) does not bring it back.
TEST_F(TileActivity, PeerZeroKeepsNothingAnAwakeVehicleKeepsItsBlock)
{
    fake_peer host(0, 0.0);
    peers.peers = {&host};
    activity();
    EXPECT_EQ(grid.active_tiles.size(), 0u);

    vx_vec2i cell{100, 100};
    std::vector<tile_awake_vehicle> vehicles{{5000.0, -3000.0, &cell}};
    activity(true, vehicles);
    EXPECT_EQ(cell.x, 5);
    EXPECT_EQ(cell.y, -3);
    EXPECT_EQ(grid.active_tiles.size(), 25u);
    activity(true, vehicles);
    EXPECT_EQ(grid.active_tiles.size(), 25u);
    activity(true, {});
    EXPECT_EQ(grid.active_tiles.size(), 0u);
    // The vehicle has not left its cell: nothing is activated again.
    activity(false, vehicles);
    EXPECT_EQ(grid.active_tiles.size(), 0u);
}

// The flag is cleared when the event goes out, so a second step sends nothing more. A peer that
// has not joined gets no event and keeps its flag, so the reply is still owed to it.
TEST_F(TileActivity, ReadyToSpawnGoesToPeerZeroAndHandledPeersOnly)
{
    fake_peer host(0, 0.0);
    fake_peer joined(1, 0.0);
    fake_peer waiting(2, 0.0);
    waiting.joined = false;
    fake_peer bodiless(4, 0.0);
    bodiless.character = false;
    for (fake_peer* peer : {&host, &joined, &waiting, &bodiless})
        peer->fields.ready_to_spawn = true;
    peers.peers = {&host, &joined, &waiting, &bodiless};
    activity();
    EXPECT_EQ(host.count(event_ready_to_spawn), 1u);
    EXPECT_EQ(joined.count(event_ready_to_spawn), 1u);
    EXPECT_EQ(waiting.count(event_ready_to_spawn), 0u);
    EXPECT_EQ(bodiless.count(event_ready_to_spawn), 0u);
    EXPECT_TRUE(waiting.fields.ready_to_spawn);
    activity();
    EXPECT_EQ(joined.count(event_ready_to_spawn), 1u);
}

// A request stays queued until its tile simulates, its peer leaves or its cell is no longer
// wanted. Queueing does not check the cell: (40, 40) is accepted and goes in the next activity
// step.
TEST_F(TileActivity, StateRequestsAnsweredOnceSimulatingAndDroppedWithTheirPeer)
{
    fake_peer host(0, 0.0);
    fake_peer a(1, 0.0);
    fake_peer b(2, 0.0);
    peers.peers = {&host, &a, &b};
    activity();
    ASSERT_TRUE(grid.queue_tile_state_request(1, 0, 0));
    ASSERT_TRUE(grid.queue_tile_state_request(2, 0, 0));
    // Not simulating yet: both wait.
    activity();
    EXPECT_EQ(grid.tile_state_requests.size(), 2u);
    // Peer 2 leaves; its request goes with it.
    peers.peers = {&host, &a};
    const c_pseudo_data_tile* origin = grid.tile_map.find(vx_vec2i{0, 0});
    // The activity step asked for 25 tiles, and loads complete five steps apart. Even if the
    // origin came last it would be done after 2 + 24 * 5 = 122 steps, so 200 is enough.
    for (int i = 0; i < 200 && origin->state != 1; ++i)
        step();
    ASSERT_EQ(origin->state, 1u);
    activity();
    EXPECT_EQ(a.count(event_update_tile_state), 1u);
    EXPECT_EQ(b.count(event_update_tile_state), 0u);
    EXPECT_EQ(grid.tile_state_requests.size(), 0u);
    // A request for a cell that is no longer wanted goes too.
    ASSERT_TRUE(grid.queue_tile_state_request(1, 40, 40));
    activity();
    EXPECT_EQ(grid.tile_state_requests.size(), 0u);
}

// Cell (2, -2) is a corner of the player's block and (3, 0) lies just outside it. A cell off the
// map, such as (500, 0), answers false instead of failing. After the jump the first step moves the
// block and the second drops the old one.
TEST_F(TileActivity, OnlyActiveCellsTakeRequests)
{
    fake_peer player(1, 0.0);
    peers.peers = {&player};
    EXPECT_FALSE(grid.is_tile_active(0, 0));
    activity();
    EXPECT_TRUE(grid.is_tile_active(2, -2));
    EXPECT_FALSE(grid.is_tile_active(3, 0));
    EXPECT_FALSE(grid.is_tile_active(500, 0));
    player.x = 10000.0;
    activity();
    activity();
    EXPECT_FALSE(grid.is_tile_active(0, 0));
}

// The return value says whether the event was sent. Sending clears the flag, which is why the
// second call with the same peer returns false.
TEST_F(TileActivity, ReadyToSpawnReplyIsSentOnceWhileTheFlagIsSet)
{
    fake_peer peer(2, 0.0);
    EXPECT_FALSE(tile_reply_ready_to_spawn(peer));
    peer.fields.ready_to_spawn = true;
    EXPECT_TRUE(tile_reply_ready_to_spawn(peer));
    EXPECT_FALSE(tile_reply_ready_to_spawn(peer));
    EXPECT_EQ(peer.count(event_ready_to_spawn), 1u);
}

// The player stands in the corner cell (127, -128) of a map that runs from -128 to 127 on both
// axes. Its block would reach x 129 and z -130; the cells off the map are left out, so 3 by 3
// remain.
TEST_F(TileActivity, CellsBeyondTheMapGetNothing)
{
    fake_peer player(1, 127000.0, -128000.0);
    peers.peers = {&player};
    activity();
    // x 125..127 and z -128..-126.
    EXPECT_EQ(grid.active_tiles.size(), 9u);
    EXPECT_EQ(player.count(event_reveal_tile), 9u);
    EXPECT_EQ(player.count(event_add_tile), 9u);
    EXPECT_FALSE(grid.is_tile_discovered(128, -128));
}

// NaN has no cell. The step skips the peer and refresh is still set after it, so the peer has not
// been counted as placed.
TEST_F(TileActivity, ANonFinitePositionActivatesNothing)
{
    fake_peer player(1, std::numeric_limits<double>::quiet_NaN());
    peers.peers = {&player};
    activity();
    EXPECT_EQ(grid.active_tiles.size(), 0u);
    EXPECT_TRUE(player.fields.refresh);
}

// ---- client stages -------------------------------------------------------------------------

TEST_F(TileStreaming, ClientStagesFromAddToDrop)
{
    // Walks one client record through its states. The add starts the load (4), the loaded tile
    // asks for its state and waits (5), the update lets it simulate (1), and the early removal
    // then drops its data (6) before it is idle again (0). A record with a tile file survives the
    // drop.
    grid.apply_init_tile(0, 0, "data/tiles/island12.xml", true, 0);
    c_pseudo_data_tile* record = grid.tile_map.find(vx_vec2i{0, 0});
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->purchased);
    grid.apply_add_tile(0, 0, true);
    step(false);
    EXPECT_EQ(record->state, 4u);
    // Removed while loading: waits until the tile simulates.
    grid.queue_tile_unload(0, 0);
    step(false);
    EXPECT_EQ(record->state, 5u);
    ASSERT_EQ(requested.size(), 1u);
    // An update for another state is ignored; this one places the tile.
    grid.apply_update_tile_state(1, 1, {}, activation);
    grid.apply_update_tile_state(0, 0, {}, activation);
    EXPECT_EQ(record->request, 1);
    EXPECT_TRUE(record->is_island);
    ASSERT_EQ(grid.active_tiles.size(), 1u);
    step(false);
    EXPECT_EQ(record->state, 1u);
    step(false);
    EXPECT_EQ(record->state, 6u);
    EXPECT_FALSE(record->data);
    step(false);
    EXPECT_EQ(record->state, 0u);
    EXPECT_EQ(grid.active_tiles.size(), 0u);
    // A tile record stays for a later add.
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{0, 0}), record);
    // An update outside state 5 changes nothing.
    grid.apply_update_tile_state(0, 0, {}, activation);
    EXPECT_EQ(record->request, 0);

    // Added and placed again: one set of fast-travel points.
    const std::uint32_t points = record->spawn_points.size();
    EXPECT_GT(points, 0u);
    grid.apply_add_tile(0, 0, true);
    step(false);
    step(false);
    ASSERT_EQ(record->state, 5u);
    grid.apply_update_tile_state(0, 0, {}, activation);
    EXPECT_EQ(record->spawn_points.size(), points);
}

// The server's adds and removals in the orders a join beside a leave gives them: whatever came
// before, the last word is what the client ends with. Each letter is one thing the client sees:
// 'a' an add, 'r' a removal, 'u' the tile's state arriving, 's' a streaming step.
struct client_word_case
{
    const char* name;
    const char* path;
    const char* words;
    // After the words and enough steps to settle: simulating, and how often the state was asked.
    bool simulating;
    std::size_t state_requests;
};

class TileClientLastWord : public TileStreaming, public ::testing::WithParamInterface<client_word_case>
{
};

// Plays the letters in order, then settles the record and compares the end. An empty path means
// open sea: the cell is then (4, 4) and gets no init call, so the add has to create the record.
TEST_P(TileClientLastWord, TheLastAddOrRemovalStands)
{
    const client_word_case& c = GetParam();
    const vx_vec2i cell{c.path[0] != '\0' ? 0 : 4, c.path[0] != '\0' ? 0 : 4};
    if (c.path[0] != '\0')
        grid.apply_init_tile(cell.x, cell.y, c.path, false, 0);
    for (const char* w = c.words; *w != '\0'; ++w)
    {
        if (*w == 'a')
            grid.apply_add_tile(cell.x, cell.y, false);
        else if (*w == 'r')
            grid.queue_tile_unload(cell.x, cell.y);
        else if (*w == 'u')
            grid.apply_update_tile_state(cell.x, cell.y, {}, activation);
        else
            step(false);
    }
    // Brings a tile that is still loading to the point where it waits for its state, so that the
    // single reply below finds it in state 5. In any other state the reply changes nothing, so it
    // may also be sent after a finished removal.
    for (int i = 0; i < 4; ++i)
        step(false);
    // A state the server sends once asked; then the tile settles.
    if (!requested.empty())
        grid.apply_update_tile_state(cell.x, cell.y, {}, activation);
    // The longest way from here is that of remove_while_waiting, which needs three steps after the
    // reply: 1, then 6, then 0.
    for (int i = 0; i < 4; ++i)
        step(false);
    const c_pseudo_data_tile* record = grid.tile_map.find(cell);
    const bool simulating = record != nullptr && record->state == 1 && record->data;
    EXPECT_EQ(simulating, c.simulating) << c.words;
    EXPECT_EQ(requested.size(), c.state_requests) << c.words;
    EXPECT_TRUE(grid.unload_queue.empty()) << c.words;
    EXPECT_EQ(grid.active_tiles.size(), c.simulating ? 1u : 0u) << c.words;
}

INSTANTIATE_TEST_SUITE_P(
    Words, TileClientLastWord,
    ::testing::Values(
        // Plain add and removal.
        client_word_case{"add", "data/tiles/island12.xml", "as", true, 1},
        client_word_case{"add_then_remove", "data/tiles/island12.xml", "assusrs", false, 1},
        // Removed and added again before a step: the removal no longer stands.
        client_word_case{"remove_add_while_simulating", "data/tiles/island12.xml", "assussra", true, 1},
        // Dropped, then added before the record went back to idle: it loads again.
        client_word_case{"add_after_the_drop", "data/tiles/island12.xml", "assussrsa", true, 2},
        client_word_case{"open_sea_add_after_the_drop", "", "assussrsa", true, 2},
        // Removed and added while the state was awaited: the server forgot the first request.
        client_word_case{"remove_add_while_waiting", "data/tiles/island12.xml", "assra", true, 2},
        // Removed while waiting and never added: the removal waits for the state, then drops.
        client_word_case{"remove_while_waiting", "data/tiles/island12.xml", "assr", false, 1}),
    [](const ::testing::TestParamInfo<client_word_case>& info) { return std::string(info.param.name); });

// A record without a tile file has nothing to keep for a later add, so the step that would return
// it to state 0 removes it from the map and from the list.
TEST_F(TileStreaming, ClientOpenSeaRecordIsDeletedOnDrop)
{
    grid.apply_add_tile(4, 4, false);
    step(false);
    step(false);
    grid.apply_update_tile_state(4, 4, {}, activation);
    step(false);
    ASSERT_EQ(grid.tile_map.find(vx_vec2i{4, 4})->state, 1u);
    grid.queue_tile_unload(4, 4);
    step(false);
    step(false);
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{4, 4}), nullptr);
    EXPECT_EQ(grid.tiles.size(), 0u);
}

// An unknown path still creates the record but leaves its file name empty. The three calls for
// cells outside -128 to 127 create no record and queue no unload.
TEST_F(TileStreaming, ClientIgnoresUnknownPathsAndCellsOutsideTheMap)
{
    grid.apply_init_tile(2, 2, "data/tiles/not_in_catalogue.xml", false, 0);
    ASSERT_NE(grid.tile_map.find(vx_vec2i{2, 2}), nullptr);
    EXPECT_TRUE(grid.tile_map.find(vx_vec2i{2, 2})->file_name.is_empty());
    grid.apply_init_tile(200, 0, "data/tiles/island12.xml", false, 0);
    grid.apply_add_tile(0, -300, false);
    grid.queue_tile_unload(1000, 0);
    EXPECT_EQ(grid.tiles.size(), 1u);
    EXPECT_EQ(grid.unload_queue.size(), 0u);
}

// A delta may cover fewer bytes than the state has. The bytes it covers are replaced and the
// others have to stay as the client's own initial state has them, instead of being cut off or set
// to zero.
TEST_F(TileStreaming, ClientShortDeltaKeepsTheRestOfTheInitialState)
{
    grid.apply_init_tile(0, 0, "data/tiles/island12.xml", false, 0);
    grid.apply_add_tile(0, 0, false);
    step(false);
    step(false);
    c_pseudo_data_tile* record = grid.tile_map.find(vx_vec2i{0, 0});
    ASSERT_EQ(record->state, 5u);
    // The same tile placed apart gives the initial state; a delta over its first byte only.
    c_simulating_tile probe(0, 0);
    probe.path = vx_string("data/tiles/island12.xml");
    probe.definition.load_from_file(file_lock, vx_string(), probe.path, tile_load_settings{0, false});
    // The initial state is read after the activation and before the probe is taken out of the
    // scene again. The probe uses the same cell and file as the client's tile, so its first byte
    // can serve as the base of the delta.
    probe.activate(activation);
    vx_array<std::uint8_t> initial;
    initial.assign_bytes(probe.definition.initial_state);
    probe.deactivate(activation);
    c_simulating_tile& tile = *record->data;
    ASSERT_GT(initial.size(), 2u);
    std::vector<std::uint8_t> changed(initial.begin(), initial.end());
    changed[0] = static_cast<std::uint8_t>(changed[0] ^ 1u);
    vx_array<std::uint8_t> delta;
    ASSERT_TRUE(byte_array_delta_encode(std::span<const std::uint8_t>(initial.data(), 1),
                                        std::span<const std::uint8_t>(changed.data(), 1), delta));
    grid.apply_update_tile_state(0, 0, std::span<const std::uint8_t>(delta.data(), delta.size()), activation);
    std::vector<std::uint8_t> now;
    {
        // The inner block ends the stream's life before the bytes it wrote are resized and
        // compared.
        vx_binary_stream stream(vx_binary_output{now, 1u << 20});
        tile.definition.sync_object_states(physics, stream);
    }
    // The rest is the client's own initial state.
    const vx_array<std::uint8_t>& own = tile.definition.initial_state;
    // The delta was encoded against the probe's first byte, so it decodes to the changed byte only
    // if the client's tile starts from the same one.
    ASSERT_EQ(own.data()[0], initial.data()[0]);
    // Brings both sides to one length, so that the comparison below cannot run past the end of the
    // initial state.
    now.resize(own.size());
    EXPECT_EQ(now[0], changed[0]);
    EXPECT_TRUE(std::equal(now.begin() + 1, now.end(), own.begin() + 1));
}

// ---- render visibility ---------------------------------------------------------------------

TEST_F(TileStreaming, RenderVisibilityWantsTheRecordsInRangeAndPrunesAfter60)
{
    // The cells lie 0, 2000 and 3000 m from the camera. A range of 2000 takes in the second, which
    // is exactly on the limit, and leaves out the third.
    tile(0, 0);
    tile(2, 0);
    tile(3, 0);
    grid.update_render_visibility({0.0, 0.0, 0.0}, 2000.0f, true);
    EXPECT_TRUE(grid.tile_map.find(vx_vec2i{0, 0})->meshes_wanted);
    EXPECT_TRUE(grid.tile_map.find(vx_vec2i{2, 0})->meshes_wanted);
    EXPECT_FALSE(grid.tile_map.find(vx_vec2i{3, 0})->meshes_wanted);
    // The camera is now far from the records. With the call above these make 59 and both tiles are
    // still listed; the sixtieth removes them and clears meshes_wanted, so a short look away does
    // not drop the meshes.
    for (int i = 0; i < 58; ++i)
        grid.update_render_visibility({1.0e9, 0.0, 0.0}, 100.0f, true);
    EXPECT_EQ(grid.visible_tiles.size(), 2u);
    grid.update_render_visibility({1.0e9, 0.0, 0.0}, 100.0f, true);
    EXPECT_EQ(grid.visible_tiles.size(), 0u);
    EXPECT_FALSE(grid.tile_map.find(vx_vec2i{0, 0})->meshes_wanted);
    grid.update_render_visibility({0.0, 0.0, 0.0}, std::numeric_limits<float>::infinity(), false);
    EXPECT_EQ(grid.visible_tiles.size(), 0u);
}

} // namespace
