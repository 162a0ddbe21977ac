#pragma once
// vx_material: the base of every material: a shader program of the resource manager (never owned
// here) and the attributes registered with it, which begin enables and end disables.
//
// Drawing with a material: begin (camera), any number of draws, end. Everything runs on the thread
// of the GL context, through the GL table.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_program.h"
#include "engine/platform/gpu/vx_resource_texture.h"

#include <array>
#include <cstdint>

class vx_material
{
public:
    static constexpr std::uint32_t max_attributes = 4;

    vx_material() = default;
    virtual ~vx_material() = default;
    vx_material(const vx_material&) = delete;
    vx_material& operator=(const vx_material&) = delete;

    // Releases nothing: the program belongs to the resource manager.
    virtual void destroy() {}

    // Starts a pass: uses the program and enables the attribute array of every attribute slot of
    // it. A material without a usable program makes no GL call and reports false; its draws then
    // return before any GL call (began() stays false until a begin succeeds).
    bool begin() const;
    [[nodiscard]] bool began() const { return m_began; }
    // Ends drawing: disables the attribute arrays of the program's attributes and uses no program.
    void end() const;
    // As end, then unit 0 active with no 2D texture bound.
    void end_textured() const;
    // The sampler uniform set to the unit (0 to 10), the unit made active and the texture bound there.
    static void bind_sampler(const vx_program_binding* sampler, std::int32_t unit, gl_uint texture);

    vx_resource_program* program = nullptr;

protected:
    // Uses the program, enables the attribute arrays and sets "mat_view_proj" from the camera.
    void begin_program(const vx_camera& camera, const vx_program_binding* view_projection) const;
    // Registers an attribute with the program and remembers it for begin and end.
    vx_program_binding* add_attribute(const char* name);

    std::array<vx_program_binding*, max_attributes> m_attributes{};
    std::uint32_t m_attribute_count = 0;
    mutable bool m_began = false;
};

// Draw helpers shared by the materials.
namespace material_gl
{
void set_matrix(const vx_program_binding* binding, const vx_mat4& matrix);
// (r, g, b, a) / 255 of a colour with red in the lowest byte.
void set_colour(const vx_program_binding* binding, std::uint32_t colour);
void set_float(const vx_program_binding* binding, float value);
// Binds the attribute to `size` components at the byte offset, when the program has it.
void attribute(const vx_program_binding* binding, std::int32_t size, std::uint32_t type, bool normalised,
               std::int32_t stride, std::uintptr_t offset);
// The UI quad's alpha: (alpha x opacity) truncated to an integer, its low 8 bits; 0 for a product
// that is not finite or out of the 64-bit range.
[[nodiscard]] std::uint8_t quad_alpha(std::uint8_t alpha, float opacity);
} // namespace material_gl
