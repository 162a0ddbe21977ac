// Voice with its choice of direct or radio playback, the talking state, the values a client's
// presence requests store, the all-asleep rule, and damage a player reports for itself.

#include "net/messages/client_to_server_requests.h"
#include "server/requests/c_presence_requests.h"
#include "server/requests/c_voice_relay.h"
#include "server/requests/tests/player_requests_test_support.h"
#include "world/scene/voice_relay_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{

// Ordered comparisons with NaN are false, so a check that looks only for values below a minimum or
// above a maximum would let it through. The transform cases below use it to show that such a claim
// is refused.
constexpr double presence_nan = std::numeric_limits<double>::quiet_NaN();

// Builds one relay for the cases. The peers are the speakers it carries, and a holder of -1 means
// that nobody holds it. The default attenuation of 0.25 is what gives the 0.75 in the expected
// radio playbacks: 1 - 0.25.
vx_shared_ptr<voice_relay_record> voice_relay_at(std::initializer_list<std::uint32_t> peers, float range,
                                                 const vx_vec3& at, std::int32_t holder = -1,
                                                 float attenuation = 0.25f)
{
    auto relay = vx_make_shared<voice_relay_record>();
    for (const std::uint32_t peer : peers)
        relay->peer_ids.push_back(peer);
    relay->range = range;
    relay->position = at;
    relay->holder_peer_id = holder;
    relay->attenuation = attenuation;
    return relay;
}

// Direct loudness falls in a straight line over 15 m, a relay's closeness over its own range, and
// the relay is chosen only when it is strictly greater. At 7.5 m the voice scores 1 - 7.5 / 15 =
// 0.5; a relay 10 m away with a range of 100 scores 1 - 10 / 100 = 0.9 and wins.
TEST(VoicePlayback, DirectOrThroughTheRelayHeardBestAtTheListener)
{
    constexpr std::uint16_t speaker = 4;
    constexpr std::uint16_t listener = 7;
    const vx_vec3d speaker_at{0.0, 0.0, 0.0};
    struct playback_case
    {
        const char* name;
        std::uint16_t listener_id;
        // Expected offsets run from the listener to the sound's source, so a listener at x = 7.5
        // hears a speaker at the origin at x = -7.5. For a relay the source is the relay's
        // position, not the speaker's.
        vx_vec3d listener_at;
        std::vector<vx_shared_ptr<voice_relay_record>> relays;
        // In order: the range of the sound, its offset from the listener, the share left after a
        // relay's attenuation (0 for a direct voice), and whether it plays as radio.
        c_voice_playback expected;
    };
    // Beyond 15 m the direct playback is still returned, with its true offset, rather than an
    // empty result. When the speaker is also the listener its own direct voice is left out of the
    // comparison: at distance 0 it would beat both relays, yet the one at 50 m (0.5) is expected
    // over the one at 90 m (0.1).
    const playback_case cases[] = {
        {"7.5 m away, no relay", listener, {7.5, 0.0, 0.0}, {}, {15.0f, {-7.5f, 0.0f, 0.0f}, 0.0f, false}},
        {"20 m away, no relay", listener, {0.0, 20.0, 0.0}, {}, {15.0f, {0.0f, -20.0f, 0.0f}, 0.0f, false}},
        // Direct loudness 0.5; the relay's closeness 0.9.
        {"a relay louder than the voice",
         listener,
         {7.5, 0.0, 0.0},
         {voice_relay_at({speaker}, 100.0f, {17.5f, 0.0f, 0.0f})},
         {100.0f, {10.0f, 0.0f, 0.0f}, 0.75f, true}},
        // Direct loudness 0.5; the relay's closeness 1 - 5 / 10 = 0.5.
        {"a relay exactly as loud: direct",
         listener,
         {7.5, 0.0, 0.0},
         {voice_relay_at({speaker}, 10.0f, {12.5f, 0.0f, 0.0f})},
         {15.0f, {-7.5f, 0.0f, 0.0f}, 0.0f, false}},
        {"a relay that does not carry the speaker",
         listener,
         {30.0, 0.0, 0.0},
         {voice_relay_at({3}, 100.0f, {30.0f, 0.0f, 0.0f})},
         {15.0f, {-30.0f, 0.0f, 0.0f}, 0.0f, false}},
        {"the speaker hears its best relay however near",
         speaker,
         speaker_at,
         {voice_relay_at({speaker}, 100.0f, {90.0f, 0.0f, 0.0f}),
          voice_relay_at({speaker}, 100.0f, {50.0f, 0.0f, 0.0f})},
         {100.0f, {50.0f, 0.0f, 0.0f}, 0.75f, true}},
        {"a relay held by a third player: a 15 m sound where it is",
         listener,
         {40.0, 0.0, 0.0},
         {voice_relay_at({speaker}, 100.0f, {40.0f, 3.0f, 0.0f}, 9)},
         {15.0f, {0.0f, 3.0f, 0.0f}, 0.0f, false}},
        {"a relay the listener holds: the radio itself",
         listener,
         {40.0, 0.0, 0.0},
         {voice_relay_at({speaker}, 100.0f, {40.0f, 1.0f, 0.0f}, listener)},
         {100.0f, {0.0f, 1.0f, 0.0f}, 0.75f, true}},
        {"empty handles and a relay of no range are stepped over",
         listener,
         {40.0, 0.0, 0.0},
         {vx_shared_ptr<voice_relay_record>(), voice_relay_at({speaker}, 0.0f, {40.0f, 0.0f, 0.0f})},
         {15.0f, {-40.0f, 0.0f, 0.0f}, 0.0f, false}},
    };
    for (const playback_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The relays are copied as shared handles into the container choose_playback takes. Their
        // order is kept, and empty handles go in as they are, so the function itself has to step
        // over them.
        vx_ring_array<vx_shared_ptr<voice_relay_record>> relays;
        for (const auto& relay : c.relays)
            relays.push_back(relay);
        EXPECT_EQ(c_voice_relay::choose_playback(speaker, speaker_at, c.listener_id, c.listener_at, relays),
                  c.expected);
    }
}

