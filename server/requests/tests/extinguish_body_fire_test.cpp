// Request 88: only the server's own peer 0 may announce the end of a body's fires; every joined
// peer then hears of it, whether or not the vehicle is loaded.

#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Stands in for the vehicles' fire control: it records each call it gets, and counts a clearing
// only when the id equals loaded_vehicle, so a test can tell "was asked" from "had something to
// clear".
class recording_fire_control final : public c_vehicle_fire_control
{
public:
    void extinguish_body_fires(std::uint32_t vehicle_id, std::int32_t body_unique_id) override
    {
        calls.emplace_back(vehicle_id, body_unique_id);
        if (vehicle_id == loaded_vehicle)
        {
            ++cleared;
        }
    }

    std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
    // The one id treated as loaded: extinguish(12, 5) raises cleared to 1, while extinguish(999,
    // 1) is recorded in calls and leaves it at 0.
    std::uint32_t loaded_vehicle = 12;
    int cleared = 0;
};

class ExtinguishBodyFire : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        // The handler is given a pointer to the fixture's own member, so fires has to outlive
        // every send() in the test body.
        handler.set_vehicle_fire_control(&fires);
    }

    static vx_owned_ptr<c_client_to_server_request_extinguish_vehicle_body_fire>
    extinguish(std::uint32_t vehicle, std::uint32_t body)
    {
        auto request = vx_make_owned<c_client_to_server_request_extinguish_vehicle_body_fire>();
        request->vehicle_id = vehicle;
        request->body_index = body;
        return request;
    }

    // The (vehicle, body) of every event 148 in the peer's update.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> announced_to(std::uint16_t peer_id)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
        {
            if (const auto* fire =
                    dynamic_cast<const c_server_to_client_event_extinguish_vehicle_body_fire*>(event.get()))
            {
                seen.emplace_back(fire->vehicle_id, fire->body_id);
            }
        }
        return seen;
    }

    recording_fire_control fires;
};

TEST_F(ExtinguishBodyFire, TheServersOwnRequestClearsTheBodyAndTellsEveryPeer)
{
    send(server_peer, extinguish(12, 5));
    EXPECT_EQ(fires.calls, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{12, 5}}));
    EXPECT_EQ(fires.cleared, 1);
    // The sender, peer 0, is in the list too: it gets the event like the others.
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        SCOPED_TRACE(peer);
        EXPECT_EQ(announced_to(peer), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{12, 5}}));
    }
}

TEST_F(ExtinguishBodyFire, AnUnknownVehicleStillGivesTheEvent)
{
    send(server_peer, extinguish(999, 1));
    EXPECT_EQ(fires.cleared, 0);
    EXPECT_EQ(announced_to(other_peer), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{999, 1}}));
}

TEST_F(ExtinguishBodyFire, RemoteClientsAreDroppedAdminsIncluded)
{
    for (const std::uint16_t peer : {plain_peer, admin_peer, other_peer})
    {
        send(peer, extinguish(12, 5));
    }
    // Checking calls rather than cleared shows that the refused request never reached the fire
    // control at all.
    EXPECT_TRUE(fires.calls.empty());
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        EXPECT_TRUE(announced_to(peer).empty());
    }
}

TEST(ClientRequestTable, ExtinguishIsAdmittedFromPeerZeroOnly)
{
    // Rows are stored from index 0 while requests count from 1, so request 88 is at index 87.
    const c_client_request_row& row = client_request_table().at(88 - 1);
    EXPECT_EQ(row.right, e_request_right::server_peer_only);
    EXPECT_NE(row.handler, nullptr);
}

} // namespace
