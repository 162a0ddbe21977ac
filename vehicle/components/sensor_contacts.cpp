/*
 * Each physics object runs through a chain of tests (view volume, signature, owner record,
 * distance, signal) and is appended to the caller's array only if it passes them all. The owner
 * helpers read the object's user data, whose leading kind tells which record type it may be cast
 * to. Azimuth and elevation turn a direction into fractions of a turn, and the world box encloses
 * an object's transformed bounds; these work apart from the gathering.
 */
#include "vehicle/components/sensor_contacts.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/physics_owner_record.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{

// Why an object is passed over, by its owner record. `ranged`: the radar's kinds.
bool sensor_owner_excluded(const vx_physics_scene_object& object, std::uint32_t own_vehicle_id, bool ranged)
{
    const void* owner = object.user_data.load();
    if (owner == nullptr)
        return false;
    // The kind is the first member of an owner record, so it can be read before the record's type
    // is known.
    const std::int32_t kind = *static_cast<const std::int32_t*>(owner);
    if (kind == 3 || kind == 5)
        return true;
    if (ranged && (kind == 7 || kind == 11))
        return true;
    // An own id of 0 matches no vehicle here, so every vehicle body stays eligible.
    if (kind == sensor_owner_vehicle_body)
        return own_vehicle_id != 0 &&
               static_cast<const physics_owner_record*>(owner)->vehicle_id == own_vehicle_id;
    return kind == sensor_owner_character && sensor_seated_character(object);
}

