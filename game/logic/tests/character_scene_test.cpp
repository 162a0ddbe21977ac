// The character steps in-process over the real world container, its logic tick on the authority
// and a recording peer session: attachments to real vehicles, the vital state under the sea, and
// a follower walking a remote player's trail onto a raft.

#include "game/application/c_addon_notifications.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class recording_addons final : public c_addon_notifications_none
{
public:
    void playlists_on_character_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                    const vx_string&) override
    {
        heard.push_back("sit " + std::to_string(object_id) + " " + std::to_string(vehicle_id));
    }
    void playlists_on_character_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                      const vx_string&) override
    {
        heard.push_back("unsit " + std::to_string(object_id) + " " + std::to_string(vehicle_id));
    }

    std::vector<std::string> heard;
};

class CharacterSceneTest : public ::testing::Test
{
protected:
    CharacterSceneTest()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
        add_fixture_block(scene.definitions);
        world.links.addons = &addons;
        session.add(0, true);
        session.add(1);
        game_settings_difficulty() = c_difficulty_settings{};
        seat_definition.voxels.push_back(solid_voxel());
        handle_definition.voxels.push_back(solid_voxel());
    }
    ~CharacterSceneTest() override
    {
        // The physics scene owns the boxes; the bodies only point at them.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            entry->vehicle->wait_body_tasks();
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
                body->physics_object = nullptr;
        }
        game_settings_difficulty() = c_difficulty_settings{};
        network_roles_reset_for_tests();
    }

    static c_definition_voxel solid_voxel()
    {
        c_definition_voxel voxel;
        voxel.flags = 1;
        return voxel;
    }

    // A ready vehicle whose body 0 has a static physics box at the position.
    vehicle_local_entry& add_vehicle(std::uint32_t id, const vx_vec3d& position)
    {
        vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, id, position);
        c_scene_vehicle_body& body = *entry->vehicle->bodies.at(0);
        body.physics_object =
            scene.physics.create_box(position, vx_vec3(2.0f, 0.5f, 2.0f), 0.0f, 0, 0, false, false);
        scene.physics.execute_events();
        return *entry;
    }

    template <typename Component>
    Component& add_component(vehicle_local_entry& entry, c_component_definition& definition,
                             const vx_vec3i& voxel)
    {
        auto owned = std::make_unique<Component>();
        Component& component = *owned;
        component.set_definition(&definition);
        component.voxel_position = voxel;
        component.bind_ports();
        std::unique_ptr<c_scene_vehicle_component_base> base = std::move(owned);
        EXPECT_TRUE(entry.vehicle->bodies.at(0)->add_component(base));
        return component;
    }

    // A live character record; the first tick's listing binds its live character.
    c_object_record& spawn(std::int32_t char_type, const vx_vec3d& position)
    {
        vx_mat4d transform;
        transform.set_translation(position);
        c_object_record& record = scene.objects.create_character_record(transform);
        record.char_type = char_type;
        record.live_object = vx_make_owned<c_scene_object_character>(&record, position, char_type);
        record.live_object->transform = transform;
        scene.objects.add_live(record);
        record.state = 4;
        return record;
    }
    static c_scene_object_character& live(c_object_record& record)
    {
        return *record.live_object->as_character();
    }

    void tick(std::uint32_t ticks = 1)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            for (fake_peer& peer : session.peers)
                peer.events.destroy();
            ++session.tick;
            logic.tick(session, events, {});
            vx_owned_ptr<c_event_logic_to_game> event;
            while (events.pop(event))
            {
            }
        }
    }

    template <typename Event>
    std::uint32_t events_of(std::uint32_t peer) const
    {
        std::uint32_t count = 0;
        for (const auto& event : session.peers.at(peer).events)
            count += event->type_id == Event::kind_id ? 1 : 0;
        return count;
    }

    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    logic_to_game_queue events;
    recording_addons addons;
    c_game_logic logic{world, {true, true}};
    c_component_definition seat_definition = component_definition_builder(1).take();
    c_component_definition handle_definition = component_definition_builder(1).take();
};

TEST_F(CharacterSceneTest, SeatOnALoadingVehicleSeatsOnceItIsReady)
{
    vehicle_local_entry& entry = add_vehicle(6, {0.0, 10.0, 0.0});
    c_scene_vehicle_component_seat& seat =
        add_component<c_scene_vehicle_component_seat>(entry, seat_definition, {0, 1, 0});
    entry.state = vehicle_state_loaded;
    c_object_record& record = spawn(1, {0.0, 11.0, 0.0});
    record.attach_state.vehicle_seat = {6, 0, {0, 1, 0}, true};
    tick(3);
    EXPECT_FALSE(live(record).seat != nullptr);
    EXPECT_TRUE(addons.heard.empty());
    EXPECT_TRUE(record.attach_state.vehicle_seat.is_attached);
    entry.state = vehicle_state_ready;
    tick(3);
    EXPECT_TRUE(live(record).seat != nullptr);
    EXPECT_EQ(seat.seated_id, record.id);
    EXPECT_EQ(addons.heard, std::vector<std::string>{"sit " + std::to_string(record.id) + " 6"});

    // The record lets go: the character leaves, once.
    record.attach_state.vehicle_seat.is_attached = false;
    tick(2);
    EXPECT_FALSE(live(record).seat != nullptr);
    EXPECT_FALSE(seat.is_occupied());
}

