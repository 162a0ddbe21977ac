/*
 * Checks which vehicles and objects streaming loads near the players and which it unloads again.
 * The tests place records and peers at chosen distances, run regroup or update on a context built
 * around the fixture's members, then read the record states and the loading and unloading groups.
 * A record under 1900 m from a player starts a load, its group's box with a 1 m margin pulls in
 * neighbours further out, and a loaded record leaves beyond a larger distance that depends on its
 * stored one. Stored load distances are squared metres. Tests that loop over cases empty the
 * containers after each pass, since the passes share one fixture.
 */
#include "world/scene/c_scene_streaming.h"

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"
#include "world/scene/vehicle_registry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Holds the context's parts as members, because the context is rebuilt for each call while
// records, groups and the tick count must last between calls. The helpers return references that
// tests go on using after adding more records, so the registries must not move records when they
// grow.
class SceneStreaming : public temp_user_folder
{
protected:
    // A record at x with the one-voxel box and its working file.
    vehicle_registry_record& record_at(double x, double z = 0.0)
    {
        vx_mat4d transform;
        transform.set_translation({x, 0.0, z});
        vehicle_registry_record& record = registry.add_record(transform);
        record.bounds = {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
        // A load needs this file: without it the record stays unloaded even beside a player.
        EXPECT_TRUE(write_user_file_compressed(lock, make_vehicle_file_path(record.id),
                                               vx_string(std::string_view(vehicle_one_block))));
        return record;
    }
    // A ready entry for the record, as a finished load leaves it.
    vehicle_local_entry& loaded(vehicle_registry_record& record, float stored)
    {
        vehicle_local_entry* entry = add_ready_vehicle(vehicles, record.id, record.transform.column3(3));
        EXPECT_NE(entry, nullptr);
        // Record and entry must agree before regroup runs: the record points at its entry and
        // load_state is 2, the same value a load started by regroup leaves.
        record.entry = entry;
        record.load_state = 2;
        record.stored_load_distance = stored;
        return *entry;
    }
    // Adds an observer on the x axis. Ids start at 1 because a peer with id 0 does not count as an
    // observer, even when it has a character.
    void player_at(double x)
    {
        streaming_peer peer;
        peer.peer_id = static_cast<std::uint16_t>(peers.size() + 1);
        peer.has_character = true;
        peer.position = {x, 0.0, 0.0};
        // Tiles are 1000 m wide and centred on their index, so 1499 m rounds to tile 1 and 1501 m
        // to tile 2.
        peer.tile_x = static_cast<std::int32_t>(std::lround(x / 1000.0));
        peers.push_back(peer);
    }
    // Builds a fresh context around the fixture's members with no physics scene and no rope
    // lookup. A test that needs ropes sets that field on its own copy before calling regroup.
    streaming_context context()
    {
        streaming_context with{peers, registry, vehicles, lock, nullptr, nullptr, nullptr, {}};
        with.definitions = &fixture_vehicles::definitions();
        with.objects = &objects;
        return with;
    }
    // A stored object record with a box of half size `half`, in the spatial index.
    c_object_record& object_at(double x, double half = 0.25,
                               e_dynamic_object_type type = dynamic_object_type_crate)
    {
        vx_mat4d transform;
        transform.set_translation({x, 0.0, 0.0});
        c_object_record& record = objects.create_object_record(transform, type);
        record.bounds = {{-half, -half, -half}, {half, half, half}};
        return record;
    }
    // A live object record, as a completed load leaves it.
    c_object_record& live_at(double x, float stored, e_dynamic_object_type type = dynamic_object_type_crate,
                             double half = 0.25)
    {
        c_object_record& record = object_at(x, half, type);
        // A live record must not stay in the spatial index, which holds the stored records that
        // can still be picked for loading.
        objects.unindex_record(record);
        objects.add_live(record);
        record.stored_load_distance = stored;
        return record;
    }
    void TearDown() override
    {
        // The objects are cleared while the physics scene still exists, and before the base class
        // tears down the user folder.
        objects.clear(physics);
        temp_user_folder::TearDown();
    }

    vx_fair_mutex lock;
    vehicle_registry registry;
    vx_physics_scene physics;
    c_vehicle_local_container vehicles{false};
    std::vector<streaming_peer> peers;
    c_scene_streaming streaming;
    c_object_registry objects;
};

// The distance at which a vehicle unloads grows with the one stored when it was loaded. Stored as
// 1800 m it survives at 2099 m and goes at 2101 m; stored as 2200 m it is still kept at 2250 m, so
// a vehicle pulled in far out by its group does not leave on the next regroup.
TEST_F(SceneStreaming, HysteresisOfLoadedVehicles)
{
    struct distance_case
    {
        const char* name;
        float stored;
        double distance;
        bool unloads;
    };
    const float grown_at_2200 = 2200.0f * 2200.0f;
    const std::vector<distance_case> cases = {
        {"joined by growth at 2200 m stays at 2250 m", grown_at_2200, 2250.0, false},
        {"joined by growth at 2200 m unloads beyond 2500 m", grown_at_2200, 2501.0, true},
        {"loaded under 1900 m stays at 2099 m", 1800.0f * 1800.0f, 2099.0, false},
        {"loaded under 1900 m unloads beyond 2100 m", 1800.0f * 1800.0f, 2101.0, true},
    };
    player_at(0.0);
    for (const distance_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry_record& record = record_at(c.distance);
        vehicle_local_entry& entry = loaded(record, c.stored);
        streaming.regroup(context());
        EXPECT_EQ(entry.state, c.unloads ? vehicle_state_unloading : vehicle_state_ready);
        EXPECT_EQ(streaming.unloading_groups.size(), c.unloads ? 1u : 0u);
        // Entries, records and groups point at one another, so all three are emptied before the
        // next case; the references record and entry are dead from here on.
        vehicles.remove_all(physics);
        registry.records.destroy();
        streaming.unloading_groups.destroy();
    }
}

TEST_F(SceneStreaming, WithoutObserversOnlyNoSleepRecordsLoadAndTheRestUnloads)
{
    // The id keeps its default and the peer stands for the host, which has a character but does
    // not observe. That is why the plain record 10 m from the origin stays unloaded while the
    // no-sleep one at 5000 m loads.
    streaming_peer server;
    server.has_character = true;
    peers.push_back(server);
    vehicle_registry_record& plain = record_at(10.0);
    vehicle_registry_record& no_sleep = record_at(5000.0);
    no_sleep.is_no_sleep = 1;
    vehicle_local_entry& near = loaded(record_at(20.0, 9000.0), 0.0f);
    EXPECT_EQ(streaming_nearest_observer_distance_sq(peers, vehicles, {}), FLT_MAX);

    streaming.regroup(context());
    EXPECT_EQ(plain.entry, nullptr);
    ASSERT_NE(no_sleep.entry, nullptr);
    EXPECT_EQ(no_sleep.load_state, 2);
    EXPECT_EQ(near.state, vehicle_state_unloading);
}

TEST_F(SceneStreaming, ObserverThatIsNotFiniteChangesNothing)
{
    // A NaN position must not count as a distance: the nearest distance stays FLT_MAX, as with no
    // observer at all. The regroup further down runs with both this peer and a valid one, so the
    // lost peer must not stop the record at 10 m from loading, and the record at infinity must
    // stay out.
    streaming_peer lost;
    lost.peer_id = 4;
    lost.has_character = true;
    lost.position = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    peers.push_back(lost);
    EXPECT_EQ(streaming_nearest_observer_distance_sq(peers, vehicles, {}), FLT_MAX);
    vehicle_registry_record& record = record_at(10.0);
    vx_mat4d broken;
    broken.set_translation({std::numeric_limits<double>::infinity(), 0.0, 0.0});
    vehicle_registry_record& far = registry.add_record(broken);
    player_at(0.0);
    streaming.regroup(context());
    EXPECT_NE(record.entry, nullptr);
    EXPECT_EQ(far.entry, nullptr);
}

TEST_F(SceneStreaming, StartedLoadClearsFirstSpawnForSeedsAndGrowth)
{
    player_at(0.0);
    vehicle_registry_record& seed = record_at(100.0);
    // The seed's box reaches to 2200 m; the second vehicle there only touches it.
    seed.bounds = {{-1.0, -1.0, -1.0}, {2100.0, 1.0, 1.0}};
    // Its box starts at 2200.5 m, inside the seed group's reach of 2200 m plus the 1 m margin, so
    // it joins although it is beyond 1900 m. Joining extends the group to 2202.5 m, still short of
    // the next vehicle's box at 2239.5 m.
    vehicle_registry_record& grown = record_at(2201.0);
    vehicle_registry_record& apart = record_at(2240.0);
    streaming.regroup(context());
    ASSERT_NE(seed.entry, nullptr);
    ASSERT_NE(grown.entry, nullptr);
    EXPECT_EQ(apart.entry, nullptr);
    EXPECT_EQ(seed.is_first_spawn, 0);
    EXPECT_EQ(grown.is_first_spawn, 0);
    // The distance is taken to the record's position and not to its box: 100 m squared gives
    // 10000. The joined vehicle stores its own 2201 m, not the seed's distance, which later sets
    // its unload limit.
    EXPECT_EQ(seed.stored_load_distance, 10000.0f);
    EXPECT_EQ(grown.stored_load_distance, 2201.0f * 2201.0f);
    ASSERT_EQ(streaming.loading_groups.size(), 1u);
    EXPECT_EQ(streaming.loading_groups.at(0)->vehicles.size(), 2u);
}

TEST_F(SceneStreaming, RecordWithoutWorkingFileStaysUnloaded)
{
    player_at(0.0);
    vehicle_registry_record& record = record_at(10.0);
    delete_user_path(lock, vx_string_concat_text(make_vehicle_file_path(record.id), ".bin"), false);
    streaming.regroup(context());
    EXPECT_EQ(record.entry, nullptr);
    // The flag is cleared only by a load that really started, so a failed attempt leaves the first
    // spawn still to come.
    EXPECT_EQ(record.is_first_spawn, 1);
    EXPECT_TRUE(streaming.loading_groups.empty());
}

TEST_F(SceneStreaming, RegroupOnTheFirstTickThenEverySixtyFirst)
{
    player_at(0.0);
    // The first update regroups at once, here over an empty registry. The record is added
    // afterwards so that the next 60 updates can prove they skip the regroup, and the one after
    // them loads it.
    streaming.update(context());
    vehicle_registry_record& record = record_at(10.0);
    for (int tick = 1; tick < 61; ++tick)
    {
        streaming.update(context());
        ASSERT_EQ(record.entry, nullptr) << tick;
    }
    streaming.update(context());
    EXPECT_NE(record.entry, nullptr);
}

// With the margin the groups span -1.5 to 1.5, 99 to 101 minus and plus another half metre, 0.5 to
// 3.5 and 2.5 to 5.5. The last does not touch the first directly and joins only through the third,
// so merging has to test against the grown box. The earlier group survives and takes the later
// vehicles in order.
TEST_F(SceneStreaming, MergeMovesLaterOverlappingGroupsInOrder)
{
    vehicle_registry_record& a = record_at(0.0);
    vehicle_registry_record& b = record_at(100.0);
    vehicle_registry_record& c = record_at(2.0);
    vehicle_registry_record& d = record_at(4.0);
    vx_ring_array<vx_owned_ptr<streaming_group>> groups;
    for (vehicle_registry_record* record : {&a, &b, &c, &d})
        groups.push_back(vx_make_owned<streaming_group>())->add_vehicle_record(*record);
    streaming_groups_merge_overlapping(groups);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups.at(0)->vehicles.size(), 3u);
    EXPECT_EQ(groups.at(0)->vehicles.at(1), &c);
    EXPECT_EQ(groups.at(0)->vehicles.at(2), &d);
    EXPECT_EQ(groups.at(1)->vehicles.at(0), &b);
    // A crate-sized gap of 1 m on each side still touches.
    EXPECT_EQ(groups.at(0)->bounds.max.x, 5.5);
}

