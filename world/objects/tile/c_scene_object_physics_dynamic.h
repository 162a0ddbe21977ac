#pragma once
// c_scene_object_physics_dynamic: a loose box of a tile ("physics_dynamics"): a box body with a
// size and a mass that the physics step moves, and whose transform the object follows each tick.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_physics_dynamic final : public c_scene_object_keyed<c_scene_object_physics_dynamic>
{
public:
    c_scene_object_physics_dynamic* as_physics_dynamic() override { return this; }

    static std::span<const tile_key<c_scene_object_physics_dynamic>> tile_keys();

    // A size and mass a body can be made with: finite and not negative, and with a mass above 0
    // a size above 0 on every axis (a box without extent has no inertia).
    [[nodiscard]] bool has_valid_body_values() const;
    // At placement: the box at the object's whole transform, half extents size / 2, friction
    // mass / 20. False (and no body) for values has_valid_body_values refuses.
    bool create_body(vx_physics_scene& physics);
    // At unload: queues the box's destroy.
    void destroy_body(vx_physics_scene& physics);

    // The translation; the body is always put at the transform.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    // The rotation; the body follows as with set_position.
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;
    // Stores the size; a body's box takes the new half extents through a queued command, never
    // while a step runs. Values has_valid_body_values would refuse reach no body.
    void set_size(float x, float y, float z) override;
    void get_size(float& x, float& y, float& z) const override;
    // Children first (a root), then the body's cached transform.
    void update(vx_physics_scene& physics) override;
    // transform, transform_local, then with a body its state (transform and velocities).
    void sync_state(vx_physics_scene& physics, vx_binary_stream& stream) override;

    vx_physics_scene_object_box* body = nullptr;
    vx_physics_scene* physics_scene = nullptr;
    vx_vec3 size;
    float mass = 0.0f;
};
