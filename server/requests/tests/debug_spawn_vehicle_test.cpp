// Request 33: an admin's vehicle file becomes a registry record, announced to the add-ons.

#include "server/requests/tests/request_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{

class recording_spawner final : public c_vehicle_spawner
{
public:
    std::uint32_t spawn_vehicle_file(vx_string path, const vx_mat4d& transform,
                                     std::uint16_t peer_id) override
    {
        calls.push_back(std::string(path.view()) + " at " + std::to_string(transform.column3(3).x) + " by " +
                        std::to_string(peer_id));
        return ++counter;
    }

    std::vector<std::string> calls;
    std::uint32_t counter = 0;
};

class DebugSpawnVehicle : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_vehicle_spawner(&spawner);
    }

    static vx_owned_ptr<c_client_to_server_request_debug_spawn_vehicle> spawn(const char* path, double x,
                                                                              double bad = 0.0)
    {
        auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
        request->file_path = vx_string(path);
        request->transform.set_translation({x, 2.0, 3.0});
        request->transform.m[5] += bad;
        return request;
    }

    // The placement refusals on the log, in order.
    std::vector<std::string> refusal_lines() const
    {
        std::vector<std::string> found;
        std::size_t start = 0;
        const std::string& text = log.text();
        while (start < text.size())
        {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            // The request's value ranges refuse what the placement rule would, before the handler.
            if (line.find("Dropped a vehicle spawn of peer 2: ") != std::string::npos)
                found.push_back(line);
            start = end + 1;
        }
        return found;
    }

    recording_spawner spawner;
};

TEST_F(DebugSpawnVehicle, AdminsSpawnIsRecordedAndAnnouncedWithoutPeerOrCost)
{
    send(admin_peer, spawn("data/debris/buoy.xml", 1.0));
    send(server_peer, spawn("data/debris/other.xml", 4.0));
    EXPECT_EQ(spawner.calls, (std::vector<std::string>{"data/debris/buoy.xml at 1.000000 by 2",
                                                       "data/debris/other.xml at 4.000000 by 0"}));
    EXPECT_EQ(addons.spawns, (std::vector<std::string>{"1 -1 1.000000,2.000000,3.000000 0",
                                                       "2 -1 4.000000,2.000000,3.000000 0"}));
}

TEST_F(DebugSpawnVehicle, PlainPlayersChangeNothing)
{
    for (const std::uint16_t peer : {plain_peer, other_peer})
    {
        send(peer, spawn("data/debris/buoy.xml", 1.0));
        EXPECT_TRUE(spawner.calls.empty()) << peer;
        EXPECT_TRUE(addons.spawns.empty()) << peer;
    }
}

// The placement rule: a transform that is not finite, cannot be inverted or lies outside the map
// spawns nothing and says so in one line naming the request and the sender.
TEST_F(DebugSpawnVehicle, PlacementsTheRuleRefusesChangeNothingWithOneLineEach)
{
    struct drop_case
    {
        const char* name;
        double x;
        double bad;
        const char* reason;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At most five lines of a topic go out in ten seconds: five cases.
    const std::vector<drop_case> cases = {
        {"NaN position", nan, 0.0, "not finite"},
        {"NaN rotation", 1.0, nan, "not finite"},
        {"flat rotation", 1.0, -1.0, "cannot be inverted"},
        {"absurd position", 1e300, 0.0, "outside the map"},
        {"just past the edge", 127500.0, 0.0, "outside the map"},
    };
    std::size_t lines = 0;
    for (const drop_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        send(admin_peer, spawn("data/debris/buoy.xml", c.x, c.bad));
        EXPECT_TRUE(spawner.calls.empty());
        EXPECT_TRUE(addons.spawns.empty());
        const std::vector<std::string> refused = refusal_lines();
        ASSERT_EQ(refused.size(), ++lines) << log.text();
        EXPECT_NE(refused.back().find(c.reason), std::string::npos) << refused.back();
    }
    // Just inside the edge is taken.
    send(admin_peer, spawn("data/debris/buoy.xml", 127499.0));
    EXPECT_EQ(spawner.calls.size(), 1u);
}

TEST_F(DebugSpawnVehicle, WithoutAWorldTheRequestIsDropped)
{
    handler.set_vehicle_spawner(nullptr);
    send(admin_peer, spawn("data/debris/buoy.xml", 1.0));
    EXPECT_TRUE(addons.spawns.empty());
}

} // namespace
