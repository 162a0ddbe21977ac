/*
 * Fetches vehicle i + 2's command list and record header first, so that one turn later its
 * commands can be fetched through them.
 */
#include "world/scene/vehicle_turn_prefetch.h"

void vehicle_turn_prefetch::records_ahead_of(std::uint32_t i) const
{
    const auto count = static_cast<std::uint32_t>(m_vehicles.size());
    if (i + 2 < count)
    {
        __builtin_prefetch(&m_vehicles[i + 2]->simulate_commands);
        m_vehicles[i + 2]->simulate_record.prefetch_header();
    }
    if (i + 1 < count)
        m_vehicles[i + 1]->simulate_commands.prefetch();
}
