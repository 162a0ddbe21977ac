#pragma once
// c_scene_vehicle_component_composite: the blocks driven by one composite signal (type 38). The
// definition's "composite_type" picks the block: 0 a colour lamp that lights its surroundings,
// 1 a colour lamp that only glows, 2 an instrument panel of four instruments in a 2 x 2 grid;
// any other value is inert. Lamps take their colour from three number channels (RGB or HSV);
// the panel shows its input on dials, gauges, indicators and segment displays, writes its
// buttons into the composite output and passes every other channel through.
//
// Record, after the extended base's keys:
//   configuration  "input_ch_1".."input_ch_3", "color_mode"
//   panels always  children "display_1".."display_4" (instrument_data)
//   run-time       children "input_value", "output_value", "input_bool" (dropped when empty),
//                  "input_electric", then "light_is_on", "damage_counter"

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>

class c_vehicle_compartment;

class c_scene_vehicle_component_composite : public c_scene_vehicle_component_extended_base
{
public:
    enum class e_color_mode : std::int32_t
    {
        rgb = 0,
        hsv = 1,
    };
    // Values 6, 7, 9 and 10 are older kinds, converted when an instrument is read.
    enum class e_instrument_type : std::int32_t
    {
        none = 0,
        dial = 1,
        indicator = 2,
        button = 3,
        gauge = 4,
        seven_segment = 5,
        arrow_button = 8,
        flip_switch = 11,
        radial_segment = 12,
        bar_segment = 13,
    };

    // One instrument of a panel.
    struct instrument_data
    {
        instrument_data();

        // Configuration: "type", "name", "col", "min", "max", "channel", "mode", "mode2",
        // "rot", "col_extra" (then the old kinds converted and col_extra sized); run-time:
        // "val_float", "val_bool", "val_bits".
        void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
        // Old kinds to their present form: 9 arrow down, 7 arrow right, 6 arrow left, 10 seven
        // segment on on/off channels.
        void convert_legacy_type();
        // Eight entries for radial and bar segments (new ones take col), none otherwise.
        void resize_col_extra();
        [[nodiscard]] bool is_button() const;
        // A button in push mode (a flip switch never is).
        [[nodiscard]] bool is_push_button() const;
        // The name shown when looked at: the name, or for an unnamed button "Push Button" or
        // "Toggle Button".
        [[nodiscard]] vx_string shown_name() const;
        // The value text after the shown name at a detail level.
        [[nodiscard]] vx_string value_text(std::int32_t detail, bool has_name) const;

        e_instrument_type type = e_instrument_type::dial;
        vx_string name;
        vx_color col{255, 255, 255, 255};
        vx_array<vx_color> col_extra;
        numeric_property min;
        numeric_property max;
        std::uint8_t channel = 0;
        std::uint8_t mode = 0;
        std::uint8_t mode2 = 0;
        std::uint8_t rot = 0;
        float val_float = 0.0f;
        bool val_bool = false;
        std::uint32_t val_bits = 0;
    };

    // What a lit lamp or a lit panel with instruments asks of its network each tick.
    static constexpr float power_draw = 0.0001f;
    static constexpr std::int32_t type_lamp_lit = 0;
    static constexpr std::int32_t type_lamp_glow = 1;
    static constexpr std::int32_t type_panel = 2;

    c_scene_vehicle_component_composite();
    ~c_scene_vehicle_component_composite() override;

