#pragma once
// c_lightning_effect: the flash of a lightning strike: its light, the bolt meshes and the thunder
// names. A strike restarts the flash; the scene tick steps it on every process.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "world/objects/tile/c_scene_object_light_omni.h"

#include <array>
#include <cstdint>
#include <functional>

class c_resource_manager_deferred;
class vx_fair_mutex;

class c_lightning_effect
{
public:
    static constexpr std::int32_t default_flash_length = 15;
    static constexpr float light_range = 10000.0f;
    static constexpr float light_colour = 90000.0f;
    static constexpr float fade_per_tick = 0.85f;
    static constexpr float off_below = 0.0001f;

    // The light "lightning_omni", off, colour (100, 100, 100), range 10000.
    void construct();
    // Interns the 18 thunder names; with a manager (a drawing process) the three bolt meshes load
    // through its mesh cache. The server passes none.
    void load_assets(c_resource_manager_deferred* resources, vx_fair_mutex& file_lock);
    void release(c_resource_manager_deferred& resources);

    [[nodiscard]] bool is_flashing() const { return flash_counter < flash_length; }
    [[nodiscard]] bool is_active() const { return active; }

    // A strike at a position: the flash starts again from 0.
    void strike(const vx_vec3d& position);
    // One tick of the flash. fraction() gives a value in [0, 1]; next() an integer draw.
    void tick(const std::function<float()>& fraction, const std::function<std::uint32_t()>& next);

    std::int32_t flash_counter = default_flash_length;
    std::int32_t flash_length = default_flash_length;
    bool active = false;
    // "meshes/lightning_state_01.mesh" .. "_03.mesh"; empty on the server.
    std::array<vx_shared_ptr<c_resource_mesh>, 3> bolt_meshes;
    std::uint16_t bolt_index = 0;
    vx_mat3 bolt_rotation;
    std::array<vx_string, 6> thunder_close;
    std::array<vx_string, 6> thunder_mid;
    std::array<vx_string, 6> thunder_far;
    c_scene_object_light_omni light;
    float light_parameter = 100.0f;
    float flash_factor = 0.5f;
};
