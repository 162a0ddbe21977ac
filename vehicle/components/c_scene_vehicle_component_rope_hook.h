#pragma once
// c_scene_vehicle_component_rope_hook: the rope hook component (type 48): its type, its cast and
// the run-time fields the world's ropes set and read.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_rope_hook : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_rope_hook* as_rope_hook() override;

    // The kind of rope the hook takes (the definition's "logic_gate_subtype"): 0 rope, 1 hose,
    // 2 cable; 3 takes every kind and makes a winch. 0 without a definition.
    [[nodiscard]] std::uint32_t hook_kind() const;
    // The definition's "cable_length"; 0 without a definition.
    [[nodiscard]] float cable_length() const;
    // Metres a winch moves per tick: winch speed times speed scale.
    [[nodiscard]] float winch_step() const { return winch_speed * winch_speed_scale; }

    // Clears the values of the hook's four data ports (the two winch inputs, the length and
    // attached outputs).
    void reset_data_ports();
    // Clears the attached flag and, with a free end, re-arms it at its stored position.
    void reset_rope_state();
    // The motor's sound follows the moving flag; nothing to play on the server.
    void update_motor_sound(bool is_moving, const vx_vec3d& position);

    // The hook of another vehicle this one is joined to (not owned); null when none.
    c_scene_vehicle_component_rope_hook* partner = nullptr;
    // This hook is the first end of its rope.
    bool is_a_side = false;
    // Set when the hook's damage rises; the ropes remove a rope on a broken hook.
    bool is_broken = false;
    // A rope hangs on the hook.
    bool is_attached = false;
    float current_rope_length = 0.0f;
    // The free end the hook keeps while no rope is fastened, and where it rests.
    bool has_free_end = false;
    bool free_end_armed = false;
    vx_vec3d free_end_position;
    // The winch inputs.
    bool winch_down = false;
    bool winch_up = false;
    float winch_speed = 0.05f;
    float winch_speed_scale = 1.0f;
    bool is_moving = false;
    // The data outputs: the rope length and whether a rope is attached.
    float output_length = 0.0f;
    bool output_attached = false;
};
