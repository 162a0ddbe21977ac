// The character and player events: replicated inputs, poses and animation on live characters,
// player spawns, the state changes that follow travel, and the hand-over to the logic's appliers
// with the events' fields in the places the appliers take them.

#include "server/events/tests/event_application_rig.h"

#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/tests/clip_mesh.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// Runs replicated character and player events through event_application_rig and checks what they
// change: live characters, their records, the player list, the requested game state and the events
// pushed to the game. A test fills the events that add() returns, runs the queue with apply() and
// then reads the results; the order of adding matters, as the transform tests show. player_rig
// covers the common case of one listed player tied to a character, while other tests set up the
// network and records by hand. The tables build a new rig for each case, so no state passes from
// one case to the next.
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
// The two ids must differ, because several events act differently when their peer is the local
// one. Tests that need a further peer use 5 or 9.
constexpr std::uint16_t remote_peer = 3;
constexpr std::uint16_t local_peer = 2;

// A rig whose player `peer_id` is listed and bound to a live character (or only to its record).
struct player_rig
{
    explicit player_rig(std::uint16_t peer_id, bool live = true, bool local = false)
        : character(rig.characters.add_character(0, peer_id, local))
    {
        // The rig plays an ordinary client. Its local id is local_peer whatever peer_id is, so
        // player_rig(remote_peer) stands for somebody else's character seen from this client.
        rig.state.is_authority = false;
        rig.state.is_dedicated_server = false;
        rig.network.set_local_peer_id(local_peer);
        // The player list stores a pointer to this record, so events that name a peer reach the
        // same record that record() returns.
        c_object_record& record = rig.characters.record_of(character);
        rig.network.add_player(peer_id, "Diver", false, false, false).character = &record;
        if (!live)
        {
            // The player stays listed and keeps its record, but the record has no live object, so
            // an event for this peer has to take the path for characters that are not live.
            record.live_object.destroy();
        }
    }
    c_object_record& record() { return rig.characters.record_of(character); }

    // Must stay declared before character: members are initialised in declaration order, and the
    // initialiser of character calls into rig.
    event_application_rig rig;
    c_scene_object_character& character;
};

c_character_input_state sample_input()
{
    c_character_input_state input;
    // The end bytes of the two words differ, so a swap of words or of byte order shows up in the
    // checks of bytes 0 and 15.
    input.buttons = {0x0102030405060708ull, 0x1112131415161718ull};
    // Gives 0.5, 1.5 and so on up to 7.5. No two axes are equal, so a shifted index is noticed.
    for (std::size_t i = 0; i < input.axes.size(); ++i)
        input.axes[i] = 0.5f + static_cast<float>(i);
    input.move = {0.25f, -0.75f};
    input.look = {1.5f, -0.5f};
    input.mode = true;
    input.buttons_changed = true;
    // Bits 0 and 7 are set, the two ends of the byte, and the value should arrive unchanged as the
    // second of the change flags.
    input.axes_changed = 0x81;
    return input;
}

