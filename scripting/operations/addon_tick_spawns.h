#pragma once
// addon_tick_spawns: what each add-on's scripts made in this tick (spawns of characters, animals,
// creatures, equipment, objects and fires, and seat requests). One add-on may make
// `spawns_per_tick` a tick; a looping script stops there while the others still spawn. The counts
// start again at every script phase; the entries stay, so a tick costs no allocation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class addon_tick_spawns
{
public:
    static constexpr std::uint32_t spawns_per_tick = 64;
    // Add-ons remembered at most; past it the table is emptied at the next tick's start.
    static constexpr std::size_t addons_kept = 256;

    // The counts start again.
    void begin_tick();
    enum class e_take : std::uint8_t
    {
        taken,
        // The add-on's first refusal of the tick: the one worth a line.
        refused,
        refused_again,
    };
    // Whether the add-on may make one more this tick (counted when it may).
    e_take take(std::string_view addon);
    [[nodiscard]] std::uint32_t taken(std::string_view addon) const;

private:
    struct entry
    {
        std::string addon;
        std::uint32_t taken = 0;
        bool refused = false;
    };
    std::vector<entry> m_entries;
};
