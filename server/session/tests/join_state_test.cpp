// The join snapshot: the sequence a joiner receives, what the server's own client skips, the
// announcements to the others and the authorisation hint to the admins.

#include "definitions/text_table.h"
#include "server/session/tests/intake_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using update = c_network_message_server_to_client_update;

// The event types of every update in the list, in order.
std::vector<std::uint32_t> event_types(const c_network_message_list& list)
{
    // Flattens the updates: one holding a, b and another holding c give a, b, c. Where one update
    // ends is not visible here, so the tests check the messages themselves with kinds_of.
    std::vector<std::uint32_t> types;
    for (const auto* message : messages_of<update>(list))
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : message->events)
        {
            types.push_back(event->type_id);
        }
    }
    return types;
}

// The downcast is valid because the type id is compared first. The pointers lead into the list,
// which keeps ownership, so they must not be used after its destroy() or after next_tick().
template <typename Kind>
std::vector<const Kind*> events_of(const c_network_message_list& list)
{
    std::vector<const Kind*> found;
    for (const auto* message : messages_of<update>(list))
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : message->events)
        {
            if (event->type_id == Kind::kind_id)
            {
                found.push_back(static_cast<const Kind*>(event.get()));
            }
        }
    }
    return found;
}

// "title|text" of every notification.
std::vector<std::string> notifications(const c_network_message_list& list)
{
    std::vector<std::string> lines;
    for (const auto* event : events_of<c_server_to_client_event_add_hud_notification>(list))
    {
        lines.push_back(std::string(event->title.view()) + "|" + std::string(event->text.view()));
    }
    return lines;
}

// Ids of events carried inside an update, to be matched against event_types. They are taken from
// the event types themselves, so the expected lists follow any renumbering.
constexpr std::uint32_t set_currency = c_server_to_client_event_set_currency::kind_id;
constexpr std::uint32_t spawn_player = c_server_to_client_event_spawn_player::kind_id;
constexpr std::uint32_t time_of_day = c_server_to_client_event_set_time_of_day::kind_id;
constexpr std::uint32_t game_date = c_server_to_client_event_set_game_date::kind_id;
constexpr std::uint32_t weather_stepping = c_server_to_client_event_set_weather_stepping::kind_id;
constexpr std::uint32_t clock_stepping = c_server_to_client_event_set_time_of_day_stepping::kind_id;
constexpr std::uint32_t wildlife = c_server_to_client_event_set_wildlife_enabled::kind_id;
constexpr std::uint32_t rogue_wave = c_server_to_client_event_spawn_rogue_wave::kind_id;
constexpr std::uint32_t islands = c_server_to_client_event_initialise_island_positions::kind_id;
constexpr std::uint32_t notification = c_server_to_client_event_add_hud_notification::kind_id;
constexpr std::uint32_t map_data = c_server_to_client_event_initialise_map_data::kind_id;
constexpr std::uint32_t trees = c_server_to_client_event_load_tree_states::kind_id;
constexpr std::uint32_t oil = c_server_to_client_event_load_oil_spill_states::kind_id;
constexpr std::uint32_t environment = c_server_to_client_event_load_env_state::kind_id;
constexpr std::uint32_t research = c_server_to_client_event_set_unlocked_research::kind_id;
constexpr std::uint32_t add_object = c_server_to_client_event_add_object::kind_id;
constexpr std::uint32_t local_research = c_server_to_client_event_add_local_research::kind_id;
constexpr std::uint32_t inventory = c_server_to_client_event_set_inventory::kind_id;
constexpr std::uint32_t connected = c_server_to_client_event_player_connected::kind_id;
constexpr std::uint32_t chat = c_server_to_client_event_chat_message::kind_id;
constexpr std::uint32_t sleep = c_server_to_client_event_set_sleep::kind_id;
constexpr std::uint32_t creative = c_server_to_client_event_sync_creative_menu_settings::kind_id;
constexpr std::uint32_t weather = c_server_to_client_event_set_weather_parameters::kind_id;
constexpr std::uint32_t wind_direction = c_server_to_client_event_set_wind_direction::kind_id;
constexpr std::uint32_t wind_stepping = c_server_to_client_event_set_wind_direction_stepping::kind_id;

