/*
 * Queues server-to-client world events on a rig, applies them and checks what the scene holds
 * afterwards: map lists, tiles, objects, fires, deposits, research and stores. A test adds events,
 * runs them with apply, then reads rig.scene or the render data pushed to the game side. One rig
 * keeps its scene between apply calls, so later steps build on what earlier ones left. Loops that
 * build the rig inside their body start each case from a new scene, while the rod test sends its
 * lengths one after another to the same live object. Some tests repeat the same events with the
 * authority flag on and off, because a client takes the sent world and the authority keeps its
 * own.
 */
#include "game/server_events/server_events_world.h"
#include "server/events/tests/event_application_rig.h"
#include "world/events/map_render_data.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Adds an authority switch to the shared rig, and a way to look at the last map event sent to the
// game side. It acts as a client unless the constructor is told otherwise.
class world_event_rig : public event_application_rig
{
public:
    explicit world_event_rig(bool authority = false) { state.is_authority = authority; }

    // The render data the last pushed map event carried (the queue is emptied).
    const map_render_data* pushed_render_data()
    {
        // This has to run before last_pushed is read, since it brings last_pushed up to date. The
        // raw pointer returned below belongs to that event, so a test reads it before asking for
        // the next one.
        pushed();
        if (!last_pushed)
            return nullptr;
        // The type id is compared before the cast because static_cast checks nothing itself. An
        // event of another type falls through to the null at the end.
        if (last_pushed->get_type() == c_event_logic_to_game_set_map_render_data::type_id)
            return static_cast<c_event_logic_to_game_set_map_render_data&>(*last_pushed).render_data.get();
        if (last_pushed->get_type() == c_event_logic_to_game_set_map_label_render_data::type_id)
            return static_cast<c_event_logic_to_game_set_map_label_render_data&>(*last_pushed)
                .render_data.get();
        return nullptr;
    }
};

// Makes a label whose first_value is the kind that decides about the icon. The fixed 9 in
// second_value comes out again as the label's value in the render data, which the label test
// checks.
map_label_record label(std::int32_t kind, const char* text)
{
    map_label_record record;
    record.position = {10.0, 0.0, 20.0};
    record.text = vx_string(text);
    record.first_value = kind;
    record.second_value = 9;
    return record;
}

// Sets just the tile coordinates; a test that needs labels pushes them onto the entry afterwards.
c_map_island_entry island(std::int32_t x, std::int32_t z)
{
    c_map_island_entry entry;
    entry.tile_x = x;
    entry.tile_z = z;
    return entry;
}

} // namespace

// Just a final ".xml" is cut before the suffix goes on: "a.b.xml" gives "a.b_instances.xml" with
// its inner dot kept. A name without the ending, such as "island12", leads to the same path as
// "island12.xml".
TEST(ServerWorldEvents, TheInstanceFileOfATileFile)
{
    struct row
    {
        const char* name;
        const char* path;
    };
    const row rows[] = {
        {"data/tiles/island12.xml", "data/tiles/island12_instances.xml"},
        {"data/tiles/island12", "data/tiles/island12_instances.xml"},
        {"data/tiles/a.b.xml", "data/tiles/a.b_instances.xml"},
        {"", "_instances.xml"},
    };
    for (const row& r : rows)
    {
        EXPECT_EQ(tile_instance_path(r.name).view(), r.path) << r.name;
    }
}

TEST(ServerWorldEvents, MapDataReplacesTheIslandsAndRevealsOnlyItsList)
{
    world_event_rig rig;
    // This cell is revealed beforehand so that the check below can tell clearing from adding: the
    // event's own list does not name (5, 5), so it must be hidden afterwards.
    rig.scene.map_lists.reveal(5, 5);
    // The second, identical round tells replacing from appending. Appending would leave four
    // islands where two are expected.
    for (int round = 0; round < 2; ++round)
    {
        auto& e = rig.add<c_server_to_client_event_initialise_map_data>();
        e.islands.push_back(island(1, 2));
        e.islands.push_back(island(-3, 4));
        e.revealed_tiles.push_back({1, 2});
        // Of the three cells sent, (500, 0) lies off the map and must not count. The next one,
        // (-128, 127), still lies inside, so the revealed count ends at two.
        e.revealed_tiles.push_back({500, 0});
        e.revealed_tiles.push_back({-128, 127});
        rig.apply();
    }
    const world_map_lists& map = rig.scene.map_lists;
    ASSERT_EQ(map.islands.size(), 2u);
    EXPECT_EQ(map.islands.at(1)->x, -3);
    EXPECT_FALSE(map.is_revealed(5, 5));
    EXPECT_TRUE(map.is_revealed(1, 2));
    EXPECT_TRUE(map.is_revealed(-128, 127));
    EXPECT_EQ(map.revealed_count(), 2u) << "a cell outside the map is ignored";
    EXPECT_NE(rig.pushed_render_data(), nullptr);
}

