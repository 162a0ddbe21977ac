// The real server program with its default settings: an admin spawns the door barge and stands
// on it; a second player watches. Opening the locked door, or naming the unlocked hinged door with
// the sliding flag, is dropped with a console line each: the watcher hears nothing and the sender
// alone is told the door's real state (closed, hinged).

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds barge_answer_limit{20000};
const vx_vec3i locked_door{4, 1, 2};
const vx_vec3i unlocked_door{6, 1, 2};
const vx_vec3d barge_at{250.0, 0.5, 40.0};

// What an event 142 said: open, and the sliding flag.
struct door_event
{
    bool open = false;
    bool sliding = false;
};

// Every event 142 the client received for the barge at the voxel, oldest first.
std::vector<door_event> door_events(c_server_test_client& client, std::uint32_t barge_id,
                                    const vx_vec3i& voxel)
{
    std::vector<door_event> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_manual_door::kind_id)
                continue;
            const auto& door = static_cast<const c_server_to_client_event_set_manual_door&>(*event);
            if (door.vehicle_id == barge_id && door.voxel == voxel)
                found.push_back({door.flag_a, door.flag_b});
        }
    }
    return found;
}

std::size_t line_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ServerDoorBarge : public server_test::boat_pair_server
{
protected:
    ServerDoorBarge() : boat_pair_server("mv_server_doors_", barge_answer_limit) {}

    std::uint32_t barge_id() const { return spawned_id(0); }

    void door_request(const vx_vec3i& voxel, bool open, bool sliding)
    {
        admin.queue_requests(
            [voxel, open, sliding, barge = barge_id()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_manual_door>();
                request->vehicle_id = barge;
                request->voxel = voxel;
                request->flag_a = open;
                request->flag_b = sliding;
                requests.push(std::move(request));
            });
    }

    static vx_vec3d deck_point() { return {barge_at.x + 1.25, barge_at.y + 1.0, barge_at.z + 0.5}; }

    // The server moves the admin's character onto the barge's deck (a claimed position may only
    // walk), and the admin reports itself there from then on.
    void stand_on_barge()
    {
        admin.queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_teleport>();
                request->position = deck_point();
                requests.push(std::move(request));
            });
        m_on_barge = true;
    }

    // Pumps both clients (a client left unread falls behind) until `done` holds.
    bool pump_both(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + barge_answer_limit;
        while (std::chrono::steady_clock::now() < end)
        {
            // Once on the deck, the admin keeps reporting itself there.
            if (m_on_barge && std::chrono::steady_clock::now() >= m_next_report)
            {
                admin.queue_requests(
                    [](c_client_to_server_request_queue& requests)
                    {
                        auto request =
                            vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
                        request->local_position = deck_point();
                        request->world_position = deck_point();
                        requests.push(std::move(request));
                    });
                m_next_report = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            }
            admin.pump();
            watcher.pump();
            // Reads what the server wrote so far (the text never comes).
            (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(0));
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void pump_both_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_both([&] { return std::chrono::steady_clock::now() >= end; });
    }

    // Pumps both clients until the server printed one more line holding `what`.
    bool one_more_line(const std::string& what, std::size_t before)
    {
        return pump_both(
            [&]
            {
                (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
                return line_count(m_server->output(), what) > before;
            });
    }

    c_server_test_client watcher;
    bool m_on_barge = false;
    std::chrono::steady_clock::time_point m_next_report{};
};

TEST_F(ServerDoorBarge, NoPlayerOpensALockedDoor)
{
    join(watcher, "Pilot");
    ASSERT_TRUE(pump_both([&] { return admin.own_character() != 0 && watcher.own_character() != 0; }))
        << m_server->output();
    spawn("data/debris/door_barge.xml", barge_at);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    stand_on_barge();
    // The gates reach the doors within a few ticks.
    pump_both_for(std::chrono::seconds(2));

    // The locked door stays shut: one line, the watcher hears nothing, the sender the truth.
    const std::string dropped = "Dropped manual door of peer";
    const std::size_t lines = line_count(m_server->output(), dropped);
    door_request(locked_door, true, false);
    ASSERT_TRUE(one_more_line(dropped, lines)) << m_server->output();
    ASSERT_TRUE(pump_both([&] { return !door_events(admin, barge_id(), locked_door).empty(); }))
        << m_server->output();
    EXPECT_FALSE(door_events(admin, barge_id(), locked_door).back().open) << "the real state: closed";
    EXPECT_FALSE(door_events(admin, barge_id(), locked_door).back().sliding);

    // The unlocked door named with the sliding flag: dropped the same way (its line may fall
    // within the drop log's rate limit).
    const std::size_t seen = door_events(admin, barge_id(), unlocked_door).size();
    door_request(unlocked_door, false, true);
    ASSERT_TRUE(pump_both([&] { return door_events(admin, barge_id(), unlocked_door).size() > seen; }))
        << m_server->output();
    EXPECT_FALSE(door_events(admin, barge_id(), unlocked_door).back().open) << "still closed";
    EXPECT_FALSE(door_events(admin, barge_id(), unlocked_door).back().sliding) << "the hinged class";

    pump_both_for(std::chrono::seconds(1));
    EXPECT_TRUE(door_events(watcher, barge_id(), locked_door).empty());
    EXPECT_TRUE(door_events(watcher, barge_id(), unlocked_door).empty());
}

} // namespace
