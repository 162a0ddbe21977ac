// The handheld equipment's view of the world container: locator pulses reach every joined peer but
// the host's own, transponders join and leave the world layers' list, the strongest signal wins,
// whistle calls reach the trained creatures in reach, listening radios relay their voices.

#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/scene_handheld_world.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/ropes/rope_record.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace
{

// Tests what handheld equipment does to the world around its holder, from radio signals and
// whistle calls to hoses and sprays. A small fake session records the events sent to its peers, so
// the network side can be checked without a connection. Voices and sprays are reported between a
// begin and an end call; a source left out of a round is let go at its end. Most tests call the
// handheld world directly, while the last fixture goes through the full equipment step with an
// extinguisher in a character's inventory.
class pulse_peer final : public c_scene_peer
{
public:
    pulse_peer(std::uint16_t id_, bool host_, bool joined_) : id(id_), host(host_), joined(joined_) {}
    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
    bool is_connected() const override { return true; }
    bool is_host() const override { return host; }
    c_object_record* character() const override { return nullptr; }
    void set_character(c_object_record*) override {}
    bool is_joined() const override { return joined; }
    bool has_update() const override { return true; }
    // Takes ownership and keeps the events in the order sent, so a test can inspect them by index.
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        events.push_back(std::move(event));
    }
    vx_vec3d streaming_position() const override { return {}; }

    std::uint16_t id;
    bool host;
    bool joined;
    vx_string peer_name;
    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
};

class pulse_session final : public c_scene_peer_session
{
public:
    // Finds nobody by id, so the tests reach peers solely through peer_count and peer_at.
    c_scene_peer* find_peer(std::uint16_t) override { return nullptr; }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t i) const override { return peers[i]; }
    c_scene_peer& peer_at(std::uint32_t i) override { return peers[i]; }
    // Matches the id 0 that the tests give their host peer.
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    // Adding at the end of a deque builds the peer in place and leaves the earlier ones where they
    // are, so their event lists never have to be moved.
    std::deque<pulse_peer> peers;
};

TEST(SceneHandheldWorld, LocatorPulsesReachEveryJoinedPeerButTheHost)
{
    c_scene scene{c_scene::without_workers};
    pulse_session session;
    session.peers.emplace_back(0, true, true);
    session.peers.emplace_back(4, false, true);
    session.peers.emplace_back(7, false, true);
    // Connected but not yet joined, which is enough to be left out.
    session.peers.emplace_back(9, false, false);
    scene_handheld_world world(scene, &session);
    world.send_locator_pulse(4);
    // In the order the peers were added: host, two joined, one not joined. Peer 4, whose number
    // the pulse carries, receives it as well.
    const std::size_t expected[] = {0, 1, 1, 0};
    for (std::size_t i = 0; i < session.peers.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "peer " << session.peers[i].id);
        ASSERT_EQ(session.peers[i].events.size(), expected[i]);
        if (expected[i] == 0)
            continue;
        const auto& pulse = static_cast<const c_server_to_client_event_transponder_locator_pulse&>(
            *session.peers[i].events[0]);
        EXPECT_EQ(pulse.type_id, c_server_to_client_event_transponder_locator_pulse::kind_id);
        EXPECT_EQ(pulse.peer_id, 4u);
    }
}

TEST(SceneHandheldWorld, TranspondersJoinAndLeaveTheLayersAndTheNearestIsStrongest)
{
    c_scene scene{c_scene::without_workers};
    scene_handheld_world world(scene, nullptr);
    // With no transponder listed the strength is zero.
    EXPECT_EQ(world.transponder_strength({}), 0.0f);
    vx_shared_ptr<transponder_record> near = world.add_transponder(11);
    vx_shared_ptr<transponder_record> far = world.add_transponder(12);
    // The returned pointer and the entry in the layers share one record, so a position set here
    // counts in the next reading.
    near->position = {100.0, 0.0, 0.0};
    far->position = {1000.0, 0.0, 0.0};
    ASSERT_EQ(scene.layers.transponders.size(), 2u);
    // Measured from the origin. The expected values fit 1 / (0.5 + distance / 100): 1 / 1.5 at 100
    // m and 1 / 10.5 at 1000 m. The stronger one counts alone; the two are not added.
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 1.5f);
    // A silent transponder stays in the list but no longer counts, so the reading falls back to
    // the far one.
    near->is_transmitting = false;
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 10.5f);
    world.release_transponder(near);
    // The release also clears the caller's pointer.
    EXPECT_EQ(near.get(), nullptr);
    ASSERT_EQ(scene.layers.transponders.size(), 1u);
    EXPECT_EQ(scene.layers.transponders.at(0).get(), far.get());
    world.release_transponder(far);
    EXPECT_EQ(scene.layers.transponders.size(), 0u);
}

