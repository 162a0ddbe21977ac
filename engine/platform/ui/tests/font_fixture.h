/*
 * Writes a small font description as XML text from a list of glyphs, so that tests can choose
 * metrics without a font file.
 */
#pragma once
// Test fonts made from text: every glyph a w x h box at its own texture position.

#include "engine/platform/ui/vx_font.h"

#include <string>
#include <vector>

struct fixture_glyph
{
    // The id and the advance have no defaults, so a test gives at least these two, as in {'a', 5}.
    unsigned id;
    int xadvance;
    int width = 4;
    int height = 6;
    int xoffset = 0;
    int yoffset = 1;
};

// The kernings are pasted in as ready XML elements. Glyphs keep the given order, and repeated ids
// are not removed.
inline std::string font_xml(const std::vector<fixture_glyph>& glyphs, const std::string& kernings = "",
                            int line_height = 10, int scale_w = 64, int scale_h = 64)
{
    std::string xml = "<font><common lineHeight=\"" + std::to_string(line_height) +
                      "\" base=\"8\" scaleW=\"" + std::to_string(scale_w) + "\" scaleH=\"" +
                      std::to_string(scale_h) + "\"/><chars>";
    int x = 0;
    for (const fixture_glyph& g : glyphs)
    {
        xml += "<char id=\"" + std::to_string(g.id) + "\" x=\"" + std::to_string(x) + "\" y=\"8\" width=\"" +
               std::to_string(g.width) + "\" height=\"" + std::to_string(g.height) + "\" xoffset=\"" +
               std::to_string(g.xoffset) + "\" yoffset=\"" + std::to_string(g.yoffset) + "\" xadvance=\"" +
               std::to_string(g.xadvance) + "\"/>";
        // The step is fixed at 4, the default width; a wider glyph overlaps its neighbour's
        // rectangle.
        x += 4;
    }
    return xml + "</chars><kernings>" + kernings + "</kernings></font>";
}
