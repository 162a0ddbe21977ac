/*
 * Turns the steps of the game view's frame into calls on the renderer, the platform API, the UI
 * hooks and the debug passes, which are reached through the public context. The draw lists are the
 * record's when it carries a c_simulation_frame_queue, otherwise the one queue kept here; collect
 * places that queue at the culling camera and run_pipeline draws the same one, so collect has to
 * come first. A null renderer, platform or UI hook object makes the calls on it drop out. The
 * steps also share GL state: end_world_state, begin_overlay and draw_dev_ui switch depth and
 * blending for whatever is drawn after them, so their order matters.
 */
#include "render/states/c_simulation_view_gl.h"

#include "engine/core/clock.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform_api.h"
#include "game/application/c_application_ui_hooks.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/world_label_placement.h"
#include "render/debug/physics_debug_pass.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/render_frame.h"
#include "render/pipeline/view_culling.h"
#include "render/states/c_simulation_frame_queue.h"
#include "render/world/scene_debug_pass.h"
#include "world/scene/c_scene.h"

namespace
{

constexpr std::int32_t blend_src_alpha = 6;
constexpr std::int32_t blend_one_minus_src_alpha = 8;

// The queue placed around the camera: its origin and camera record.
void place_queue(c_render_queue& queue, const vx_camera_perspective& camera)
{
    render_origin_from_position(queue.origin, camera.transform.translation());
    // Just the transform and the field of view are written; anything else in the queue's camera
    // record stays as it was.
    queue.camera.transform = camera.transform;
    queue.camera.field_of_view = camera.field_of_view;
}

} // namespace

c_simulation_view_gl::c_simulation_view_gl()
{
    // Pairs with destroy in the destructor. Copying the view is deleted, so the pair runs once for
    // one queue.
    m_own_queue.construct();
}

c_simulation_view_gl::~c_simulation_view_gl()
{
    // The manager is recorded when the batch is made, so null means there is nothing to release.
    // The recorded pointer is used rather than context.resources, because the buffers must go back
    // to the manager that made them even if the context has changed since.
    if (vx_resource_manager* resources = m_screen_batch.resources)
    {
        resources->release(e_resource_store::buffers, m_screen_batch.textured_vertices);
        resources->release(e_resource_store::buffers, m_screen_batch.plain_vertices);
    }
    m_own_queue.destroy();
}

float c_simulation_view_gl::aspect() const
{
    // Both sizes are cast before dividing, since integers would turn 1280 x 720 into 1 instead of
    // about 1.78. A zero or negative size gives 1, which avoids a division by zero.
    return context.width > 0 && context.height > 0
               ? static_cast<float>(context.width) / static_cast<float>(context.height)
               : 1.0f;
}

std::uint64_t c_simulation_view_gl::now_ns() const
{
    return time_now_ns();
}

c_render_queue& c_simulation_view_gl::queue_of(c_logic_frame_record& record)
{
    // The cast gives null both for a record without draw lists and for lists of another type, so
    // either case falls back to the view's own queue.
    if (auto* lists = dynamic_cast<c_simulation_frame_queue*>(record.draw_lists.get()))
    {
        return lists->queue;
    }
    return m_own_queue;
}

void c_simulation_view_gl::prepare(bool ocean_render_enabled)
{
    if (context.renderer != nullptr)
    {
        // The developer panel's "toggle render" hides the sea; from the state's start it shows.
        context.renderer->hide_ocean = ocean_render_enabled ? 1 : 0;
    }
}

