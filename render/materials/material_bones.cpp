/*
 * Checks a skinned draw's bone palettes and sends them to the shader in two steps.
 * material_bone_count first turns the requested count into one that fits the shader's arrays, or
 * into nothing when the draw must be dropped; material_upload_bones then trusts that count and
 * does not check it or the palettes again.
 */
#include "render/materials/material_bones.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/gl.h"

#include <string>

// One call reads count x 16 floats starting at bones[0].m, so padding would shift every matrix
// after the first.
static_assert(sizeof(vx_mat4) == 16 * sizeof(float), "bone palettes upload as packed matrices");

namespace
{

rate_limited_log& bones_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

void upload(const vx_program_binding* handle, const vx_mat4* bones, std::uint32_t count)
{
    if (handle != nullptr && handle->location >= 0)
    {
        gl().uniform_matrix_4fv(handle->location, static_cast<gl_sizei>(count), gl_const::false_value,
                                bones[0].m);
    }
}

} // namespace

std::optional<std::uint32_t> material_bone_count(const vx_mat4* bones, const vx_mat4* bones_previous,
                                                 std::uint32_t count)
{
    // Tested before the pointers, so a draw without bones may pass null palettes and still go
    // ahead.
    if (count == 0)
    {
        return 0u;
    }
    if (bones == nullptr || bones_previous == nullptr)
    {
        bones_log().write("bones",
                          "skinned draw: " + std::to_string(count) + " bones without a palette, not drawn");
        return std::nullopt;
    }
    // A count of 70 gives 64: the draw goes on, and matrices 64 to 69 are never uploaded.
    if (count > material_max_bones)
    {
        bones_log().write("bones", "skinned draw: " + std::to_string(count) + " bones cut to " +
                                       std::to_string(material_max_bones));
        return material_max_bones;
    }
    return count;
}

void material_upload_bones(const vx_program_binding* current, const vx_program_binding* previous,
                           const vx_mat4* bones, const vx_mat4* bones_previous, std::uint32_t count)
{
    if (count == 0)
    {
        return;
    }
    upload(current, bones, count);
    upload(previous, bones_previous, count);
}
