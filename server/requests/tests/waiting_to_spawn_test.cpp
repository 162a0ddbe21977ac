// Request 44 and the tile activity step's ready-to-spawn answer over the real peer table: who is
// answered, and how often.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/request_test_support.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// A request only sets the peer's waiting flag; the tile activity step later reads that flag,
// queues the event and clears it. The tests therefore check the flag and the event count
// separately.
class WaitingToSpawn : public RequestSession
{
protected:
    // All the requests travel in one message, so a count of 3 shows that repeats within a tick
    // collapse into one flag.
    void ask(std::uint16_t peer_id, int requests = 1)
    {
        c_network_message_client_to_server_request message;
        message.peer_id = peer_id;
        for (int i = 0; i < requests; ++i)
        {
            message.requests.push(vx_make_owned<c_client_to_server_request_notify_waiting_to_spawn>());
        }
        handler.handle_client_request(message);
    }
    // Ready-to-spawn events in the peer's update of this tick.
    long answers_to(std::uint16_t peer_id)
    {
        const std::vector<std::uint32_t> types = events_of(peer_id);
        return std::count(types.begin(), types.end(),
                          c_server_to_client_event_notify_ready_to_spawn::kind_id);
    }
    // An unknown peer also reads as not waiting, so a false result alone does not prove that the
    // flag was cleared.
    bool waiting(std::uint16_t peer_id)
    {
        const c_network_peer* peer = session.find_peer(peer_id);
        return peer != nullptr && peer->request_flags[waiting_to_spawn_flag] != 0;
    }

    // The world's tile activity step, which answers the players waiting to spawn.
    void answer(c_scene_peer_session& peers) { world.tile_activity_step(peers); }

    // Peers are pointed at this one record. It is destroyed before the base class part of the
    // fixture, so each test sets the pointer back to null before it ends.
    c_object_record character{9, vx_mat4d{}, dynamic_object_type_character};
    c_scene world{c_scene::without_workers};
};

TEST_F(WaitingToSpawn, JoinedPlayersWithACharacterAndTheServersOwnClientAreAnsweredOnce)
{
    struct answer_case
    {
        const char* name;
        std::uint16_t peer_id;
        bool character;
        int requests;
        long answers;
        bool still_waiting;
    };
    const answer_case cases[] = {
        {"a player with a character", plain_peer, true, 1, 1, false},
        {"three requests in one tick", plain_peer, true, 3, 1, false},
        {"a player without a character", plain_peer, false, 1, 0, true},
        {"the server's own client without a character", server_peer, false, 1, 1, false},
    };
    c_scene_peer_session_adapter peers(session);
    for (const answer_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same peer serves three rows, so each row needs fresh updates or the counts would add
        // up.
        open_updates();
        session.find_peer(c.peer_id)->character = c.character ? &character : nullptr;
        // Starting from zero makes the check after the request prove that the request set the
        // flag.
        session.find_peer(c.peer_id)->request_flags[waiting_to_spawn_flag] = 0;
        ask(c.peer_id, c.requests);
        EXPECT_TRUE(waiting(c.peer_id));
        answer(peers);
        // The second step has no new request behind it: an answered peer stays at 1 event, and the
        // player without a character stays at 0 and keeps waiting.
        answer(peers);
        EXPECT_EQ(answers_to(c.peer_id), c.answers);
        EXPECT_EQ(waiting(c.peer_id), c.still_waiting);
        for (const std::uint16_t other : {server_peer, plain_peer, admin_peer, other_peer})
        {
            if (other != c.peer_id)
            {
                EXPECT_EQ(answers_to(other), 0) << "peer " << other;
            }
        }
        session.find_peer(c.peer_id)->character = nullptr;
    }
}

TEST_F(WaitingToSpawn, APlayerWaitingWithoutACharacterIsAnsweredOnceItHasOne)
{
    c_scene_peer_session_adapter peers(session);
    ask(other_peer);
    answer(peers);
    EXPECT_EQ(answers_to(other_peer), 0);

    // No second request is made: the flag left from the first one must survive the unanswered
    // step.
    open_updates();
    session.find_peer(other_peer)->character = &character;
    answer(peers);
    EXPECT_EQ(answers_to(other_peer), 1);
    EXPECT_FALSE(waiting(other_peer));
    session.find_peer(other_peer)->character = nullptr;
}

TEST_F(WaitingToSpawn, AConnectionNotJoinedCannotAskAndIsNeverAnswered)
{
    c_network_peer& loading = connect(7, 1007);
    loading.state = e_peer_state::loading;
    // With a character in place, the loading state is the only thing left to hold back an answer.
    loading.character = &character;
    ask(7);
    EXPECT_EQ(loading.request_flags[waiting_to_spawn_flag], 0);
    // The handler refused the request, so the flag is set by hand to test the step's own check of
    // the state.
    loading.request_flags[waiting_to_spawn_flag] = 1;
    c_scene_peer_session_adapter peers(session);
    answer(peers);
    // An answer would have cleared the flag, so a flag still at 1 shows that the step passed this
    // peer over.
    EXPECT_EQ(loading.request_flags[waiting_to_spawn_flag], 1) << "nothing sent to a connection not joined";
    loading.character = nullptr;
}

} // namespace
