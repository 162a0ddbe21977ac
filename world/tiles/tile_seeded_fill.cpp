// The island mask of the map screen, and the new world's loot and oil deposits drawn from the seed.

#include "world/tiles/c_world_tiles.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/objects/c_object_registry.h"

#include <algorithm>
#include <cmath>

namespace
{

// One generator step. The unsigned arithmetic wraps at 32 bits, so a seed gives the same sequence
// on each machine: 1 becomes 2745024.
constexpr std::uint32_t lcg_next(std::uint32_t s)
{
    return s * 214013u + 2531011u;
}
// Takes bits 16 to 30 of the state, a value from 0 to 32767; the state 2745024 gives 41.
constexpr std::uint32_t lcg_draw(std::uint32_t s)
{
    return (s >> 16) & 0x7fffu;
}
// Maps the draw to 0..1 with both ends reachable.
float lcg_unit(std::uint32_t s)
{
    return static_cast<float>(lcg_draw(s)) / 32767.0f;
}

constexpr std::int32_t mask_side = 256;
constexpr std::uint8_t mask_interior = 32;
constexpr std::uint8_t mask_interior_limit = 76;
constexpr std::int32_t stamp_reach = 6;

// Darkens the mask around a cell, whose centre (x, z) maps to byte position (x + 128, z + 128).
// The value grows with distance: half a cell off on both axes gives 0.707 cells and 52, and from 6
// cells on it is the background's 255. The 64-bit sums can't overflow for any 32-bit cell.
void stamp_island(vx_array<std::uint8_t>& mask, std::int32_t x, std::int32_t z)
{
    const std::int64_t cx = static_cast<std::int64_t>(x) + 128;
    const std::int64_t cz = static_cast<std::int64_t>(z) + 128;
    for (std::int64_t u = cx - stamp_reach; u <= cx + stamp_reach; ++u)
    {
        for (std::int64_t v = cz - stamp_reach; v <= cz + stamp_reach; ++v)
        {
            if (u < 0 || u >= mask_side || v < 0 || v >= mask_side)
                continue;
            const double du = static_cast<double>(u) + 0.5 - static_cast<double>(cx);
            const double dv = static_cast<double>(v) + 0.5 - static_cast<double>(cz);
            const float d = static_cast<float>(std::sqrt(du * du + dv * dv));
            const float t = std::clamp(std::min(d / 6.0f, 1.0f), 0.0f, 1.0f);
            const auto value = static_cast<std::uint8_t>((t * 0.9f + 0.1f) * 255.0f);
            std::uint8_t& byte = mask.data()[u + mask_side * v];
            // Keeping the smaller value lets overlapping islands merge, whatever order they are
            // stamped in.
            byte = std::min(byte, value);
        }
    }
}

void reset_mask(vx_array<std::uint8_t>& mask)
{
    mask.set_count(mask_side * mask_side);
    std::fill(mask.begin(), mask.end(), std::uint8_t{255});
}

// Without a resource manager the mask stays in memory and the handle is left alone. The old
// texture is queued for destruction before the create call receives the same handle.
void upload_mask(c_resource_manager_deferred* resources, c_resource_handle& texture,
                 const vx_array<std::uint8_t>& mask)
{
    if (resources == nullptr)
        return;
    if (!texture.empty())
        resources->queue_destroy_object(texture);
    resources->create_texture_from_data(mask_side, mask_side, mask, texture, 2);
}

// The loot deposit's depth below the floor and its radius from the amount.
float deposit_radius(float amount)
{
    // Clamped to 100..300: an amount of 60000 gives 150, while 140000 would give 350 and is held
    // at 300.
    return std::min(std::max(amount / 400.0f, 100.0f), 300.0f);
}

void add_loot(c_object_registry& objects, const vx_vec3d& position, std::int32_t variant)
{
    vx_mat4d transform;
    transform.set_translation(position);
    c_object_record& record = objects.create_object_record(transform, dynamic_object_type_loot);
    record.loot_type = variant;
}

} // namespace

