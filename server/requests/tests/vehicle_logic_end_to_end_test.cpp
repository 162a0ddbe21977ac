// The real server program: an admin spawns the logic panel raft beside the island. The save holds
// each block's kept values and counters as the rules give them (the function block's 7, the
// counter's rising value), nothing saved is not a number, and after a restart the counter goes on
// from its saved value instead of starting again.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds logic_panel_answer_limit{20000};

// Every "output_float_val" in the text, in order.
std::vector<double> logic_panel_held_values(const std::string& text)
{
    std::vector<double> values;
    const std::string key = " output_float_val=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        values.push_back(std::stod(text.substr(at + key.size())));
    return values;
}

// The counter's held value: the one between 0 and 10 that is not the function block's 7.
double logic_panel_counter(const std::vector<double>& values)
{
    for (double value : values)
    {
        if (value > 0.0 && value < 10.0 && value != 7.0)
            return value;
    }
    return -1.0;
}

class ServerVehicleLogic : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVehicleLogic() : vehicle_end_to_end_server(logic_panel_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_logic_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    std::string state() { return state_file(spawned_id(0)); }

    c_server_test_client admin;
};

TEST_F(ServerVehicleLogic, LogicPanelSavesItsStateAndGoesOnAfterARestart)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({250.0, 0.5, 40.0});
            request->file_path = vx_string("data/debris/logic_panel.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    pump_for(admin, std::chrono::seconds(3));
    ASSERT_TRUE(save(admin)) << m_server->output();

    const std::string first = state();
    ASSERT_NE(first.find("<vehicle_state"), std::string::npos) << first;
    EXPECT_FALSE(server_test::holds_nan(first)) << first;
    const std::vector<double> held = logic_panel_held_values(first);
    EXPECT_NE(std::find(held.begin(), held.end(), 7.0), held.end()) << first;
    const double counted = logic_panel_counter(held);
    EXPECT_GT(counted, 0.0) << first;
    EXPECT_NE(first.find(" timer=\""), std::string::npos) << "the blinker's counter" << first;

    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
    pump_for(keeper, std::chrono::seconds(1));
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string second = state();
    EXPECT_FALSE(server_test::holds_nan(second)) << second;
    EXPECT_GT(logic_panel_counter(logic_panel_held_values(second)), counted) << second;
}

} // namespace
