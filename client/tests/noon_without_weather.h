#pragma once
// The admin of a client drawing test joins, sets noon and clears the weather, then pumps two
// seconds so the server has applied both before the client joins.

#include "client/tests/client_process.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests_1_52.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace client_end_to_end
{

inline void set_noon_without_weather(c_server_test_client& admin, std::uint16_t port,
                                     client_test_process& server)
{
    using namespace std::chrono_literals;
    admin.join_when_admitted(true);
    ASSERT_TRUE(admin.connect(port, "Admin", ""));
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, 60s)) << server.output();
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto clock = vx_make_owned<c_client_to_server_request_set_time_of_day>();
            clock->hour = 12;
            clock->minute = 0;
            requests.push(std::move(clock));
            requests.push(vx_make_owned<c_client_to_server_request_set_weather_parameters>());
        });
    const auto settled = std::chrono::steady_clock::now() + 2s;
    (void)admin.pump_until([&] { return std::chrono::steady_clock::now() >= settled; }, 5s);
}

} // namespace client_end_to_end
