// Carrying out the streaming: load group completion, requested and distance unloads, record
// clean-up, the map pass and the paced state sync, as the peers and the add-ons see them.

#include "world/scene/c_scene_streaming.h"

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/math/scalar.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/files.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/addon_zone_record.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/world_map_vehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// The test double behind streaming_context::world. It answers the two questions a test can steer
// (whether tiles are ready, which drill rods belong to a vehicle) and stores the other calls in
// the order they arrive, so a test can compare whole sequences.
class recording_world final : public streaming_world
{
public:
    [[nodiscard]] bool tiles_ready() const override { return ready; }
    void notify(std::int32_t kind, std::uint32_t id) override { notes.emplace_back(kind, id); }
    void on_vehicle_despawn(std::uint32_t id, std::int32_t peer) override { despawns.emplace_back(id, peer); }
    // The entry is left as it was; what is kept is the id of the record whose vehicle was being
    // spawned for the first time.
    void fill_first_spawn(vehicle_local_entry&, const vehicle_registry_record& record) override
    {
        filled.push_back(record.id);
    }
    // Appends to the list it is given, so ids already in there survive. A vehicle other than the
    // chosen rig adds nothing.
    void drill_rods_of_vehicle(std::uint32_t vehicle_id, std::vector<std::uint32_t>& object_ids) override
    {
        if (vehicle_id == rig)
            object_ids.insert(object_ids.end(), rods.begin(), rods.end());
    }

    // True from the start, so groups complete without a test having to think of tiles; setting it
    // to false holds them in loading_groups.
    bool ready = true;
    // Pairs of (kind, id) in call order. The tests below expect kind 5 for an object going live, 1
    // for a vehicle going live, 2 for a vehicle unloaded and 6 for an object unloaded.
    std::vector<std::pair<std::int32_t, std::uint32_t>> notes;
    // Pairs of (vehicle id, peer). The streaming's own despawns are expected with peer -1.
    // clear_events leaves this list alone, so a test that counts over several rounds clears it
    // itself.
    std::vector<std::pair<std::uint32_t, std::int32_t>> despawns;
    std::vector<std::uint32_t> filled;
    std::uint32_t rig = 0;
    std::vector<std::uint32_t> rods;
};

// Reads in binary mode, so no newline translation changes the bytes. A file that cannot be opened
// yields an empty string, not an error; a caller that looks for a piece of text then fails on that
// search.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// std::count gives a signed difference; the cast lets results be compared with unsigned literals
// such as 1u without a sign mismatch.
std::size_t count_of(const std::vector<std::uint32_t>& types, std::uint32_t type)
{
    return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
}

// Position of the first event of the type, or the count when there is none.
std::size_t index_of(const std::vector<std::uint32_t>& types, std::uint32_t type)
{
    // With an absent type the result is types.size(), so "a comes before b" also holds when b was
    // not sent. Check count_of for both types before comparing positions, as the crate test does.
    return static_cast<std::size_t>(std::find(types.begin(), types.end(), type) - types.begin());
}

// A log sink that joins everything written into one string for searching. It appends without a
// lock, so two threads must not write to one sink at the same time.
class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string lines;
};

