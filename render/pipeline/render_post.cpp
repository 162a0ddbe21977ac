// Post-processing: the debug view, or temporal anti-aliasing, bloom, motion blur, tone mapping and
// FXAA into the frame's output; with the output binding, the separable blur and the downsample.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"

#include <algorithm>

// Falls back to framebuffer 0, the window's own, when the queue resolves to no output target. The
// clear comes last so that it applies to whichever of the two was bound. tonemap sets the depth
// state again after each call.
void render_bind_output(const c_render_queue& queue, const render_frame_window& window)
{
    const vx_gl_table& g = gl();
    const vx_resource_target* output = frame_pass::target_of(queue.output_target);
    if (output != nullptr)
        frame_pass::bind(*output);
    else
    {
        g.bind_framebuffer(gl_const::framebuffer, 0);
        // Framebuffer 0 has no target object to take a size from, so the viewport comes from the
        // window.
        g.viewport(0, 0, static_cast<gl_sizei>(window.width), static_cast<gl_sizei>(window.height));
    }
    frame_pass::clear_to(render_output_clear_colour, true);
}

// Blurs target in place: the first pass draws target into partner, the second draws partner back
// into target. The result ends in target, and whatever partner held before is lost.
void render_blur_separable(c_renderer& renderer, const vx_resource_target& target,
                           const vx_resource_target& partner, float radius,
                           const c_render_target_set& targets, bool depth_aware)
{
    const c_material_blur& first = depth_aware ? renderer.blur_depth_h : renderer.blur_h;
    const c_material_blur& second = depth_aware ? renderer.blur_depth_v : renderer.blur_v;
    // Each entry holds the material, then the target it draws into, then the one it reads.
    const std::array<
        std::pair<const c_material_blur*, std::pair<const vx_resource_target*, const vx_resource_target*>>, 2>
        passes = {{{&first, {&partner, &target}}, {&second, {&target, &partner}}}};
    bool horizontal = true;
    for (const auto& [material, io] : passes)
    {
        frame_pass::bind(*io.first);
        // The clear runs before the material is bound, so a pass whose bind fails leaves its
        // destination cleared and not holding an older image.
        io.first->clear_buffers(true, depth_aware, false);
        if (material->bind(renderer.screen_camera, radius, c_material_blur::step_of(target, horizontal)))
        {
            material->draw(renderer.screen_quad, io.second, targets.depth_chain);
            material->end();
        }
        horizontal = false;
    }
}

// Draws source over the whole of destination, whose size sets the reduction. When the material
// can't be bound, destination stays cleared.
void render_downsample(c_renderer& renderer, const vx_resource_target& source,
                       const vx_resource_target& destination)
{
    frame_pass::bind(destination);
    destination.clear_buffers(true, false, false);
    const c_material_downsample& material = renderer.downsample;
    if (!post_bind_diffuse(material, renderer.screen_camera, material.uniforms[0], material.uniforms[1]))
        return;
    post_bind_sampler(material.uniforms[1], 0, source.colour().texture);
    // The inverse sides are those of source, because the shader steps between texels of the image
    // it reads, not of the one it writes.
    material_upload::vec2(material.uniforms[2], post_inverse_side(source.width()),
                          post_inverse_side(source.height()));
    material_draw_screen_quad(renderer.screen_quad, material.attributes[0], material.attributes[1]);
    material.end();
}

