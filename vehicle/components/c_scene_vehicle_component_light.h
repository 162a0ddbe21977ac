#pragma once
// c_scene_vehicle_component_light: the lamp (type 10). Its on/off input switches it; while lit it
// draws a little power. A lightly damaged lamp flickers on a cycle of its own (from its voxel),
// a heavily damaged one stays dark. Definitions with the aim flag turn the lamp by composite
// number channels 1 and 2, up to 45 degrees each way. The world transform and the light it casts
// are the renderer's business.
//
// Record, after the extended base's keys:
//   configuration  "ir"
//   run-time       children "input_value" (dropped when empty), "input_composite",
//                  "input_electric"; with the aim flag "input_composite" again and "pivot";
//                  then "light_is_on", "damage_counter"
// A non-finite pivot reads (0, 0); a pivot is clamped to [-1, 1] per axis.

#include "engine/core/math/vx_mat_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class c_vehicle_compartment;

class c_scene_vehicle_component_light : public c_scene_vehicle_component_extended_base
{
public:
    // What a lit lamp asks of its network each tick.
    static constexpr float power_draw = 0.0001f;
    // Definition flags: the lamp can be aimed; the lamp offers the infrared option.
    static constexpr std::uint32_t flag_aim = 1u << 18;
    static constexpr std::uint32_t flag_infrared = 1u << 27;

    c_scene_vehicle_component_light();

    // Binds the three ports and sets the flicker phase from the voxel position.
    void bind_ports() override;
    // Definition flag bit 27.
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_light* as_light() override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // Also has_hover_text: the base's value text.
    [[nodiscard]] bool shows_interaction_hint() const override;
    // Also needs_forced_draw.
    [[nodiscard]] bool has_animated_parts() const override;

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // With the aim flag, while bound and undamaged: pivot from composite number channels 1 and
    // 2, each clamped to [-1, 1] (a non-finite channel counts as 0).
    void update_aim();
    [[nodiscard]] bool is_emitting_light() const { return is_on; }

    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_electric_slot electric;

    bool is_on = false;
    bool is_infrared = false;
    vx_vec2 pivot{0.0f, 0.0f};
    vx_mat4d transform_current;
    vx_mat4d transform_previous;
    std::uint32_t damage_counter = 0;
    std::uint32_t flicker_phase = 0;
    c_vehicle_compartment* compartment = nullptr;
};
