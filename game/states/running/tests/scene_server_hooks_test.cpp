// What the server's world gives a join snapshot: the characters bound to players, the objects,
// the component inventory; and what becomes of a character whose player left.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/root/vx_platform.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "settings/c_application_data.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events_41_86.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

// Gives each test a fresh server world with a fake peer list bound to it. Tests arrange the world
// directly through scene() and then check what the hooks report about it. Only the sleeping test
// also calls build and release; the others work on the world as constructed.
class SceneServerHooks : public ::testing::Test
{
protected:
    void SetUp() override { hooks.bind_peers(peers); }

    c_scene& scene() { return hooks.scene(); }

    // Shared with the hooks through bind_peers, so peers that a test adds or clears later are seen
    // by them without binding again.
    std::shared_ptr<fake_session> peers = std::make_shared<fake_session>();
    c_scene_server_hooks hooks;
};

TEST_F(SceneServerHooks, JoinerIsBoundToACharacterWhoseSnapshotNamesIt)
{
    peers->add(3, "Diver", 42);
    // Peer 3 has to be in the list before this call; the position returned is where the character
    // stands.
    const std::optional<vx_vec3d> position = hooks.attach_peer_character(3, {1.0, 8.0, -2.0});
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->y, 8.0);

    const std::optional<c_join_object> character = hooks.peer_character(3);
    ASSERT_TRUE(character.has_value());
    EXPECT_NE(character->object_id, 0u);
    c_object_record read;
    // Decodes the snapshot as a joiner would, which shows that the bytes carry the id and the
    // player's name and not just that some bytes exist.
    ASSERT_TRUE(read.read_binary_snapshot(
        std::span<const std::uint8_t>(character->snapshot.data(), character->snapshot.size())));
    EXPECT_TRUE(read.is_character());
    EXPECT_EQ(read.id, character->object_id);
    EXPECT_EQ(read.network_name.view(), "Diver");

    // Peer 4 was not added, so both the query and the attach come back empty instead of making a
    // character for nobody.
    EXPECT_FALSE(hooks.peer_character(4).has_value()) << "an unknown peer has no character";
    EXPECT_FALSE(hooks.attach_peer_character(4, {}).has_value());
}

TEST_F(SceneServerHooks, OnlyLiveObjectsThatAreNotRemovedAreSentToJoiners)
{
    // The references are used after further records are made, so the test relies on records
    // staying where they are.
    c_object_record& crate =
        scene().objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(2));
    c_object_record& gone =
        scene().objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(6));
    (void)scene().objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(2));
    scene().objects.add_live(crate);
    scene().objects.add_live(gone);
    // Marked after add_live, so it is still in the live list when the join objects are gathered
    // and has to be left out by its removed mark. The third record is left out because it was
    // never made live.
    gone.mark_removed();
    const vx_ring_array<c_join_object> objects = hooks.join_objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.at(0).object_id, crate.id);
    EXPECT_FALSE(objects.at(0).snapshot.empty());
}

TEST_F(SceneServerHooks, InventoryListsVariantZeroDefinitionsButUnlistedKinds)
{
    // The name identifies the case in the result, and listed states whether it should appear.
    struct definition_case
    {
        const char* name;
        std::uint32_t flags;
        std::uint8_t unlocked;
        bool listed;
    };
    const definition_case cases[] = {
        {"plain", 0, 1, true},           {"locked", 0, 0, true},           {"multi_parent", 0x40, 1, true},
        {"multi_child", 0x80, 1, false}, {"no_research", 0x800, 1, false}, {"hidden", 0x20000000, 1, false},
    };
    for (const definition_case& c : cases)
    {
        // all_definitions owns the definition; definitions, filled below, holds a plain pointer to
        // the same one. Both are filled so that the scene looks the same whichever list is read.
        auto& owned = scene().definitions.all_definitions.push_back(vx_make_owned<c_component_definition>());
        owned->file_name = vx_string(c.name);
        owned->flags = c.flags;
        owned->is_unlocked = c.unlocked;
        scene().definitions.definitions.push_back(owned.get());
    }
    std::vector<std::string> listed;
    for (const c_named_flag_entry& entry : hooks.join_inventory())
    {
        // The suffix shows the entry's flag, which follows is_unlocked: "locked" is still listed
        // but comes out as "locked-".
        listed.push_back(std::string(entry.name.view()) + (entry.flag ? "+" : "-"));
    }
    // Comparing whole vectors also checks the order, which is that of the definitions. Of the six
    // cases, flags 0x80, 0x800 and 0x20000000 drop out and 0x40 stays.
    EXPECT_EQ(listed, (std::vector<std::string>{"plain+", "locked-", "multi_parent+"}));
}

