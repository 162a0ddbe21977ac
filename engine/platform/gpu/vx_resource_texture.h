#pragma once
// vx_resource_texture: a 2D image in GPU memory, from a ".txtr" file below the data roots or from
// pixels handed over in memory (a texture with an empty path). The manager shares one texture per
// key (location kind, path, mag filter, min filter, wrap); the GL texture is made at the next frame
// processing.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/gpu/vx_resource.h"

#include <cstdint>
#include <span>

enum e_texture_filter : std::int32_t
{
    texture_filter_nearest = 0,
    texture_filter_linear = 1,
    // As a min filter: linear between levels of a generated mip chain. As a mag filter: nearest.
    texture_filter_mipmapped = 2,
};

enum e_texture_wrap : std::int32_t
{
    texture_wrap_repeat = 0,
    // Every other value repeats.
    texture_wrap_clamp = 1,
};

// Slots 1 to 10 give GL_TEXTURE1 to GL_TEXTURE10, every other value GL_TEXTURE0.
[[nodiscard]] gl_enum gl_texture_unit(std::int32_t slot);

class vx_resource_texture : public vx_resource
{
public:
    vx_resource_texture(std::uint8_t kind, vx_string path, std::int32_t mag_filter, std::int32_t min_filter,
                        std::int32_t wrap);
    // Deletes the GL texture when one is still held (made and never released).
    ~vx_resource_texture() override;

    // Empty path: uploads the pending image, if any, and drops it. Otherwise reads the file and
    // uploads it; a file that does not read leaves no GL texture (name 0, size 1 x 1).
    void create_gpu_object(vx_fair_mutex& file_lock) override;
    void release_gpu_object() override;

    // Replaces the pending image: formats 1, 2 and 5 copy width x height x 1, 4 or 16 bytes of the
    // pixels into one block; other formats keep no bytes. Pixels shorter than that are refused
    // (logged) and leave the image without a block. The image is never sRGB.
    void set_pixels(std::int32_t format, std::uint16_t width, std::uint16_t height,
                    std::span<const std::uint8_t> pixels);

    // Makes the GL texture from the image with this texture's filters and wrap.
    void upload(const vx_texture_image& image);

    // True when the texture answers a request with this key. Textures with an empty path never do.
    [[nodiscard]] bool matches(std::uint8_t kind, const vx_string& path, std::int32_t mag_filter,
                               std::int32_t min_filter, std::int32_t wrap) const;

    [[nodiscard]] gl_uint name() const { return m_name; }
    [[nodiscard]] std::int32_t width() const { return m_width; }
    [[nodiscard]] std::int32_t height() const { return m_height; }
    [[nodiscard]] const vx_string& path() const { return m_path; }
    [[nodiscard]] std::uint8_t location_kind() const { return m_kind; }
    [[nodiscard]] const vx_texture_image* pending_image() const { return m_pending.get(); }

private:
    gl_uint m_name = 0;
    vx_owned_ptr<vx_texture_image> m_pending;
    std::uint8_t m_kind;
    vx_string m_path;
    std::int32_t m_mag_filter;
    std::int32_t m_min_filter;
    std::int32_t m_wrap;
    std::int32_t m_width = 1;
    std::int32_t m_height = 1;
};
