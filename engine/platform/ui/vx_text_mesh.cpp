#include "engine/platform/ui/vx_text_mesh.h"

#include "engine/core/console_log_format.h"

#include <algorithm>
#include <cstring>

namespace
{

std::size_t utf8_length(std::uint8_t lead)
{
    if (lead < 0x80)
    {
        return 1;
    }
    if (lead < 0xE0)
    {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

// The slot a tag's text selects: its decimal number when 0 to 3; slot 0 for anything else, a
// number of more than nine digits among them.
std::uint32_t tag_slot(const char* tag, std::uint32_t length)
{
    std::uint32_t digits = 0;
    std::int64_t value = 0;
    bool negative = false;
    std::uint32_t i = 0;
    if (i < length && (tag[i] == '-' || tag[i] == '+'))
    {
        negative = tag[i] == '-';
        ++i;
    }
    for (; i < length && tag[i] >= '0' && tag[i] <= '9'; ++i)
    {
        if (++digits > 9)
        {
            return 0;
        }
        value = value * 10 + (tag[i] - '0');
    }
    if (negative || value > 3)
    {
        return 0;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

bool utf8_next(std::string_view text, std::size_t& at, std::uint32_t& code_point)
{
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = utf8_length(lead);
    if (at + length > text.size())
    {
        return false;
    }
    static constexpr std::uint8_t lead_mask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t value = lead & lead_mask[length];
    for (std::size_t k = 1; k < length; ++k)
    {
        value = value << 6 | (static_cast<std::uint8_t>(text[at + k]) & 0x3Fu);
    }
    at += length;
    code_point = value;
    return true;
}

void vx_text_mesh::set_slot(std::uint32_t index, std::uint32_t colour)
{
    if (index < slots.size())
    {
        slots[index] = {colour, 0};
    }
}

void vx_text_mesh::parse_glyphs(std::string_view text)
{
    m_records.clear();
    if (font == nullptr)
    {
        return;
    }
    std::uint32_t previous = 0;
    const text_slot* active = &slots[0];
    bool in_tag = false;
    char tag[16];
    std::uint32_t tag_length = 0;
    std::uint32_t visible = 0;
    std::size_t at = 0;
    std::uint32_t c = 0;
    while (at < text.size() && utf8_next(text, at, c))
    {
        if (in_tag && c != '<')
        {
            if (c == '>')
            {
                // A tag longer than the buffer holds more than nine digits or is no number: slot 0.
                active = &slots[tag_length <= sizeof tag ? tag_slot(tag, tag_length) : 0];
                previous = 0;
                in_tag = false;
            }
            else if (tag_length++ < sizeof tag)
            {
                tag[tag_length - 1] = static_cast<char>(c);
            }
            continue;
        }
        if (!in_tag && c == '<')
        {
            in_tag = true;
            tag_length = 0;
            continue;
        }
        // "<" inside a tag: the tag is dropped and the "<" is text.
        in_tag = false;
        const vx_glyph* glyph = font->find_glyph(c);
        if (glyph == nullptr && c != '\n')
        {
            continue;
        }
        if (glyph != nullptr && visible == max_visible_glyphs)
        {
            console_log_format(
                "[WARNING] text: more than %u visible glyphs; the rest of the text is dropped\n",
                max_visible_glyphs);
            return;
        }
        visible += glyph != nullptr ? 1 : 0;
        m_records.push_back({glyph, c, font->get_kerning(previous, c), active});
        previous = c;
    }
}

std::uint32_t vx_text_mesh::break_lines()
{
    m_lines.clear();
    m_lines.push_back({0, 0, 0.0f});
    std::uint32_t visible = 0;
    std::uint32_t word = 0;
    const auto n = static_cast<std::uint32_t>(m_records.size());
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const glyph_record& record = m_records[i];
        if (record.glyph == nullptr)
        {
            m_lines.back().count = i - m_lines.back().first;
            m_lines.push_back({i + 1, 0, 0.0f});
            word = 0;
            continue;
        }
        line& current = m_lines.back();
        ++current.count;
        current.width += static_cast<float>(record.glyph->xadvance) * scale;
        ++visible;
        word = record.code_point == ' ' ? 0 : word + 1;
        // A word that is the whole line stays on it, however wide.
        if (current.width > max_width && current.count >= 2 && word < current.count)
        {
            for (std::uint32_t k = 0; k < word; ++k)
            {
                const vx_glyph* taken = m_records[i - k].glyph;
                current.width -= static_cast<float>(taken->xadvance) * scale;
                --visible;
            }
            current.count -= word;
            i -= word;
            m_lines.push_back({i + 1, 0, 0.0f});
            word = 0;
        }
    }
    if (m_lines.back().count == 0)
    {
        m_lines.pop_back();
    }
    return visible;
}

void vx_text_mesh::fill_vertices(std::uint32_t visible, vx_geometry_data<24>& out)
{
    if (visible == 0)
    {
        return;
    }
    out.fill_quad_indices(visible);
    const float line_height = font->line_height;
    measured_width = 0.0f;
    for (const line& l : m_lines)
    {
        measured_width = std::max(measured_width, l.width);
    }
    measured_height = (static_cast<float>(m_lines.size() - 1) * line_spacing + 1.0f) * line_height * scale;
    std::uint32_t quad = 0;
    for (std::uint32_t i = 0; i < m_lines.size(); ++i)
    {
        const line& l = m_lines[i];
        const float h = line_height * line_spacing * scale * static_cast<float>(i);
        const std::int32_t column = alignment % 3;
        const std::int32_t row = alignment / 3;
        float pen = column == 0   ? -max_width / 2.0f
                    : column == 1 ? -l.width / 2.0f
                                  : max_width / 2.0f - l.width;
        float y = row == 0   ? box_height / 2.0f - h
                  : row == 1 ? measured_height / 2.0f - h
                             : measured_height - box_height / 2.0f - h;
        if (alignment < 0 || alignment > 8)
        {
            pen = 0.0f;
            y = 0.0f;
        }
        for (std::uint32_t r = l.first; r < l.first + l.count; ++r)
        {
            const glyph_record& record = m_records[r];
            if (record.glyph == nullptr)
            {
                continue;
            }
            const vx_glyph& g = *record.glyph;
            pen += static_cast<float>(record.kerning) * scale;
            const float left = pen + static_cast<float>(g.xoffset) * scale;
            const float right = left + static_cast<float>(g.width) * scale;
            const float top = y - static_cast<float>(g.yoffset) * scale;
            const float bottom = top - static_cast<float>(g.height) * scale;
            float slant_top = 0.0f;
            float slant_bottom = 0.0f;
            if (record.slot->slanted != 0)
            {
                const float t = -static_cast<float>(g.yoffset) * scale;
                const float o = static_cast<float>(g.height) * scale;
                slant_top = 0.3f * t;
                slant_bottom = 0.3f * (t - o);
            }
            const vx_vf_pos_uv_clr corners[4] = {
                {{left + slant_bottom, bottom, 0.0f}, record.slot->colour, {g.u_left, g.v_bottom}},
                {{left + slant_top, top, 0.0f}, record.slot->colour, {g.u_left, g.v_top}},
                {{right + slant_top, top, 0.0f}, record.slot->colour, {g.u_right, g.v_top}},
                {{right + slant_bottom, bottom, 0.0f}, record.slot->colour, {g.u_right, g.v_bottom}},
            };
            std::memcpy(out.vertex_bytes.data() + std::size_t{quad} * 4 * 24, corners, sizeof corners);
            ++quad;
            pen += static_cast<float>(g.xadvance) * scale;
        }
    }
}

std::uint32_t vx_text_mesh::layout(std::string_view text, vx_geometry_data<24>& out)
{
    parse_glyphs(text);
    const std::uint32_t visible = break_lines();
    out.construct(4 * visible, 6 * visible);
    fill_vertices(visible, out);
    return visible;
}

void vx_text_mesh::build_into(std::string_view text, vx_geometry_data<24>& out)
{
    (void)layout(text, out);
}

void vx_text_mesh::build(vx_resource_manager& manager, std::string_view text)
{
    vx_geometry_data<24> data;
    const std::uint32_t visible = layout(text, data);
    release(manager);
    if (visible == 0)
    {
        return;
    }
    geometry = manager.create_geometry();
    geometry->set_data(data);
    manager.mark_dirty(e_resource_store::geometries, geometry);
    data.destroy();
}

void vx_text_mesh::release(vx_resource_manager& manager)
{
    if (geometry != nullptr)
    {
        manager.release(e_resource_store::geometries, geometry);
        geometry = nullptr;
    }
}
