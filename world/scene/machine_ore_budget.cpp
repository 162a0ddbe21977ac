/*
 * A take with a new tick number resets the count, so no separate reset call is needed. A refusal
 * leaves the count alone.
 */
#include "world/scene/machine_ore_budget.h"

#include "net/messages/client_to_server_requests_53_104.h"

#include <string>

namespace
{

vx_log_output& console_output()
{
    return console_log();
}

} // namespace

machine_ore_budget::machine_ore_budget() : m_log(console_output()) {}

bool machine_ore_budget::take(std::uint64_t tick)
{
    // The test is for a different number, so a lower one also opens a fresh budget; the refusal
    // total carries on.
    if (tick != m_tick)
    {
        m_tick = tick;
        m_used = 0;
        m_logged = false;
    }
    if (m_used < machine_ore_requests_per_tick)
    {
        ++m_used;
        return true;
    }
    ++m_refused;
    if (!m_logged)
    {
        m_logged = true;
        m_log.write("machine ore budget", "[WARNING] the machines asked for more than " +
                                              std::to_string(machine_ore_requests_per_tick) +
                                              " ore pieces in one tick; the rest wait for the next");
    }
    return false;
}
