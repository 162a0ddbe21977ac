/*
 * Holds the slot tables, pass values and state of the foam material. The enum gives names to the
 * indices of the uniforms array, which init fills from uniform_names, so bind and draw can address
 * a slot by name. Init comes first, then one bind per pass with a filled pass_values, then a draw
 * for each mesh.
 */
#pragma once
// c_material_ocean_foam: foam and oil spills lying on the sea, into the g-buffer; its noise scrolls
// by a frame counter that grows by one per bind with the advance flag.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_ocean_foam : public vx_material
{
public:
    // Each enumerator is an index into uniform_names and uniforms, so the order here must match
    // the strings exactly: texture_oil_spill_a is 11, and uniform_names[11] is
    // "texture_oil_spill_a". A new uniform has to go in at the same place in both lists.
    enum uniform : std::uint32_t
    {
        mat_view,
        mat_view_proj,
        mat_view_proj_prev,
        mat_view_proj_next,
        mat_world,
        texture_noise0,
        texture_noise1,
        texture_depth,
        texture_wave_height_scale,
        world_to_texture_scale,
        world_offset,
        texture_oil_spill_a,
        texture_oil_spill_b,
        oil_spill_blend,
        noise_scroll_timer,
        underwater_color,
        camera_position,
        wave_timer,
        wave_origin,
        wave_magnitude,
        whirlpool_factor,
    };
    // This order fixes what attributes[0], [1] and [2] mean in draw; it is not the order of the
    // fields in a vertex.
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_normal_in",
                                                                "vertex_uv_in"};
    // The size must equal the number of enumerators and the size of uniforms. Too few strings
    // would still compile and leave null names at the end, while too many would not compile.
    static constexpr std::array<const char*, 21> uniform_names{"mat_view",
                                                               "mat_view_proj",
                                                               "mat_view_proj_prev",
                                                               "mat_view_proj_next",
                                                               "mat_world",
                                                               "texture_noise0",
                                                               "texture_noise1",
                                                               "texture_depth",
                                                               "texture_wave_height_scale",
                                                               "world_to_texture_scale",
                                                               "world_offset",
                                                               "texture_oil_spill_a",
                                                               "texture_oil_spill_b",
                                                               "oil_spill_blend",
                                                               "noise_scroll_timer",
                                                               "underwater_color",
                                                               "camera_position",
                                                               "wave_timer",
                                                               "wave_origin",
                                                               "wave_magnitude",
                                                               "whirlpool_factor"};

    // What one bind needs besides the cameras and the depth. Bind reads it during the call and
    // stores none of its pointers in the material.
    struct pass_values
    {
        const vx_resource_texture* wave_texture = nullptr;
        // Used only together with oil_spill_b; leaving either null skips both.
        const vx_resource_texture* oil_spill_a = nullptr;
        const vx_resource_texture* oil_spill_b = nullptr;
        float oil_spill_blend = 0.0f;
        vx_vec3 underwater{0.0f, 0.0f, 0.0f};
        // When false the counter stands still, so the bind sends the same scroll value as the one
        // before it.
        bool advance = false;
        material_wave wave;
        // Kept in double, unlike the float vector above, so that large world offsets lose no
        // precision on the way to bind.
        vx_vec3d world_offset{0.0, 0.0, 0.0};
    };

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // Grows the frame counter with the advance flag (the only state a bind changes). `depth` is the
    // depth chain: its one channel holds the raw depth.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
              const vx_resource_target_base& depth, const pass_values& values);
    // The whole geometry, 32-byte water vertices.
    void draw(const vx_resource_geometry& geometry, const vx_mat4& world) const;

    std::array<vx_program_binding*, 3> attributes{};
    // Null until init registers the names, and indexed by the uniform enum.
    std::array<vx_program_binding*, 21> uniforms{};
    // Settled in init from the settings and built into the program's outputs, so changed settings
    // need another init to take effect.
    bool velocity_enabled = false;
    // Looked up once in init. Either noise pointer may be null, which bind allows for.
    vx_resource_texture* noise_0 = nullptr;
    vx_resource_texture* noise_1 = nullptr;
    // Set back to 0 by init and sent divided by 100, so 100 advancing binds move the scroll by 1.
    std::uint32_t frame_counter = 0;
};
