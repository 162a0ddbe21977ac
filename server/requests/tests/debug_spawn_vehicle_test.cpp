// Request 33: an admin's vehicle file becomes a registry record, announced to the add-ons.

#include "server/requests/tests/request_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

class recording_spawner final : public c_vehicle_spawner
{
public:
    std::uint32_t spawn_vehicle_file(vx_string path, const vx_mat4d& transform) override
    {
        calls.push_back(std::string(path.view()) + " at " + std::to_string(transform.column3(3).x));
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

    recording_spawner spawner;
};

TEST_F(DebugSpawnVehicle, AdminsSpawnIsRecordedAndAnnouncedWithoutPeerOrCost)
{
    send(admin_peer, spawn("data/debris/buoy.xml", 1.0));
    send(server_peer, spawn("data/debris/other.xml", 4.0));
    EXPECT_EQ(spawner.calls, (std::vector<std::string>{"data/debris/buoy.xml at 1.000000",
                                                       "data/debris/other.xml at 4.000000"}));
    EXPECT_EQ(addons.spawns, (std::vector<std::string>{"1 -1 1.000000,2.000000,3.000000 0",
                                                       "2 -1 4.000000,2.000000,3.000000 0"}));
}

TEST_F(DebugSpawnVehicle, PlainPlayersAndTransformsThatAreNotFiniteChangeNothing)
{
    struct drop_case
    {
        const char* name;
        std::uint16_t peer;
        double x;
        double bad;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const drop_case& c : {drop_case{"plain player", plain_peer, 1.0, 0.0},
                               {"other plain player", other_peer, 1.0, 0.0},
                               {"NaN position", admin_peer, nan, 0.0},
                               {"infinite position", admin_peer, -inf, 0.0},
                               {"NaN rotation", admin_peer, 1.0, nan}})
    {
        send(c.peer, spawn("data/debris/buoy.xml", c.x, c.bad));
        EXPECT_TRUE(spawner.calls.empty()) << c.name;
        EXPECT_TRUE(addons.spawns.empty()) << c.name;
    }
}

TEST_F(DebugSpawnVehicle, WithoutAWorldTheRequestIsDropped)
{
    handler.set_vehicle_spawner(nullptr);
    send(admin_peer, spawn("data/debris/buoy.xml", 1.0));
    EXPECT_TRUE(addons.spawns.empty());
}

} // namespace