    // Also init_voxel_entries: the base's colours, and on a panel each instrument's col and every
    // col_extra entry.
    void set_all_colours(std::uint32_t colour) override;
    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::composite};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // True when some instrument has a shown name; else the base answer.
    [[nodiscard]] bool has_custom_name() const override;
    void bind_compartment(const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list,
                          std::uint32_t owner_body_id) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // Also can_interact_at without a point: some instrument is a button.
    [[nodiscard]] bool can_interact() const override;
    // Also has_hover_text: panels only.
    [[nodiscard]] bool shows_interaction_hint() const override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    // Also can_use_at without a point: some instrument is a button.
    [[nodiscard]] bool accepts_press() const override;
    // The instrument in the finite point's quarter is a button.
    [[nodiscard]] bool accepts_press_at(const vx_vec3& point) const override;
    // Also set_use_state: the button in the point's quarter.
    void press(bool pressed, const vx_vec3& point) override;
    // Also release_use: every push button lets go.
    void release_press() override;
    // Also is_in_use without a point: some button is held or on.
    [[nodiscard]] bool get_press_state() const override;
    [[nodiscard]] bool has_animated_parts() const override;

    // The quarter of a point of component space: 0 x > 0 and z > 0, 1 x > 0 and z <= 0, 2 x <= 0
    // and z > 0, 3 the rest; -1 for a point that is not finite.
    [[nodiscard]] static std::int32_t quarter_of(const vx_vec3& point);
    // The instrument in the point's quarter; null on a lamp or for a point that is not finite.
    [[nodiscard]] const instrument_data* instrument_at(const vx_vec3& point) const;
    // Panel: the shown name of the instrument in the point's quarter; else the display name.
    [[nodiscard]] vx_string display_name_at(const vx_vec3& point) const;
    // The hover text: the shown name, the instrument's value text, and at a detail level above 1
    // the info lines.
    [[nodiscard]] vx_string format_value_at(const vx_vec3& point, std::int32_t detail,
                                            const vehicle_game_settings& settings) const;
    [[nodiscard]] std::int32_t composite_type() const;
    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] bool is_emitting_light() const { return composite_type() == type_lamp_lit && backlight_on; }
    // Also is_emitting_light.
    [[nodiscard]] bool has_world_bounds() const override;
    // Also get_light_bounds: a lamp that lights its surroundings, +- "light_range" around the lamp
    // of the current transform; every other type an empty box.
    [[nodiscard]] vx_aabbd get_world_bounds() const override;
    // For the renderer's light collection (nothing on the server calls it): the current
    // transform becomes body transform x the translation to the lamp ("light_position" turned by
    // the orientation, plus the voxel position, x 0.25). The collection copies it to the previous
    // transform after use.
    void update_lamp_transform(const vx_mat4d& body_transform);

    std::array<instrument_data, 4> instruments;
    e_color_mode color_mode = e_color_mode::rgb;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_logic_slot_output_composite output_composite;
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_electric_slot electric;
    vx_mat4d transform_current;
    vx_mat4d transform_previous;
    vx_color lamp_color{255, 255, 255, 255};
    std::uint32_t damage_counter = 0;
    std::uint32_t flicker_phase = 0;
    bool backlight_on = false;
    bool powered = false;
    bool click_pending = false;
    c_vehicle_compartment* compartment = nullptr;
    sound_source click;
    std::int32_t input_ch_1 = 0;
    std::int32_t input_ch_2 = 1;
    std::int32_t input_ch_3 = 2;

private:
    void tick_lamp(c_vehicle_tick_context& context);
    void tick_panel(c_vehicle_tick_context& context);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_composite, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_composite* c_scene_vehicle_component_base::as_composite()
{
    return component_cast<c_scene_vehicle_component_composite>(this);
}

// ---- instrument tables (c_scene_vehicle_component_composite_instruments.cpp) --------------------

// A number channel as instruments read it: the channel & 31; not finite counts as 0.
[[nodiscard]] float composite_number(const c_vehicle_logic_data_composite& value, std::uint32_t channel);
// The seven-segment pattern of floor(x + 0.5) clamped to -1..9 (bits 0-6 are segments a-g; -1 is
// the minus bar).
[[nodiscard]] std::uint32_t seven_segment_bits(float x);
// The low 8 bits of floor(x + 0.5), through a saturating 64-bit form.
[[nodiscard]] std::uint32_t segment_ring_bits(float x);
// The name an instrument type shows; empty for a value without one.
[[nodiscard]] const char* instrument_type_name(c_scene_vehicle_component_composite::e_instrument_type type);
// The paint slot under a point relative to an instrument's centre (already turned back by its
// rot): a bar's floor(x / 0.0125) + 4 clamped to 0..7, a ring's eighth of the turn from +x
// (0 near the centre); -1 for every other type (it paints col).
[[nodiscard]] std::int32_t instrument_paint_slot(c_scene_vehicle_component_composite::e_instrument_type type,
                                                 float x, float y);