TEST(SceneHandheldWorld, WhistleCallsReachTrainedCreaturesWithinReachOnTheAuthority)
{
    c_scene scene{c_scene::without_workers};
    pulse_session session;
    session.peers.emplace_back(0, true, true);
    session.peers.emplace_back(4, false, true);
    scene_handheld_world world(scene, &session);
    struct placed
    {
        std::int32_t kind;
        double distance;
        bool obeys;
    };
    // Dogs (kind 28) obey the whistle, bears (kind 1) do not; the reach is 31.6 m.
    const placed creatures[] = {{28, 10.0, true}, {28, 31.5, true}, {28, 31.7, false}, {1, 5.0, false}};
    std::vector<c_scene_object_creature*> live;
    for (const placed& p : creatures)
    {
        vx_mat4d transform;
        transform.set_translation({p.distance, 0.0, 0.0});
        c_object_record* record = scene.objects.create_creature_record(transform, p.kind, 1.0f);
        auto creature = vx_make_owned<c_scene_object_creature>(
            record, transform, static_cast<c_scene_object_creature::e_creature_type>(p.kind), 1.0f,
            record->id);
        // The records own the creatures; this list keeps plain pointers in the order of the table,
        // so both can be walked with one index.
        live.push_back(creature.get());
        record->live_object = std::move(creature);
        scene.objects.add_live(*record);
    }
    c_scene_object_character whistler;
    // An arbitrary id that must turn up again as the creatures' target and in the event.
    whistler.logic_state.object_id = 555;

    // The last argument says whether the caller is the authority. This call must leave the
    // creatures as they are, so that the next one starts from idle.
    world.call_whistle_creatures(whistler, e_whistle_call::come, false);
    for (const c_scene_object_creature* creature : live)
        EXPECT_EQ(creature->state, creature_state_idle) << "a client changes no state";

    world.call_whistle_creatures(whistler, e_whistle_call::come, true);
    for (std::size_t i = 0; i < live.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(live[i]->state, creatures[i].obeys ? creature_state_follow_target : creature_state_idle);
        // A target of -1 means that the creature follows nobody.
        EXPECT_EQ(live[i]->target_id, creatures[i].obeys ? 555 : -1);
    }
    // Each obeying creature's new state went to both joined peers.
    ASSERT_EQ(session.peers[1].events.size(), 2u);
    EXPECT_EQ(session.peers[0].events.size(), 2u);
    const auto& sync =
        static_cast<const c_server_to_client_event_sync_creature_state&>(*session.peers[1].events[0]);
    EXPECT_EQ(sync.type_id, c_server_to_client_event_sync_creature_state::kind_id);
    EXPECT_EQ(sync.object_id, live[0]->object_id);
    EXPECT_EQ(sync.value_a, static_cast<std::uint32_t>(creature_state_follow_target));
    EXPECT_EQ(sync.value_e, 555u);

    // Staying undoes the call to come: the state returns to idle and the target is cleared.
    world.call_whistle_creatures(whistler, e_whistle_call::stay, true);
    EXPECT_EQ(live[0]->state, creature_state_idle);
    EXPECT_EQ(live[0]->target_id, -1);
}

