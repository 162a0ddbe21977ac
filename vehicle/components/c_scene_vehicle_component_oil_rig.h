#pragma once
// c_scene_vehicle_component_oil_rig: the oil rig component (type 59), one class for the seven
// parts of a drilling rig chosen by the definition's "oil_component_type": slider, grabber,
// storage rack, driver, swivel, well head and connector. Each kind takes hold of a drill-rod
// string of the world with its own joint (c_scene_vehicle_component_oil_rig_links.cpp), decided
// on the authority only and told to the peers by event 172; the tick
// (c_scene_vehicle_component_oil_rig_tick.cpp) moves, spins, welds and cuts strings, moves
// fluids, bores and pumps oil.
//
// Record, after the extended base's keys:
//   configuration  "spawn_rod" (default true)
//   run-time       children "input_on_off", "input_on_off_2", "output_on_off", "output_on_off_2",
//                  "input_float", "output_float", "output_float_2", "fluid", "fluid_2",
//                  "input_torque"; "slider_pos", "rps"; the tanks' volumes in the children
//                  "fluid" and "fluid_2"; "well_head_anchored", "well_head_constraint_transform",
//                  "well_head_bore_depth"

#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_component_coupling.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <array>
#include <cstdint>

class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
class c_vehicle_tick_context;

enum class e_oil_component_type : std::int32_t
{
    slider = 0,
    grabber = 1,
    storage = 2,
    driver = 3,
    swivel = 4,
    well_head = 5,
    connector = 6,
};

// Where a rig sits: its body's physics object, its vehicle and body ids, and the scene.
struct oil_rig_place
{
    vx_physics_scene* physics = nullptr;
    vx_physics_scene_object* body = nullptr;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    // The body's centre of mass in body space (the body object's origin).
    vx_vec3 centre;
};

// The string a rig follows the one of highest priority: swivel 4, slider and grabber 3, driver 2,
// storage 1, well head and connector 0.
[[nodiscard]] std::int32_t oil_rig_attach_priority(e_oil_component_type kind);

