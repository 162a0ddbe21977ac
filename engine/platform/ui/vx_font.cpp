/*
 * Turns a bitmap font's XML description into line metrics, a glyph array and a kerning array, and
 * looks both up by binary search. The file and text readers differ only in how they fill the
 * document; both then pass it to read_document, which takes the metrics and texture size first
 * because the glyph coordinates are divided by that size. Glyphs and kerning pairs are sorted
 * after reading, and the lookups depend on that order. Whoever changes the arrays directly must
 * keep them ascending.
 */
#include "engine/platform/ui/vx_font.h"

#include "engine/core/console_log_format.h"
#include "engine/core/data_file.h"
#include "engine/serialise/vx_xml_document.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// The value starts at 0, so a call that leaves it untouched yields 0.
std::int32_t read_int(vx_xml_document& document, vx_xml_node* node, const char* name)
{
    std::int32_t value = 0;
    document.serialise_attr_s32(node, name, value, 0);
    return value;
}

// Clamps rather than wraps: 40000 becomes 32767 and -40000 becomes -32768, so an oversized number
// keeps its sign.
std::int16_t to_s16(std::int32_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

vx_glyph make_glyph(vx_xml_document& document, vx_xml_node* node, std::uint32_t id, float scale_width,
                    float scale_height)
{
    vx_glyph glyph;
    glyph.id = id;
    // The texture position is taken as 16-bit unsigned, as the description stores it.
    const auto x = static_cast<std::uint16_t>(read_int(document, node, "x"));
    const auto y = static_cast<std::uint16_t>(read_int(document, node, "y"));
    glyph.width = to_s16(read_int(document, node, "width"));
    glyph.height = to_s16(read_int(document, node, "height"));
    glyph.xoffset = to_s16(read_int(document, node, "xoffset"));
    glyph.yoffset = to_s16(read_int(document, node, "yoffset"));
    glyph.xadvance = to_s16(read_int(document, node, "xadvance"));
    glyph.u_left = static_cast<float>(x) / scale_width;
    // The 16-bit operands are promoted to int before the addition, so x + width cannot wrap at
    // 65536.
    glyph.u_right = static_cast<float>(x + glyph.width) / scale_width;
    // The description counts y downwards from the top row while v grows upwards, hence the
    // subtraction from 1; the bottom edge has the larger y and so the smaller v.
    glyph.v_bottom = 1.0f - static_cast<float>(y + glyph.height) / scale_height;
    glyph.v_top = 1.0f - static_cast<float>(y) / scale_height;
    return glyph;
}

// Every child element of the node, whatever its name.
template <typename Visit>
void for_each_child_element(vx_xml_node* node, Visit&& visit)
{
    for (vx_xml_node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Child nodes in rapidxml can also be text or comments, which carry no attributes to read.
        if (child->type() == rapidxml::node_element)
        {
            visit(child);
        }
    }
}

} // namespace

void vx_font::read_xml(vx_fair_mutex& file_lock, std::uint8_t kind, vx_string path)
{
    vx_xml_document document(false);
    if (!document.load_file(file_lock, kind, std::move(path)))
    {
        return;
    }
    read_document(document);
}

void vx_font::read_xml_text(std::string_view text)
{
    vx_xml_document document(false);
    if (!document.parse_text(text))
    {
        return;
    }
    read_document(document);
}

// Clears the two arrays only; the line metrics and texture size keep their last values.
void vx_font::destroy()
{
    glyphs.destroy();
    kernings.destroy();
}

// The metrics are overwritten before the size check, so a description with a bad size replaces
// them and also drops glyphs and pairs held from an earlier read. Without a "font" element nothing
// is touched.
void vx_font::read_document(vx_xml_document& document)
{
    vx_xml_node* font = vx_xml_document::first_child(document.root(), "font");
    if (font == nullptr)
    {
        return;
    }
    vx_xml_node* common = vx_xml_document::first_child(font, "common");
    // Without a "common" element all four values become 0, and the size check below then empties
    // the font.
    line_height = to_s16(common != nullptr ? read_int(document, common, "lineHeight") : 0);
    base = to_s16(common != nullptr ? read_int(document, common, "base") : 0);
    scale_width = to_s16(common != nullptr ? read_int(document, common, "scaleW") : 0);
    scale_height = to_s16(common != nullptr ? read_int(document, common, "scaleH") : 0);
    if (scale_width <= 0 || scale_height <= 0)
    {
        // Texture coordinates would divide by the size: the font stays without glyphs.
        console_log_format("[WARNING] font: texture size %d x %d is not above 0; the font is left empty\n",
                           scale_width, scale_height);
        destroy();
        return;
    }
    if (vx_xml_node* chars = vx_xml_document::first_child(font, "chars"))
    {
        read_chars(document, chars);
    }
    if (vx_xml_node* pairs = vx_xml_document::first_child(font, "kernings"))
    {
        read_kernings(document, pairs);
    }
}

