#pragma once
// c_scene_vehicle_component_solid_rocket: a solid rocket part (type 47). "rocket_type" 0 is a
// motor: once its on/off input is on it latches `triggered` and, as the root of its fuel
// network, pushes flatly until the network is spent, with exhaust light, particles and flame.
// "rocket_type" 1 is a booster segment that only adds fuel. Any part with a composite input has
// fins moved under electric power from composite numbers 1 and 2. A damaged part leaks the
// network's fuel. Motors keep a wash probe behind the nozzle whose contacts the container hands on.
//
// Record, after the extended base's keys: configuration "burn_rate", "fuel_factor", "fin_factor"
// (non-finite reads 1, then each is clamped to 0.01..1); state "input_bool", "output_float_1",
// "input_composite", "electric" and "triggered".

#include "effects_audio/effects/timed_light.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <memory>

class c_vehicle_compartment;
class c_vehicle_rocket_fuel_island;
class vehicle_particle_emitter;
class vx_physics_ghost_object;

// One object in a motor's exhaust wash this tick.
struct rocket_wash_contact
{
    vx_vec3d point;
    // The touched object's owner tag (its user data) and the object; not owned.
    void* owner = nullptr;
    vx_physics_scene_object* object = nullptr;
    float strength = 0.0f;
};

class c_scene_vehicle_component_solid_rocket : public c_scene_vehicle_component_extended_base
{
public:
    // At most this many wash contacts per motor per physics update.
    static constexpr std::uint32_t wash_contact_limit = 64;
    // Fuel units per tick of a full-rate motor of width 1 (plus one).
    static constexpr float burn_units_per_width = 400.0f;
    static constexpr float thrust_impulse_limit = 1000.0f;
    static constexpr float weight_impulse_limit = 100.0f;
    static constexpr float fin_impulse_limit = 80.0f;
    // Flame level change per tick.
    static constexpr float flame_step = 0.025f;

    c_scene_vehicle_component_solid_rocket();
    ~c_scene_vehicle_component_solid_rocket() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::solid_rocket};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                              const vx_vec3& body_centre) override;
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // "Missing On/Off" while the ignition is unwired, else empty.
    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] bool is_motor() const;
    [[nodiscard]] bool has_fins() const;
    // A motor burning this tick: triggered, rooting a network with fuel left.
    [[nodiscard]] bool is_burning() const;
    // Fuel units one tick burns: truncate(d x d x `burn_rate` x 400) + 1, saturated.
    [[nodiscard]] std::uint64_t burn_per_tick() const;
    // The next value of the rocket's own generator, 0..1.
    float next_random();

    // Owner tag of the wash probe: the body's.
    void* probe_owner = nullptr;
    vx_physics_ghost_object* wash_probe = nullptr;
    vx_ring_array<rocket_wash_contact> wash_contacts;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_output_f32 output_float_1;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_electric_slot electric;
    std::uint8_t fin_sign_1 = 0;
    std::uint8_t fin_sign_2 = 0;
    // Owned by the vehicle; null until the fuel join reaches the part.
    c_vehicle_rocket_fuel_island* fuel_network = nullptr;
    bool triggered = false;
    float burn_rate = 1.0f;
    float fuel_factor = 1.0f;
    // This motor started its network and is the one that thrusts.
    bool island_root = false;
    std::shared_ptr<vehicle_particle_emitter> smoke_emitter;
    std::shared_ptr<vehicle_particle_emitter> strip_emitter;
    vx_shared_ptr<timed_light> exhaust_light;
    vx_shared_ptr<exhaust_flame_record> flame;
    float flame_level = 0.0f;
    float fin_position_1 = 0.0f;
    float fin_position_2 = 0.0f;
    float fin_angle_1 = 0.0f;
    float fin_angle_2 = 0.0f;
    float fin_factor = 1.0f;
    // Kept for debug drawing.
    vx_vec3 fin_force_1;
    vx_vec3 fin_force_2;
    vx_vec3 fin_normal_1;
    vx_vec3 fin_normal_2;
    vx_vec3 relative_air;
    vx_vec3 thrust;
    vx_vec3 fuel_weight;
    // While set, no ignition and no fin force (not owned).
    c_vehicle_compartment* sample_compartment = nullptr;
    // The rocket's own random generator.
    std::uint32_t random_state = 0;

private:
    // Algorithms of the tick: thrust, exhaust effects, leak and weight, fins.
    void step_thrust(c_vehicle_tick_context& context, bool authority);
    void step_exhaust(c_vehicle_tick_context& context);
    void step_fuel(c_vehicle_tick_context& context, bool authority);
    void step_fins(c_vehicle_tick_context& context, bool authority);
    // The exhaust axis in the world (local y, negated when mirrored in y).
    [[nodiscard]] vx_vec3 exhaust_axis(const c_vehicle_tick_context& context) const;
    // Where the probe sits for the body transform and centre.
    [[nodiscard]] vx_mat4d probe_transform(const vx_mat4d& body_transform, const vx_vec3& body_centre) const;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_solid_rocket, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_solid_rocket* c_scene_vehicle_component_base::as_solid_rocket()
{
    return component_cast<c_scene_vehicle_component_solid_rocket>(this);
}