TEST_F(CharacterSceneTest, MissingTargetsChangeNothingAndAreRetried)
{
    vehicle_local_entry& entry = add_vehicle(6, {0.0, 10.0, 0.0});
    add_component<c_scene_vehicle_component_seat>(entry, seat_definition, {0, 1, 0});
    c_object_record& record = spawn(1, {0.0, 11.0, 0.0});
    const std::vector<c_vehicle_attachment> missing = {
        {6, 5, {0, 1, 0}, true},  // body index out of range
        {6, 0, {3, 3, 3}, true},  // no component at the voxel
        {6, 0, {0, 0, 0}, true},  // a block, not a seat
        {77, 0, {0, 1, 0}, true}, // no such vehicle
    };
    for (const c_vehicle_attachment& place : missing)
    {
        record.attach_state.vehicle_seat = place;
        tick();
        EXPECT_FALSE(live(record).seat != nullptr);
        EXPECT_EQ(record.attach_state.vehicle_seat, place);
    }
    record.attach_state.vehicle_seat = {6, 0, {0, 1, 0}, true};
    tick();
    EXPECT_TRUE(live(record).seat != nullptr);
}

TEST_F(CharacterSceneTest, HoldsThrowsAndEjection)
{
    vehicle_local_entry& first = add_vehicle(6, {0.0, 10.0, 0.0});
    add_component<c_scene_vehicle_component_handle>(first, handle_definition, {0, 1, 0});
    vehicle_local_entry& second = add_vehicle(7, {20.0, 10.0, 0.0});
    add_component<c_scene_vehicle_component_seat>(second, seat_definition, {0, 1, 0});
    c_object_record& record = spawn(1, {0.0, 11.0, 0.0});
    record.attach_state.vehicle_handle_left = {6, 0, {0, 1, 0}, true};
    tick();
    ASSERT_TRUE(live(record).held_handle(0) != nullptr);

    // Hold 1 takes the handle hold 0 has: hold 0 lets go.
    record.attach_state.vehicle_handle_right = {6, 0, {0, 1, 0}, true};
    tick();
    EXPECT_TRUE(live(record).held_handle(1) != nullptr);
    EXPECT_FALSE(live(record).held_handle(0) != nullptr);
    EXPECT_FALSE(record.attach_state.vehicle_handle_left.is_attached);

    // Sitting down on vehicle 7 lets go of the handle on vehicle 6; ejecting 7 frees the seat.
    record.attach_state.vehicle_seat = {7, 0, {0, 1, 0}, true};
    tick();
    ASSERT_TRUE(live(record).seat != nullptr);
    EXPECT_FALSE(live(record).held_handle(1) != nullptr);
    EXPECT_FALSE(record.attach_state.vehicle_handle_right.is_attached);
    // A vehicle it has nothing on leaves it alone.
    logic.eject_characters_from_vehicle(6);
    EXPECT_TRUE(live(record).seat != nullptr);
    logic.eject_characters_from_vehicle(7);
    EXPECT_FALSE(live(record).seat != nullptr);
    EXPECT_FALSE(record.attach_state.vehicle_seat.is_attached);

    // A thrown carry keeps its pointer until the throw ends.
    c_object_record& crate = scene.objects.create_object_record(vx_mat4d{}, dynamic_object_type_crate);
    crate.live_object = vx_make_owned<c_scene_object>();
    record.attach_state.carrying_object = {crate.id, true};
    tick();
    ASSERT_EQ(live(record).logic_state.carried_object_id, crate.id);
    live(record).is_throwing = true;
    record.attach_state.carrying_object.is_attached = false;
    tick();
    EXPECT_EQ(live(record).logic_state.carried_object_id, crate.id);
    live(record).is_throwing = false;
    tick();
    EXPECT_EQ(live(record).logic_state.carried_object_id, 0u);
}