// Runs c_scene_streaming against real containers, registry and physics, with a fake session and
// recording_world around them. Tests drive single steps: regroup picks what loads and unloads,
// process_groups_and_map carries it out and sends events, and the peers' event lists show the
// outcome.
class StreamingGroups : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        // Two peers share one character record, so what tells them apart for the streaming is the
        // host flag and their own position. The host is there to show which events it is spared.
        fake_peer& host = session.add(0, "host");
        host.host = true;
        host.record = &character;
        fake_peer& diver = session.add(2, "Diver");
        diver.record = &character;
    }
    void TearDown() override
    {
        // Unloads write state files on their own worker: those still queued must find the folder.
        streaming.state_files.wait_all();
        // The groups go first, while the vehicles and objects they were formed from still exist.
        // The base class comes last, after the writers have finished with the user folder.
        streaming.loading_groups.destroy();
        vehicles.remove_all(physics);
        objects.clear(physics);
        temp_user_folder::TearDown();
    }

    // Both accessors go by position in session.peers and not by peer id: the diver has id 2 but
    // sits at index 1. They depend on the order of the add calls in SetUp.
    fake_peer& host() { return session.peers[0]; }
    fake_peer& diver() { return session.peers[1]; }

    // Built anew for each step, so changes a test makes to peer positions, log or tick take effect
    // with the next call. A test that sets a field on the context itself, such as seasonal_flags,
    // must keep that one object and pass it to every step that needs it.
    streaming_context context()
    {
        peers = streaming_peers_of(session);
        streaming_context with{peers, registry, vehicles, lock, &physics, nullptr, nullptr, {}};
        with.definitions = &fixture_vehicles::definitions();
        with.objects = &objects;
        with.session = &session;
        with.map = &map;
        with.world = &world;
        with.zones = &zones;
        with.log = log;
        with.network_tick = tick;
        // The paced state sync belongs to a dedicated authority;
        // NeverOnANonDedicatedAuthorityOrWithoutCandidates turns this off and expects no sync.
        with.dedicated = true;
        return with;
    }
    // Adds a record on the x axis with a box one metre wide and stores its vehicle file before any
    // regroup can ask for it. The text may be damaged on purpose. Tests hold the returned
    // reference while adding more records, so records must not move when the registry grows. The
    // first record gets id 1, which tests that name 1_state.xml rely on.
    vehicle_registry_record& record_at(double x, std::string_view text = vehicle_one_block)
    {
        vx_mat4d transform;
        transform.set_translation({x, 0.0, 0.0});
        vehicle_registry_record& record = registry.add_record(transform);
        record.bounds = {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
        EXPECT_TRUE(write_user_file_compressed(lock, make_vehicle_file_path(record.id), vx_string(text)));
        return record;
    }
    // Waits for every started load, then runs the group processing once.
    void finish_loads()
    {
        // One deadline covers all the entries together, so a load that hangs ends in a failed
        // check after ten seconds and not in a test run that stands still.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
        {
            // Entries in another state are passed over. With nothing loading, the helper is
            // therefore simply one tick of group processing, and the budget test uses it that way.
            while (entry->state == vehicle_state_loading &&
                   !c_vehicle_local_container::is_load_done(*entry) &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs exactly once however long the wait took, which is what lets tests count ticks by
        // counting calls.
        streaming.process_groups_and_map(context());
    }
    // Loads the record near the diver and completes its group; events so far are dropped.
    void load(vehicle_registry_record& record)
    {
        // Putting the diver on the record brings it into loading range. An ASSERT that fails in
        // here ends this helper and not the calling test, so the test's next steps may still run.
        // The regroup countdown is not touched; tests that load a second time clear it first where
        // they need to.
        diver().position = record.transform.column3(3);
        streaming.regroup(context());
        finish_loads();
        ASSERT_NE(record.entry, nullptr);
        ASSERT_EQ(record.entry->state, vehicle_state_ready);
        clear_events();
    }
    // Regroups with the diver at the record (at once) and waits for its load task, without
    // processing the group: the entry is null when no load started.
    void start_load_and_wait(vehicle_registry_record& record)
    {
        // Clearing the countdown makes the regroup take effect in this call even when an earlier
        // one has just run.
        streaming.regroup_countdown = 0;
        diver().position = record.transform.column3(3);
        streaming.regroup(context());
        // No entry means that no load was started, so there is no task to wait for. Callers must
        // check the entry before using it.
        if (record.entry == nullptr)
            return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!c_vehicle_local_container::is_load_done(*record.entry) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Drops events and world notes but keeps each peer's "sent" tables. The streaming therefore
    // still knows what a peer has been shown, and later events are differences from that.
    void clear_events()
    {
        for (fake_peer& peer : session.peers)
            peer.events.clear();
        world.notes.clear();
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(user(relative)); }

    // Members are destroyed in reverse order, so streaming goes before the vehicles, registry,
    // objects and physics scene that it works on. Keep it declared after them.
    vx_fair_mutex lock;
    vx_physics_scene physics;
    c_vehicle_local_container vehicles;
    vehicle_registry registry;
    c_object_registry objects;
    world_map_vehicles map;
    recording_world world;
    fake_session session;
    c_object_record character;
    std::vector<streaming_peer> peers;
    c_scene_streaming streaming;
    vx_ring_array<vx_owned_ptr<addon_zone_record>> zones;
    // Null unless a test sets it. A test points it at a log on its own stack, so it must not be
    // used once the test body has ended.
    rate_limited_log* log = nullptr;
    // Starts at 100 so that the sync tests can give an item an age by setting its last_sync_tick
    // lower: 70 means 30 ticks old, 0 means 100.
    std::uint64_t tick = 100;
};

// The crate's box ends at x = 10.25 and the vehicle's begins at 10.5, close enough to fall into
// one load group. That group completes as a whole, objects before vehicles. Object states seen
// here and below: 0 stored, 1 waiting in a load group, 4 live.
TEST_F(StreamingGroups, CrateGoesLiveWithItsVehicleOnceEveryTileIsSimulating)
{
    vx_mat4d at;
    at.set_translation({10.0, 0.0, 0.0});
    c_object_record& crate = objects.create_object_record(at, dynamic_object_type_crate);
    crate.bounds = {{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}};
    vehicle_registry_record& record = record_at(11.0);
    diver().position = {0.0, 0.0, 0.0};
    streaming.regroup(context());
    ASSERT_EQ(streaming.loading_groups.size(), 1u);
    ASSERT_NE(record.entry, nullptr);

    // A tile still loading holds the group although its vehicle is done.
    world.ready = false;
    // The first call waits for the vehicle's load and processes the group; the second shows that a
    // further tick does not let it through either. State 1 and a finished load task together prove
    // that the tile alone is holding it.
    finish_loads();
    finish_loads();
    EXPECT_EQ(crate.state, 1);
    EXPECT_EQ(count_of(diver().types(), 74), 0u);
    EXPECT_TRUE(c_vehicle_local_container::is_load_done(*record.entry));

    world.ready = true;
    finish_loads();
    EXPECT_TRUE(streaming.loading_groups.empty());
    EXPECT_EQ(crate.state, 4);
    ASSERT_EQ(objects.live_records().size(), 1u);
    EXPECT_EQ(record.entry->state, vehicle_state_ready);
    const std::vector<std::uint32_t> types = diver().types();
    // Both counts are asserted before the positions are compared, because index_of also returns a
    // number for a type that was not sent.
    ASSERT_EQ(count_of(types, 74), 1u);
    ASSERT_EQ(count_of(types, 41), 1u);
    // The object (74) is announced before the vehicle (41), and event 95 must follow the vehicle's
    // add directly, with nothing in between.
    EXPECT_LT(index_of(types, 74), index_of(types, 41));
    EXPECT_EQ(index_of(types, 95), index_of(types, 41) + 1);
    EXPECT_EQ(world.notes.front(), std::make_pair(5, crate.id));
    EXPECT_EQ(world.notes.back(), std::make_pair(1, record.id));
    // The host peer is told of no add, only of the map entry.
    EXPECT_EQ(count_of(host().types(), 41), 0u);
    EXPECT_EQ(count_of(host().types(), 52), 1u);
    // The diver now has an entry for this vehicle among its sent states, which is what later
    // deltas are measured against. The unload tests expect the entry to be gone again.
    ASSERT_NE(diver().sent.find_sent_vehicle_state(static_cast<std::int32_t>(record.id)), nullptr);
    EXPECT_EQ(record.entry->vehicle->transform.column3(3).x, 11.0);
    ASSERT_NE(map.find(record.id), nullptr);
    // The map entry must point at the very vehicle in the scene and not at a copy, or the map
    // would not follow its movement.
    EXPECT_EQ(map.find(record.id)->vehicle, record.entry->vehicle.get());
}

// A stored record the index refused (an animal of a kind with no body) is never pulled into a
// neighbour's load group: it stays stored, unchanged, while the crate beside it goes live.
TEST_F(StreamingGroups, ARecordTheIndexRefusedStaysStoredBesideAGroupThatLoads)
{
    vx_mat4d at;
    at.set_translation({10.0, 0.0, 0.0});
    c_object_record& crate = objects.create_object_record(at, dynamic_object_type_crate);
    crate.bounds = {{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}};
    // The stray's box covers x from 9.7 to 10.7 and so overlaps the crate's, 9.75 to 10.25. By
    // distance the two would belong together; being absent from the index is what keeps the stray
    // out.
    at.set_translation({10.2, 0.0, 0.0});
    c_object_record& stray = objects.create_record_unindexed(at, dynamic_object_type_animal);
    stray.animal_type = 7;
    stray.animal_scale = 1.0f;
    stray.bounds = {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
    EXPECT_FALSE(objects.index_record(stray));
    diver().position = {0.0, 0.0, 0.0};
    streaming.regroup(context());
    ASSERT_EQ(streaming.loading_groups.size(), 1u);
    EXPECT_EQ(crate.state, 1);
    EXPECT_EQ(stray.state, 0);
    // With no vehicle to wait for, this is one tick: the crate goes from 1 to 4 in it while the
    // stray must stay at 0 with its fields untouched.
    finish_loads();
    EXPECT_EQ(crate.state, 4);
    EXPECT_EQ(stray.state, 0);
    EXPECT_FALSE(stray.live_object);
    EXPECT_EQ(stray.animal_type, 7);
}

// Stored objects near a player go live within the budget of a tick, over all groups, the
// vehicle of a group with them once its objects are live; the wait is said once (rate-limited).
TEST_F(StreamingGroups, StoredObjectsGoLiveWithinTheBudgetOfATick)
{
    captured_log lines;
    rate_limited_log limited(lines);
    log = &limited;
    // Set here although the streaming has a value of its own, so that the expected counts below do
    // not depend on that value.
    streaming.objects_live_per_tick = 64;
    std::vector<c_object_record*> crates;
    // Two crowds of crates, 100 m apart: two groups, one of them with a vehicle.
    for (const double x : {10.0, 110.0})
    {
        for (int i = 0; i < 75; ++i)
        {
            vx_mat4d at;
            // Fifteen to a row, 0.2 m apart, in five rows: x runs over 2.8 m and z over 0.8 m. The
            // boxes are 0.5 m wide, so neighbours overlap and each crowd joins into one group.
            at.set_translation({x + 0.2 * (i % 15), 0.0, 0.2 * (i / 15)});
            crates.push_back(&objects.create_object_record(at, dynamic_object_type_crate));
            crates.back()->bounds = {{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}};
        }
    }
    vehicle_registry_record& record = record_at(11.0);
    // Midway between the crowds, about 50 m from each, so both are in range and both groups
    // compete for the same budget.
    diver().position = {60.0, 0.0, 0.0};
    streaming.regroup(context());
    ASSERT_EQ(streaming.loading_groups.size(), 2u);

    const auto live = [&]
    {
        return std::count_if(crates.begin(), crates.end(),
                             [](const c_object_record* c) { return c->state == 4; });
    };
    std::vector<std::ptrdiff_t> per_tick;
    for (int t = 0; t < 4; ++t)
    {
        // Taking the difference around one tick gives the number that went live in it, whichever
        // group they came from.
        const std::ptrdiff_t before = live();
        finish_loads();
        per_tick.push_back(live() - before);
        // Every object that went live was announced as it did.
        EXPECT_EQ(count_of(diver().types(), 74), static_cast<std::size_t>(live()));
    }
    // 150 crates at 64 a tick: 64 leaves 86, another 64 leaves 22, and the third tick takes those
    // 22. The fourth finds nothing left. A budget counted per group would have let up to 128
    // through in the first tick.
    EXPECT_EQ(per_tick, (std::vector<std::ptrdiff_t>{64, 64, 22, 0}));
    EXPECT_TRUE(streaming.loading_groups.empty());
    ASSERT_NE(record.entry, nullptr);
    EXPECT_EQ(record.entry->state, vehicle_state_ready);
    EXPECT_EQ(objects.live_records().size(), crates.size());
    // Two ticks deferred work; the line says how many waited.
    EXPECT_NE(lines.lines.find("Streaming: 86 object(s) wait to go live; 64 go live a tick\n"),
              std::string::npos)
        << lines.lines;
    EXPECT_NE(lines.lines.find("Streaming: 22 object(s) wait"), std::string::npos) << lines.lines;
    // The log and its sink are locals of this test, so the fixture must let go of them before they
    // are destroyed.
    log = nullptr;
}

// A character without a player is dressed before the add event carries its record: the saved
// look is generated, the live copy wears the season's costume.
TEST_F(StreamingGroups, CharacterGoesLiveWithItsGeneratedLookInTheAddEvent)
{
    vx_mat4d at;
    at.set_translation({10.0, 0.0, 0.0});
    c_object_record& waiter = objects.create_character_record(at);
    waiter.bounds = {{-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}};
    // Type 1 marks a character that belongs to no player. Outfit and colour seed are the inputs of
    // the generated look; with these values the chest must take entry 9 of the work colours.
    waiter.char_type = 1;
    waiter.char_outfit = 3;
    waiter.char_color_seed = 1;
    waiter.visual_data.is_male = true;
    diver().position = {0.0, 0.0, 0.0};
    // One context is kept for both steps because the seasonal flag is set on it; a fresh context()
    // would come without the flag. finish_loads would build its own, so the processing is called
    // directly, which is enough as no vehicle is loading.
    streaming_context with = context();
    with.seasonal_flags = seasonal_flag_halloween;
    streaming.regroup(with);
    streaming.process_groups_and_map(with);
    ASSERT_EQ(waiter.state, 4);

    const vx_color& white = character_appearance_tables().work_colors[9];
    EXPECT_TRUE(waiter.visual_data.is_generated);
    EXPECT_EQ(waiter.visual_data.color_chest, white);
    EXPECT_EQ(waiter.visual_data.hat_mesh, 0);
    // The costume is worked out again from the saved look and the record id. Equality shows that
    // the live copy is the saved look plus the costume, and that the same id gives the same
    // costume.
    c_character_visual_data costume = waiter.visual_data;
    costume.apply_halloween_costume(waiter.id);
    EXPECT_EQ(waiter.live_visual_data, costume);

    const c_server_to_client_event_add_object* added = nullptr;
    for (const vx_owned_ptr<c_server_to_client_event>& event : diver().events)
    {
        if (event->type_id == 74)
            added = static_cast<const c_server_to_client_event_add_object*>(event.get());
    }
    ASSERT_NE(added, nullptr);
    // Decoding the event's bytes into an empty record shows what a peer receives. It must be the
    // generated look: an add event built before the dressing would carry a record whose look is
    // still ungenerated.
    c_object_record copy;
    ASSERT_TRUE(copy.read_binary_snapshot({added->object_data.data(), added->object_data.size()}));
    EXPECT_EQ(copy.visual_data, waiter.visual_data);
}

// A vehicle whose load failed is never announced and leaves the scene at once; its record and
// its files stay as they were, and it is not loaded again in this run.
TEST_F(StreamingGroups, FailedFileIsNeverAnnouncedAndKeepsItsRecordAndFiles)
{
    vehicle_registry_record& record = record_at(10.0, vehicle_not_xml);
    const std::uint32_t id = record.id;
    vx_string before;
    // The text is kept from before the load, so the comparison at the end shows whether the failed
    // load rewrote the file.
    ASSERT_TRUE(read_user_file_compressed(lock, make_vehicle_file_path(id), before));
    streaming.regroup(context());
    finish_loads();
    ASSERT_EQ(registry.records.size(), 1u);
    // These three checks belong together: the refusal is marked on the record, the entry is gone
    // from the scene, and pending_removal stays 0 so that the record clean-up does not delete the
    // record and its files.
    EXPECT_TRUE(record.load_refused);
    EXPECT_EQ(record.entry, nullptr);
    EXPECT_EQ(record.pending_removal, 0);
    EXPECT_EQ(world.despawns, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{id, -1}}));
    EXPECT_EQ(count_of(diver().types(), 41), 0u);
    EXPECT_EQ(vehicles.get_entry(id), nullptr);
    vx_string after;
    ASSERT_TRUE(read_user_file_compressed(lock, make_vehicle_file_path(id), after));
    EXPECT_EQ(std::string(after.view()), std::string(before.view()));

    // A second round over the same record: load_refused has to keep the regroup from starting
    // another load, so no entry appears again.
    streaming.regroup(context());
    finish_loads();
    EXPECT_EQ(vehicles.get_entry(id), nullptr);
    EXPECT_EQ(registry.records.size(), 1u);
}

// An unload treats the state file in one of two ways. It is written for a vehicle that has been in
// the world before, and deleted for one that is still a first spawn or is discarded. The cases run
// through a request on the entry, not through distance.
TEST_F(StreamingGroups, RequestedUnloadWritesOrDeletesTheStateFile)
{
    struct unload_case
    {
        const char* name;
        std::uint8_t first_spawn;
        std::uint8_t discard;
        bool state_file;
    };
    const std::vector<unload_case> cases = {
        {"loaded before: the state is written", 0, 0, true},
        {"still a first spawn: the state file goes", 1, 0, false},
        {"discarded: the state file goes and the record follows", 0, 1, false},
    };
    for (const unload_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry_record& record = record_at(10.0);
        const std::uint32_t id = record.id;
        load(record);
        const std::string state = "working_server/vehicles/" + std::to_string(id) + "_state.xml";
        // Put there after the load, so the load did not see it. Its text has no transform, which
        // is how the check below tells a newly written state from this one left lying.
        put(user(state), "<state/>");
        record.is_first_spawn = c.first_spawn;
        record.is_discard = c.discard;
        // The request is a flag on the entry; process_requested_unloads picks it up without a
        // regroup and without any distance being involved.
        record.entry->unload_request = 1;
        streaming.process_requested_unloads(context());
        // The file is written or removed on another thread, so its presence means nothing until
        // this returns.
        streaming.state_files.wait_all();
        EXPECT_EQ(record.entry, nullptr);
        EXPECT_EQ(record.load_state, 0);
        EXPECT_EQ(vehicles.get_entry(id), nullptr);
        EXPECT_EQ(exists(state), c.state_file);
        if (c.state_file)
        {
            EXPECT_NE(file_text(user(state)).find("<transform"), std::string::npos);
        }
        // Exactly one event, 42, goes to the diver, who had been shown the vehicle. The host was
        // not told of the add and so is not told of the removal.
        EXPECT_EQ(diver().types(), std::vector<std::uint32_t>{42});
        EXPECT_TRUE(host().types().empty());
        EXPECT_EQ(diver().sent.find_sent_vehicle_state(static_cast<std::int32_t>(id)), nullptr);
        EXPECT_EQ(world.notes.back(), std::make_pair(2, id));
        // The discard value serves as the expected number too: a discarded vehicle marks its
        // record for removal and reports one despawn, the others do neither. The record itself is
        // still in the registry here, because this step does not clean up records.
        EXPECT_EQ(record.pending_removal, c.discard);
        EXPECT_EQ(world.despawns.size(), c.discard);
        // Makes the next case start alike. The despawn list needs its own clear, and destroying
        // the records ends the life of "record", so nothing after that may use it.
        world.despawns.clear();
        registry.records.destroy();
        clear_events();
    }
}

TEST_F(StreamingGroups, DiscardedVehicleLeavingByDistanceLosesItsRecordAndFiles)
{
    vehicle_registry_record& record = record_at(10.0);
    const std::uint32_t id = record.id;
    load(record);
    streaming.process_groups_and_map(context());
    ASSERT_TRUE(diver().sent.shows_map_vehicle(id));
    clear_events();
    record.is_discard = 1;
    // Ten kilometres away, so the regroup puts the vehicle up for unloading without any request.
    diver().position = {10000.0, 0.0, 0.0};
    streaming.regroup(context());
    streaming.process_groups_and_map(context());
    EXPECT_TRUE(registry.records.empty());
    EXPECT_EQ(world.despawns, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{id, -1}}));
    // One pass does both parts in this order: the vehicle leaves the scene (42), then its record
    // goes and with it the map entry (53). The host gets just the 53, since it was shown the map
    // entry but not the vehicle.
    EXPECT_EQ(diver().types(), (std::vector<std::uint32_t>{42, 53}));
    EXPECT_EQ(host().types(), std::vector<std::uint32_t>{53});
    EXPECT_FALSE(diver().sent.shows_map_vehicle(id));
    EXPECT_FALSE(exists("working_server/vehicles/1.xml.bin"));
    EXPECT_FALSE(exists("working_server/vehicles/1_state.xml"));
    EXPECT_EQ(map.find(id), nullptr);
}

