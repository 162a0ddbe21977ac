/*
 * Turns pixel data, read from a file or handed over in memory, into a 2D GL texture. A texture
 * with a path reads its file at creation, while one without a path uploads what set_pixels left
 * waiting. Both routes end in upload, which sets filters and wrapping, picks the GL format and
 * supplies or generates mipmaps. GL work happens only at creation, release and destruction, so
 * set_pixels by itself changes nothing on the GPU.
 */
#include "engine/platform/gpu/vx_resource_texture.h"

#include "engine/core/console_log_format.h"

#include <cstring>
#include <utility>

// Slots 1 to 10 map to their own unit, so slot 3 gives texture0 + 3. Slot 0 and anything out of
// range fall back to unit 0.
gl_enum gl_texture_unit(std::int32_t slot)
{
    if (slot >= 1 && slot <= 10)
    {
        return gl_const::texture0 + static_cast<gl_enum>(slot);
    }
    return gl_const::texture0;
}

vx_resource_texture::vx_resource_texture(std::uint8_t kind, vx_string path, std::int32_t mag_filter,
                                         std::int32_t min_filter, std::int32_t wrap)
    : m_kind(kind), m_path(std::move(path)), m_mag_filter(mag_filter), m_min_filter(min_filter), m_wrap(wrap)
{
}

// Needs a current GL context if the texture still exists. After release_gpu_object the name is 0
// and nothing is deleted twice.
vx_resource_texture::~vx_resource_texture()
{
    if (m_name != 0)
    {
        gl().delete_textures(1, &m_name);
    }
}

// A texture without a path never matches, even against another empty path, so textures filled from
// memory are not mistaken for one another.
bool vx_resource_texture::matches(std::uint8_t kind, const vx_string& path, std::int32_t mag_filter,
                                  std::int32_t min_filter, std::int32_t wrap) const
{
    return m_kind == kind && !m_path.is_empty() && m_path == path && m_mag_filter == mag_filter &&
           m_min_filter == min_filter && m_wrap == wrap;
}

void vx_resource_texture::create_gpu_object(vx_fair_mutex& file_lock)
{
    if (m_path.is_empty())
    {
        if (m_pending)
        {
            upload(*m_pending);
            // The pixels are dropped once uploaded. Creating the texture again needs a new
            // set_pixels call first, otherwise nothing is made.
            m_pending.destroy();
        }
        return;
    }
    vx_texture_image image;
    // A true result means the read failed; no GL texture is made then and the name is left as it
    // was.
    if (!texture_file_read(image, file_lock, m_kind, m_path))
    {
        upload(image);
    }
}

void vx_resource_texture::release_gpu_object()
{
    gl().delete_textures(1, &m_name);
    // GL reuses names: a later delete of this one could hit another texture.
    m_name = 0;
}

void vx_resource_texture::set_pixels(std::int32_t format, std::uint16_t width, std::uint16_t height,
                                     std::span<const std::uint8_t> pixels)
{
    auto image = vx_make_owned<vx_texture_image>();
    image->format = format;
    image->width = width;
    image->height = height;
    const std::uint64_t size = std::uint64_t{width} * height * texture_format_pixel_size(format);
    if (size != 0)
    {
        // Too few bytes leave the image without a block, but it still becomes pending with its
        // size and format. Surplus bytes are ignored, as only the computed size is copied.
        if (pixels.size() < size)
        {
            console_log_format(
                "texture: %zu pixel bytes given for a %ux%u image of format %d; no image kept\n",
                pixels.size(), static_cast<unsigned>(width), static_cast<unsigned>(height), format);
        }
        else
        {
            auto block = vx_make_owned<vx_array<std::uint8_t>>(static_cast<std::uint32_t>(size));
            std::memcpy(block->data(), pixels.data(), size);
            image->blocks.push_back(std::move(block));
        }
    }
    // Takes the place of any image still waiting, so the last call before creation wins.
    m_pending = std::move(image);
}

