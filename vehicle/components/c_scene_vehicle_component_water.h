#pragma once
// c_scene_vehicle_component_water: the fluid component (type 24) behind tanks, ports to the sea,
// the air or a compartment, valves, filters, sensors, pumps, radiators, exchangers, converters and
// the whistle. The definition's "water_component_type" selects what it is
// (`e_water_component_type`); its step is in c_scene_vehicle_component_water_step.cpp.
//
// Fluid is counted in units of 10 litres; texts and scripts show litres.
//
// Record, after the extended base's keys:
//   configuration  "interactive_default_state", "fluid_type" (default 1; outside 0..9 reads 1),
//                  "fluid_filter" (always written; absent reads every fluid bit, only the ten
//                  low bits kept), "fluid_fill" (clamped 0..1, not finite reads 1),
//                  "audio_base_pitch" (default 1, not finite reads 1)
//   run-time       children "output_measure", "output_measure_2", "fluid_1", "fluid_2",
//                  "input_pivot", "input_pitch", "input_pitch_2", "input_electric",
//                  "torque_value", then "input_interactive", "input_rotation",
//                  "input_activate", "spawner_pending", children "contained_volume",
//                  "contained_volume_secondary"

#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <array>
#include <cstdint>
#include <memory>

class c_named_part_context;
class vehicle_particle_emitter;
struct compartment_water_snapshot;
struct compartment_level_snapshot;

enum class e_water_component_type : std::int32_t
{
    port = 0,
    level_sensor = 1,
    water_cannon = 2,
    check_valve = 3,
    valve_electric = 4,
    valve_variable = 5,
    pressure_sensor = 6,
    compartment_filler = 7,
    tank = 8,
    radiator = 9,
    filter = 10,
    water_jet = 11,
    port_unseeded = 12,
    exhaust_scrubber = 13,
    pump_torque = 14,
    ram_intake = 15,
    heat_exchanger_liquid = 16,
    heat_exchanger_air = 17,
    heat_exchanger_air_liquid = 18,
    compartment_marker = 19,
    gas_tank = 20,
    valve_manual = 21,
    pump_hand = 22,
    whistle = 23,
    desalinator = 24,
    slurry_washer = 25,
    distillation_tap = 26,
    phase_filter = 27,
    centrifuge = 28,
};

// Fresh water, diesel, jet fuel, oil, sea water, slurry and saturated slurry.
inline constexpr std::uint32_t liquid_mask = 0x367;
// Air, exhaust and steam.
inline constexpr std::uint32_t gas_mask = 0x98;

// The fluid's name; "Coal" outside 0..9.
[[nodiscard]] vx_string fluid_type_name(std::uint32_t type);
// A tank's capacity in fluid units: voxel count / 64 x 100, times 100 for a gas tank.
[[nodiscard]] float water_tank_capacity(std::uint32_t voxel_count, bool gas_tank);

