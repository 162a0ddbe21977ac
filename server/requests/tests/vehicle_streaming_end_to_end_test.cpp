// The real server program: spawned buoys stream to the joined players by their distance, with
// their map entries, and a later joiner and a restarted server see the near one again.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Given to the base fixture and also used as the time limit of each wait below, so every wait has
// its own 15 seconds.
constexpr std::chrono::milliseconds streaming_answer_limit{15000};

// One event the client received: its kind and the vehicle id it names (0 for other kinds).
struct seen_event
{
    std::uint32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    // The tick of the update that carried the event, so events of one update share it.
    std::uint32_t tick = 0;
};

// Builds the list anew on each call from the updates the client holds, in their order, so counts
// cover everything held and not just what came since the last call.
std::vector<seen_event> vehicle_events_of(c_server_test_client& client)
{
    std::vector<seen_event> seen;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            std::uint32_t id = 0;
            switch (event->type_id)
            {
            case c_server_to_client_event_add_vehicle::kind_id:
                id = static_cast<const c_server_to_client_event_add_vehicle&>(*event).vehicle_id;
                break;
            case c_server_to_client_event_remove_vehicle::kind_id:
                id = static_cast<const c_server_to_client_event_remove_vehicle&>(*event).vehicle_id;
                break;
            case c_server_to_client_event_add_map_vehicle::kind_id:
                id = static_cast<const c_server_to_client_event_add_map_vehicle&>(*event).vehicle_id;
                break;
            case c_server_to_client_event_update_map_vehicle::kind_id:
                id = static_cast<const c_server_to_client_event_update_map_vehicle&>(*event).vehicle_id;
                break;
            // Names no vehicle, but is kept with id 0 so that its place right after an add can be
            // checked.
            case c_server_to_client_event_set_currency::kind_id:
                break;
            // Continues the event loop, not the switch, so other kinds never reach the list.
            default:
                continue;
            }
            seen.push_back({event->type_id, id, update->tick});
        }
    }
    return seen;
}

std::size_t count_of(const std::vector<seen_event>& seen, std::uint32_t kind, std::uint32_t id)
{
    std::size_t count = 0;
    for (const seen_event& event : seen)
        count += event.kind == kind && event.vehicle_id == id ? 1 : 0;
    return count;
}