// A state file that does not parse gives one line naming the file, the reason and its line; the
// vehicle still loads, without the state.
TEST_F(StreamingGroups, AStateFileThatDoesNotParseIsNamedOnce)
{
    captured_log captured;
    vehicles.load_log = &captured;
    vehicle_registry_record& record = record_at(10.0);
    put(user("working_server/vehicles/1_state.xml"), "<vehicle_state>\n<transform x=1/>\n</vehicle_state>");
    load(record);
    const std::string named = "Vehicle state file working_server/vehicles/1_state.xml not read: ";
    const std::size_t at = captured.lines.find(named);
    ASSERT_NE(at, std::string::npos) << captured.lines;
    // Searching on from one character past the first hit finds a second mention if there is one;
    // this is how the tests here check "said once".
    EXPECT_EQ(captured.lines.find(named, at + 1), std::string::npos) << captured.lines;
    const std::string line = captured.lines.substr(at, captured.lines.find('\n', at) - at);
    EXPECT_NE(line.find(", line 2"), std::string::npos) << line;
    // "[WARNING] " is 10 characters long, so it must begin 10 before the message, which means
    // directly in front of it.
    EXPECT_EQ(captured.lines.rfind("[WARNING] ", at), at - 10) << captured.lines;
    vehicles.load_log = nullptr;
}

