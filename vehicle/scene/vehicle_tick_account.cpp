/*
 * Turns a vehicle's weighted cost into a stepping interval and a state that only worsens until the
 * parts are set again. Setting the parts resets everything and settles on the held cost alone.
 * Each tick then adds the contact points' cost, counts how long the result stays over the interval
 * in force, and settles again when that lasts. The change query is meant to follow the tick, since
 * it compares the settled state with the one last told.
 */
#include "vehicle/scene/vehicle_tick_account.h"

std::uint64_t vehicle_held_cost(const vehicle_held_parts& parts)
{
    return parts.bodies * vehicle_cost_body + parts.sprung_wheels * vehicle_cost_sprung_wheel +
           parts.wheels * vehicle_cost_wheel + parts.connectors * vehicle_cost_connector +
           parts.ropes * vehicle_cost_rope + parts.ticking_parts * vehicle_cost_ticking_part;
}

std::uint32_t vehicle_tick_account::interval_for(std::uint64_t cost) const
{
    // Rounds up, so a share of 4096 gives 1 for a cost of 4096, 2 for 4097 and 5 for 16385.
    // Anything past the bound is cut to `most_interval + 1`, which keeps the narrowing cast in
    // range and still reads as sleep.
    if (m_share == 0 || cost <= m_share)
        return 1;
    const std::uint64_t interval = (cost + m_share - 1) / m_share;
    return interval > most_interval ? most_interval + 1 : static_cast<std::uint32_t>(interval);
}

void vehicle_tick_account::settle(std::uint64_t cost)
{
    const std::uint32_t wanted = interval_for(cost);
    // Sleep leaves `m_interval` as it was, and a lower wanted interval is ignored, so a quiet tick
    // never speeds the vehicle up again.
    if (wanted > most_interval)
        m_state = e_state::asleep;
    else if (wanted > m_interval)
        m_interval = wanted;
    if (m_state != e_state::asleep && m_interval > 1)
        m_state = e_state::less_often;
}

void vehicle_tick_account::set_held(const vehicle_held_parts& parts, std::uint32_t share)
{
    *this = {};
    m_parts = parts;
    m_share = share;
    m_held_cost = vehicle_held_cost(parts);
    m_last_cost = m_held_cost;
    settle(m_held_cost);
    // Asleep for what it holds: nothing its contacts do can change that.
    m_settled = m_state == e_state::asleep;
}

bool vehicle_tick_account::note_tick(std::uint64_t tick, std::uint32_t phase, std::uint32_t contact_points)
{
    m_last_contacts = contact_points;
    m_last_cost = m_held_cost + static_cast<std::uint64_t>(contact_points) * vehicle_cost_contact_point;
    if (m_state == e_state::asleep)
        return false;
    if (m_ticks < over_ticks_limit)
        ++m_ticks;
    // Measured against the interval in force, not against 1: a vehicle already at 2 counts only
    // ticks that want 3 or more, and one tick within bounds restarts the count.
    m_over_ticks = interval_for(m_last_cost) > m_interval ? m_over_ticks + 1 : 0;
    // Far past the sleep's bound the vehicle is not given its few ticks: each costs the server
    // dearly.
    const bool far_over = m_share != 0 && m_last_cost > 2ull * most_interval * m_share;
    if (m_over_ticks >= over_ticks_limit || far_over)
    {
        // The cost of this tick alone decides the new interval, not the highest or the mean of the
        // ticks counted.
        settle(m_last_cost);
        m_over_ticks = 0;
    }
    // Settled once the first ticks are past and no rise is being counted: a vehicle whose
    // contacts put it further over gets one line, with the state they lead to.
    if ((m_ticks >= over_ticks_limit && m_over_ticks == 0) || m_state == e_state::asleep)
        m_settled = true;
    if (m_state == e_state::asleep)
        return false;
    return m_interval <= 1 || (tick + phase) % m_interval == 0;
}

bool vehicle_tick_account::take_change()
{
    if (!m_settled || m_state == e_state::every_tick)
        return false;
    if (m_state == m_told && m_interval == m_told_interval)
        return false;
    m_told = m_state;
    m_told_interval = m_interval;
    return true;
}

std::string vehicle_tick_account::describe() const
{
    std::string text = "costs " + std::to_string(m_last_cost) + " units a tick (" +
                       std::to_string(m_parts.sprung_wheels + m_parts.wheels) + " wheels, " +
                       std::to_string(m_parts.connectors) + " connectors, " + std::to_string(m_parts.ropes) +
                       " rope hooks and winches, " + std::to_string(m_parts.bodies) + " bodies, " +
                       std::to_string(m_parts.ticking_parts) + " other ticking parts, " +
                       std::to_string(m_last_contacts) + " contact points), over its share of the tick (" +
                       std::to_string(m_share) + "): ";
    if (m_state == e_state::asleep)
        return text + "it is put to sleep";
    return text + "it steps once every " + std::to_string(m_interval) + " ticks";
}
