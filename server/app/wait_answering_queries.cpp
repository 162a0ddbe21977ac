/*
 * Waits out a span of `clock`, spending it in the registration's own query wait while the port and
 * the budget allow, and in one plain sleep otherwise.
 */
#include "server/app/wait_answering_queries.h"

#include "engine/core/clock.h"
#include "net/transport/game_server_registration.h"

void wait_answering_queries(game_server_registration& registration, c_server_loop_clock& clock,
                            std::uint32_t ms, std::uint32_t budget)
{
    const std::uint64_t end = clock.now_ms() + ms;
    std::uint32_t answered = 0;
    for (std::uint64_t now = clock.now_ms(); now < end; now = clock.now_ms())
    {
        // At most `ms` while the clock does not run back, so 32 bits hold it.
        const auto left = static_cast<std::uint32_t>(end - now);
        if (!registration.query_port_open() || answered == budget)
        {
            clock.sleep_ms(left);
            return;
        }
        if (registration.wait_query(left))
        {
            registration.run_callbacks(time_now_ms());
            ++answered;
        }
    }
}
