#pragma once
// Body mass balancing: the bodies joined through multibody parts (not winches) form a group; the
// light bodies and separately simulated parts of a group are raised toward the heaviest (body
// floor g / 40, part floor g / 120) while the group keeps its total mass. Also the vehicle's
// centre of mass.
//
// Masses from definitions are made safe: a non-finite or negative mass counts as 0, so no NaN
// leaves the balancing.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <unordered_set>

class c_vehicle_record;
class c_scene_vehicle_body;

// A group's scratch record: its bodies (each once) and its separately simulated parts as
// {separate mass, mass ratio} pointers into the components.
class vehicle_mass_group
{
public:
    struct part
    {
        float* mass = nullptr;
        float* ratio = nullptr;
    };

    explicit vehicle_mass_group(const c_vehicle_record& vehicle_) : vehicle(&vehicle_) {}

    // Adds the body unless it is in the group, with every body reachable from it through
    // multibody partners (depth first, without recursion). A partner in a body of another vehicle
    // adds nothing.
    void add_body(c_scene_vehicle_body& body);

    vx_ring_array<c_scene_vehicle_body*> bodies;
    vx_ring_array<part> parts;

private:
    // The body's parts; appends the body's partner bodies to `next` in component order.
    void collect(c_scene_vehicle_body& body, vx_ring_array<c_scene_vehicle_body*>& next);

    const c_vehicle_record* vehicle;
    std::unordered_set<const c_scene_vehicle_body*> m_members;
};

void balance_body_masses(c_vehicle_record& vehicle);
// Balances, then gives the mass-weighted centre of the bodies (each body's own component mass) in
// world space; the vehicle's position when there is no mass.
[[nodiscard]] vx_vec3d compute_centre_of_mass(c_vehicle_record& vehicle);