TEST_F(SceneStreaming, UnloadGroupNearAPlayerGivesBackWhatStaysBelowTheForcedDistance)
{
    player_at(0.0);
    vehicle_registry_record& far = record_at(2600.0);
    // Stretches the box back to 1800 m, so the group as a whole lies within 1900 m of the player
    // although the vehicle itself is 2600 m away. The box also covers the vehicle at 2050 m, which
    // puts both into one unload group.
    far.bounds = {{-800.0, -0.5, -0.5}, {0.5, 0.5, 0.5}};
    vehicle_local_entry& far_entry = loaded(far, 0.0f);
    vehicle_registry_record& near = record_at(2050.0);
    vehicle_local_entry& near_entry = loaded(near, 0.0f);
    streaming.regroup(context());
    EXPECT_EQ(far_entry.state, vehicle_state_unloading);
    EXPECT_EQ(near_entry.state, vehicle_state_ready);
    // A vehicle given back stores 1.1 times its squared distance, here about 2150 m squared, which
    // keeps it from being picked again straight away. The comparison is exact, so the factors stay
    // in this order to round alike.
    EXPECT_EQ(near.stored_load_distance, 1.1f * 2050.0f * 2050.0f);
    ASSERT_EQ(streaming.unloading_groups.size(), 1u);
    ASSERT_EQ(streaming.unloading_groups.at(0)->vehicles.size(), 1u);
    EXPECT_EQ(streaming.unloading_groups.at(0)->vehicles.at(0), &far);
}

