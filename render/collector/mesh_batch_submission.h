#pragma once
// Submission of models to a frame's render queue: a shared mesh batch (a cached ".mesh" record,
// each part with its render kind) or an animated mesh instance goes part by part to the queue list
// of its kind, with the shadow casters of the kinds that cast one. Beside them, the collector's
// small utilities: the record a vehicle body fills with its draw requests, the bounds of a spot
// cone, a rotation blend, the copies of the camera record and of a forest-fire entry, the item
// mesh lookups of the asset set and the ocean patch node.
//
// Render kinds: 0 opaque, 1 glass, 2 additive, 3 lava. An empty batch handle adds nothing.

#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "game/states/c_game_render_assets.h"
#include "render/queue/c_render_mesh_item.h"
#include "render/queue/c_render_queue.h"

#include <cstdint>
#include <span>

class c_skinned_mesh_instance;

// A shared model made of parts; the part's `layer` is its render kind.
using render_mesh_batch = c_resource_mesh;
using render_mesh_batch_handle = vx_shared_ptr<render_mesh_batch>;

inline constexpr std::uint16_t render_kind_opaque = 0;
inline constexpr std::uint16_t render_kind_glass = 1;
inline constexpr std::uint16_t render_kind_additive = 2;
inline constexpr std::uint16_t render_kind_lava = 3;
// Glass parts are drawn in black with alpha 127, whatever colour the caller passes.
inline constexpr render_rgba8 render_glass_colour = 0x7F000000u;

// Every part by kind: opaque to the opaque list (the late one with `late`), glass always, additive
// and lava only with a glow above 0. Opaque parts cast a shadow (0, 0), glass and lava (0, 1), the
// lava caster also when its part is skipped.
void render_mesh_batch_submit(const render_mesh_batch_handle& batch, const vx_vec3d& view_position,
                              const vx_mat4d& transform, const vx_mat4d& transform_prev, float opacity,
                              float glow, c_render_queue& queue, bool late, render_rgba8 colour,
                              bool additive_flag);
// As above, but opaque parts go to the dither list with `fade`; lava parts are not handled.
void render_mesh_batch_submit_faded(const render_mesh_batch_handle& batch, const vx_vec3d& view_position,
                                    const vx_mat4d& transform, const vx_mat4d& transform_prev, float opacity,
                                    float glow, c_render_queue& queue, float fade, render_rgba8 colour,
                                    bool additive_flag);
// The opaque parts as smoke meshes (previous transform first, colour -1); other kinds skipped.
void render_mesh_batch_submit_static(const render_mesh_batch_handle& batch, const vx_mat4d& transform,
                                     const vx_mat4d& transform_prev, c_render_queue& queue);
// Every part, whatever its kind, as a sky mesh with the value and colour -1.
void render_mesh_batch_submit_sky(const render_mesh_batch_handle& batch, const vx_mat4d& transform_a,
                                  const vx_mat4d& transform_b, float value, c_render_queue& queue);

// Every part of the instance by kind with the caller's world bounds. The current palette is the
// skinning scratch array, which the caller fills right before; the bone count is held by the queue
// to 64 and to the previous palette's length. The hidden bone (index, scale) passes on to the entry.
void skinned_mesh_submit(const c_skinned_mesh_instance& instance, const vx_vec3d& view_position,
                         const vx_mat4d& transform, const vx_mat4d& transform_prev,
                         const vx_aabbd& world_bounds, float opacity, float glow,
                         std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                         c_render_queue& queue, std::uint8_t entry_flag, render_rgba8 colour,
                         std::int32_t hidden_bone, float hidden_bone_scale);
// The instance's first part once more as an additive animated mesh with the glow.
void skinned_mesh_submit_glow(const c_skinned_mesh_instance& instance, const vx_mat4d& transform,
                              const vx_mat4d& transform_prev, float opacity,
                              std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                              c_render_queue& queue, float glow, std::int32_t hidden_bone,
                              float hidden_bone_scale, std::uint8_t entry_flag, render_rgba8 colour);