// A load posted without a state path leaves the state file to the tick: a file there that does not
// parse gets the same line as one the load task reads ahead, and the vehicle still goes ready.
TEST_F(StreamingGroups, AStateFileTheTickCannotParseIsNamedAsTheLoadTaskNamesIt)
{
    captured_log captured;
    rate_limited_log lines(captured);
    // Two routes into one sink: the load task writes through load_log and the tick through the
    // context's log. Either way the line ends up in the same string to be compared.
    vehicles.load_log = &captured;
    log = &lines;
    const std::string damaged = "<vehicle_state>\n<transform x=1/>\n</vehicle_state>";
    struct row
    {
        const char* name;
        bool read_by_tick;
    };
    const row rows[] = {{"read ahead by the load task", false}, {"read by the tick", true}};
    std::vector<std::string> named;
    double x = 10.0;
    for (const row& row : rows)
    {
        SCOPED_TRACE(row.name);
        captured.lines.clear();
        vehicle_registry_record& record = record_at(x);
        // The second vehicle stands 5000 m from the first. Moving the diver there unloads the
        // first one, so a state write is under way during the second row.
        x += 5000.0;
        const std::string state = "working_server/vehicles/" + std::to_string(record.id) + "_state.xml";
        // For the first row the damaged file must exist before the load starts, or the load task
        // would find nothing to read ahead.
        if (!row.read_by_tick)
            put(user(state), damaged);
        start_load_and_wait(record);
        ASSERT_NE(record.entry, nullptr);
        if (row.read_by_tick)
        {
            // Done once the task has finished: with an empty path the entry looks as if no state
            // had been asked for, and the tick turns to the file itself. The file is put there
            // after that, so the load task cannot have seen it.
            record.entry->load_task->state_path = vx_string();
            put(user(state), damaged);
        }
        streaming.process_groups_and_map(context());
        EXPECT_EQ(record.entry->state, vehicle_state_ready);
        const std::string prefix = "[WARNING] Vehicle state file " + state + " not read: ";
        const std::size_t at = captured.lines.find(prefix);
        ASSERT_NE(at, std::string::npos) << captured.lines;
        EXPECT_EQ(captured.lines.find(prefix, at + 1), std::string::npos) << captured.lines;
        const std::string line = captured.lines.substr(at, captured.lines.find('\n', at) - at);
        EXPECT_NE(line.find(", line 2"), std::string::npos) << line;
        // Only the part after the prefix is kept, because the prefix holds the id and differs
        // between the rows. What remains is the reason and the line number, and that must be the
        // same by both routes.
        named.push_back(line.substr(prefix.size()));
    }
    EXPECT_EQ(named[0], named[1]);
    // The first vehicle's unload wrote its state with this test's log.
    streaming.state_files.wait_all();
    vehicles.load_log = nullptr;
    log = nullptr;
}

// The unload writes the whole state: the vehicle transform and each body's physics transform.
TEST_F(StreamingGroups, UnloadThenReloadRestoresTransformAndState)
{
    vehicle_registry_record& record = record_at(10.0);
    load(record);
    c_scene_vehicle& vehicle = *record.entry->vehicle;
    // Vehicle and body get different places, 20 and 21, so the checks after the reload can tell
    // which of the two transforms came back.
    vehicle.transform.set_translation({20.0, 0.0, 0.0});
    ASSERT_NE(vehicle.bodies.at(0)->physics_object, nullptr);
    vehicle.bodies.at(0)->physics_object->transform.set_translation({21.0, 1.0, 0.0});
    // Copies the live vehicle's place to its record. Without it the record would still say 10, and
    // the later load would put the diver there.
    registry.update_from_vehicles(vehicles);
    ASSERT_EQ(record.transform.column3(3).x, 20.0);

    diver().position = {10000.0, 0.0, 0.0};
    streaming.regroup(context());
    streaming.process_groups_and_map(context());
    ASSERT_EQ(record.entry, nullptr);
    // The reload below needs the file complete; a load is held back while the write for its id is
    // pending.
    streaming.state_files.wait_all();
    ASSERT_TRUE(exists("working_server/vehicles/1_state.xml"));

    // The regroup just above may have left a countdown running; load does not clear it.
    streaming.regroup_countdown = 0;
    load(record);
    EXPECT_EQ(record.entry->vehicle->transform.column3(3).x, 20.0);
    ASSERT_NE(record.entry->vehicle->bodies.at(0)->physics_object, nullptr);
    const vx_vec3d body = record.entry->vehicle->bodies.at(0)->physics_object->get_transform().column3(3);
    EXPECT_EQ(body.x, 21.0);
    EXPECT_EQ(body.y, 1.0);
}

// The records are kilometres from the peers and regroup is not called, so no vehicle is loaded:
// the map works from the records alone. An add goes out on the first pass, while updates wait for
// the map tick.
TEST_F(StreamingGroups, MapVehiclesAddAtOnceUpdateEverySixtyTicksAndGoWithTheirRecord)
{
    vehicle_registry_record& record = record_at(5000.0);
    const std::uint32_t id = record.id;
    vehicle_registry_record& hidden = record_at(6000.0);
    hidden.on_map = 0;
    streaming.process_groups_and_map(context());
    for (fake_peer* peer : {&host(), &diver()})
    {
        EXPECT_EQ(peer->types(), std::vector<std::uint32_t>{52});
        EXPECT_TRUE(peer->sent.shows_map_vehicle(id));
    }
    clear_events();
    // The pass above was number 1 and this loop makes 58 more, up to number 59. The next call is
    // the 60th and sends the update (54).
    for (int i = 1; i < 59; ++i)
        streaming.process_groups_and_map(context());
    EXPECT_TRUE(diver().types().empty());
    streaming.process_groups_and_map(context());
    EXPECT_EQ(diver().types(), std::vector<std::uint32_t>{54});
    clear_events();
    record.mark_despawn();
    streaming.process_groups_and_map(context());
    EXPECT_EQ(diver().types(), std::vector<std::uint32_t>{53});
    EXPECT_EQ(host().types(), std::vector<std::uint32_t>{53});
    EXPECT_FALSE(diver().sent.shows_map_vehicle(id));
    // The one left is the hidden record. It has produced no event, as the exact event lists above
    // show.
    ASSERT_EQ(registry.records.size(), 1u);
}

namespace
{

// The map events a peer got, as (type, vehicle id), in order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> map_news(const fake_peer& peer)
{
    // An event of another type is listed with id 0 and not skipped, so something unexpected spoils
    // the comparison. The type is checked before each cast because the base class does not hold
    // the vehicle id.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> news;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
    {
        std::uint32_t id = 0;
        if (event->type_id == 52)
            id = static_cast<const c_server_to_client_event_add_map_vehicle&>(*event).vehicle_id;
        else if (event->type_id == 53)
            id = static_cast<const c_server_to_client_event_remove_map_vehicle&>(*event).vehicle_id;
        else if (event->type_id == 54)
            id = static_cast<const c_server_to_client_event_update_map_vehicle&>(*event).vehicle_id;
        news.emplace_back(event->type_id, id);
    }
    return news;
}

} // namespace

TEST_F(StreamingGroups, EachPeersMapEventsFollowTheRecordsOrderAroundARemoval)
{
    fake_peer& away = session.add(3, "Away");
    // A peer that has not joined yet must receive nothing, neither adds nor removals nor updates.
    away.joined = false;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(record_at(5000.0 + 100.0 * i).id);
    streaming.process_groups_and_map(context());
    // Round brackets matter: this is six elements of value 52. With braces it would be the two
    // elements 6 and 52.
    EXPECT_EQ(diver().types(), std::vector<std::uint32_t>(6, 52));
    EXPECT_EQ(host().types(), std::vector<std::uint32_t>(6, 52));
    EXPECT_TRUE(away.events.empty());
    clear_events();
    // Record 1 the diver no longer shows, 2 goes, 3 the host no longer shows, 4 leaves the map,
    // 5 neither shows.
    EXPECT_TRUE(diver().sent.remove_map_vehicle(ids[1]));
    // The ids list and the registry have the same order here, so position 2 is ids[2]. Clearing
    // the "shown" mark in a peer's sent table, as around this line, makes the streaming believe
    // that the peer has yet to be told.
    registry.records.at(2)->mark_despawn();
    EXPECT_TRUE(host().sent.remove_map_vehicle(ids[3]));
    registry.records.at(4)->on_map = 0;
    EXPECT_TRUE(host().sent.remove_map_vehicle(ids[5]));
    EXPECT_TRUE(diver().sent.remove_map_vehicle(ids[5]));
    streaming.process_groups_and_map(context());
    using news = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // The removal of ids[2] stands between the two adds: events follow the order of the records
    // and are not sorted by kind. Each peer is told of what its own table lacks, so the diver gets
    // ids[1] and the host ids[3].
    EXPECT_EQ(map_news(diver()), (news{{52, ids[1]}, {53, ids[2]}, {52, ids[5]}}));
    EXPECT_EQ(map_news(host()), (news{{53, ids[2]}, {52, ids[3]}, {52, ids[5]}}));
    EXPECT_TRUE(away.events.empty());
    // Until the map tick nothing more; then every map vehicle's update to each peer in order.
    clear_events();
    // Two passes have run already and this loop makes 57 more, 59 in total, so the call after it
    // is again the 60th.
    for (int i = 2; i < 59; ++i)
        streaming.process_groups_and_map(context());
    EXPECT_TRUE(diver().events.empty());
    EXPECT_TRUE(host().events.empty());
    streaming.process_groups_and_map(context());
    // ids[2] is gone and ids[4] is off the map, which leaves four of the six. Both peers get the
    // same list because an update does not depend on what was added when.
    const news updates{{54, ids[0]}, {54, ids[1]}, {54, ids[3]}, {54, ids[5]}};
    EXPECT_EQ(map_news(diver()), updates);
    EXPECT_EQ(map_news(host()), updates);
    EXPECT_TRUE(away.events.empty());
}

