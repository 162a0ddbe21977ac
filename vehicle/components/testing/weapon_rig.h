#pragma once
// weapon_rig: weapon pieces on hand-made definitions for tests and benchmarks, each with the
// couplings its kind binds, and joined coupling to coupling as a body's coupling pass joins them.
// The rig owns the definitions and the pieces; the definitions outlive the pieces.

#include "vehicle/components/c_scene_vehicle_component_weapon.h"

#include <deque>
#include <memory>
#include <vector>

class weapon_rig
{
public:
    // A definition of the kind and class with one on/off input, the couplings of the kind (the
    // belt type's for feed pieces) and the capacity.
    c_component_definition& define(e_weapon_type kind, std::int32_t weapon_class, std::uint32_t capacity = 0,
                                   e_weapon_belt_type belt_type = e_weapon_belt_type::belt_link);
    // A piece of the definition at the voxel, its ports and couplings bound.
    c_scene_vehicle_component_weapon& place(c_component_definition& definition, const vx_vec3i& voxel = {});
    c_scene_vehicle_component_weapon& make(e_weapon_type kind, std::int32_t weapon_class,
                                           std::uint32_t capacity = 0,
                                           e_weapon_belt_type belt_type = e_weapon_belt_type::belt_link);

    // Joins two coupling entries of two pieces both ways.
    static void join(c_scene_vehicle_component_weapon& a, vehicle_component_coupling& at_a,
                     c_scene_vehicle_component_weapon& b, vehicle_component_coupling& at_b);
    // Joins `from`'s outlet ("b", "out", "b1") to `to`'s inlet ("a", "in").
    static void chain(c_scene_vehicle_component_weapon& from, c_scene_vehicle_component_weapon& to);

    // The guards' end of tick on every piece.
    void end_tick();

    [[nodiscard]] std::size_t size() const { return m_pieces.size(); }

private:
    std::deque<c_component_definition> m_definitions;
    std::vector<std::unique_ptr<c_scene_vehicle_component_weapon>> m_pieces;
};
