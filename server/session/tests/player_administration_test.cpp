// Kick, ban and the four flag changes: who they act on, the lists and file they change, and what
// every joined peer is told.

#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Names the session call a table row makes; run() turns each value into that call.
enum class e_operation
{
    kick,
    ban,
    add_admin,
    remove_admin,
    add_auth,
    remove_auth,
};

// Steam ids, which are what the config lists store. The peer ids below are what the operations
// take as their target, so a test needs both.
constexpr std::uint64_t plain_id = 1001;
constexpr std::uint64_t admin_id = 1002;
constexpr std::uint64_t pending_id = 1003;

// Peer ids of the fixture: 0 the server's own player, 1 a plain player, 2 an admin, 3 not joined.
enum : std::uint16_t
{
    server_peer = 0,
    plain_peer = 1,
    admin_peer = 2,
    pending_peer = 3,
};

// The flags the update event must announce to the joined peers. They can differ from the flags on
// the server's own record, as a later test shows.
struct flag_update
{
    std::uint16_t peer_id;
    bool admin;
    bool authorised;
};

// One row of the table, filled by position, so the order of the fields matters. The defaults
// describe lists left as SetUp made them, which lets a refused row stop after its fourth value.
struct admin_case
{
    const char* label;
    e_operation operation;
    std::uint16_t target;
    // Nothing at all happens.
    bool refused = false;
    // The three lists hold the expected contents after the operation, not what is set up before
    // it.
    std::vector<std::uint64_t> admins{admin_id};
    std::vector<std::uint64_t> authorized{};
    std::vector<std::uint64_t> blacklist{};
    // Empty when no flag update is expected, as for a kick or a ban.
    std::optional<flag_update> update{};
    // Given without the "[Server]: " that the check puts in front. A ban's text has a tag of its
    // own, so the full line is "[Server]: [Server] Banned Bob".
    std::string notice{};
    bool removal = false;
};

// Copies the ring in its own order, so comparisons also fail when the entries are right but their
// order is not.
std::vector<std::uint64_t> ids(const vx_ring_array<std::uint64_t>& list)
{
    return {list.begin(), list.end()};
}

class PlayerAdministration : public HostedSession
{
protected:
    // Also called by hand from the table test, so it must rebuild everything a row can change and
    // not rely on a fresh fixture object.
    void SetUp() override
    {
        HostedSession::SetUp();
        // The config belongs to the fixture and would otherwise carry list entries from one table
        // row to the next.
        config = c_server_config();
        session.add_joined(*session.find_connection(server_peer));
        join(plain_peer, plain_id, "Bob");
        // An admin is recorded twice, as a flag on the peer and as an id in the config. Both are
        // set so that the two agree at the start.
        join(admin_peer, admin_id, "Ann").admin_flag = 1;
        // Connected and named but never joined, so a refusal for this peer is due to its state.
        connect(pending_peer, pending_id).set_name("Pat");
        config.admins.push_back(admin_id);
        // Has to follow the joins: the tests read the update_message of every joined peer.
        open_updates();
    }

    // Kick takes no lock because it saves nothing. The other five write the config file and are
    // given the mutex for it.
    void run(e_operation operation, std::uint16_t target)
    {
        switch (operation)
        {
        case e_operation::kick:
            return session.kick_peer(target);
        case e_operation::ban:
            return session.ban_peer(file_lock, target);
        case e_operation::add_admin:
            return session.add_admin(file_lock, target);
        case e_operation::remove_admin:
            return session.remove_admin(file_lock, target);
        case e_operation::add_auth:
            return session.add_auth(file_lock, target);
        case e_operation::remove_auth:
            return session.remove_auth(file_lock, target);
        }
    }

    // The lists as the saved file gives them back.
    c_server_config read_back()
    {
        // Starts from a default config, so the entries compared afterwards come from the file and
        // not from the session's memory.
        c_server_config loaded;
        EXPECT_EQ(load_server_config(loaded, file_lock, log), e_server_config_load_result::ok);
        return loaded;
    }

    [[nodiscard]] bool file_exists() const { return std::filesystem::exists(user(server_config_file_name)); }