void c_simulation_view_gl::collect(c_logic_frame_record& record, const vx_camera_perspective& cull)
{
    c_render_queue& queue = queue_of(record);
    // Getting the view's own queue back means the record brought none. That queue is reused from
    // frame to frame, so the entries of the last frame are emptied here; a record's queue is left
    // as it came.
    if (&queue == &m_own_queue)
    {
        m_own_queue.reset();
    }
    // A queue the tick collected keeps its origin: its entries are placed around it.
    auto* lists = dynamic_cast<c_simulation_frame_queue*>(record.draw_lists.get());
    if (lists != nullptr && lists->collected)
    {
        // The culling camera replaces the pose and field of view that the tick stored, so the
        // queue is culled for the camera of this frame and not for the one at the tick's end.
        queue.camera.transform = cull.transform;
        queue.camera.field_of_view = cull.field_of_view;
        return;
    }
    // Reached with the view's own freshly reset queue, or with a record's queue that is not marked
    // collected, so the origin can be set here.
    place_queue(queue, cull);
}

void c_simulation_view_gl::collect_nested(frame_nested_view& nested, const vx_camera_perspective& camera)
{
    if (nested.record)
    {
        place_queue(queue_of(*nested.record), camera);
    }
}

void c_simulation_view_gl::set_pipeline_debug(std::int32_t selection, std::int32_t buoyancy_stage,
                                              std::int32_t stencil_index)
{
    if (context.renderer == nullptr)
    {
        return;
    }
    context.renderer->debug_view = selection;
    // A value outside the range becomes 0 and is not clamped to the nearest end: stage 6 is kept
    // while 7 and -1 both give 0. The stencil index works the same way, with 31 kept and 32 giving
    // 0.
    context.renderer->debug_stop_stage = buoyancy_stage >= 0 && buoyancy_stage <= 6 ? buoyancy_stage : 0;
    context.renderer->debug_stop_index = stencil_index >= 0 && stencil_index <= 31 ? stencil_index : 0;
}

void c_simulation_view_gl::draw_map_markers(const vx_camera& view, float factor)
{
    if (context.ui != nullptr)
        context.ui->draw_map_markers(view, factor);
}

void c_simulation_view_gl::read_photo_values(frame_photo_values& values)
{
    if (context.ui != nullptr)
        context.ui->read_photo_values(values);
}

void c_simulation_view_gl::run_pipeline(c_logic_frame_record& record, const vx_camera_perspective& camera,
                                        const vx_camera_perspective& previous,
                                        const vx_camera_perspective& current, bool second_target)
{
    if (context.renderer == nullptr)
    {
        return;
    }
    c_renderer& renderer = *context.renderer;
    render_frame_window window;
    // Raised to at least 1 before the unsigned cast, which would otherwise wrap a negative size to
    // a huge one.
    window.width = static_cast<std::uint32_t>(context.width > 0 ? context.width : 1);
    window.height = static_cast<std::uint32_t>(context.height > 0 ? context.height : 1);
    window.aspect = aspect();
    // queue_of picks the same queue that collect placed for this record. The second target changes
    // where the frame is drawn; the cameras and the queue are passed on unchanged.
    render_frame(renderer, window, queue_of(record), context.assets,
                 second_target ? renderer.view_targets : renderer.main_targets, camera, previous, current);
}

void c_simulation_view_gl::create_screen_batch()
{
    vx_resource_manager* resources = context.resources;
    // The recorded manager doubles as the "already made" mark, so repeated calls cost nothing.
    // Without a manager in the context nothing is recorded, and a later call tries again.
    if (resources == nullptr || m_screen_batch.resources != nullptr)
    {
        return;
    }
    m_screen_batch.resources = resources;
    m_screen_batch.textured_vertices = resources->create_vertex_buffer_pos_uv_clr(screen_batch::vertex_count);
    m_screen_batch.plain_vertices = resources->create_vertex_buffer_pos_clr(screen_batch::vertex_count);
    m_screen_batch.textured.load(*resources);
    m_screen_batch.plain.load(*resources);
}

void c_simulation_view_gl::draw_in_world_screens(c_logic_frame_record& record)
{
    // No record carries a screen yet.
    (void)record;
}

void c_simulation_view_gl::end_world_state()
{
    vx_platform_api::set_depth(false, false);
    vx_platform_api::set_blend(false);
    vx_platform_api::set_stencil_test(false);
}

