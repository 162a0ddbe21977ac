// The request frame: who counts as the sender, which requests are looked at, and the rights of
// each request class under the settings that open them.

#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"
#include "server/session/creative_menu_settings.h"

#include <gtest/gtest.h>

namespace
{

using RequestFrame = RequestSession;

// Two ways of not being joined are tried: peer 7 has a connection entry that is still loading, and
// 42 is not connected here at all. Neither line may reach the add-ons or come back to a joined
// peer as chat.
TEST_F(RequestFrame, MessagesFromPeersOutsideTheJoinedListAreDroppedWhole)
{
    c_network_peer& loading = connect(7, 1007);
    // The state is written by hand after connecting, so the peer can be looked up by its id and
    // its state is what keeps it out.
    loading.state = e_peer_state::loading;
    say(7, "hello");
    say(42, "hello");
    EXPECT_TRUE(addons.chats.empty());
    EXPECT_TRUE(lines_of(server_peer).empty());
}

// The two unknown types lie at the ends of the range: 0 is below the first row, since a lookup by
// type - 1 would wrap round to 4294967295, and 105 follows 104, the highest type used in this
// file.
TEST_F(RequestFrame, UnknownTypesAreSkippedAndTheRestRunInOrder)
{
    // Carries a type number of the test's choosing and an empty body, so the type is all the
    // handler has to go by.
    struct unknown_request final : c_client_to_server_request
    {
        explicit unknown_request(std::uint32_t type) : c_client_to_server_request(type) {}
        void serialise(vx_binary_stream&) override {}
    };
    // The unknown requests stand between the chats: a handler that gave up at the first one would
    // lose "two" and "three".
    send(plain_peer, chat("one"), vx_make_owned<unknown_request>(0), chat("two"),
         vx_make_owned<unknown_request>(105), chat("three"));
    // Read at a peer other than the sender, so the lines were relayed, and in the order they were
    // sent.
    EXPECT_EQ(lines_of(other_peer), (std::vector<std::string>{"Diver: one", "Diver: two", "Diver: three"}));
}

TEST_F(RequestFrame, WeatherRequestChangesNothing)
{
    send(plain_peer, vx_make_owned<c_client_to_server_request_set_weather>());
    EXPECT_TRUE(events_of(server_peer).empty());
    EXPECT_TRUE(events_of(plain_peer).empty());
}

TEST_F(RequestFrame, RefusedSettingsChangeAnswersItsSenderOnlyWithTheSettingsInForce)
{
    // The settings are changed in place through the returned reference, before the request is
    // sent.
    c_game_settings& settings = game_settings_get();
    settings.host_lock = true;
    settings.creative_menu = false;
    // The request asks for true everywhere, so one setting that is off tells an answer with the
    // settings in force from an echo of the request.
    settings.difficulty.sharks = false;
    auto request = vx_make_owned<c_client_to_server_request_sync_creative_menu_settings>();
    request->settings.fill(true);
    send(plain_peer, std::move(request));

    // The expected event comes from the same queueing function, fed with the settings as they
    // stand after the send.
    c_server_to_client_event_list expected;
    queue_creative_menu_settings(expected, settings);
    const auto& events = session.find_peer(plain_peer)->update_message->events;
    ASSERT_EQ(events.size(), 1u);
    // The type is asserted before the casts below, because static_cast does no check at run time.
    ASSERT_EQ(events.at(0)->type_id, c_server_to_client_event_sync_creative_menu_settings::kind_id);
    EXPECT_EQ(
        static_cast<const c_server_to_client_event_sync_creative_menu_settings&>(*events.at(0)).settings,
        static_cast<const c_server_to_client_event_sync_creative_menu_settings&>(*expected.at(0)).settings);
    // Even the admin and peer 0 hear nothing: a refused change is a matter between the server and
    // its sender.
    for (const std::uint16_t peer : {server_peer, admin_peer, other_peer})
    {
        EXPECT_TRUE(events_of(peer).empty()) << peer;
    }
}

// Rows are found by index type - 1 throughout this file, which holds only while row i describes
// type i + 1: type 1 at index 0, type 70 at index 69.
TEST(RequestTable, EveryTypeHasItsRow)
{
    const auto& table = client_request_table();
    for (std::uint32_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].type, i + 1);
        EXPECT_TRUE(table[i].joined_sender);
    }
    EXPECT_NE(table[2 - 1].handler, nullptr) << "chat";
}