TEST_F(SceneServerHooks, DepartedCharacterIsKeptOrRemoved)
{
    c_object_record& kept = scene().objects.create_character_record(vx_mat4d{});
    // The second argument chooses despawning. With false the record stays and is marked as having
    // no player, even though it has no live object.
    hooks.settle_departed_character(kept, false);
    EXPECT_EQ(kept.without_player, 1u);
    EXPECT_FALSE(kept.is_removed);

    // Despawning takes only a character that exists; a stored record stays as it is.
    c_object_record& stored = scene().objects.create_character_record(vx_mat4d{});
    hooks.settle_departed_character(stored, true);
    EXPECT_EQ(stored.without_player, 0u);
    EXPECT_FALSE(stored.is_removed);

    c_object_record& live = scene().objects.create_character_record(vx_mat4d{});
    // Giving the record a live object is the one difference from the stored case above, and it is
    // what lets the removal happen.
    live.live_object = vx_make_owned<c_scene_object>();
    hooks.settle_departed_character(live, true);
    EXPECT_TRUE(live.is_removed);

    c_object_record& resting = scene().objects.create_character_record(vx_mat4d{});
    resting.live_object = vx_make_owned<c_scene_object>();
    hooks.settle_departed_character(resting, false);
    // The mark has to be on both the live object and its record.
    EXPECT_EQ(resting.live_object->without_player, 1u);
    EXPECT_EQ(resting.without_player, 1u);
}

// A character left where nobody else is near sleeps (no bodies) in the tick its player left, not up
// to a second later: the tiles under it unload once nobody is near, and awake it would fall through
// their ground meanwhile, to be found in the sea by its returning player.
TEST_F(SceneServerHooks, ACharacterLeftWithNobodyNearSleepsInTheTickItsPlayerLeft)
{
    vx_platform platform;
    c_resource_manager_deferred deferred;
    c_application_data application;
    // Attaching needs the built hooks here, because this test looks at the live object and its
    // capsule, not just at the record.
    hooks.build(&platform, deferred, application);
    peers->add(3, "Diver", 42);
    ASSERT_TRUE(hooks.attach_peer_character(3, {1.0, 8.0, -2.0}).has_value());
    // Taken while the peer is still listed; after the list is cleared find_peer could not lead to
    // the record.
    c_object_record* record = peers->find_peer(3)->character();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->live_object);
    // A check of the offline characters runs now: the next is due a second later.
    hooks.rest_offline_characters();

    // With the list empty there is nobody near the character, which is the condition for it to
    // sleep.
    peers->peers.clear();
    hooks.settle_departed_character(*record, false);
    // Comes straight after the check above, so the regular one-second check is not yet due. The
    // character can fall asleep here only because its departure was settled in between.
    hooks.rest_offline_characters();
    ASSERT_TRUE(record->live_object);
    EXPECT_TRUE(record->live_object->offline_asleep);
    const c_scene_object_character* character = record->live_object->as_character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->capsule_body, nullptr) << "asleep, it has no bodies to fall with";
    // The platform, the deferred resources and the application data are locals of this test and
    // end before the fixture's hooks do, so the hooks let go of them first.
    hooks.release();
}

