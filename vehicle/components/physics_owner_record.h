#pragma once
// physics_owner_record: what a vehicle's physics objects carry as their user data. Every owner
// record of the world starts with its kind; contacts and ray hits lead back through it to the
// vehicle, the body and, for a component's own object, the component.

#include <cstdint>

class c_scene_vehicle_component_base;
class c_scene_vehicle_component_seat;
class c_object_record;

struct physics_owner_record
{
    static constexpr std::int32_t kind_vehicle_body = 1;
    static constexpr std::int32_t kind_character = 2;

    // 1 (a vehicle body) once the body is in the scene.
    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // Null for the body's own objects.
    c_scene_vehicle_component_base* component = nullptr;
};

// What a character's physics objects carry as their user data: the kind (2), the character's
// record and the character's seat reference, which holds a seat while the character sits.
struct physics_character_owner
{
    static constexpr std::int32_t kind_character = 2;

    std::int32_t kind = 0;
    c_object_record* owner = nullptr;
    // Null for records that do not follow a character's seat.
    c_scene_vehicle_component_seat* const* seat = nullptr;
};