TEST(SceneHandheldWorld, AListeningRadiosVoicesAreRelayedAroundItsHolderWhileItIsNamed)
{
    c_scene scene{c_scene::without_workers};
    scene_handheld_world world(scene, nullptr);
    vx_ring_array<std::uint32_t> voices;
    voices.push_back(4);
    voices.push_back(7);

    world.begin_radio_voices();
    // The radio is number 100 and its holder is peer 3; the relay takes on the position and the
    // voices handed in here.
    world.radio_voices(100, 3, {10.0, 2.0, -5.0}, voices);
    world.end_radio_voices();
    ASSERT_EQ(scene.voice_relays.size(), 1u);
    const voice_relay_record& relay = *scene.voice_relays.at(0);
    EXPECT_TRUE(relay.carries(4));
    EXPECT_TRUE(relay.carries(7));
    EXPECT_EQ(relay.holder_peer_id, 3);
    EXPECT_EQ(relay.position.x, 10.0f);
    EXPECT_EQ(relay.range, radio_voice_range);

    // The same holder keeps its relay; a radio of no player is held by nobody.
    voices.pop_back();
    world.begin_radio_voices();
    world.radio_voices(100, 3, {11.0, 2.0, -5.0}, voices);
    // The peer number 0xFFFF stands for no player and becomes a holder of -1 in the relay.
    world.radio_voices(200, 0xFFFF, {}, voices);
    world.end_radio_voices();
    scene.maintain_voice_relays();
    // One relay for each radio: number 100 is still in first place with its new position, and
    // number 200 comes after it.
    ASSERT_EQ(scene.voice_relays.size(), 2u);
    EXPECT_FALSE(scene.voice_relays.at(0)->carries(7));
    EXPECT_EQ(scene.voice_relays.at(0)->position.x, 11.0f);
    EXPECT_EQ(scene.voice_relays.at(1)->holder_peer_id, -1);

    // Silence lets go of one; a radio not named in a tick lets go of the other.
    world.begin_radio_voices();
    // Radio 100 is named with no voices and radio 200 is not named at all; both must lose their
    // relay. The list is read after maintain_voice_relays has run.
    world.radio_voices(100, 3, {}, vx_ring_array<std::uint32_t>{});
    world.end_radio_voices();
    scene.maintain_voice_relays();
    EXPECT_EQ(scene.voice_relays.size(), 0u);
}

TEST(SceneHandheldWorld, EachHolderSpraysOneStripThatFinishesWhenItStops)
{
    c_scene scene{c_scene::without_workers};
    scene_handheld_world world(scene, nullptr);
    world.begin_sprays();
    // Number 100 is the holder, followed by where the spray starts and which way it goes.
    world.spray(100, {0.0, 2.0, 0.0}, {0.0f, 0.0f, 1.0f});
    world.spray(200, {5.0, 2.0, 0.0}, {1.0f, 0.0f, 0.0f});
    world.end_sprays();
    ASSERT_EQ(scene.spray_strips.strips.size(), 2u);
    EXPECT_EQ(world.spray_count(), 2u);
    // This reference is used again after the second round, which works because that round extends
    // the same strip instead of replacing it.
    const particle_strip& first = *scene.spray_strips.strips.at(0);
    ASSERT_EQ(first.points.size(), 1u);
    EXPECT_EQ(first.points.at(0).position.y, 2.0);

    // The same holder extends its own strip; one that stops has its strip finished.
    world.begin_sprays();
    world.spray(100, {0.0, 2.0, 4.0}, {0.0f, 0.0f, 1.0f});
    world.end_sprays();
    EXPECT_EQ(world.spray_count(), 1u);
    // The strip of holder 200 is finished but still in the set, so the set holds two strips while
    // only one holder sprays.
    ASSERT_EQ(scene.spray_strips.strips.size(), 2u);
    EXPECT_EQ(scene.spray_strips.strips.at(0)->finished, 0);
    EXPECT_NE(scene.spray_strips.strips.at(1)->finished, 0);
    EXPECT_EQ(first.points.back().position.z, 4.0);

    // Once nobody sprays every strip ends and the set empties as its points die.
    world.begin_sprays();
    world.end_sprays();
    vx_ring_array<particle_strip_hit> hits;
    // Runs point_limit + 1 updates, long enough for the points of finished strips to die and the
    // strips to go with them.
    for (std::uint32_t t = 0; t <= particle_strip::point_limit; ++t)
        particle_strip_set_update(scene.spray_strips, nullptr, hits);
    EXPECT_TRUE(scene.spray_strips.strips.empty());
}