TEST(ServerCharacterEvents, SetInputReachesTheCharacterUnlessTheLocalClientKeepsItsOwn)
{
    struct input_case
    {
        const char* name;
        std::uint16_t peer_id;
        bool live;
        // Gives the local character a controller reference.
        bool controlled;
        c_character_input_state input;
        // False limits the checks to the axes and the look, which must then still be zero; true
        // also checks buttons, movement, mode and change flags.
        bool copied;
        std::array<float, 8> axes;
        std::array<float, 2> look;
    };
    const c_character_input_state plain = sample_input();
    c_character_input_state broken = plain;
    // One axis and one look value are spoiled, and the rest must come through. This shows that
    // cleaning works value by value: axis 3 turns from 3.5 into 0 while axis 4 stays 4.5.
    broken.axes[3] = not_a_number;
    broken.look.x = std::numeric_limits<float>::infinity();
    const std::array<float, 8> plain_axes = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f};
    const std::array<float, 8> broken_axes = {0.5f, 1.5f, 2.5f, 0.0f, 4.5f, 5.5f, 6.5f, 7.5f};
    // The middle two rows differ in the controller reference alone. Without it the local
    // character's input stays at zero, and with it the event is copied as it is for a remote
    // player.
    const std::vector<input_case> cases = {
        {"a remote player", remote_peer, true, false, plain, true, plain_axes, {1.5f, -0.5f}},
        {"the local player without a controller", local_peer, true, false, plain, false, {}, {0.0f, 0.0f}},
        {"the local player with a controller",
         local_peer,
         true,
         true,
         plain,
         true,
         plain_axes,
         {1.5f, -0.5f}},
        {"values that are not finite become 0",
         remote_peer,
         true,
         false,
         broken,
         true,
         broken_axes,
         {0.0f, -0.5f}},
    };
    for (const input_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The third argument marks the character itself as local, to agree with the peer id the
        // network knows as local.
        player_rig player(c.peer_id, c.live, c.peer_id == local_peer);
        player.character.logic_state.has_input_controller = c.controlled;
        auto& event = player.rig.add<c_server_to_client_event_set_input>();
        event.peer_id = c.peer_id;
        event.input = c.input;
        player.rig.apply();
        const character_input_record& input = player.character.logic_state.input;
        EXPECT_EQ(input.axes, c.axes);
        EXPECT_EQ(player.character.logic_state.look_yaw, c.look[0]);
        EXPECT_EQ(player.character.logic_state.look_pitch, c.look[1]);
        if (c.copied)
        {
            // The words are stored low byte first: 0x0102030405060708 puts 0x08 into byte 0, and
            // the top byte of the second word, 0x11, ends up in byte 15.
            EXPECT_EQ(input.buttons[0], 0x08);
            EXPECT_EQ(input.buttons[15], 0x11);
            // The record keeps movement and look together in one array of four. Using c.look here
            // makes the broken case expect 0 in the third place, where the infinite value was.
            EXPECT_EQ(input.move, (std::array<float, 4>{0.25f, -0.75f, c.look[0], c.look[1]}));
            EXPECT_EQ(input.mode, 1);
            // The first byte is buttons_changed as 1 and the second is axes_changed; the last two
            // stay 0.
            EXPECT_EQ(input.change_flags, (std::array<std::uint8_t, 4>{1, 0x81, 0, 0}));
        }
    }
}

TEST(ServerCharacterEvents, InputOfACharacterThatIsNotLiveGoesToItsRecord)
{
    player_rig player(remote_peer, false);
    auto& event = player.rig.add<c_server_to_client_event_set_input>();
    event.peer_id = remote_peer;
    event.input = sample_input();
    // Peer 9 is not in the player list. Its look values of 9 would replace 1.5 and -0.5 in the
    // record below if the event went to the wrong player.
    auto& move = player.rig.add<c_server_to_client_event_set_input_move>();
    move.peer_id = 9;
    move.move = {1.0f, 1.0f, 9.0f, 9.0f};
    player.rig.apply();
    // For a character that is not live, the look part of the input is kept as the record's
    // orientation.
    EXPECT_EQ(player.record().char_orientation.x, 1.5f);
    EXPECT_EQ(player.record().char_orientation.y, -0.5f);
    // The live-side input must stay at zero: the event may not write to a character its record no
    // longer holds.
    EXPECT_EQ(player.character.logic_state.input.axes[0], 0.0f);
}

