/*
 * Runs one frame of the game view as a fixed sequence of calls on m_steps, deciding which steps
 * run and with which camera. The frame record is both read and written: the interpolation factor,
 * the below-reference flag and the photo values are stored in it for the steps that receive it
 * later. The camera's views are built before anything is collected, because collecting and the
 * nested view's visibility test use its cull view. An open map leaves out the world and the HUD,
 * while photo mode leaves out the map.
 */
#include "render/states/c_simulation_view.h"

#include "game/states/running/c_game_state_simulation.h"
#include "render/pipeline/view_culling.h"

#include <algorithm>
#include <cmath>

namespace
{

// The box corner farthest along the plane's normal is still behind it.
bool plane_rejects(const vx_plane& plane, const vx_aabbd& box)
{
    // Taking the larger bound where the normal is positive and the smaller one elsewhere means a
    // single corner decides. With normal (1, 0, 0) and distance 5, a box from x = 1 to 4 is
    // rejected because 4 < 5, while one reaching 6 is kept.
    const double x = plane.normal.x >= 0.0f ? box.max.x : box.min.x;
    const double y = plane.normal.y >= 0.0f ? box.max.y : box.min.y;
    const double z = plane.normal.z >= 0.0f ? box.max.z : box.min.z;
    return plane.normal.x * x + plane.normal.y * y + plane.normal.z * z < plane.distance;
}

} // namespace

float c_simulation_view::interpolation_factor(const c_logic_frame_record& record, std::uint64_t now_ns,
                                              bool debug_physics)
{
    if (debug_physics)
    {
        // A factor of 1 shows the newest tick's state without blending.
        return 1.0f;
    }
    // At least 1, so that a record with a duration of zero does not divide by zero.
    const std::uint64_t duration = std::max<std::uint64_t>(record.tick_duration_ns, 1);
    // The times are unsigned, so a clock reading before the tick's start counts as 0 instead of
    // wrapping to a huge value. With a tick of 16,666,667 ns, a reading 8,000,000 ns after its
    // start gives about 0.48; a late frame stops at 1.
    const double elapsed =
        now_ns > record.tick_start_ns ? static_cast<double>(now_ns - record.tick_start_ns) : 0.0;
    return static_cast<float>(std::clamp(elapsed / static_cast<double>(duration), 0.0, 1.0));
}

bool c_simulation_view::nested_view_visible(const frame_nested_view& nested,
                                            const vx_camera_perspective& cull, float aspect)
{
    frustum_planes planes;
    camera_frustum_planes(planes, cull, aspect);
    // The box is hidden only if it lies wholly behind one plane. A box outside near a corner of
    // the frustum can still pass, which costs some drawing but never loses a view that is in
    // sight.
    return std::none_of(planes.begin(), planes.end(),
                        [&](const vx_plane& plane) { return plane_rejects(plane, nested.bounds); });
}

void c_simulation_view::draw(c_game_state_simulation& state, c_logic_frame_record& record,
                             game_to_logic_queue& game_events)
{
    c_game_view_camera& camera = state.view_camera;
    const float aspect = m_steps.aspect();
    // 1.
    m_steps.prepare(state.ocean_render_enabled);
    // 2.
    const bool debug_physics = state.vehicle_debug_mode != 0 && (state.debug_view_flags & physics_flags) != 0;
    const float factor = interpolation_factor(record, m_steps.now_ns(), debug_physics);
    // Stored before collect and run_pipeline receive the record.
    record.interpolation = factor;
    // 3.
    camera.update(record.paused, static_cast<float>(static_cast<double>(record.tick_duration_ns) / 1e9));
    camera.build_views(aspect, factor);
    camera.send_status(game_events);
    // Blended with the frame's own factor, to match the camera height it is compared with: from 10
    // to 12 at factor 0.5 gives 11.
    const double reference = record.reference_height_previous +
                             (record.reference_height - record.reference_height_previous) * factor;
    if (camera.view.transform.translation().y <= reference)
    {
        record.below_reference = true;
    }
    // 4-5.
    frame_nested_view* nested = record.nested_view.get();
    // The pointer and the enabled flag are tested first, so the frustum test runs only for a
    // nested view that exists and is on.
    const bool nested_drawn =
        nested != nullptr && nested->enabled && nested_view_visible(*nested, camera.cull_view, aspect);
    m_steps.collect(record, camera.cull_view);
    if (nested_drawn)
    {
        // Starts from a default camera each time, so nothing set for an earlier nested view
        // carries over.
        m_nested_camera = vx_camera_perspective();
        m_nested_camera.transform = nested->transform;
        m_nested_camera.near_plane = render_frame_near_plane;
        m_nested_camera.far_plane = render_frame_far_plane;
        m_nested_camera.field_of_view = nested->field_of_view;
        // Zero, negative, infinite and not-a-number aspects all become 1; not-a-number already
        // fails the comparison with 0.
        m_nested_camera.update(
            nested->aspect_ratio > 0.0f && std::isfinite(nested->aspect_ratio) ? nested->aspect_ratio : 1.0f);
        m_steps.collect_nested(*nested, m_nested_camera);
    }
    // 6.
    m_steps.set_pipeline_debug(-1, state.presentation().dev_selector(e_dev_selector::buoyancy_stage),
                               state.presentation().dev_selector(e_dev_selector::stencil_index));
    // 7.
    if (!record.map_open)
    {
        // Only the drawing depends on the map: the collecting above and end_world_state below run
        // either way.
        draw_world(state, record, factor, nested_drawn);
    }
    // 8-9.
    m_steps.end_world_state();
    draw_debug(state);
    // 10-15.
    draw_interface(state, record, factor);
}