namespace frame_pass
{

namespace
{

using state = vx_platform_api;

void debug_view(const context& frame)
{
    c_renderer& renderer = frame.renderer;
    render_bind_output(frame.queue, frame.window);
    // render_post comes here only with debug_view at 0 or above, so the remainder is 0 to 5; a
    // debug_view of 7 shows mode 1.
    const auto mode = static_cast<std::uint8_t>(renderer.debug_view % 6);
    if (renderer.debug.bind(renderer.screen_camera, mode))
    {
        renderer.debug.draw(renderer.screen_quad, frame.targets.gbuffer, frame.targets.ssao,
                            frame.targets.water_surface, vx_vec3{0.0f, 0.0f, 0.0f});
        renderer.debug.end();
    }
}

// Step 2; the current image afterwards.
vx_resource_target* temporal(const context& frame)
{
    // Reads hdr_a and the history, writes hdr_b, and returns hdr_b so that the later passes carry
    // on from the resolved image.
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    targets.hdr_b->bind_and_clear(0xFF000000u, false);
    if (renderer.temporal_aa.bind(renderer.screen_camera))
    {
        // On the first temporal frame the history holds no earlier image, so hdr_a stands in for
        // it and the frame is blended with itself.
        renderer.temporal_aa.draw(renderer.screen_quad, targets.hdr_a, targets.gbuffer,
                                  first_temporal_frame != 0 ? targets.hdr_a : targets.history);
        renderer.temporal_aa.end();
    }
    first_temporal_frame = 0;
    // The resolved image becomes the next frame's history. It is copied here because bloom and
    // motion blur may overwrite or change the HDR targets afterwards.
    if (targets.history != nullptr)
        targets.hdr_b->copy_to(targets.history, true, false, false);
    return targets.hdr_b;
}

// Fills the bloom levels from the bright parts of current, which is only read. The HDR target that
// isn't current serves as scratch and loses its contents: hdr_a after the temporal pass, hdr_b
// otherwise.
void bloom(const context& frame, vx_resource_target* current)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    vx_resource_target* other = current == targets.hdr_a ? targets.hdr_b : targets.hdr_a;
    other->bind_and_clear(0xFF000000u, false);
    if (renderer.brightness_filter.bind(renderer.screen_camera))
    {
        renderer.brightness_filter.draw(renderer.screen_quad, current);
        renderer.brightness_filter.end();
    }
    // The smallest of the three counts keeps every index valid. With bloom lists that were never
    // filled it is 0 and the loop doesn't run.
    const std::uint32_t levels =
        std::min({targets.bloom_levels.size(), targets.bloom_blur.size(), c_material_tonemap::bloom_levels});
    for (std::uint32_t i = 0; i < levels; ++i)
    {
        // Level 0 is reduced from the filtered image, and each later level from the one before it,
        // already blurred. A null level is therefore skipped together with the level that would
        // read it.
        const vx_resource_target* source = i == 0 ? other : targets.bloom_levels.at(i - 1);
        vx_resource_target* level = targets.bloom_levels.at(i);
        vx_resource_target* blur = targets.bloom_blur.at(i);
        if (source == nullptr || level == nullptr || blur == nullptr)
            continue;
        render_downsample(renderer, *source, *level);
        render_blur_separable(renderer, *level, *blur, 10.0f, targets, false);
    }
}

// Runs the blur twice, from current into the other HDR target and back again. The result ends in
// current, so the caller's pointer stays right, also when bind fails and current is left as it
// was.
void motion_blur(const context& frame, vx_resource_target* current)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    vx_resource_target* other = current == targets.hdr_a ? targets.hdr_b : targets.hdr_a;
    other->bind_and_clear(0xFF000000u, false);
    if (!renderer.motion_blur.bind(renderer.screen_camera))
        return;
    renderer.motion_blur.draw(renderer.screen_quad, current, targets.gbuffer);
    current->bind_and_clear(0xFF000000u, false);
    renderer.motion_blur.draw(renderer.screen_quad, other, targets.gbuffer);
    renderer.motion_blur.end();
}

// The set's bloom levels as the tonemap takes them, in storage kept from frame to frame.
const vx_ring_array<const vx_resource_target*>& bloom_inputs(const context& frame)
{
    vx_ring_array<const vx_resource_target*>& inputs = frame.renderer.bloom_inputs;
    const vx_ring_array<vx_resource_target*>& levels = frame.targets.bloom_levels;
    // The list is first brought to the same length as the levels, then each slot is overwritten,
    // so no pointer from an earlier target set survives.
    while (inputs.size() > levels.size())
        inputs.pop_back_keeping_storage();
    while (inputs.size() < levels.size())
        inputs.push_back(nullptr);
    for (std::uint32_t i = 0; i < levels.size(); ++i)
        inputs.at(i) = levels.at(i);
    return inputs;
}

// Without FXAA this draws straight into the output. With it, the tone-mapped image goes to hdr_b
// first, and FXAA draws that into the output.
void tonemap(const context& frame, const vx_resource_target* current)
{
    c_render_target_set& targets = frame.targets;
    c_renderer& renderer = frame.renderer;
    const render_tonemap_parameters& parameters = frame.queue.tonemap_parameters;
    // The temporal pass runs only in mode 2, so in mode 1 current is hdr_a, and hdr_b can be
    // overwritten without destroying the image being read.
    const bool fxaa = targets.aa_mode == 1;
    if (fxaa)
        targets.hdr_b->bind_and_clear(0xFF000000u, false);
    else
        render_bind_output(frame.queue, frame.window);
    state::set_depth(false, false);
    if (renderer.tonemap.bind(renderer.screen_camera, parameters, parameters.screen_aspect))
    {
        renderer.tonemap.draw(renderer.screen_quad, current, bloom_inputs(frame));
        renderer.tonemap.end();
    }
    if (!fxaa)
        return;
    render_bind_output(frame.queue, frame.window);
    state::set_depth(false, false);
    if (renderer.fxaa.bind(renderer.screen_camera))
    {
        renderer.fxaa.draw(renderer.screen_quad, targets.hdr_b);
        renderer.fxaa.end();
    }
}

} // namespace

// Sets the state for full-screen quads, then runs the stages in a fixed order. A debug_view of 0
// or above replaces them all; a negative one gives the normal image.
void render_post(context& frame)
{
    c_render_target_set& targets = frame.targets;
    state::set_blend(false);
    state::set_stencil_test(false);
    state::set_culling(true);
    state::set_cull_face(cull_back);
    if (frame.renderer.debug_view >= 0)
    {
        state::set_depth(false, false);
        debug_view(frame);
        return;
    }
    state::set_depth(false, false);
    vx_resource_target* current = targets.hdr_a;
    if (targets.aa_mode == 2)
        current = temporal(frame);
    if (targets.bloom != 0)
        bloom(frame, current);
    if (targets.motion_blur != 0 && !frame.studio)
        motion_blur(frame, current);
    tonemap(frame, current);
}

} // namespace frame_pass