TEST(ServerCharacterEvents, ButtonsAxesAndMovementEachChangeTheirOwnPart)
{
    struct part_case
    {
        const char* name;
        // Queues the event of the case. The case runner calls apply() between this and check, so
        // check sees the finished result.
        std::function<void(event_application_rig&)> add;
        std::function<void(player_rig&)> check;
    };
    const std::vector<part_case> cases = {
        {"buttons",
         [](auto& rig)
         {
             // The word template is needed because rig is an auto parameter: its type is
             // dependent, and without the word the < after add would be read as a comparison.
             auto& e = rig.template add<c_server_to_client_event_set_input_buttons>();
             e.peer_id = remote_peer;
             // Bit 56 is the lowest bit of the word's top byte. In the second word that is byte 8
             // + 56 / 8 = 15, which should then read 0x01.
             e.buttons = {0xFFull, 0x1ull << 56};
         },
         [](player_rig& p)
         {
             EXPECT_EQ(p.character.logic_state.input.buttons[0], 0xFF);
             EXPECT_EQ(p.character.logic_state.input.buttons[15], 0x01);
             // A buttons event must leave the axes alone.
             EXPECT_EQ(p.character.logic_state.input.axes, (std::array<float, 8>{}));
         }},
        {"axis 7",
         [](auto& rig)
         {
             auto& e = rig.template add<c_server_to_client_event_set_input_axis>();
             e.peer_id = remote_peer;
             // The last valid index, since there are eight axes.
             e.axis_index = 7;
             e.value = 0.5f;
         },
         [](player_rig& p) { EXPECT_EQ(p.character.logic_state.input.axes[7], 0.5f); }},
        {"axis 8 changes nothing",
         [](auto& rig)
         {
             auto& e = rig.template add<c_server_to_client_event_set_input_axis>();
             e.peer_id = remote_peer;
             // One past the last axis. The index has to be rejected before it is used, or the
             // write would land outside the array.
             e.axis_index = 8;
             e.value = 0.5f;
         },
         [](player_rig& p) { EXPECT_EQ(p.character.logic_state.input.axes, (std::array<float, 8>{})); }},
        {"an axis that is not finite becomes 0",
         [](auto& rig)
         {
             auto& e = rig.template add<c_server_to_client_event_set_input_axis>();
             e.peer_id = remote_peer;
             e.axis_index = 2;
             e.value = not_a_number;
         },
         [](player_rig& p) { EXPECT_EQ(p.character.logic_state.input.axes[2], 0.0f); }},
        {"movement and look",
         [](auto& rig)
         {
             auto& e = rig.template add<c_server_to_client_event_set_input_move>();
             e.peer_id = remote_peer;
             // The order is movement x and y, then yaw and pitch. The NaN alone becomes 0; the
             // three values around it are kept.
             e.move = {0.5f, not_a_number, 0.25f, -0.125f};
         },
         [](player_rig& p)
         {
             EXPECT_EQ(p.character.logic_state.input.move,
                       (std::array<float, 4>{0.5f, 0.0f, 0.25f, -0.125f}));
             EXPECT_EQ(p.character.logic_state.look_yaw, 0.25f);
             EXPECT_EQ(p.character.logic_state.look_pitch, -0.125f);
             // With a live character the look goes to both places, the logic state and the record,
             // so the two agree.
             EXPECT_EQ(p.record().char_orientation.x, 0.25f);
             EXPECT_EQ(p.record().char_orientation.y, -0.125f);
         }},
    };
    for (const part_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player_rig player(remote_peer);
        c.add(player.rig);
        player.rig.apply();
        c.check(player);
    }
}

TEST(ServerCharacterEvents, APeerTransformMovesTheTargetAndKeepsThePreviousOne)
{
    player_rig player(remote_peer);
    player.rig.state.transform_period = 10;
    // A value other than 0, so that the reset checked below can be seen.
    player.character.interpolation_step = 4;
    // The first event sets the target to 1; the second moves 1 to the previous place and makes 2
    // the target. The third, with NaN, must be dropped entirely: had it shifted the targets, the
    // previous x would be 2.
    for (const double x : {1.0, 2.0, static_cast<double>(not_a_number)})
    {
        auto& e = player.rig.add<c_server_to_client_event_set_peer_transform>();
        e.peer_id = remote_peer;
        e.position = {x, 0.0, 3.0};
        e.vehicle_id = 7;
        // Converting NaN to an unsigned integer is undefined behaviour in C++, so that event gets
        // body 0. The body id 2 expected below therefore also proves that the last event wrote
        // nothing.
        e.body_index = std::isnan(x) ? 0u : static_cast<std::uint32_t>(x);
    }
    player.rig.apply();
    EXPECT_EQ(player.character.replicated_position_previous.position.x, 1.0);
    EXPECT_EQ(player.character.replicated_position.position.x, 2.0);
    EXPECT_EQ(player.character.replicated_position.vehicle_id, 7u);
    EXPECT_EQ(player.character.replicated_position.body_id, 2u);
    // An accepted transform starts the easing again from step 0 and takes its length, 10 ticks,
    // from transform_period.
    EXPECT_EQ(player.character.interpolation_step, 0u);
    EXPECT_EQ(player.character.interpolation_ticks, 10u);

    // Without a live character nothing changes.
    player_rig stored(remote_peer, false);
    // Even with default fields this event would set the step back to 0 if it were applied, which
    // the 4 below rules out.
    stored.rig.add<c_server_to_client_event_set_peer_transform>().peer_id = remote_peer;
    stored.character.interpolation_step = 4;
    stored.rig.apply();
    EXPECT_EQ(stored.character.interpolation_step, 4u);
}