using PlayerVoice = PlayerRequestSession;

// The sender is among the receivers, while a peer that is still loading gets nothing. The offset
// is worked out per receiver, so one packet arrives with different values at each of them.
TEST_F(PlayerVoice, EveryJoinedPeerGetsThePacketWithItsOwnPlayback)
{
    // Puts the host 20 m from the speaker on another axis than player_b, so the two offsets can't
    // be mixed up: -20 in y for the host, -7.5 in x for player_b.
    session.find_connection(host_peer)->world_position = {0.0, 20.0, 0.0};
    auto voice = make<c_client_to_server_request_send_voice_message>();
    voice->audio.set_count(3);
    // Marks a byte in the middle of the three, so the check at the receiver covers the content of
    // the audio and not just its length.
    voice->audio.data()[1] = 0x5A;
    voice->voice_value = 77;
    send(player_a, std::move(voice));
    EXPECT_TRUE(events_of(loading_peer).empty());
    const auto at_b = sent<c_server_to_client_event_voice_message>(player_b);
    ASSERT_EQ(at_b.size(), 1u);
    EXPECT_EQ(at_b[0]->speaker_peer_id, player_a);
    EXPECT_EQ(at_b[0]->voice_value, 77u);
    EXPECT_EQ(at_b[0]->audio.size(), 3u);
    EXPECT_EQ(at_b[0]->audio.data()[1], 0x5A);
    EXPECT_EQ(at_b[0]->offset.x, -7.5f);
    // The sender is identified by peer id alone; the name field of the event stays empty.
    EXPECT_TRUE(at_b[0]->sender_name.view().empty());
    const auto at_host = sent<c_server_to_client_event_voice_message>(host_peer);
    ASSERT_EQ(at_host.size(), 1u);
    EXPECT_EQ(at_host[0]->offset.y, -20.0f);
    EXPECT_EQ(sent<c_server_to_client_event_voice_message>(player_a).size(), 1u);

    // The world's relays are used.
    scene.voice_relays.push_back(voice_relay_at({player_a}, 50.0f, {7.5f, 0.0f, 0.0f}));
    // The first packet has been counted already. In the new tick the relay stands exactly where
    // player_b is, so its closeness is 1 against a direct loudness of 0.5, and the packet arrives
    // as radio with the relay's range of 50.
    next_tick();
    send(player_a, make<c_client_to_server_request_send_voice_message>());
    const auto radio = sent<c_server_to_client_event_voice_message>(player_b);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_TRUE(radio[0]->is_radio);
    EXPECT_EQ(radio[0]->range, 50.0f);

    // A speaker without a character reaches nobody, itself included.
    session.find_connection(player_a)->character = nullptr;
    next_tick();
    send(player_a, make<c_client_to_server_request_send_voice_message>());
    EXPECT_EQ(total_events(), 0u);
}