// Works in two passes over the grid's own records: islands are stamped first, then the bytes deep
// inside joined islands are flattened to one value.
void c_world_tiles::rebuild_island_mask(c_resource_manager_deferred* resources)
{
    reset_mask(island_mask);
    for (std::int32_t x = -127; x <= 127; ++x)
    {
        for (std::int32_t z = -127; z <= 127; ++z)
        {
            const c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
            if (record != nullptr && record->is_island)
                stamp_island(island_mask, x, z);
        }
    }
    // The outermost rows and columns are left out, so the 3 × 3 lookup below stays inside the
    // mask.
    for (std::int32_t v = 1; v <= 254; ++v)
    {
        for (std::int32_t u = 1; u <= 254; ++u)
        {
            std::uint8_t& byte = island_mask.data()[u + mask_side * v];
            if (byte >= mask_interior_limit)
                continue;
            bool open = false;
            for (std::int32_t dv = -1; dv <= 1 && !open; ++dv)
            {
                for (std::int32_t du = -1; du <= 1 && !open; ++du)
                    open = island_mask.data()[(u + du) + mask_side * (v + dv)] > mask_interior_limit;
            }
            // Writing in place is sound because 32 is also below the limit, so a changed byte
            // doesn't affect its neighbours' tests. The middle of a lone island keeps its 52,
            // since bytes of 85 lie next to it.
            if (!open)
                byte = mask_interior;
        }
    }
    ++island_mask_revision;
    upload_mask(resources, island_mask_texture, island_mask);
}

void c_world_tiles::upload_island_mask(c_resource_manager_deferred* resources)
{
    // A mask that was not built yet is uploaded as all 255; the revision stays as it is.
    if (island_mask.size() != static_cast<std::uint32_t>(mask_side * mask_side))
        reset_mask(island_mask);
    upload_mask(resources, island_mask_texture, island_mask);
}

// Builds the mask from given anchors instead of the grid's records, without the interior pass. The
// span must not view `island_anchors`, which is emptied before the span is read.
void c_world_tiles::apply_island_positions(c_resource_manager_deferred* resources,
                                           std::span<const island_anchor> anchors)
{
    island_anchors.destroy();
    reset_mask(island_mask);
    for (const island_anchor& anchor : anchors)
    {
        island_anchors.push_back(anchor);
        stamp_island(island_mask, tile_key_x(anchor.key), tile_key_z(anchor.key));
    }
    ++island_mask_revision;
    upload_mask(resources, island_mask_texture, island_mask);
}

// Walks the cells in a fixed order with a generator started from the seed, so the same seed and
// tiles give the same loot. Changing the loop order or the number of steps per cell moves the loot
// of an existing seed.
void c_world_tiles::scatter_loot(c_object_registry& objects) const
{
    std::uint32_t s = seed;
    for (std::int32_t x = -64; x <= 64; ++x)
    {
        for (std::int32_t z = -64; z <= 64; ++z)
        {
            const double ox = static_cast<double>(x) * 1000.0;
            const double oz = static_cast<double>(z) * 1000.0;
            const c_pseudo_data_tile* record = find_tile_at_position(vx_vec3d{ox, 0.0, oz});
            if (record == nullptr)
            {
                s = lcg_next(s);
                // About one open cell in ten gets loot. A miss takes one generator step, a hit
                // four: this test, z, x and the variant.
                if (lcg_unit(s) <= 0.1f)
                {
                    const std::uint32_t a = lcg_next(s);
                    const std::uint32_t b = lcg_next(a);
                    // The offset is -450 to 450 on each axis, which keeps the loot inside its
                    // 1000-wide cell.
                    const vx_vec3d position{ox + static_cast<double>((2.0f * lcg_unit(b) - 1.0f) * 450.0f),
                                            0.0,
                                            oz + static_cast<double>((2.0f * lcg_unit(a) - 1.0f) * 450.0f)};
                    s = lcg_next(b);
                    add_loot(objects, position, static_cast<std::int32_t>((s >> 16) & 1u));
                }
                continue;
            }
            vx_ring_array<const tile_spawn_point*> left;
            for (const tile_spawn_point& point : record->spawn_points)
            {
                if (point.kind == 5)
                    left.push_back(&point);
            }
            if (!left.empty())
            {
                // Starts from the seed alone, so the draws made for earlier cells have no effect
                // on a tile's loot.
                std::uint32_t g = seed * 214013u + 1782049106u;
                // Picks 0 to 2 points and no more than there are: three points give a draw of
                // 0..3, capped at 2. The list therefore can't run empty before the modulo in the
                // loop.
                const std::uint32_t t = std::min<std::uint32_t>(lcg_draw(g) % (left.size() + 1), 2);
                for (std::uint32_t k = 0; k < t; ++k)
                {
                    g = lcg_next(g);
                    const std::uint32_t i = lcg_draw(g) % left.size();
                    // Taking the point out of the list prevents a second loot on the same spot.
                    const tile_spawn_point* point = left.erase_at(i);
                    add_loot(objects, point->transform.translation(),
                             static_cast<std::int32_t>(point->value));
                }
            }
            // After a cell with a record, the open-sea sequence starts again from this fixed
            // state.
            s = seed + 1237u;
        }
    }
}

