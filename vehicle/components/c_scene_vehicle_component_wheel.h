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
//   run-time and physics as every wheel's (c_scene_vehicle_component_wheel_base.h)
// A definition whose "wheel_radius" is not above 0 makes no sphere, ghost or hinge.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_base.h"

#include <cstdint>
#include <memory>
#include <vector>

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

class c_scene_vehicle_component_wheel : public c_scene_vehicle_component_wheel_base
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
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;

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
    vx_physics_ghost_object* ghost = nullptr;
    vx_ring_array<wheel_contact> contacts;
    vx_ring_array<vx_physics_contact> ghost_contacts;
    vx_shared_ptr<vx_vec3> impulse_record;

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

    // The steering angle of the hinge frames last sent to the scene.
    float m_sent_steering = 0.0f;
    float m_last_slip = 0.0f;
};

static_assert(component_types_nest<c_scene_vehicle_component_wheel, c_scene_vehicle_component_wheel_base>);