// These two are whole messages that stand beside the update, so they are matched against kinds_of
// and do not turn up in event_types.
constexpr std::uint32_t set_network_tick = c_network_message_server_to_client_set_network_tick::kind_id;
constexpr std::uint32_t connected_players = c_network_message_server_to_client_connected_players::kind_id;

constexpr std::uint64_t make_tile_key_for_test(std::int32_t x, std::int32_t z)
{
    // x fills the low half and z the high half: (2, -1) gives 0xFFFFFFFF00000002. The inner cast
    // to 32 bits matters for a negative x, whose sign would otherwise spread into the upper half
    // and overwrite z.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 32);
}

// Brings peers through the join. A test first fills in world.join, since process() passes that
// world to the session, then loads a peer and compares its outgoing list with the expected
// sequence.
class JoinState : public IntakeSession
{
protected:
    void SetUp() override
    {
        IntakeSession::SetUp();
        // The built-in texts; no definition folder is needed for them.
        vx_fair_mutex file_lock;
        text_table_fill(file_lock, vx_string("missing_definitions"));
        peer0 = session.find_connection(0);
        ASSERT_NE(peer0, nullptr);
    }

    // The peer must already have passed its handshake: peer 0 has after SetUp, a remote player
    // after send_handshake and process(). The join runs inside this process() call, so its results
    // can be read on return.
    void load(c_network_peer& peer)
    {
        network_message_list_add_set_loaded(peer.incoming);
        process();
    }

    // A remote player through its handshake and load; what it was sent before the join is dropped.
    c_network_peer& join_remote(std::uint16_t peer_id, const char* name)
    {
        // Two rounds of process() are needed, one for the handshake and one for the load. Dropping
        // the replies between them leaves just the join's own messages in the returned peer's
        // list.
        c_network_peer& peer = connect_player(peer_id);
        send_handshake(peer, "", ticket_for(peer), network_version_text, name);
        process();
        peer.outgoing.destroy();
        load(peer);
        return peer;
    }

    // The end of a tick: every list sent, every update closed.
    void next_tick()
    {
        // Called between joins, so that the next check sees only what the next join caused.
        // Pointers taken earlier with messages_of or events_of are dead after this.
        session.clear_update_messages();
        for (const vx_owned_ptr<c_network_peer>& peer : session.peers())
        {
            peer->outgoing.destroy();
        }
    }

    // Stays valid while other players connect, because the session holds its peers through owning
    // pointers and not by value.
    c_network_peer* peer0 = nullptr;
};

// The host's list is the remote joiner's less six events: spawn_player, islands, notification,
// trees, oil and environment. That leaves 15 of 21, in the same relative order. A new join step
// has to be placed in one list or in both.
TEST_F(JoinState, ServerOwnClientGetsTheSharedStepsOnly)
{
    load(*peer0);
    ASSERT_EQ(peer0->state, e_peer_state::joined);
    // Exact equality also proves that the whole snapshot travels in a single update, between the
    // tick and the player list.
    EXPECT_EQ(kinds_of(peer0->outgoing),
              (std::vector<std::uint32_t>{set_network_tick, update::kind_id, connected_players}));
    // No character, islands, environment, announcement or hint; no "Joined" notice for the host.
    EXPECT_EQ(event_types(peer0->outgoing),
              (std::vector<std::uint32_t>{set_currency, time_of_day, game_date, weather_stepping,
                                          clock_stepping, wildlife, rogue_wave, map_data, research, inventory,
                                          sleep, creative, weather, wind_direction, wind_stepping}));
    const auto players = messages_of<c_network_message_server_to_client_connected_players>(peer0->outgoing);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0]->players.empty()) << "peer 0 is never listed";
}