class c_scene_vehicle_component_water : public c_scene_vehicle_component_extended_base
{
public:
    c_scene_vehicle_component_water();
    ~c_scene_vehicle_component_water() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::water};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    void register_ports() override;
    void reset_runtime() override;
    void apply_loaded_state() override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool accepts_press() const override;
    void press(bool pressed, const vx_vec3& hit_point) override;
    void release_press() override;
    [[nodiscard]] bool get_press_state() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    int push_lua_data(lua_State* state, int table_index) override;

    // The definition's sub-type; -1 without a definition.
    [[nodiscard]] std::int32_t sub_type() const;
    // Voxel count / 64 x 100 (x 100 for a gas tank); 0 without a definition.
    [[nodiscard]] float capacity() const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The tank-level applier: a tank or gas tank empties and then holds `amount` (clamped to its
    // capacity) of the fluid. False, changing nothing, for another sub-type, an index outside
    // 0..9 or an amount that is not finite.
    bool set_tank_level(float amount, std::uint32_t fluid_index);
    // The loader's spawner fill of tanks and radiators (diesel and jet fuel are left to the
    // first-spawn fill); clears `spawner_pending`. Compartment fillers are handled by the caller.
    void fill_spawner();

    // ---- ports, declaration order --------------------------------------------------------------
    c_vehicle_fluid_slot fluid_1;
    c_vehicle_fluid_slot fluid_2;
    c_vehicle_fluid_slot fluid_3;
    c_vehicle_fluid_slot fluid_4;
    c_vehicle_logic_slot_output_f32 output_measure;
    c_vehicle_logic_slot_output_f32 output_measure_2;
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_electric_slot input_electric;
    c_vehicle_torque_slot torque_value;

    // ---- fields, declaration order -------------------------------------------------------------
    // Written by the compartment rebuild: -1 and null when the sample point lies in no compartment.
    std::int32_t compartment_index = -1;
    c_vehicle_compartment* compartment = nullptr;
    // The body's water snapshot, seen at the last step; the hover text reads it.
    const compartment_water_snapshot* compartment_snapshot = nullptr;
    // The last powered state of an electric valve; the whistle's on/off state.
    bool input_activate = false;
    bool yaw_sign = false;
    bool pitch_sign = false;
    c_vehicle_logic_slot_input_f32 input_pivot;
    c_vehicle_logic_slot_input_f32 input_pitch;
    c_vehicle_logic_slot_input_f32 input_pitch_2;
    // Aim or setting kept between ticks (the variable valve's last input in x).
    vx_vec2 input_rotation;
    std::uint32_t fluid_type = 1;
    bool spawner_pending = true;
    float fluid_fill = 1.0f;
    std::uint32_t fluid_filter = fluid_type_mask_all;
    // The component's own contents ("contained_volume") and its second circuit.
    c_fluid_contents contained_volume;
    c_fluid_contents contained_volume_secondary;
    c_math_blend_value<float> ambient_temperature_blend{20.0f, 16.0f, e_blend_mode_out, e_blend_kind_power};
    float jet_speed = 0.0f;
    float fan_angle = 0.0f;
    // One per component, held while the moved fluid is radioactive.
    std::shared_ptr<vehicle_radiation_source> radiation_source;
    std::uint32_t tap_mask = 0;
    c_named_part_context* named_parts = nullptr;
    sound_source sound_water;
    sound_source sound_steam;
    bool toggle_sound_pending = false;
    float steam_sound_volume = 1.0f;
    float steam_sound_pitch = 1.0f;
    vx_string whistle_sound_name;
    float audio_base_pitch = 1.0f;
    bool interactive_default_state = false;
    bool input_interactive = false;
    c_math_blend_value<float> interactive_blend{0.0f, 60.0f, e_blend_mode_out, e_blend_kind_circular};
    float stroke_phase = 0.5f;
    // What the last exchange with the world moved (positive: out of the network).
    c_fluid_contents moved;
    // The cannon's jet; the water jet's three nozzles with their strips and emitters. Strips live
    // in the body's set, which frees them once ended.
    particle_strip_handle cannon_strip;
    std::array<particle_strip_handle, 3> jet_strips;
    std::array<std::shared_ptr<vehicle_particle_emitter>, 3> jet_emitters;
    // The water jet's last impulse, shared with the queued physics command.
    vx_shared_ptr<vx_vec3> last_impulse;
    // Impulses the water jet queued (all nozzles), for the tests and the benchmark.
    std::uint64_t impulses_applied = 0;

    // Ends and lets go of every strip and emitter.
    void end_jets();

private:
    // The voxel position x 0.25: the point the ports measure pressure at.
    [[nodiscard]] vx_vec3 component_local_point() const;
    // The snapshot's record of the compartment, or null.
    [[nodiscard]] const compartment_level_snapshot* snapshot_compartment() const;
    void step_port(c_vehicle_tick_context& context);
    void step_level_sensor(c_vehicle_tick_context& context);
    void step_pressure_sensor(c_vehicle_tick_context& context);
    void step_tank(c_vehicle_tick_context& context);
    void step_valve(c_vehicle_tick_context& context);
    void step_torque_pump(c_vehicle_tick_context& context);
    void step_hand_pump(c_vehicle_tick_context& context);
    void step_port_effects(c_vehicle_tick_context& context, const vx_vec3d& world, bool in_compartment);
    void step_steam_sound(c_vehicle_tick_context& context, const vx_vec3d& world);
    // The processing sub-types (c_scene_vehicle_component_water_process.cpp).
    void step_water_cannon(c_vehicle_tick_context& context);
    void step_cannon_jet(c_vehicle_tick_context& context, const vx_vec3d& nozzle, float strength,
                         float factor);
    void step_radiator(c_vehicle_tick_context& context);
    void step_water_jet(c_vehicle_tick_context& context);
    void step_jet_nozzles(c_vehicle_tick_context& context, const vx_vec3d& nozzle, float thrust, float share);
    void step_scrubber(c_vehicle_tick_context& context);
    void step_heat_exchanger(c_vehicle_tick_context& context);
    void step_desalinator(c_vehicle_tick_context& context);
    void step_slurry_washer(c_vehicle_tick_context& context);
    void step_distillation_tap(c_vehicle_tick_context& context);
    void step_centrifuge(c_vehicle_tick_context& context);
    // Both circuits' ambient drift of the radiator and the exchangers, every 16th tick retargeted.
    void follow_ambient(c_vehicle_tick_context& context);
    // Spins with the torque port: the speed decays by 1 % and follows the port's network.
    void spin_with_shaft(float mass);
};

static_assert(component_types_nest<c_scene_vehicle_component_water, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_water* c_scene_vehicle_component_base::as_water()
{
    return component_cast<c_scene_vehicle_component_water>(this);
}
