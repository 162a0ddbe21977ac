#pragma once
// c_scene_vehicle_component_tool: the tool component (type 58). The definition's "tool_type"
// picks the kind: 0 repair (active one tick in 61 while on), 1 interact (active every tick while
// on; it keeps a button pressed). Every tick the tool places its working segment in front of its
// local y axis and publishes it, with whether it is active, in its record on the world layers' tool
// list; the authority's tool pass acts on the records.
//
// Record, after the extended base's keys, run-time state only: children "input_on_off",
// "input_float" (dropped when empty) and "input_electric".

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/vehicle_tool_record.h"

#include <cstdint>

enum class e_tool_type : std::int32_t
{
    repair = 0,
    interact = 1,
};

class c_scene_vehicle_component_tool : public c_scene_vehicle_component_extended_base
{
public:
    // Ticks a repair tool rests after an active tick.
    static constexpr std::uint32_t repair_cooldown = 60;
    // The electric draw of a working tick; its result does not gate the tool.
    static constexpr float working_draw = 0.5f;

    c_scene_vehicle_component_tool();
    // Releases the record handle; the tool pass drops the record once the list alone holds it.
    ~c_scene_vehicle_component_tool() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::tool};
    void bind_ports() override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;

    // "Electric not connected" and "Missing On/Off", joined by a line feed; empty when neither.
    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] std::int32_t tool_kind() const;

    // ---- ports, constructor order -------------------------------------------------------------
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_input_bool input_on_off;
    // Never written by the tool.
    c_vehicle_logic_slot_output_f32 output_f32;

    // ---- fields, constructor order ------------------------------------------------------------
    vx_vec3d segment_start;
    vx_vec3d segment_end{1.0, 0.0, 0.0};
    std::uint32_t tool_cooldown = 0;
    // Made on the first tick; one for the tool's life.
    vx_shared_ptr<c_vehicle_tool_record> record;

private:
    // Step 3 of the tick: the unit direction of the tool's local y axis in the world.
    [[nodiscard]] vx_vec3d working_direction(const c_vehicle_tick_context& context) const;
};

static_assert(component_types_nest<c_scene_vehicle_component_tool, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_tool* c_scene_vehicle_component_base::as_tool()
{
    return component_cast<c_scene_vehicle_component_tool>(this);
}
