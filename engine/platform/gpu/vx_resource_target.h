#pragma once
// Render targets: framebuffers with texture attachments that the renderer draws its passes into.
// Made with a fixed size and attachment formats; created on the GPU at the next frame processing.
//
// Three kinds: vx_resource_target (one colour and one depth attachment, either may be absent),
// vx_resource_target_mipmapped (one GL_R16F colour attachment with 6 levels) and
// vx_resource_target_multiple (up to 5 colour attachments and a depth-stencil attachment).

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource.h"

#include <cstdint>

enum e_render_target_format : std::uint32_t
{
    render_target_format_none = 0,
    render_target_format_depth = 1,
    render_target_format_depth_compare = 2,
    render_target_format_depth_stencil = 3,
    render_target_format_rgba8 = 4,
    render_target_format_rgba16f = 5,
    render_target_format_rgba32f = 6,
    render_target_format_r8 = 7,
    render_target_format_r16f = 8,
    render_target_format_rg8 = 9,
    render_target_format_rg16f = 10,
};

struct vx_render_target_attachment
{
    gl_uint texture = 0;
    std::uint32_t index = 0;
    std::uint32_t format = render_target_format_none;
    std::uint32_t levels = 0;
};

class vx_resource_target_base : public vx_resource
{
public:
    // A size of 0 becomes 1.
    vx_resource_target_base(std::uint32_t width, std::uint32_t height, vx_string name);

    // Blits this target's colour, depth and stencil, as asked, to the destination (null: the
    // default framebuffer), over this target's size on both sides.
    virtual void copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                         bool stencil) const = 0;

    // Clears colour to the RGBA8 colour (red in the low byte) and, when asked, depth; leaves the
    // clear colour at (0, 0, 0, 1).
    void bind_and_clear(std::uint32_t colour, bool clear_depth) const;
    void clear_buffers(bool colour, bool depth, bool stencil) const;
    // Copies the stencil of the source into this target.
    void blit_stencil_from(const vx_resource_target_base& source) const;

    [[nodiscard]] gl_uint framebuffer() const { return m_framebuffer; }
    [[nodiscard]] std::uint32_t width() const { return m_width; }
    [[nodiscard]] std::uint32_t height() const { return m_height; }
    [[nodiscard]] const vx_string& name() const { return m_name; }

protected:
    // The blit of copy_to with a finished mask.
    void blit_to(const vx_resource_target_base* destination, gl_bitfield mask) const;
    // GL texture of an attachment at an attachment point (the texture stays bound).
    void make_attachment(vx_render_target_attachment& attachment, gl_enum point) const;

    gl_uint m_framebuffer = 0;
    std::uint32_t m_width;
    std::uint32_t m_height;
    vx_string m_name;
};

class vx_resource_target final : public vx_resource_target_base
{
public:
    vx_resource_target(std::uint32_t width, std::uint32_t height, std::uint32_t colour_format,
                       std::uint32_t depth_format, vx_string name);

    void create_gpu_object(vx_fair_mutex& file_lock) override;
    void release_gpu_object() override;
    void copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                 bool stencil) const override;

    [[nodiscard]] const vx_render_target_attachment& colour() const { return m_colour; }
    [[nodiscard]] const vx_render_target_attachment& depth() const { return m_depth; }

private:
    vx_render_target_attachment m_colour;
    vx_render_target_attachment m_depth;
};

class vx_resource_target_mipmapped final : public vx_resource_target_base
{
public:
    static constexpr std::uint32_t levels = 6;

    vx_resource_target_mipmapped(std::uint32_t width, std::uint32_t height, vx_string name);

    void create_gpu_object(vx_fair_mutex& file_lock) override;
    void release_gpu_object() override;
    // Colour only: depth and stencil requests are ignored.
    void copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                 bool stencil) const override;
    void generate_mipmaps() const;

    [[nodiscard]] const vx_render_target_attachment& colour() const { return m_colour; }

private:
    vx_render_target_attachment m_colour;
};

class vx_resource_target_multiple final : public vx_resource_target_base
{
public:
    static constexpr std::uint32_t max_colour_attachments = 5;

    vx_resource_target_multiple(std::uint32_t width, std::uint32_t height, vx_string name);

    // Appends a colour attachment with the next index; call before the target is created. A sixth
    // is refused (logged). Returns whether it was added.
    bool add_attachment(std::uint32_t format);

    void create_gpu_object(vx_fair_mutex& file_lock) override;
    void release_gpu_object() override;
    void copy_to(const vx_resource_target_base* destination, bool colour, bool depth,
                 bool stencil) const override;

    [[nodiscard]] const vx_ring_array<vx_render_target_attachment>& colours() const { return m_colours; }
    [[nodiscard]] const vx_render_target_attachment& depth() const { return m_depth; }

private:
    vx_ring_array<vx_render_target_attachment> m_colours;
    vx_render_target_attachment m_depth;
};
