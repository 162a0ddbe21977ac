#pragma once
// c_scene_vehicle_component_force_emitter: propellers and rotors (type 2). The emitter turns the
// rotation speed of its torque network into thrust along the definition's "force_dir": water
// propellers below the surface, air propellers and rotors at or above it.
//
// Record, after the extended base's keys:
//   configuration  "blade_count" (default 4, clamped 2..8 after reading or writing),
//                  "blade_pitch" (default "force_emitter_default_pitch"), "blade_length" (0.5)
//   run-time       "input_value", "collective", "folded", "x_axis_value", "y_axis_value",
//                  "torque_value", "torque_value_2", "prop_rot", "prop_vel", "render_rotation_vel",
//                  "active_rotors" (-1), "rotor_repair_ticks"
// A non-finite value read from a record reads its default.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_constraint;
class c_vehicle_compartment;

// A blade strike of this tick.
struct force_emitter_blade_contact
{
    // World space.
    vx_vec3d point;
    std::int32_t blade = 0;
    // The struck object (not owned). Its owner is looked up by the object, never through its
    // user data.
    vx_physics_scene_object* other = nullptr;
};

class c_scene_vehicle_component_force_emitter : public c_scene_vehicle_component_extended_base
{
public:
    // Definition flags.
    static constexpr std::uint32_t water_propeller_flag = 0x2;
    static constexpr std::uint32_t single_input_flag = 0x4;
    static constexpr std::uint32_t no_rotor_body_flag = 0x80000;
    // Contact points the rotor body keeps per step on the authority, read for its hard hits.
    static constexpr std::uint32_t rotor_contact_capacity = 16;
    static constexpr std::uint32_t reaction_torque_flag = 0x40000000;

    c_scene_vehicle_component_force_emitter();

