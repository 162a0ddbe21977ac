#pragma once
// c_scene_vehicle_component_door_manual: the hinged door players open and close (type 50). Its
// leaf swings on a hinge about the component's local x; `is_open` is what the players set, and
// the logic input locks it: a locked door can still be closed but not opened.
//
// Record, after the extended base's keys:
//   run-time  child "input_bool"; attributes "is_on", "is_open"
//   physics   child "door_physics", only with a leaf

#include "vehicle/components/c_scene_vehicle_component_door.h"

class c_scene_vehicle_component_door_manual : public c_scene_vehicle_component_door
{
public:
    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::door_manual};
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The hinged leaf.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    [[nodiscard]] bool can_interact() const override;
    // The interaction label: " Open" / " Close" (or the custom name), " [Locked]" at detail 1
    // while locked, the info lines above detail 1.
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;

    // The hinge angle over a quarter turn; 0 without a hinge.
    [[nodiscard]] float hinged_open_fraction() const;

    vx_physics_constraint* hinge = nullptr;
    vx_vec3d world_centre;
    bool is_open = false;
};

static_assert(component_types_nest<c_scene_vehicle_component_door_manual, c_scene_vehicle_component_door>);

inline c_scene_vehicle_component_door_manual* c_scene_vehicle_component_base::as_door_manual()
{
    return component_cast<c_scene_vehicle_component_door_manual>(this);
}

// The label both manual doors show (`is_open`, the lock `is_on`).
[[nodiscard]] vx_string manual_door_label(const c_scene_vehicle_component_dynamic_base& door, bool is_open,
                                          bool is_on, std::int32_t detail,
                                          const vehicle_game_settings& settings);
// Whether a player may flip the door: it is not locked, or it is open (closing is always allowed).
[[nodiscard]] constexpr bool manual_door_may_toggle(bool is_open, bool is_on)
{
    return !is_on || is_open;
}
