#include "world/scene/vehicle_turn_prefetch.h"

#include "vehicle/scene/c_scene_vehicle.h"

void vehicle_turn_prefetch::bodies_ahead_of(std::uint32_t i, void (*fetch)(const c_scene_vehicle_body&)) const
{
    const auto count = static_cast<std::uint32_t>(m_vehicles.size());
    if (i + 3 < count)
        __builtin_prefetch(&m_vehicles[i + 3]->bodies);
    if (i + 2 < count)
    {
        const auto& bodies = m_vehicles[i + 2]->bodies;
        for (std::uint32_t b = 0; b < bodies.size(); ++b)
            __builtin_prefetch(&bodies.at(b));
    }
    if (i + 1 < count)
    {
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : m_vehicles[i + 1]->bodies)
            fetch(*body);
    }
}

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
