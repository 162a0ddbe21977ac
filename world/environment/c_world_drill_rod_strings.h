#pragma once
// c_world_drill_rod_strings: the world layers' drill-rod records and oil deposits as oil rigs
// reach them. The strings are found through a grid of their middles, made again on the first
// question after `mark_stale` (once a tick), so that a rig's take tests visit the strings near it
// and not the whole list; strings longer than a cell are kept apart and always visited.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"

#include <cstdint>
#include <unordered_map>

class c_world_layers;

class c_world_drill_rod_strings final : public vehicle_drill_rod_strings
{
public:
    // The grid's cell edge in metres; a string of half length above it is visited always.
    static constexpr double cell_size = 64.0;

    explicit c_world_drill_rod_strings(c_world_layers& layers) : m_layers(layers) {}

    void gather(const vx_vec3d& point, double slack, vx_ring_array<vehicle_drill_rod_string*>& out) override;
    [[nodiscard]] std::uint32_t string_count() const override;
    [[nodiscard]] vehicle_drill_rod_string* string_at(std::uint32_t index) override;
    // The layers' deposit holding the most oil there (its amount and its capacity).
    [[nodiscard]] vehicle_oil_deposit find_oil_deposit(const vx_vec3d& point) override;
    // The strings moved: the grid is made again on the next question.
    void mark_stale() { m_stale = true; }

private:
    void rebuild();
    [[nodiscard]] static std::uint64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z);

    c_world_layers& m_layers;
    bool m_stale = true;
    // Cell key to the list indices of the strings whose middle lies in it.
    std::unordered_map<std::uint64_t, vx_ring_array<std::uint32_t>> m_cells;
    vx_ring_array<std::uint32_t> m_long;
};
