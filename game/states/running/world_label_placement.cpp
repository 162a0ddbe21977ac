/*
 * Works out, for one frame, where a popup lies on the screen and whether it shows.
 * place_world_popup corrects a screen popup directly, and for a world popup takes the point from
 * world_popup_anchor, projects it and checks its distance. Only `visible` and `screen` are
 * written, so the stored position stays local and the call can be repeated.
 */
#include "game/states/running/world_label_placement.h"

#include "engine/platform/gpu/vx_camera.h"
#include "game/states/running/c_game_state_simulation.h"
#include "world/scene/c_scene.h"

#include <cmath>

vx_vec3d world_popup_anchor(const world_popup& popup, const c_scene* scene)
{
    if (scene == nullptr)
    {
        return popup.position;
    }
    // An id of 0 means no parent. A vehicle that is not found falls through to the object.
    if (popup.parent_vehicle != 0)
    {
        // A loaded vehicle (state 5, with bodies) is where its bodies are now; the registry's
        // transform is where it was last stored.
        vx_mat4d loaded;
        if (scene->vehicles.get_vehicle_transform(static_cast<std::uint32_t>(popup.parent_vehicle), loaded))
        {
            return loaded.transform_point(popup.position);
        }
        if (const vehicle_registry_record* record =
                scene->vehicle_registry.find(static_cast<std::uint32_t>(popup.parent_vehicle)))
        {
            return record->transform.transform_point(popup.position);
        }
    }
    if (popup.parent_object != 0)
    {
        if (const c_object_record* record =
                scene->objects.find_record(static_cast<std::uint32_t>(popup.parent_object)))
        {
            return record->transform.transform_point(popup.position);
        }
    }
    return popup.position;
}

void place_world_popup(world_popup& popup, const c_scene* scene, const vx_camera& view, float aspect)
{
    popup.visible = popup.shown;
    // Guards the division below against zero and NaN.
    if (!std::isfinite(aspect) || aspect <= 0.0f)
    {
        aspect = 1.0f;
    }
    if (!popup.in_world)
    {
        const float x = static_cast<float>(popup.position.x);
        const float z = static_cast<float>(popup.position.z);
        // The longer side is stretched: {0.5, 0.2} becomes {1.0, 0.2} at aspect 2 and {0.5, 0.4}
        // at aspect 0.5.
        popup.screen = aspect > 1.0f ? vx_vec2{x * aspect, z} : vx_vec2{x, z / aspect};
        return;
    }
    const vx_vec3d point = world_popup_anchor(popup, scene);
    world_label_camera camera;
    camera.view_projection = view.view_projection_d;
    camera.position = view.transform.translation();
    camera.forward = view.axis_z;
    camera.aspect = aspect;
    (void)c_game_state_simulation::place_world_label(camera, point, popup.screen);
    // Zero or less means no limit.
    if (popup.render_distance > 0.0f)
    {
        const double dx = point.x - camera.position.x;
        const double dy = point.y - camera.position.y;
        const double dz = point.z - camera.position.z;
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Negated so that a NaN distance hides the popup too.
        if (!(distance < static_cast<double>(popup.render_distance)))
        {
            popup.visible = false;
        }
    }
}
