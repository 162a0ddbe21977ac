/*
 * Builds framebuffers with texture attachments, clears them, and copies between them. The format
 * table turns an attachment's format number into GL texture settings, and the shared base code
 * uses it to make a texture and attach it to whichever framebuffer is bound. Constructors and
 * add_attachment only record sizes and formats; GL objects appear in create_gpu_object, which
 * brackets its attachments between begin_framebuffer and end_framebuffer. The copy_to variants
 * reduce their flags to one blit mask and share blit_to. The clear and blit calls leave their
 * framebuffers bound, so later drawing goes there until something else is bound.
 */
#include "engine/platform/gpu/vx_resource_target.h"

#include "engine/core/console_log_format.h"
#include "engine/platform/gpu/vx_resource_texture.h"

#include <utility>

namespace
{

// The GL texture made for an attachment format.
struct format_row
{
    gl_int internal_format;
    gl_enum format;
    gl_enum type;
    // Used for both magnification and minification by set_image.
    gl_int filter;
    // Attachment point for depth formats; 0 for colour formats, which attach where they are put.
    gl_enum depth_point;
    // Turns on depth comparison, so a shadow sampler gets the result of the test instead of the
    // stored depth.
    bool compare;
};

// Indexed directly by the format value, so the rows must stay in the order of
// e_render_target_format. Format 8, for example, picks the r16f row. Row 0 stands for "none" and
// is never used to make a texture.
constexpr format_row format_rows[] = {
    {0, 0, 0, 0, 0, false},
    {gl_const::depth_component, gl_const::depth_component, gl_const::unsigned_int, gl_const::nearest,
     gl_const::depth_attachment, false},
    {gl_const::depth_component, gl_const::depth_component, gl_const::unsigned_int, gl_const::linear,
     gl_const::depth_attachment, true},
    {gl_const::depth24_stencil8, gl_const::depth_stencil, gl_const::unsigned_int_24_8, gl_const::nearest,
     gl_const::depth_stencil_attachment, false},
    {gl_const::rgba, gl_const::rgba, gl_const::unsigned_byte, gl_const::linear, 0, false},
    {gl_const::rgba16f, gl_const::rgba, gl_const::float_type, gl_const::linear, 0, false},
    {gl_const::rgba32f, gl_const::rgba, gl_const::float_type, gl_const::linear, 0, false},
    {gl_const::r8, gl_const::red, gl_const::unsigned_byte, gl_const::linear, 0, false},
    {gl_const::r16f, gl_const::red, gl_const::float_type, gl_const::linear, 0, false},
    {gl_const::rg, gl_const::rg, gl_const::unsigned_byte, gl_const::linear, 0, false},
    {gl_const::rg16f, gl_const::rg, gl_const::float_type, gl_const::linear, 0, false},
};

constexpr std::uint32_t format_count = sizeof(format_rows) / sizeof(format_rows[0]);

// Guards the table lookup: formats 1 to 10 pass, while none and anything past the last row are
// turned away.
bool is_known(std::uint32_t format)
{
    return format != render_target_format_none && format < format_count;
}

// Relies on the depth formats being numbered below rgba8: with the present table 4 to 10 are
// colour. A new depth format placed after rgba8 would be taken for a colour one.
bool is_colour(std::uint32_t format)
{
    return format >= render_target_format_rgba8 && format < format_count;
}

// Image and the table's parameters of the texture bound to GL_TEXTURE_2D.
void set_image(const format_row& row, std::uint32_t width, std::uint32_t height)
{
    const vx_gl_table& g = gl();
    // The null data pointer reserves storage without filling it, so the contents are undefined
    // until the target is cleared or drawn to.
    g.tex_image_2d(gl_const::texture_2d, 0, row.internal_format, static_cast<gl_sizei>(width),
                   static_cast<gl_sizei>(height), 0, row.format, row.type, nullptr);
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_mag_filter, row.filter);
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter, row.filter);
    if (row.compare)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_compare_mode,
                         gl_const::compare_ref_to_texture);
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_compare_func, gl_const::lequal);
    }
}

void clamp_to_edge()
{
    gl().tex_parameteri(gl_const::texture_2d, gl_const::texture_wrap_s, gl_const::clamp_to_edge);
    gl().tex_parameteri(gl_const::texture_2d, gl_const::texture_wrap_t, gl_const::clamp_to_edge);
}

