#pragma once
// c_scene_vehicle_component_winch: the winch component (type 20), a two-part mechanism whose drum
// (the primary) and hook block (the secondary, in a body of its own) are joined by a physics rope
// of ten nodes. Two on/off inputs reel the cable in and out at the "Speed" setting, drawing
// electric power; the rope's rest length is the cable position, reported on the number output.
//
// Record: the multibody's keys, then (run-time) children "input_bool_down", "input_bool_up",
// "output_float" and again "fluid" and "electric" (the same ports; XML readers find the first,
// binary holds both in order), then (owned physics state) "cable_position" and, while the rope
// exists, the child "rope" with the rope's node and link state.

#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/winch_cable_mesh.h"

#include <cstdint>

class vx_physics_rope;

class c_scene_vehicle_component_winch : public c_scene_vehicle_component_multibody
{
public:
    static constexpr float reel_step = 0.004f;
    static constexpr float reel_power = 0.01f;
    static constexpr float cable_minimum = 0.25f;
    // Upward impulse on a rope node below the sea surface, per tick.
    static constexpr float node_buoyancy = 166.66667f;

    c_scene_vehicle_component_winch();
    ~c_scene_vehicle_component_winch() override;

    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::winch};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The rope, on every process.
    void create_joint(vx_physics_scene& scene, vx_physics_scene_object* own_body,
                      vx_physics_scene_object* partner_body, const vx_vec3& own_centre,
                      const vx_vec3& partner_centre) override;
    void release_joint(vx_physics_scene& scene) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Fluid passes to the hook part.
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Reeling, the cable's buoyancy, the output and the sound.
    void post_tick(c_vehicle_tick_context& context) override;
    // Rebuilds the cable mesh while a rope exists.
    void late_tick(c_vehicle_tick_lists& lists) override;
    void register_ports() override;
    void reset_runtime() override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    [[nodiscard]] bool has_animated_parts() const override;
    [[nodiscard]] bool has_world_bounds() const override;
    // The cube of half size "cable_length" around the winch's world position of the last tick.
    [[nodiscard]] vx_aabbd get_world_bounds() const override;

    // "cable_length", not below the 0.25 m minimum.
    [[nodiscard]] float cable_upper_bound() const;
    // The "Speed" panel row after the dynamic base's.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;

    // ---- fields, constructor order ------------------------------------------------------------
    // Owned by the physics scene; destroyed by `release_joint`.
    vx_physics_rope* rope = nullptr;
    c_vehicle_logic_slot_input_bool input_bool_down;
    bool previous_down = false;
    c_vehicle_logic_slot_input_bool input_bool_up;
    bool previous_up = false;
    c_vehicle_logic_slot_output_f32 output_float;
    float cable_position = 0.0f;
    winch_cable_vertices cable_vertices{};
    winch_cable_positions cable_previous_positions{};
    bool cable_positions_valid = false;
    vx_vec3d winch_anchor;
    vx_vec3d hook_anchor;
    sound_source winch_sound;
    // The scene that holds the rope, for its record; null without a rope.
    vx_physics_scene* rope_scene = nullptr;
    vx_vec3d last_world_position;
};

static_assert(component_types_nest<c_scene_vehicle_component_winch, c_scene_vehicle_component_multibody>);

inline c_scene_vehicle_component_winch* c_scene_vehicle_component_base::as_winch()
{
    return component_cast<c_scene_vehicle_component_winch>(this);
}