// Carrying a seated character takes it out of its seat first; ejecting a vehicle frees the hands
// that hold its handle.
TEST_F(CharacterSceneTest, ACarriedCharacterLeavesItsSeatAndAnEjectFreesTheHandle)
{
    vehicle_local_entry& barge = add_vehicle(7, {20.0, 10.0, 0.0});
    c_scene_vehicle_component_seat& seat =
        add_component<c_scene_vehicle_component_seat>(barge, seat_definition, {0, 1, 0});
    c_scene_vehicle_component_handle& handle =
        add_component<c_scene_vehicle_component_handle>(barge, handle_definition, {1, 1, 0});
    c_object_record& carrier = spawn(1, {18.0, 11.0, 0.0});
    c_object_record& sitter = spawn(1, {20.0, 11.0, 0.0});
    c_object_record& holder = spawn(1, {21.0, 11.0, 0.0});
    sitter.attach_state.vehicle_seat = {7, 0, {0, 1, 0}, true};
    holder.attach_state.vehicle_handle_left = {7, 0, {1, 1, 0}, true};
    tick();
    ASSERT_NE(live(sitter).seat, nullptr);
    ASSERT_EQ(live(holder).held_handle(0), &handle);

    logic.character_events().apply_attach_character_to_character(events, carrier.id, sitter.id);
    EXPECT_EQ(live(sitter).seat, nullptr);
    EXPECT_FALSE(seat.is_occupied());
    EXPECT_FALSE(sitter.attach_state.vehicle_seat.is_attached);
    EXPECT_EQ(live(sitter).attach_mode, e_character_attach_mode::attach_carried);
    EXPECT_EQ(carrier.attach_state.carrying_object.scene_object_id, sitter.id);
    EXPECT_TRUE(carrier.attach_state.carrying_object.is_attached);

    logic.eject_characters_from_vehicle(7);
    EXPECT_EQ(live(holder).held_handle(0), nullptr);
    EXPECT_FALSE(holder.attach_state.vehicle_handle_left.is_attached);
    EXPECT_TRUE(handle.holders.empty());
    // The carry has nothing to do with the vehicle.
    EXPECT_TRUE(carrier.attach_state.carrying_object.is_attached);
}

// An AI character made live 70 m under the sea with "npc_damage" on.
TEST_F(CharacterSceneTest, DeepWaterTakesAnAiCharacterDownOnce)
{
    game_settings_difficulty().npc_damage = true;
    c_object_record& record = spawn(1, {0.0, -70.0 - c_scene_object_character::eye_height, 0.0});
    tick();
    live(record).submersion = 1.0f;
    tick(59);
    // Its first second alive takes nothing.
    EXPECT_EQ(record.pseudo_health, 100.0f);
    EXPECT_EQ(events_of<c_server_to_client_event_sync_character_health>(1), 0u);
    std::uint32_t syncs = 0;
    std::uint32_t changes = 0;
    for (int i = 0; i < 60; ++i)
    {
        const float before = record.pseudo_health;
        tick();
        changes += record.pseudo_health != before ? 1 : 0;
        syncs += events_of<c_server_to_client_event_sync_character_health>(1);
        EXPECT_EQ(events_of<c_server_to_client_event_sync_character_health>(0),
                  events_of<c_server_to_client_event_sync_character_health>(1));
    }
    EXPECT_NEAR(record.pseudo_health, 90.0f, 0.2f);
    EXPECT_NEAR(record.pseudo_oxygen, 90.0f, 0.2f);
    EXPECT_EQ(changes, 60u);
    EXPECT_EQ(syncs, changes);

    std::uint32_t deaths = 0;
    for (int i = 0; i < 700; ++i)
    {
        tick();
        deaths += events_of<c_server_to_client_event_kill_character>(1);
    }
    EXPECT_EQ(record.pseudo_health, 0.0f);
    EXPECT_EQ(deaths, 1u);
    EXPECT_EQ(live(record).ragdoll_started, 1);
    const std::int32_t timer = record.pseudo_incapacitated_ticks;
    EXPECT_LT(timer, 36000);
    tick(10);
    EXPECT_LT(record.pseudo_incapacitated_ticks, timer);
}