TEST(SceneHandheldWorld, AHoseDrawsThroughTheFluidPortOfAHoseOrWinchHookAgainstTheDepth)
{
    struct hose_case
    {
        const char* name;
        std::uint32_t hook_kind;
        bool on_network;
        double nozzle_y;
        bool connected;
        // What a granted flow of 0.2 moves, and whether the port asks for more.
        float moved;
        bool asks;
    };
    // Kinds 1 and 3 carry fluid; 0 and 2 do not, even on a network. The deep case still moves the
    // flow already granted, but the port asks for no more.
    const hose_case cases[] = {
        {"a hose hook", 1, true, 2.0, true, 0.2f, true},
        {"a winch hook", 3, true, 2.0, true, 0.2f, true},
        {"deep under the sea the water cannot leave", 1, true, -300.0, true, 0.2f, false},
        {"a rope hook", 0, true, 2.0, false, 0.0f, false},
        {"a cable hook", 2, true, 2.0, false, 0.0f, false},
        {"a hose hook on no network", 1, false, 2.0, false, 0.0f, false},
    };
    for (const hose_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene scene{c_scene::without_workers};
        scene_handheld_world world(scene, nullptr);
        // The definition is declared before the hook that points to it, so it is destroyed after
        // the hook.
        c_component_definition definition =
            component_definition_builder(static_cast<std::int32_t>(e_vehicle_component_type::rope_hook))
                .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::rope)
                .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::fluid)
                .take();
        definition.logic_gate_subtype = c.hook_kind;
        c_scene_vehicle_component_rope_hook hook;
        hook.set_definition(&definition);
        // Follows set_definition, as the definition describes the rope and fluid ports to be
        // bound.
        hook.bind_ports();
        c_vehicle_fluid_network network;
        // Six tenths full, its surface 2 m up: pressure 2.5 at the hook.
        network.contents.vol(e_fluid_type::fresh_water) = 0.6f;
        // A single fluid was written directly, so the total has to be brought up to date before
        // anything reads it.
        network.contents.recompute_total();
        network.level = 2.0f;
        // Without this the hook has a fluid port but nothing to draw from, which is the last case.
        if (c.on_network)
            network.add_slot(&hook.fluid_port);
        rope_record rope;
        // The hose is found from the character through the held rope to the component at its
        // anchor.
        rope.anchor_a.component = &hook;
        c_scene_object_character character;
        character.set_held_rope(&rope);

        // The network step granted 0.2 last tick.
        hook.fluid_port.flow = 0.2f;
        const vx_vec3d nozzle{0.0, c.nozzle_y, 0.0};
        const hose_draw draw = world.draw_hose(character, nozzle);
        EXPECT_EQ(draw.is_connected, c.connected);
        EXPECT_NEAR(draw.flow, c.moved, 1e-6f);
        // The water leaves the network in the same call: 0.6 falls to 0.4 when connected and stays
        // at 0.6 otherwise.
        EXPECT_NEAR(network.contents.vol_total, 0.6f - c.moved, 1e-5f);
        if (c.connected)
        {
            const double surface = scene.ocean.surface_height_at(nozzle);
            // The depth is how far the nozzle lies below the sea surface and never goes below
            // zero, so a nozzle above the water counts as 0.
            EXPECT_NEAR(draw.depth, std::max(0.0, surface - c.nozzle_y), 1e-3);
            EXPECT_EQ(hook.fluid_port.demand > 0.0f, c.asks);
        }
        // The character lets go of the rope before both go out of scope.
        character.set_held_rope(nullptr);
    }
}