// The authority queues a player's transform after the teleport it sent in the same update, from
// what the player reported before the move: it would ease the character back there.
TEST(ServerCharacterEvents, APeerTransformBehindATeleportOfThePeerInTheSameUpdateIsStale)
{
    player_rig player(remote_peer);
    player.rig.state.transform_period = 10;
    // A second player who is not teleported. That its transform from the same update is applied
    // shows that staleness is judged per peer, not for the update as a whole.
    c_scene_object_character& other = player.rig.characters.add_character(0, 5, false);
    player.rig.network.add_player(5, "Pilot", false, false, false).character =
        &player.rig.characters.record_of(other);
    const vx_vec3d home(50.0, 1.0, 60.0);
    auto& teleport = player.rig.add<c_server_to_client_event_teleport_player>();
    teleport.peer_id = remote_peer;
    teleport.position = home;
    // The 5 needs its type spelled out: the elements of a braced list in a range-based for must
    // all have one type.
    for (const std::uint16_t peer : {remote_peer, std::uint16_t{5}})
    {
        auto& transform = player.rig.add<c_server_to_client_event_set_peer_transform>();
        transform.peer_id = peer;
        transform.position = {1500.0, 0.0, 1500.0};
    }
    player.rig.apply();
    EXPECT_EQ(player.character.replicated_position.position, home);
    // The teleport sets the previous position as well as the target, so there is no distance left
    // to ease over.
    EXPECT_EQ(player.character.replicated_position_previous.position, home);
    EXPECT_EQ(other.replicated_position.position.x, 1500.0);
    // The next update's transform moves it again.
    player.rig.add<c_server_to_client_event_set_peer_transform>().peer_id = remote_peer;
    player.rig.apply();
    EXPECT_EQ(player.character.replicated_position.position, vx_vec3d());
    EXPECT_EQ(player.character.replicated_position_previous.position, home);
}

TEST(ServerCharacterEvents, AnimationStateReachesTheControllerThroughItsSetters)
{
    player_rig player(remote_peer);
    c_skinned_mesh_instance mesh;
    // The clips have to be in the mesh before init() receives it, because the checks below compare
    // against the controller's entries for them.
    build_clip_mesh(mesh, character_clip_names());
    c_animation_controller& animation = player.character.animation_controller;
    animation.init(mesh, 1.0f);
    // The first event lands from a jump at a jog (speed level set before the mode); the second
    // changes nothing, so the landing is not played again.
    animation.set_locomotion_mode(3);
    for (int i = 0; i < 2; ++i)
    {
        auto& e = player.rig.add<c_server_to_client_event_set_animation_state>();
        e.peer_id = remote_peer;
        // state_a becomes the speed level and state_b the locomotion mode. flag_c shows up as
        // is_grounded, and overlay selects the carrying mask.
        e.state_a = 2;
        e.state_b = 4;
        e.flag_c = true;
        e.overlay = true;
    }
    player.rig.apply();
    EXPECT_EQ(animation.speed_level, 2);
    EXPECT_EQ(animation.locomotion_mode, 4);
    EXPECT_EQ(animation.target, animation.ground_jog);
    // The jog landing depends on the order inside the setters' caller: level 2 must be in place
    // when the mode goes from 3 to 4, or the landing would be chosen for the old speed.
    EXPECT_EQ(animation.action, animation.jump_landing_jog);
    EXPECT_EQ(animation.overlay, animation.carrying_mask);
    EXPECT_TRUE(animation.is_grounded);
    EXPECT_FALSE(animation.is_crouching);

    // Crouching and underwater flags reselect; 65535 reads as -1 and selects nothing.
    auto& e = player.rig.add<c_server_to_client_event_set_animation_state>();
    e.peer_id = remote_peer;
    e.state_a = 0xFFFF;
    e.state_b = 6;
    // flag_c and overlay stay off here. Each event carries the full state, so leaving them out
    // takes the grounded flag and the overlay away again, as the last two checks show.
    e.flag_b = true;
    player.rig.apply();
    EXPECT_EQ(animation.speed_level, -1);
    EXPECT_EQ(animation.locomotion_mode, 6);
    EXPECT_TRUE(animation.is_underwater);
    // Chosen from mode 6 together with the underwater flag, not from the speed level, which is -1
    // at this point.
    EXPECT_EQ(animation.target, animation.swimming_underwater);
    EXPECT_EQ(animation.overlay, nullptr);
    EXPECT_FALSE(animation.is_grounded);
}