    // Saving and reading back are handed the same mutex. The tests pass it on and never lock it
    // themselves.
    vx_fair_mutex file_lock;
};

TEST_F(PlayerAdministration, EachOperationOnEachKindOfTarget)
{
    using enum e_operation;
    // Six operations on four targets, 24 rows. The server's player and the pending peer are
    // refused throughout, and an admin cannot be kicked or banned. Flag changes are announced even
    // when no list changes: taking admin from Bob, who has none, still sends an update and a
    // notice. Authorising Ann leaves the authorised list empty because she is an admin.
    const std::vector<admin_case> cases = {
        {"kick server", kick, server_peer, true},
        {"kick pending", kick, pending_peer, true},
        {"kick admin", kick, admin_peer, true},
        {"kick player", kick, plain_peer, false, {admin_id}, {}, {}, {}, "Kicked Bob", true},
        {"ban server", ban, server_peer, true},
        {"ban pending", ban, pending_peer, true},
        {"ban admin", ban, admin_peer, true},
        {"ban player", ban, plain_peer, false, {admin_id}, {}, {plain_id}, {}, "[Server] Banned Bob", true},
        {"admin server", add_admin, server_peer, true},
        {"admin pending", add_admin, pending_peer, true},
        {"admin admin",
         add_admin,
         admin_peer,
         false,
         {admin_id},
         {},
         {},
         flag_update{admin_peer, true, true},
         "Admin Ann"},
        {"admin player",
         add_admin,
         plain_peer,
         false,
         {admin_id, plain_id},
         {},
         {},
         flag_update{plain_peer, true, true},
         "Admin Bob"},
        {"de-admin server", remove_admin, server_peer, true},
        {"de-admin pending", remove_admin, pending_peer, true},
        {"de-admin admin",
         remove_admin,
         admin_peer,
         false,
         {},
         {},
         {},
         flag_update{admin_peer, false, false},
         "De-Admin Ann"},
        {"de-admin player",
         remove_admin,
         plain_peer,
         false,
         {admin_id},
         {},
         {},
         flag_update{plain_peer, false, false},
         "De-Admin Bob"},
        {"auth server", add_auth, server_peer, true},
        {"auth pending", add_auth, pending_peer, true},
        {"auth admin",
         add_auth,
         admin_peer,
         false,
         {admin_id},
         {},
         {},
         flag_update{admin_peer, true, true},
         "Authed Ann"},
        {"auth player",
         add_auth,
         plain_peer,
         false,
         {admin_id},
         {plain_id},
         {},
         flag_update{plain_peer, false, true},
         "Authed Bob"},
        {"de-auth server", remove_auth, server_peer, true},
        {"de-auth pending", remove_auth, pending_peer, true},
        {"de-auth admin",
         remove_auth,
         admin_peer,
         false,
         {admin_id},
         {},
         {},
         flag_update{admin_peer, true, false},
         "De-Authed Ann"},
        {"de-auth player",
         remove_auth,
         plain_peer,
         false,
         {admin_id},
         {},
         {},
         flag_update{plain_peer, false, false},
         "De-Authed Bob"},
    };
    for (const admin_case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // gtest has already run SetUp before the body, so each row tears down first and then
        // starts again. Saved files must go as well: "admin server" follows a ban that wrote one
        // and expects none.
        TearDown();
        SetUp();
        run(c.operation, c.target);

        EXPECT_EQ(ids(config.admins), c.admins);
        EXPECT_EQ(ids(config.authorized), c.authorized);
        EXPECT_EQ(ids(config.blacklist), c.blacklist);
        EXPECT_EQ(session.removal_queue().size(), c.removal ? 1u : 0u);
        if (c.removal)
        {
            EXPECT_EQ(session.removal_queue().at(0).peer_id, c.target);
            // The close waits for pending data so that the player being removed still receives the
            // notice.
            EXPECT_EQ(session.removal_queue().at(0).close, e_peer_close::after_pending_data);
        }
        // Every list change is saved; a kick and every refusal write nothing.
        const bool saves = !c.refused && c.operation != kick;
        // Fatal, because reading back a file that is not there would only add misleading failures.
        ASSERT_EQ(file_exists(), saves);
        if (saves)
        {
            const c_server_config loaded = read_back();
            EXPECT_EQ(ids(loaded.admins), c.admins);
            EXPECT_EQ(ids(loaded.authorized), c.authorized);
            EXPECT_EQ(ids(loaded.blacklist), c.blacklist);
        }

        // A kick or ban only queues the removal, so the target is still in this list and must be
        // told like the others.
        for (c_network_peer* peer : session.joined())
        {
            const c_server_to_client_event_list& events = peer->update_message->events;
            if (c.refused)
            {
                EXPECT_TRUE(events.empty()) << peer->peer_id;
                continue;
            }
            // Counts the events before the notice. A kick gives 0 and a total of 1; granting admin
            // gives 1 and a total of 2.
            std::uint32_t next = 0;
            if (c.update)
            {
                ASSERT_GE(events.size(), 1u);
                // The type is checked fatally because the static_cast below does no check of its
                // own.
                ASSERT_EQ(events.at(0)->type_id, c_server_to_client_event_update_peer_data::kind_id)
                    << "the flag update comes before the notice";
                const auto& update =
                    static_cast<const c_server_to_client_event_update_peer_data&>(*events.at(0));
                EXPECT_EQ(update.peer_id, c.update->peer_id);
                EXPECT_EQ(update.is_admin, c.update->admin);
                EXPECT_EQ(update.is_auth, c.update->authorised);
                next = 1;
            }
            ASSERT_EQ(events.size(), next + 1) << peer->peer_id;
            EXPECT_EQ(chat_lines(peer->outgoing), std::vector<std::string>{"[Server]: " + c.notice});
        }
    }
}