// A live character of the world holding an item in its active slot, as the authority keeps a
// remote player.
class SceneHandheldSpray : public ::testing::Test
{
protected:
    SceneHandheldSpray()
    {
        network_roles_reset_for_tests();
        // The roles are global, so they are set before the character is created and reset in the
        // destructor.
        set_network_roles(true, true);
        vx_mat4d transform;
        transform.set_translation({0.0, 1.0, 0.0});
        record = &scene.objects.create_character_record(transform);
        record->char_type = 0;
        // The record owns the live character; the pointer taken from it further down is for the
        // tests' convenience.
        record->live_object = vx_make_owned<c_scene_object_character>(record, transform.translation(), 0);
        record->live_object->transform = transform;
        scene.objects.add_live(*record);
        record->state = 4;
        character = record->live_object->as_character();
        // The live character needs the id of its record so that the two can be matched.
        character->logic_state.object_id = record->id;
        character->char_type = 0;
        character->char_network_peer_id = 3;
        character->transform = transform;
        character->logic_state.eye_position = {0.0, 2.0, 0.0};
        // The test puts the extinguisher into slot 2, so that slot has to be the active one.
        record->inventory_data.active_index = 2;
    }
    ~SceneHandheldSpray() override { network_roles_reset_for_tests(); }

    // The equipment step, then the scene's spray and world fire steps.
    void tick()
    {
        logic.handheld().tick_equipment(events);
        // The order matters: the equipment step starts or extends the strip, step 21 moves the
        // spray and step 25 then updates the fires.
        scene.run_tick_step(21, state);
        scene.run_tick_step(25, state);
    }

    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    logic_to_game_queue events;
    c_game_logic logic{world, {true, true}};
    c_scene_tick_arguments arguments;
    // Holds on to the arguments, which are therefore declared before it.
    c_scene_tick_state state{arguments, {}, 1, true, true};
    c_object_record* record = nullptr;
    c_scene_object_character* character = nullptr;
};

TEST_F(SceneHandheldSpray, AnExtinguisherInUsePutsOutTheFireItIsAimedAt)
{
    const vx_vec3 aim = character->look_rotation(false).column(2);
    vx_shared_ptr<world_fire_node> fire = scene.layers.add_fire();
    // Places the fire 2 m from the eye along the character's line of sight, so the spray is sure
    // to be aimed at it.
    fire->position = character->logic_state.eye_position + vx_vec3d(aim.x, aim.y, aim.z) * 2.0;
    fire->intensity = 0.5f;
    fire->radius = 0.5f;

    c_inventory_slot& slot = record->inventory_data.slots[2];
    // The slot is a reference into the record's inventory, so later changes to it are seen by the
    // equipment step. The new item replaces the whole slot, which is why the oxygen is set
    // afterwards.
    slot = c_inventory_slot::construct_item(handheld_item::extinguisher);
    slot.oxygen = 9.0f;
    // Held but not in use: nothing sprays and the fire burns on.
    for (int t = 0; t < 30; ++t)
        tick();
    EXPECT_TRUE(scene.spray_strips.strips.empty());
    EXPECT_FLOAT_EQ(fire->intensity, 0.5f);

    slot.is_active = true;
    std::uint32_t reported = 0;
    int ticks = 0;
    // Stops as soon as the fire is out, and after 120 ticks at the latest, so a spray that has no
    // effect fails the test instead of hanging it.
    for (; ticks < 120 && fire->intensity > 0.0f; ++ticks)
    {
        tick();
        // Summed tick by tick, so the total shows that the fire was reported as put out once and
        // not again while it stayed out.
        reported += scene.doused_fires.size();
    }
    EXPECT_EQ(fire->intensity, 0.0f) << "after " << ticks << " ticks";
    EXPECT_FALSE(fire->ignited);
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(slot.oxygen, 9.0f) << "only the holder's own process drains it";

    // Out of use the strip ends and the set empties.
    slot.is_active = false;
    // As with the direct sprays, point_limit + 1 ticks let the remaining points die.
    for (std::uint32_t t = 0; t <= particle_strip::point_limit; ++t)
        tick();
    EXPECT_TRUE(scene.spray_strips.strips.empty());
}

} // namespace