// A rope's box counts as part of its vehicle's group. It ends 1 m before the second vehicle's
// position, so 0.5 m before its box, which the margin bridges. At 1950 m the rope decides whether
// the second vehicle loads at all; at 1850 m both load anyway and it decides whether they share a
// group.
TEST_F(SceneStreaming, VehiclesJoinedByARopeGroupThroughTheRopesBounds)
{
    struct rope_case
    {
        const char* name;
        double second_x;
        bool with_rope;
        // Records loaded and groups made.
        std::uint32_t loaded;
        std::uint32_t groups;
    };
    const std::vector<rope_case> cases = {
        {"grown beyond the seed distance through the rope", 1950.0, true, 2, 1},
        {"beyond the seed distance without a rope", 1950.0, false, 1, 1},
        {"two seeds merged through the rope", 1850.0, true, 2, 1},
        {"two seeds apart without a rope", 1850.0, false, 2, 2},
    };
    player_at(0.0);
    for (const rope_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry_record& first = record_at(1800.0);
        vehicle_registry_record& second = record_at(c.second_x);
        const std::uint32_t first_id = first.id;
        streaming_context with = context();
        if (c.with_rope)
        {
            // One rope from the first vehicle to just short of the second one's box.
            with.ropes = [&](std::uint32_t id, vx_aabbd& box)
            {
                if (id != first_id)
                    return false;
                box = {{1800.0, -0.1, -0.1}, {c.second_x - 1.0, 0.1, 0.1}};
                return true;
            };
        }
        streaming.regroup(with);
        EXPECT_EQ((first.entry != nullptr ? 1u : 0u) + (second.entry != nullptr ? 1u : 0u), c.loaded);
        EXPECT_EQ(streaming.loading_groups.size(), c.groups);
        vehicles.remove_all(physics);
        registry.records.destroy();
        streaming.loading_groups.destroy();
    }
}

