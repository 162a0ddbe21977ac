/*
 * Gives a movable prop its size, mass and physics body, and makes that body react to water.
 * construct sets the transform, scale and segment count, lets set_type derive size and mass from
 * them, then has make_body build a box, or a cylinder for a drill rod. tick reads the body's
 * velocity and applies drag, lift and damping, while take_body_state copies the simulated pose
 * back into transform. That stored transform is also the fallback when the body's numbers stop
 * being finite.
 */
#include "world/objects/c_scene_object_movable.h"

#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Collision group of props; a drill rod on a client is kinematic in a group of its own.
constexpr std::int32_t movable_group = 33;
constexpr std::int32_t drill_rod_client_group = 161;
constexpr std::int32_t all_bits = -1;
// The small flare does not collide with groups 32 and 256.
constexpr std::int32_t small_flare_mask = ~(32 | 256);
// Below this on any axis a body gets continuous collision (motion threshold 0.08, set by the scene).
constexpr float ccd_size = 0.25f;
// The water step.
constexpr float drag_per_kilogram = 0.2f;
constexpr float lift_per_kilogram = 0.3f;
constexpr float impulse_ticks = 60.0f;
// Compared with a squared length, so the drag vector must be longer than about 0.0032 to count.
constexpr float impulse_threshold_squared = 0.00001f;
constexpr float half_height_floor = 0.01f;
constexpr float splash_speed = 2.0f;
constexpr float angular_damping_dry = 0.05f;
constexpr float angular_damping_wet = 0.8f;

bool is_positive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite_transform(const vx_mat4d& m)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m[i]))
            return false;
    }
    return true;
}

// Zero segments become one, so a rod cannot end up with zero length and mass.
std::uint32_t sane_segments(std::uint32_t segments)
{
    return std::clamp<std::uint32_t>(segments, 1u, movable_drill_segments_max);
}

} // namespace

// Zero, negative, infinite and NaN scales become 1; larger ones are cut to movable_scale_max.
float movable_sane_scale(float scale)
{
    if (!is_positive(scale))
        return 1.0f;
    return std::min(scale, movable_scale_max);
}

void c_scene_object_movable::construct(c_object_record* owner, std::uint32_t id_, vx_physics_scene& physics,
                                       const vx_vec3d& position, std::int32_t type_, float scale_,
                                       std::uint32_t segments, bool is_client, std::uint32_t seasonal_flags)
{
    transform.set_identity();
    transform.set_translation(position);
    transform_previous = transform;
    record = owner;
    object_id = id_;
    scale = movable_sane_scale(scale_);
    segment_count = sane_segments(segments);
    is_carried = 0;
    attached_body_id = -1;
    transform_track_init(track);
    track.transform = transform;
    m_is_client = is_client;
    // Needs scale and segment_count set above, and must come before make_body, which uses the
    // type, size and mass it fills in.
    set_type(type_, seasonal_flags);
    physics_user.kind = 3;
    physics_user.owner = record;
    make_body(physics, size);
}

// Updates the description of the prop and leaves an existing body untouched; a new shape takes
// effect when make_body runs.
void c_scene_object_movable::set_type(std::int32_t type_, std::uint32_t seasonal_flags)
{
    type = static_cast<e_movable_object_type>(type_);
    char path[128];
    movable_type_mesh_path(type_, seasonal_flags, path, sizeof(path));
    mesh_name = vx_string(path);
    const movable_object_type_row row = movable_type_row(type_);
    size = row.size * scale;
    // Mass follows volume: a scale of 2 doubles each side and makes the mass eight times as large.
    mass = row.mass * scale * scale * scale;
    is_loot = is_loot_type(type_);
    if (type == movable_object_type_drill_rod)
    {
        const std::uint32_t segments = sane_segments(segment_count);
        // Segments lie end to end along z, so three of them triple the length and the mass but not
        // the thickness.
        size.z *= static_cast<float>(segments);
        mass *= static_cast<float>(segments);
    }
}

void c_scene_object_movable::make_body(vx_physics_scene& physics, const vx_vec3& shape_size)
{
    // The old body goes first, so at most one of box_body and cylinder_body is set; body is an
    // alias for whichever it is.
    destroy_physics(physics);
    const bool rod = type == movable_object_type_drill_rod;
    std::int32_t group = movable_group;
    std::int32_t mask = all_bits;
    if (type == movable_object_type_small_flare)
        mask = small_flare_mask;
    else if (rod && m_is_client)
        group = drill_rod_client_group;
    if (rod)
    {
        // The cylinder takes its full length along z and a radius of half the thinner side, while
        // the box below takes half extents.
        const float radius = std::min(shape_size.x, shape_size.y) * 0.5f;
        cylinder_body = physics.create_cylinder(transform.translation(), shape_size.z, radius, mass, group,
                                                mask, m_is_client, physics_axis_z);
        body = cylinder_body;
    }
    else
    {
        box_body =
            physics.create_box(transform.translation(), shape_size * 0.5f, mass, group, mask, false, false);
        body = box_body;
    }
    // Creation was given the translation alone; this adds the rotation.
    physics.set_transform(body, transform);
    if (rod && m_is_client)
        physics.set_transform_kinematic(body, transform);
    if (size.x < ccd_size || size.y < ccd_size || size.z < ccd_size)
        physics.set_ccd(body, size.length() + 0.1f);
}