// Both events turn labels into icons by kind, but with different lower bounds. Kinds 1 and 14 get
// an icon either way, -1 and 15 get none, and kind 0 gets one through the map label event alone.
TEST(ServerWorldEvents, LabelIconsByKindThroughMapDataAndThroughMapLabels)
{
    struct row
    {
        std::int32_t kind;
        std::uint32_t icons_through_map_data;
        std::uint32_t icons_through_labels;
    };
    const row rows[] = {{-1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {14, 1, 1}, {15, 0, 0}};
    for (const row& r : rows)
    {
        world_event_rig rig;
        auto& data = rig.add<c_server_to_client_event_initialise_map_data>();
        data.islands.push_back(island(0, 0));
        data.islands.at(0).labels.push_back(label(r.kind, "harbour"));
        rig.apply();
        const map_render_data* from_data = rig.pushed_render_data();
        ASSERT_NE(from_data, nullptr);
        EXPECT_EQ(from_data->icons.size(), r.icons_through_map_data) << r.kind;
        // The label text is kept even for a kind that has no icon, so this count does not depend
        // on the row.
        EXPECT_EQ(from_data->labels.size(), 1u) << r.kind;
        if (r.icons_through_map_data > 0)
        {
            // The sprite is the kind plus 31, so kind 1 gives sprite 32 and kind 14 gives sprite
            // 45.
            EXPECT_EQ(from_data->icons.items.at(0).item.sprite, r.kind + 31);
        }

        rig.add<c_server_to_client_event_set_map_label>().labels.push_back(label(r.kind, "buoy"));
        rig.apply();
        const map_render_data* from_labels = rig.pushed_render_data();
        ASSERT_NE(from_labels, nullptr);
        EXPECT_EQ(from_labels->icons.size(), r.icons_through_labels) << r.kind;
        // One label and not two: the render data of this event holds its own "buoy" and not the
        // "harbour" that came with the map data on the same rig.
        ASSERT_EQ(from_labels->labels.size(), 1u);
        EXPECT_EQ(from_labels->labels.items.at(0).item.value, 9);
    }
}

// The four lists treat a repeated id differently: vehicles keep the first entry, objects and lines
// keep duplicates, and addon zones are overwritten in place.
TEST(ServerWorldEvents, MapListsKeepOneVehicleEntryAndRemoveEveryEntryOfAnId)
{
    world_event_rig rig;
    // Vehicle 7 is sent at x = 0 and then at x = 1. The second event must neither add an entry nor
    // move the first one, so x stays 0.
    for (int i = 0; i < 2; ++i)
    {
        auto& e = rig.add<c_server_to_client_event_add_map_vehicle>();
        e.vehicle_id = 7;
        e.position = {double(i), 0.0, 0.0};
    }
    // Ids 3, 4, 3 make three entries in each list. The single removal of id 3 below must take both
    // of its entries and leave just id 4; stopping at the first match would leave two.
    for (const std::uint32_t id : {3u, 4u, 3u})
    {
        rig.add<c_server_to_client_event_add_map_object>().value_f = id;
        auto& line = rig.add<c_server_to_client_event_add_map_line>();
        line.value_b = vx_x32::of(id);
    }
    rig.add<c_server_to_client_event_remove_map_object>().map_object_id = 3;
    rig.add<c_server_to_client_event_remove_map_line>().map_line_id = 3;
    // The same zone index comes twice with states 1 and 2. One entry remains and holds the later
    // state, the opposite of what a repeated vehicle does.
    for (const std::uint32_t state : {1u, 2u})
    {
        auto& zone = rig.add<c_server_to_client_event_update_map_addon_zone>();
        zone.zone_index = 12;
        zone.state = state;
    }
    rig.apply();
    const world_map_lists& map = rig.scene.map_lists;
    ASSERT_EQ(map.vehicles.size(), 1u);
    EXPECT_EQ(map.vehicles.at(0).target_position.x, 0.0) << "the first entry stays";
    ASSERT_EQ(map.objects.size(), 1u);
    EXPECT_EQ(map.objects.at(0).object_id, 4u);
    ASSERT_EQ(map.lines.size(), 1u);
    EXPECT_EQ(map.lines.at(0).line_id, 4u);
    ASSERT_EQ(map.addon_zones.size(), 1u);
    EXPECT_EQ(map.addon_zones.at(0).state, 2u);
}

TEST(ServerWorldEvents, MapObjectsAndLinesStopAtTheirLimitAndARemovalMakesRoom)
{
    world_event_rig rig;
    // Ids count up from 1, so when the first ones are kept the last entry's id equals the limit.
    // The loop is sized by object_limit but feeds lines too, so the line check needs line_limit to
    // be at most object_limit + 5.
    for (std::uint32_t id = 1; id <= world_map_lists::object_limit + 5; ++id)
    {
        rig.add<c_server_to_client_event_add_map_object>().value_f = id;
        rig.add<c_server_to_client_event_add_map_line>().value_b = vx_x32::of(id);
    }
    rig.apply();
    const world_map_lists& map = rig.scene.map_lists;
    ASSERT_EQ(map.objects.size(), world_map_lists::object_limit);
    ASSERT_EQ(map.lines.size(), world_map_lists::line_limit);
    EXPECT_EQ(map.objects.at(map.objects.size() - 1).object_id, world_map_lists::object_limit)
        << "the ones past the limit are dropped, the first ones stay";

    // The removal is queued ahead of the add because events apply in order. The other way round,
    // the add would meet a full list and be dropped.
    rig.add<c_server_to_client_event_remove_map_object>().map_object_id = 1;
    rig.add<c_server_to_client_event_add_map_object>().value_f = 99999;
    rig.apply();
    ASSERT_EQ(map.objects.size(), world_map_lists::object_limit);
    EXPECT_EQ(map.objects.at(map.objects.size() - 1).object_id, 99999u);
}

// Each row queues its events through add and inspects the scene through check, with one apply in
// between. The loop at the end prepares the same starting scene for every row.
TEST(ServerWorldEvents, DepositsResearchAndStoresTakeOnlyWhatTheyHold)
{
    struct row
    {
        const char* name;
        std::function<void(world_event_rig&)> add;
        std::function<void(world_event_rig&)> check;
    };
    const row rows[] = {
        {"a deposit below the count",
         [](world_event_rig& rig)
         {
             auto& e = rig.add<c_server_to_client_event_sync_mineral_deposit>();
             e.deposit_index = 1;
             e.value = 42;
         },
         [](world_event_rig& rig) { EXPECT_EQ(rig.scene.minerals.rocks.at(1).count, 42); }},
        {"a deposit at the count",
         [](world_event_rig& rig)
         {
             auto& e = rig.add<c_server_to_client_event_sync_mineral_deposit>();
             // The loop below adds two rocks, so index 2 is the first one out of range. Both rocks
             // are checked, to show that the value did not land on a neighbour.
             e.deposit_index = 2;
             e.value = 42;
         },
         [](world_event_rig& rig)
         {
             EXPECT_NE(rig.scene.minerals.rocks.at(0).count, 42);
             EXPECT_NE(rig.scene.minerals.rocks.at(1).count, 42);
         }},
        {"an empty research list",
         [](world_event_rig& rig) { rig.add<c_server_to_client_event_set_unlocked_research>(); },
         [](world_event_rig& rig) { EXPECT_EQ(rig.scene.game_data.unlocked_research.size(), 0u); }},
        {"a research list twice",
         [](world_event_rig& rig)
         {
             // Sending the list 3, 8 twice must leave two entries. Four would mean that the event
             // appends instead of replacing.
             for (int i = 0; i < 2; ++i)
             {
                 auto& e = rig.add<c_server_to_client_event_set_unlocked_research>();
                 e.items.push_back(3);
                 e.items.push_back(8);
             }
         },
         [](world_event_rig& rig)
         {
             ASSERT_EQ(rig.scene.game_data.unlocked_research.size(), 2u);
             EXPECT_EQ(rig.scene.game_data.unlocked_research.at(1), 8u);
         }},
        {"a workbench store",
         [](world_event_rig& rig)
         {
             auto& e = rig.add<c_server_to_client_event_update_workbench_inventory>();
             e.inventory_key = 77;
             e.value_a = 5;
             e.value_b = 6;
             e.value_c = 1.5f;
             // The NaN keeps capacity at 500 but does not hold back the two counts, which are
             // still stored as 5 and 6. The record for key 77 is there afterwards although the
             // test adds none itself.
             e.value_d = std::numeric_limits<float>::quiet_NaN();
         },
         [](world_event_rig& rig)
         {
             tile_inventory* record = tile_inventory_find(rig.scene.tiles.tile_inventories, 77);
             ASSERT_NE(record, nullptr);
             EXPECT_EQ(record->item_count, 5u);
             EXPECT_EQ(record->second_count, 6u);
             EXPECT_EQ(record->capacity, 500.0f) << "amounts that are not finite are not taken";
         }},
    };
    for (const row& r : rows)
    {
        world_event_rig rig;
        // The research list starts with one entry, so the empty-list row proves that the event
        // clears it and not merely that nothing was ever added.
        rig.scene.game_data.unlocked_research.push_back(1);
        rig.scene.minerals.add_rock(vx_mat4d(), 0);
        rig.scene.minerals.add_rock(vx_mat4d(), 0);
        r.add(rig);
        rig.apply();
        SCOPED_TRACE(r.name);
        r.check(rig);
    }
}

// The same add event makes tile (3, 4) on a client, while on the authority the lookup still finds
// nothing.
TEST(ServerWorldEvents, TileAndObjectEventsChangeNothingOnTheAuthority)
{
    for (const bool authority : {false, true})
    {
        world_event_rig rig(authority);
        auto& add = rig.add<c_server_to_client_event_add_tile>();
        add.tile_x = 3;
        add.tile_z = 4;
        rig.apply();
        EXPECT_EQ(rig.scene.tiles.find_tile(make_tile_key(3, 4)) != nullptr, !authority) << authority;
    }
}

TEST(ServerWorldEvents, ObjectEventsUpdateAndRemoveOnAClientOnly)
{
    // One detached record is written twice, at scale 2 for the spawn and at scale 3 for the
    // update. The two snapshots differ in that field alone, so the scale shows whether the update
    // was taken.
    c_object_record crate(7, vx_mat4d{}, dynamic_object_type_crate);
    crate.movable_scale = 2.0f;
    vx_array<std::uint8_t> spawn;
    ASSERT_TRUE(crate.write_binary_snapshot(spawn));
    crate.movable_scale = 3.0f;
    vx_array<std::uint8_t> update;
    ASSERT_TRUE(crate.write_binary_snapshot(update));

    for (const bool authority : {false, true})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        world_event_rig rig(authority);
        // The object store has its own authority flag beside the one in rig.state, so both are set
        // to the same side.
        rig.scene.objects.is_authority = authority;
        // The authority's own live record of the id, as its streaming made it.
        if (authority)
        {
            // Seven records are made so that id 7 exists: the lookup right after the loop is
            // dereferenced, which relies on ids being handed out upwards from 1.
            for (int i = 0; i < 7; ++i)
                rig.scene.objects.create_object_record(vx_mat4d{}, dynamic_object_type_crate).movable_scale =
                    2.0f;
            c_object_record& own = *rig.scene.objects.find_record(7);
            rig.scene.objects.unindex_record(own);
            rig.scene.objects.spawn_object(own);
        }
        auto& add = rig.add<c_server_to_client_event_add_object>();
        add.object_id = 7;
        add.object_data.assign_bytes(spawn);
        rig.apply();
        c_object_record* record = rig.scene.objects.find_record(7);
        ASSERT_NE(record, nullptr);
        // Both sides must show state 4 here. The client gets there through the add event, while
        // the authority's record was already spawned above.
        EXPECT_EQ(record->state, 4);

        auto& change = rig.add<c_server_to_client_event_update_object>();
        change.object_id = 7;
        change.update_data.assign_bytes(update);
        rig.apply();
        // The record pointer was taken before this apply, so the update has to change the record
        // in place. Scale 3 arrives on the client; the authority keeps its 2.
        EXPECT_EQ(record->movable_scale, authority ? 2.0f : 3.0f);

        rig.add<c_server_to_client_event_remove_object>().object_id = 7;
        rig.apply();
        // The record is looked up by id again because the client's old pointer no longer leads to
        // a live record after the removal.
        EXPECT_EQ(rig.scene.objects.find_record(7) != nullptr, authority);
    }
}

