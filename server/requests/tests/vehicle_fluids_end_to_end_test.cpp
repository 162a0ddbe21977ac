// The real server program with infinite batteries: an admin spawns the pump raft on the water
// beside the island. Its switch starts on, so its pump moves sea water from the port below the
// waterline into the tank behind it; the diesel tank holds the half fill it was spawned with, the
// raft floats and nothing saved is not a number.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>

namespace
{

constexpr std::chrono::milliseconds fluids_answer_limit{20000};

struct saved_fluids
{
    double diesel = 0.0;
    double sea_water = 0.0;
};

// The parts' own contents of a saved state (the networks' come first, as "volume").
saved_fluids fluids_of(const std::string& state)
{
    saved_fluids fluids;
    for (std::size_t at = state.find("<contained_volume "); at != std::string::npos;
         at = state.find("<contained_volume ", at + 1))
    {
        const double d = server_test::attribute_after(state, at, "contained_volume", "vol_1");
        const double s = server_test::attribute_after(state, at, "contained_volume", "vol_6");
        fluids.diesel += std::isnan(d) ? 0.0 : d;
        fluids.sea_water += std::isnan(s) ? 0.0 : s;
    }
    return fluids;
}

class ServerVehicleFluids : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVehicleFluids() : vehicle_end_to_end_server(fluids_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_fluids_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\" infinite_batteries=\"true\"><admins><id value=\""
            << static_cast<std::int64_t>(admin.player_id()) << "\"/></admins></server_data>";
        start();
        join(admin, "Keeper");
    }

    void spawn(const char* path, const vx_vec3d& at)
    {
        admin.queue_requests(
            [path, at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleFluids, PumpRaftFillsItsTankFromTheSeaAndKeepsItsDiesel)
{
    spawn("data/debris/pump_raft.xml", {250.0, -0.2, 40.0});
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    // Saved until the pumped tank holds sea water (checked below with the rest).
    (void)save_until(
        admin, [&] { return fluids_of(state_file(spawned_id(0))).sea_water > 1.0; }, 60,
        std::chrono::seconds(30));

    const std::string state = state_file(spawned_id(0));
    ASSERT_NE(state.find("<vehicle_state"), std::string::npos) << state;
    EXPECT_FALSE(server_test::holds_nan(state)) << state;

    const auto [diesel, sea_water] = fluids_of(state);
    // The diesel tank: 8 voxels, 12.5 units, spawned half full.
    EXPECT_NEAR(diesel, 6.25, 1e-3) << state;
    // The pumped tank holds sea water.
    EXPECT_GT(sea_water, 1.0) << state;

    // Still afloat: its origin within a metre of the surface.
    const double height =
        server_test::attribute_after(state, state.find("<vehicle_state"), "transform", "31");
    EXPECT_LT(std::fabs(height), 1.0) << state;
}

} // namespace
