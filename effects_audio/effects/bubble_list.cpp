/*
 * Emits, ages and meshes a capped set of short-lived water bubbles. New bubbles join the back of
 * the ring, each tick moves them and counts their lives down, and the build step turns the living
 * ones into quads. Dead bubbles can linger in the ring, so they take up room under the limit and
 * the build has to skip them.
 */
#include "effects_audio/effects/bubble_list.h"

#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <algorithm>
#include <cmath>

void water_bubbles_age(vx_ring_array<water_bubble>& bubbles, bool keep_storage)
{
    // Lives are random, so removal stops at the first living front bubble; dead ones behind it
    // stay and keep moving. A bubble that reaches 0 below leaves on the next call at the earliest.
    while (!bubbles.empty() && bubbles.at(0).life == 0)
    {
        if (keep_storage)
        {
            bubbles.pop_front_keeping_storage();
        }
        else
        {
            bubbles.pop_front();
        }
    }
    for (water_bubble& b : bubbles)
    {
        b.position += vx_vec3d_from_vec3(b.velocity);
        // Life has to stop at exactly 0: a life of -1 would never match the tests that remove and
        // skip dead bubbles.
        if (b.life > 0)
        {
            --b.life;
        }
    }
}

void bubble_list_create_geometry(bubble_list& list, c_resource_manager_deferred* manager)
{
    effect_quad_geometry_create(list.geometry, manager, bubble_list::bubble_limit, sizeof(vx_vf_pos));
}

void bubble_list_add_box(bubble_list& list, const vx_vec3d& position, const vx_vec3& velocity, float amount,
                         const vx_vec3& box_size)
{
    if (!vx_vec3_is_finite(position) || !vx_vec3_is_finite(velocity) || !vx_vec3_is_finite(box_size))
    {
        return;
    }
    const std::int32_t wanted = std::max(checked_int32(static_cast<double>(amount) * 5.0), 0);
    // The inner min keeps the unsigned subtraction from wrapping if the ring holds more than the
    // limit. With 1020 bubbles and an amount of 2, wanted is 10, room is 4 and 4 are added.
    const std::uint32_t room =
        bubble_list::bubble_limit - std::min(list.bubbles.size(), bubble_list::bubble_limit);
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(wanted), room);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        water_bubble& b = list.bubbles.emplace_back();
        b.position.x = position.x + (effect_random_unit() * box_size.x - box_size.x / 2.0f);
        b.position.y = position.y + (effect_random_unit() * box_size.y - box_size.y / 2.0f);
        b.position.z = position.z + (effect_random_unit() * box_size.z - box_size.z / 2.0f);
        b.velocity.x = velocity.x + (effect_random_unit() * 0.008f - 0.004f);
        b.velocity.y = velocity.y + (effect_random_unit() * 0.008f - 0.004f);
        b.velocity.z = velocity.z + (effect_random_unit() * 0.008f - 0.004f);
        b.life = static_cast<std::int32_t>(random_next() % 15 + 15);
    }
}

void bubble_list_tick(bubble_list& list)
{
    water_bubbles_age(list.bubbles);
}

void bubble_list_build_vertices(bubble_list& list, c_resource_manager_deferred* manager, const vx_vec3& up,
                                const vx_vec3& right)
{
    // Reset before the early return, so an empty list does not keep the previous build's count.
    list.geometry.built = 0;
    if (list.bubbles.empty())
    {
        return;
    }
    constexpr std::uint32_t vertex_count = 4 * bubble_list::bubble_limit;
    vx_array<std::uint8_t> bytes;
    vx_vec3* out = effect_vertex_block<vx_vec3>(bytes, vertex_count);
    const effect_corner_offsets corners(up, right, 0.5f);
    for (const water_bubble& b : list.bubbles)
    {
        if (list.geometry.built >= bubble_list::bubble_limit)
            break;
        if (b.life == 0)
            continue;
        // Bubbles shrink as they age: life 29 gives 0.058, life 10 gives 0.02.
        const float size = static_cast<float>(b.life) * 0.04f / 20.0f;
        // Indexing by built rather than by ring position packs the living quads without gaps.
        effect_write_position_quad(out + 4 * list.geometry.built, vx_vec3_from_vec3d(b.position), corners,
                                   size);
        ++list.geometry.built;
    }
    effect_quad_geometry_post(list.geometry, manager, bytes, vertex_count, sizeof(vx_vec3),
                              list.geometry.built > 0);
}