// The detached rod only writes snapshots; the rig's record, live object and rod state change
// through the events alone. The lengths go 3, 1, very long, then negative on the same live rod, so
// both shortening and growing are covered without a new spawn.
TEST(ServerWorldEvents, AClientsRodTakesTheLengthOfAWeldOrCut)
{
    c_object_record rod(7, vx_mat4d{}, dynamic_object_type_drill_rod);
    vx_array<std::uint8_t> spawn;
    ASSERT_TRUE(rod.write_binary_snapshot(spawn));
    world_event_rig rig;
    rig.scene.objects.is_authority = false;
    (void)rig.scene.physics.init_world();
    auto& add = rig.add<c_server_to_client_event_add_object>();
    add.object_id = 7;
    add.object_data.assign_bytes(spawn);
    rig.apply();
    c_object_record* record = rig.scene.objects.find_record(7);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->live_object && record->drill_rod_state);

    // The snapshot's length; what the live rod, its string and its record then hold. A length past
    // what a rod is made with reads as the longest.
    struct length_case
    {
        std::int32_t sent;
        std::int32_t kept;
        std::uint32_t live;
    };
    // A length of 1 << 20 is cut to the longest allowed, with separate constants for the record
    // and the live object. A negative length such as -4 ends at one segment, so a rod never drops
    // to zero length.
    for (const length_case& c :
         {length_case{3, 3, 3}, length_case{1, 1, 1},
          length_case{1 << 20, drill_rod_segments_max, movable_drill_segments_max}, length_case{-4, 1, 1}})
    {
        SCOPED_TRACE(c.sent);
        rod.drill_segments = c.sent;
        vx_array<std::uint8_t> update;
        ASSERT_TRUE(rod.write_binary_snapshot(update));
        auto& change = rig.add<c_server_to_client_event_update_object>();
        change.object_id = 7;
        change.update_data.assign_bytes(update);
        rig.apply();
        EXPECT_EQ(record->drill_segments, c.kept);
        EXPECT_EQ(record->drill_rod_state->segments, c.kept);
        // The upper end sits 5 per segment from the origin while the live size grows by 10 per
        // segment. Three segments therefore give an end at 15 and a size of 30, so the end lies at
        // half the length.
        EXPECT_NEAR(record->drill_rod_state->upper_end.z, 5.0 * c.kept, 1e-9);
        const c_scene_object_movable& live = *record->live_object->as_movable();
        EXPECT_EQ(live.segment_count, c.live);
        EXPECT_FLOAT_EQ(live.size.z, 10.0f * static_cast<float>(c.live));
    }
}