TEST_F(SceneStreaming, JoinedPeersWithCharactersLoadNearbyRecordsIntoTheContainer)
{
    fake_session session;
    c_object_record character;
    fake_peer& player = session.add(2, "Diver");
    player.record = &character;
    player.position = {1499.0, 3.0, -2501.0};
    fake_peer& server = session.add(0, "host");
    server.record = &character;
    fake_peer& lost = session.add(5, "Lost");
    lost.record = &character;
    lost.position = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    // Has not joined, so it is left out of the list; the host and the peer with the NaN position
    // stay in it, which makes three.
    session.add(6, "Loading").joined = false;

    peers = streaming_peers_of(session);
    ASSERT_EQ(peers.size(), 3u);
    EXPECT_EQ(peers[0].tile_x, 1);
    // -2501 m divided by 1000 rounds to -3, while -2499 m would give -2. The NaN position gets
    // tile 0 instead of being rounded.
    EXPECT_EQ(peers[0].tile_z, -3);
    EXPECT_TRUE(peers[0].has_character);
    EXPECT_EQ(peers[2].tile_x, 0);

    c_vehicle_local_container workers;
    vehicle_registry_record& near = record_at(1500.0, -2400.0);
    vehicle_registry_record& far = record_at(-1500.0);
    streaming.update({peers, registry, workers, lock, &physics, nullptr, nullptr, {}});
    ASSERT_NE(near.entry, nullptr);
    EXPECT_EQ(workers.get_entry(near.id), near.entry);
    // Loading, or already complete when the worker was quick.
    EXPECT_TRUE(near.entry->state == vehicle_state_loading || near.entry->state == vehicle_state_ready)
        << near.entry->state;
    // Already 2 while the entry may still be loading, so completion is read from the entry's state
    // and not from here.
    EXPECT_EQ(near.load_state, 2);
    EXPECT_EQ(far.entry, nullptr);
    // The local container is emptied while the physics scene handed to update still exists.
    workers.remove_all(physics);
}

