#pragma once
// c_scene_vehicle_component_ski: a runner the vehicle slides on (type 40). Its sub-body (two small
// spheres) hangs on a sprung pitch hinge turned by the steering input; a sphere probe gathers
// the ground contacts, and sideways sliding against them is answered with an impulse on the ski
// and a larger one on the vehicle body (authority only). Forward motion is free.
//
// Record, after the extended base's keys:
//   configuration  "spring_factor" (0.25; non-finite reads the default, clamped to 0..1)
//   run-time       child "input_float"
//   physics        child "body" (the ski body's state), only while it exists

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_ghost.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_scene_object_compound_shape;

// One object the ski touches (in memory only).
struct ski_contact
{
    vx_physics_scene_object* object = nullptr;
    vx_vec3d point;
    vx_vec3 normal;
    vx_vec3 impulse;
    vx_vec3 sliding;
    bool seen = false;
};

class c_scene_vehicle_component_ski : public c_scene_vehicle_component_extended_base
{
public:
    // The probe contacts one tick weighs; the merge is quadratic in them.
    static constexpr std::uint32_t max_probe_contacts = 64;
    static constexpr float sphere_radius = 0.2f;
    static constexpr float pitch_limit = 0.2f;
    // Sideways sliding speed above which the impulse grows no further.
    static constexpr float max_sliding_speed = 5.0f;
    static constexpr float impulse_limit = 100.0f;

    c_scene_vehicle_component_ski();
    ~c_scene_vehicle_component_ski() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::ski};
    // Number input 0.
    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    // Hinge, ski body, then the probe.
    void release_physics(vx_physics_scene& scene) override;
    [[nodiscard]] bool has_sub_body() const override;
    // Sets the sub-body mass to 10.0 and hands out its address.
    [[nodiscard]] float* get_sub_body_mass() override;
    [[nodiscard]] float* get_sub_body_gravity() override;
    void update_physics_transforms(const vx_mat4d& transform) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // The orientation, turned half a turn about local x when mirrored across y.
    [[nodiscard]] vx_mat3 mount_rotation() const;
    // The ski's side axis in the vehicle body's frame for the current steering angle.
    [[nodiscard]] vx_vec3 body_side_axis() const;
    // The spring motor's target velocity: -1 when exactly one of the y and z mirror bits is set.
    [[nodiscard]] float spring_direction() const;

    float body_mass = 0.0f;
    float body_gravity = 0.0f;
    vx_physics_scene_object_compound_shape* ski_body = nullptr;
    vx_physics_constraint* hinge = nullptr;
    vx_physics_ghost_object* contact_probe = nullptr;
    vx_mat4d hinge_frame_vehicle;
    vx_mat4d hinge_frame_ski;
    vx_mat4d drawn_transform;
    vx_ring_array<ski_contact> tracked_contacts;
    vx_ring_array<vx_physics_contact> probe_contacts;
    // Radians.
    float steer_angle = 0.0f;
    vx_shared_ptr<float> steer_wake_value;
    c_vehicle_logic_slot_input_f32 input_float;
    float spring_factor = 0.25f;
    vx_shared_ptr<vx_vec3> last_impulse;
    // Set by the body before create_physics: impulses only on the authority.
    bool physics_authority = true;
    // Probe contacts left out because a tick had more than max_probe_contacts.
    std::uint64_t dropped_contacts = 0;

private:
    void collect_probe_contacts(vx_physics_scene& scene, const vx_mat4d& ski_transform);
    vx_physics_scene* m_scene = nullptr;
    // The steering angle of the hinge frames last sent (the frames made by create_physics: 0).
    float m_sent_steer_angle = 0.0f;
};

static_assert(component_types_nest<c_scene_vehicle_component_ski, c_scene_vehicle_component_extended_base>);