void vx_resource_texture::upload(const vx_texture_image& image)
{
    const vx_gl_table& g = gl();
    m_width = image.width;
    m_height = image.height;
    // Overwrites the stored name without deleting the old texture, so release_gpu_object must come
    // before a second creation.
    g.gen_textures(1, &m_name);
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, m_name);
    if (m_min_filter != texture_filter_mipmapped)
    {
        // Without mipmaps only level 0 exists, and limiting the range to it keeps the texture
        // complete.
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_max_level, 0);
    }
    // GL has no mipmapped magnification filter, so that setting is treated as nearest here. An
    // unlisted value leaves GL's default in place.
    if (m_mag_filter == texture_filter_nearest || m_mag_filter == texture_filter_mipmapped)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_mag_filter, gl_const::nearest);
    }
    else if (m_mag_filter == texture_filter_linear)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_mag_filter, gl_const::linear);
    }
    if (m_min_filter == texture_filter_nearest)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter, gl_const::nearest);
    }
    else if (m_min_filter == texture_filter_linear)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter, gl_const::linear);
    }
    else if (m_min_filter == texture_filter_mipmapped)
    {
        g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter, gl_const::linear_mipmap_linear);
    }
    // Every value other than clamp means repeat, in both directions.
    const gl_int wrap = m_wrap == texture_wrap_clamp ? gl_const::clamp_to_edge : gl_const::repeat;
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_wrap_s, wrap);
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_wrap_t, wrap);

    // The uncompressed formats read width x height pixels from the first block: a block that does
    // not hold them gives GL no data rather than a short buffer.
    const std::uint64_t needed =
        std::uint64_t{image.width} * image.height * texture_format_pixel_size(image.format);
    // A null pointer makes GL allocate the image with undefined contents, so a missing or short
    // block still gives a texture of the right size.
    const vx_array<std::uint8_t>* first = image.first_block();
    const void* pixels = first != nullptr && first->size() >= needed ? first->data() : nullptr;
    const auto w = static_cast<gl_sizei>(image.width);
    const auto h = static_cast<gl_sizei>(image.height);
    switch (image.format)
    {
    case texture_format_r8:
        g.pixel_storei(gl_const::unpack_alignment, 4);
        g.tex_image_2d(gl_const::texture_2d, 0, gl_const::red, w, h, 0, gl_const::red,
                       gl_const::unsigned_byte, pixels);
        gl_drain_errors();
        break;
    case texture_format_rgba8:
        // With srgb set to 1, GL converts colours to linear when sampling; alpha is left alone.
        g.tex_image_2d(gl_const::texture_2d, 0, image.srgb == 1 ? gl_const::srgb8_alpha8 : gl_const::rgba, w,
                       h, 0, gl_const::rgba, gl_const::unsigned_byte, pixels);
        gl_drain_errors();
        break;
    case texture_format_dxt5:
    {
        const gl_enum internal =
            image.srgb == 1 ? gl_const::compressed_srgb_alpha_s3tc_dxt5 : gl_const::compressed_rgba_s3tc_dxt5;
        gl_sizei lw = w;
        gl_sizei lh = h;
        gl_int level = 0;
        // Each block is one mipmap level, largest first. Sizes halve and stop at 1, so 8x2 goes on
        // to 4x1, 2x1 and 1x1. A null block still uses up its level number.
        for (const vx_byte_block& block : image.blocks)
        {
            const auto size = block ? static_cast<gl_sizei>(block->size()) : 0;
            g.compressed_tex_image_2d(gl_const::texture_2d, level, internal, lw, lh, 0, size,
                                      block ? block->data() : nullptr);
            ++level;
            lw = lw / 2 > 0 ? lw / 2 : 1;
            lh = lh / 2 > 0 ? lh / 2 : 1;
        }
        break;
    }
    case texture_format_rgba32f:
        g.pixel_storei(gl_const::unpack_alignment, 4);
        // The source holds 32-bit floats but the texture stores 16-bit ones, which halves the
        // memory and loses precision.
        g.tex_image_2d(gl_const::texture_2d, 0, gl_const::rgba16f, w, h, 0, gl_const::rgba,
                       gl_const::float_type, pixels);
        gl_drain_errors();
        break;
    // An unknown format leaves a named texture without an image.
    default:
        break;
    }
    // DXT5 images bring their own levels in their blocks; the other formats have theirs generated
    // from level 0.
    if (image.format != texture_format_dxt5 && m_min_filter == texture_filter_mipmapped)
    {
        g.generate_mipmap(gl_const::texture_2d);
    }
    g.bind_texture(gl_const::texture_2d, 0);
}