// Objects follow the same distances as vehicles. The states seen here are 0 for stored, 1 for
// loading, 3 for unloading and 4 for live. A record leaves the spatial index when its load starts
// and the live list when its unload starts, so a loading record is in neither.
TEST_F(SceneStreaming, ObjectsLoadNearObserversAndUnloadWithHysteresis)
{
    player_at(0.0);
    c_object_record& near = object_at(1800.0);
    c_object_record& beyond = object_at(1950.0);
    c_object_record& leaving = live_at(2200.0, 1800.0f * 1800.0f);
    c_object_record& grown = live_at(2250.0, 2200.0f * 2200.0f);
    c_object_record& player_character = live_at(5000.0, 0.0f, dynamic_object_type_character);
    // A character with type 0 stays live at 5000 m, where the other character, left at its default
    // type, unloads.
    player_character.char_type = 0;
    c_object_record& stranger = live_at(5000.0, 0.0f, dynamic_object_type_character);

    streaming.regroup(context());
    EXPECT_EQ(near.state, 1);
    EXPECT_FALSE(objects.is_indexed(near));
    EXPECT_EQ(near.stored_load_distance, 1800.0f * 1800.0f);
    EXPECT_EQ(beyond.state, 0);
    EXPECT_TRUE(objects.is_indexed(beyond));
    EXPECT_EQ(leaving.state, 3);
    EXPECT_EQ(grown.state, 4);
    EXPECT_EQ(player_character.state, 4);
    EXPECT_EQ(stranger.state, 3);
    ASSERT_EQ(objects.live_records().size(), 2u);
    EXPECT_EQ(objects.live_records().at(0), &grown);
    EXPECT_EQ(objects.live_records().at(1), &player_character);
    ASSERT_EQ(streaming.loading_groups.size(), 1u);
    EXPECT_EQ(streaming.loading_groups.at(0)->objects.at(0), &near);
    // The two unloading records are about 2800 m apart, so they do not share a group.
    EXPECT_EQ(streaming.unloading_groups.size(), 2u);
}