void vx_font::read_chars(vx_xml_document& document, vx_xml_node* chars)
{
    const auto w = static_cast<float>(scale_width);
    const auto h = static_cast<float>(scale_height);
    std::uint32_t skipped = 0;
    for_each_child_element(chars,
                           [&](vx_xml_node* node)
                           {
                               std::uint32_t id = 0;
                               document.serialise_attr_u32(node, "id", id, 0);
                               if (find_glyph(id) != nullptr)
                               {
                                   return;
                               }
                               // The limit counts glyphs already held, including those of an
                               // earlier read, not just the ones in this element.
                               if (glyphs.size() >= max_glyphs)
                               {
                                   ++skipped;
                                   return;
                               }
                               glyphs.push_back(make_glyph(document, node, id, w, h));
                           });
    if (skipped != 0)
    {
        console_log_format("[WARNING] font: %u glyphs past the first %u skipped\n", skipped, max_glyphs);
    }
    // Sorted in a vector and written back by index. The count does not change, so the array is
    // neither grown nor emptied.
    std::vector<vx_glyph> sorted(glyphs.begin(), glyphs.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const vx_glyph& a, const vx_glyph& b) { return a.id < b.id; });
    for (std::uint32_t i = 0; i < glyphs.size(); ++i)
    {
        glyphs.at(i) = sorted[i];
    }
}

// Starts from the pairs already held, so a second read adds to them and max_kernings bounds the
// total. The member array is replaced only once the merged list is complete and sorted.
void vx_font::read_kernings(vx_xml_document& document, vx_xml_node* pairs)
{
    std::vector<vx_kerning> sorted(kernings.begin(), kernings.end());
    std::uint32_t skipped = 0;
    for_each_child_element(
        pairs,
        [&](vx_xml_node* node)
        {
            if (sorted.size() >= max_kernings)
            {
                ++skipped;
                return;
            }
            std::uint32_t first = 0;
            std::uint32_t second = 0;
            document.serialise_attr_u32(node, "first", first, 0);
            document.serialise_attr_u32(node, "second", second, 0);
            // The key puts the first character in the high half, so pairs sort by first and then
            // second character: (65, 86) gives 65 x 65536 + 86 = 4259926.
            sorted.push_back({vx_kerning::make_key(first, second), read_int(document, node, "amount")});
        });
    if (skipped != 0)
    {
        console_log_format("[WARNING] font: %u kerning pairs past the first %u skipped\n", skipped,
                           max_kernings);
    }
    // Stable: a key given twice keeps its pairs in file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const vx_kerning& a, const vx_kerning& b) { return a.key < b.key; });
    // The old pairs are already in the sorted list; without emptying the array first they would be
    // stored twice.
    kernings.destroy();
    kernings.set_capacity(static_cast<std::uint32_t>(sorted.size()));
    for (const vx_kerning& pair : sorted)
    {
        kernings.push_back(pair);
    }
}

// The range is half open and high is cut to the glyph count, so an empty or inverted range returns
// null without reading the array. For ids 65, 66, 70 and code point 70, middle is 1 (66, too
// small), low becomes 2, and the next middle, 2, is the match.
const vx_glyph* vx_font::find_glyph(std::uint32_t code_point, std::uint32_t low, std::uint32_t high) const
{
    high = std::min(high, glyphs.size());
    while (low < high)
    {
        // Written this way because low + high could overflow for large bounds.
        const std::uint32_t middle = low + (high - low) / 2;
        const vx_glyph& glyph = glyphs.at(middle);
        if (glyph.id == code_point)
        {
            return &glyph;
        }
        if (glyph.id < code_point)
        {
            // Middle is already ruled out; without the + 1 a range of one element would never
            // shrink.
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    return nullptr;
}

// The same halving as find_glyph, over packed keys. The order of the arguments matters: (65, 86)
// and (86, 65) are different keys.
std::int32_t vx_font::get_kerning(std::uint32_t first, std::uint32_t second) const
{
    const std::uint32_t key = vx_kerning::make_key(first, second);
    std::uint32_t low = 0;
    std::uint32_t high = kernings.size();
    while (low < high)
    {
        const std::uint32_t middle = low + (high - low) / 2;
        const vx_kerning& pair = kernings.at(middle);
        if (pair.key == key)
        {
            return pair.amount;
        }
        if (pair.key < key)
        {
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    return 0;
}
