#pragma once
// Hover texts of components: one info line per port, in the form the tooltip widgets read
// ("###0" label "###1" value "###1" node type), and the names, colours and link widths of the
// logic node types.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/vx_string.h"
#include "vehicle/components/vehicle_game_settings.h"

#include <array>
#include <cstdint>
#include <string_view>

class c_component_slot_lists;

// One info line. The key hint "$[...]" is cut out of the label with the character before it
// (kept as the label's form has it), then trailing blanks go.
[[nodiscard]] vx_string format_tooltip_line(std::string_view label, std::string_view value,
                                            std::uint32_t type);

// The name text of a node type from the text table; empty outside 0..8.
[[nodiscard]] vx_string e_logic_node_type_name(std::int32_t type);

// The accessibility palette's nine node colours, owned by the UI.
using logic_node_palette = std::array<std::uint32_t, 9>;
// Entry `type` of the palette; opaque black (0xFF000000) outside 0..8.
[[nodiscard]] std::uint32_t e_logic_node_type_colour(std::int32_t type, const logic_node_palette& palette);

// The port lines of an extended component, in order: logic ports, fluid, torque, electric and
// rope ports; ports without a node give no line.
[[nodiscard]] vx_string component_port_info_lines(const c_component_slot_lists& lists,
                                                  const vehicle_game_settings& settings);