TEST_F(JoinState, RemoteJoinerGetsEverythingInOrderAndTheOthersHearOfIt)
{
    // Peer 0 joins first and its own snapshot is dropped, so what its list holds further down was
    // caused by the diver's join alone.
    load(*peer0);
    next_tick();
    c_network_peer& diver = join_remote(3, "Diver");
    ASSERT_EQ(diver.state, e_peer_state::joined);
    EXPECT_EQ(kinds_of(diver.outgoing),
              (std::vector<std::uint32_t>{set_network_tick, update::kind_id, connected_players}));
    EXPECT_EQ(
        event_types(diver.outgoing),
        (std::vector<std::uint32_t>{set_currency,   spawn_player, time_of_day, game_date,   weather_stepping,
                                    clock_stepping, wildlife,     rogue_wave,  islands,     notification,
                                    map_data,       trees,        oil,         environment, research,
                                    inventory,      sleep,        creative,    weather,     wind_direction,
                                    wind_stepping}));
    const auto players = messages_of<c_network_message_server_to_client_connected_players>(diver.outgoing);
    ASSERT_EQ(players.size(), 1u);
    // One entry with two peers joined: the joiner finds itself in the list, while peer 0 is left
    // out.
    ASSERT_EQ(players[0]->players.size(), 1u);
    EXPECT_EQ(players[0]->players.at(0).peer_id, 3);
    EXPECT_EQ(players[0]->players.at(0).name.view(), "Diver");

    // Peer 0 is an admin: it also gets the hint for this plain player.
    EXPECT_EQ(event_types(peer0->outgoing),
              (std::vector<std::uint32_t>{connected, notification, spawn_player, chat, sleep, creative}));
    // The others read "Player Joined" with the name, while the joiner's own notice is titled
    // "Joined" and carries a count. The two texts must not be swapped.
    EXPECT_EQ(notifications(peer0->outgoing),
              (std::vector<std::string>{"Player Joined|Diver has joined the game"}));
    const auto announced = events_of<c_server_to_client_event_player_connected>(peer0->outgoing);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->peer_id, 3);
    EXPECT_EQ(announced[0]->name.view(), "Diver");
}

// The pending players connect but send no handshake, and still they count. Peer 0 does not: a lone
// joiner reads 1, not 2.
TEST_F(JoinState, JoinedNoticeCountsRemoteConnectionsPendingOnesIncluded)
{
    struct join_case
    {
        const char* name;
        std::uint32_t pending;
        const char* expected;
    };
    const join_case cases[] = {
        {"alone", 0, "Joined|There are 1 players connected"},
        {"two pending", 2, "Joined|There are 3 players connected"},
    };
    // Keeps ids apart across the cases. The first joiner is peer 1, the pending two are 102 and
    // 103, and the second joiner is peer 4.
    std::uint16_t next_id = 1;
    for (const join_case& c : cases)
    {
        for (std::uint32_t i = 0; i < c.pending; ++i)
        {
            (void)connect_player(static_cast<std::uint16_t>(100 + next_id++));
        }
        c_network_peer& joiner = join_remote(next_id++, "Diver");
        EXPECT_EQ(notifications(joiner.outgoing), (std::vector<std::string>{c.expected})) << c.name;
        // Each case adds its own connections; the joiners of earlier cases stay counted.
        next_tick();
        // The lone joiner is taken out again, so the second case counts its two pending players
        // and its own joiner, which makes 3. Left connected, it would raise that to 4. Removal
        // takes both calls, one to queue and one to carry it out, and the joiner reference must
        // not be used afterwards.
        if (c.pending == 0)
        {
            session.queue_removal(joiner.peer_id, e_peer_close::at_once);
            session.remove_queued_peers();
        }
    }
}

TEST_F(JoinState, NotOnADedicatedServerNoJoinedNotice)
{
    // The network roles from SetUp stay as they were. The flag in the join world alone decides
    // about the notice, and it has to change before the join is processed.
    world.join.is_dedicated_server = false;
    c_network_peer& joiner = join_remote(3, "Diver");
    EXPECT_TRUE(notifications(joiner.outgoing).empty());
}