TEST_F(SceneStreaming, CrateWithinAMetreJoinsTheVehiclesGroup)
{
    struct crate_case
    {
        const char* name;
        double vehicle_x;
        bool joins;
    };
    // The crate's box ends at 1899.25, its group's 1 m further; the vehicle's box starts 0.5 m
    // before its position and it is no seed (beyond 1900 m).
    const std::vector<crate_case> cases = {
        {"touching within the margin", 1900.7, true},
        {"just out of reach", 1900.8, false},
    };
    player_at(0.0);
    for (const crate_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_object_record& crate = object_at(1899.0);
        vehicle_registry_record& vehicle = record_at(c.vehicle_x);
        streaming.regroup(context());
        EXPECT_EQ(crate.state, 1);
        EXPECT_EQ(vehicle.entry != nullptr, c.joins);
        ASSERT_EQ(streaming.loading_groups.size(), 1u);
        EXPECT_EQ(streaming.loading_groups.at(0)->vehicles.size(), c.joins ? 1u : 0u);
        vehicles.remove_all(physics);
        registry.records.destroy();
        streaming.loading_groups.destroy();
        objects.clear(physics);
    }
}

TEST_F(SceneStreaming, UnloadGroupNearAPlayerRevivesItsObjects)
{
    player_at(0.0);
    // Its box reaches to 1850 m, so the player lies within 1900 m of the group.
    c_object_record& back = live_at(2150.0, 0.0f, dynamic_object_type_crate, 300.0);
    // Its box starts at 4449.75 m, far from the other's end at 2450 m, so it forms a group of its
    // own that no player is near.
    c_object_record& gone = live_at(2450.0 + 2000.0, 0.0f);
    streaming.regroup(context());
    EXPECT_EQ(back.state, 4);
    EXPECT_EQ(back.stored_load_distance, 1.1f * 2150.0f * 2150.0f);
    EXPECT_EQ(gone.state, 3);
    ASSERT_EQ(objects.live_records().size(), 1u);
    EXPECT_EQ(objects.live_records().at(0), &back);
    // The revived object was alone in its group, and that emptied group must not remain in the
    // list.
    ASSERT_EQ(streaming.unloading_groups.size(), 1u);
    EXPECT_EQ(streaming.unloading_groups.at(0)->objects.at(0), &gone);
}

TEST_F(SceneStreaming, RopeStoreGivesTheBoundsOfRopesJoiningTheVehicleToAnother)
{
    c_scene_ropes ropes;
    auto add = [&](std::uint32_t a, std::uint32_t b, double from, double to)
    {
        auto rope = vx_make_owned<rope_record>();
        rope->anchor_a.vehicle_id = a;
        rope->anchor_b.vehicle_id = b;
        rope->bounds = {{from, 0.0, 0.0}, {to, 1.0, 1.0}};
        ropes.active.push_back(std::move(rope));
    };
    add(1, 2, 0.0, 10.0);
    add(3, 1, -5.0, 2.0);
    // Both ends are on the same vehicle, so this rope links it to nothing and gives no bounds for
    // vehicle 4.
    add(4, 4, 100.0, 200.0);
    vx_aabbd box;
    ASSERT_TRUE(ropes.get_vehicle_link_bounds(box, 1));
    // The box is the union of both ropes, -5 to 2 and 0 to 10, and vehicle 1 is found whether it
    // is the first or the second anchor.
    EXPECT_EQ(box.min.x, -5.0);
    EXPECT_EQ(box.max.x, 10.0);
    EXPECT_FALSE(ropes.get_vehicle_link_bounds(box, 4));
    EXPECT_FALSE(ropes.get_vehicle_link_bounds(box, 0));

    ropes.inactive.push_back(vx_make_owned<rope_record>());
    ropes.inactive.at(0)->anchor_b.vehicle_id = 1;
    ropes.on_vehicle_removed(nullptr, nullptr, 1);
    // Removing vehicle 1 drops its ropes from the active and the inactive list, whichever end it
    // held; only the rope on vehicle 4 is left.
    EXPECT_EQ(ropes.active.size(), 1u);
    EXPECT_TRUE(ropes.inactive.empty());
}

} // namespace