    void set_definition(c_component_definition* new_definition) override;
    void bind_ports() override;
    // True when the definition has a blade mesh.
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::force_emitter};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Blade probes, then the rotor body (definitions with flag bit 0 only).
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    // Probes, then the hinge, then the rotor body.
    void release_physics(vx_physics_scene& scene) override;
    [[nodiscard]] bool has_sub_body() const override;
    // Sets `rotor_mass` to 10 and answers its address.
    [[nodiscard]] float* get_sub_body_mass() override;
    [[nodiscard]] float* get_sub_body_gravity() override;
    // Reads the blade probes' contacts and moves the probes to the spinning blades.
    void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                              const vx_vec3& body_centre) override;
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    // Pre-tick, simulate, post-tick, physics-effect and blade-strike lists.
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Checked to read only its vehicle and the world's unchanging reads while simulating.
    [[nodiscard]] bool simulates_apart() const override { return true; }
    [[nodiscard]] bool post_ticks_apart() const override { return true; }
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool accepts_press() const override;
    // Folds or unfolds the blades (bladed definitions only).
    void press(bool pressed, const vx_vec3& hit_point) override;
    [[nodiscard]] bool has_animated_parts() const override;

    // The unmirrored definition names a blade mesh.
    [[nodiscard]] bool has_blade_mesh() const;
    // Present blades: set bits of `active_rotors` below `blade_count`.
    [[nodiscard]] std::uint32_t present_blade_mask() const;
    [[nodiscard]] std::uint32_t present_blade_count() const;
    // "force_emitter_max_force" x (present blades x 0.125 with a blade mesh, else 1).
    [[nodiscard]] float effective_max_force() const;
    // Rebuilds the rotor body (and on the authority its hinge) for the present blades; counted in
    // `rotor_rebuilds`. Without physics only the count moves.
    void rebuild_rotor_body();
    // (`blade_length` x 0.4 + 0.8) x "force_emitter_blade_physics_length".
    [[nodiscard]] float blade_extent() const;
    // The component's world transform for a body transform and centre of mass.
    [[nodiscard]] vx_mat4d component_transform(const vx_mat4d& body_transform,
                                               const vx_vec3& body_centre) const;

    // ---- fields, constructor order -------------------------------------------------------------
    // Radians, kept in (-2 pi, 2 pi).
    float prop_rot = 0.0f;
    float prev_prop_rot = 0.0f;
    // Rotation speed in the torque network's unit.
    float prop_vel = 0.0f;
    // The speed drawn, heard and driven into the hinge; the last connected `prop_vel`.
    float render_rotation_vel = 0.0f;
    // Tilt x (or the collective with the single-input flag), tilt z, collective.
    c_vehicle_logic_slot_input_f32 x_axis_value;
    c_vehicle_logic_slot_input_f32 y_axis_value;
    c_vehicle_logic_slot_input_f32 collective_port;
    // The drive and the through-drive.
    c_vehicle_torque_slot torque_value;
    c_vehicle_torque_slot torque_value_2;
    // Clamped tilt, -1..1.
    vx_vec2 input_value;
    // Clamped collective, -1..1.
    float collective = 0.0f;
    // 2..8.
    std::uint32_t blade_count = 4;
    // 1 positive, 0 neutral.
    std::int32_t blade_pitch = 0;
    // Air or water speed along the thrust axis relative to the blades.
    float inflow_speed = 0.0f;
    bool folded = false;
    // 0..1.
    float blade_length = 0.5f;
    float rotor_mass = 0.0f;
    // Written only by the vehicle's mass balancing.
    float rotor_gravity = 0.0f;
    // Null without one (or off the authority).
    vx_physics_constraint* rotor_hinge = nullptr;
    // Null without one.
    vx_physics_scene_object* rotor_body = nullptr;
    float last_hinge_angle = 0.0f;
    // Bit i set: blade i present.
    std::uint32_t active_rotors = 0xFFFFFFFFu;
    // One per blade, present or not.
    vx_ring_array<vx_physics_ghost_object*> blade_probes;
    vx_ring_array<force_emitter_blade_contact> blade_contacts;
    // One probe's contacts while `step_physics_effects` reads them; kept so that its storage is
    // reused from tick to tick.
    vx_ring_array<vx_physics_contact> probe_contacts;
    // Centre of the rotor body in hub space.
    vx_vec3 rotor_centre;
    // The rotor body is rebuilt on the next `simulate_tick`.
    bool rotor_rebuild_pending = false;
    // Repair progress of the next missing blade.
    std::int32_t rotor_repair_ticks = 0;
    // Set while the sample position lies in a compartment of the body: no thrust then.
    c_vehicle_compartment* sample_compartment = nullptr;
    sound_source main_sound;
    // "low", "mid", "high".
    std::array<sound_source, 3> layer_sounds;
    // Thrust sign negated for mirrored variants.
    bool reverse_thrust = false;
    vx_shared_ptr<vx_vec3> thrust_record;
    // Where the physics objects live while the component is in the scene; whether this process
    // makes the hinge and applies impulses to it.
    vx_physics_scene* physics_scene = nullptr;
    vx_physics_scene_object* body_object = nullptr;
    vx_vec3 body_centre;
    bool physics_authority = true;
    // Rebuilds of the rotor body since construction.
    std::uint32_t rotor_rebuilds = 0;
    // Impulses dropped because a value was not finite.
    std::uint32_t dropped_impulses = 0;

private:
    void post_tick_folded(c_vehicle_tick_context& context);
    void apply_impulses(c_vehicle_tick_context& context, float thrust, float load, float hinge_sign);
    void update_sounds(c_vehicle_tick_context& context, const vx_vec3d& world);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_force_emitter, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_force_emitter* c_scene_vehicle_component_base::as_force_emitter()
{
    return component_cast<c_scene_vehicle_component_force_emitter>(this);
}

// The three water layers' volume (before the 0.5 scale) over K = |speed x rotation scale|.
[[nodiscard]] std::array<float, 3> force_emitter_layer_levels(float k);
