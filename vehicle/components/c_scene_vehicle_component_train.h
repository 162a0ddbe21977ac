#pragma once
// c_scene_vehicle_component_train: a railway wheel truck (type 36). On the authority an on-track
// truck owns a bogie box hinged to its body by the swivel; the vehicle's bogie step holds the
// bogie on the rail with `track_slider`. Every truck of a body adds its drive to the body's
// frontmost truck (`master`), whose slider motor pushes the train along the track; the brake
// pulls the body toward an anchor, slipping wheels set the output and throw sparks.
//
// Record, after the extended base's keys:
//   run-time  children "input_torque", "input_float", "output_bool", then "rotation_speed"
//             (non-finite reads 0)
//   physics   child "body" (the bogie's state), on the authority for an on-track truck with a
//             bogie

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class c_audio_setup;
class c_named_part_context;
class c_vehicle_train_island;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
struct particle_batch;
struct vehicle_train_group_state;

class c_scene_vehicle_component_train : public c_scene_vehicle_component_extended_base
{
public:
    // The bogie box: half extents, mass and filter (it collides with nothing).
    static constexpr float bogie_half_x = 1.6f;
    static constexpr float bogie_half_y = 0.225f;
    static constexpr float bogie_half_z = 1.25f;
    static constexpr float bogie_mass = 1000.0f;
    static constexpr std::int32_t bogie_group = 1;
    static constexpr std::int32_t bogie_mask = 0;
    // The swivel turns at most this far either way.
    static constexpr float swivel_limit = 0.31415927f;
    // Slip (revolutions per second) above which the output is on and sparks fly.
    static constexpr float slip_limit = 3.0f;
    // Slider motor force per unit of drive weight.
    static constexpr float slider_force_per_weight = 60000.0f;

    c_scene_vehicle_component_train();
    ~c_scene_vehicle_component_train() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::train};
    // Power node 0, number input 0, on/off output 0.
    void bind_ports() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_sounds(c_audio_setup& audio) override;
    // Authority only, on-track trucks only: the bogie box and the swivel.
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    // Swivel, track slider, then the bogie.
    void release_physics(vx_physics_scene& scene) override;
    void update_physics_transforms(const vx_mat4d& transform) override;
    // Pre-tick, simulate and post-tick.
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Clears the drive sums before any truck adds to them.
    void emit_point(c_vehicle_tick_context& context) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // The master's slider motor.
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // One unpaired coupling entry per definition coupling.
    void build_parts() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // +1 when the truck faces its master's way, -1 when reversed (x mirror signs included).
    [[nodiscard]] float relative_heading() const;
    // The truck's frame in the body: orientation, at the voxel less the centre, lowered by the
    // wheel radius along the truck's y (raised when mirrored across y).
    [[nodiscard]] vx_mat4d local_frame(const vx_vec3& body_centre) const;
    // The consist's members: 1 without a train island.
    [[nodiscard]] std::uint32_t consist_members() const;

    // Track following, written by the vehicle's bogie step: the current segment's nodes in the
    // track graph, running from the first toward the second (-1 none), and the point and
    // direction of the last attach.
    std::int32_t track_from = -1;
    std::int32_t track_to = -1;
    vx_vec3d track_point;
    vx_vec3 track_direction;
    vx_physics_scene_object* bogie = nullptr;
    vx_physics_constraint* swivel = nullptr;
    vx_physics_constraint* track_slider = nullptr;
    c_vehicle_torque_slot input_torque;
    // Brake amount.
    c_vehicle_logic_slot_input_f32 input_float;
    // Wheel slip above 3 revolutions per second.
    c_vehicle_logic_slot_output_bool output_bool;
    // Revolutions per second.
    float rotation_speed = 0.0f;
    vx_shared_ptr<particle_batch> spark_batch;
    // The screech sound slot; nothing plays on a server.
    sound_handle screech;
    c_audio_setup* audio_setup = nullptr;
    c_named_part_context* sound_set = nullptr;
    // The body's frontmost truck (set by the train island build).
    c_scene_vehicle_component_train* master = nullptr;
    std::uint8_t on_track = 0;
    // Master only: this tick's drive weights and weighted surface speeds.
    float drive_weight = 0.0f;
    float drive_momentum = 0.0f;
    vx_vec3d brake_anchor;
    // Spin of the wheel sets, radians.
    float wheel_angle = 0.0f;
    // The consist: the train island and the body's group built from it (not owned).
    c_vehicle_train_island* train_island = nullptr;
    vehicle_train_group_state* consist = nullptr;
    // Ticks before a derailed bogie may re-rail.
    std::uint32_t rail_cooldown = 0;
    // Clients: the last state the authority sent (1 on track); a master with it set is
    // attached.
    std::uint8_t connector_state = 0;
    // Set by the body before create_physics: bogies, sliders and impulses only on the authority.
    bool physics_authority = true;
    // The spark generator, seeded per component.
    std::uint32_t random_state = 0;

private:
    void hold_brake_anchor(c_vehicle_tick_context& context, float u, float diameter);
    void throw_sparks(c_vehicle_tick_context& context, float slip, const vx_vec3& along);
    [[nodiscard]] float draw_uniform(float low, float high);

    vx_physics_scene* m_scene = nullptr;
};

static_assert(component_types_nest<c_scene_vehicle_component_train, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_train* c_scene_vehicle_component_base::as_train()
{
    return component_cast<c_scene_vehicle_component_train>(this);
}