TEST_F(StreamingGroups, MapOrientationOfANinetyDegreeYaw)
{
    vehicle_registry_record& record = record_at(5000.0);
    // +90 degrees about y: x goes to -z, z to x.
    vx_mat4d& m = record.transform;
    // Elements 0 to 2 are where the x axis ends up, (0, 0, -1), and 8 to 10 where the z axis does,
    // (1, 0, 0). The y axis keeps its place.
    m[0] = 0.0;
    m[2] = -1.0;
    m[8] = 1.0;
    m[10] = 0.0;
    streaming.process_groups_and_map(context());
    ASSERT_EQ(diver().events.size(), 1u);
    const auto& event = static_cast<const c_server_to_client_event_add_map_vehicle&>(*diver().events.at(0));
    EXPECT_NEAR(event.rotation.x, 0.0f, 1e-6f);
    EXPECT_NEAR(event.rotation.z, 0.0f, 1e-6f);
    // The half angle is 45 degrees, so y and w both have the size sqrt(0.5), about 0.707. The
    // signs are left out because a quaternion and its negative are the same rotation; the product
    // of y and w checks the direction, since it would be negative for -90 degrees.
    EXPECT_NEAR(std::fabs(event.rotation.y), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(std::fabs(event.rotation.w), std::sqrt(0.5f), 1e-6f);
    EXPECT_GT(event.rotation.y * event.rotation.w, 0.0f);
    EXPECT_EQ(event.position.x, 5000.0);
    EXPECT_EQ(event.kind, 1);
    EXPECT_TRUE(event.flag);
}

TEST_F(StreamingGroups, MapAdditionsBeyondTheCapWaitForTheNextTick)
{
    // Ten more than one peer may be sent in a tick. The records have no files, which does not
    // matter as nothing is loaded for the map.
    const std::uint32_t count = streaming_peer_event_cap + 10;
    for (std::uint32_t i = 0; i < count; ++i)
        registry.add_record({});
    streaming.process_groups_and_map(context());
    EXPECT_EQ(diver().events.size(), streaming_peer_event_cap);
    clear_events();
    streaming.process_groups_and_map(context());
    // The ten left over come as adds (52) on the very next pass, without waiting for the map tick.
    // An add that did not fit must therefore not be marked as shown.
    EXPECT_EQ(diver().types(), std::vector<std::uint32_t>(10, 52));
}

TEST_F(StreamingGroups, UnloadedObjectsReturnToTheIndexOrAreRemoved)
{
    vx_mat4d at;
    at.set_translation({3000.0, 0.0, 0.0});
    c_object_record& crate = objects.create_object_record(at, dynamic_object_type_crate);
    c_object_record& flare = objects.create_object_record(at, dynamic_object_type_hand_flare);
    // The crate and the flare differ in this flag: an unloaded object normally goes back to
    // storage, a discarded one is removed.
    flare.is_discard = true;
    for (c_object_record* record : {&crate, &flare})
    {
        // Brings the record into the live state by hand. It leaves the index first because a live
        // object is not stored there; the unload is what puts the crate back.
        objects.unindex_record(*record);
        record->live_object = vx_make_owned<c_scene_object>();
        objects.add_live(*record);
    }
    streaming.regroup(context());
    // Both stand at the same place, 3000 m out, and so fall into one unloading group.
    ASSERT_EQ(streaming.unloading_groups.size(), 1u);
    streaming.process_groups_and_map(context());
    EXPECT_TRUE(streaming.unloading_groups.empty());
    EXPECT_EQ(crate.state, 0);
    EXPECT_FALSE(crate.live_object);
    EXPECT_TRUE(objects.is_indexed(crate));
    EXPECT_FALSE(objects.is_indexed(flare));
    EXPECT_TRUE(flare.is_removed);
    EXPECT_EQ(diver().types(), (std::vector<std::uint32_t>{76, 76}));
    EXPECT_TRUE(host().types().empty());
    EXPECT_EQ(world.notes,
              (std::vector<std::pair<std::int32_t, std::uint32_t>>{{6, crate.id}, {6, flare.id}}));
}

TEST_F(StreamingGroups, TransientObjectsAndDrillRodsOfADeletedRigGo)
{
    vx_mat4d at;
    c_object_record& spark = objects.create_record_unindexed(at, dynamic_object_type_transient);
    spark.live_object = vx_make_owned<c_scene_object>();
    objects.add_live(spark);
    c_object_record& rod = objects.create_object_record(at, dynamic_object_type_drill_rod);
    c_object_record& kept = objects.create_object_record(at, dynamic_object_type_crate);
    // Copied now, because the pass below destroys the record and the reference with it.
    const std::uint32_t spark_id = spark.id;
    vehicle_registry_record& rig = record_at(5000.0);
    world.rig = rig.id;
    // 999 belongs to no record: the world may name a rod that no longer exists, and the clean-up
    // has to step over it.
    world.rods = {rod.id, 999};
    rig.mark_despawn();
    streaming.process_groups_and_map(context());
    EXPECT_EQ(objects.find_record(spark_id), nullptr);
    EXPECT_EQ(objects.records().size(), 1u);
    // The pass takes the transient object for its type and the rod for its rig; the crate, which
    // has neither reason, must be the one record left.
    EXPECT_EQ(objects.records().at(0).get(), &kept);
    EXPECT_TRUE(objects.live_records().empty());
    EXPECT_EQ(count_of(diver().types(), 76), 1u);
    EXPECT_EQ(streaming.objects_pending_removal, 0);
}

// A working file that does not inflate (or is gone) fails the load once, with one line: the record
// and the bytes stay, and later passes do not try again. A missing file is refused by the
// streaming; a damaged one by its load on "vehicle_save", which reads the file.
TEST_F(StreamingGroups, UnreadableFileIsSaidOnceAndKeepsItsRecordAndBytes)
{
    captured_log output;
    rate_limited_log lines(output);
    log = &lines;
    // The load writes from its worker, so into a log of its own.
    captured_log load_output;
    vehicles.load_log = &load_output;
    vehicle_registry_record& damaged = record_at(10.0);
    vehicle_registry_record& missing = record_at(12.0);
    // Written over the stored file as it is, without compression. The bytes need to be the same
    // after the failed loads.
    const std::string garbage = "\x12\x34\x56\x78\x9A";
    const std::string damaged_path = user(std::string(make_vehicle_file_path(damaged.id).view()) + ".bin");
    put(damaged_path, garbage);
    ASSERT_TRUE(
        std::filesystem::remove(user(std::string(make_vehicle_file_path(missing.id).view()) + ".bin")));
    // The first pass makes the attempt; the other two would repeat the error line if the refusal
    // were not remembered.
    for (int pass = 0; pass < 3; ++pass)
    {
        streaming.regroup(context());
        finish_loads();
    }
    for (const vehicle_registry_record* record : {&damaged, &missing})
    {
        EXPECT_TRUE(record->load_refused);
        EXPECT_EQ(record->entry, nullptr);
        EXPECT_EQ(vehicles.get_entry(record->id), nullptr);
        const std::string line = "[ERROR] Vehicle " + std::to_string(record->id) + " cannot be loaded";
        // The missing file is reported on the tick's log and the damaged one on the load's, so the
        // two are joined before counting.
        const std::string said = output.lines + load_output.lines;
        const std::size_t first = said.find(line);
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    }
    EXPECT_EQ(registry.records.size(), 2u);
    EXPECT_EQ(contents(damaged_path), garbage);
    vehicles.load_log = nullptr;
}

// Starting a load reads nothing on the tick thread: with the file lock held elsewhere (a save
// copying files) the pass returns at once and the load waits on "vehicle_save" instead.
TEST_F(StreamingGroups, StartingALoadLeavesTheFileReadToTheLoadingWorker)
{
    vehicle_registry_record& record = record_at(10.0);
    diver().position = record.transform.column3(3);
    {
        // Held by this thread while another plays the tick. If regroup took the file lock,
        // "returned" would stay false.
        vx_fair_mutex::guard held = lock.lock();
        std::atomic<bool> returned{false};
        std::thread tick(
            [&]
            {
                streaming.regroup(context());
                returned = true;
            });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!returned && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Not an ASSERT: leaving the block here would destroy a thread that has not been joined,
        // which ends the whole program.
        EXPECT_TRUE(returned.load()) << "the pass waited for the file lock";
        // Must come before the join. A pass that was waiting for the lock could not finish
        // otherwise, and the join would wait for it forever.
        held.unlock();
        tick.join();
    }
    ASSERT_NE(record.entry, nullptr);
    finish_loads();
    EXPECT_EQ(record.entry->state, vehicle_state_ready);
    EXPECT_FALSE(record.load_refused);
}

// An unload writes the whole state, not the transforms alone: a component's damage comes back
// with the vehicle, and a second unload writes it again.
TEST_F(StreamingGroups, UnloadKeepsTheWholeStateThroughReloads)
{
    vehicle_registry_record& record = record_at(10.0, vehicle_two_bodies);
    load(record);
    // Component 2 of body 1 is damaged and component 1 is left at 0, so the checks also catch a
    // value that comes back on the wrong component.
    record.entry->vehicle->bodies.at(1)->components.at(2)->damage = 7;
    // The damage is set once, before the loop. In the second round the unload writes a vehicle
    // whose damage itself came from a state file, so a value restored incompletely would be lost
    // here.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        record.entry->unload_request = 1;
        streaming.process_requested_unloads(context());
        streaming.state_files.wait_all();
        ASSERT_EQ(record.entry, nullptr);
        EXPECT_NE(file_text(user("working_server/vehicles/1_state.xml")).find("<vehicle_state"),
                  std::string::npos);
        streaming.regroup_countdown = 0;
        load(record);
        EXPECT_EQ(record.entry->vehicle->bodies.at(1)->components.at(2)->damage, 7u);
        EXPECT_EQ(record.entry->vehicle->bodies.at(1)->components.at(1)->damage, 0u);
    }
}

