#pragma once
// vx_text_mesh: a text laid out with a bitmap font into textured quads (vx_vf_pos_uv_clr, 16-bit
// indices): kerning, line breaks at newlines and by word wrapping at max_width, one of nine anchors
// of the layout box, and four colour slots chosen by tags ("<1>" selects slot 1).
//
// Positions are in pixels times `scale` with y growing upwards; the layout box is centred on the
// origin (alignment 0 puts the first line's top at box_height / 2 and each line's start at
// -max_width / 2). At most max_visible_glyphs glyphs are laid out; the rest of the text is dropped
// with a console line.
//
// The working arrays are kept between builds, so a build allocates only the geometry's two arrays.

#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/ui/vx_font.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class vx_text_mesh
{
public:
    // 16-bit indices reach 65536 vertices: 16384 quads.
    static constexpr std::uint32_t max_visible_glyphs = 16384;

    struct text_slot
    {
        // RGBA, red in the lowest byte.
        std::uint32_t colour = 0xFFFFFFFFu;
        std::uint8_t slanted = 0;
    };

    // Slot 0 to 3: its colour, not slanted. Other indices are ignored.
    void set_slot(std::uint32_t index, std::uint32_t colour);

    // Lays the text out into a new geometry of the manager (released and replaced; none for a text
    // without visible glyphs), marked for upload.
    void build(vx_resource_manager& manager, std::string_view text);
    // The same layout into the caller's geometry (4 vertices and 6 indices per visible glyph).
    void build_into(std::string_view text, vx_geometry_data<24>& out);
    // Releases the geometry through the manager.
    void release(vx_resource_manager& manager);

    float line_spacing = 1.0f;
    std::int32_t alignment = 0;
    float max_width = 0.0f;
    float box_height = 0.0f;
    float measured_width = 0.0f;
    float measured_height = 0.0f;
    float scale = 1.0f;
    const vx_font* font = nullptr;
    vx_resource_geometry* geometry = nullptr;
    std::array<text_slot, 4> slots{};

private:
    struct glyph_record
    {
        // Null for a line break.
        const vx_glyph* glyph = nullptr;
        std::uint32_t code_point = 0;
        std::int32_t kerning = 0;
        const text_slot* slot = nullptr;
    };
    struct line
    {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        float width = 0.0f;
    };

    void parse_glyphs(std::string_view text);
    // The number of visible glyphs.
    std::uint32_t break_lines();
    void fill_vertices(std::uint32_t visible, vx_geometry_data<24>& out);
    // Lays out into the geometry data; the visible glyph count.
    std::uint32_t layout(std::string_view text, vx_geometry_data<24>& out);

    std::vector<glyph_record> m_records;
    std::vector<line> m_lines;
};

// Decodes the UTF-8 code point at `at` and moves past it; false (nothing moved) when the sequence is
// cut short by the end of the text. A lead byte below 0x80 is one byte, 0x80 to 0xDF two, 0xE0 to 0xEF
// three, 0xF0 and above four.
[[nodiscard]] bool utf8_next(std::string_view text, std::size_t& at, std::uint32_t& code_point);
