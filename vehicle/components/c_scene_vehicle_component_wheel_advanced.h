#pragma once
// c_scene_vehicle_component_wheel_advanced: the configurable road wheel and track wheel (type 41).
// A ray-cast suspension (spring, damper and bump stop) carries the body; an anchored tyre
// friction with a slip damper pushes it; the wheel integrates its own spin, which the torque
// network drives and the brake stops. Its sphere is only a collision proxy placed at the wheel
// each tick, hinged to the body on the authority; elsewhere it follows the replicated transform
// (`sync_state`, sent beside the bodies).
//
// Record, after the extended base's keys:
//   configuration  "grip_factor" (1), "stiffness_factor" (0.4), "damping_factor" (0.11),
//                  "tire_type" (1), "wheel_size" (1), "tyre_pressure" (1). A tread outside 0..2
//                  reads 1; a non-finite value reads its default; the size is clamped to 0..8
//                  and the four factors to at least 0 (revision 1: all but the size at most 1).
//   run-time and physics as every wheel's (c_scene_vehicle_component_wheel_base.h)

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_query.h"
#include "vehicle/components/body_sync_state.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_base.h"
#include "vehicle/components/physics_owner_record.h"

#include <cstdint>
#include <memory>

class c_scene_vehicle_component_wheel_advanced : public c_scene_vehicle_component_wheel_base
{
public:
    enum class e_tire_type : std::int32_t
    {
        high_grip = 0,
        all_round = 1,
        high_speed = 2,
    };

    // One row of the tread table.
    struct tire_properties
    {
        float grip = 0.0f;
        float rolling = 0.0f;
        // Index of the tyre mesh ("_l", "_m", "_h").
        std::uint32_t mesh = 0;
    };

    // Definition flag of a wheel without suspension.
    static constexpr std::uint32_t flag_no_suspension = 0x800000u;
    // Ray filter of both probes.
    static constexpr std::int32_t probe_group = 127;
    static constexpr std::int32_t probe_mask = 255;
    // Slip (squared speed) above which the tyre skids: louder sound and smoke.
    static constexpr float skid_threshold = 24.0f;
    // Particle definition of tyre smoke ("tyre_smoke.xml").
    static constexpr std::int32_t smoke_kind = 6;
    // The smallest effective radius.
    static constexpr float smallest_radius = 0.05f;

    // The tread's row; any value outside 0..2 reads the "All Round" row.
    [[nodiscard]] static const tire_properties& tire_lookup(std::int32_t tire);
    // The value a record's tread reads as: itself when in 0..2, else 1.
    [[nodiscard]] static e_tire_type sanitise_tire_type(std::int32_t tire);

    c_scene_vehicle_component_wheel_advanced();
    ~c_scene_vehicle_component_wheel_advanced() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::wheel_advanced};
    // Binds the four ports, the spin and steering signs from the mirror bits and whether the axle
    // lies level. `rotation_speed` counts revolutions per second.
    void bind_ports() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Clients: moves the sphere toward the received target, reaching it at the target tick.
    void interpolate_transform(vx_physics_scene& scene, std::int32_t current_tick) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void step_physics_effects(vx_physics_scene& scene, const vx_mat4d& body_transform,
                              const vx_vec3& body_centre) override;
    [[nodiscard]] bool collect_extra_bodies(vx_ring_array<body_sync_state*>& list, bool sending) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // c_scene_vehicle_component_wheel_advanced_suspension.cpp.
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void reset_runtime() override;

    // R' = (R - 0.125) + 0.125 x wheel_size, at least smallest_radius.
    [[nodiscard]] float effective_radius() const;
    // The definition's "wheel_radius" is finite and above 0 (else the wheel makes no body).
    [[nodiscard]] bool has_usable_radius() const;
    // Track wheels ("wheel_type" not 0) ignore the tread.
    [[nodiscard]] bool is_track_wheel() const;
    [[nodiscard]] float grip_coefficient() const;
    [[nodiscard]] float rolling_factor() const;
    // The wheel's frame in the body (orientation with the mirror half turn, at the mount) less
    // the suspension offset along the body's y.
    [[nodiscard]] vx_mat4d local_frame(const vx_vec3& body_centre, float offset) const;

    body_sync_state sync_state;
    physics_owner_record owner_record;
    std::uint8_t axle_horizontal = 0;
    float stiffness_factor = 0.4f;
    float damping_factor = 0.11f;
    float wheel_size = 1.0f;
    float tyre_pressure = 1.0f;
    float spring_length = 0.0f;
    float suspension_offset = 0.0f;
    vx_vec3d spring_top;
    vx_vec3d spring_end;
    vx_vec3d bump_top;
    vx_vec3d bump_end;
    float bump_compression = 0.0f;
    float spring_compression = 0.0f;
    vx_vec3d anchor_in_object;
    vx_vec3d anchor;
    // Compared with the current hit's object only; never read.
    const vx_physics_scene_object* anchor_object = nullptr;
    vx_vec3 force;
    vx_vec3d contact_point;
    float mass = 0.0f;
    std::uint8_t linked = 0;
    e_tire_type tire_type = e_tire_type::all_round;
    vx_shared_ptr<vx_vec3> friction_impulse_record;
    vx_shared_ptr<vx_vec3> bump_impulse_record;
    vx_shared_ptr<vx_vec3> spring_impulse_record;
    // Slip (squared relative surface speed) of the last tick, 0 without one.
    float last_slip = 0.0f;

private:
    // The hinge frame last sent, to send again only on a change.
    vx_mat4d m_sent_frame;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_wheel_advanced, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_wheel_advanced* c_scene_vehicle_component_base::as_wheel_advanced()
{
    return component_cast<c_scene_vehicle_component_wheel_advanced>(this);
}