void c_simulation_view_gl::draw_scene_debug(const vx_camera& view, std::uint32_t view_flags,
                                            std::uint32_t component_flags)
{
    c_scene* scene = context.state != nullptr ? context.state->world() : nullptr;
    if (scene == nullptr || context.platform == nullptr)
    {
        return;
    }
    // The guard lives to the end of the function, so the drawing itself runs with the ticks held,
    // unlike the physics lines below, which are gathered first and drawn after the release.
    vx_fair_mutex::guard ticks = context.lock_ticks ? context.lock_ticks() : vx_fair_mutex::guard();
    ::draw_scene_debug(*scene, *context.platform, view, view_flags, component_flags);
}

void c_simulation_view_gl::draw_physics_debug(const vx_camera& view, bool static_objects)
{
    c_scene* scene = context.state != nullptr ? context.state->world() : nullptr;
    if (scene == nullptr || context.platform == nullptr)
    {
        return;
    }
    {
        // With the ticks held nothing posts a step: the posted one's run ends and the world rests
        // until the tick that reads it back. The lines are drawn after the ticks are let go: one
        // draw call a line is slow on some drivers and would hold the world still meanwhile.
        vx_fair_mutex::guard ticks = context.lock_ticks ? context.lock_ticks() : vx_fair_mutex::guard();
        scene->physics.wait_for_step_run();
        // The shapes are written out as lines into m_physics_lines. physics_debug_draw gets these
        // lines and not the physics world, which is what lets it run after the guard's block has
        // ended.
        physics_debug_collect(view, scene->physics, physics_debug_range, static_objects, true,
                              m_physics_lines);
    }
    physics_debug_draw(*context.platform, view, m_physics_lines);
}

void c_simulation_view_gl::begin_overlay()
{
    // end_world_state switched blending off, so it has to be enabled again here; setting the blend
    // function alone would have no effect.
    vx_platform_api::set_blend(true);
    // The new colour is weighted by its alpha and the old one by the rest: an alpha of 0.25 gives
    // a quarter of the new colour and three quarters of what was there.
    vx_platform_api::set_blend_func(blend_src_alpha, blend_one_minus_src_alpha);
    vx_platform_api::set_depth(false, false);
}

void c_simulation_view_gl::draw_map(bool debug_overlay, std::uint32_t view_flags)
{
    const float* colour = c_simulation_view::map_clear;
    gl().clear_color(colour[0], colour[1], colour[2], colour[3]);
    // Clears the colour buffer alone, and does so even without UI hooks, so the map step then
    // leaves a plain background.
    gl().clear(gl_const::color_buffer_bit);
    if (context.ui != nullptr)
        context.ui->draw_full_screen_map(debug_overlay, view_flags);
}

void c_simulation_view_gl::draw_map_ui()
{
    if (context.ui != nullptr)
        context.ui->draw_map_ui();
}

void c_simulation_view_gl::show_labels(bool version_label, bool driving_controls)
{
    if (context.ui != nullptr)
        context.ui->show_frame_labels(version_label, driving_controls);
}

void c_simulation_view_gl::draw_hud(c_logic_frame_record& record, const vx_camera& view, float factor,
                                    bool photo_mode)
{
    if (context.ui != nullptr)
        context.ui->draw_hud(record, view, factor, photo_mode);
}

void c_simulation_view_gl::place_label(world_popup& popup)
{
    if (context.state == nullptr)
    {
        return;
    }
    // The placement comes first because it sets the popup's visibility and screen position, which
    // the element update after it is then handed. It uses the state's own view camera and the
    // aspect of the current window.
    place_world_popup(popup, context.state->world(), context.state->view_camera.view, aspect());
    context.state->presentation().update_popup_element(popup);
}

void c_simulation_view_gl::draw_dev_ui()
{
    // Undoes the overlay's depth settings, whether or not a developer overlay is set, so the frame
    // ends with test and writes on. In GL the write mask also governs depth clears, so writes left
    // off would block a later one.
    vx_platform_api::set_depth(true, true);
    if (context.draw_dev_ui)
        context.draw_dev_ui();
}