// An attachment without a format never got a texture. The name is zeroed after deletion because GL
// may hand the same number to another texture.
void delete_texture(vx_render_target_attachment& attachment)
{
    if (attachment.format != render_target_format_none)
    {
        gl().delete_textures(1, &attachment.texture);
        attachment.texture = 0;
    }
}

// Leaves the new framebuffer bound, which the attachment calls that follow depend on: they attach
// to the bound framebuffer and do not name one.
void begin_framebuffer(gl_uint& framebuffer)
{
    gl().gen_framebuffers(1, &framebuffer);
    gl().bind_framebuffer(gl_const::framebuffer, framebuffer);
}

void end_framebuffer()
{
    // The status is not acted upon: an incomplete target draws nothing.
    (void)gl().check_framebuffer_status(gl_const::framebuffer);
    gl().bind_framebuffer(gl_const::framebuffer, 0);
}

} // namespace

// ---- base -----------------------------------------------------------------------------------

vx_resource_target_base::vx_resource_target_base(std::uint32_t width, std::uint32_t height, vx_string name)
    : m_width(width != 0 ? width : 1), m_height(height != 0 ? height : 1), m_name(std::move(name))
{
}

// Must run between begin_framebuffer and end_framebuffer. With an unknown format it makes nothing
// and the texture name stays 0.
void vx_resource_target_base::make_attachment(vx_render_target_attachment& attachment, gl_enum point) const
{
    if (!is_known(attachment.format))
    {
        return;
    }
    const format_row& row = format_rows[attachment.format];
    const vx_gl_table& g = gl();
    g.gen_textures(1, &attachment.texture);
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, attachment.texture);
    // Only level 0 is given an image, so the level range is cut to it; the texture is then
    // complete without mipmaps.
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_max_level, 0);
    set_image(row, m_width, m_height);
    // The row's own attachment point wins for depth formats, so callers may pass any point for
    // those. A depth-stencil texture goes to the combined point even when color_attachment0 was
    // passed.
    g.framebuffer_texture_2d(gl_const::framebuffer, row.depth_point != 0 ? row.depth_point : point,
                             gl_const::texture_2d, attachment.texture, 0);
    gl_drain_errors();
    clamp_to_edge();
}

// Leaves this framebuffer bound with a viewport covering it, ready for drawing. The stencil buffer
// is not touched.
void vx_resource_target_base::bind_and_clear(std::uint32_t colour, bool clear_depth) const
{
    const vx_gl_table& g = gl();
    // Unpacks one byte per channel, red lowest. 0xFF804020 gives red 32/255, green 64/255, blue
    // 128/255 and alpha 255/255.
    g.clear_color(
        static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
        static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f);
    // glClear obeys the write masks, so a mask left off by an earlier pass would keep old
    // contents. The masks stay on afterwards.
    g.color_mask(1, 1, 1, 1);
    if (clear_depth)
    {
        g.depth_mask(1);
    }
    g.bind_framebuffer(gl_const::framebuffer, m_framebuffer);
    g.viewport(0, 0, static_cast<gl_sizei>(m_width), static_cast<gl_sizei>(m_height));
    g.clear(gl_const::color_buffer_bit | (clear_depth ? gl_const::depth_buffer_bit : 0));
    g.clear_color(0.0f, 0.0f, 0.0f, 1.0f);
}

// Also serves to select the target: with all three flags false it still binds the framebuffer and
// sets the viewport, and merely skips the clear. Colour is cleared to the current GL clear colour,
// which bind_and_clear leaves at opaque black.
void vx_resource_target_base::clear_buffers(bool colour, bool depth, bool stencil) const
{
    const vx_gl_table& g = gl();
    gl_bitfield bits = 0;
    if (colour)
    {
        g.color_mask(1, 1, 1, 1);
        bits |= gl_const::color_buffer_bit;
    }
    if (depth)
    {
        g.depth_mask(1);
        bits |= gl_const::depth_buffer_bit;
    }
    if (stencil)
    {
        // Enables all eight stencil bits for writing, since masked bits would survive the clear.
        g.stencil_mask(255);
        g.clear_stencil(0);
        bits |= gl_const::stencil_buffer_bit;
    }
    g.bind_framebuffer(gl_const::framebuffer, m_framebuffer);
    g.viewport(0, 0, static_cast<gl_sizei>(m_width), static_cast<gl_sizei>(m_height));
    if (bits != 0)
    {
        g.clear(bits);
    }
}