TEST_F(SceneServerHooks, StatusPanelAndJoinSnapshotReadTheRunningClock)
{
    c_scene_tick_arguments arguments;
    // Publishes once so that the clock read next is a real starting point to compare with.
    hooks.publish_status();
    const c_scene_clock before = hooks.clock();
    const std::int32_t start_tick = scene().clock.tick;
    // Ten minutes of the dial in one world tick.
    arguments.network_tick = static_cast<std::uint64_t>(10 * scene().clock.minute_length());
    // The third value is the number of ticks the step covers: here the whole network_tick, in the
    // second step below 0x20.
    c_scene_tick_state state{arguments, {}, arguments.network_tick, false, true};
    scene().run_tick_step(5, state);
    // The panel sees the tick once it is published; the tick thread sees it at once.
    EXPECT_EQ(hooks.clock().minute, before.minute);
    // current_clock reads the world directly, while clock returns the copy made by the last
    // publish_status.
    EXPECT_NE(hooks.current_clock().minute, before.minute);
    hooks.publish_status();

    const c_scene_clock after = hooks.clock();
    const c_world_clock_time time = scene().clock.get_time();
    EXPECT_EQ(scene().clock.tick, start_tick + 10 * scene().clock.minute_length());
    EXPECT_NE(after.minute, before.minute);
    EXPECT_EQ(after.minute, time.minute);
    EXPECT_EQ(after.hour, time.hour);
    EXPECT_EQ(after.day, time.day);
    EXPECT_EQ(after.month, time.month);
    EXPECT_EQ(after.year, time.year);
    // The join snapshot's running counter is the game data's, which the tick keeps in step.
    EXPECT_EQ(hooks.game_data().weather, static_cast<std::uint32_t>(scene().clock.total_ticks));
    EXPECT_EQ(hooks.game_data().weather, arguments.network_tick);

    // A client adopts the server's count, which keeps running from there.
    hooks.set_clock_counter(0xfffffff0u);
    EXPECT_EQ(hooks.game_data().weather, 0xfffffff0u);
    // The end of the last step becomes the start of the next, so the two ticks differ by the 0x20
    // given to the state.
    arguments.reference_tick = arguments.network_tick;
    arguments.network_tick += 0x20;
    c_scene_tick_state next{arguments, {}, 0x20, false, true};
    scene().run_tick_step(5, next);
    // The count wraps at 32 bits: 0xfffffff0 + 0x20 is 0x100000010, of which 0x10 remains. It also
    // shows that the step adds to the adopted count and does not replace it with network_tick.
    EXPECT_EQ(hooks.game_data().weather, 0x10u);
}

TEST_F(SceneServerHooks, StatusPanelCountsLoadedAndUnloadedVehicles)
{
    // Four registry records, three of them loaded and ready, one still loading.
    vx_ring_array<vehicle_registry_record*> records;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        vehicle_registry_record& record = scene().vehicle_registry.add_record(vx_mat4d{});
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        vehicle_local_entry* entry = scene().vehicles.add_vehicle(arguments);
        ASSERT_NE(entry, nullptr);
        entry->state = i < 3 ? vehicle_state_ready : vehicle_state_loading;
        // The test links the record to its entry by hand, and so has to unlink it by hand when the
        // vehicle is removed below.
        record.entry = entry;
        records.push_back(&record);
    }
    // A record never loaded.
    (void)scene().vehicle_registry.add_record(vx_mat4d{});
    hooks.publish_status();
    EXPECT_EQ(hooks.counts().active_vehicles, 3u);
    // The inactive two are the record still loading and the fifth, which has no entry. Having an
    // entry is not enough to count as active.
    EXPECT_EQ(hooks.counts().inactive_vehicles, 2u);

    // One unloads: it leaves the container and its record keeps no entry.
    ASSERT_TRUE(scene().vehicles.remove_vehicle(records.at(1)->id, scene().physics));
    records.at(1)->entry = nullptr;
    EXPECT_EQ(hooks.counts().active_vehicles, 3u) << "the panel reads what was last published";
    hooks.publish_status();
    EXPECT_EQ(hooks.counts().active_vehicles, 2u);
    // The total stays at five because unloading keeps the registry record: it moves from the
    // active count to the inactive one.
    EXPECT_EQ(hooks.counts().inactive_vehicles, 3u);
}

TEST_F(SceneServerHooks, StatusPanelCountsSimulatingObjectsAgainstTheRest)
{
    // Five records: two live, one live on its way out, two stored.
    c_object_record* records[5]{};
    for (c_object_record*& record : records)
        record = &scene().objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(2));
    scene().objects.add_live(*records[0]);
    scene().objects.add_live(*records[1]);
    scene().objects.add_live(*records[2]);
    records[2]->mark_removed();
    hooks.publish_status();
    EXPECT_EQ(hooks.counts().active_objects, 2u);
    // The removed object counts with the two stored ones although it is still in the live list.
    EXPECT_EQ(hooks.counts().inactive_objects, 3u);

    // One is stored again: it stops simulating and counts as inactive.
    ASSERT_TRUE(scene().objects.remove_live(*records[0]));
    hooks.publish_status();
    EXPECT_EQ(hooks.counts().active_objects, 1u);
    EXPECT_EQ(hooks.counts().inactive_objects, 4u);
}