// The state file is read and parsed by the load task on "vehicle_save": once the task is done the
// file may go, and the tick still applies the state the task read.
TEST_F(StreamingGroups, TheStateFileIsReadByTheLoadTaskNotTheTick)
{
    vehicle_registry_record& record = record_at(10.0, vehicle_two_bodies);
    load(record);
    record.entry->vehicle->bodies.at(1)->components.at(2)->damage = 9;
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    streaming.state_files.wait_all();
    ASSERT_EQ(record.entry, nullptr);
    ASSERT_TRUE(exists("working_server/vehicles/1_state.xml"));

    start_load_and_wait(record);
    // Both conditions stand in one check because the second reads through the entry, which is null
    // when no load started.
    ASSERT_TRUE(record.entry != nullptr && c_vehicle_local_container::is_load_done(*record.entry));
    // From here on the damage can come just from what the load task kept in the entry; a tick that
    // went to the file would find none.
    std::filesystem::remove(user("working_server/vehicles/1_state.xml"));
    streaming.process_groups_and_map(context());
    ASSERT_EQ(record.entry->state, vehicle_state_ready);
    EXPECT_EQ(record.entry->vehicle->bodies.at(1)->components.at(2)->damage, 9u);
    EXPECT_FALSE(record.entry->read_ahead_state) << "the parsed state is freed once applied";
}

// The load task applies the run-time part of the state (component values) before the vehicle
// enters the scene; the tick applies only the bodies' transforms and physics, which need it.
TEST_F(StreamingGroups, TheLoadAppliesTheRunTimeStateBeforeTheVehicleIsAttached)
{
    vehicle_registry_record& record = record_at(10.0, vehicle_two_bodies);
    load(record);
    record.entry->vehicle->bodies.at(1)->components.at(2)->damage = 9;
    ASSERT_NE(record.entry->vehicle->bodies.at(0)->physics_object, nullptr);
    // The state now holds one value of each sort: the damage, which needs no scene, and a body
    // transform, which is set on a physics object.
    record.entry->vehicle->bodies.at(0)->physics_object->transform.set_translation({21.0, 1.0, 0.0});
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    streaming.state_files.wait_all();
    ASSERT_EQ(record.entry, nullptr);

    start_load_and_wait(record);
    ASSERT_TRUE(record.entry != nullptr && c_vehicle_local_container::is_load_done(*record.entry));
    // The same vehicle is looked at before and after the attach. The reference stays good because
    // the tick attaches the loaded vehicle and does not build another.
    const c_scene_vehicle& loaded = *record.entry->vehicle;
    EXPECT_NE(record.entry->state, vehicle_state_ready);
    EXPECT_EQ(loaded.bodies.at(0)->physics_object, nullptr) << "not in the scene yet";
    EXPECT_EQ(loaded.bodies.at(1)->components.at(2)->damage, 9u) << "applied by the load task";

    streaming.process_groups_and_map(context());
    ASSERT_EQ(record.entry->state, vehicle_state_ready);
    EXPECT_EQ(loaded.bodies.at(1)->components.at(2)->damage, 9u);
    // The physics object exists only after the tick, so this is the earliest point at which the
    // body's saved place, (21, 1), can be checked.
    ASSERT_NE(loaded.bodies.at(0)->physics_object, nullptr);
    const vx_vec3d body = loaded.bodies.at(0)->physics_object->get_transform().column3(3);
    EXPECT_EQ(body.x, 21.0);
    EXPECT_EQ(body.y, 1.0);
    EXPECT_FALSE(record.entry->read_ahead_state);
}

// A vehicle over the body cap and a working file over the size limit are each refused with one
// line, the file by its size before it is read; the vehicle loading beside them is not held up.
TEST_F(StreamingGroups, HostileFilesAreRefusedWhileTheOthersLoad)
{
    captured_log output;
    rate_limited_log lines(output);
    log = &lines;
    // The load writes from its worker, so into a log of its own.
    captured_log load_output;
    vehicles.load_log = &load_output;
    std::string many = "<vehicle data_version=\"3\"><bodies>";
    // 1025 bodies, one more than the 1024 allowed. x runs from -100 to 99 and y goes up by one
    // after every 200, so no two blocks share a place and the count is the one thing wrong with
    // the file.
    for (int b = 0; b < 1025; ++b)
        many += "<body><components><c d=\"01_block\"><o><vp x=\"" + std::to_string(b % 200 - 100) +
                "\" y=\"" + std::to_string(b / 200) + "\"/></o></c></components></body>";
    many += "</bodies></vehicle>";
    vehicle_registry_record& crowded = record_at(10.0, many);
    vehicle_registry_record& good = record_at(20.0);
    vehicle_registry_record& oversized = record_at(30.0);
    const std::string path = std::string(make_vehicle_file_path(oversized.id).view());
    // The compressed file has to go so that the plain one put in its place is the file the load
    // finds. It is one byte over the limit, and blank, since its size alone must get it refused.
    ASSERT_TRUE(std::filesystem::remove(user(path + ".bin")));
    put(user(path), std::string(byte_array_decompress_limit + 1, ' '));
    // On the good vehicle, with the refused ones 10 m to either side, so all three are in range in
    // the same pass.
    diver().position = {20.0, 0.0, 0.0};
    for (int pass = 0; pass < 2; ++pass)
    {
        streaming.regroup(context());
        finish_loads();
    }
    ASSERT_NE(good.entry, nullptr);
    EXPECT_EQ(good.entry->state, vehicle_state_ready);
    for (const vehicle_registry_record* refused : {&crowded, &oversized})
    {
        EXPECT_TRUE(refused->load_refused);
        EXPECT_EQ(refused->entry, nullptr);
        EXPECT_EQ(vehicles.get_entry(refused->id), nullptr);
    }
    const std::string crowded_line =
        "[ERROR] Vehicle " + std::to_string(crowded.id) + " cannot be loaded: more than 1024 bodies";
    const std::string oversized_line =
        "[ERROR] Vehicle " + std::to_string(oversized.id) + " cannot be loaded: its file is too large";
    const std::string said = output.lines + load_output.lines;
    for (const std::string& line : {crowded_line, oversized_line})
    {
        const std::size_t first = said.find(line);
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    }
    vehicles.load_log = nullptr;
}

