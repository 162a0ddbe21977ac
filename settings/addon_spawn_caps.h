#pragma once
// addon_spawn_caps: how many live characters, creatures, animals, objects and vehicles one add-on
// may keep in the world, and all add-ons together. A spawn past a cap is refused; a world loaded
// past them is trimmed. The configuration gives each cap, 0 meaning the default below.

#include <array>
#include <cstddef>
#include <cstdint>

enum class e_addon_spawn_kind : std::uint8_t
{
    character,
    creature,
    animal,
    object,
    vehicle,
};

inline constexpr std::size_t addon_spawn_kind_count = 5;

// "characters", "creatures", ...: the kind's name in console lines.
[[nodiscard]] constexpr const char* addon_spawn_kind_plural(e_addon_spawn_kind kind)
{
    constexpr std::array<const char*, addon_spawn_kind_count> names{"characters", "creatures", "animals",
                                                                    "objects", "vehicles"};
    return names[static_cast<std::size_t>(kind)];
}

struct addon_spawn_caps
{
    using counts = std::array<std::uint32_t, addon_spawn_kind_count>;
    // In kind order: characters, creatures, animals, objects, vehicles.
    // Near a player a creature or an animal costs the physics about as much as two characters:
    // 128 of each (one add-on at its caps) keep a joined player at 50 updates a second.
    static constexpr counts default_per_addon{128, 128, 128, 4096, 64};
    static constexpr counts default_total{256, 256, 256, 16384, 256};

    // Objects near players are simulated: of its objects, one add-on may have this many loaded
    // (streamed in near a player, or on their way) when it spawns another.
    static constexpr std::uint32_t default_loaded_objects_per_addon = 256;
    // Records of every kind but vehicles (characters, creatures, animals, objects, equipment and
    // fires) one add-on may keep in the world together, so that no script grows the registry
    // without end whatever its caps per kind.
    static constexpr std::uint32_t default_records_per_addon = 4096;

    counts per_addon = default_per_addon;
    counts total = default_total;
    std::uint32_t loaded_objects_per_addon = default_loaded_objects_per_addon;
    std::uint32_t records_per_addon = default_records_per_addon;

    [[nodiscard]] std::uint32_t addon_cap(e_addon_spawn_kind kind) const
    {
        return per_addon[static_cast<std::size_t>(kind)];
    }
    [[nodiscard]] std::uint32_t total_cap(e_addon_spawn_kind kind) const
    {
        return total[static_cast<std::size_t>(kind)];
    }
    // A configured value: 0 keeps the default.
    static constexpr std::uint32_t configured(std::uint32_t value, std::uint32_t fallback)
    {
        return value != 0 ? value : fallback;
    }
};