TEST_F(SceneServerHooks, ReceivedVehicleLoadsAndItsBodiesAreFound)
{
    c_server_to_client_event_add_vehicle add;
    add.vehicle_id = 12;
    add.transform.set_translation({0.0, 40.0, 0.0});
    ASSERT_NE(scene().vehicles.apply_add_vehicle(add), nullptr);
    // The vehicle has an entry but no loaded bodies yet, so asking for one gives nothing rather
    // than a transform at the entry's position.
    EXPECT_FALSE(hooks.vehicle_body_transform(12, 0).has_value());

    // The received text names the fixture block; the scene's library holds it beside its own.
    add_fixture_block(scene().definitions);
    c_network_message_server_to_client_set_vehicle_data data;
    data.vehicle_id = 12;
    vx_array<std::uint8_t> text;
    // The array is sized first because memcpy writes straight into its storage. The text is then
    // compressed, since vehicle data arrives in that form.
    text.set_count(static_cast<std::uint32_t>(vehicle_two_bodies.size()));
    std::memcpy(text.data(), vehicle_two_bodies.data(), vehicle_two_bodies.size());
    ASSERT_TRUE(byte_array_compress(text, data.vehicle_data));
    hooks.load_received_vehicle(data);
    vehicle_local_entry& entry = *scene().vehicles.get_entry(12);
    ASSERT_EQ(entry.state, vehicle_state_loading);
    // Loading runs as a task; waiting for it here makes the following steps independent of timing.
    entry.load_task->wait();
    scene().vehicles.request_vehicle_states(false, [](std::uint32_t) {});
    // Set on the container before the initial state is applied, and the finished vehicle is then
    // expected to carry this detail.
    scene().vehicles.set_vehicle_detail(2);
    ASSERT_TRUE(scene().vehicles.apply_initial_vehicle_state(12, {}, scene().physics));
    EXPECT_EQ(entry.vehicle->vehicle_detail, 2u);

    const std::optional<vx_mat4d> body = hooks.vehicle_body_transform(12, 1);
    ASSERT_TRUE(body.has_value());
    // The body sits 0.125 above the height of 40 given in the add event, so the result is a place
    // in the world and not one relative to the vehicle.
    EXPECT_DOUBLE_EQ(body->translation().y, 40.125);
    // The fixture has two bodies, numbered 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(hooks.vehicle_body_transform(12, 2).has_value());
    EXPECT_TRUE(scene().vehicles.remove_vehicle(12, scene().physics));
    EXPECT_FALSE(hooks.vehicle_body_transform(12, 1).has_value());
}

} // namespace

namespace
{

TEST_F(SceneServerHooks, JoinersGetTheRopeListsAClientReadsBackWaiting)
{
    for (rope_list* list : {&scene().ropes.inactive, &scene().ropes.active})
    {
        rope_record& rope = *list->push_back(vx_make_owned<rope_record>());
        rope.anchor_a.vehicle_id = 8;
        rope.anchor_b.vehicle_id = 9;
        // The type tells the ropes apart after the transfer: 2 for the inactive one, 1 for the
        // active one.
        rope.rope_type = list == &scene().ropes.active ? 1 : 2;
    }
    const c_join_environment environment = hooks.join_environment();
    ASSERT_FALSE(environment.rope_states.empty());

    c_scene_ropes client;
    vx_archive reading(e_archive_mode::binary, false);
    ASSERT_TRUE(reading.load_input(environment.rope_states));
    // Reads the server's bytes into an empty client. The overrun check then shows that the reader
    // did not ask for more than the server wrote.
    client.sync_rope_lists(reading, reading.root());
    EXPECT_FALSE(reading.overrun());
    // Both ropes arrive in the inactive list, the server's inactive one first and its active one
    // after it, so the client's own active list is not where to look for them.
    ASSERT_EQ(client.inactive.size(), 2u);
    EXPECT_EQ(client.inactive.at(0)->rope_type, 2u);
    EXPECT_EQ(client.inactive.at(1)->rope_type, 1u);
    EXPECT_EQ(client.inactive.at(1)->anchor_b.vehicle_id, 9u);
}

} // namespace
