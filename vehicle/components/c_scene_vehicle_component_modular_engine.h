#pragma once
// c_scene_vehicle_component_modular_engine: one piece of an engine built from parts (type 52).
// The definition's "engine_module_type" picks the kind: crankshafts, cylinders, clutches, drive
// belts with their alternator, fluid pump and starter, intakes, exhausts, manifold pieces, coolant
// manifolds and the temperature sensor. Pieces fit through the couplings of their kind; the body
// groups them into an engine island (one crank train, one speed) and coolant islands (one cylinder
// group, one temperature and coolant volume), which the pieces read and change in their steps.
//
// Record, after the extended base's keys, run-time state only: children "slot_fluid_0" to
// "slot_fluid_5", "slot_torque_0", "slot_torque_1", "slot_electric", "slot_bool_in",
// "slot_float_in", "slot_float_out", then "fire" and "input_state" (0..1; not finite reads 0).

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <array>
#include <cstdint>

class c_named_part_context;
class c_vehicle_engine_island;
class c_vehicle_coolant_island;

enum class e_engine_module_type : std::int32_t
{
    crankshaft = 0,
    cylinder = 1,
    cylinder_uncoupled = 2,
    clutch = 3,
    drive_belt = 4,
    alternator = 5,
    fluid_pump = 6,
    starter = 7,
    coolant_manifold = 8,
    fuel_intake = 9,
    exhaust_straight = 10,
    exhaust_corner = 11,
    exhaust_two_port = 12,
    manifold_straight = 13,
    manifold_corner = 14,
    manifold_tee = 15,
    temperature_sensor = 16,
    drive_belt_medium = 17,
    crankshaft_medium_small_bore = 18,
    crankshaft_medium = 19,
    crankshaft_converter_medium = 20,
    clutch_medium = 21,
    cylinder_medium = 22,
    drive_belt_large = 23,
    crankshaft_converter_large = 24,
    crankshaft_large = 25,
    clutch_large = 26,
    cylinder_large = 27,
    air_intake = 28,
};

// One coupling a kind binds: type, name and gender, in coupling-list order.
struct engine_module_coupling
{
    const char* type;
    const char* name;
    std::int32_t gender;
};

class c_scene_vehicle_component_modular_engine : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t link_count = 16;
    // Storage reserved by a kind with couplings.
    static constexpr std::uint32_t coupling_reserve = 32;
    static constexpr float overheat_temperature = 115.0f;
    static constexpr std::uint32_t overheat_period = 300;

    c_scene_vehicle_component_modular_engine();

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::modular_engine};
    void bind_ports() override;
    // Damage setter: the first point marks the damage event; 0 clears it and the fire.
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Crankshafts: picks the island's explosion sound once.
    void bind_sounds(c_audio_setup& audio) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void build_parts() override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // The definition's kind; -1 without a definition.
    [[nodiscard]] std::int32_t kind() const;
    // The couplings a kind binds (empty outside 0..28 and for kind 2).
    [[nodiscard]] static const engine_module_coupling* kind_couplings(std::int32_t kind,
                                                                      std::uint32_t& count);
    // damage = min(n, 50); the event and fire flags as `set_damage` keeps them.
    void set_clamped_level(std::uint32_t n);

    // ---- ports, constructor order -------------------------------------------------------------
    std::array<c_vehicle_fluid_slot, 6> fluid_ports;
    std::array<c_vehicle_torque_slot, 2> torque_ports;
    std::array<vehicle_component_coupling, link_count> links;
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_input_f32 input_f32;
    c_vehicle_logic_slot_output_f32 output_f32;
    c_vehicle_logic_slot_output_composite output_composite;

    // ---- fields, constructor order ------------------------------------------------------------
    // Owned by the vehicle; null until the island build reaches the piece.
    c_vehicle_engine_island* engine_island = nullptr;
    c_vehicle_coolant_island* coolant_island = nullptr;
    // Alternator, fluid pump and starter: their own speed.
    float own_speed = 0.0f;
    // Cylinders.
    float air_fuel_ratio = 0.0f;
    float stoichiometry = 0.0f;
    float power_factor = 0.0f;
    float exhaust_fraction = 0.0f;
    // Intakes and exhausts: the fluid they hold.
    c_fluid_contents tank;
    // Air intakes: port pressure + 10.
    float boost = 0.0f;
    bool damage_event_pending = false;
    bool fire = false;
    // Clutches: engagement 0..1.
    float input_state = 0.0f;
    c_named_part_context* audio_context = nullptr;
    std::uint32_t overheat_counter = 0;

private:
    // The steps by kind (c_scene_vehicle_component_modular_engine_step.cpp).
    void belt_couple(float k);
    void step_cylinder(c_vehicle_tick_context& context);
    void step_clutch();
    void step_alternator(const c_vehicle_tick_context& context);
    void step_fluid_pump();
    void step_starter(const c_vehicle_tick_context& context);
    void step_coolant_manifold();
    void step_intake(bool air);
    void step_exhaust();
    void step_overheating(c_vehicle_tick_context& context);
    // Steps 3 and 4 of the cylinder: fuel and air taken.
    void take_fuel_and_air(const c_vehicle_tick_context& context, float demand, float fuel_throttle,
                           float air_throttle, float& fuel, float& air) const;
    // Step 7: exhaust put out; the fraction of what the burn needed.
    [[nodiscard]] float put_out_exhaust(const c_vehicle_tick_context& context, bool fires, float fuel,
                                        float temperature) const;
    void coolant_alarm(c_vehicle_tick_context& context);
    [[nodiscard]] vx_vec3 local_point() const;
    // The definition's voxel count, "engine_max_force" (0 below 0 or not finite).
    [[nodiscard]] float voxel_count() const;
    [[nodiscard]] float piece_force() const;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_modular_engine, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_modular_engine* c_scene_vehicle_component_base::as_modular_engine()
{
    return component_cast<c_scene_vehicle_component_modular_engine>(this);
}

// The coolant alarm's test: liquid volume L, water W (fresh and sea); fires when L > 0 and
// (L - W) / L > 0.2.
[[nodiscard]] bool engine_coolant_alarm(const c_fluid_contents& coolant);