// The character has to be found through the sending peer. With both players called "Diver", a
// lookup by name could change the wrong one. The state is only stored on the character, so no
// event goes out.
TEST_F(PlayerVoice, TalkingStateChangesOnlyTheSendersOwnCharacter)
{
    // Two players with one name.
    session.find_connection(player_b)->set_name("Diver");
    auto talking = make<c_client_to_server_request_update_voice_state>();
    talking->is_talking = true;
    send(player_a, std::move(talking));
    EXPECT_EQ(character_a->talking_state, 1);
    EXPECT_EQ(character_b->talking_state, 0);
    EXPECT_EQ(total_events(), 0u);
    // A newly made request has is_talking false, so sending it unchanged ends the talking state.
    send(player_a, make<c_client_to_server_request_update_voice_state>());
    EXPECT_EQ(character_a->talking_state, 0);
}

// A relay stays while something besides the scene's list holds a handle to it, whether or not it
// carries a speaker. Entries that remain keep their order, and an empty handle is left in place.
TEST(VoiceRelayList, TheTickDropsRelaysOnlyTheListHolds)
{
    c_scene scene{c_scene::without_workers};
    // These two locals are the second owners that keep their relays in the list. The relays pushed
    // as temporaries have the list as sole owner and are dropped, so five entries become three.
    const vx_shared_ptr<voice_relay_record> held = voice_relay_at({4}, 10.0f, {});
    const vx_shared_ptr<voice_relay_record> idle = voice_relay_at({}, 10.0f, {});
    scene.voice_relays.push_back(voice_relay_at({4}, 10.0f, {}));
    scene.voice_relays.push_back(held);
    scene.voice_relays.push_back(vx_shared_ptr<voice_relay_record>());
    scene.voice_relays.push_back(voice_relay_at({}, 10.0f, {}));
    scene.voice_relays.push_back(idle);
    scene.maintain_voice_relays();
    ASSERT_EQ(scene.voice_relays.size(), 3u);
    EXPECT_EQ(scene.voice_relays.at(0).get(), held.get());
    EXPECT_EQ(scene.voice_relays.at(1).get(), nullptr);
    EXPECT_EQ(scene.voice_relays.at(2).get(), idle.get());
    // The same call also refreshes occupied from the peer list: held carries peer 4, idle carries
    // nobody.
    EXPECT_TRUE(held->occupied);
    EXPECT_FALSE(idle->occupied);
}

using PlayerPresence = PlayerRequestSession;

// An event is sent when the combined answer flips, not when a single player's state does. Peer 0
// is left out of the rule: it never reports sleeping here, yet the others alone can make the
// answer true.
TEST_F(PlayerPresence, AllAsleepFollowsEveryPlayerButTheServersOwnAndIsSentOnlyOnChange)
{
    // Peer 0 and peers 4 and 7; then only peer 0 and peer 4.
    struct sleep_step
    {
        std::uint16_t from;
        bool asleep;
        // The event every joined peer gets, if any.
        std::optional<bool> sent;
    };
    // Traced: player_a sleeps while player_b is awake, so nothing is sent; player_b sleeps and
    // true goes out; player_a wakes and false goes out. Repeated states, and the host reporting
    // itself awake, send nothing.
    const std::vector<sleep_step> steps = {
        {player_a, true, std::nullopt},   {player_a, true, std::nullopt}, {player_b, true, true},
        {player_b, true, std::nullopt},   {player_a, false, false},       {player_a, false, std::nullopt},
        {host_peer, false, std::nullopt},
    };
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "step " << i);
        next_tick();
        auto sleep = make<c_client_to_server_request_set_sleep>();
        sleep->is_asleep = steps[i].asleep;
        send(steps[i].from, std::move(sleep));
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
        {
            const auto events = sent<c_server_to_client_event_set_sleep>(peer);
            // This tests whether the optional holds a value, not the value itself: a step
            // expecting false still expects one event, and only nullopt expects none.
            ASSERT_EQ(events.size(), steps[i].sent ? 1u : 0u) << peer;
            if (steps[i].sent)
            {
                EXPECT_EQ(events[0]->all_asleep, *steps[i].sent);
            }
        }
        EXPECT_TRUE(events_of(loading_peer).empty());
    }
    EXPECT_FALSE(handler.all_asleep());

    // With one player besides peer 0, the world sleeps as soon as that player does.
    session.delete_peer(player_b);
    // The remaining player was awake after the steps, so its request is a real change. Had the
    // deleted peer or peer 0 still counted as awake, the answer would stay false.
    next_tick();
    auto sleep = make<c_client_to_server_request_set_sleep>();
    sleep->is_asleep = true;
    send(player_a, std::move(sleep));
    EXPECT_TRUE(handler.all_asleep());
    EXPECT_EQ(sent<c_server_to_client_event_set_sleep>(host_peer).size(), 1u);
}