TEST_F(StreamingGroups, StateFileFaultsKeepTheVehicleGoing)
{
    captured_log output;
    rate_limited_log lines(output);
    log = &lines;
    vehicle_registry_record& record = record_at(10.0);
    load(record);

    // A state file over the inflate limit is not read: the body keeps what its file gives.
    ASSERT_NE(record.entry->vehicle->bodies.at(0)->physics_object, nullptr);
    // 77 marks the saved state: it is looked for in the file now, and must not show up on the body
    // after the next load.
    record.entry->vehicle->bodies.at(0)->physics_object->transform.set_translation({77.0, 1.0, 0.0});
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    streaming.state_files.wait_all();
    const std::string state_path = user("working_server/vehicles/1_state.xml");
    std::string state = file_text(state_path);
    ASSERT_NE(state.find("77"), std::string::npos);
    // Blanks after the root element are still valid XML, so the padded state would parse and move
    // the body to 77 if it were read. The size is the one reason for leaving it out.
    state.resize(byte_array_decompress_limit + 1, ' ');
    put(state_path, state);
    streaming.regroup(context());
    finish_loads();
    ASSERT_NE(record.entry, nullptr);
    streaming.process_groups_and_map(context());
    ASSERT_EQ(record.entry->state, vehicle_state_ready);
    ASSERT_NE(record.entry->vehicle->bodies.at(0)->physics_object, nullptr);
    EXPECT_NE(record.entry->vehicle->bodies.at(0)->physics_object->get_transform().column3(3).x, 77.0);
    EXPECT_NE(output.lines.find("too large"), std::string::npos) << output.lines;

    // A failed write names the file and the error; the vehicle unloads all the same.
    platform::set_write_fault_for_tests(platform::e_write_fault::short_write);
    // The fault is set before the request and cleared after wait_all, because the write happens on
    // another thread: cleared sooner, it could miss that write.
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    streaming.state_files.wait_all();
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_EQ(record.entry, nullptr);
    EXPECT_EQ(vehicles.get_entry(record.id), nullptr);
    EXPECT_NE(output.lines.find("working_server/vehicles/1_state.xml not written"), std::string::npos)
        << output.lines;
}

// A saved state gives the body of the vehicle loaded again its motion through the physics scene,
// not only the object's cached copy.
TEST_F(StreamingGroups, ASavedStateMovesTheBodyThroughThePhysicsScene)
{
    vehicle_registry_record& record = record_at(10.0);
    load(record);
    c_scene_vehicle& vehicle = *record.entry->vehicle;
    ASSERT_NE(vehicle.bodies.at(0)->physics_object, nullptr);
    // Saved here and looked for at the end. 3 is exact both as a float and in text, so the
    // comparison needs no tolerance.
    vehicle.bodies.at(0)->physics_object->linear_velocity = {0.0f, 0.0f, 3.0f};
    vx_array<std::uint8_t> state;
    ASSERT_TRUE(vehicle.write_state_text(&fixture_vehicles::definitions(), state));
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    streaming.state_files.wait_all();
    // The text taken above replaces the file the unload wrote. It has to wait for wait_all, or the
    // worker's write could land on top of it.
    put(user("working_server/vehicles/1_state.xml"), std::string(state.begin(), state.end()));

    streaming.regroup(context());
    finish_loads();
    ASSERT_NE(record.entry, nullptr);
    ASSERT_EQ(record.entry->state, vehicle_state_ready);
    const vx_physics_scene_object* loaded = record.entry->vehicle->bodies.at(0)->physics_object;
    ASSERT_NE(loaded, nullptr);
    bool queued = false;
    for (std::uint32_t i = 0; i < physics.events().size(); ++i)
    {
        // The scene's queue holds events of several kinds; the cast gives null for the others. The
        // object is compared too, so a velocity set on another body does not count.
        const auto* set =
            dynamic_cast<const vx_physics_scene::event_set_linear_velocity*>(physics.events().at(i));
        queued = queued || (set != nullptr && set->object == loaded && set->value.z == 3.0f);
    }
    EXPECT_TRUE(queued);
}

// The gate for the write hook below. Atomic because the test sets it while the writing worker
// reads it.
std::atomic<bool> writes_held{false};

void hold_while_writes_held()
{
    while (writes_held.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(StreamingGroups, LoadWaitsForItsPendingStateFileWrite)
{
    vehicle_registry_record& record = record_at(10.0);
    load(record);
    // Closed before the hook is installed and before the unload is requested, so the state write
    // cannot slip through.
    writes_held = true;
    platform::set_write_hook_for_tests(&hold_while_writes_held);
    record.entry->unload_request = 1;
    streaming.process_requested_unloads(context());
    // Makes sure that the write is really under way; without that the next check would prove
    // nothing.
    ASSERT_TRUE(streaming.state_files.is_pending(record.id));
    streaming.regroup(context());
    EXPECT_EQ(record.entry, nullptr) << "no load while its state file is being written";
    // Opened before wait_all, which would otherwise wait for a worker that is itself waiting for
    // this flag. The hook is taken out after that, when no write is using it.
    writes_held = false;
    streaming.state_files.wait_all();
    platform::set_write_hook_for_tests(nullptr);
    streaming.regroup(context());
    EXPECT_NE(record.entry, nullptr);
}

// Builds a zone that is shown on the map; a test that wants a hidden one clears the flag
// afterwards.
vx_owned_ptr<addon_zone_record> zone(const char* name, const char* tags, double x)
{
    auto record = vx_make_owned<addon_zone_record>();
    record->display_name = vx_string(name);
    record->set_tags(tags);
    record->transform.set_translation({x, 0.0, 0.0});
    record->show_zone_on_map = true;
    return record;
}

TEST_F(StreamingGroups, AddonZonesOnTheMapWithTheirIconsRenamesAndDespawns)
{
    // The four zones cover the choice of icon: the cargo terminal wins over the hospital tag
    // beside it (2), hospital alone gives 1, and "type=cargo" gives 0 as it is not the terminal
    // type. The fourth is hidden and sends nothing.
    zones.push_back(zone("Dock", "hospital,type=cargo_terminal", 10.0));
    zones.push_back(zone("Clinic", "hospital", 20.0));
    zones.push_back(zone("Buoy", "type=cargo", 30.0));
    zones.push_back(zone("Hidden", "", 40.0));
    zones.back()->show_zone_on_map = false;
    // Outside a map tick nothing is sent.
    streaming.process_groups_and_map(context());
    EXPECT_TRUE(diver().events.empty());

    const auto map_tick = [&]
    {
        // One short of 60, so the pass that follows is a map tick and the test need not run the
        // other 59.
        streaming.map_tick_counter = 59;
        streaming.process_groups_and_map(context());
    };
    map_tick();
    for (fake_peer* peer : {&host(), &diver()})
    {
        ASSERT_EQ(peer->types(), (std::vector<std::uint32_t>{137, 137, 137}));
        std::vector<std::uint32_t> icons;
        for (const auto& event : peer->events)
            icons.push_back(static_cast<const c_server_to_client_event_update_map_addon_zone&>(*event).state);
        EXPECT_EQ(icons, (std::vector<std::uint32_t>{2, 1, 0}));
    }
    clear_events();
    map_tick();
    EXPECT_TRUE(diver().events.empty()) << "unchanged zones are not sent again";

    zones.at(1)->display_name = vx_string("Clinic North");
    // A rename and a despawn in the same tick: the removal (157) is expected before the update
    // (137).
    zones.at(0)->despawned = true;
    map_tick();
    EXPECT_EQ(diver().types(), (std::vector<std::uint32_t>{157, 137}));
    const auto& renamed =
        static_cast<const c_server_to_client_event_update_map_addon_zone&>(*diver().events.at(1));
    // The renamed zone goes out as number 1 although it stands at position 0 of the list once the
    // despawned one is gone.
    EXPECT_EQ(renamed.zone_index, 1u);
    EXPECT_EQ(renamed.name.view(), "Clinic North");
    EXPECT_EQ(diver().sent.find_sent_map_zone(0), nullptr);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones.at(0)->display_name.view(), "Clinic North");
}

TEST_F(StreamingGroups, ZonesOfADeletedVehicleStayAtTheirLastPlaceWithoutTheLink)
{
    vehicle_registry_record& record = record_at(5000.0);
    zones.push_back(zone("Deck", "", 0.0));
    zones.back()->vehicle_parent_id = record.id;
    zones.back()->parent_vehicle = &record;
    zones.back()->parent_relative_transform.set_translation({0.0f, 2.0f, 0.0f});
    zones.push_back(zone("Spawned", "", 0.0));
    zones.back()->component_type = addon_zone_kind_vehicle;
    zones.back()->global_vehicle_id = record.id;
    zones.back()->live_vehicle = &record;
    // The zone has followed its vehicle before it goes.
    EXPECT_EQ(zones.at(0)->get_world_transform().translation().y, record.transform.translation().y + 2.0);
    const vx_vec3d last = zones.at(0)->transform.translation();
    // The record is destroyed by the next pass, so its id has to be kept for the comparison.
    const std::uint32_t id = record.id;
    record.mark_despawn();
    streaming.process_groups_and_map(context());
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones.at(0)->parent_vehicle, nullptr);
    EXPECT_EQ(zones.at(0)->vehicle_parent_id, 0u);
    EXPECT_EQ(zones.at(1)->live_vehicle, nullptr);
    EXPECT_EQ(zones.at(1)->global_vehicle_id, id) << "the id stays; only the pointer goes";
    // With the parent gone the zone answers with its own stored transform, so it stays where it
    // was last seen and does not fall back to the origin it was created at.
    EXPECT_EQ(zones.at(0)->get_world_transform().translation(), last);
}