TEST(ServerCharacterEvents, AiInputReachesOnlyACharacterWithAnAiController)
{
    for (const bool has_controller : {false, true})
    {
        SCOPED_TRACE(has_controller);
        event_application_rig rig;
        c_scene_object_character& ai = rig.characters.add_character(1);
        if (has_controller)
            ai.logic_state.ai_controller.emplace();
        auto& e = rig.add<c_server_to_client_event_set_input_ai>();
        e.object_id = ai.logic_state.object_id;
        // Indices 0 and 47 are the ends of the range copied into input_flags. Index 48 is not a
        // flag there: it arrives as the controller's mode, which is why mode is expected to be 1.
        e.buttons.values[0] = true;
        e.buttons.values[47] = true;
        e.buttons.values[48] = true;
        // No object has this id. The event shares the update with the valid one and must not
        // disturb it.
        rig.add<c_server_to_client_event_set_input_ai>().object_id = 999;
        rig.apply();
        // The event may fill an existing controller but must not create one.
        EXPECT_EQ(ai.logic_state.ai_controller.has_value(), has_controller);
        if (has_controller)
        {
            EXPECT_TRUE(ai.logic_state.ai_controller->input_flags[0]);
            EXPECT_FALSE(ai.logic_state.ai_controller->input_flags[1]);
            EXPECT_TRUE(ai.logic_state.ai_controller->input_flags[47]);
            EXPECT_EQ(ai.logic_state.ai_controller->mode, 1);
        }
    }
}

TEST(ServerCharacterEvents, PlayerSpawnBindsTheRecordAndPreparesTheLocalPlayer)
{
    struct spawn_case
    {
        const char* name;
        bool authority;
        std::uint16_t peer_id;
        bool listed;
        bool hidden;
        std::int32_t requested;
        // The type ids of the events pushed to the game, compared as a list, so order and repeats
        // count as well.
        std::vector<std::uint32_t> pushed;
        std::uint32_t active_slot;
    };
    const std::uint32_t camera = c_event_logic_to_game_set_camera_orientation::type_id;
    const std::uint32_t inventory = c_event_logic_to_game_update_inventory_ui::type_id;
    const std::uint32_t name_plate = c_event_logic_to_game_add_peer_name::type_id;
    // An unlisted peer changes nothing. A remote player gets a name plate on a client and nothing
    // on the dedicated authority. The local player also requests state 3 and pushes camera and
    // inventory events ahead of the name plate, whether its item is hidden or not.
    const std::vector<spawn_case> cases = {
        {"an unknown peer", false, remote_peer, false, false, 0, {}, 0},
        {"a remote player on a client", false, remote_peer, true, false, 0, {name_plate}, 0},
        {"a remote player on the authority", true, remote_peer, true, false, 0, {}, 0},
        {"the local player", false, local_peer, true, false, 3, {camera, inventory, name_plate}, 4},
        {"the local player with its item put away",
         false,
         local_peer,
         true,
         true,
         3,
         {camera, inventory, name_plate},
         0},
    };
    for (const spawn_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        event_application_rig rig;
        rig.state.is_authority = c.authority;
        rig.state.is_dedicated_server = c.authority;
        rig.network.set_local_peer_id(local_peer);
        if (c.listed)
            rig.network.add_player(c.peer_id, "Diver", false, false, false);
        c_object_record& record = rig.scene.objects.create_character_record(vx_mat4d{});
        record.char_orientation = {0.5f, 0.25f};
        record.inventory_data.active_index = 4;
        record.inventory_data.is_hidden = c.hidden;
        // Notes whether creating the record already made a live object. The spawn may add one but
        // must not remove it, hence the comparison with "at least" at the end.
        const std::uint32_t live_before = record.live_object ? 1 : 0;
        auto& e = rig.add<c_server_to_client_event_spawn_player>();
        e.peer_id = c.peer_id;
        e.object_id = record.id;
        rig.apply();

        const c_network_player* player = rig.network.find_player(c.peer_id);
        // find_player may return null for the unlisted peer, so the pointer is tested first. One
        // comparison covers both outcomes: bound to this very record, or not bound.
        EXPECT_EQ(player != nullptr && player->character == &record, c.listed);
        EXPECT_EQ(rig.state_switch.requested, c.requested);
        EXPECT_EQ(rig.pushed(), c.pushed);
        if (c.peer_id == local_peer)
        {
            EXPECT_EQ(rig.scene.local_player, &record);
        }
        // The same record is bound: nothing new was made for it.
        EXPECT_EQ(rig.scene.objects.find_record(record.id), &record);
        EXPECT_GE(record.live_object ? 1u : 0u, live_before);
    }
}

