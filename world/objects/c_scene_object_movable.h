#pragma once
// c_scene_object_movable: a movable object of the world (crates, bombs, drill rods and the other
// loose props) as a live object: one box body sized by its kind and scale, with what carrying,
// holding and sticking need to know of it. Until the movable kind table exists, a small table
// gives the default size and density, the bomb's and the drill rod's.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/transform_track.h"

#include <cstdint>

class c_object_record;
class c_scene_vehicle_body;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object_box;

// Movable kinds the table knows by name.
inline constexpr std::int32_t movable_kind_bomb = 99;
inline constexpr std::int32_t movable_kind_drill_rod = 163;

// Box size of the kind at scale 1, metres.
[[nodiscard]] vx_vec3 movable_kind_base_size(std::int32_t kind);
// Mass per cubed scale, kilograms.
[[nodiscard]] float movable_kind_density(std::int32_t kind);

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
    c_scene_object_movable() = default;
    ~c_scene_object_movable() override = default;

    c_scene_object_movable* as_movable() override { return this; }
    using c_scene_object::set_size;
    // The transform, and the body with it.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // Places the object and makes its box body: base size x scale, density x scale cubed. A
    // scale that is not finite and above 0 counts as 1.
    void construct(c_object_record* record, std::uint32_t id, vx_physics_scene& physics,
                   const vx_vec3d& position, std::int32_t kind, float scale, float value);
    // A new box of that size and the same mass; a size that is not finite and above 0 changes
    // nothing.
    void set_size(vx_physics_scene& physics, const vx_vec3& new_size);
    // Per tick; nothing yet.
    void tick(vx_physics_scene& physics);
    // Queues the body's destroy and forgets it.
    void destroy_physics(vx_physics_scene& physics);

    std::uint32_t object_id = 0;
    c_object_record* record = nullptr;
    std::int32_t kind = 0;
    float scale = 1.0f;
    // The kind's own value (charge, contents), as the record gives it.
    float value = 0.0f;
    vx_vec3 size;
    float mass = 0.0f;
    vx_physics_scene_object_box* body = nullptr;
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
    std::uint32_t segment_count = 0;
    transform_track<> track;

private:
    void make_body(vx_physics_scene& physics);
};
