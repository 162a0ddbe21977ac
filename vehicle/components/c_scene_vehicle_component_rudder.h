#pragma once
// c_scene_vehicle_component_rudder: a hinged control surface (type 18), a boat's rudder or an
// aircraft's air surface. A number input sets its deflection; moving it draws electric power.
// Each tick it pushes its body along the surface normal with a water force while submerged and an
// air force while out of the water; definition flag 0x8000 adds a lift term to the air force.
//
// Record, after the extended base's keys, run-time state only: children "input_value" and
// "input_electric", then "rotation" and "input_rotation". A non-finite "input_rotation" reads 0
// (then clamped to -1..1); a non-finite "rotation" reads the middle of the range.

#include "engine/core/math/vx_mat_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class c_vehicle_compartment;

// The water and air at the rudder's force point this tick.
struct rudder_flow
{
    // Body rotation x orientation x deflection: the surface's frame in the world.
    vx_mat3 turn;
    vx_vec3 normal;
    // The body's velocity at the point.
    vx_vec3 velocity;
    // 1 a quarter unit below the surface, 0 a quarter unit above.
    float submersion = 0.0f;
};

// Definition flag: the air force gains a lift term.
inline constexpr std::uint32_t rudder_lift_flag = 0x8000;

class c_scene_vehicle_component_rudder : public c_scene_vehicle_component_extended_base
{
public:
    // What one unit of deflection costs in power.
    static constexpr float power_per_unit = 0.1f;
    // Largest impulse of either force a tick.
    static constexpr float impulse_limit = 5.0f;

    c_scene_vehicle_component_rudder();

    // Binds the ports and takes the input sign from the mirror bits across the hinge axis.
    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::rudder};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    // Centred: no deflection, the middle of the range.
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The deflection range with its bounds ordered (0..0 without a definition).
    [[nodiscard]] float range_min() const;
    [[nodiscard]] float range_max() const;

    // Sum of the forces applied this tick and the world point of the last one.
    vx_vec3 force_record;
    vx_vec3d force_point;
    bool reverse_rotation = false;
    // While set, no impulse is applied (not owned).
    c_vehicle_compartment* sample_compartment = nullptr;
    c_vehicle_logic_slot_input_f32 input_value;
    c_vehicle_electric_slot input_electric;
    // Current deflection, -1..1.
    float input_rotation = 0.0f;
    // Current angle in radians, within the range.
    float rotation = 0.0f;

private:
    // Steps 1 to 3: command, movement under power, angle.
    void move_surface(const c_vehicle_tick_context& context);
    // Step 8's force before it is applied, lift term included.
    [[nodiscard]] vx_vec3 air_force(const rudder_flow& flow, const vx_vec3& wind, float mass) const;
    // Adds the force to the record and applies it at the arm on the authority without a sample
    // compartment.
    void push(c_vehicle_tick_context& context, const vx_vec3& force, const vx_vec3d& point,
              const vx_vec3& arm);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_rudder, c_scene_vehicle_component_extended_base>);
