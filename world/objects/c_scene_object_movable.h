#pragma once
// c_scene_object_movable: a movable object of the world (crates, barrels, equipment, ore lumps,
// loot, drill rods and the other loose props) as a live object: one body sized and weighed by its
// type and scale (a box, or a cylinder along z for the drill rod), which floats, drifts with the
// water, splashes and sinks by the type's buoyancy, with what carrying, holding and sticking need
// to know of it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/movable_object_types.h"
#include "world/objects/transform_track.h"

#include <cstdint>

class c_object_record;
class c_scene_vehicle_body;
class c_water_effects;
class vehicle_ocean;
class rate_limited_log;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_scene_object_box;
class vx_physics_scene_object_cylinder;

// The largest uniform scale a prop is built with.
inline constexpr float movable_scale_max = 10.0f;
// The most segments a drill rod's size and mass are multiplied by.
inline constexpr std::uint32_t movable_drill_segments_max = 64;

// A scale as a prop takes it: 1 when not finite or not above 0, at most movable_scale_max.
[[nodiscard]] float movable_sane_scale(float scale);

// Flooded compartments of vehicle bodies near a point, as the water step asks them.
class movable_vehicle_water
{
public:
    // The water level of the first flooded compartment holding the point and the velocity of its
    // body there; false when no compartment holds it.
    virtual bool flooded_at(const vx_vec3d& point, double& level, vx_vec3& velocity) const = 0;

protected:
    ~movable_vehicle_water() = default;
};

// What the water step reads and makes; null members: no vehicle water, a still sea at 0, no
// splashes.
struct movable_water_context
{
    const movable_vehicle_water* vehicles = nullptr;
    const vehicle_ocean* ocean = nullptr;
    c_water_effects* water_effects = nullptr;
    rate_limited_log* log = nullptr;
    // Impulses are the authority's only.
    bool authority = true;
};

// The physics user record of the body: kind 3 (dynamic object), owned by the record.
struct movable_physics_user
{
    std::uint32_t kind = 3;
    std::uint32_t id_a = 0;
    std::uint32_t id_b = 0;
    c_object_record* owner = nullptr;
};

// Where a drill rod is held: two ids and a point.
struct movable_drill_attachment
{
    std::uint32_t id_a = 0;
    std::uint32_t id_b = 0;
    vx_vec3 point;
};

class c_scene_object_movable final : public c_scene_object
{
public:
    // Ticks out of water before an entry into it splashes.
    static constexpr std::uint32_t splash_dry_ticks = 30;

    c_scene_object_movable() = default;
    ~c_scene_object_movable() override = default;

    c_scene_object_movable* as_movable() override { return this; }
    using c_scene_object::set_size;
    // The transform, and the body with it.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // Places the object and makes its body from the type's row: size x scale, mass x scale
    // cubed, a drill rod's length and mass times its segments. The scale is made sane
    // (movable_sane_scale) and the segments clamped to 1..movable_drill_segments_max first.
    void construct(c_object_record* record, std::uint32_t id, vx_physics_scene& physics,
                   const vx_vec3d& position, std::int32_t type, float scale, std::uint32_t segments,
                   bool is_client = false, std::uint32_t seasonal_flags = 0);
    // Type, mesh name, size, mass and loot flag from the type table; the body is not rebuilt.
    void set_type(std::int32_t type, std::uint32_t seasonal_flags = 0);
    // `size` = scale x the given size; the body is rebuilt with the given size and the same
    // mass. A component that is not finite or not above 0 changes nothing.
    void set_size(vx_physics_scene& physics, const vx_vec3& new_size);
    void get_size(float& x, float& y, float& z) const override
    {
        x = size.x;
        y = size.y;
        z = size.z;
    }
    // True for every type but the drill rod; for it, when the point (in the object's frame) lies
    // beyond its length less a quarter metre at each end.
    // While a character or creature holds it (the carrying state below).
    [[nodiscard]] bool held() const { return is_carried != 0; }
    [[nodiscard]] bool drill_rod_outside(const vx_vec3& point) const;
    // The water step: drag, lift, damping and splashes.
    void tick(vx_physics_scene& physics, const movable_water_context& water);
    // The body's transform and velocities back into the object after a physics step; a
    // transform or velocity that is not finite puts the body back at the last finite transform,
    // stopped (one rate-limited line). False then.
    bool take_body_state(vx_physics_scene& physics, rate_limited_log* log);
    // Queues the body's destroy and forgets it.
    void destroy_physics(vx_physics_scene& physics);

    vx_physics_scene_object_box* box_body = nullptr;
    vx_physics_scene_object_cylinder* cylinder_body = nullptr;
    // Whichever of the two exists.
    vx_physics_scene_object* body = nullptr;
    c_object_record* record = nullptr;
    std::uint32_t object_id = 0;
    movable_physics_user physics_user;
    transform_track<> track;
    float scale = 1.0f;
    vx_vec3 size;
    float mass = 0.0f;
    bool is_loot = false;
    e_movable_object_type type = movable_object_type_crate;
    vx_string mesh_name;
    std::uint32_t segment_count = 0;
    // ---- carried and held
    c_scene_object_character* holder_character = nullptr;
    c_scene_object* holder_creature = nullptr;
    std::uint8_t is_carried = 0;
    // Where it is held, in its own frame.
    vx_vec3 grab_point;
    // ---- stuck to a vehicle body or to another record's live object
    vx_physics_constraint* attach_constraint = nullptr;
    vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>* attached_vehicle = nullptr;
    std::int32_t attached_body_id = -1;
    c_object_record* attached_record = nullptr;
    // ---- a drill rod's hold, and the copy the authority keeps after each physics step
    movable_drill_attachment drill_attachment;
    movable_drill_attachment drill_attachment_copy;
    // ---- water step
    std::uint32_t dry_ticks = 0;
    // Splashes made (tests and statistics).
    std::uint32_t splashes = 0;
    // The last impulse the water step queued (zero when none).
    vx_vec3 last_water_impulse;

private:
    void make_body(vx_physics_scene& physics, const vx_vec3& shape_size);
    bool m_is_client = false;
};
