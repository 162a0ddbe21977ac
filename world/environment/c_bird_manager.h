#pragma once
// c_bird_manager: birds and fish, their meshes and the next fish id.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>

class c_simulating_tile;
class vx_debug_drawer;

struct bird_record
{
    vx_vec3d position;
    std::int32_t kind = 0;
};

// A fish of the wildlife list. Only the position and kind are saved.
struct fish_record
{
    std::uint32_t id = 0;
    std::int32_t kind = 0;
    vx_mat4d transform;
    vx_vec3 velocity;
    float value = 0.0f;
    // 3: hit.
    std::int32_t state = 0;
    float value_a = 0.0f;
    std::uint32_t value_b = 0;
    std::array<std::int16_t, 3> values{};
    c_math_blend_value<float> swim_blend{1.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power};
};

// A fish kind's size, until the wildlife table gives one.
[[nodiscard]] inline float fish_kind_size(std::int32_t)
{
    return 1.0f;
}

class c_bird_manager
{
public:
    // The most fish the list holds.
    static constexpr std::uint32_t fish_limit = 4096;

    // The fish with the id; null when there is none.
    [[nodiscard]] fish_record* find_fish(std::uint32_t id);
    // Removes the fish with the id; false when there is none.
    bool remove_fish(std::uint32_t id);

    // Places birds on the tile's free bird spots. No bird kind exists yet, so no spot gets one.
    void spawn_tile_birds(const c_simulating_tile& tile);
    // Bird meshes are client assets; none are loaded yet.
    void load_meshes() {}
    // Developer drawing (c_bird_manager_debug_draw.cpp): a box of 1 m at each bird and fish;
    // positions that are not finite are skipped.
    void draw_debug(vx_debug_drawer& drawer) const;
    // Drops the birds and the meshes.
    void release();

    vx_ring_array<bird_record> birds;
    vx_ring_array<fish_record> fish;
    vx_ring_array<c_resource_handle> meshes;
    std::uint32_t next_fish_id = 0;
    bool wildlife = true;
};

inline void c_bird_manager::spawn_tile_birds(const c_simulating_tile&) {}

inline void c_bird_manager::release()
{
    birds.destroy();
    meshes.destroy();
}

inline fish_record* c_bird_manager::find_fish(std::uint32_t id)
{
    for (fish_record& f : fish)
    {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

inline bool c_bird_manager::remove_fish(std::uint32_t id)
{
    for (std::uint32_t i = 0; i < fish.size(); ++i)
    {
        if (fish.at(i).id == id)
        {
            fish.erase_at(i);
            return true;
        }
    }
    return false;
}
