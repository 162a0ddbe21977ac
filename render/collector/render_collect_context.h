#pragma once
// render_collect_context: what the scene collector's sections share for one collection: the
// inputs of the call, the view flag word, the values derived once per frame (gain, flash factor,
// exposure, particle tint, view position and axes, clip planes, ocean offset) and the bone scratch
// arrays. render_collect_scene builds it; each section reads it and adds to its queue.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "render/queue/c_render_queue.h"
#include "render/queue/render_camera_record.h"
#include "render/queue/render_scratch_bones.h"

#include <array>
#include <cstdint>
#include <optional>

class c_game_render_assets;
class c_resource_manager_deferred;
class c_scene;

// Bits of the queue's view_flags word as the collector reads them.
inline constexpr std::uint32_t view_flag_character_view = 1u << 0;
inline constexpr std::uint32_t view_flag_vehicles = 1u << 1;
inline constexpr std::uint32_t view_flag_world = 1u << 2;
inline constexpr std::uint32_t view_flag_own_character = 1u << 3;
inline constexpr std::uint32_t view_flag_merged_vehicle_meshes = 1u << 4;
inline constexpr std::uint32_t view_flag_frozen = 1u << 5;
inline constexpr std::uint32_t view_flag_night_vision = 1u << 6;

// The view flag word.
struct render_view_flags
{
    std::uint32_t word = 0;

    [[nodiscard]] constexpr bool has(std::uint32_t flag) const { return (word & flag) != 0; }
    // Characters follow the character editor's rules.
    [[nodiscard]] constexpr bool character_view() const { return has(view_flag_character_view); }
    [[nodiscard]] constexpr bool vehicles() const { return has(view_flag_vehicles); }
    [[nodiscard]] constexpr bool world() const { return has(view_flag_world); }
    // The local player's own character is drawn whole.
    [[nodiscard]] constexpr bool own_character() const { return has(view_flag_own_character); }
    [[nodiscard]] constexpr bool merged_vehicle_meshes() const
    {
        return has(view_flag_merged_vehicle_meshes);
    }
    // Nothing is written back into scene objects and no particle vertices are rebuilt.
    [[nodiscard]] constexpr bool frozen() const { return has(view_flag_frozen); }
    [[nodiscard]] constexpr bool night_vision() const { return has(view_flag_night_vision); }
};

// An explosive charge being placed: where it would go and whether it may.
struct render_placement_preview
{
    vx_mat4d transform;
    vx_mat4d transform_prev;
    bool valid = false;
};

// The inputs of one collection, in the order the collector takes them. The queue's view_flags
// are set by the caller before the call.
struct render_collect_inputs
{
    // Where the particle vertex builders post their uploads; null: none are rebuilt.
    c_resource_manager_deferred* uploads = nullptr;
    // Rotation whose columns give right (x), up (y) and forward (z); both editors pass the identity.
    vx_mat3 view_basis;
    // Distance tests and light fading.
    vx_vec3d camera_position;
    // Copied into the queue; its translation is the view position.
    render_camera_record camera;
    // Sizes the ocean patch grid; stored in the queue.
    float far_distance = 8000.0f;
    bool camera_under_water = false;
    // Raises the ocean patches by 0.05 (lowers them by 0.05 when clear).
    bool sheltered = false;
    std::uint8_t ocean_option = 0;
    // No explosive-placement preview and no character lamps.
    bool editor_scene = false;
    bool world_lighting = false;
    std::uint8_t foam_suppression = 0;
    // Meshes and textures of effects, items and wildlife; null: those draws are skipped.
    const c_game_render_assets* assets = nullptr;
    // The placement in progress; null: none.
    const render_placement_preview* placement = nullptr;
    // The character editor's focus object (its character); the view light sits beside it.
    std::optional<vx_vec3d> focus_position;
};

// The frame values derived once and handed to every section.
struct render_collect_frame
{
    // 10 with night vision, else 1.
    float gain = 1.0f;
    // 1 - the lightning flash intensity with the world flag, else 1.
    float flash_factor = 1.0f;
    // gain x flash_factor.
    float exposure = 1.0f;
    // The sun colour 40 % of the way to white, RGBA8 with alpha 255.
    std::uint32_t particle_tint = 0xFFFFFFFFu;
    // Translation of the camera record: sorting and most distance tests.
    vx_vec3d view_position;
    vx_vec3 up{0.0f, 1.0f, 0.0f};
    vx_vec3 right{1.0f, 0.0f, 0.0f};
    vx_vec3 forward{0.0f, 0.0f, 1.0f};
    // +0.05 sheltered, -0.05 otherwise.
    float ocean_offset = -0.05f;
    // The tile-instance query's planes: the first always, the second with the camera under water.
    std::array<vx_plane, 2> clip_planes{};
    std::uint32_t clip_plane_count = 0;
};

// One collection: the inputs, the scene walked, the queue filled, the flags and the frame values.
struct render_collect_context
{
    // Flags from the queue's view_flags; the frame values at their defaults until the set-up.
    render_collect_context(const render_collect_inputs& inputs_, c_scene& scene_, c_render_queue& queue_)
        : inputs(inputs_), scene(scene_), queue(queue_), flags{queue_.view_flags}
    {
    }

    const render_collect_inputs& inputs;
    c_scene& scene;
    c_render_queue& queue;
    render_view_flags flags;
    render_collect_frame frame;
    // Posed into right before each animated model's submission.
    render_scratch_bones& bones = render_scratch_bones::get();
};
