// mv_font_generator: writes the client's three bitmap fonts of our own into a folder and, when a
// second folder is named, the developer overlay's icons into it.
//
//     mv_font_generator rom/graphics/fonts rom/graphics/ui
//
// "tiny.xml" with "tiny_0.txtr" draws each character of glyph_shapes.h pixel for pixel (5 x 9 in a
// 6 x 10 cell); "regular.xml" with "regular_0.txtr" doubles each shape and rounds its diagonal steps
// (a pixel takes the colour its two neighbours share across a corner), 10 x 18 in a 12 x 20 cell;
// "small.xml" with "small_0.txtr" (the developer overlay's) has the shapes of tiny on tighter lines
// (9 pixels, the shapes' top row at the line's top). "icons.txtr" (64 x 64) holds four icons drawn
// from simple figures: a framed bar, a cross, an arrow and a tick (see write_icons).
// The textures are square, a power of two wide, RGBA8: white, the ink in alpha, rows bottom-up as
// the renderer uploads them. The description lists ASCII 32 to 126 by id and a few kerning pairs.

#include "engine/platform/gpu/texture_file.h"
#include "tools/font_generator/glyph_shapes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

struct font_style
{
    const char* name;
    int scale;
    // Texture side.
    int texture;
    bool smooth;
    // Line metrics in pixels: the line's height, its baseline from the top and the shapes' top row
    // below the line's top.
    int line_height;
    int base;
    int y_offset;
};

constexpr font_style styles[] = {
    {"tiny", 1, 128, false, 10, 8, 1},
    {"regular", 2, 256, true, 20, 16, 2},
    {"small", 1, 128, false, 9, 7, 0},
};

constexpr int glyphs_per_row = 16;

// Pairs whose second character sits closer to the first, in units of the tiny font.
struct kerning_pair
{
    char first;
    char second;
    int amount;
};
constexpr kerning_pair kerning_pairs[] = {
    {'A', 'V', -1}, {'V', 'A', -1}, {'A', 'T', -1}, {'T', 'A', -1}, {'L', 'T', -1},
    {'T', 'o', -1}, {'T', 'a', -1}, {'F', '.', -1}, {'P', '.', -1}, {'r', '.', -1},
};

using bitmap = std::vector<std::vector<bool>>;

bitmap shape_bitmap(const glyph_shape& shape)
{
    bitmap out(shape_rows, std::vector<bool>(shape_columns));
    for (int y = 0; y < shape_rows; ++y)
        for (int x = 0; x < shape_columns; ++x)
            out[y][x] = shape.rows[y][x] == '#';
    return out;
}

bool at(const bitmap& b, int x, int y)
{
    return y >= 0 && y < static_cast<int>(b.size()) && x >= 0 && x < static_cast<int>(b[0].size()) && b[y][x];
}

