#pragma once
// sensor_contacts: how vehicle sensors find physics objects. A view volume of five planes, the
// ranged gathering of the radar (range, signal scaled by it, owner kinds 3, 5, 7 and 11 passed
// over), the gathering of the logic sensor (no range, kinds 3 and 5 passed over), the exchange of
// two radar contacts and the radar signature each kind of object gets.
//
// An object's owner record (its user data) starts with its kind. A kind-1 record is a vehicle
// body's (physics_owner_record): the own vehicle's bodies are passed over unless the own id is 0.
// A kind-2 record is a character's (physics_character_owner): a seated character is passed over.
// An object at the sensor's own point is never a contact (its signal would be infinite).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_list.h"

#include <array>
#include <cstdint>

class vx_physics_scene_object;

// Inside when normal . p > distance (in double precision); a point on the plane is outside.
struct sensor_plane
{
    double distance = 0.0;
    vx_vec3 normal;

    [[nodiscard]] bool keeps(const vx_vec3d& point) const
    {
        const double side = static_cast<double>(normal.x) * point.x +
                            static_cast<double>(normal.y) * point.y + static_cast<double>(normal.z) * point.z;
        return side > distance;
    }
};

struct sensor_view_volume
{
    std::array<sensor_plane, 5> planes;

    // Inside all five; the planes are tested in order, so the one that rejects most goes first.
    [[nodiscard]] bool contains(const vx_vec3d& point) const
    {
        for (const sensor_plane& plane : planes)
        {
            if (!plane.keeps(point))
                return false;
        }
        return true;
    }
};

// A radar return; the fields after `signal` are the radar's to fill.
struct sensor_radar_contact
{
    // Null for a point return.
    const vx_physics_scene_object* object = nullptr;
    vx_vec3d position;
    float signal = 0.0f;
    vx_vec3 direction;
    float distance = 0.0f;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float age = 0.0f;
};

// A logic sensor's contact.
struct sensor_contact
{
    const vx_physics_scene_object* object = nullptr;
    vx_vec3d position;
    float signal = 0.0f;
};

// The owner kinds the gatherings read.
inline constexpr std::int32_t sensor_owner_vehicle_body = 1;
inline constexpr std::int32_t sensor_owner_character = 2;
inline constexpr std::int32_t sensor_owner_creature = 4;

// What radar and sonar see of an object of the owner kind: a vehicle body its block count, a
// character or a creature 1, anything else 0 (invisible). Inline: the character and creature code
// sets it without linking the components.
[[nodiscard]] inline float sensor_radar_signature(std::int32_t owner_kind, std::uint32_t block_count)
{
    if (owner_kind == sensor_owner_vehicle_body)
        return static_cast<float>(block_count);
    if (owner_kind == sensor_owner_character || owner_kind == sensor_owner_creature)
        return 1.0f;
    return 0.0f;
}

// The kind of the object's owner record, or 0 without one.
[[nodiscard]] std::int32_t sensor_owner_kind(const vx_physics_scene_object& object);
// The vehicle id of a kind-1 owner record, or 0.
[[nodiscard]] std::uint32_t sensor_owner_vehicle_id(const vx_physics_scene_object& object);

// Whether the object is a character's sitting in a seat.
[[nodiscard]] bool sensor_seated_character(const vx_physics_scene_object& object);

// One object of the radar's gathering: appended to `out` when it is seen (signal above 0.025).
void sensor_consider_ranged(const vx_physics_scene_object& object, const sensor_view_volume& volume,
                            const vx_vec3d& sensor, float range, vx_ring_array<sensor_radar_contact>& out,
                            std::uint32_t own_vehicle_id);
// One object of the logic sensor's gathering: appended when its signal is above 0.25.
void sensor_consider(const vx_physics_scene_object& object, const sensor_view_volume& volume,
                     const vx_vec3d& sensor, vx_ring_array<sensor_contact>& out,
                     std::uint32_t own_vehicle_id);

// Most objects lie outside the volume, nearly all of them behind its first two planes: they are
// turned away here on their place alone, which is fetched a few objects ahead (the objects lie
// apart in memory).
template <typename T>
void sensor_gather_contacts_ranged(const vx_physics_list<T>& objects, const sensor_view_volume& volume,
                                   const vx_vec3d& sensor, float range,
                                   vx_ring_array<sensor_radar_contact>& out, std::uint32_t own_vehicle_id)
{
    constexpr std::uint32_t ahead = 8;
    const std::uint32_t count = objects.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i + ahead < count)
            __builtin_prefetch(&objects.at(i + ahead)->get_transform().m[12]);
        const T& object = *objects.at(i);
        const vx_vec3d position = object.get_transform().translation();
        if (volume.planes[0].keeps(position) && volume.planes[1].keeps(position))
            sensor_consider_ranged(object, volume, sensor, range, out, own_vehicle_id);
    }
}

template <typename T>
void sensor_gather_contacts(const vx_physics_list<T>& objects, const sensor_view_volume& volume,
                            const vx_vec3d& sensor, vx_ring_array<sensor_contact>& out,
                            std::uint32_t own_vehicle_id)
{
    for (std::uint32_t i = 0; i < objects.size(); ++i)
        sensor_consider(*objects.at(i), volume, sensor, out, own_vehicle_id);
}

void sensor_contact_swap(sensor_radar_contact& a, sensor_radar_contact& b) noexcept;

// The bearing of the unit direction in a sensor's frame, in turns: 0 straight ahead, positive to
// one side, angle from (right . d, forward . d) to (0, 1) over -2 pi; 0 for a
// direction along the up axis.
[[nodiscard]] float sensor_azimuth(const vx_vec3d& direction, const vx_vec3d& right, const vx_vec3d& forward);
// 0.25 - acos(up . d) / 2 pi (the cosine clamped to -1..1), in turns.
[[nodiscard]] float sensor_elevation(const vx_vec3d& direction, const vx_vec3d& up);
// The object's world box: its local bounds through its transform.
struct sensor_box
{
    vx_vec3d min;
    vx_vec3d max;
};
[[nodiscard]] sensor_box sensor_world_box(const vx_physics_scene_object& object);
