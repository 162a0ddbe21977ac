#pragma once
// c_scene_vehicle_component_wheel: the road wheel (type 4). A sphere of its own in the physics
// scene, hinged to its body; the hinge motor is the drive (through the torque port) and the brake.
// A ghost sphere of the full radius gathers what the wheel touches, and the wheel turns those
// contacts into its own friction impulses (a spring to an anchor plus a damper on the slip), on
// the sphere and five times as large on the body, only where this process is the authority.
// Slip plays the wheel's sound louder and feeds tyre smoke.
//
// Record, after the extended base's keys:
//   configuration  "grip_factor" (1; non-finite reads 1, else clamped to 0.01..1)
//   run-time       children "input_bool", "input_torque", "input_float", "input_float_2", then
//                  "is_on", "steering_rotation" (clamped to -1..1), "prev_rotation",
//                  "rotation_speed" (non-finite values read 0)
//   physics        child "body" (the sphere's state), only while the sphere exists
// A definition whose "wheel_radius" is not above 0 makes no sphere, ghost or hinge.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <memory>
#include <vector>

class vx_physics_constraint;
class vx_physics_scene_object_sphere;
class vehicle_particle_emitter;
struct logic_gate_panel_row;
struct wheel_step_frame;
struct wheel_skid;

// One other physics object touching the wheel, kept across ticks while it keeps touching.
struct wheel_contact
{
    // The record's key: compared only, never read once the object stopped touching.
    vx_physics_scene_object* object = nullptr;
    vx_vec3d point;
    vx_vec3 normal;
    vx_vec3 point_in_body;
    vx_vec3 point_in_object;
    vx_vec3 force;
    vx_vec3 anchor_in_object;
    vx_vec3d anchor;
    std::uint8_t braking = 0;
    vx_vec3 slip_velocity;
    // Touched this tick.
    std::uint8_t seen = 0;
};

class c_scene_vehicle_component_wheel : public c_scene_vehicle_component_extended_base
{
public:
    // Relative surface speed beyond which slip counts no further.
    static constexpr float slip_cap = 5.0f;
    // Slip (squared speed) above which the wheel skids: louder sound and smoke.
    static constexpr float skid_threshold = 15.0f;
    // Particle definition of tyre smoke ("tyre_smoke.xml").
    static constexpr std::int32_t smoke_kind = 6;
    // Largest hinge motor impulse of a full brake.
    static constexpr float brake_impulse = 10000.0f;

    c_scene_vehicle_component_wheel();
    ~c_scene_vehicle_component_wheel() override;

    // Binds the four ports and takes the spin and steering signs from the mirror bits.
    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::wheel};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    [[nodiscard]] bool has_sub_body() const override;
    // The definition's mass, rewritten by the vehicle's mass balancing.
    [[nodiscard]] float* get_sub_body_mass() override;
    // Written by the vehicle's mass balancing.
    [[nodiscard]] float* get_sub_body_gravity() override;
    void update_physics_transforms(const vx_mat4d& transform) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // The property panel's "Grip" slider after the dynamic base's rows.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;
    // The definition's wheel radius when it can make a wheel body, else 0.
    [[nodiscard]] float usable_radius() const;
    // The hinge frame in the body turned by the steering angle.
    [[nodiscard]] vx_mat4d steered_hinge_frame() const;
    // Slip (squared relative surface speed) of the contact the last tick used, 0 without one.
    [[nodiscard]] float last_slip() const { return m_last_slip; }

    float body_mass = 0.0f;
    float body_gravity = 0.0f;
    vx_physics_scene_object_sphere* body = nullptr;
    vx_physics_constraint* hinge = nullptr;
    vx_physics_ghost_object* ghost = nullptr;
    c_vehicle_torque_slot input_torque;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_input_f32 input_float;
    c_vehicle_logic_slot_input_f32 input_float_2;
    std::uint8_t is_on = 0;
    float prev_rotation = 0.0f;
    float rotation_speed = 0.0f;
    float steering_rotation = 0.0f;
    std::uint8_t spin_reversed = 0;
    std::uint8_t steering_reversed = 0;
    vx_mat4d hinge_frame_body;
    vx_mat4d hinge_frame_wheel;
    vx_ring_array<wheel_contact> contacts;
    vx_ring_array<vx_physics_contact> ghost_contacts;
    sound_source sound;
    float grip_factor = 1.0f;
    std::shared_ptr<vehicle_particle_emitter> skid_emitter;
    vx_shared_ptr<vx_vec3> impulse_record;
    // Set by the body before create_physics: only the authority's sphere collides.
    bool physics_authority = true;

private:
    // Step 5 of the tick: the raw contact k merged with the later ones on its object; false when
    // it touches the flank or lies beyond the radius.
    bool merge_contacts(const wheel_step_frame& frame, std::uint32_t k, double& distance, vx_vec3& normal);
    // The record of the touched object, appended when there is none.
    wheel_contact& record_of(vx_physics_scene_object* object, const vx_vec3d& point);
    // The record's point, slip, anchor and friction impulse for this tick.
    void touch(const c_vehicle_tick_context& context, const wheel_step_frame& frame,
               const vx_physics_contact& raw, double distance, const vx_vec3& normal, wheel_skid& skid);
    // Step 6: records that existed before the tick and were not touched leave, order kept.
    void drop_untouched(std::uint32_t kept_before);
    // Steps 7 and 8: the rolling sound and, past the skid threshold, a puff of tyre smoke.
    void step_skid(const c_vehicle_tick_context& context, const vx_vec3d& at, const wheel_skid& skid);

    vx_physics_scene* m_scene = nullptr;
    // The steering angle of the hinge frames last sent to the scene.
    float m_sent_steering = 0.0f;
    float m_last_slip = 0.0f;
};

static_assert(component_types_nest<c_scene_vehicle_component_wheel, c_scene_vehicle_component_extended_base>);

// How many wheel definitions were refused a wheel body for their radius (one warning each).
[[nodiscard]] std::uint32_t wheel_radius_warning_count();
// One console line per definition whose "wheel_radius" is not above 0 (road and sprung wheels):
//     Wheel "<file>": wheel_radius is not above 0, the wheel has no body
void wheel_warn_radius(const c_component_definition& definition);

// The spin axis a wheel's definition names: 0-2; anything else, or no definition, 2.
std::int32_t wheel_spin_axis_of(const c_component_definition* definition);
// Whether the definition's mirror flags reverse a wheel's spin about `axis` and its steering.
struct wheel_mirror_reversal
{
    std::uint8_t spin = 0;
    std::uint8_t steering = 0;
};
wheel_mirror_reversal wheel_mirror_reversal_of(const c_component_definition* definition, std::int32_t axis);