void c_simulation_view::draw_world(c_game_state_simulation& state, c_logic_frame_record& record, float factor,
                                   bool nested)
{
    c_game_view_camera& camera = state.view_camera;
    m_steps.draw_map_markers(camera.view, factor);
    if (state.photo_mode_active)
    {
        // Read before run_pipeline, which is given the same record.
        m_steps.read_photo_values(record.photo);
    }
    m_steps.run_pipeline(record, camera.view, camera.previous_view, camera.current_view, false);
    // When nested is true the nested view exists, as draw tested it, but its own record may still
    // be null.
    if (nested && record.nested_view->record)
    {
        // The nested record is shown at its newest state, and one camera stands in for the
        // blended, previous and current views alike.
        record.nested_view->record->interpolation = 1.0f;
        m_steps.run_pipeline(*record.nested_view->record, m_nested_camera, m_nested_camera, m_nested_camera,
                             true);
    }
    // Created once, by the first frame that draws the world, and kept for later frames; a map open
    // from the start puts it off.
    if (!m_screen_batch_ready)
    {
        m_steps.create_screen_batch();
        m_screen_batch_ready = true;
    }
    m_steps.draw_in_world_screens(record);
}

void c_simulation_view::draw_debug(c_game_state_simulation& state)
{
    if (state.vehicle_debug_mode == 0)
    {
        return;
    }
    const vx_camera& view = state.view_camera.view;
    m_steps.draw_scene_debug(view, state.debug_view_flags, 0);
    // This is the same pair of conditions under which draw fixes the factor at 1, so the physics
    // shapes are drawn over an unblended world.
    if ((state.debug_view_flags & physics_flags) != 0)
    {
        m_steps.draw_physics_debug(view, (state.debug_view_flags & static_physics_flag) != 0);
    }
}

void c_simulation_view::draw_interface(c_game_state_simulation& state, c_logic_frame_record& record,
                                       float factor)
{
    const vx_camera& view = state.view_camera.view;
    m_steps.begin_overlay();
    // 11.
    if (!state.photo_mode_active)
    {
        if (record.map_open)
        {
            m_steps.draw_map(state.vehicle_debug_mode != 0, state.debug_view_flags);
        }
        m_steps.draw_map_ui();
    }
    // 12.
    m_steps.show_labels(!(state.photo_mode_active && state.photo_mode_controls_hidden),
                        state.show_driving_controls && !state.photo_mode_active);
    // 13. The name plates and HUD while the map is minimised.
    if (!record.map_open)
    {
        // Photo mode does not skip this step; the flag is passed on instead.
        m_steps.draw_hud(record, view, factor, state.photo_mode_active);
    }
    // 14.
    for (vx_owned_ptr<world_popup>& popup : state.world_labels)
    {
        // Runs for each label even with the map open or in photo mode, and after show_labels has
        // been told what is to be shown.
        m_steps.place_label(*popup);
    }
    // 15.
    m_steps.draw_dev_ui();
}