// Both rectangles use this target's size, so the source should be at least as large. GL also
// requires the two stencil formats to match. Afterwards the source stays bound for reading and
// this target for drawing.
void vx_resource_target_base::blit_stencil_from(const vx_resource_target_base& source) const
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::read_framebuffer, source.m_framebuffer);
    g.bind_framebuffer(gl_const::draw_framebuffer, m_framebuffer);
    const auto w = static_cast<gl_int>(m_width);
    const auto h = static_cast<gl_int>(m_height);
    g.blit_framebuffer(0, 0, w, h, 0, 0, w, h, gl_const::stencil_buffer_bit, gl_const::nearest);
}

void vx_resource_target_base::blit_to(const vx_resource_target_base* destination, gl_bitfield mask) const
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::read_framebuffer, m_framebuffer);
    g.bind_framebuffer(gl_const::draw_framebuffer, destination != nullptr ? destination->m_framebuffer : 0);
    const auto w = static_cast<gl_int>(m_width);
    const auto h = static_cast<gl_int>(m_height);
    // Nearest is the only filter GL accepts when the mask includes depth or stencil. The
    // rectangles are equal in size, so nothing is scaled.
    g.blit_framebuffer(0, 0, w, h, 0, 0, w, h, mask, gl_const::nearest);
}

namespace
{

// Asking for depth from a depth-stencil attachment brings the stencil along even when the stencil
// flag is false. With a plain depth format, depth alone yields just the depth bit.
gl_bitfield copy_mask(bool colour, bool depth, bool stencil, std::uint32_t depth_format)
{
    gl_bitfield mask = colour ? gl_const::color_buffer_bit : 0;
    if (depth)
    {
        mask |= gl_const::depth_buffer_bit;
        if (depth_format == render_target_format_depth_stencil)
        {
            mask |= gl_const::stencil_buffer_bit;
        }
    }
    if (stencil)
    {
        mask |= gl_const::stencil_buffer_bit;
    }
    return mask;
}

} // namespace

// ---- plain target ---------------------------------------------------------------------------

vx_resource_target::vx_resource_target(std::uint32_t width, std::uint32_t height, std::uint32_t colour_format,
                                       std::uint32_t depth_format, vx_string name)
    : vx_resource_target_base(width, height, std::move(name))
{
    // Only the formats are kept here; the textures are made later from them.
    m_colour.format = colour_format;
    m_depth.format = depth_format;
}

void vx_resource_target::create_gpu_object(vx_fair_mutex&)
{
    begin_framebuffer(m_framebuffer);
    if (m_colour.format != render_target_format_none)
    {
        make_attachment(m_colour, gl_const::color_attachment0);
    }
    if (m_depth.format != render_target_format_none)
    {
        // The colour point passed here is a filler: the table's depth point replaces it for a
        // depth format.
        make_attachment(m_depth, gl_const::color_attachment0);
    }
    if (m_colour.format == render_target_format_none)
    {
        // A new framebuffer draws to and reads from colour attachment 0 by default. With no colour
        // texture there, both must be switched off or the depth-only framebuffer may count as
        // incomplete.
        gl().draw_buffer(gl_const::none);
        gl().read_buffer(gl_const::none);
    }
    end_framebuffer();
}

void vx_resource_target::release_gpu_object()
{
    gl().delete_framebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    delete_texture(m_colour);
    delete_texture(m_depth);
}

void vx_resource_target::copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                                 bool stencil) const
{
    blit_to(destination, copy_mask(colour, depth, stencil, m_depth.format));
}

// ---- mipmapped target -----------------------------------------------------------------------

vx_resource_target_mipmapped::vx_resource_target_mipmapped(std::uint32_t width, std::uint32_t height,
                                                           vx_string name)
    : vx_resource_target_base(width, height, std::move(name))
{
    m_colour.format = render_target_format_r16f;
    m_colour.levels = levels;
}