TEST(ServerWorldEvents, FireEventsReachTheLiveFireNodeOrTheRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What the node starts with; the event; what it holds after.
    struct fire_case
    {
        const char* name;
        float intensity;
        bool explosive;
        bool exploded;
        // Picks which of the three events is queued. The lit and magnitude fields below are read
        // just for events that carry them, so the explode rows leave them at false and 0.
        std::uint32_t event_type;
        bool lit;
        float magnitude;
        float intensity_after;
        float ignition_after;
        bool lit_after;
        bool exploded_after;
    };
    constexpr std::uint32_t lit_event = c_server_to_client_event_set_fire_lit::kind_id;
    constexpr std::uint32_t explode_event = c_server_to_client_event_set_fire_explode::kind_id;
    constexpr std::uint32_t magnitude_event = c_server_to_client_event_sync_fire_magnitude::kind_id;
    // Lighting lifts intensity 0.1 to 0.20005 but leaves 0.8 alone, and putting out zeroes both
    // intensity and ignition. A burst needs the explosive flag and takes the intensity to
    // explosion_size, here 4. A sent magnitude of 5 is cut to 1, and one that is not a number
    // discards the whole event, its lit flag included.
    const fire_case cases[] = {
        {"lit raises a small fire", 0.1f, false, false, lit_event, true, 0.0f, 0.20005f, 1.0f, true, false},
        {"lit keeps a large fire", 0.8f, false, false, lit_event, true, 0.0f, 0.8f, 1.0f, true, false},
        {"put out clears the burst", 0.8f, true, true, lit_event, false, 0.0f, 0.0f, 0.0f, false, false},
        {"no burst without the flag", 0.3f, false, false, explode_event, false, 0.0f, 0.3f, 0.5f, false,
         false},
        {"a burst", 0.3f, true, false, explode_event, false, 0.0f, 4.0f, 1.0f, true, false},
        {"magnitude then lit", 0.3f, false, false, magnitude_event, true, 0.7f, 0.7f, 1.0f, true, false},
        {"magnitude clamped", 0.3f, false, false, magnitude_event, true, 5.0f, 1.0f, 1.0f, true, false},
        {"magnitude not a number", 0.3f, false, false, magnitude_event, true, nan, 0.3f, 0.5f, false, false},
    };
    for (const fire_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world_event_rig rig;
        c_object_record& record =
            rig.scene.objects.create_object_record(vx_mat4d{}, dynamic_object_type_fire);
        rig.scene.objects.spawn_object(record);
        vx_shared_ptr<world_fire_node> node = rig.scene.layers.add_fire();
        // The events name a record id, so this link from the record's live object is what leads
        // them to the node. Without it they would change the record instead, as the next test
        // shows.
        record.live_object->fire_node = node;
        node->intensity = c.intensity;
        // Lighting sets ignition to 1 and putting out sets it to 0, so starting at 0.5 makes an
        // untouched node easy to tell from a changed one.
        node->ignition = 0.5f;
        node->ignited = false;
        node->explosive = c.explosive;
        node->exploded = c.exploded;
        node->explosion_size = 4.0f;
        // Each event is sent a second time for an id that has no record. It must be passed over
        // without touching the node that the first one changed.
        for (const std::uint32_t id : {record.id, record.id + 100})
        {
            if (c.event_type == lit_event)
            {
                auto& e = rig.add<c_server_to_client_event_set_fire_lit>();
                e.object_id = id;
                e.is_lit = c.lit;
            }
            else if (c.event_type == explode_event)
            {
                rig.add<c_server_to_client_event_set_fire_explode>().object_id = id;
            }
            else
            {
                auto& e = rig.add<c_server_to_client_event_sync_fire_magnitude>();
                e.object_id = id;
                e.magnitude = c.magnitude;
                e.is_lit = c.lit;
            }
        }
        rig.apply();
        EXPECT_FLOAT_EQ(node->intensity, c.intensity_after);
        EXPECT_EQ(node->ignition, c.ignition_after);
        EXPECT_EQ(node->ignited, c.lit_after);
        EXPECT_EQ(node->exploded, c.exploded_after);
    }
}