// Places three groups, each with its own start value from the seed, so a change in one group's
// draws doesn't move the others. Each deposit's centre lies its radius plus 25 to 50 below the
// floor.
void c_world_tiles::place_oil_deposits(oil_deposit_list& deposits, const vx_vec2i& arctic_centre,
                                       const vx_vec2i& base_cell) const
{
    // Player base.
    {
        const std::uint32_t g = seed * 214013u + 411509854u;
        const float amount = lcg_unit(g) * 20000.0f + 40000.0f;
        const float d = deposit_radius(amount);
        const std::uint32_t h = lcg_next(g);
        const c_pseudo_data_tile* record = tile_map.find(base_cell);
        // Without a record the floor counts as 0: an amount of 50000 has radius 125 and lies
        // between -150 and -175. The two branches use different generator steps for the depth.
        const float y = record != nullptr
                            ? record->sea_floor_height - d - (lcg_unit(lcg_next(h)) * 25.0f + 25.0f)
                            : -d - (lcg_unit(h) * 25.0f + 25.0f);
        deposits.add_deposit({static_cast<double>(base_cell.x) * 1000.0, static_cast<double>(y),
                              static_cast<double>(base_cell.y) * 1000.0},
                             amount, d);
    }
    // Fixed deposits.
    {
        constexpr double fixed[4][2] = {{-20588, -27988}, {-15629, -29001}, {-1291, -26363}, {-172, -36084}};
        std::uint32_t g = seed * 214013u + 1174252186u;
        for (const auto& position : fixed)
        {
            const float amount = lcg_unit(g) * 20000.0f + 40000.0f;
            const float d = deposit_radius(amount);
            const std::uint32_t h = lcg_next(g);
            const float y = -d - (lcg_unit(h) * 25.0f + 25.0f);
            deposits.add_deposit({position[0], static_cast<double>(y), position[1]}, amount, d);
            g = lcg_next(h);
        }
    }
    // Scattered deposits.
    std::uint32_t s = seed + 2143u;
    // This is a count of tries; a try that lands on a tile with a file places nothing.
    for (std::uint32_t n = 0; n < 100; ++n)
    {
        s = lcg_next(s);
        double cx = 0.0;
        double cz = 0.0;
        // One bit chooses between the world's origin and the arctic centre; the next draw replaces
        // either choice with (0, -25000) about one time in three.
        if ((s & 0x10000u) != 0)
        {
            cx = static_cast<double>(arctic_centre.x) * 1000.0;
            cz = static_cast<double>(arctic_centre.y) * 1000.0;
        }
        s = lcg_next(s);
        if (lcg_draw(s) % 3 == 1)
        {
            cx = 0.0;
            cz = -25000.0;
        }
        s = lcg_next(s);
        const double x = cx + static_cast<double>(lcg_unit(s) * 40000.0f - 20000.0f);
        s = lcg_next(s);
        const double z = cz + static_cast<double>(lcg_unit(s) * 40000.0f - 20000.0f);
        s = lcg_next(s);
        // Gives 80000 to 140000, so the radius runs from 200 to the cap of 300, reached at 120000.
        const float amount = lcg_unit(s) * 60000.0f + 80000.0f;
        const float d = deposit_radius(amount);
        const c_pseudo_data_tile* record = find_tile_at_position(vx_vec3d{x, 0.0, z});
        // A skipped try has used five generator steps and a placed one uses six, so this test also
        // shifts the tries after it.
        if (record != nullptr && !record->file_name.is_empty())
            continue;
        s = lcg_next(s);
        const float floor = record != nullptr ? record->sea_floor_height : 0.0f;
        const float y = floor - d - (lcg_unit(s) * 25.0f + 25.0f);
        deposits.add_deposit({x, static_cast<double>(y), z}, amount, d);
    }
}
