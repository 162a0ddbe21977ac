#pragma once
// c_material_light_spot: a spot light drawn as its cone and added to the lit image: the cone's
// light through the profile texture, shadowed by the light's own shadow map. "light_spot".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_spot : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 16> uniform_names{
        "mat_world",       "mat_view_proj", "mat_view_proj_inverse", "mat_world_to_shadow", "gcolor",
        "gnormal",         "gdepth",        "texture_shadow",        "texture_ies",         "water_depth",
        "light_pos_range", "light_color",   "is_underwater",         "underwater_color",    "fog_density",
        "camera_position"};

    // Registers and makes the white profile (no GL call until the manager's processing).
    void init(vx_resource_manager& manager);
    // Units: 0 colour, 1 normal, 2 depth, 5 the water target's depth. False, before any GL call,
    // without the g-buffer or the water target.
    bool bind(const vx_camera& camera, float fog_density, const vx_resource_target_multiple* gbuffer,
              const vx_resource_target* water_depth, const vx_vec3& underwater_colour,
              std::uint8_t underwater) const;
    // Unit 3 the shadow target's depth, unit 4 the profile (white when the holder holds none). A light
    // whose shadow target is gone, or of bad values, draws nothing and makes no GL call.
    void draw(const vx_resource_geometry& cone, const vx_mat4& world,
              const c_render_queue::spot_light_entry& light, const vx_mat4& world_to_shadow) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 16> uniforms{};
    vx_resource_texture* white_profile = nullptr;
};
