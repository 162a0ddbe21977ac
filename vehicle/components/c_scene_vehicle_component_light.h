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
//
// The transform update, the light bounds and whether the lamp emits are for the renderer's light
// collection; nothing on the server calls them.

#include "engine/core/math/geometry.h"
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
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::light,
                                                                e_vehicle_component_type::light_dynamic};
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
    // Also is_emitting_light: is_on.
    [[nodiscard]] bool has_world_bounds() const override;
    // Also get_light_bounds, from the current transform: omni the box of +- "light_range" around
    // the lamp; spot the box around the lamp and the four far corners of its cone; other types
    // an empty box.
    [[nodiscard]] vx_aabbd get_world_bounds() const override;
    // The previous transform takes the current one; the current becomes body transform x the
    // lamp's place (light_position turned by the orientation, plus the voxel position, x 0.25) x
    // the orientation x the part matrix x the turn of +z onto "light_forward" x the aim. The turn
    // uses the forward of the unmirrored file, so the part matrix mirrors the beam once. The aim
    // is updated first.
    virtual void update_light_transform(const vx_mat4d& body_transform);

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

protected:
    // body transform x T(voxel x 0.25) x orientation x swing x T(light_position x 0.25) x part
    // matrix x turn onto the forward x aim: the lamp's frame, swung about the component's origin.
    [[nodiscard]] vx_mat4d lamp_frame(const vx_mat4d& body_transform, const vx_mat4d& swing) const;
};

static_assert(component_types_nest<c_scene_vehicle_component_light, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_light* c_scene_vehicle_component_base::as_light()
{
    return component_cast<c_scene_vehicle_component_light>(this);
}

// The bounds of a light of `light_type` (0 omni, 1 spot) at `frame` (beam along its +z) with
// reach `range` and cone angle `fov` (radians, the whole cone): omni +- range around the frame's
// origin, spot the box around the origin and the four far corners of the cone; other types, a
// range that is not finite or not above 0, or a frame that is not finite give an empty box.
[[nodiscard]] vx_aabbd light_bounds(std::int32_t light_type, const vx_mat4d& frame, float range, float fov);