// Each pixel becomes 2 x 2; a quarter takes the neighbours' colour where they agree across its
// corner and differ from the other two.
bitmap doubled(const bitmap& in, bool smooth)
{
    const int h = static_cast<int>(in.size());
    const int w = static_cast<int>(in[0].size());
    bitmap out(2 * h, std::vector<bool>(2 * w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool p = in[y][x];
            bool q[4] = {p, p, p, p}; // top-left, top-right, bottom-left, bottom-right
            if (smooth)
            {
                const bool up = at(in, x, y - 1), right = at(in, x + 1, y), left = at(in, x - 1, y),
                           down = at(in, x, y + 1);
                if (left == up && left != down && up != right)
                    q[0] = up;
                if (up == right && up != left && right != down)
                    q[1] = right;
                if (down == left && down != right && left != up)
                    q[2] = left;
                if (right == down && right != up && down != left)
                    q[3] = down;
            }
            out[2 * y][2 * x] = q[0];
            out[2 * y][2 * x + 1] = q[1];
            out[2 * y + 1][2 * x] = q[2];
            out[2 * y + 1][2 * x + 1] = q[3];
        }
    return out;
}

struct placed_glyph
{
    int id;
    int x, y, width, height;
};

bool write_bytes(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// A square RGBA8 texture file of the pixels (rows bottom-up).
bool write_texture(const std::string& path, int side, const std::vector<std::uint8_t>& pixels)
{
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = static_cast<std::uint16_t>(side);
    image.height = static_cast<std::uint16_t>(side);
    auto block = vx_make_owned<vx_array<std::uint8_t>>();
    block->set_count(static_cast<std::uint32_t>(pixels.size()));
    std::copy(pixels.begin(), pixels.end(), block->begin());
    image.blocks.emplace_back(std::move(block));
    std::vector<std::uint8_t> bytes;
    if (texture_file_write(image, bytes))
        return false;
    return write_bytes(path, bytes.data(), bytes.size());
}

std::string description(const font_style& style, const std::vector<placed_glyph>& glyphs)
{
    const int s = style.scale;
    std::string xml = "<?xml version=\"1.0\"?>\n<font>\n";
    xml += "\t<info face=\"" + std::string(style.name) + "\" size=\"" + std::to_string(9 * s) +
           "\" bold=\"0\" italic=\"0\" unicode=\"1\" smooth=\"0\" padding=\"0,0,0,0\" spacing=\"1,1\"/>\n";
    xml += "\t<common lineHeight=\"" + std::to_string(style.line_height) + "\" base=\"" +
           std::to_string(style.base) + "\" scaleW=\"" + std::to_string(style.texture) + "\" scaleH=\"" +
           std::to_string(style.texture) + "\" pages=\"1\" packed=\"0\"/>\n";
    xml += "\t<pages>\n\t\t<page id=\"0\" file=\"" + std::string(style.name) + "_0.txtr\"/>\n\t</pages>\n";
    xml += "\t<chars count=\"" + std::to_string(glyphs.size()) + "\">\n";
    for (const placed_glyph& g : glyphs)
    {
        xml += "\t\t<char id=\"" + std::to_string(g.id) + "\" x=\"" + std::to_string(g.x) + "\" y=\"" +
               std::to_string(g.y) + "\" width=\"" + std::to_string(g.width) + "\" height=\"" +
               std::to_string(g.height) + "\" xoffset=\"0\" yoffset=\"" + std::to_string(style.y_offset) +
               "\" xadvance=\"" + std::to_string(6 * s) + "\" page=\"0\" chnl=\"15\"/>\n";
    }
    xml += "\t</chars>\n\t<kernings count=\"" + std::to_string(std::size(kerning_pairs)) + "\">\n";
    for (const kerning_pair& k : kerning_pairs)
    {
        xml += "\t\t<kerning first=\"" + std::to_string(static_cast<int>(k.first)) + "\" second=\"" +
               std::to_string(static_cast<int>(k.second)) + "\" amount=\"" + std::to_string(k.amount * s) +
               "\"/>\n";
    }
    xml += "\t</kernings>\n</font>\n";
    return xml;
}

bool write_font(const std::string& folder, const font_style& style)
{
    const int side = style.texture;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    // White everywhere: the ink is the alpha alone, so filtering never darkens an edge.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    const int cell_w = 6 * style.scale;
    const int cell_h = style.line_height;
    std::vector<placed_glyph> glyphs;
    int index = 0;
    for (const glyph_shape& shape : glyph_shapes)
    {
        bitmap b = shape_bitmap(shape);
        if (style.scale == 2)
            b = doubled(b, style.smooth);
        const int x0 = (index % glyphs_per_row) * cell_w;
        const int y0 = (index / glyphs_per_row) * cell_h;
        ++index;
        const bool blank = shape.character == ' ';
        const int w = blank ? 0 : static_cast<int>(b[0].size());
        const int h = blank ? 0 : static_cast<int>(b.size());
        glyphs.push_back({static_cast<unsigned char>(shape.character), x0, y0, w, h});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Texture row 0 is the bottom row.
                const std::size_t row = static_cast<std::size_t>(side - 1 - (y0 + y));
                pixels[(row * side + static_cast<std::size_t>(x0 + x)) * 4 + 3] = b[y][x] ? 255 : 0;
            }
    }
    const std::string base = folder + "/" + style.name;
    const std::string xml = description(style, glyphs);
    return write_texture(base + "_0.txtr", side, pixels) &&
           write_bytes(base + ".xml", xml.data(), xml.size());
}

// An icon's pixel rectangle on the icon texture: columns [left, right), rows [bottom, top) counted
// from the texture's bottom row.
struct icon_bounds
{
    int left, right, bottom, top;
};

constexpr int icon_side = 64;
constexpr icon_bounds icon_rects[] = {{1, 51, 1, 16}, {23, 32, 17, 26}, {11, 22, 17, 26}, {1, 10, 17, 26}};

// Whether the icon's pixel (x, y), counted from its rectangle's bottom-left corner, is ink.
bool icon_ink(int icon, int x, int y, int w, int h)
{
    switch (icon)
    {
    case 0: // a framed bar with a lighter inner stripe of dots
        return x == 0 || y == 0 || x == w - 1 || y == h - 1 ||
               (y == h / 2 && x % 2 == 1 && x > 2 && x < w - 3);
    case 1: // a tick, two pixels thick
        return (x >= 1 && x <= 3 && (y == 5 - x || y == 4 - x)) ||
               (x >= 3 && x < w && (y == x - 1 || y == x - 2));
    case 2: // an arrow pointing right: a shaft and a head
        return (y == h / 2 && x < w - 1) || (x >= w - 5 && std::abs(y - h / 2) <= (w - 1 - x));
    default: // a cross
        return x == y || x == h - 1 - y;
    }
}

bool write_icons(const std::string& folder)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(icon_side) * icon_side * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    int icon = 0;
    for (const icon_bounds& r : icon_rects)
    {
        const int w = r.right - r.left;
        const int h = r.top - r.bottom;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (icon_ink(icon, x, y, w, h))
                    pixels[(static_cast<std::size_t>(r.bottom + y) * icon_side +
                            static_cast<std::size_t>(r.left + x)) *
                               4 +
                           3] = 255;
        ++icon;
    }
    return write_texture(folder + "/icons.txtr", icon_side, pixels);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: mv_font_generator <fonts folder> [<icons folder>]\n");
        return 2;
    }
    for (const font_style& style : styles)
    {
        if (!write_font(argv[1], style))
        {
            std::fprintf(stderr, "mv_font_generator: could not write the %s font into %s\n", style.name,
                         argv[1]);
            return 1;
        }
    }
    if (argc == 3 && !write_icons(argv[2]))
    {
        std::fprintf(stderr, "mv_font_generator: could not write the icons into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