// One type of each class; the settings: host_lock, creative_menu, dev_goto.
struct rights_case
{
    // The request's type number; its row in the table is type - 1.
    std::uint32_t type;
    bool host_lock;
    bool creative_menu;
    bool dev_goto;
    // Granted to a plain player; admins and peer 0 are always granted.
    bool plain;
};

TEST_F(RequestFrame, RightsOfEachClassForPlainPlayersAdminsAndPeerZero)
{
    // Each class has rows that pull its settings apart. Type 34 is refused with the creative menu
    // on but locked, and type 56 with it unlocked but off, so both conditions count. Type 22
    // passes with the lock on as long as dev_goto is on.
    const rights_case cases[] = {
        // Any joined player.
        {1, true, false, false, true},
        {2, true, false, false, true},
        {68, true, false, false, true},
        // Admin only, whatever the settings.
        {33, false, true, true, false},
        {69, false, true, true, false},
        // Settings change: admin, or the menu unlocked.
        {70, true, true, true, false},
        {70, false, false, false, true},
        // Creative: admin, or the creative menu on and unlocked.
        {24, false, true, false, true},
        {94, false, true, false, true},
        {34, true, true, true, false},
        {56, false, false, true, false},
        {65, true, false, false, false},
        // Developer travel: admin, or dev_goto on.
        {22, true, false, true, true},
        {22, false, true, false, false},
    };
    const auto& table = client_request_table();
    // A local copy handed straight to the check. Every case overwrites all three switches, so
    // nothing carries over from the case before.
    c_game_settings settings;
    for (const rights_case& c : cases)
    {
        settings.host_lock = c.host_lock;
        settings.creative_menu = c.creative_menu;
        settings.dev_goto = c.dev_goto;
        const e_request_right right = table[c.type - 1].right;
        // Names the case in a failure message, as the checks share one loop; the switches print as
        // 0 or 1.
        const std::string label = "type " + std::to_string(c.type) + " lock " + std::to_string(c.host_lock) +
                                  " creative " + std::to_string(c.creative_menu) + " goto " +
                                  std::to_string(c.dev_goto);
        EXPECT_EQ(request_right_granted(right, *session.find_peer(plain_peer), settings), c.plain) << label;
        EXPECT_TRUE(request_right_granted(right, *session.find_peer(admin_peer), settings)) << label;
        EXPECT_TRUE(request_right_granted(right, *session.find_peer(server_peer), settings)) << label;
    }
}

// Workbench editing and vehicle teleports: the switch on, and an admin or authorised player.
TEST_F(RequestFrame, VehicleEditingRightsNeedTheSwitchAndAnAuthorisedPlayer)
{
    struct vehicle_right_case
    {
        std::uint32_t type;
        bool switch_on;
        bool authorised;
        bool admin;
        bool granted;
    };
    const vehicle_right_case cases[] = {
        {19, true, false, false, false}, {19, true, true, false, true},   {19, true, false, true, true},
        {19, false, true, true, false},  {26, true, true, false, true},   {26, false, false, true, false},
        {27, true, true, false, true},   {27, true, false, false, false}, {27, false, true, true, false},
    };
    const auto& table = client_request_table();
    // The peer is held by reference, so the flags set in the loop are the ones the check reads.
    c_network_peer& peer = *session.find_peer(other_peer);
    for (const vehicle_right_case& c : cases)
    {
        c_game_settings settings;
        // Types 19 and 26 hang on vehicle_spawning, type 27 on teleport_vehicle. The switch not
        // under test is held on, so that it cannot be the cause of a refusal. For 27 with the
        // switch off this gives vehicle_spawning true and teleport_vehicle false.
        settings.vehicle_spawning = c.type == 27 || c.switch_on;
        settings.difficulty.teleport_vehicle = c.type != 27 || c.switch_on;
        peer.authorised_flag = c.authorised ? 1 : 0;
        peer.admin_flag = c.admin ? 1 : 0;
        EXPECT_EQ(request_right_granted(table[c.type - 1].right, peer, settings), c.granted)
            << c.type << " switch " << c.switch_on << " authorised " << c.authorised << " admin " << c.admin;
    }
}