TEST_F(JoinState, AuthorisationHintGoesToEveryAdminForAPlayerWithoutRights)
{
    struct hint_case
    {
        const char* name;
        bool admin_listed;
        bool authorised_listed;
        bool hint;
    };
    // Being listed as admin also grants the authorised flag, so the third row expects no hint
    // although the authorised list does not name that player.
    const hint_case cases[] = {
        {"plain player", false, false, true},
        {"authorised player", false, true, false},
        {"admin", true, false, false},
    };
    load(*peer0);
    c_network_peer& admin = join_remote(5, "Skipper");
    // The flags are set by hand after each join, so both players joined without rights and their
    // joins raised hints of their own, which the first next_tick() drops. Deckhand is authorised
    // but no admin, which shows that authorisation alone does not bring the hint.
    admin.admin_flag = 1;
    c_network_peer& plain = join_remote(6, "Deckhand");
    plain.authorised_flag = 1;
    std::uint16_t diver_id = 10;
    for (const hint_case& c : cases)
    {
        next_tick();
        // join_remote cannot serve here. The key pair, and with it the steam id to list, exists
        // only once the player is connected, and the lists must be filled before the handshake is
        // processed.
        c_network_peer& diver = connect_player(diver_id);
        if (c.admin_listed)
        {
            config.admins.push_back(diver.steam_id);
        }
        if (c.authorised_listed)
        {
            config.authorized.push_back(diver.steam_id);
        }
        send_handshake(diver, "", ticket_for(diver), network_version_text, "Diver");
        process();
        diver.outgoing.destroy();
        load(diver);

        EXPECT_EQ(diver.admin_flag != 0, c.admin_listed) << c.name;
        EXPECT_EQ(diver.authorised_flag != 0, c.admin_listed || c.authorised_listed) << c.name;
        // Stays empty when no hint is due, so the comparisons below also fail on an unwanted chat
        // line. In the first case the text ends in "?add_auth 10", the id of that joiner.
        std::vector<std::string> expected;
        if (c.hint)
        {
            expected.push_back(
                "[Server]: To authorize Diver to use workbenches and other tools, type: ?add_auth " +
                std::to_string(diver_id));
        }
        EXPECT_EQ(chat_lines(peer0->outgoing), expected) << c.name;
        EXPECT_EQ(chat_lines(admin.outgoing), expected) << c.name;
        EXPECT_TRUE(chat_lines(plain.outgoing).empty()) << c.name;
        // The player the hint is about does not receive it, even when it has no rights.
        EXPECT_TRUE(chat_lines(diver.outgoing).empty()) << c.name;
        ++diver_id;
    }
}

TEST_F(JoinState, CharacterOfTheWorldIsBoundForRemoteJoinersOnly)
{
    std::vector<std::string> attached;
    // Plays the world's part: it notes who asked for a character and answers with a fixed
    // position. The three coordinates differ, so a mix-up of axes would show.
    world.join.attach_character = [&](std::uint16_t peer_id, std::uint64_t, const vx_string& name)
    {
        attached.push_back(std::to_string(peer_id) + " " + std::string(name.view()));
        return std::optional<vx_vec3d>(vx_vec3d{1.0, 2.0, 3.0});
    };
    // Gives each peer an object id of its own, 1003 for peer 3, so the spawn events can be traced
    // back to the joiner.
    world.join.character_of = [](std::uint16_t peer_id) {
        return std::optional<c_join_object>(c_join_object{1000u + peer_id, {}});
    };

    // Peer 0 goes through a full join here and the callback must stay unused, because the server's
    // own client is given no character by this path.
    load(*peer0);
    EXPECT_TRUE(attached.empty());
    next_tick();
    c_network_peer& diver = join_remote(3, "Diver");
    EXPECT_EQ(attached, (std::vector<std::string>{"3 Diver"}));
    // The position returned by attach_character has to reach both fields during the join itself,
    // with no later tick to copy one into the other.
    EXPECT_EQ(diver.reported_world_position.y, 2.0);
    // Add-ons that ask for the joiner's position before the next tick find it there.
    EXPECT_EQ(diver.world_position, vx_vec3d(1.0, 2.0, 3.0));
    const auto mine = events_of<c_server_to_client_event_spawn_player>(diver.outgoing);
    const auto theirs = events_of<c_server_to_client_event_spawn_player>(peer0->outgoing);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(theirs.size(), 1u);
    // The joiner and the host must be told the same object id, or they would mean different
    // objects when they speak of this character.
    EXPECT_EQ(mine[0]->object_id, 1003u);
    EXPECT_EQ(theirs[0]->object_id, 1003u);
}

