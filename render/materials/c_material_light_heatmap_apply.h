/*
 * Declares a full-screen pass whose two name tables are each paired with an array of bindings of
 * the same length. init fills the arrays, and bind and draw then address them by fixed index, so
 * init has to run before the first bind.
 */
#pragma once
// c_material_light_heatmap_apply: the heat map's glow laid over the screen (hot ground and lava seen
// through the g-buffer). "light_heatmap_apply".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/materials/material_shared_draws.h"

// After init, the order is bind and then, if it returned true, draw. Both can be const because the
// members they change are the inherited m_began and the static timer, which all instances share.
class c_material_light_heatmap_apply : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    // A name's place in this list is the index that bind and draw use. Entries 4 to 8 are the
    // samplers for units 0 to 4 and must stay adjacent and in that order, because bind numbers
    // them in a loop; a name inserted earlier would shift every later index.
    static constexpr std::array<const char*, 19> uniform_names{"mat_world",
                                                               "mat_view_proj",
                                                               "mat_view_proj_inverse",
                                                               "mat_world_to_heatmap",
                                                               "gnormal",
                                                               "gdepth",
                                                               "gcolor",
                                                               "water_depth",
                                                               "texture_heatmap",
                                                               "light_pos_range",
                                                               "light_color",
                                                               "camera_position",
                                                               "fog_density",
                                                               "is_render_halo",
                                                               "sky_color_horizon",
                                                               "sky_color_zenith",
                                                               "underwater_color",
                                                               "is_underwater",
                                                               "rand_offset"};

    // Grows by 1/60 on every bind; "rand_offset" is (t, t).
    static inline light_rand_timer timer;

    void init(vx_resource_manager& manager);
    // False, before any GL call, when a camera or target is absent.
    bool bind(const vx_camera* screen_camera, const vx_camera* frame_camera, const vx_camera* heatmap_camera,
              const vx_resource_target_multiple* gbuffer, const vx_resource_target* water_depth,
              const vx_resource_target* heatmap, const vx_vec3& underwater_colour, const vx_vec3& sky_horizon,
              const vx_vec3& sky_zenith, std::uint8_t underwater) const;
    // Light colour (20, 4, 0), fog density 0.0005, no halo, then the quad.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const;

    // Index 0 is the position and 1 the texture coordinate, the order in which draw hands them to
    // the quad helper.
    std::array<vx_program_binding*, 2> attributes{};
    // The entries are null until init registers the names.
    std::array<vx_program_binding*, 19> uniforms{};
};
