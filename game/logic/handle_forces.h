#pragma once
// Handle forces and held objects: every logic tick a spring pulls what a character holds (a
// movable object in front of it, a vehicle handle in each hand) towards where the character wants
// it, and the character back towards it, through clamped impulses. Impulses on vehicle bodies are
// made only on the authority, which repeats each one to every remote peer as event 49.
//
// The steps reach the world through held_things_world, so they run without a full world.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "game/logic/logic_event_peers.h"
#include "world/objects/c_scene_object_movable.h"

#include <cstdint>
#include <optional>

class c_scene_object_character;

// The velocity-change limits of the impulses.
inline constexpr float held_alignment_limit = 20.0f;
inline constexpr float held_pull_limit = 100.0f;
inline constexpr float vehicle_impulse_limit = 150.0f;

// A movable object a character holds.
struct held_movable
{
    // The world's handle of the object's body (passed back to the world's impulse calls).
    void* object = nullptr;
    vx_mat4d transform;
    vx_vec3 local_grab_point;
    std::int32_t kind = 0;
    // M_o: the object's mass value.
    float mass_value = 0.0f;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    // How long the character has carried it (the reach shortens up to 125).
    std::int32_t carry_count = 0;
};

// A vehicle handle a hand holds.
struct held_handle
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // The handle point in the world: the body's transform applied to voxel x 0.25 less its centre.
    vx_vec3d point;
    // The body's physics transform (position and axes).
    vx_mat4d body_transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
    // m_e: the body's mass plus half of every object joined to it.
    float effective_mass = 0.0f;
};

class held_things_world : public logic_event_peers
{
public:
    // The movable object the character holds; none when it holds none.
    [[nodiscard]] virtual std::optional<held_movable> held_object(c_scene_object_character& character) = 0;
    virtual void drop_held_object(c_scene_object_character& character) = 0;
    // The handle in the hand (0 first, 1 second); none when the hand holds none or it is gone.
    [[nodiscard]] virtual std::optional<held_handle> held_handle_of(c_scene_object_character& character,
                                                                    std::uint32_t hand) = 0;
    virtual void release_hand(c_scene_object_character& character, std::uint32_t hand) = 0;

    // apply_impulse_clamped with the limit and the divisor (the object's mass unless given).
    virtual void impulse_character(c_scene_object_character& character, const vx_vec3& impulse,
                                   const vx_vec3& point, float limit) = 0;
    virtual void impulse_object(const held_movable& object, const vx_vec3& impulse, const vx_vec3& point,
                                float limit, std::optional<float> divisor) = 0;
    // The object's angular velocity set and the object woken.
    virtual void set_object_spin(const held_movable& object, const vx_vec3& angular_velocity) = 0;
    // The body through the vehicle container; nothing when it is gone.
    virtual void impulse_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index,
                                      const vx_vec3& impulse, const vx_vec3& point, float limit) = 0;

protected:
    ~held_things_world() = default;
};

// The hand point of a character: its eyes lowered to where its hands reach.
[[nodiscard]] vx_vec3d character_hand_point(const c_scene_object_character& character);

// The whole per-tick step: the held movable object, then hand 1, then hand 2. Vehicle impulses and
// event 49 only with `is_authority`.
void character_update_held_things(held_things_world& world, c_scene_object_character& character,
                                  bool is_authority);
// One hand on its handle.
void character_pull_handle(held_things_world& world, c_scene_object_character& character, std::uint32_t hand,
                           const held_handle& handle, bool firm_grip, bool is_authority);
