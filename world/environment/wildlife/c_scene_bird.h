#pragma once
// c_scene_bird: a decorative bird of the wildlife. It rests on a tile's perch (or floats on the
// sea), preens, takes off when something comes close, flies at its cruising height and lands on
// a free perch of the tile below or on the water. No physics body, not saved, not replicated:
// every process moves its own birds. Its transform is the scene object's.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "world/environment/wildlife/bird_animation_slot.h"
#include "world/environment/wildlife/wildlife_scare_list.h"
#include "world/environment/wildlife/wildlife_world.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>

class c_scene_object_perch;
class c_skinned_mesh_instance;

// A draw 0..32767 from the process's generator (the birds' chances are not shared between
// machines).
[[nodiscard]] std::uint32_t bird_rand();

// What one bird's tick reads of the world. A null member is a world without it: no tiles (no
// perches to land on), a flat calm sea at height 0.
struct bird_world
{
    const wildlife_tiles* tiles = nullptr;
    const wildlife_sea* sea = nullptr;
    // In order; the first that frightens a resting bird counts.
    const wildlife_scare_list* sources = nullptr;
};

// The scale the renderer draws a bird of the kind at (times 3): half for kind 4.
[[nodiscard]] float bird_render_scale(std::int32_t kind);

class c_scene_bird final : public c_scene_object
{
public:
    static constexpr std::int32_t resting = 0;
    static constexpr std::int32_t taking_off = 1;
    static constexpr std::int32_t flying = 2;
    static constexpr std::int32_t landing = 3;
    static constexpr std::uint32_t bone_count = 16;

    // At the position with an empty name: resting, heading (0, 0), timer 0, animations 0, no
    // perch, identity bones. The cruise height is the spawner's to draw.
    explicit c_scene_bird(const vx_vec3d& at) : c_scene_object(at, vx_string()) {}

    // Kind and mesh kept, the six slots made, slot 0 played, resting, turned to a random yaw.
    void setup(std::int32_t kind_, c_skinned_mesh_instance* mesh_);
    using c_scene_object::update;
    // One tick.
    void update(const bird_world& world);
    // Pose, animation and timer of the state; taking off frees the perch.
    void set_behaviour(std::int32_t state);
    // The animation switch: the slot blended from resets, the blend restarts from 0 to 1.
    void play(std::int32_t slot);
    // The rotation R_y(a) (or R_y(a) R_x(pitch)) with a the signed angle from heading to (0, -1).
    void turn_to_heading(float pitch = 0.0f);
    // The perch is left (its flag cleared) and forgotten.
    void leave_perch();

    [[nodiscard]] vx_vec3d position() const { return transform.translation(); }

    std::int32_t behaviour = resting;
    std::int32_t kind = 0;
    c_skinned_mesh_instance* mesh = nullptr;
    vx_vec2 heading;
    float cruise_height = 300.0f;
    std::int32_t timer = 0;
    std::int32_t animation = 0;
    std::int32_t previous_animation = 0;
    c_math_blend_value<float> anim_blend{0.0f, 15.0f, e_blend_mode_out, e_blend_kind_power};
    std::array<vx_owned_ptr<bird_animation_slot>, bird_animation_slot::count> slots;
    bool animations_resolved = false;
    // Not owned: the tile's perch the bird sits on or heads for. The manager clears it before the
    // tile's content goes.
    c_scene_object_perch* perch = nullptr;
    std::array<vx_mat4, bone_count> bones{};
    // The bird's draws, 0..32767 each: the process's generator unless a test scripts them.
    std::uint32_t (*random)() = bird_rand;

private:
    void resolve_animations();
    void step_taking_off(const bird_world& world);
    void step_flying(const bird_world& world);
    void choose_landing(const bird_world& world);
    void step_landing(const bird_world& world);
    void step_resting(const bird_world& world);
    void idle_step();
    void advance_animation();
    void move_to(const vx_vec3d& at);
};
