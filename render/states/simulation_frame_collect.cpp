/*
 * Turns the logic's view into collector inputs, fills a frame record's queue from the scene with
 * them, and marks the lists as collected. That mark makes the GL view keep the queue's origin and
 * refresh just its camera.
 */
#include "render/states/simulation_frame_collect.h"

#include "game/logic/c_game_logic.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "render/states/c_simulation_frame_queue.h"

std::uint32_t simulation_view_flags(const c_game_logic& logic)
{
    std::uint32_t flags = view_flag_world | view_flag_vehicles;
    if (logic.inventory().zoom().is_night_vision)
        flags |= view_flag_night_vision;
    return flags;
}

render_collect_inputs simulation_collect_inputs(const c_game_logic& logic, const c_game_render_assets* assets,
                                                render_placement_preview& placement)
{
    render_collect_inputs inputs;
    inputs.view_basis = logic.presentation().view().view_rotation;
    inputs.camera_position = logic.presentation().view().view_transform.translation();
    render_camera_record_init(inputs.camera);
    inputs.camera.transform = logic.presentation().view().view_transform;
    // The default angle is stored whatever the zoom; c_simulation_view_gl::collect later
    // overwrites it with the culling camera's field of view.
    inputs.camera.field_of_view = logic_camera_block::default_field_of_view;
    inputs.far_distance = simulation_view_far_distance;
    inputs.camera_under_water = logic.presentation().view().view_underwater;
    inputs.sheltered = logic.presentation().view().view_in_vehicle_compartment;
    inputs.assets = assets;
    if (assets != nullptr)
        inputs.movable_models = assets->meshes_movables;
    // The logic keeps a placement only while a charge may go there.
    const bomb_placement_preview& preview = logic.handheld().bomb_preview();
    if (preview.is_valid)
    {
        placement.transform = preview.world_transform;
        // Previous and current are the same transform, so a blend between the two stays in place
        // and the preview does not glide.
        placement.transform_prev = preview.world_transform;
        placement.valid = true;
        inputs.placement = &placement;
    }
    return inputs;
}

void simulation_frame_collect(c_simulation_frame_queue& lists, c_scene& scene, const c_game_logic& logic,
                              const c_game_render_assets* assets, c_resource_manager_deferred* uploads)
{
    if (uploads != nullptr)
        scene.update_ocean_render_resources(*uploads);
    c_render_queue& queue = lists.queue;
    queue.reset();
    queue.view_flags = simulation_view_flags(logic);
    // The inputs may point at this local, so it is declared here, outside
    // simulation_collect_inputs, and lives until the collection has returned.
    render_placement_preview placement;
    render_collect_inputs inputs = simulation_collect_inputs(logic, assets, placement);
    inputs.uploads = uploads;
    render_collect_scene(scene, inputs, queue);
    // Set last, once the entries are in. Without it the GL view would move the queue's origin away
    // from the entries placed around it.
    lists.collected = true;
}