TEST_F(PlayerAdministration, FlagChangesTakeEffectOnTheServersRecordAtOnce)
{
    c_network_peer& bob = *session.find_peer(plain_peer);
    session.add_admin(file_lock, plain_peer);
    EXPECT_EQ(bob.admin_flag, 1);
    // For an admin this sets the flag on the record but adds no id to the authorised list.
    session.add_auth(file_lock, plain_peer);
    EXPECT_EQ(bob.authorised_flag, 1);
    EXPECT_TRUE(config.authorized.empty()) << "an admin counts as authorised already";

    // Taking admin away tells everyone "not authorised", while the server's record keeps its flag.
    session.remove_admin(file_lock, plain_peer);
    EXPECT_EQ(bob.admin_flag, 0);
    EXPECT_EQ(bob.authorised_flag, 1);
    const auto& last = *session.find_peer(admin_peer)->update_message->events.back();
    const auto& events = session.find_peer(admin_peer)->update_message->events;
    // Each of the three operations added an update and then a chat line, six events in all. The
    // last update is therefore at index 4, just before the chat line at 5.
    const auto& update =
        static_cast<const c_server_to_client_event_update_peer_data&>(*events.at(events.size() - 2));
    EXPECT_EQ(last.type_id, c_server_to_client_event_chat_message::kind_id);
    EXPECT_FALSE(update.is_admin);
    EXPECT_FALSE(update.is_auth);
}

// The first ban only queues Bob's removal, so he is still joined and a second ban finds him. Ban
// appends the id without looking for it, and both copies reach the file.
TEST_F(PlayerAdministration, SecondBanStoresTheIdTwice)
{
    session.ban_peer(file_lock, plain_peer);
    session.ban_peer(file_lock, plain_peer);
    EXPECT_EQ(ids(config.blacklist), (std::vector<std::uint64_t>{plain_id, plain_id}));
    EXPECT_EQ(ids(read_back().blacklist), (std::vector<std::uint64_t>{plain_id, plain_id}));
}

TEST_F(PlayerAdministration, RemovingAnAdminTakesEveryOccurrence)
{
    config.admins.push_back(plain_id);
    // SetUp already stored this id, so the list is now admin, plain, admin. Removal must take both
    // outer entries and leave the plain one.
    config.admins.push_back(admin_id);
    session.remove_admin(file_lock, admin_peer);
    EXPECT_EQ(ids(config.admins), (std::vector<std::uint64_t>{plain_id}));
}

} // namespace