// The rotation of A blended towards that of B by t (quaternion slerp); no translation.
void mat4_rotation_slerp(vx_mat4& out, const vx_mat4& a, const vx_mat4& b, float t);
// Box of the cone: [far - h, far + h] per axis around far = apex + direction x range, with
// h = 2 tan(angle / 2) range, grown to hold the apex. The direction is not normalised.
void spot_cone_bounds(vx_aabbd& out, const vx_vec3d& apex, const vx_vec3& direction, float range,
                      float angle);

void render_camera_record_copy(render_camera_record& destination, const render_camera_record& source);

// A forest-fire entry of the tree manager as the collector copies it: its only owning member is
// the counted handle of its effect.
struct forest_fire_entry
{
    vx_mat4d transform;
    std::int32_t tree_index = 0;
    float intensity = 0.0f;
    vx_shared_ptr<c_particle_effect_forest_fire_object> effect;
};
// Member-wise; the effect handle gains a reference.
void forest_fire_entry_copy(forest_fire_entry& destination, const forest_fire_entry& source);
// Drops the effect reference; the handle becomes null.
void forest_fire_entry_release(forest_fire_entry& entry);

// Requests of a body's components other than meshes, as the vehicle section reads them.
struct render_omni_light_request
{
    vx_vec3d position;
    vx_vec3d position_prev;
    vx_vec3 colour;
    float radius = 0.0f;
    // The light flag of the queue's entry.
    bool flag = false;
    // Drawn only with night vision.
    bool infrared = false;
};
struct render_monitor_request
{
    vx_mat4d transform;
    vx_mat4d transform_prev;
    // The screen's size as a scale (width, height, 1).
    vx_mat4d local_transform;
    const c_resource_handle* texture = nullptr;
    const c_resource_handle* texture_2 = nullptr;
    // The display is on and its brightness above 0.
    bool showing = false;
    std::uint8_t mode = 0;
    float value = 0.0f;
};
struct render_laser_request
{
    vx_vec3d start;
    vx_vec3d end;
    vx_vec3 colour;
    // The beam's frame (along its y axis) and its length in metres.
    vx_mat4d transform;
    float length = 0.0f;
    // Drawn only with night vision.
    bool infrared = false;
};

// What a vehicle body's component drawing fills while the body is drawn.
struct render_batch_arrays
{
    // The collector's night-vision flag.
    std::uint8_t flag = 0;
    render_list draw_items;
    vx_ring_array<render_omni_light_request> omni_lights;
    vx_ring_array<render_monitor_request> monitors;
    vx_ring_array<render_laser_request> lasers;
};
// Flag 0, four empty arrays.
void render_batch_arrays_init(render_batch_arrays& arrays);
// Frees lasers, monitors, omni lights and draw items, in that order; an array without storage is
// only reset.
void render_batch_arrays_free(render_batch_arrays& arrays);

// An inventory slot as the lookups read it.
struct render_item_slot
{
    std::int32_t item_type = 0;
    std::int32_t variant = 0;
};
// The mesh slot of an item carried on the body / held in the hand: a loaded speargun (type 33,
// variant above 0) and any other type t take slot t, an unloaded speargun its own meshes, a
// resource item (type 28) the resource table by variant for both uses. A type outside 0..78 or a
// resource variant outside 0..11 gives an empty slot.
[[nodiscard]] const c_game_render_assets::mesh_slot*
asset_item_stowed_mesh(const c_game_render_assets& assets, const render_item_slot& slot);
[[nodiscard]] const c_game_render_assets::mesh_slot* asset_item_held_mesh(const c_game_render_assets& assets,
                                                                          const render_item_slot& slot);

// A node of the ocean patch quadtree.
struct ocean_patch_node
{
    vx_vec2i corner;
    std::int32_t size = 0;
};
void ocean_patch_node_make(ocean_patch_node& out, const vx_vec2i& corner, std::int32_t size);
void ocean_patch_node_set_size(ocean_patch_node& node, std::int32_t size);