// ---- state sync ---------------------------------------------------------------------------------

class StreamingSync : public StreamingGroups
{
protected:
    void SetUp() override
    {
        StreamingGroups::SetUp();
        // The vehicle goes straight into the container as ready, with id 7 and no registry record,
        // so these tests call the sync without loading anything.
        entry = add_ready_vehicle(vehicles, 7, {});
        ASSERT_NE(entry, nullptr);
        // 500 m counts as near for a delta and 1500 m does not; the tests expect events at the
        // first and none at the second.
        diver().position = {500.0, 0.0, 0.0};
        fake_peer& far = session.add(3, "Far");
        far.record = &character;
        far.position = {1500.0, 0.0, 0.0};
    }
    fake_peer& far() { return session.peers[2]; }
    // The peer holds the vehicle's present state as its baseline.
    void baseline(fake_peer& peer)
    {
        peer.sent.open_sent_vehicle_state(7);
        c_sent_vehicle_state& element = *peer.sent.find_sent_vehicle_state(7);
        // Must write with the same mode and flags as the sync does. In any other form the bytes
        // would differ from the vehicle's present state and an unchanged vehicle would look
        // changed.
        vx_archive archive(e_archive_mode::binary, true);
        entry->vehicle->serialise_state(archive, archive.root(), vehicle_state_networks);
        ASSERT_TRUE(archive.copy_output(element.state));
        element.delta_sent = true;
    }

    vehicle_local_entry* entry = nullptr;
};

TEST_F(StreamingSync, DeltasGoOnlyToNearPeersWithABaseline)
{
    struct sync_case
    {
        const char* name;
        bool changed;
        bool with_baseline;
        std::size_t near_events;
    };
    const std::vector<sync_case> cases = {
        {"unchanged state sends nothing", false, true, 0},
        {"changed state reaches the near peer only", true, true, 1},
        {"no baseline, nothing", true, false, 0},
    };
    for (const sync_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (fake_peer* peer : {&diver(), &far()})
        {
            peer->sent.forget_sent_vehicle_state(7);
            if (c.with_baseline)
                baseline(*peer);
        }
        if (c.changed)
            entry->vehicle->bodies.at(0)->motion.transform.set_translation(
                {3.0, static_cast<double>(tick), 0.0});
        ++tick;
        streaming.sync_countdown = 0;
        streaming.sync_one_state(context());
        // The vehicle's turn is recorded in all three cases, also when nothing was sent.
        EXPECT_EQ(entry->last_sync_tick, tick);
        EXPECT_EQ(diver().events.size(), c.near_events);
        EXPECT_TRUE(far().events.empty());
        std::uint32_t bytes = 0;
        if (c.near_events != 0)
            bytes =
                static_cast<const c_server_to_client_event_delta_update_vehicle_state&>(*diver().events.at(0))
                    .delta.size();
        // The pause grows with what was sent, 512 bytes costing 60 ticks, and is at least 5. For
        // 100 bytes it is 6000 >> 9 = 11; up to 51 bytes, and with nothing sent, it stays at 5.
        EXPECT_EQ(streaming.sync_countdown, static_cast<std::int32_t>(std::max(5u, (bytes * 60u) >> 9)));
        clear_events();
    }
}

TEST_F(StreamingSync, LargeDeltaPausesInProportion)
{
    baseline(diver());
    // Overwrites eight doubles, 64 bytes in all, to get the delta past the 51 bytes below which
    // the minimum pause would hide the proportion.
    for (std::uint32_t i = 0; i < 8; ++i)
        entry->vehicle->bodies.at(0)->motion.transform[i] = 1.5 + i;
    streaming.sync_one_state(context());
    ASSERT_EQ(diver().events.size(), 1u);
    const std::uint32_t bytes =
        static_cast<const c_server_to_client_event_delta_update_vehicle_state&>(*diver().events.at(0))
            .delta.size();
    EXPECT_GT((bytes * 60u) >> 9, 5u);
    EXPECT_EQ(streaming.sync_countdown, static_cast<std::int32_t>((bytes * 60u) >> 9));
    // The pause counts down before the next run.
    streaming.sync_one_state(context());
    // The second call sends nothing and takes one off the countdown, which also shows that a call
    // still counting does not choose anyone.
    EXPECT_EQ(streaming.sync_countdown, static_cast<std::int32_t>((bytes * 60u) >> 9) - 1);
}

TEST_F(StreamingSync, NearVehicleOutranksAnOlderObject)
{
    vx_mat4d at;
    c_object_record& crate = objects.create_object_record(at, dynamic_object_type_crate);
    objects.unindex_record(crate);
    objects.add_live(crate);
    diver().position = {40.0, 0.0, 0.0};
    tick = 100;
    crate.last_sync_tick = 0;
    // The vehicle has waited 30 ticks and the crate 100. For the vehicle to win at 40 m, nearness
    // has to count for more than 100 / 30, about 3.3 times.
    entry->last_sync_tick = 70;
    streaming.sync_one_state(context());
    EXPECT_EQ(entry->last_sync_tick, 100u);
    EXPECT_EQ(crate.last_sync_tick, 0u);

    // Farther away the vehicle weighs less and the object wins; it has no part to send.
    diver().position = {1000.0, 0.0, 0.0};
    // Both remote peers stand far off, so neither raises the vehicle's weight: 30 against 100 then
    // goes to the crate.
    far().position = {1000.0, 0.0, 0.0};
    entry->last_sync_tick = 70;
    streaming.sync_countdown = 0;
    streaming.sync_one_state(context());
    EXPECT_EQ(entry->last_sync_tick, 70u);
    EXPECT_EQ(streaming.sync_countdown, 5);
    // Its turn is spent all the same, or it would win every run after and nothing would be sent
    // again: the vehicle comes next.
    EXPECT_EQ(crate.last_sync_tick, 100u);
    tick = 101;
    streaming.sync_countdown = 0;
    streaming.sync_one_state(context());
    // One tick later the crate is 1 tick old and the vehicle 31, so the vehicle wins even at this
    // distance.
    EXPECT_EQ(entry->last_sync_tick, 101u);
}

TEST_F(StreamingSync, APlayedCharacterIsNeverChosenButOneItsPlayerLeftIs)
{
    struct character_case
    {
        const char* name;
        std::int32_t char_type;
        std::uint32_t without_player;
        bool chosen;
    };
    // Type 0 is a player's character. It is left out of the sync while its player is there and
    // chosen once without_player is set; type 1 is chosen either way.
    const std::vector<character_case> cases = {
        {"its player moves it", 0, 0, false},
        {"its player left", 0, 1, true},
        {"no player's character", 1, 0, true},
    };
    // Far peers: the vehicle weighs 1 and an older object outranks it.
    diver().position = {1000.0, 0.0, 0.0};
    far().position = {1000.0, 0.0, 0.0};
    vx_mat4d at;
    c_object_record& walker = objects.create_character_record(at);
    objects.unindex_record(walker);
    objects.add_live(walker);
    for (const character_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        walker.char_type = c.char_type;
        walker.without_player = c.without_player;
        walker.last_sync_tick = 0;
        entry->last_sync_tick = 70;
        streaming.sync_countdown = 0;
        streaming.sync_one_state(context());
        // Read off the vehicle: the walker is 100 ticks old and outranks it when it takes part,
        // leaving the vehicle at 70. When the walker is left out the turn falls to the vehicle,
        // which then shows the current tick, 100.
        EXPECT_EQ(entry->last_sync_tick, c.chosen ? 70u : 100u);
    }
}

TEST_F(StreamingSync, NeverOnANonDedicatedAuthorityOrWithoutCandidates)
{
    baseline(diver());
    // The state differs from the baseline and the diver is near, so on a dedicated authority a
    // delta would be due. That leaves the dedicated flag as the reason for the silence.
    entry->vehicle->bodies.at(0)->motion.transform.set_translation({9.0, 9.0, 9.0});
    streaming_context local = context();
    local.dedicated = false;
    streaming.regroup_countdown = 5;
    streaming.update(local);
    EXPECT_EQ(entry->last_sync_tick, 0u);
    EXPECT_EQ(count_of(diver().types(), 44), 0u);

    // No remote peer: nothing is chosen.
    session.peers.erase(session.peers.begin() + 1, session.peers.end());
    streaming.sync_one_state(context());
    EXPECT_EQ(entry->last_sync_tick, 0u);
    // The minimum pause applies even when nothing could be chosen, so an empty server does not
    // search again on every tick.
    EXPECT_EQ(streaming.sync_countdown, 5);
}

} // namespace
