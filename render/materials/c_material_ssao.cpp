/*
 * Computes the random data for ambient occlusion once and feeds it to a full-screen pass. init
 * builds three kernels of different sizes and a small noise texture; bind picks one kernel by
 * quality and uploads it with the matrices; draw attaches the textures and draws the quad. bind
 * assigns the sampler units that draw fills, so the two must agree.
 */
#include "render/materials/c_material_ssao.h"

#include "engine/core/random.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Keeps the low 15 bits of one generator step and scales them to [0, 1], both ends included: 0
// gives 0 and 32767 gives 1.
float ssao_draw()
{
    return static_cast<float>(random_next() & 0x7FFFu) / 32767.0f;
}

// A direction from three draws a, b, c in [-1, 1] as (c, b, a) / length; (1, 0, 0) for length 0.
vx_vec3 ssao_direction()
{
    // Separate statements fix the order in which the draws are taken, so one generator state gives
    // one direction.
    const float a = 2.0f * ssao_draw() - 1.0f;
    const float b = 2.0f * ssao_draw() - 1.0f;
    const float c = 2.0f * ssao_draw() - 1.0f;
    const float length = std::sqrt(c * c + b * b + a * a);
    if (length > 0.0f)
    {
        return {c / length, b / length, a / length};
    }
    return {1.0f, 0.0f, 0.0f};
}
} // namespace

void c_material_ssao::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "ssao");
    // Kernels and noise share one generator, so this order decides their values: 32 samples at 4
    // draws each take 128 draws, then the noise takes 64.
    for (std::size_t i = 0; i < kernels.size(); ++i)
    {
        build_kernel(kernels[i], kernel_sizes[i]);
    }
    noise_texture = build_noise_texture(manager);
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_ssao::build_kernel(vx_ring_array<vx_vec3>& kernel, std::uint32_t samples)
{
    const float growth = std::bit_cast<float>(growth_bits);
    // Emptying first lets a repeated init replace the samples instead of adding to them.
    kernel.clear_keeping_storage();
    for (std::uint32_t i = 0; i < samples; ++i)
    {
        const vx_vec3 direction = ssao_direction();
        const float s = static_cast<float>(i) / static_cast<float>(samples);
        // Later samples may reach farther out. For i = 5 of 10, s is 0.5 and the second factor
        // about 0.25 x 0.4 + 0.6 = 0.7, so the length lies between about 0.035 and 0.7. The 0.05
        // keeps a draw of 0 from putting the sample on the centre.
        const float length = (ssao_draw() * 0.95f + 0.05f) * (s * s * growth + 0.6f);
        kernel.push_back({direction.x * length, direction.y * length, direction.z * length});
    }
}

vx_resource_texture* c_material_ssao::build_noise_texture(vx_resource_manager& manager)
{
    std::array<float, 16 * 4> texels{};
    for (std::size_t i = 0; i < 16; ++i)
    {
        const vx_vec3 direction = ssao_direction();
        texels[i * 4 + 0] = direction.x;
        texels[i * 4 + 1] = direction.y;
        texels[i * 4 + 2] = direction.z;
        texels[i * 4 + 3] = ssao_draw();
    }
    // set_pixels is given bytes, so the 64 floats are copied bit for bit into 256 bytes, 16 for
    // each of the 4 x 4 texels.
    std::array<std::uint8_t, sizeof(texels)> bytes{};
    std::memcpy(bytes.data(), texels.data(), sizeof(texels));
    vx_resource_texture* texture = manager.get_texture(3, vx_string(""), 0, 0, 0);
    texture->set_pixels(5, 4, 4, bytes);
    return texture;
}

// The result is 0, 1 or 2 whatever the quality, even a negative one, so it can index kernels
// unchecked.
std::size_t c_material_ssao::kernel_for_quality(std::int32_t quality)
{
    if (quality == 2)
    {
        return 1;
    }
    return quality == 3 || quality == 4 ? 2 : 0;
}

bool c_material_ssao::bind(const vx_camera& camera, const vx_camera& frame_camera, float width, float height,
                           std::int32_t quality) const
{
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    material_upload::matrix(uniforms[1], frame_camera.view);
    material_upload::matrix(uniforms[2], frame_camera.projection);
    material_upload::matrix(uniforms[3], material_inverse(frame_camera.projection));
    // These three are the texture units for depth, normals and noise, in the order draw binds
    // them.
    material_upload::integer(uniforms[4], 0);
    material_upload::integer(uniforms[5], 1);
    material_upload::integer(uniforms[6], 2);
    const vx_ring_array<vx_vec3>& kernel = kernels[kernel_for_quality(quality)];
    // On the stack: the bind runs every frame.
    std::array<float, 3 * kernel_sizes.back()> values{};
    // The limit keeps the loop inside the 45 floats of values; a kernel not yet built gives a
    // count of 0.
    const std::uint32_t count = std::min<std::uint32_t>(kernel.size(), kernel_sizes.back());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const vx_vec3& sample = kernel.at(i);
        values[3 * i] = sample.x;
        values[3 * i + 1] = sample.y;
        values[3 * i + 2] = sample.z;
    }
    material_upload::vec3_array(uniforms[7], values.data(), static_cast<std::int32_t>(count));
    // Only count vectors are sent, so the shader needs the same number: quality 2 sends 10
    // vectors, or 30 floats, and the rest of values stays unused.
    material_upload::integer(uniforms[8], static_cast<std::int32_t>(count));
    material_upload::vec2(uniforms[9], post_finite_or("screen width", width, 1.0f),
                          post_finite_or("screen height", height, 1.0f));
    return true;
}

void c_material_ssao::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                           const vx_resource_target_multiple* gbuffer,
                           const vx_resource_target_base* depth) const
{
    if (!began() || gbuffer == nullptr || depth == nullptr)
    {
        return;
    }
    light_bind_unit(0, material_colour_texture(*depth));
    light_bind_unit(1, light_gbuffer_texture(*gbuffer, 0));
    light_bind_unit(2, noise_texture != nullptr ? noise_texture->name() : 0);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
