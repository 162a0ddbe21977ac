#pragma once
// c_scene_vehicle_component_indicator: the indicator component (type 21). One class serves the
// read-outs and signals of a vehicle; the definition's "indicator_type" picks the behaviour and is
// never saved with the component. Numbers freeze at any damage, the component flickers by
// `tick_phase` at damage 1 and its sounds stop from damage 5.
//
// Record, after the extended base's keys:
//   configuration  "decimal_point_pos" (file default 0), children "min_value", "max_value",
//                  "audio_data" ("warning1"), "volume" (1, kept 0..1), "pitch" (1, kept 0.5..2),
//                  "is_infrared"
//   run-time       port children "input_1_axis", "input_2_axis", "input_on_off", "electric", then
//                  "siren_intensity" (kept 0..1), "value_f32", "value_f32_2", "value_bool",
//                  "damage_counter"
// A non-finite number read from a record reads its default.
//
// The sounds (warning speaker, horns, siren) are in c_scene_vehicle_component_indicator_sounds.cpp.
// Drawing the needles, wheels, markers and lamps is client work: `render`, `animate_parts` and
// `update_visuals` keep the base's empty behaviour.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum class e_indicator_type : std::int32_t
{
    dial = 0,
    lamp = 1,
    tilt_ball = 2,
    digit_display = 3,
    compass = 4,
    bar_gauge = 5,
    warning_sound = 6,
    horn = 7,
    horn_passive = 8,
    colour_lamp = 9,
    laser_pointer = 10,
    siren = 11,
};

// Definition flag: a property panel whatever the sub-type.
inline constexpr std::uint32_t indicator_flag_panel = 0x2000;

// One of the warning speaker's sounds: the sfx name and the label of the selector.
struct indicator_sound_name
{
    const char* name;
    const char* label;
};

// The warning speaker's 24 sounds in selector order.
[[nodiscard]] const std::vector<indicator_sound_name>& indicator_sound_names();

class c_scene_vehicle_component_indicator : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr float power_draw = 0.0001f;
    static constexpr float siren_step = 0.0035f;
    static constexpr const char* default_preview_path = "audio/fx3/marlinvale_warningalarm.ogg";
    static constexpr const char* siren_preview_path = "audio/fx4/siren.ogg";

    c_scene_vehicle_component_indicator();
    ~c_scene_vehicle_component_indicator() override;

    // The four ports bound, a reversed scale swapped whole, `tick_phase` computed.
    void bind_ports() override;
    // Definition flag 0x2000 or sub-type 0, 3, 5, 6, 10 or 11.
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::indicator};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The simulate list.
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    // The numbers and the on state only.
    void reset_runtime() override;
    // Detail 0: the display name; 1: the name, "\n<1>" and the shown numbers; 2 and above: the
    // name and the info lines.
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    // Stores the audio context and binds the sound of 6, 7, 8 and 11.
    void bind_named_parts(c_named_part_context& context) override;
    // Idle at once, sound data cleared; the sound keeps its audio context.
    void unbind_named_parts() override;
    // The body draws the moving parts, in its forced pass only.
    [[nodiscard]] bool has_animated_parts() const override { return true; }
    [[nodiscard]] bool is_detail_part() const override { return true; }
    // The base's keys, then "value" and "value2".
    int push_lua_data(lua_State* state, int table_index) override;

    // Calls load_sounds.
    void bind_sounds(c_audio_setup& audio) override;
    // Sub-type 6: binds the sound again to the entry named by `audio_data`, only when a preview
    // path is set.
    void load_sounds();
    // The selector's change handler: the first layer's loop file (else its start file) of the
    // entry named by `audio_data` becomes the preview path; an unknown name leaves it.
    void indicator_sound_selected();

    // The sub-type ("indicator_type"); 0 without a definition; any number, also outside 0..11.
    [[nodiscard]] std::int32_t sub_type() const;
    [[nodiscard]] bool has_definition_flag(std::uint32_t flag) const;
    // 1 with infinite batteries, else the electric port's supply.
    [[nodiscard]] float supply_factor(const vehicle_game_settings& settings) const;
    // The error tooltip's lines joined by "\n"; empty when every bound port is wired.
    [[nodiscard]] vx_string error_lines() const;
    // The world position of the voxel centre and of the laser point.
    [[nodiscard]] vx_vec3d world_centre(const c_vehicle_tick_context& context) const;
    [[nodiscard]] vx_vec3d laser_position(const c_vehicle_tick_context& context) const;

    // ---- fields, declaration order -------------------------------------------------------------
    float value_f32 = 0.0f;
    float value_f32_2 = 0.0f;
    bool value_bool = false;
    c_vehicle_logic_slot_input_f32 input_1_axis;
    c_vehicle_logic_slot_input_f32 input_2_axis;
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_electric_slot electric;
    std::uint32_t decimal_point_pos = 3;
    numeric_property min_value;
    numeric_property max_value;
    vx_string preview_sound_path{std::string_view(default_preview_path)};
    // The scene's positional audio context; null while unbound.
    void* audio_context = nullptr;
    sound_source sound;
    // The warning speaker's layer drawn this tick; not saved.
    std::uint32_t sound_layer = 0;
    vx_string audio_data{std::string_view("warning1")};
    float volume = 1.0f;
    float pitch = 1.0f;
    float siren_intensity = 0.0f;
    std::uint32_t damage_counter = 0;
    // Set by bind_ports; not saved.
    std::uint32_t tick_phase = 0;
    bool is_infrared = false;
    // The warning speaker's variant draws (the project's LCG), seeded per component at binding.
    std::uint32_t variant_seed = 1;

private:
    // Step 6 of the tick: the sound of 6, 7, 8 and 11 at `position` with supply `supply`.
    void step_sound(const c_vehicle_tick_context& context, const vx_vec3d& position, float supply);
    // Binds `sound` to the definition's entry of the name (none when absent).
    void bind_sound(const vx_string& name);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_indicator, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_indicator* c_scene_vehicle_component_base::as_indicator()
{
    return component_cast<c_scene_vehicle_component_indicator>(this);
}

// The panel rows of an indicator of its sub-type, after the base's rows. Building the siren's
// rows sets its preview path.
[[nodiscard]] std::vector<logic_gate_panel_row>
indicator_panel_rows(c_scene_vehicle_component_indicator& indicator);
