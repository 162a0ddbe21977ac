#pragma once
// The entry records of the render queue's 48 lists. Entries are plain values stored in their
// list; positions, transforms and boxes are already camera-relative (the queue's origin added),
// transforms narrowed to single precision. Only the skinned entries own memory: their bone
// palettes, freed with the entry.
//
// The records are members of render_queue_entries, which c_render_queue derives from, so that
// they are named c_render_queue::mesh_entry and so on.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/queue/render_bone_palette.h"

#include <array>
#include <cstdint>

struct c_resource_handle;

// A 32-bit colour, red in the low byte; all bits set means "no override".
using render_rgba8 = std::uint32_t;
inline constexpr render_rgba8 render_no_color = 0xFFFFFFFFu;
// Three override colours, the opaque materials' override_color_1 to override_color_3.
using render_override_colors = std::array<render_rgba8, 3>;
inline constexpr render_override_colors render_no_colors{render_no_color, render_no_color, render_no_color};

// A clip plane as the clip meshes carry it: the plane (distance, then normal) and one more value.
struct render_clip_plane
{
    vx_plane plane{0.0, vx_vec3{0.0f, 0.0f, 1.0f}};
    float extra = 0.0f;
};

struct render_queue_entries
{
    // sky, opaque, late opaque, damaged, animated-vertex, glass, additive and lava meshes.
    struct mesh_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        // 0: the geometry's whole index count.
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        vx_aabbd bounds;
        // Written by the view culling; 0 skips the entry.
        std::uint8_t visible = 1;
        float light_factor = 1.0f;
        render_override_colors override_color = render_no_colors;
        std::uint8_t is_preview = 0;
        std::uint8_t is_force_color = 0;
        std::uint8_t is_disable_color_replace = 0;
        // Squared distance from the view point (transparent lists).
        float sort_distance = 0.0f;
        std::uint8_t cull_front = 0;
        std::uint8_t decal = 0;
        // Additive factor of the additive lists, heat value of the lava list.
        float intensity = 1.0f;
        // The opaque pass draws the range again as lines; set by no add operation.
        std::uint8_t wireframe = 0;
    };

    struct dither_mesh_entry : mesh_entry
    {
        float dither_opacity = 0.0f;
    };

    // An instanced foliage group; the mesh is the asset set's foliage mesh 3 x kind + lod.
    struct foliage_entry : mesh_entry
    {
        const c_resource_handle* instances = nullptr;
        std::uint32_t instance_start = 0;
        std::uint32_t instance_count = 0;
        // 0 fir tree, 1 burnt fir tree, 2 snowy fir tree.
        std::int32_t kind = 0;
        // 0..2.
        std::int32_t lod = 0;
    };

    struct clip_mesh_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        float light_factor = 1.0f;
        render_rgba8 override_color = render_no_color;
        std::uint8_t is_preview = 0;
        std::uint8_t is_force_color = 0;
        std::uint8_t is_disable_color_replace = 0;
        // Computed where the add says so; not used for sorting.
        float sort_distance = 0.0f;
        std::uint8_t cull_front = 0;
        std::uint8_t decal = 0;
        float intensity = 1.0f;
        render_clip_plane clip_plane;
    };

    // Owns its two palettes of bone_count matrices each.
    struct skinned_mesh_entry : mesh_entry
    {
        // The skinning scratch array's first bone_count matrices at the add.
        render_bone_palette bone_palette;
        // The caller's palette of the previous tick.
        render_bone_palette bone_palette_prev;
        std::uint32_t bone_count = 0;
        std::int32_t bone_clip_index = -1;
        float bone_clip_weight = 0.0f;
    };

    // shadow casters, stencil volumes and height volumes.
    struct depth_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        // In height volumes the maximum y holds the volume's height.
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        // The shadow pass culls front faces instead of back faces.
        std::uint8_t cull_front = 0;
        // Drawn only by shadow passes that include transparent casters.
        std::uint8_t transparent = 0;
    };

    struct instanced_depth_entry : depth_entry
    {
        const c_resource_handle* instances = nullptr;
        std::uint32_t instance_start = 0;
        std::uint32_t instance_count = 0;
        std::int32_t kind = 0;
        std::int32_t lod = 0;
    };

    // Owns its palette.
    struct skinned_depth_entry : depth_entry
    {
        render_bone_palette bone_palette;
        std::uint32_t bone_count = 0;
    };

    struct particle_batch_entry
    {
        // The batch's quad geometry.
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        std::uint8_t visible = 1;
        // Read by the bubble pass only.
        render_rgba8 color = 0xFFFFFFFFu;
    };

    // weather particles, rain splashes and stars.
    struct sprite_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        // Weather: colour value; stars: brightness.
        float value = 0.0f;
        // Weather: set for the dark grey particles.
        std::uint8_t flag = 0;
    };

    struct wind_line_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        const c_resource_handle* texture = nullptr;
        vx_mat4 transform;
    };

    struct textured_entry
    {
        const c_resource_handle* texture = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        const c_resource_handle* geometry = nullptr;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        float additive_factor = 1.0f;
        vx_vec3 color;
    };

    struct water_surface_entry
    {
        // An ocean patch.
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        // The patch's level of detail, 0..5.
        std::uint32_t lod = 0;
    };

    struct smoke_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        render_rgba8 color = render_no_color;
    };

    struct ash_entry
    {
        const c_resource_handle* texture = nullptr;
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        // Drawn at the interpolation between the two.
        float value_prev = 0.0f;
        float value = 0.0f;
        vx_vec3 point_a;
        vx_vec3 point_b;
        std::array<float, 2> material_values{};
    };

    struct tornado_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        // The tornado's two reference points.
        vx_vec3 point_a;
        vx_vec3 point_b;
        float value = 0.0f;
        render_rgba8 color = render_no_color;
        float value_2 = 0.0f;
        vx_aabbd bounds;
        // Every tornado is drawn, whatever the culling writes here.
        std::uint8_t visible = 1;
    };

    struct shockwave_entry
    {
        vx_vec3 position;
        vx_vec3 position_prev;
        // The radius: the sphere's scale.
        float value = 0.0f;
        float value_2 = 0.0f;
        std::uint8_t visible = 1;
    };

    struct fish_entry
    {
        const c_resource_handle* geometry = nullptr;
        std::uint32_t index_start = 0;
        std::uint32_t index_count = 0;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        // The fish material's values; the third gives the time phase.
        std::array<float, 4> material_values{1.0f, 1.0f, 1.0f, 0.0f};
    };

    struct monitor_entry
    {
        const c_resource_handle* texture = nullptr;
        const c_resource_handle* texture_2 = nullptr;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        // Not shifted: the screen's size as a scale.
        vx_mat4 local_transform;
        // Which of two brightness values the material gets.
        std::uint8_t flag = 0;
        std::uint8_t cull_front = 0;
        float value = 0.0f;
    };

    struct omni_light_entry
    {
        vx_vec3 position;
        vx_vec3 position_prev;
        std::uint8_t visible = 1;
        vx_vec3 color;
        float radius = 0.0f;
        std::array<float, 2> material_values{};
        std::uint8_t flag = 0;
        // Also draw a flare.
        std::uint8_t flare = 0;
    };

    struct spot_light_entry
    {
        // The light's shadow-map camera.
        vx_camera_perspective camera;
        float field_of_view = 0.0f;
        vx_mat4 transform;
        vx_mat4 transform_prev;
        // Copied unchanged.
        vx_mat4 light_matrix;
        vx_aabbd bounds;
        std::uint8_t visible = 1;
        vx_vec3 position;
        float range = 0.0f;
        float angle = 0.0f;
        // The light's axis, unchanged.
        vx_vec3 direction;
        vx_vec3 color;
        // The light-profile texture.
        const c_resource_handle* ies_texture = nullptr;
        const c_resource_handle* shadow_target = nullptr;
        std::uint8_t volumetric = 0;
    };

    struct tube_light_entry
    {
        vx_vec3 end_a;
        vx_vec3 end_b;
        vx_mat4 transform;
        std::uint8_t visible = 1;
        float length = 0.0f;
        float radius = 0.0f;
        vx_vec3 color;
    };

    struct heat_source_entry
    {
        vx_vec3 position;
        std::uint8_t visible = 1;
        float radius = 0.0f;
    };

    // World coordinates, not shifted: read by the name-plate overlay, not drawn by the pipeline.
    struct name_plate_entry
    {
        std::int32_t peer_id = 0;
        vx_vec3d position;
        vx_vec3d position_prev;
        std::uint8_t flag = 0;
    };
};

// The defaults of a mesh entry (and of the mesh head of the derived entries).
void render_entry_init(render_queue_entries::mesh_entry& entry);
// The defaults of a depth entry.
void render_depth_entry_init(render_queue_entries::depth_entry& entry);