class ServerVehicleStreaming : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVehicleStreaming() : vehicle_end_to_end_server(streaming_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_streaming_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    // Only queues the request; the caller has to pump the client and wait for the result.
    static void spawn(c_server_test_client& client, double x)
    {
        client.queue_requests(
            [x](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation({x, 0.0, 0.0});
                request->file_path = vx_string("data/debris/buoy.xml");
                requests.push(std::move(request));
            });
    }
    // Pumps every client given until `done` holds.
    bool pump_until(std::vector<c_server_test_client*> clients, const std::function<bool()>& done)
    {
        // The first client drives the wait and its time limit, so the list must not be empty. The
        // others are pumped by hand in each pass, before the condition is read.
        return clients.front()->pump_until(
            [&]
            {
                for (std::size_t i = 1; i < clients.size(); ++i)
                    clients[i]->pump();
                return done();
            },
            streaming_answer_limit);
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleStreaming, NearBuoyLoadsFarBuoyStaysOnTheMapAndJoinersSeeItOnce)
{
    // The order matters: the search for the far buoy below expects its id to be above the near
    // one's.
    spawn(admin, 500.0);
    spawn(admin, 3000.0);
    // The near buoy is the first spawned vehicle the client is told of; the far one, spawned after
    // it, comes on the map only.
    std::uint32_t near = 0;
    std::uint32_t far = 0;
    ASSERT_TRUE(pump_until({&admin},
                           [&]
                           {
                               const std::vector<std::uint32_t> loaded =
                                   server_test::spawned_vehicle_ids(admin);
                               // Without this check, front() would read from an empty vector.
                               if (loaded.empty())
                                   return false;
                               near = loaded.front();
                               const std::vector<seen_event> seen = vehicle_events_of(admin);
                               for (const seen_event& event : seen)
                               {
                                   // With near = 7, an event for id 8 sets far to 8, while ids up
                                   // to 7 are passed over.
                                   if (event.kind == 52 && event.vehicle_id > near)
                                       far = event.vehicle_id;
                               }
                               // The load may end a pass after the map updates.
                               return far != 0 && count_of(seen, 54, near) >= 2 &&
                                      count_of(seen, 52, far) == 1 && count_of(seen, 41, near) == 1;
                           }))
        << m_server->output();
    std::vector<seen_event> seen = vehicle_events_of(admin);
    EXPECT_EQ(count_of(seen, 41, near), 1u);
    EXPECT_EQ(count_of(seen, 52, near), 1u);
    // This absence means something because the wait lasted until the near buoy had two map
    // updates.
    EXPECT_EQ(count_of(seen, 41, far), 0u);
    // The currency follows each add.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i)
    {
        if (seen[i].kind == 41)
        {
            // The next entry is the next one of the kinds kept in the list. An add that is still
            // the last entry is not checked.
            EXPECT_EQ(seen[i + 1].kind, 95u);
        }
    }
    // Map updates come 60 ticks apart.
    std::vector<std::uint32_t> update_ticks;
    for (const seen_event& event : seen)
    {
        // Only the near buoy's updates count, as ticks of two vehicles mixed together would spoil
        // the difference.
        if (event.kind == 54 && event.vehicle_id == near)
            update_ticks.push_back(event.tick);
    }
    ASSERT_GE(update_ticks.size(), 2u);
    // Ticks 120 and 180 would pass; a skipped update, giving 120 and 240, would fail.
    EXPECT_EQ(update_ticks[1] - update_ticks[0], 60u);

    c_server_test_client diver;
    join(diver, "Diver");
    // The late joiner drives this wait, while the admin is pumped along so that its own events
    // keep arriving.
    ASSERT_TRUE(
        pump_until({&diver, &admin}, [&] { return count_of(vehicle_events_of(diver), 54, near) >= 1; }))
        << m_server->output();
    seen = vehicle_events_of(diver);
    EXPECT_EQ(count_of(seen, 41, near), 1u);
    EXPECT_EQ(count_of(seen, 41, far), 0u);
    EXPECT_EQ(count_of(seen, 52, far), 1u);
    // A second player's join must not send the admin the near buoy again.
    EXPECT_EQ(count_of(vehicle_events_of(admin), 41, near), 1u);

    // Saved and restarted: the near buoy loads again for the next player.
    admin.say("?save");
    ASSERT_TRUE(pump_until(
        {&admin, &diver},
        [&]
        {
            // Opened again in each pass; while the file is missing the text is empty and the wait
            // goes on.
            std::ifstream in(m_folder + "saves/autosave_server/scene.xml", std::ios::binary);
            const std::string scene{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The far buoy was spawned last, so a counter equal to its id shows the save came
            // after both spawns. The closing quote keeps 8 from matching 80.
            return scene.find("vehicle_counter=\"" + std::to_string(far) + "\"") != std::string::npos;
        }));
    // Stopped only once the save is seen on disk, since the restarted server has to find the buoys
    // there.
    stop();
    start();
    // A fresh client holds no events from before the restart, so its counts start at zero. It
    // spawns nothing, so the config needn't name it.
    c_server_test_client again;
    join(again, "Again");
    ASSERT_TRUE(pump_until({&again}, [&] { return count_of(vehicle_events_of(again), 41, near) == 1; }))
        << m_server->output();
    // Both ids date from before the restart, so the checks also rely on saved vehicles keeping
    // their ids.
    EXPECT_EQ(count_of(vehicle_events_of(again), 41, far), 0u);
}

} // namespace
