#pragma once
// c_interactable_label_table: the rows of the looked-at target's label as the HUD's label table
// shows them, rebuilt from the logic's marked-up text: lines are separated by "###0"; a line
// holding "###1" is a data row (name "###1" value "###1" node type), any other a plain text.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <string_view>

// The colours the table draws with: the nine logic node colours and the dark and light text
// colours of the accessibility palette (its colours 18 and 19).
struct interactable_label_palette
{
    std::array<std::uint32_t, 9> node_colours{0xff3cb44bu, 0xff4363d8u, 0xffe6194bu, 0xff42d4f4u, 0xfff032e6u,
                                              0xffffe119u, 0xff469990u, 0xff9a6324u, 0xffa9a9a9u};
    std::uint32_t dark_text = 0xff141414u;
    std::uint32_t light_text = 0xffe6e6e6u;
};

struct interactable_label_row
{
    bool is_data = false;
    // The plain row's text, or the data row's name.
    vx_string name;
    vx_string value;
    std::uint32_t colour = 0;
    std::uint32_t text_colour = 0;
};

class c_interactable_label_table
{
public:
    // Names longer than this are cut.
    static constexpr std::size_t name_limit = 16;
    static constexpr std::size_t name_cut = 13;

    // Releases every row, then adds the text's rows in order.
    void fill(std::string_view text, const interactable_label_palette& palette = {});
    void clear() { rows.destroy(); }

    vx_ring_array<interactable_label_row> rows;
};

// A name of more than 16 bytes: its first 13 bytes (fewer where a UTF-8 sequence would be cut)
// and "..".
[[nodiscard]] vx_string interactable_label_name(std::string_view name);
// A decimal node type of at most nine digits; anything else 0.
[[nodiscard]] std::int32_t interactable_label_type(std::string_view text);
// The text colour readable on `colour` (0xAABBGGRR): dark when its BT.601 luma is above 87.
[[nodiscard]] std::uint32_t interactable_label_text_colour(std::uint32_t colour,
                                                           const interactable_label_palette& palette);