TEST_F(JoinState, ClockAndDateOfTheWorld)
{
    // Every value is different, so a field sent in the wrong place cannot pass unnoticed.
    world.join.clock_counter = 77;
    world.join.minute = 55;
    world.join.hour = 11;
    world.join.day = 3;
    world.join.month = 5;
    world.join.year = 2032;
    session.network_tick = 50;
    load(*peer0);
    const auto ticks = messages_of<c_network_message_server_to_client_set_network_tick>(peer0->outgoing);
    ASSERT_EQ(ticks.size(), 1u);
    // The session stands at 50 and the joiner is told 49. The logic tick is a separate count,
    // taken unchanged from clock_counter.
    EXPECT_EQ(ticks[0]->network_tick, 49u) << "the tick before this one";
    EXPECT_EQ(ticks[0]->logic_tick, 77u);
    const auto clock = events_of<c_server_to_client_event_set_time_of_day>(peer0->outgoing);
    ASSERT_EQ(clock.size(), 1u);
    EXPECT_EQ(clock[0]->value_a, 55u) << "minute first";
    EXPECT_EQ(clock[0]->value_b, 11u);
    const auto date = events_of<c_server_to_client_event_set_game_date>(peer0->outgoing);
    ASSERT_EQ(date.size(), 1u);
    // The order on the wire is day, month, year, whereas the clock event above starts with its
    // smallest unit, the minute.
    EXPECT_EQ((std::array<std::uint32_t, 3>{date[0]->value_a, date[0]->value_b, date[0]->value_c}),
              (std::array<std::uint32_t, 3>{3, 5, 2032}));
}