// With player_b asleep, player_a alone decides the answer, so each of its toggles flips it.
// Without a budget the single message would send 200 events to every joined peer; the tick's
// budget caps them at relayed_requests_per_tick.
TEST_F(PlayerPresence, AFloodOfSleepRequestsSendsAtMostOneEventPerChange)
{
    bool all_asleep = false;
    handler.set_all_asleep_flag(all_asleep);
    auto sleep = make<c_client_to_server_request_set_sleep>();
    sleep->is_asleep = true;
    send(player_b, std::move(sleep));
    c_network_message_client_to_server_request flood;
    flood.peer_id = player_a;
    for (int i = 0; i < 200; ++i)
    {
        auto toggle = make<c_client_to_server_request_set_sleep>();
        // Even steps sleep and odd steps wake. Repeating one state would send a single event and
        // never reach the budget.
        toggle->is_asleep = i % 2 == 0;
        flood.requests.push(std::move(toggle));
    }
    // All 200 requests go in as one message within one tick, so the budget can't be renewed
    // between them.
    handler.handle_client_request(flood);
    EXPECT_EQ(sent<c_server_to_client_event_set_sleep>(player_b).size(), relayed_requests_per_tick);
    // The game state's flag is the one the handler keeps.
    EXPECT_EQ(all_asleep, false);
}

TEST_F(PlayerPresence, StoredValuesOfTransformAnimationStatisticsAndMap)
{
    c_network_peer& a = *session.find_connection(player_a);
    struct transform_case
    {
        const char* name;
        std::uint16_t from;
        vx_vec3d world;
        bool stored;
    };
    const transform_case cases[] = {
        {"a joined player", player_a, {1.0, 2.0, 3.0}, true},
        {"a NaN position", player_a, {1.0, presence_nan, 3.0}, false},
        {"a loading peer", loading_peer, {1.0, 2.0, 3.0}, false},
    };
    for (const transform_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_network_peer& peer = *session.find_connection(c.from);
        // The first two cases use the same peer. Without this reset the NaN case would find the
        // count and the y of 2.0 left by the accepted claim before it.
        peer.transform_received = 0;
        peer.reported_world_position = {};
        if (c.from == loading_peer)
        {
            int storage = 0;
            // The peer gets a character for this case, so the refusal must come from its loading
            // state and not from a missing character.
            peer.character = fake_character(storage);
            // The loading peer's message is dropped whole; the row itself also refuses it.
            c_client_to_server_request_set_authoritative_transform request;
            request.world_position = c.world;
            // Calls the row directly, past the handler's own check of the peer, and then sends the
            // same claim as a message. Both ways must leave the peer untouched.
            c_presence_requests::set_authoritative_transform(handler, peer, request);
            auto sent_request = make<c_client_to_server_request_set_authoritative_transform>();
            sent_request->world_position = c.world;
            send(c.from, std::move(sent_request));
            // The character was made from storage, which ends with this block; the pointer must
            // not outlive it.
            peer.character = nullptr;
        }
        else
        {
            auto request = make<c_client_to_server_request_set_authoritative_transform>();
            request->world_position = c.world;
            request->local_position = c.world;
            send(c.from, std::move(request));
        }
        EXPECT_EQ(peer.transform_received, c.stored ? 1 : 0);
        EXPECT_EQ(peer.reported_world_position.y, c.stored ? 2.0 : 0.0);
    }
    // Claims relative to a vehicle body need a loaded body (player_movement_claims_test).
    EXPECT_EQ(a.vehicle_id, 0u);
    EXPECT_EQ(a.local_position.z, 3.0);

    auto animation = make<c_client_to_server_request_set_animation_state>();
    // 3 and 13 are the highest values accepted, so this also covers the upper edge of both ranges.
    // The four flags are stored in order a to d, hence {0, 1, 0, 1}.
    animation->value_a = 3;
    animation->value_b = 13;
    animation->flag_b = true;
    animation->flag_d = true;
    send(player_a, std::move(animation));
    EXPECT_EQ(a.animation_state, (c_player_animation_state{3, 13, {0, 1, 0, 1}}));

    // A client tick ahead of the server's wraps.
    session.network_tick = 5;
    auto stats = make<c_client_to_server_request_set_net_stats>();
    stats->network_tick = 9;
    stats->update_rate = 60;
    stats->pending_updates = 2;
    stats->value = 11;
    send(player_a, std::move(stats));
    // The last slot is the server's tick minus the client's in unsigned arithmetic: 5 - 9 = -4,
    // stored as 4294967292. Code that reads it must expect such large values from a client that is
    // ahead.
    EXPECT_EQ(a.network_statistics,
              (std::array<std::uint32_t, 5>{60, 2, 11, 0, static_cast<std::uint32_t>(-4)}));

    // The map flag: stored for a player; kept on the server's own peer, which still notifies.
    for (const std::uint16_t peer : {player_a, host_peer})
    {
        auto map = make<c_client_to_server_request_set_map_state>();
        map->is_open = true;
        send(peer, std::move(map));
    }
    EXPECT_EQ(a.request_flags[map_open_flag], 1);
    EXPECT_EQ(session.find_connection(host_peer)->request_flags[map_open_flag], 0);
    // The notice is given for both peers, in the order of their requests, although the flag is
    // stored for the player only.
    EXPECT_EQ(addons.notices, (std::vector<std::string>{"map 4 open", "map 0 open"}));
    EXPECT_EQ(total_events(), 0u);
}

