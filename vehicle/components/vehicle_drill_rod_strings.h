#pragma once
// vehicle_drill_rod_strings: how an oil rig reaches the world's drill-rod strings and oil. A
// string is the part of the world's drill-rod record that rigs read and link to (its ends, length,
// live body, held flag, attachment entries and two holder slots); the world's record derives from
// it and the world lists them behind `vehicle_drill_rod_strings`. A string that goes lets go of
// every rig still linked to it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/xml_library.h"

#include <array>
#include <cstdint>

class vx_archive;
class vx_physics_scene_object;
class c_scene_vehicle_component_oil_rig;

// One tie of a string to a vehicle's component ("vehicle_constraints"/"c").
struct drill_rod_vehicle_constraint
{
    vx_vec3i voxel_position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    bool invert_alignment = false;
    bool storage_constraint = false;
    // The linked component (not saved); null until a rig links again after a load.
    c_scene_vehicle_component_oil_rig* component = nullptr;

    void serialise(vx_archive& archive, vx_xml_node* node);
};

class vehicle_drill_rod_string
{
public:
    // The most segments a string keeps; more read as this.
    static constexpr std::uint32_t segment_limit = 4096;
    // The most attachment entries a string keeps; a read stops there and a link beyond is refused.
    static constexpr std::uint32_t constraint_limit = 256;
    // One segment's length in metres.
    static constexpr double segment_length = 10.0;

    vehicle_drill_rod_string() = default;
    // Lets go of every rig still linked (holders and entries).
    ~vehicle_drill_rod_string();
    // Copies carry the saved fields and entries, never a link to a rig.
    vehicle_drill_rod_string(const vehicle_drill_rod_string& other);
    vehicle_drill_rod_string& operator=(const vehicle_drill_rod_string& other);
    vehicle_drill_rod_string(vehicle_drill_rod_string&& other) noexcept;
    vehicle_drill_rod_string& operator=(vehicle_drill_rod_string&& other) noexcept;

    [[nodiscard]] vx_vec3d middle() const { return (lower_end + upper_end) * 0.5; }
    // Half the string's length: 5 x segments.
    [[nodiscard]] double half_length() const { return 0.5 * segment_length * segments; }
    // The entry of the component's place, or null.
    [[nodiscard]] drill_rod_vehicle_constraint* find_entry(std::uint32_t vehicle_id, std::uint32_t body_id,
                                                           const vx_vec3i& voxel);

    // The record's object id (-1 until a record takes the entry).
    std::uint32_t pseudo_id = 0xffffffffu;
    bool removed = false;
    // Copied each tick from the live rod's carried flag.
    bool is_carried = false;
    // The ends in the world ("p1", "p2"): the transform applied to (0, 0, -+5 x segments).
    vx_vec3d lower_end;
    vx_vec3d upper_end;
    std::int32_t segments = 1;
    vx_ring_array<drill_rod_vehicle_constraint> vehicle_constraints;
    // The live rod's body; null while the record is stored.
    vx_physics_scene_object* body = nullptr;
    // The swivel and the well head that hold the string (not saved).
    std::array<c_scene_vehicle_component_oil_rig*, 2> holders{};
};

// An oil deposit as a well head draws on it: its amount (lowered in place) and its capacity.
struct vehicle_oil_deposit
{
    float* amount = nullptr;
    float capacity = 0.0f;

    explicit operator bool() const { return amount != nullptr; }
};

class vehicle_drill_rod_strings
{
public:
    virtual ~vehicle_drill_rod_strings() = default;
    // Empties `out`, then appends every string whose middle lies within 5 x its segments + `slack`
    // metres of the point.
    virtual void gather(const vx_vec3d& point, double slack,
                        vx_ring_array<vehicle_drill_rod_string*>& out) = 0;
    // Every string, in the world's order.
    [[nodiscard]] virtual std::uint32_t string_count() const = 0;
    [[nodiscard]] virtual vehicle_drill_rod_string* string_at(std::uint32_t index) = 0;
    // The deposit holding the most oil whose sphere holds the point; empty for none.
    [[nodiscard]] virtual vehicle_oil_deposit find_oil_deposit(const vx_vec3d& /*point*/) { return {}; }
};