// Does by hand what make_attachment does, because this texture needs a longer level range and a
// mipmapped minification filter.
void vx_resource_target_mipmapped::create_gpu_object(vx_fair_mutex&)
{
    const vx_gl_table& g = gl();
    begin_framebuffer(m_framebuffer);
    g.gen_textures(1, &m_colour.texture);
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, m_colour.texture);
    // Caps the chain that mipmap generation fills. A 256x256 target stops at 4x4, which is level
    // 6.
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_max_level, static_cast<gl_int>(m_colour.levels));
    if (is_colour(m_colour.format))
    {
        set_image(format_rows[m_colour.format], m_width, m_height);
        g.framebuffer_texture_2d(gl_const::framebuffer, gl_const::color_attachment0, gl_const::texture_2d,
                                 m_colour.texture, 0);
    }
    gl_drain_errors();
    // Level 0 has no defined contents yet; this call is there to allocate the smaller levels,
    // without which the mipmapped filter below would find the texture incomplete.
    g.generate_mipmap(gl_const::texture_2d);
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_mag_filter, gl_const::linear);
    // Replaces the plain filter that set_image took from the table, so this has to come after it.
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter, gl_const::linear_mipmap_nearest);
    clamp_to_edge();
    g.bind_texture(gl_const::texture_2d, 0);
    if (m_colour.format == render_target_format_none)
    {
        g.draw_buffer(gl_const::none);
        g.read_buffer(gl_const::none);
    }
    end_framebuffer();
}

void vx_resource_target_mipmapped::release_gpu_object()
{
    gl().delete_framebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    delete_texture(m_colour);
}

void vx_resource_target_mipmapped::copy_to(const vx_resource_target_base* destination, bool colour, bool,
                                           bool) const
{
    blit_to(destination, copy_mask(colour, false, false, render_target_format_none));
}

// Drawing into the framebuffer changes level 0 only, so call this after a pass and before sampling
// smaller levels. The texture stays bound on unit 0.
void vx_resource_target_mipmapped::generate_mipmaps() const
{
    gl().active_texture(gl_texture_unit(0));
    gl().bind_texture(gl_const::texture_2d, m_colour.texture);
    gl().generate_mipmap(gl_const::texture_2d);
}

// ---- multiple target ------------------------------------------------------------------------

vx_resource_target_multiple::vx_resource_target_multiple(std::uint32_t width, std::uint32_t height,
                                                         vx_string name)
    : vx_resource_target_base(width, height, std::move(name))
{
    m_depth.format = render_target_format_depth_stencil;
}

// The index is the array size before the append, so the third attachment gets index 2 and lands on
// color_attachment0 + 2.
bool vx_resource_target_multiple::add_attachment(std::uint32_t format)
{
    if (m_colours.size() == max_colour_attachments)
    {
        console_log_format("[WARNING] render target %s: colour attachment %u refused, a target takes %u\n",
                           m_name.c_str(), m_colours.size() + 1, max_colour_attachments);
        return false;
    }
    vx_render_target_attachment attachment;
    attachment.index = m_colours.size();
    attachment.format = format;
    m_colours.push_back(attachment);
    return true;
}

void vx_resource_target_multiple::create_gpu_object(vx_fair_mutex&)
{
    begin_framebuffer(m_framebuffer);
    gl_enum buffers[max_colour_attachments] = {};
    for (std::uint32_t i = 0; i < m_colours.size(); ++i)
    {
        vx_render_target_attachment& attachment = m_colours.at(i);
        if (attachment.format != render_target_format_none)
        {
            make_attachment(attachment, gl_const::color_attachment0 + attachment.index);
        }
        // An attachment of format none still takes its slot, so the fragment outputs after it keep
        // their numbers. Index and i agree because add_attachment numbers entries in order.
        buffers[i] = gl_const::color_attachment0 + i;
    }
    gl().draw_buffers(static_cast<gl_sizei>(m_colours.size()), buffers);
    // The depth-stencil attachment is always made; its real attachment point comes from the format
    // table.
    make_attachment(m_depth, gl_const::color_attachment0);
    end_framebuffer();
}

// The attachment list and its formats survive, so a later create_gpu_object can rebuild the same
// target.
void vx_resource_target_multiple::release_gpu_object()
{
    gl().delete_framebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    for (vx_render_target_attachment& attachment : m_colours)
    {
        delete_texture(attachment);
    }
    delete_texture(m_depth);
}

void vx_resource_target_multiple::copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                                          bool stencil) const
{
    blit_to(destination, copy_mask(colour, depth, stencil, m_depth.format));
}
