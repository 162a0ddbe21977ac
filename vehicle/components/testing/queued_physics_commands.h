#pragma once
// Reading a physics scene's command queue without running it: tests check what a component
// queued (kind, order, values) while no physics step happens.

#include "engine/physics/vx_physics_scene.h"

#include <cstdint>

// The number of queued commands of the kind.
template <typename Command>
[[nodiscard]] std::uint32_t queued_command_count(const vx_physics_scene& scene)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < scene.events().size(); ++i)
    {
        count += dynamic_cast<const Command*>(scene.events().at(i)) != nullptr ? 1 : 0;
    }
    return count;
}

// The n-th (from 0, oldest first) queued command of the kind, or null.
template <typename Command>
[[nodiscard]] const Command* queued_command(const vx_physics_scene& scene, std::uint32_t n = 0)
{
    for (std::uint32_t i = 0; i < scene.events().size(); ++i)
    {
        if (const auto* command = dynamic_cast<const Command*>(scene.events().at(i)); command != nullptr)
        {
            if (n == 0)
            {
                return command;
            }
            --n;
        }
    }
    return nullptr;
}
