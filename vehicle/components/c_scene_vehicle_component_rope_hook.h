#pragma once
// c_scene_vehicle_component_rope_hook: the rope hook (type 48), a block a rope is tied to. The
// world's ropes tie two hooks as partners; while tied each passes its on/off, composite, video
// and audio inputs to the other's outputs, the two electric networks are bridged (both below
// damage 5), the driving hook exchanges fluid, and both report the rope length. Sub-type 3 (the
// winch kind) also reels from two on/off inputs at its "Speed", drawing power. Damage snaps the
// rope.
//
// Record, after the extended base's keys:
//   configuration  "input_velocity" (omitted at 1.0; absent reads 1.0, clamped 0.1..10,
//                  non-finite reads 1.0)
//   run-time       "rope_slot", "output_composite", "input_composite", "output_bool",
//                  "input_bool", "input_electric", "input_fluid", "input_video", "output_video",
//                  "input_audio", "output_audio", "winch_down", "winch_up", "output_float"
// The partner, the driving flag and the rope itself are the rope store's to save.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <vector>

struct logic_gate_panel_row;

class c_scene_vehicle_component_rope_hook : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t winch_subtype = 3;
    static constexpr float reel_power = 0.01f;
    static constexpr float reel_rate_per_length = 0.0002f;

    c_scene_vehicle_component_rope_hook();
    ~c_scene_vehicle_component_rope_hook() override;

    void bind_ports() override;
    // Lowering the level clears `snap_pending`; any other non-zero level raises it.
    std::uint32_t set_damage(std::uint32_t value) override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::rope_hook};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // Position, electric bridge, reel draw.
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Reel inputs, values and fluid to the partner.
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // The tooltip's lines ("Electric not connected", "Missing Down Input", "Missing Up Input").
    [[nodiscard]] vx_string error_lines() const;
    // The "Speed" row after the dynamic base's.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;

    // The definition's "logic_gate_subtype" (0 rope, 1 hose, 2 cable, 3 winch); 0 without one.
    [[nodiscard]] std::uint32_t hook_kind() const;
    // The definition's "cable_length" (0 without a definition or when not finite).
    [[nodiscard]] float cable_length() const;
    // Rope length change of this tick while reeling: `reel_rate` x `input_velocity`.
    [[nodiscard]] float reel_step() const { return reel_rate * input_velocity; }

    // Unties the pair: the partner's received outputs, fluid flows and bridge cleared (its number
    // output kept), the same here and the number output 0; both forget each other.
    void unlink_partner();
    // Clears what this hook received from a partner (outputs, fluid flows, bridge, driving flag).
    void clear_received();
    // The winch sound follows the reeling flag at the hook's world position.
    void play_reel_sound(bool is_reeling);
    // The snap sound once at the hook's world position, when bound.
    void play_snap_sound();
    // The rope's length reaches the number output (and the store's copy).
    void set_rope_length(float length);
    // A hook not of sub-type 3 whose sub-type differs from the other's (also not of sub-type 3).
    [[nodiscard]] bool is_incompatible_with(const c_scene_vehicle_component_rope_hook& other) const;
    // At least one of the two has a sub-type other than 0.
    [[nodiscard]] bool allows_rope_link_with(const c_scene_vehicle_component_rope_hook& other) const;
    // Clears the attached flag and, with a free end, re-arms it at its stored position.
    void reset_rope_state();

    // ---- fields, constructor order ------------------------------------------------------------
    c_vehicle_rope_slot rope_port;
    c_vehicle_sail_slot sail_port;
    // Its `linked_port` bridges to the partner's while tied.
    c_vehicle_electric_slot electric_port;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_logic_slot_output_composite output_composite;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_output_bool output_bool;
    c_vehicle_logic_slot_input_video input_video;
    c_vehicle_logic_slot_output_video output_video;
    c_vehicle_logic_slot_input_audio input_audio;
    c_vehicle_logic_slot_output_audio output_audio;
    c_vehicle_logic_slot_output_f32 output_float;
    c_vehicle_logic_slot_input_bool winch_down;
    c_vehicle_logic_slot_input_bool winch_up;
    c_vehicle_fluid_slot fluid_port;
    // The reel inputs as last read; the rope store reads them.
    bool previous_winch_down = false;
    bool previous_winch_up = false;
    // Written by the rope store each tick.
    bool reeling = false;
    // The hook at the other end of the rope (not owned); null when none.
    c_scene_vehicle_component_rope_hook* partner = nullptr;
    // This hook runs the fluid exchange of the pair.
    bool drives_fluid = false;
    sound_source winch_sound;
    sound_source snap_sound;
    float input_velocity = 1.0f;
    float speed_min = 0.1f;
    float speed_max = 10.0f;
    float reel_rate = reel_rate_per_length;
    // Set by damage; the rope store snaps the rope.
    bool snap_pending = false;
    vx_vec3d world_position;
    // The electric supply seen by the last post tick (1 with infinite batteries).
    float supply = 0.0f;

    // The rope store's own state of the hook: the first end flag, whether a rope hangs here, its
    // length, and the free end kept while no rope is fastened.
    bool is_a_side = false;
    bool is_attached = false;
    float current_rope_length = 0.0f;
    bool has_free_end = false;
    bool free_end_armed = false;
    vx_vec3d free_end_position;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_rope_hook, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_rope_hook* c_scene_vehicle_component_base::as_rope_hook()
{
    return component_cast<c_scene_vehicle_component_rope_hook>(this);
}