void c_scene_object_movable::set_size(vx_physics_scene& physics, const vx_vec3& new_size)
{
    if (!is_positive(new_size.x) || !is_positive(new_size.y) || !is_positive(new_size.z))
        return;
    size = new_size * scale;
    make_body(physics, new_size);
}

bool c_scene_object_movable::drill_rod_outside(const vx_vec3& point) const
{
    if (type != movable_object_type_drill_rod)
        return true;
    // Measured along z from the middle, with 5 per segment each way and a 0.25 margin at the ends.
    // Two segments give a half length of 10, so a z of 9.8 is outside and 9.7 is not. Other types
    // always count as outside.
    const float half = 5.0f * static_cast<float>(segment_count);
    return point.z < 0.25f - half || point.z > half - 0.25f;
}

void c_scene_object_movable::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    transform.set_translation(position);
    // The body receives the whole transform, so its rotation matches the stored one as well.
    if (body != nullptr)
        physics.set_transform(body, transform);
}

void c_scene_object_movable::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    transform.set_rotation(rotation);
    if (body != nullptr)
        physics.set_transform(body, transform);
}

void c_scene_object_movable::tick(vx_physics_scene& physics, const movable_water_context& water)
{
    // Done before the body check, so a root without a body still carries its children.
    if (parent == nullptr)
        update_children(physics);
    if (body == nullptr)
        return;
    const vx_vec3 v = body->linear_velocity;
    const vx_vec3d p = transform.translation();
    // A NaN would pass through the clamp and the products below, so the water step is skipped.
    if (!finite3(v) || !finite_transform(transform))
        return;
    double surface = 0.0;
    vx_vec3 w;
    // Flood water reported by the vehicles takes precedence; the ocean is sampled when there is
    // none.
    if (water.vehicles == nullptr || !water.vehicles->flooded_at(p, surface, w))
    {
        const ocean_surface_sample sample = ocean_get_surface(water.ocean, p);
        surface = sample.point.y;
        w = sample.water_velocity;
    }
    if (!std::isfinite(surface) || !finite3(w))
        return;
    const float h = std::max(std::min({size.x, size.y, size.z}) * 0.5f, half_height_floor);
    // Submerged share, from 0 with the centre h above the surface to 1 with it h below. With h 0.5
    // and the centre 0.25 above, (0.25 - 0.5) / -1 gives 0.25. The floor on h prevents a division
    // by zero.
    const float s = std::clamp(static_cast<float>(((p.y - surface) - h) / (-2.0 * h)), 0.0f, 1.0f);
    const float k = drag_per_kilogram * mass;
    // Drag towards the water's velocity. For mass 10, half submerged and a speed difference of 2,
    // k is 2 and the drag is 2.
    const vx_vec3 d = (w - v) * (s * k);
    last_water_impulse = {};
    if (water.authority && d.dot(d) > impulse_threshold_squared)
    {
        const float f = dynamic_object_buoyancy(type);
        // Lift acts on y alone and grows with mass, submerged share and the type's buoyancy. Mass
        // 10, fully under, with a factor of 1 adds 3 before the multiplication by impulse_ticks.
        last_water_impulse = vx_vec3(d.x, d.y + lift_per_kilogram * mass * s * f, d.z) * impulse_ticks;
        if (finite3(last_water_impulse))
            physics.apply_impulse(body, last_water_impulse, {}, true);
    }
    const float rise = w.y - v.y;
    // rise is positive when the body falls faster than the water does. In still water a fall at 5
    // gives 5 and spawns the effect with 3. The dry_ticks condition keeps a bobbing prop from
    // splashing at every dip.
    if (s > 0.0f && rise > splash_speed && dry_ticks > splash_dry_ticks)
    {
        ++splashes;
        if (water.water_effects != nullptr)
            water.water_effects->spawn(nullptr, p, rise - splash_speed).reset();
    }
    physics.set_damping(body, 0.0f, angular_damping_dry + angular_damping_wet * s);
    // Updated last, because the splash test needs the length of the dry spell before this contact.
    dry_ticks = s > 0.0f ? 0 : dry_ticks + 1;
}

// Returns false only when the body had to be reset. A missing body counts as success and leaves
// transform alone.
bool c_scene_object_movable::take_body_state(vx_physics_scene& physics, rate_limited_log* log)
{
    if (body == nullptr)
        return true;
    if (finite_transform(body->transform) && finite3(body->linear_velocity) &&
        finite3(body->angular_velocity))
    {
        transform = body->transform;
        return true;
    }
    // transform was not overwritten, so it still holds the last accepted pose. The velocities are
    // zeroed too, or a non-finite one would spoil the pose again at the next step.
    physics.set_transform(body, transform);
    physics.set_linear_velocity(body, {});
    physics.set_angular_velocity(body, {});
    if (log != nullptr)
        log->write("movable_not_finite", "[WARNING] object " + std::to_string(object_id) +
                                             ": its body is not finite; put back and stopped");
    return false;
}

// Destroys through the typed pointers, since body merely repeats one of them. Clearing all three
// lets make_body call this when no body exists.
void c_scene_object_movable::destroy_physics(vx_physics_scene& physics)
{
    if (box_body != nullptr)
        physics.destroy_box(box_body);
    if (cylinder_body != nullptr)
        physics.destroy_cylinder(cylinder_body);
    box_body = nullptr;
    cylinder_body = nullptr;
    body = nullptr;
}
