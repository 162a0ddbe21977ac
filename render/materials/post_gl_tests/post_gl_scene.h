#pragma once
// Helpers of the post-processing and spot GL tests: float targets filled from and read back to the
// CPU, the screen quad over the whole target, a full-screen pass and our tone curve on the CPU.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "render/materials/gl_tests/materials_gl_context.h"

#include <vector>

// RGBA floats, bottom row first.
struct hdr_image
{
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    [[nodiscard]] float at(int x, int y, int channel) const
    {
        return rgba[static_cast<std::size_t>((y * width + x) * 4 + channel)];
    }
    void set(int x, int y, float r, float g, float b)
    {
        float* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 1.0f;
    }
};

[[nodiscard]] hdr_image post_flat_image(int width, int height, float value);

// A new RGBA16F target with a depth texture, made on the GPU.
[[nodiscard]] vx_resource_target* post_hdr_target(int width, int height, const char* name);
// The colour texture's pixels replaced by the image's.
void post_upload(const vx_resource_target& target, const hdr_image& image);
[[nodiscard]] hdr_image post_read(const vx_resource_target& target);
[[nodiscard]] material_picture post_read_bytes(const vx_resource_target& target);

// The quad from (-1, -1) to (1, 1) with coordinates 0 to 1, and the identity camera drawing it.
struct post_screen
{
    vx_drawable_geometry_quad<vx_vf_pos_uv> quad;
    vx_camera_orthographic camera;

    void make();
    void release();
};

// Binds and clears the target for a full-screen pass: no depth test, no blending, no culling.
void post_begin_pass(const vx_resource_target_base& target);

// Our tone curve for one channel at exposure e (no bloom, contrast 1, no grain): the byte written.
[[nodiscard]] double post_curve(double hdr, double exposure);
