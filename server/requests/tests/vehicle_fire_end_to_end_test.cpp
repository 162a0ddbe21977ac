// The real server program: a motor launch saved with a fire below its waterline comes back after a
// restart, the sea puts the fire out, and the server's own fire step sends the end as request 88,
// which every joined peer hears as event 148 (once) and the next save no longer holds.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "server/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds fire_answer_limit{20000};
constexpr std::uint32_t launch_id = 1;

// The vehicles of every event 148 the client was sent.
std::vector<std::uint32_t> fire_ends(c_server_test_client& client)
{
    std::vector<std::uint32_t> vehicles;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_extinguish_vehicle_body_fire::kind_id)
                vehicles.push_back(
                    static_cast<const c_server_to_client_event_extinguish_vehicle_body_fire&>(*event)
                        .vehicle_id);
        }
    }
    return vehicles;
}

class ServerVehicleFires : public server_test::vehicle_end_to_end_server
{
protected:
    ServerVehicleFires() : vehicle_end_to_end_server(fire_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_vehicle_fires_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    [[nodiscard]] std::string state_path() const
    {
        return m_folder + "saves/autosave_server/vehicles/" + std::to_string(launch_id) + "_state.xml";
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleFires, AFireTheSeaPutsOutIsHeardByEveryPeerOnce)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({230.0, 0.0, 60.0});
            request->file_path = vx_string("data/debris/motor_launch.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(
        admin.pump_until([&] { return server_test::vehicle_added(admin, launch_id); }, fire_answer_limit))
        << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    stop();

    // One burning surface 4 m below the hull's origin, in the body's outer fire map.
    std::string state = file_text(state_path());
    ASSERT_EQ(state.find("<outer_compartment_fires"), std::string::npos) << "the launch was not burning";
    const std::size_t maps = state.find("<compartment_fires");
    ASSERT_NE(maps, std::string::npos) << state;
    state.insert(maps, "<outer_compartment_fires count=\"1\"><active_fire0><pos x=\"0\" y=\"-16\" z=\"0\"/>"
                       "<nodes><f active=\"true\"/></nodes></active_fire0></outer_compartment_fires>");
    std::ofstream(state_path(), std::ios::binary | std::ios::trunc) << state;

    // Two peers join the restarted server; the launch loads near them and its fire goes out.
    c_server_test_client keeper;
    c_server_test_client guest;
    write_config(keeper.player_id());
    start();
    // Both at once, so both are in before the launch is.
    keeper.join_when_admitted(true);
    guest.join_when_admitted(true);
    ASSERT_TRUE(keeper.connect(m_port, "Keeper", "Harbour"));
    ASSERT_TRUE(guest.connect(m_port, "Guest", "Harbour"));
    const auto heard = [&]
    {
        guest.pump();
        return !fire_ends(keeper).empty() && !fire_ends(guest).empty();
    };
    ASSERT_TRUE(keeper.pump_until(heard, fire_answer_limit)) << m_server->output();
    EXPECT_EQ(fire_ends(keeper), std::vector<std::uint32_t>{launch_id});
    EXPECT_EQ(fire_ends(guest), std::vector<std::uint32_t>{launch_id});
    EXPECT_EQ(m_server->output().find("fire state items dropped"), std::string::npos) << m_server->output();

    // No second end follows, and the save holds no fire.
    pump_for(keeper, std::chrono::seconds(1));
    guest.pump();
    EXPECT_EQ(fire_ends(keeper).size(), 1u);
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string saved = file_text(state_path());
    EXPECT_EQ(saved.find("active_fire"), std::string::npos) << saved;
}

} // namespace
