#pragma once
// c_scene_vehicle_component_multibody: the multibody component (type 7), a mechanism of two parts
// in two bodies of one vehicle joined by one physics joint: hinges and turntables (a hinge),
// pistons and rails (a slider) and the pumpjack of an oil rig (a slider that pumps fluid). The
// primary owns the joint and drives its motor from its logic inputs and electric power; both parts
// pass torque through; the primary moves fluid between its own port and the secondary's.
//
// Definition flags read: 0x40 primary, 0x80 no step, 0x100 powered, 0x200 velocity drive, 0x1000
// two-button drive, 0x4000 pumpjack, 0x10000 constant-speed slider, 0x20000 hinge lower limit 0.
//
// Record, after the extended base's keys:
//   configuration  "max_force_scalar" (1, clamped 0..1), "gear_ratio" (3 when absent; a new part
//                  has 2; kept as read), "input_velocity" (absent reads 1, clamped to the "Speed"
//                  range; binary order: the three, 4 bytes each)
//   run-time       children "input_1_axis", "input_bool_0", "input_bool_1", "output_float_0",
//                  "fluid", "electric", then "prev_rotation", "total_rotation", "axis_value" and
//                  the child "contained_volume"

#include "effects_audio/effects/sound_source.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_component_coupling.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct c_vehicle_opening_rect;
struct logic_gate_panel_row;
class vx_physics_constraint;

// Definition flags of the multibody.
inline constexpr std::uint32_t multibody_flag_primary = 0x40;
inline constexpr std::uint32_t multibody_flag_no_step = 0x80;
inline constexpr std::uint32_t multibody_flag_powered = 0x100;
inline constexpr std::uint32_t multibody_flag_velocity = 0x200;
inline constexpr std::uint32_t multibody_flag_two_button = 0x1000;
inline constexpr std::uint32_t multibody_flag_pumpjack = 0x4000;
inline constexpr std::uint32_t multibody_flag_constant_speed = 0x10000;
inline constexpr std::uint32_t multibody_flag_lower_limit_zero = 0x20000;

class c_scene_vehicle_component_multibody : public c_scene_vehicle_component_extended_base
{
public:
    enum class e_gear_ratio : std::uint32_t
    {
        one_to_one = 0,       // "1:1"
        one_to_two = 1,       // "1:2"
        one_to_four = 2,      // "1:4"
        one_to_eight = 3,     // "1:8"
        one_to_sixteen = 4,   // "1:16"
        one_to_thirtytwo = 5, // "1:32"
    };
    enum class e_constraint : std::int32_t
    {
        hinge = 0,
        slider = 1,
    };

    // The option text, empty outside 0..5.
    [[nodiscard]] static std::string_view gear_ratio_text(e_gear_ratio ratio);
    // 1, 2, 4, 8, 16, 32; 32 for any other value.
    [[nodiscard]] static float gear_ratio_divisor(e_gear_ratio ratio);
    // The selector's selected option: the value within 0..5, else -1 (nothing selected).
    [[nodiscard]] static std::int32_t gear_ratio_selection(e_gear_ratio ratio);

    c_scene_vehicle_component_multibody();
    // destroy: both activation cells let go, the sound, the output's link ring.
    ~c_scene_vehicle_component_multibody() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::multibody,
                                                                e_vehicle_component_type::winch};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_joint(vx_physics_scene& scene, vx_physics_scene_object* own_body,
                      vx_physics_scene_object* partner_body, const vx_vec3& own_centre,
                      const vx_vec3& partner_centre) override;
    void release_joint(vx_physics_scene& scene) override;
    [[nodiscard]] c_scene_vehicle_component_base* get_linked_part() override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // The fluid step.
    void simulate_tick(c_vehicle_tick_context& context) override;
    // The drive, output and sound step.
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void build_parts() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;

    // After the vehicle linked the two parts: the torque port's transfer limit, and both torque
    // ports as each other's pass-through partner when both have a node. Nothing without a partner.
    virtual void link_torque_ports();

    // The "Electric not connected" line when the electric port has a node and no wire.
    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] e_constraint constraint_kind() const;
    [[nodiscard]] bool has_flag(std::uint32_t flag) const;
    // The electric port's supply factor (1 with "infinite_batteries").
    [[nodiscard]] float power_factor(const c_vehicle_tick_context& context) const;
    // The component's world position: its voxel centre through the body's transform.
    [[nodiscard]] vx_vec3d world_position(const c_vehicle_tick_context& context) const;

    // ---- fields, constructor order -------------------------------------------------------------
    // Set on the primary only (not owned).
    c_scene_vehicle_component_multibody* secondary_part = nullptr;
    // Set on the secondary only (not owned).
    c_scene_vehicle_component_multibody* primary_part = nullptr;
    // Owned by the physics scene; destroyed by `release_joint`.
    vx_physics_constraint* joint = nullptr;
    vx_physics_scene_object* partner_body_object = nullptr;
    // Published for pumpjacks only.
    vehicle_component_coupling pumpjack_connector;
    c_vehicle_logic_slot_input_f32 input_1_axis;
    float axis_value = 0.0f;
    c_vehicle_logic_slot_input_bool input_bool_0;
    c_vehicle_logic_slot_input_bool input_bool_1;
    bool previous_input_0 = false;
    bool previous_input_1 = false;
    c_vehicle_logic_slot_output_f32 output_float_0;
    c_vehicle_fluid_slot fluid;
    c_vehicle_electric_slot electric;
    c_vehicle_torque_slot torque;
    float input_velocity = 1.0f;
    float speed_min = 0.1f;
    float speed_max = 5.0f;
    float prev_rotation = 0.0f;
    float total_rotation = 0.0f;
    sound_source sound;
    bool flip_direction = false;
    e_gear_ratio gear_ratio = e_gear_ratio::one_to_four;
    float max_force_scalar = 1.0f;
    vx_shared_ptr<float> activation_cell_primary;
    vx_shared_ptr<float> activation_cell_secondary;
    c_fluid_contents contained_volume;
    float pump_position = 0.0f;
    float pump_position_prev = 0.0f;

    // A turret ring: the opening the body build made for it; valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;

protected:
    // The drive value for the sound and wake-ups of one tick.
    struct drive_result
    {
        bool activate = false;
        bool moving = false;
        bool threshold = false;
        float threshold_value = 0.0f;
        float pitch = 1.0f;
        float volume = 0.0f;
    };
    // The record's keys of this class; the winch adds its own after them.
    void serialise_multibody(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // The sound's position, playing state and levels, then its noise point.
    void update_sound(c_vehicle_tick_context& context, sound_source& source, bool playing, float volume,
                      float pitch);

private:
    void step_slider(c_vehicle_tick_context& context, float p, float delta, drive_result& result);
    void step_hinge(c_vehicle_tick_context& context, float p, float delta, drive_result& result);
    // Queues a motor command for the joint's kind with finite values only.
    void set_motor(vx_physics_scene& scene, bool on, float maximum, float target);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_multibody, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_multibody* c_scene_vehicle_component_base::as_multibody()
{
    return component_cast<c_scene_vehicle_component_multibody>(this);
}

// The panel rows after the dynamic base's: "Speed", "Max Power" and the "Gear Ratio" selector by
// the definition's flags.
[[nodiscard]] std::vector<logic_gate_panel_row>
multibody_panel_rows(const c_scene_vehicle_component_multibody& part);
