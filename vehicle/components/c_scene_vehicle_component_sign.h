#pragma once
// c_scene_vehicle_component_sign: the sign component (type 28): one voxel face of 9 x 9 cells,
// each with a face colour the body's surface shows and a glow colour lit while the sign is on,
// undamaged and powered. Cell c = x + 9 z.
//
// Record, after the extended base's keys:
//   configuration  XML "gc" and (without definition flag 0x400000) "gca": colour lists
//                  (sign_colour_list.h); reading also takes the elements "cc0".."cc80" and
//                  "ca0".."ca80" first (absent cells white). Binary: per cell the face colour and,
//                  without the flag, the glow colour, four bytes each.
//   run-time       (without the flag) children "input_on_off", "input_electric", then
//                  "value_bool"
//
// Making, drawing and releasing the overlay geometry is client work; `build_sign_overlay` gives
// its arrays.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/sign_colour_list.h"

#include <cstdint>
#include <vector>

// Definition flag: a sign without glow colours and without run-time state.
inline constexpr std::uint32_t sign_flag_no_glow = 0x400000;

// One overlay vertex: position, colour R, G, B, A and normal; 28 bytes.
struct sign_overlay_vertex
{
    float position[3];
    std::uint8_t colour[4];
    float normal[3];
};
static_assert(sizeof(sign_overlay_vertex) == 28);

struct sign_overlay
{
    // 486: per cell q with a = 4q: a + 1, a, a + 3, a + 3, a + 2, a + 1.
    std::vector<std::uint16_t> indices;
    // 324: the four corners of each cell at y = 0.125.
    std::vector<sign_overlay_vertex> vertices;
};

// The glow overlay of the colours: R, G and B lowered by 32 where they are 32 or more, A kept.
[[nodiscard]] sign_overlay build_sign_overlay(const sign_colours& glow_colours);

class c_scene_vehicle_component_sign : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr float power_draw = 0.0001f;

    c_scene_vehicle_component_sign();
    ~c_scene_vehicle_component_sign() override;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::sign};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // The simulate list.
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    // The display name when it is the player's own; else, from detail 2, the name and the info
    // lines, and an empty text below.
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;

    // The body draws the overlay in every pass.
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // The tick without the context: lit while on and undamaged, power drawn while lit.
    void step(const vehicle_game_settings& settings);
    [[nodiscard]] bool has_definition_flag(std::uint32_t flag) const;
    // "Electric not connected" and "Missing On/Off" for bound ports without a wire.
    [[nodiscard]] vx_string error_lines() const;
    // The overlay's emission: 3 x (1 in preview or with infinite batteries, else the supply).
    [[nodiscard]] float overlay_emission(bool preview, const vehicle_game_settings& settings) const;

    // ---- fields, declaration order -------------------------------------------------------------
    bool value_bool = false;
    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_electric_slot input_electric;
    sign_colours face_colours;
    sign_colours glow_colours{};
};

static_assert(component_types_nest<c_scene_vehicle_component_sign, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_sign* c_scene_vehicle_component_base::as_sign()
{
    return component_cast<c_scene_vehicle_component_sign>(this);
}