// Requests the server pushes into its own queue: only peer 0 may send them, whatever the
// sender's admin flag or the settings.
TEST_F(RequestFrame, ServerOwnRequestsPassOnlyFromPeerZero)
{
    const auto& table = client_request_table();
    // Fire ends, loose ore, damage rays, drill-rod storage.
    for (const std::uint32_t type : {88u, 93u, 96u, 104u})
    {
        SCOPED_TRACE(type);
        const e_request_right right = table[type - 1].right;
        EXPECT_EQ(right, e_request_right::server_peer_only);
        c_game_settings settings;
        for (const bool open : {false, true})
        {
            // Both extremes are tried: everything shut (locked, menu and travel off) and
            // everything open. The answer has to be the same in both.
            settings.host_lock = !open;
            settings.creative_menu = open;
            settings.dev_goto = open;
            EXPECT_TRUE(request_right_granted(right, *session.find_peer(server_peer), settings)) << open;
            for (const std::uint16_t peer : {plain_peer, admin_peer, other_peer})
            {
                EXPECT_FALSE(request_right_granted(right, *session.find_peer(peer), settings))
                    << peer << open;
            }
        }
    }
}

TEST_F(RequestFrame, ForgedPeerIdInTheMessageIsReplacedByTheConnection)
{
    // What intake does with a request message: the id is the connection's.
    c_game_message_rings rings;
    c_handshake_world world{};
    c_network_peer& plain = *session.find_peer(plain_peer);
    auto forged = vx_make_owned<c_network_message_client_to_server_request>();
    // The message claims the admin's id while it waits in the plain peer's own incoming queue.
    forged->peer_id = admin_peer;
    forged->requests.push(chat("?kick 3"));
    plain.incoming.push_back(std::move(forged));
    session.process_peer_messages(rings, world, addons, 0);
    // Intake has to pass the message on, not drop it; the handler is then given the message as
    // intake left it.
    ASSERT_EQ(rings.pending_requests.size(), 1u);
    handler.handle_client_request(*rings.pending_requests.at(0));
    EXPECT_TRUE(removals().empty());
    // Without the admin's rights the kick removes nobody, yet the text still reaches the add-ons
    // as a command, split into its name and argument.
    EXPECT_EQ(addons.commands, (std::vector<std::string>{"1 '?kick 3' [?kick] [3]"}));
}

// The world's queue as the handler sees it: every call recorded.
struct recorded_tile_queue final : c_tile_state_queue
{
    void queue_tile_state_request(std::uint16_t peer_id, std::int32_t x, std::int32_t z) override
    {
        calls.push_back({peer_id, x, z});
    }
    struct call
    {
        std::uint16_t peer_id;
        std::int32_t x;
        std::int32_t z;
        // Lets the test compare whole vectors of calls, order included.
        bool operator==(const call&) const = default;
    };
    std::vector<call> calls;
};

TEST_F(RequestFrame, TileStateRequestsQueueForTheSendingConnectionOnly)
{
    const auto tile_request = [](std::int32_t x, std::int32_t z)
    {
        auto request = vx_make_owned<c_client_to_server_request_update_tile_state>();
        request->tile_x = x;
        request->tile_z = z;
        return request;
    };
    // Without a world the request is dropped.
    send(plain_peer, tile_request(1, 2));
    // Lives on the test's stack while the handler keeps a pointer to it, hence the reset to null
    // at the end.
    recorded_tile_queue queue;
    handler.set_tile_state_queue(&queue);
    send(plain_peer, tile_request(1, 2), tile_request(-3, 4));
    send(admin_peer, tile_request(0, 0));
    // A peer outside the joined list is not heard.
    c_network_peer& loading = connect(7, 1007);
    loading.state = e_peer_state::loading;
    send(7, tile_request(5, 5));
    // Three calls from five requests: the one sent before the queue was set is not kept for later,
    // and the loading peer's is missing. Negative tile coordinates arrive unchanged.
    EXPECT_EQ(queue.calls, (std::vector<recorded_tile_queue::call>{
                               {plain_peer, 1, 2}, {plain_peer, -3, 4}, {admin_peer, 0, 0}}));
    EXPECT_TRUE(events_of(server_peer).empty());
    handler.set_tile_state_queue(nullptr);
}

} // namespace