TEST_F(JoinState, EnvironmentAndObjectsGoToRemoteJoinersResearchAndInventoryToEveryone)
{
    world.join.environment = []
    {
        c_join_environment environment;
        // Three different sizes, 4, 8 and 6, so that a block copied into the wrong field shows by
        // its length alone.
        environment.tree_states.set_count(4);
        environment.oil_spill_states.set_count(8);
        environment.rope_states.set_count(6);
        return environment;
    };
    world.join.objects = []
    {
        vx_ring_array<c_join_object> objects;
        // The first object carries no snapshot data and the second one byte, so the checks cover
        // the order of the objects and that the bytes stay with their owner.
        objects.push_back(c_join_object{4, {}});
        objects.push_back(c_join_object{9, {}});
        objects.at(1).snapshot.set_count(1);
        objects.at(1).snapshot.at(0) = 0xAB;
        return objects;
    };
    world.join.inventory = []
    {
        vx_ring_array<c_named_flag_entry> items;
        items.push_back(c_named_flag_entry{vx_string("hull_plate"), true});
        return items;
    };
    world.join.local_research = []
    {
        vx_ring_array<c_join_research> entries;
        entries.push_back(c_join_research{1, -1, vx_string("hull_plate"), 250});
        return entries;
    };

    load(*peer0);
    // Objects are withheld from the server's own client, while the local research still reaches
    // it. Both lists are filled, so the zero is not due to missing data.
    EXPECT_EQ(events_of<c_server_to_client_event_add_object>(peer0->outgoing).size(), 0u);
    ASSERT_EQ(events_of<c_server_to_client_event_add_local_research>(peer0->outgoing).size(), 1u);
    next_tick();

    c_network_peer& diver = join_remote(3, "Diver");
    const std::vector<std::uint32_t> types = event_types(diver.outgoing);
    // After the environment blocks and before the unlocked research, in list order.
    const auto env = std::find(types.begin(), types.end(), environment);
    ASSERT_NE(env, types.end());
    // Makes the slice below valid: it ends at env + 5, so the environment event and at least four
    // more must be there.
    ASSERT_GE(types.end() - env, 5);
    // One add_object per object, then the local research, and the unlocked research last.
    EXPECT_EQ((std::vector<std::uint32_t>(env + 1, env + 5)),
              (std::vector<std::uint32_t>{add_object, add_object, local_research, research}));
    const auto trees_sent = events_of<c_server_to_client_event_load_tree_states>(diver.outgoing);
    const auto oil_sent = events_of<c_server_to_client_event_load_oil_spill_states>(diver.outgoing);
    ASSERT_EQ(trees_sent.size(), 1u);
    ASSERT_EQ(oil_sent.size(), 1u);
    EXPECT_EQ(trees_sent[0]->tree_states.size(), 4u);
    EXPECT_EQ(oil_sent[0]->oil_spill_states.size(), 8u);
    const auto env_sent = events_of<c_server_to_client_event_load_env_state>(diver.outgoing);
    ASSERT_EQ(env_sent.size(), 1u);
    EXPECT_EQ(env_sent[0]->ropes_state.size(), 6u);
    const auto objects = events_of<c_server_to_client_event_add_object>(diver.outgoing);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->object_id, 4u);
    EXPECT_EQ(objects[1]->object_id, 9u);
    ASSERT_EQ(objects[1]->object_data.size(), 1u);
    EXPECT_EQ(objects[1]->object_data.at(0), 0xAB);

    const auto inventories = events_of<c_server_to_client_event_set_inventory>(diver.outgoing);
    ASSERT_EQ(inventories.size(), 1u);
    ASSERT_EQ(inventories[0]->items.size(), 1u);
    EXPECT_EQ(inventories[0]->items.at(0).name.view(), "hull_plate");
    EXPECT_TRUE(inventories[0]->items.at(0).flag);

    const auto entries = events_of<c_server_to_client_event_add_local_research>(diver.outgoing);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->value_a, 1u);
    // The number is read back as signed, since the entry was given -1 and the plain unsigned value
    // would not compare equal to it.
    EXPECT_EQ(entries[0]->value_b.as<std::int32_t>(), -1);
    EXPECT_EQ(entries[0]->name.view(), "hull_plate");
    EXPECT_EQ(entries[0]->value_c.as<std::int32_t>(), 250);
}

