/*
 * Adding a cell records its packed key and appends one component built from a shared block
 * definition. The occupancy test reads those same keys, so it agrees with the component list as
 * long as blocks go in through add. Openings and seals are left for the caller to fill.
 */
#pragma once
// Bodies of plain blocks made in code for the rebuild's tests and benchmark: the component lists
// the rebuild reads and the set of occupied cells.

#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_opening_seal.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace block_body_detail
{
inline std::uint64_t key(const vx_vec3i& c)
{
    // Masking to 20 bits keeps a negative coordinate's high bits out of its neighbours: z = -1
    // packs as 0xFFFFF. Keys are unique while each coordinate lies in -524288..524287.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x) & 0xFFFFFu) << 40) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.y) & 0xFFFFFu) << 20) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.z) & 0xFFFFFu));
}

// A plain block: one voxel bounded by its six sides.
inline c_component_definition& block_definition()
{
    // Built on the first call and then shared, so a change made through the returned reference
    // shows in every later use.
    static c_component_definition definition = []
    {
        component_definition_builder builder(0);
        builder.file_name("bench_block");
        for (std::int32_t face = 0; face < 6; ++face)
        {
            builder.buoyancy_surface({}, face);
        }
        c_component_definition d = builder.take();
        c_definition_voxel voxel;
        voxel.flags = 1;
        d.voxels.push_back(voxel);
        return d;
    }();
    return definition;
}

} // namespace block_body_detail

struct block_body
{
    vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>> components;
    vx_ring_array<c_scene_vehicle_component_dynamic_base*> dynamic_components;
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>> openings;
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>> seals;
    std::unordered_set<std::uint64_t> cells;

    void add(const vx_vec3i& cell)
    {
        // A repeated cell stops here, before a second component is made for it.
        if (!cells.insert(block_body_detail::key(cell)).second)
        {
            return;
        }
        std::unique_ptr<c_scene_vehicle_component_base> made =
            create_component(block_body_detail::block_definition(), {cell, nullptr}, 1);
        components.push_back(vx_owned_ptr<c_scene_vehicle_component_base>(made.release()));
    }

    [[nodiscard]] vehicle_voxel_occupied occupied() const
    {
        // The function holds a pointer to this body, which must stay alive and in place while it
        // is used; cells added later count too.
        return [this](const vx_vec3i& c) { return cells.count(block_body_detail::key(c)) != 0; };
    }
};