// The distance to the sensor when the object may be a contact; 0 when it is at the sensor.
double sensor_distance_to(const vx_physics_scene_object& object, const vx_vec3d& sensor)
{
    const vx_vec3d d = object.get_transform().translation() - sensor;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

std::int32_t sensor_owner_kind(const vx_physics_scene_object& object)
{
    const void* owner = object.user_data.load();
    return owner != nullptr ? *static_cast<const std::int32_t*>(owner) : 0;
}

std::uint32_t sensor_owner_vehicle_id(const vx_physics_scene_object& object)
{
    // The kind has to be settled before the cast below, because other kinds point to records of
    // another layout.
    if (sensor_owner_kind(object) != sensor_owner_vehicle_body)
        return 0;
    return static_cast<const physics_owner_record*>(object.user_data.load())->vehicle_id;
}

bool sensor_seated_character(const vx_physics_scene_object& object)
{
    if (sensor_owner_kind(object) != sensor_owner_character)
        return false;
    const auto* character = static_cast<const physics_character_owner*>(object.user_data.load());
    // `seat` points at the character's own seat reference, so this reads the current state. The
    // outer null means the record follows no seat, the inner one that the character is not
    // sitting.
    return character->seat != nullptr && *character->seat != nullptr;
}

void sensor_consider_ranged(const vx_physics_scene_object& object, const sensor_view_volume& volume,
                            const vx_vec3d& sensor, float range, vx_ring_array<sensor_radar_contact>& out,
                            std::uint32_t own_vehicle_id)
{
    // The place first: most objects lie outside the volume, and the signature sits on another
    // cache line of the object.
    const vx_vec3d position = object.get_transform().translation();
    if (!volume.contains(position))
        return;
    const float size = object.radar_signature;
    if (!(size > 0.0f))
        return;
    const vx_vec3d d = position - sensor;
    const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Comparing squares puts off the square root until the cheaper tests have passed; an object
    // exactly at the range is still accepted.
    if (squared > static_cast<double>(range) * range)
        return;
    if (sensor_owner_excluded(object, own_vehicle_id, true))
        return;
    const double distance = std::sqrt(squared);
    if (!(distance > 0.0))
        return;
    // The signal grows with the range setting: size 100 at distance 2000 gives 0.05 for range
    // 10000 and is kept, but 0.02 for range 4000 and is dropped.
    const double signal = static_cast<double>(range) / 10000.0 * size / distance;
    if (signal > 0.025 && std::isfinite(signal))
    {
        sensor_radar_contact& contact = out.emplace_back();
        // Resets the new element first, so the fields not filled here hold their defaults.
        contact = {};
        contact.object = &object;
        contact.position = position;
        contact.signal = static_cast<float>(signal);
    }
}

void sensor_consider(const vx_physics_scene_object& object, const sensor_view_volume& volume,
                     const vx_vec3d& sensor, vx_ring_array<sensor_contact>& out, std::uint32_t own_vehicle_id)
{
    const vx_vec3d position = object.get_transform().translation();
    if (!volume.contains(position))
        return;
    const float size = object.radar_signature;
    if (!(size > 0.0f) || sensor_owner_excluded(object, own_vehicle_id, false))
        return;
    const double distance = sensor_distance_to(object, sensor);
    if (!(distance > 0.0))
        return;
    // No range enters here: size 1 is noticed closer than 4 units, size 100 closer than 400.
    const double signal = size / distance;
    if (signal > 0.25 && std::isfinite(signal))
        out.push_back(sensor_contact{&object, position, static_cast<float>(signal)});
}

void sensor_contact_swap(sensor_radar_contact& a, sensor_radar_contact& b) noexcept
{
    std::swap(a, b);
}

float sensor_azimuth(const vx_vec3d& direction, const vx_vec3d& right, const vx_vec3d& forward)
{
    const double a = right.dot(direction);
    const double b = forward.dot(direction);
    // Only the part of the direction in the right-forward plane counts; dividing by its length
    // gives `flat` unit length.
    const double length = std::sqrt(a * a + b * b);
    if (!(length > 0.0) || !std::isfinite(length))
        return 0.0f;
    const vx_vec2 flat{static_cast<float>(a / length), static_cast<float>(b / length)};
    const float angle = vx_vec2_signed_angle(flat, {0.0f, 1.0f});
    return std::isfinite(angle) ? static_cast<float>(angle / (-2.0 * std::numbers::pi)) : 0.0f;
}

float sensor_elevation(const vx_vec3d& direction, const vx_vec3d& up)
{
    const double c = up.dot(direction);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives
    // not-a-number. A cosine that is not finite counts as 0, which reads as level.
    const double clamped = std::isfinite(c) ? std::clamp(c, -1.0, 1.0) : 0.0;
    // Straight up gives 0.25, level 0 and straight down -0.25.
    return static_cast<float>(0.25 - std::acos(clamped) / (2.0 * std::numbers::pi));
}

sensor_box sensor_world_box(const vx_physics_scene_object& object)
{
    const vx_mat4d& t = object.get_transform();
    const vx_vec3d lo = object.local_aabb_min;
    const vx_vec3d hi = object.local_aabb_max;
    // Both corners start at the object's origin, so the box includes that point even when the
    // local bounds do not.
    sensor_box box{t.translation(), t.translation()};
    // The three low bits of `corner` pick low or high per axis: 5 (binary 101) takes hi.x, lo.y,
    // hi.z. All eight are needed, as rotation can make any corner the extreme one.
    for (int corner = 0; corner < 8; ++corner)
    {
        const vx_vec3d local{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                             (corner & 4) != 0 ? hi.z : lo.z};
        const vx_vec3d world{t.m[0] * local.x + t.m[4] * local.y + t.m[8] * local.z + t.m[12],
                             t.m[1] * local.x + t.m[5] * local.y + t.m[9] * local.z + t.m[13],
                             t.m[2] * local.x + t.m[6] * local.y + t.m[10] * local.z + t.m[14]};
        box.min = {std::min(box.min.x, world.x), std::min(box.min.y, world.y), std::min(box.min.z, world.z)};
        box.max = {std::max(box.max.x, world.x), std::max(box.max.y, world.y), std::max(box.max.z, world.z)};
    }
    return box;
}