TEST(ServerCharacterEvents, TravelAndRespawnRequestTheSpawningState)
{
    struct travel_case
    {
        const char* name;
        std::function<void(event_application_rig&)> add;
        std::int32_t requested;
    };
    // Fast travel is queued with default fields and still requests state 3, so it does not depend
    // on a peer id. A respawn does: it counts when its peer is the local one, and otherwise the
    // request stays at 0.
    const std::vector<travel_case> cases = {
        {"fast travel", [](auto& rig) { rig.template add<c_server_to_client_event_fast_travel>(); }, 3},
        {"the local player respawns",
         [](auto& rig)
         { rig.template add<c_server_to_client_event_respawn_character>().peer_id = local_peer; },
         3},
        {"another player respawns",
         [](auto& rig)
         { rig.template add<c_server_to_client_event_respawn_character>().peer_id = remote_peer; },
         0},
    };
    for (const travel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        event_application_rig rig;
        rig.network.set_local_peer_id(local_peer);
        c.add(rig);
        rig.apply();
        EXPECT_EQ(rig.state_switch.requested, c.requested);
    }
}

TEST(ServerCharacterEvents, RelayedAttachmentsReachTheLogicWithTheirFieldsInPlace)
{
    event_application_rig rig;
    // The seat sits at voxel (0, 1, 0), the same position the attach event gives below; the event
    // finds the seat by that position.
    auto& helm = rig.characters.place<c_scene_vehicle_component_seat>({0, 1, 0}, "helm");
    c_scene_object_character& player = rig.characters.add_character(0, remote_peer);
    // The seat event names the character first, then the vehicle, body and voxel.
    auto seat = [&]
    {
        auto& e = rig.add<c_server_to_client_event_attach_character_to_seat>();
        e.peer_id = remote_peer;
        // Fill these by position, not by name: vehicle_id carries the character's object id,
        // body_index the vehicle's id and value_a the body.
        e.vehicle_id = player.logic_state.object_id;
        e.body_index = applier_rig::vehicle;
        e.value_a = vx_x32::of(0u);
        e.position = {vx_x32::of(0), vx_x32::of(1), vx_x32::of(0)};
    };
    // Sent twice within one update. The single "sit_in_seat" call expected below shows that a
    // repeated attachment does not seat the character again.
    seat();
    seat();
    rig.apply();
    EXPECT_TRUE(player.seat != nullptr);
    EXPECT_EQ(player.seat, &helm);
    EXPECT_EQ(rig.characters.ops.calls, std::vector<std::string>{"sit_in_seat"});

    auto& leave = rig.add<c_server_to_client_event_detach_character_from_seat>();
    leave.peer_id = remote_peer;
    // As in the attach event, this field holds the character's object id.
    leave.vehicle_id = player.logic_state.object_id;
    rig.apply();
    EXPECT_FALSE(player.seat != nullptr);
}

TEST(ServerCharacterEvents, DamageAndHealthReachTheLogicOnce)
{
    event_application_rig rig;
    c_scene_object_character& ai = rig.characters.add_character(1);
    c_scene_object_character& remote = rig.characters.add_character(0, remote_peer);
    // Both characters receive the same damage, so the different results come from who owns each
    // one's health: 100 - 15 = 85 for the AI, an unchanged 100 for the remote player.
    for (c_scene_object_character* target : {&ai, &remote})
    {
        auto& e = rig.add<c_server_to_client_event_damage_character>();
        e.character_id = target->logic_state.object_id;
        e.amount = 15.0f;
        e.flag_a = true;
        e.vector_b = {0.0f, 1.0f, 0.0f};
    }
    rig.apply();
    // The authority simulates the AI character; the remote player's client owns its health.
    EXPECT_EQ(rig.characters.record_of(ai).pseudo_health, 85.0f);
    EXPECT_EQ(rig.characters.record_of(remote).pseudo_health, 100.0f);

    auto& sync = rig.add<c_server_to_client_event_sync_character_health>();
    sync.character_id = remote.logic_state.object_id;
    // A sync replaces the health rather than subtracting from it, so 100 becomes 40. This is how
    // the remote player's own value gets here after the damage event left it alone.
    sync.health = 40.0f;
    sync.value_a = 36000;
    sync.value_b = 90.0f;
    // Arrives as the record's pseudo_temp.
    sync.value_c = 20.0f;
    rig.apply();
    EXPECT_EQ(rig.characters.record_of(remote).pseudo_health, 40.0f);
    EXPECT_EQ(rig.characters.record_of(remote).pseudo_temp, 20.0f);
}

} // namespace
