#pragma once
// vx_font: a bitmap font read from its XML description (the "font" element with "common", "chars"
// and "kernings"): line metrics, the glyphs sorted by code point and the kerning pairs sorted by key.
//
// A file whose "scaleW" or "scaleH" is not above 0 leaves the font empty. At most max_glyphs glyphs
// and max_kernings pairs are kept; the rest are skipped with one console line.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/ui/vx_glyph.h"
#include "engine/platform/ui/vx_kerning.h"
#include "engine/serialise/vx_xml_document.h"

#include <cstdint>
#include <string_view>

class vx_font
{
public:
    static constexpr std::uint32_t max_glyphs = 4096;
    static constexpr std::uint32_t max_kernings = 65536;

    // Reads the file; a file that does not read or holds no "font" element leaves the font unchanged.
    void read_xml(vx_fair_mutex& file_lock, std::uint8_t kind, vx_string path);
    // The same from text (tests, tools).
    void read_xml_text(std::string_view text);
    void destroy();

    // Binary search of glyphs [low, high) by code point; null when absent.
    [[nodiscard]] const vx_glyph* find_glyph(std::uint32_t code_point, std::uint32_t low,
                                             std::uint32_t high) const;
    [[nodiscard]] const vx_glyph* find_glyph(std::uint32_t code_point) const
    {
        return find_glyph(code_point, 0, glyphs.size());
    }
    // The pair's amount, 0 when absent.
    [[nodiscard]] std::int32_t get_kerning(std::uint32_t first, std::uint32_t second) const;

    std::int16_t line_height = 0;
    std::int16_t base = 0;
    std::int16_t scale_width = 0;
    std::int16_t scale_height = 0;
    vx_ring_array<vx_glyph> glyphs;
    vx_ring_array<vx_kerning> kernings;

private:
    void read_document(vx_xml_document& document);
    void read_chars(vx_xml_document& document, vx_xml_node* chars);
    void read_kernings(vx_xml_document& document, vx_xml_node* pairs);
};
