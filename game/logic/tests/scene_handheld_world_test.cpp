// The handheld equipment's view of the world container: locator pulses reach every joined peer but
// the host's own, transponders join and leave the world layers' list, the strongest signal wins,
// whistle calls reach the trained creatures in reach, listening radios relay their voices.

#include "game/logic/scene_handheld_world.h"
#include "net/messages/server_to_client_events.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{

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
    c_scene_peer* find_peer(std::uint16_t) override { return nullptr; }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t i) const override { return peers[i]; }
    c_scene_peer& peer_at(std::uint32_t i) override { return peers[i]; }
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    std::deque<pulse_peer> peers;
};

TEST(SceneHandheldWorld, LocatorPulsesReachEveryJoinedPeerButTheHost)
{
    c_scene scene{c_scene::without_workers};
    pulse_session session;
    session.peers.emplace_back(0, true, true);
    session.peers.emplace_back(4, false, true);
    session.peers.emplace_back(7, false, true);
    session.peers.emplace_back(9, false, false);
    scene_handheld_world world(scene, &session);
    world.send_locator_pulse(4);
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
    EXPECT_EQ(world.transponder_strength({}), 0.0f);
    vx_shared_ptr<transponder_record> near = world.add_transponder(11);
    vx_shared_ptr<transponder_record> far = world.add_transponder(12);
    near->position = {100.0, 0.0, 0.0};
    far->position = {1000.0, 0.0, 0.0};
    ASSERT_EQ(scene.layers.transponders.size(), 2u);
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 1.5f);
    near->is_transmitting = false;
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 10.5f);
    world.release_transponder(near);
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
        live.push_back(creature.get());
        record->live_object = std::move(creature);
        scene.objects.add_live(*record);
    }
    c_scene_object_character whistler;
    whistler.logic_state.object_id = 555;

    world.call_whistle_creatures(whistler, e_whistle_call::come, false);
    for (const c_scene_object_creature* creature : live)
        EXPECT_EQ(creature->behaviour_state, creature_behaviour_idle) << "a client changes no state";

    world.call_whistle_creatures(whistler, e_whistle_call::come, true);
    for (std::size_t i = 0; i < live.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(live[i]->behaviour_state,
                  creatures[i].obeys ? creature_behaviour_following : creature_behaviour_idle);
        EXPECT_EQ(live[i]->owner_id, creatures[i].obeys ? 555 : -1);
    }
    // Each obeying creature's new state went to both joined peers.
    ASSERT_EQ(session.peers[1].events.size(), 2u);
    EXPECT_EQ(session.peers[0].events.size(), 2u);
    const auto& sync =
        static_cast<const c_server_to_client_event_sync_creature_state&>(*session.peers[1].events[0]);
    EXPECT_EQ(sync.type_id, c_server_to_client_event_sync_creature_state::kind_id);
    EXPECT_EQ(sync.object_id, live[0]->object_id);
    EXPECT_EQ(sync.value_a, static_cast<std::uint32_t>(creature_behaviour_following));
    EXPECT_EQ(sync.value_e, 555u);

    world.call_whistle_creatures(whistler, e_whistle_call::stay, true);
    EXPECT_EQ(live[0]->behaviour_state, creature_behaviour_idle);
    EXPECT_EQ(live[0]->owner_id, -1);
}

TEST(SceneHandheldWorld, AListeningRadiosVoicesAreRelayedAroundItsHolderWhileItIsNamed)
{
    c_scene scene{c_scene::without_workers};
    scene_handheld_world world(scene, nullptr);
    vx_ring_array<std::uint32_t> voices;
    voices.push_back(4);
    voices.push_back(7);

    world.begin_radio_voices();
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
    world.radio_voices(200, 0xFFFF, {}, voices);
    world.end_radio_voices();
    scene.maintain_voice_relays();
    ASSERT_EQ(scene.voice_relays.size(), 2u);
    EXPECT_FALSE(scene.voice_relays.at(0)->carries(7));
    EXPECT_EQ(scene.voice_relays.at(0)->position.x, 11.0f);
    EXPECT_EQ(scene.voice_relays.at(1)->holder_peer_id, -1);

    // Silence lets go of one; a radio not named in a tick lets go of the other.
    world.begin_radio_voices();
    world.radio_voices(100, 3, {}, vx_ring_array<std::uint32_t>{});
    world.end_radio_voices();
    scene.maintain_voice_relays();
    EXPECT_EQ(scene.voice_relays.size(), 0u);
}

} // namespace