TEST(ServerWorldEvents, FireEventsForARecordWithoutANodeAreKeptInTheRecord)
{
    world_event_rig rig;
    // The record is never spawned here, so it has no live object to hold a node and the events
    // fall back on the record's own fields.
    c_object_record& record = rig.scene.objects.create_object_record(vx_mat4d{}, dynamic_object_type_fire);
    // Starts lit so that the event's is_lit = false makes a visible change.
    record.is_fire_lit = true;
    auto& magnitude = rig.add<c_server_to_client_event_sync_fire_magnitude>();
    magnitude.object_id = record.id;
    magnitude.magnitude = 3.0f;
    magnitude.is_lit = false;
    rig.apply();
    // The magnitude 3 is cut to 1, the same upper limit as for a live node.
    EXPECT_EQ(record.fire_magnitude, 1.0f);
    EXPECT_FALSE(record.is_fire_lit);
    auto& lit = rig.add<c_server_to_client_event_set_fire_lit>();
    lit.object_id = record.id;
    lit.is_lit = true;
    // The explode event follows the lit one in the same apply and must leave the record lit, with
    // its magnitude still at 1.
    rig.add<c_server_to_client_event_set_fire_explode>().object_id = record.id;
    rig.apply();
    EXPECT_TRUE(record.is_fire_lit);
    EXPECT_EQ(record.fire_magnitude, 1.0f);
}