TEST_F(JoinState, TilesGoToRemoteJoinersMapDataAndWorkbenchesToEveryone)
{
    world.join.tiles = []
    {
        c_join_tiles tiles;
        tiles.island_positions.push_back({0, 0, 0.0f, 0.0f, -40.0f});
        // The two records differ in file name and flag. Tile (3, -4) is also in the active list,
        // so it is sent twice, once as an init_tile and once as an add_tile.
        tiles.records.push_back({0, 0, vx_string("data/tiles/island12.xml"), true});
        tiles.records.push_back({3, -4, vx_string(), false});
        for (int i = 0; i < 2; ++i)
            tiles.map_islands.push_back(c_map_island_entry{});
        tiles.active.push_back({3, -4, vx_string(), false});
        // Three revealed tiles, (0, 0), (1, -1) and (2, -2), against two map islands, so swapped
        // lists would show by their sizes.
        for (std::int32_t x = 0; x < 3; ++x)
            tiles.revealed.push_back({x, -x});
        tiles.workbenches.push_back({make_tile_key_for_test(2, -1), 100, 3, 500.0f, 200.0f});
        return tiles;
    };
    constexpr std::uint32_t init_tile = c_server_to_client_event_init_tile::kind_id;
    constexpr std::uint32_t add_tile = c_server_to_client_event_add_tile::kind_id;
    constexpr std::uint32_t workbench = c_server_to_client_event_update_workbench_inventory::kind_id;

    load(*peer0);
    std::vector<std::uint32_t> types = event_types(peer0->outgoing);
    // The host gets no island positions and no tile events, though the world offers some of each.
    // The workbench still goes to it.
    EXPECT_EQ(std::count(types.begin(), types.end(), islands), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), init_tile), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), add_tile), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), workbench), 1);
    const auto host_map = events_of<c_server_to_client_event_initialise_map_data>(peer0->outgoing);
    ASSERT_EQ(host_map.size(), 1u);
    // The map data reaches the host complete, with both of its lists.
    EXPECT_EQ(host_map[0]->islands.size(), 2u);
    EXPECT_EQ(host_map[0]->revealed_tiles.size(), 3u);
    next_tick();

    c_network_peer& diver = join_remote(3, "Diver");
    types = event_types(diver.outgoing);
    // 64, then the map data, a 65 per record and a 66 per active tile before the environment.
    const auto at = [&](std::uint32_t kind)
    { return std::find(types.begin(), types.end(), kind) - types.begin(); };
    // A kind that was not sent yields types.size(). Missing island positions therefore fail the
    // check below, as their place would not come before the map data.
    const auto map_at = at(map_data);
    ASSERT_LT(at(islands), map_at);
    ASSERT_LE(map_at + 4, static_cast<std::ptrdiff_t>(types.size()));
    // With two records and one active tile the run is exactly map data, two init_tile, one
    // add_tile, and then the trees that open the environment blocks.
    EXPECT_EQ((std::vector<std::uint32_t>(types.begin() + map_at, types.begin() + map_at + 5)),
              (std::vector<std::uint32_t>{map_data, init_tile, init_tile, add_tile, trees}));
    // The workbenches follow the inventory.
    EXPECT_EQ(at(workbench), at(inventory) + 1);
    const auto positions = events_of<c_server_to_client_event_initialise_island_positions>(diver.outgoing);
    ASSERT_EQ(positions.size(), 1u);
    ASSERT_EQ(positions[0]->islands.size(), 1u);
    EXPECT_EQ(positions[0]->islands.at(0).value_c, -40.0f);
    const auto inits = events_of<c_server_to_client_event_init_tile>(diver.outgoing);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0]->file_name.view(), "data/tiles/island12.xml");
    EXPECT_TRUE(inits[0]->flag);
    EXPECT_EQ(inits[1]->tile_z, -4);
    const auto adds = events_of<c_server_to_client_event_add_tile>(diver.outgoing);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0]->tile_x, 3);
    const auto benches = events_of<c_server_to_client_event_update_workbench_inventory>(diver.outgoing);
    ASSERT_EQ(benches.size(), 1u);
    // The key must arrive whole, with the negative z in its upper half.
    EXPECT_EQ(benches[0]->inventory_key, make_tile_key_for_test(2, -1));
    EXPECT_EQ(benches[0]->value_b, 3u);
}

TEST_F(JoinState, AJoinListBeyondTheWireIsReported)
{
    world.join.tiles = []
    {
        c_join_tiles tiles;
        // Lays the tiles out in rows of 256, so that all 40000 differ: the first is (-128, -128)
        // and the last, i = 39999, is (-65, 28).
        for (std::int32_t i = 0; i < 40000; ++i)
            tiles.revealed.push_back({i % 256 - 128, i / 256 - 128});
        return tiles;
    };
    load(*peer0);
    // What is checked is the log line with the full count. The test says nothing about what the
    // peer receives in such a case.
    EXPECT_NE(log.text().find("lists 40000 revealed tiles"), std::string::npos) << log.text();
}

TEST_F(JoinState, JoinEndsTheEveryoneAsleepState)
{
    // Starts as true, so the test fails if the join does not call the world's callback.
    bool asleep = true;
    world.join.clear_all_asleep = [&] { asleep = false; };
    load(*peer0);
    EXPECT_FALSE(asleep);
    const auto sleeps = events_of<c_server_to_client_event_set_sleep>(peer0->outgoing);
    ASSERT_EQ(sleeps.size(), 1u);
    // The joiner is also sent the cleared state, so the world and the client agree. Peer 0's own
    // join is enough to end the sleep.
    EXPECT_FALSE(sleeps[0]->all_asleep);
}

} // namespace