// A follower walks behind a remote player along its trail onto a raft, moves with the raft's
// points, and gives up once the player teleports more than 8 m away.
TEST_F(CharacterSceneTest, FollowerWalksTheTrailOntoARaft)
{
    vehicle_local_entry& raft = add_vehicle(9, {30.0, 0.5, 0.0});
    c_object_record& player_record = spawn(0, {0.0, 0.0, 0.0});
    c_object_record& follower_record = spawn(1, {-2.0, 0.0, 0.0});
    tick();
    c_scene_object_character& player = live(player_record);
    c_scene_object_character& follower = live(follower_record);
    player.logic_state.follower_id = follower.logic_state.object_id;
    follower.logic_state.leader_id = player.logic_state.object_id;
    follower.attach_mode = e_character_attach_mode::attach_following;

    // The player walks 3 m/s along x onto the raft (top at y = 1) as its network poses say.
    vx_vec3d at = player.position();
    const auto walk_to = [&](const vx_vec3d& to, std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            const vx_vec3d next = at + (to - at) * (1.0 / static_cast<double>(ticks - i));
            player.replicated_position_previous.position = at;
            player.replicated_position.position = next;
            player.interpolation_step = 0;
            player.interpolation_ticks = 1;
            // On the raft it stands on body 0 of vehicle 9.
            player.logic_state.ground_vehicle_id = next.x >= 28.0 ? 9 : 0;
            at = next;
            tick();
        }
    };
    walk_to({27.9, 0.0, 0.0}, 560);
    walk_to({30.0, 1.0, 0.0}, 40);
    tick(240);
    EXPECT_FALSE(follower.logic_state.is_lost);
    EXPECT_EQ(follower.logic_state.leader_id, player.logic_state.object_id);
    EXPECT_LT(follower.position().distance(player.position()), 3.0);
    EXPECT_GT(follower.position().x, 26.0);

    // The raft drifts 4 m along z with both on it; the follower keeps to the moving points.
    vx_physics_scene_object& hull = *raft.vehicle->bodies.at(0)->physics_object;
    for (int i = 1; i <= 80; ++i)
    {
        hull.transform.set_translation({30.0, 0.5, 0.05 * i});
        player.replicated_position_previous = {{0.0, 0.5, 0.0}, 9, 0};
        player.replicated_position = player.replicated_position_previous;
        tick();
    }
    EXPECT_NEAR(player.position().z, 4.0, 1e-6);
    EXPECT_GT(follower.position().z, 1.0);
    EXPECT_FALSE(follower.logic_state.is_lost);

    // The player teleports 50 m away.
    player.logic_state.ground_vehicle_id = 0;
    player.replicated_position_previous = {{80.0, 0.0, 0.0}, 0, 0};
    player.replicated_position = player.replicated_position_previous;
    tick(300);
    EXPECT_EQ(follower.logic_state.leader_id, 0u);
    EXPECT_EQ(follower.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(player.logic_state.follower_id, 0u);
}

// The authority's proxy of a player's character stands where its player's newest claim puts it,
// through the physics read-back, on land and on a vehicle body; a claim it has taken once does not
// move it again.
TEST_F(CharacterSceneTest, APlayersProxyStandsWhereItsClaimsPutIt)
{
    add_vehicle(9, {30.0, 0.5, 0.0});
    c_object_record& record = spawn(0, {0.0, 5.0, 0.0});
    c_scene_object_character& proxy = live(record);
    proxy.replicated_position = proxy.replicated_position_previous = {{0.0, 5.0, 0.0}, 0, 0};
    proxy.create_physics(scene.physics, true);
    fake_peer& peer = session.peers.at(1);
    peer.character = &record;
    peer.position = {40.0, 0.0, 0.0};
    tick(3);
    EXPECT_EQ(proxy.position(), vx_vec3d(0.0, 5.0, 0.0));

    const auto expect_at = [&](const vx_vec3d& at)
    {
        EXPECT_LT(proxy.position().distance(at), 1e-9);
        ASSERT_NE(proxy.capsule_body, nullptr);
        EXPECT_LT(proxy.capsule_body->transform.translation().distance(at), 1e-9);
        EXPECT_LT(record.transform.translation().distance(at), 1e-9);
    };
    peer.position = {3.0, 5.5, -2.0};
    peer.claims = 1;
    tick(3);
    expect_at(peer.position);

    peer.is_riding = true;
    peer.riding = {9, 0, {0.5, 1.5, 0.0}};
    peer.claims = 2;
    tick(3);
    expect_at({30.5, 2.0, 0.0});

    // The server places it elsewhere; the claim already taken does not pull it back.
    proxy.replicated_position = proxy.replicated_position_previous = {{-10.0, 3.0, 0.0}, 0, 0};
    tick(3);
    expect_at({-10.0, 3.0, 0.0});
}

// A character the server moves takes its bodies along: the physics read-back keeps it there.
TEST_F(CharacterSceneTest, AMovedCharacterStaysWhereTheServerPutIt)
{
    c_object_record& record = spawn(1, {0.0, 5.0, 0.0});
    c_scene_object_character& character = live(record);
    character.create_physics(scene.physics, false);
    tick(2);
    const vx_vec3d to(12.0, 40.0, -7.0);
    logic.apply_teleport_dynamic_object(events, record.id, to, 0);
    tick(3);
    ASSERT_NE(character.capsule_body, nullptr);
    // Falling from there, never back where it was.
    EXPECT_LT(std::abs(character.position().x - 12.0), 0.01);
    EXPECT_GT(character.position().y, 39.0);
    EXPECT_LT(character.capsule_body->transform.translation().distance(character.position()), 1e-9);
}

} // namespace