// A refused state leaves the stored one exactly as it was and sends no event.
TEST_F(PlayerPresence, AnAnimationStateOutsideItsRangesIsRefusedWithOneLineAndTheLastGoodOneKept)
{
    c_network_peer& a = *session.find_connection(player_a);
    const auto send_state = [&](std::int16_t speed_level, std::int16_t mode)
    {
        auto request = make<c_client_to_server_request_set_animation_state>();
        request->value_a = speed_level;
        request->value_b = mode;
        request->flag_c = true;
        send(player_a, std::move(request));
    };
    send_state(2, 4);
    const c_player_animation_state good{2, 4, {0, 0, 1, 0}};
    ASSERT_EQ(a.animation_state, good);
    struct refusal_case
    {
        std::int16_t speed_level;
        std::int16_t mode;
        const char* line;
    };
    // Each case breaks one range by a single step and keeps the other value valid, so the line
    // must name the right one. The second and third share a text, and it must be printed both
    // times.
    const refusal_case cases[] = {
        {2, 14, "Dropped an animation state of peer 4: a locomotion mode outside 0-13\n"},
        {4, 4, "Dropped an animation state of peer 4: a speed level outside 0-3\n"},
        {-1, 4, "Dropped an animation state of peer 4: a speed level outside 0-3\n"},
        {2, -1, "Dropped an animation state of peer 4: a locomotion mode outside 0-13\n"},
    };
    for (const refusal_case& c : cases)
    {
        // Remembering the log's length lets the check compare just what this request added, so a
        // missing or a second line fails it.
        const std::size_t before = log.text().size();
        send_state(c.speed_level, c.mode);
        EXPECT_EQ(log.text().substr(before), c.line) << c.speed_level << " " << c.mode;
        EXPECT_EQ(a.animation_state, good);
    }
    EXPECT_EQ(total_events(), 0u);
}

// A finite positive amount is subtracted: 100 - 25 = 75. The others must change nothing: -5 would
// heal to 105, NaN would turn the health itself into NaN, and infinity would leave it at minus
// infinity.
TEST_F(PlayerPresence, DamageReportedForItsOwnCharacter)
{
    struct damage_case
    {
        float amount;
        float health_after;
    };
    const damage_case cases[] = {
        {25.0f, 75.0f},
        {-5.0f, 100.0f},
        {std::numeric_limits<float>::quiet_NaN(), 100.0f},
        {std::numeric_limits<float>::infinity(), 100.0f},
        {0.0f, 100.0f},
    };
    for (const damage_case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        // Restores full health, so each case is measured from 100 and not from what the one before
        // it left.
        character_a->pseudo_health = 100.0f;
        auto damage = make<c_client_to_server_request_damage_player>();
        damage->amount = c.amount;
        send(player_a, std::move(damage));
        EXPECT_EQ(character_a->pseudo_health, c.health_after);
        EXPECT_EQ(character_b->pseudo_health, 100.0f);
    }
    EXPECT_EQ(total_events(), 0u);
}

} // namespace
