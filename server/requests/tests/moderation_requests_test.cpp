// Moderation through the real request handler: the ban by player id (admins only, never an
// admin's id or the server's own, listed once and written at once), the master value relayed with
// the sender's own peer id, and the creative settings (only admins change host_lock).

#include "engine/core/tests/file_text.h"
#include "server/requests/c_moderation_requests.h"
#include "server/requests/tests/shared_game_requests_test_support.h"
#include "server/session/creative_menu_settings.h"

#include <algorithm>

namespace
{

using ModerationRequests = SharedGameRequests;

// Sends bans, a master value and creative settings as a player (diver) and an admin (keeper), then
// checks the blacklist, the removed peers, the log, the config file and the events sent to each
// peer. The config and the game settings outlive a single request, so later steps in a test build
// on what earlier ones left, whereas removals and events are read per tick.
vx_owned_ptr<c_client_to_server_request_ban_steam_id> ban(std::uint64_t id, bool listed)
{
    auto request = vx_make_owned<c_client_to_server_request_ban_steam_id>();
    request->steam_id = id;
    request->add_to_ban_list = listed;
    return request;
}

// Counts the entries instead of looking for one, so a double listing shows up as 2.
std::size_t listed(const c_server_config& config, std::uint64_t id)
{
    return static_cast<std::size_t>(std::count(config.blacklist.begin(), config.blacklist.end(), id));
}

struct ban_case
{
    const char* name;
    std::uint16_t sender;
    std::uint64_t id;
    bool removes_diver;
    bool lists;
};

TEST_F(ModerationRequests, BanByIdRemovesAndListsOnlyPlayersAndOnlyForAdmins)
{
    // The order matters: the blacklist is not emptied between cases, and the last row puts
    // diver_id on it, while the first expects that id to be absent.
    const ban_case cases[] = {
        {"a player's ban", diver_peer, diver_id, false, false},
        {"the server's own id", keeper_peer, 0, false, false},
        {"an admin's id", keeper_peer, keeper_id, false, false},
        {"a player's id from an admin", keeper_peer, diver_id, true, true},
    };
    for (const ban_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        send(c.sender, ban(c.id, true));
        EXPECT_EQ(removals(),
                  c.removes_diver ? std::vector<std::uint16_t>{diver_peer} : std::vector<std::uint16_t>{});
        EXPECT_EQ(listed(config, c.id), c.lists ? 1u : 0u);
        EXPECT_EQ(events_in_tick(), 0u);
    }
    // Both counts span the whole loop: one line for the player's refused request, and two for the
    // keeper's requests against id 0 and an admin's id.
    EXPECT_EQ(lines_with("request 69 of peer 1"), 1u) << log.text();
    EXPECT_EQ(lines_with("a ban by player id of peer 2"), 2u) << log.text();
    // Written at once, and listed once however often it is asked.
    next_tick();
    // An id already listed still gets its peer removed; only the second entry is left out.
    send(keeper_peer, ban(diver_id, true));
    EXPECT_EQ(listed(config, diver_id), 1u);
    EXPECT_EQ(removals(), std::vector<std::uint16_t>{diver_peer});
    const std::string file = file_text(user("server_config.xml"));
    // The closing quote ends the id, so an entry for 123 would not pass for 12. Searching again
    // from first + 1 would find a second entry.
    const std::string entry = "<id value=\"" + std::to_string(diver_id) + "\"";
    const std::size_t first = file.find(entry);
    ASSERT_NE(first, std::string::npos) << file;
    EXPECT_EQ(file.find(entry, first + 1), std::string::npos) << file;
}

TEST_F(ModerationRequests, AKickWithoutBanListsNothing)
{
    send(keeper_peer, ban(diver_id, false));
    EXPECT_EQ(removals(), std::vector<std::uint16_t>{diver_peer});
    EXPECT_EQ(listed(config, diver_id), 0u);
}

TEST_F(ModerationRequests, MasterValueCarriesTheSendersOwnPeerId)
{
    auto request = vx_make_owned<c_client_to_server_request_set_master_data>();
    // The request claims the keeper's id while the diver sends it, so a relay that copied the
    // field would fail the check on each peer.
    request->peer_id = keeper_peer;
    request->value = 2;
    send(diver_peer, std::move(request));
    for (const std::uint16_t peer : {own_peer, diver_peer, keeper_peer})
    {
        const auto events = sent<c_server_to_client_event_set_master_data>(peer);
        ASSERT_EQ(events.size(), 1u) << peer;
        EXPECT_EQ(events[0]->peer_id, diver_peer);
        EXPECT_EQ(events[0]->value.bits, 2u);
    }
}

struct settings_case
{
    const char* name;
    std::uint16_t sender;
    bool lock_before;
    bool lock_sent;
    // The switches every peer is sent: the request's (with the lock as given), or none.
    bool relayed;
    bool lock_relayed;
};

TEST_F(ModerationRequests, OnlyAnAdminChangesTheSettingsLock)
{
    const settings_case cases[] = {
        {"an admin sets the lock", keeper_peer, false, true, true, true},
        {"an admin clears the lock", keeper_peer, true, false, true, false},
        {"a player, unlocked, cannot set it", diver_peer, false, true, true, false},
    };
    for (const settings_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        game_settings_get().host_lock = c.lock_before;
        auto request = vx_make_owned<c_client_to_server_request_sync_creative_menu_settings>();
        // Every switch is on except perhaps slot 0, the lock, so a difference there comes from the
        // lock rule alone. In the third case the diver sends true in slot 0, every peer gets false
        // there, and the other switches still arrive on.
        request->settings.fill(true);
        request->settings[0] = c.lock_sent;
        send(c.sender, std::move(request));
        for (const std::uint16_t peer : {own_peer, diver_peer, keeper_peer})
        {
            const auto events = sent<c_server_to_client_event_sync_creative_menu_settings>(peer);
            ASSERT_EQ(events.size(), 1u) << peer;
            EXPECT_EQ(events[0]->settings[0], c.lock_relayed) << peer;
            EXPECT_TRUE(std::all_of(events[0]->settings.begin() + 1, events[0]->settings.end(),
                                    [](bool on) { return on; }))
                << peer;
        }
    }
}

TEST_F(ModerationRequests, ALockedPlayersSettingsAreAnsweredWithTheSettingsInForce)
{
    game_settings_get().host_lock = true;
    game_settings_get().infinite_money = false;
    auto request = vx_make_owned<c_client_to_server_request_sync_creative_menu_settings>();
    request->settings.fill(true);
    send(diver_peer, std::move(request));
    const auto events = sent<c_server_to_client_event_sync_creative_menu_settings>(diver_peer);
    ASSERT_EQ(events.size(), 1u);
    c_server_to_client_event_list expected;
    queue_creative_menu_settings(expected, game_settings_get());
    EXPECT_EQ(
        events[0]->settings,
        static_cast<const c_server_to_client_event_sync_creative_menu_settings&>(*expected.at(0)).settings);
    // The expected list is built after the send from the same settings, so had the request been
    // taken over, both sides of the comparison above would have changed alike. This check catches
    // that, as the request asked for every switch on.
    EXPECT_FALSE(game_settings_get().infinite_money);
}

} // namespace
