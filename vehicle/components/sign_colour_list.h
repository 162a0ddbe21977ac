#pragma once
// The compact colour-list text of a sign's 81 cells ("gc" and "gca"): items separated by ",", in
// cell order. An item is the colour's RGBA number in upper-case hexadecimal without leading zeros
// and without its alpha byte: opaque white is "x", (20, 20, 20, 255) "141414", opaque black the
// empty item and (0, 0, 0, 0) "0". Any other colour that is not opaque is written as all eight
// digits, so it reads back exactly.
//
// Reading an item: "x" stands for "FFFFFF"; "FF" is appended, at most eight characters are kept
// and their leading hexadecimal digits give the number. The one-character item "0" reads as
// (0, 0, 0, 0). A list with fewer items keeps the cells beyond its last item; items past the
// 81st are ignored.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <string>
#include <string_view>

inline constexpr std::size_t sign_cell_count = 81;
using sign_colours = std::array<vx_color, sign_cell_count>;

[[nodiscard]] std::string sign_colour_item(const vx_color& colour);
[[nodiscard]] vx_color sign_colour_item_read(std::string_view item);
[[nodiscard]] std::string sign_colour_list_write(const sign_colours& colours);
void sign_colour_list_read(std::string_view text, sign_colours& colours);