class c_scene_vehicle_component_oil_rig : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr float drilling_fluid_capacity_default = 5.0f;
    static constexpr float oil_capacity_default = 100.0f;
    // Sound effect of a weld, a cut and an anchoring, and the noise it makes.
    static constexpr std::int32_t strike_effect_id = 149;
    static constexpr float strike_noise_reach = 30.0f;
    // The rotation speed's bounds in revolutions per second.
    static constexpr float max_rps = 5.0f;

    c_scene_vehicle_component_oil_rig();
    // Lets go of the held string (links only; the scene's release already destroyed the joints).
    ~c_scene_vehicle_component_oil_rig() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::oil_rig};
    void bind_ports() override;
    // The storage kind only.
    [[nodiscard]] bool query_definition_flag() const override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // On the authority each joint that exists is destroyed and cleared.
    void release_physics(vx_physics_scene& scene) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // The swivel lists its coupling.
    void build_parts() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] bool has_animated_parts() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    [[nodiscard]] e_oil_component_type kind() const;
    // Whether a "Spawn Drill Rod" checkbox belongs in the property panel.
    [[nodiscard]] bool shows_spawn_rod_checkbox() const { return query_definition_flag(); }

    // ---- geometry (world space, from the definition's "constraint_pos_parent" and
    // "connector_axis") -------------------------------------------------------------------------
    // Points in the body object's space and in the world; axes in the world.
    [[nodiscard]] vx_vec3 attach_point_in_body(const oil_rig_place& place) const;
    [[nodiscard]] vx_vec3d attach_point(const oil_rig_place& place) const;
    [[nodiscard]] vx_vec3d component_axis(const oil_rig_place& place) const;
    // The component's local z axis in the world.
    [[nodiscard]] vx_vec3d component_z(const oil_rig_place& place) const;
    [[nodiscard]] vx_vec3d joint_check_point(const oil_rig_place& place) const;
    // The component's own frame in the world (rotation and voxel centre).
    [[nodiscard]] vx_mat4d world_frame(const oil_rig_place& place) const;

    // ---- links (c_scene_vehicle_component_oil_rig_links.cpp) -----------------------------------
    // Authority, first step of each tick: takes and lets go of strings, moves the sliders.
    void update_drill_rod_links(bool on_1, bool on_2, float number, const oil_rig_place& place,
                                c_vehicle_tick_context& context);
    // Links the string with the kind's joint (the joint on the authority only).
    void update_drill_rod_constraints(const oil_rig_place& place, vehicle_drill_rod_string* string,
                                      bool invert, bool authority, c_vehicle_tick_context* context);
    // Lets go of the held string: its entry removed, then the links released.
    void detach_drill_rod(const oil_rig_place& place, bool authority, c_vehicle_tick_context* context);
    // Holder slots, entry pointers and the handle cleared; on the authority the joint destroyed.
    void release_drill_rod_links(vx_physics_scene* physics, vx_physics_scene_object* body,
                                 bool authority = true);
    // A changed string (weld or cut): the joints made anew for its new length.
    void rebuild_drill_rod_constraints(vx_physics_scene* physics, bool authority);
    // The joint's place along the held string (rod-frame z).
    [[nodiscard]] float get_rod_position() const;
    // The string is going: the handle, the holder flag and the entry pointer are dropped; the
    // joints stay for the next link step to destroy.
    void forget_string(const vehicle_drill_rod_string* string);
    // Event 172 (1 take, 2 let go) to the peers but the host's own client, then the link.
    void announce_link(std::uint32_t state, const vehicle_drill_rod_string& string,
                       const oil_rig_place& place, bool invert, c_vehicle_tick_context& context) const;
    [[nodiscard]] bool has_kind_joint() const;

    // ---- fields, in order -----------------------------------------------------------------------
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_input_bool input_on_off_2;
    c_vehicle_logic_slot_output_bool output_on_off;
    c_vehicle_logic_slot_output_bool output_on_off_2;
    c_vehicle_logic_slot_input_f32 input_float;
    c_vehicle_logic_slot_output_f32 output_float;
    c_vehicle_logic_slot_output_f32 output_float_2;
    c_vehicle_torque_slot input_torque;
    vehicle_component_coupling swivel_coupling;
    bool previous_on_2 = false;
    vx_physics_constraint* fixed_constraint = nullptr;
    vx_physics_constraint* slider_constraint = nullptr;
    vx_physics_constraint* hinge_constraint = nullptr;
    vx_physics_constraint* ball_constraint = nullptr;
    float slider_pos = 0.0f;
    float rps = 0.0f;
    float drive_angle = 0.0f;
    vehicle_drill_rod_string* held = nullptr;
    bool held_invert = false;
    bool spawn_rod = true;
    bool well_head_anchored = false;
    vx_mat4d anchor_transform;
    float bore_depth = 0.0f;
    vehicle_oil_deposit deposit;
    float drilling_fluid_capacity = drilling_fluid_capacity_default;
    float oil_capacity = oil_capacity_default;
    c_fluid_contents drilling_fluid;
    c_fluid_contents oil;
    c_vehicle_fluid_slot fluid;
    c_vehicle_fluid_slot fluid_2;
    bool primary_holder = false;
    void* owner = nullptr;
    sound_source grab_sound;
    sound_source slider_sound;
    sound_source connect_sound;
    sound_source drill_spin_sound;
    sound_source drill_grind_sound;
    sound_source strike_sound;
    c_math_blend_value<float> slider_fader{0.0f, 20.0f, 0, 0};
    c_math_blend_value<float> drive_fader{0.0f, 60.0f, 0, 0};
    particle_strip_handle oil_jet;
    std::uint32_t random_state = 0;
    float drill_rate_factor = 1.0f;
    // The scene the joints were made in (authority), for a string that goes first.
    vx_physics_scene* joint_scene = nullptr;
    // Candidates of the take tests, kept between ticks.
    vx_ring_array<vehicle_drill_rod_string*> candidates;

private:
    // The kind's own step.
    void tick_grabber(const oil_rig_place& place, bool on_2, c_vehicle_tick_context& context);
    void tick_driver(const oil_rig_place& place, c_vehicle_tick_context& context);
    void tick_swivel(c_vehicle_tick_context& context);
    void tick_well_head(const oil_rig_place& place, bool on_1, c_vehicle_tick_context& context);
    void anchor_well_head(const oil_rig_place& place, c_vehicle_tick_context& context);
    void unanchor_well_head(const oil_rig_place& place, float tip_depth, c_vehicle_tick_context& context);
    void swivel_oil_jet(c_scene_vehicle_component_oil_rig& well, const vx_vec3d& at);
    void swivel_oil_transfer(c_scene_vehicle_component_oil_rig& well);
    void slider_sound_step(const vx_vec3d& at, float number);
    void strike(const vx_vec3d& at, c_vehicle_tick_context& context) const;
    [[nodiscard]] float random_unit();
    // Link steps.
    void link_storage(const oil_rig_place& place, c_vehicle_tick_context& context);
    void link_slider(bool on_1, float number, const oil_rig_place& place, c_vehicle_tick_context& context);
    void link_end(bool on_1, const oil_rig_place& place, c_vehicle_tick_context& context);
    void make_joint(const oil_rig_place& place, vehicle_drill_rod_string& string, bool invert);
    void destroy_joints(vx_physics_scene* physics);
    void hold_string(vehicle_drill_rod_string& string, const oil_rig_place& place, bool invert);
    void grab_noise(const vx_vec3d& at, c_vehicle_tick_context* context);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_oil_rig, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_oil_rig* c_scene_vehicle_component_base::as_oil_rig()
{
    return component_cast<c_scene_vehicle_component_oil_rig>(this);
}
