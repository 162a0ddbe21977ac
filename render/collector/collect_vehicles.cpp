/*
 * Turns the scene's active ropes and its ready vehicles into entries of the render queue. Ropes go
 * first, because their motion is measured from previous transforms that the vehicle pass then
 * overwrites. Each body's current and previous world transforms are worked out once and handed
 * down to the steps that follow. Component drawing goes through a render_body_drawing, which fills
 * per-thread arrays that are submitted and emptied body by body. Unless the view is frozen, the
 * pass also stores the current transforms as the next frame's previous ones and rebuilds the
 * particle vertices.
 */
#include "render/collector/collect_vehicles.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/rate_limited_log.h"
#include "render/vehicles/body_drawing.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace
{

// Component requests are asked for within 750 m of the view, near-only detail within 150 m.
constexpr double component_reach_squared = 750.0 * 750.0;
// Both reaches are compared with squared distances, so no square root is taken: 150 m becomes
// 22500 and 750 m becomes 562500.
constexpr double near_reach_squared = 150.0 * 150.0;
// A link line's box has a fixed size instead of being measured from its vertices: 32 m along each
// axis, centred on the body's origin.
constexpr double link_box_half = 16.0;
constexpr float voxel_size = 0.25f;
// Shared by both lamp kinds. The supply level must be above it, so a level of exactly 0.01 gives
// no light.
constexpr float lamp_min_level = 0.01f;
constexpr float water_level_min_fill = 0.01f;
constexpr render_rgba8 rope_colour = 0xFF202020u;
constexpr render_rgba8 laser_colour = 0xFF2020FFu;
constexpr float emissive_intensity = 5.0f;

// Components and track links through the body drawing, and the rope networks' lines; no merged
// mesh or volume meshes yet.
class client_drawing final : public render_body_drawing
{
public:
    void draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays, const vx_mat4d& transform,
                         const vx_mat4d& transform_prev, bool near, render_rgba8 colour) const override
    {
        vehicle_body_draw_components(body, arrays, transform, transform_prev, near, colour);
    }
    void add_link_draw_items(const c_scene_vehicle& vehicle, render_batch_arrays& arrays,
                             const vx_mat4d& transform, const vx_mat4d& transform_prev) const override
    {
        render_vehicle_link_draw_items(vehicle, arrays, transform, transform_prev);
    }
};

// Guards each transform write of this row. While the view is frozen, the stored previous
// transforms keep the values they had before the freeze.
bool vehicles_written_back(const render_collect_context& ctx)
{
    return !ctx.flags.frozen();
}

double squared_distance(const vx_vec3d& a, const vx_vec3d& b)
{
    const vx_vec3d d = a - b;
    return d.dot(d);
}

vx_mat4d translation_by(const vx_vec3d& offset)
{
    vx_mat4d out;
    out.set_translation(offset);
    return out;
}

// The hook's place in its body at the vehicle's and the body's current, or previous, transforms.
vx_vec3d hook_position(const c_scene_vehicle_component_rope_hook& hook, bool previous)
{
    // A hook without a body or vehicle returns the same stored position for both values of
    // `previous`, so the shift taken from it is zero and the rope shows no motion.
    const c_scene_vehicle_body* body = hook.body;
    if (body == nullptr || body->vehicle == nullptr)
        return hook.world_position;
    const c_scene_vehicle& vehicle = *body->vehicle;
    const vx_mat4d world =
        previous ? vx_mat4d::product(vehicle.previous_transform,
                                     vx_mat4d_from_mat4(body->previous_local_transform))
                 : vx_mat4d::product(vehicle.transform, vx_mat4d_from_mat4(body->local_transform));
    const vx_vec3i& v = hook.voxel_position;
    // Voxel indices become body metres at 0.25 m each: voxel (4, 0, 8) lies at (1, 0, 2) before
    // the body and vehicle transforms apply.
    return vx_mat4d::transformed_point(world, {v.x * 0.25, v.y * 0.25, v.z * 0.25});
}

// Where the rope's anchor is now and was at the last frame; none without a holder or a hook.
bool rope_anchor_shift(const rope_record& rope, vx_vec3d& shift)
{
    // A holder takes precedence over both hooks. If it is not a scene object the search ends here,
    // without falling back to an anchor.
    if (rope.held_by != nullptr)
    {
        const auto* object = dynamic_cast<const c_scene_object*>(rope.held_by);
        if (object == nullptr)
            return false;
        // Previous minus current: a holder that moved from x = 10 to x = 12 gives -2, which takes
        // a rope vertex back to where it was a frame ago.
        shift = object->transform_previous.translation() - object->transform.translation();
        return true;
    }
    // Anchor b counts only when anchor a has no component. A rope with a hook at both ends
    // therefore takes its whole motion from a.
    const c_scene_vehicle_component_rope_hook* hook =
        rope.anchor_a.component != nullptr ? rope.anchor_a.component : rope.anchor_b.component;
    if (hook == nullptr)
        return false;
    shift = hook_position(*hook, true) - hook_position(*hook, false);
    return true;
}

void collect_volumes(render_collect_context& ctx, std::span<const render_water_volume> volumes,
                     const vx_mat4d& transform, const vx_mat4d& transform_prev)
{
    c_render_queue& queue = ctx.queue;
    for (const render_water_volume& volume : volumes)
    {
        if (volume.mesh == nullptr || volume.mesh->empty())
            continue;
        const vx_aabbd box = vx_aabbd_transform(transform, volume.box);
        switch (volume.kind)
        {
        case render_water_volume::e_kind::stencil:
            queue.add_stencil_volume(volume.mesh, transform, transform_prev, box);
            break;
        case render_water_volume::e_kind::compartment:
            // The stencil_only flag is read for compartments alone; the other kinds ignore it.
            if (volume.stencil_only)
                queue.add_stencil_only_volume(volume.mesh, transform, transform_prev, box);
            else
                queue.add_stencil_volume(volume.mesh, transform, transform_prev, box);
            break;
        case render_water_volume::e_kind::water_level:
            // Finiteness is tested on its own because an infinite fill would pass the comparison.
            // A fill above 1 is held to 1: with heights 1 and 3, a fill of 0.5 gives 2 and a fill
            // of 1.4 gives 3.
            if (std::isfinite(volume.fill) && volume.fill > water_level_min_fill)
                queue.add_height_volume(
                    volume.mesh, transform, transform_prev, box,
                    std::lerp(volume.low_height, volume.high_height, std::min(volume.fill, 1.0f)));
            break;
        }
    }
}

// The bounds argument serves the merged mesh only. Chunk items carry boxes of their own in body
// space, and each is transformed here before it goes to the queue.
void collect_hull(render_collect_context& ctx, const c_scene_vehicle_body& body, const vx_mat4d& transform,
                  const vx_mat4d& transform_prev, const vx_aabbd& bounds, const render_body_drawing& drawing)
{
    c_render_queue& queue = ctx.queue;
    if (ctx.flags.merged_vehicle_meshes())
    {
        const c_resource_handle* merged = drawing.merged_mesh(body);
        if (merged != nullptr && !merged->empty())
            queue.add_opaque_mesh_late(merged, 0, 0, transform, transform_prev, bounds, 1.0f,
                                       render_no_colors, false, false);
        // Leaves whether or not a merged mesh was found, so with this flag neither the block
        // chunks nor the damage chunks are walked.
        return;
    }
    for (const c_vehicle_render_chunk& chunk : body.block_chunks.map.chunks)
    {
        for (const c_vehicle_render_chunk_item& item : chunk.items)
        {
            // The first geometry decides for the whole item: when it is empty, the item's glass
            // and emissive geometry are passed over too.
            if (item.geometry[0].empty())
                continue;
            const vx_aabbd box = vx_aabbd_transform(transform, item.bounds);
            queue.add_opaque_mesh_late(&item.geometry[0], 0, 0, transform, transform_prev, box, 1.0f,
                                       render_no_colors, false, false);
            queue.add_shadow_caster(&item.geometry[0], 0, 0, transform, transform_prev, box, false, false);
            if (!item.geometry[1].empty())
                queue.add_glass_mesh(ctx.frame.view_position, &item.geometry[1], 0, 0, transform,
                                     transform_prev, box, 1.0f, render_glass_colour, false);
            if (!item.geometry[2].empty())
                queue.add_additive_mesh(ctx.frame.view_position, &item.geometry[2], 0, 0, transform,
                                        transform_prev, box, 1.0f, render_no_color, emissive_intensity, false,
                                        true);
        }
    }
    // Damage chunks are a separate map and add to the block chunks instead of replacing them. Only
    // their first geometry is used, and it casts no shadow.
    for (const c_vehicle_render_chunk& chunk : body.damage_chunks.map.chunks)
    {
        for (const c_vehicle_render_chunk_item& item : chunk.items)
        {
            if (!item.geometry[0].empty())
                queue.add_damaged_mesh(&item.geometry[0], 0, 0, transform, transform_prev,
                                       vx_aabbd_transform(transform, item.bounds), false);
        }
    }
}

// The wake billboards' size level: the body's largest extent in voxels as a power of two, 4-10.
std::uint32_t wake_size_level(const c_scene_vehicle_body& body)
{
    // Twice the half extent over the voxel size: a half extent of 5 m is 10 m, or 40 voxels.
    const double voxels = body.largest_half_extent() * 2.0 / voxel_size;
    // The clamp comes before the cast, since converting a double outside the integer's range is
    // undefined. A NaN or infinite extent counts as 0 voxels and ends up at the lowest level.
    const auto whole =
        static_cast<std::uint32_t>(std::isfinite(voxels) ? std::clamp(voxels, 0.0, 1024.0) : 0.0);
    // bit_width gives the number of bits needed: 40 voxels give 6, 3 voxels give 2 and are raised
    // to 4, and 1024 voxels give 11 and are held to 10.
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::bit_width(whole)), 4u, 10u);
}

// Each of the three particle sets is skipped until its geometry exists. A frozen view skips only
// the rebuild, so the vertices built last are still drawn and the effects stay visible.
void collect_wakes(render_collect_context& ctx, c_scene_vehicle_body& body, const vx_mat4d& transform)
{
    c_render_queue& queue = ctx.queue;
    const render_collect_frame& frame = ctx.frame;
    c_resource_manager_deferred* uploads = ctx.inputs.uploads;
    const bool build = !ctx.flags.frozen();
    if (body.trail.geometry.exists())
    {
        if (build)
            quad_list_build_vertices(body.trail, uploads);
        // The trail is counted by its segments, the two sets below by what their last build
        // produced. The queue takes six per element, so 10 segments are passed as 60. An empty set
        // adds no batch.
        if (body.trail.segment_count > 0)
            queue.add_foam_particle_batch(&body.trail.geometry.handle, 6 * body.trail.segment_count,
                                          transform);
    }
    if (body.wake_particles.geometry.exists())
    {
        if (build)
            billboard_particles_build_vertices(body.wake_particles, uploads, frame.up, frame.right,
                                               frame.particle_tint, wake_size_level(body));
        if (body.wake_particles.geometry.built > 0)
            queue.add_depth_particle_batch(&body.wake_particles.geometry.handle,
                                           6 * body.wake_particles.geometry.built, transform);
    }
    if (body.bubbles.geometry.exists())
    {
        if (build)
            bubble_list_build_vertices(body.bubbles, uploads, frame.up, frame.right);
        if (body.bubbles.geometry.built > 0)
            queue.add_bubble_particle_batch(&body.bubbles.geometry.handle, 6 * body.bubbles.geometry.built,
                                            transform, render_no_color);
    }
}

void collect_components(render_collect_context& ctx, c_scene_vehicle& vehicle, c_scene_vehicle_body& body,
                        const vx_mat4d& transform, const vx_mat4d& transform_prev,
                        const render_body_drawing& drawing, bool& links_pending)
{
    // Measured from the view to the body's origin, not to the nearest point of its box, so the
    // bodies of one vehicle can fall on different sides of the limit.
    const double d2 = squared_distance(ctx.frame.view_position, transform.translation());
    // Written as a negated less-than so that a NaN distance is rejected as well. A body at exactly
    // 750 m is out of reach.
    if (!(d2 < component_reach_squared))
        return;
    // One set of arrays for every body on the collecting thread, emptied after each body but keeping
    // its storage.
    thread_local render_batch_arrays arrays;
    arrays.flag = ctx.flags.night_vision() ? 1 : 0;
    drawing.draw_components(body, arrays, transform, transform_prev, d2 < near_reach_squared,
                            render_no_color);
    // Link lines belong to the vehicle, not to a body, so the flag lets them in once per vehicle.
    // They are placed relative to the first body in reach; if no body is in reach, the vehicle
    // adds none.
    if (links_pending)
    {
        links_pending = false;
        drawing.add_link_draw_items(vehicle, arrays, transform, transform_prev);
    }
    // Submission must come before the clearing below, and all four arrays must be cleared.
    // Anything left behind would be submitted again with the next body on this thread.
    submit_batch_arrays(ctx, arrays);
    arrays.draw_items.clear_keeping_storage();
    arrays.omni_lights.clear_keeping_storage();
    arrays.monitors.clear_keeping_storage();
    arrays.lasers.clear_keeping_storage();
}

float supply_level(const render_collect_context& ctx, const c_vehicle_electric_slot& port)
{
    // A level that is not finite becomes 0, which fails the callers' minimum test and keeps NaN
    // out of the light colours.
    const float level = port.supply_factor(ctx.scene.vehicle_services.settings, ctx.inputs.editor_scene);
    return std::isfinite(level) ? level : 0.0f;
}

float vehicles_density(const render_collect_context& ctx)
{
    return ctx.queue.scene_values.fog_density;
}

float vehicles_scatter(const render_collect_context& ctx)
{
    return ctx.queue.scene_values.light_scattering;
}

void collect_light_component(render_collect_context& ctx, c_scene_vehicle_component_light& light,
                             const vx_mat4d& transform)
{
    // Done before the early returns, so a lamp that is switched off or out of power is still
    // updated with its body's transform.
    if (vehicles_written_back(ctx))
        light.update_light_transform(transform);
    const c_component_definition* definition = light.definition;
    if (definition == nullptr || !light.is_on || (light.is_infrared && !ctx.flags.night_vision()))
        return;
    // The supply level both gates the lamp and scales its colour, so a lamp on weak power is
    // dimmer instead of simply on or off.
    const float i = supply_level(ctx, light.electric);
    if (!(i > lamp_min_level))
        return;
    // Spot lamps keep no camera or shadow target of their own yet: the queue takes no spot light
    // without one, so only omni lamps are collected.
    if (definition->light_type != 0)
        return;
    const vx_vec3 colour = definition->light_color * (i * definition->light_intensity * ctx.frame.gain);
    ctx.queue.add_omni_light(light.transform_current.translation(), light.transform_previous.translation(),
                             colour, definition->light_range, true, vehicles_density(ctx),
                             vehicles_scatter(ctx), false);
}

void collect_composite_component(render_collect_context& ctx, c_scene_vehicle_component_composite& lamp,
                                 const vx_mat4d& transform)
{
    const c_component_definition* definition = lamp.definition;
    // Composites of other types leave here, before any transform is touched.
    if (definition == nullptr || lamp.composite_type() != c_scene_vehicle_component_composite::type_lamp_lit)
        return;
    // The update must come before the light is added, because the light's position is read from
    // transform_current.
    if (vehicles_written_back(ctx))
        lamp.update_lamp_transform(transform);
    const float i = supply_level(ctx, lamp.electric);
    if (lamp.is_emitting_light() && i > lamp_min_level)
    {
        const vx_color& c = lamp.lamp_color;
        // Colour channels are scaled from 0-255 to 0-1, then by supply and gain: a channel of 51
        // at level 0.5 and gain 2 gives 0.2.
        const vx_vec3 colour = vx_vec3{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f} * (i * ctx.frame.gain);
        ctx.queue.add_omni_light(lamp.transform_current.translation(), lamp.transform_previous.translation(),
                                 colour, definition->light_range, true, vehicles_density(ctx),
                                 vehicles_scatter(ctx), false);
    }
    // Must stay after the light has been added, which still needs last frame's transform. It also
    // runs for a lamp that gives no light, so the lamp does not appear to jump when it comes on
    // again.
    if (vehicles_written_back(ctx))
        lamp.transform_previous = lamp.transform_current;
}

void collect_lamps(render_collect_context& ctx, c_scene_vehicle_body& body, const vx_mat4d& transform)
{
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& owned : body.components)
    {
        c_scene_vehicle_component_base& component = *owned;
        // The light test comes first, and a component that passes it is not tried as a composite.
        // Components that are neither are passed over.
        if (c_scene_vehicle_component_light* light = component.as_light())
            collect_light_component(ctx, *light, transform);
        else if (auto* lamp = dynamic_cast<c_scene_vehicle_component_composite*>(&component))
            collect_composite_component(ctx, *lamp, transform);
    }
}

void collect_strips(render_collect_context& ctx, c_scene_vehicle_body& body, const vx_mat4d& transform)
{
    particle_strip_set& strips = body.particle_strips;
    // Unlike the wakes, spray strips are left out altogether while the view is frozen, instead of
    // being drawn from their last build.
    if (ctx.flags.frozen() || !strips.geometry.exists())
        return;
    particle_strip_set_build_vertices(strips, ctx.inputs.uploads, ctx.frame.up, ctx.frame.right,
                                      ctx.frame.particle_tint, 1.0f);
    if (strips.geometry.built > 0)
        ctx.queue.add_smoke_particle_batch(&strips.geometry.handle, 6 * strips.geometry.built, transform);
}

// Sorts one component request into the queue by its layer. The caller has already checked that the
// geometry handle is neither null nor empty, and this function relies on that.
void submit_item(render_collect_context& ctx, const c_render_mesh_item& item)
{
    c_render_queue& queue = ctx.queue;
    const c_resource_handle* g = item.geometry_handle;
    const bool cull = item.cull_front != 0;
    switch (item.layer)
    {
    case 0:
        // A damaged item is added here in addition to the opaque mesh and shadow below, not in
        // place of them.
        if (item.damaged != 0)
            queue.add_damaged_mesh(g, item.index_start, item.index_count, item.transform, item.transform_prev,
                                   item.bounds, cull);
        queue.add_opaque_mesh_late(g, item.index_start, item.index_count, item.transform, item.transform_prev,
                                   item.bounds, 1.0f, item.override_color, cull, false);
        queue.add_shadow_caster(g, item.index_start, item.index_count, item.transform, item.transform_prev,
                                item.bounds, cull, false);
        break;
    case 1:
        queue.add_glass_mesh(ctx.frame.view_position, g, item.index_start, item.index_count, item.transform,
                             item.transform_prev, item.bounds, 1.0f, render_glass_colour, cull);
        // Glass from component requests casts a shadow, with the last argument true where opaque
        // items pass false. The glass of hull chunks casts none.
        queue.add_shadow_caster(g, item.index_start, item.index_count, item.transform, item.transform_prev,
                                item.bounds, cull, true);
        break;
    case 2:
        queue.add_additive_mesh(ctx.frame.view_position, g, item.index_start, item.index_count,
                                item.transform, item.transform_prev, item.bounds, 1.0f,
                                item.override_color[0], item.intensity, cull, item.force_color != 0);
        break;
    case 3:
        // This layer passes no bounds to the queue, so the item's box is not used here, and it
        // casts no shadow.
        queue.add_animated_vertex_mesh(g, item.index_start, item.index_count, item.transform,
                                       item.transform_prev, 1.0f, item.override_color[0], cull);
        break;
    // An unknown layer is dropped with a log line. The log is rate limited because the same item
    // would otherwise report itself every frame.
    default:
        (void)console_rate_limited_log().write(
            "render_item_layer", "draw item of layer " + std::to_string(item.layer) + " skipped");
        break;
    }
}

void submit_lasers(render_collect_context& ctx, const render_batch_arrays& arrays)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    const c_resource_mesh* laser = assets != nullptr ? assets->mesh_fx_laser.get() : nullptr;
    // Without the assets or a usable first part of the laser mesh, all lasers are dropped,
    // whatever the requests hold.
    if (laser == nullptr || laser->parts.empty() || laser->parts.at(0).geometry.empty())
        return;
    const c_resource_mesh_part& part = laser->parts.at(0);
    // Denser fog makes the beams brighter: a density of 0 gives 1, and 0.5 gives 3.
    const float intensity = 1.0f + 4.0f * ctx.queue.scene_values.fog_density;
    for (const render_laser_request& request : arrays.lasers)
    {
        if (request.infrared && !ctx.flags.night_vision())
            continue;
        vx_mat4d scale;
        // Only the y axis is stretched, by an eighth of the length: a length of 8 keeps the mesh
        // as it is, and 20 stretches it 2.5 times.
        scale.set_scale(1.0, request.length * 0.125, 1.0);
        // The scale is the right-hand factor, so it acts along the beam's own y axis before the
        // request's transform places and turns it.
        const vx_mat4d transform = vx_mat4d::product(request.transform, scale);
        // The same transform is passed as current and previous, so a laser carries no motion of
        // its own.
        ctx.queue.add_additive_mesh(ctx.frame.view_position, &part.geometry, 0, 0, transform, transform,
                                    vx_aabbd_transform(transform, part.bounds), 1.0f, laser_colour, intensity,
                                    false, true);
    }
}

} // namespace

const c_resource_handle* render_body_drawing::merged_mesh(const c_scene_vehicle_body&) const
{
    return nullptr;
}

// An empty span leaves the volume step with nothing to loop over, so a drawing without volumes
// needs no special case.
std::span<const render_water_volume> render_body_drawing::water_volumes(const c_scene_vehicle_body&) const
{
    return {};
}

void render_body_drawing::draw_components(c_scene_vehicle_body&, render_batch_arrays&, const vx_mat4d&,
                                          const vx_mat4d&, bool, render_rgba8) const
{
}

void render_body_drawing::add_link_draw_items(const c_scene_vehicle&, render_batch_arrays&, const vx_mat4d&,
                                              const vx_mat4d&) const
{
}

const render_body_drawing& render_body_drawing_client()
{
    // Built on first use and kept for the rest of the run, so callers may hold on to the
    // reference. The drawing has no state of its own to share between threads.
    static const client_drawing drawing;
    return drawing;
}

// The item's own transform is left at its default, because the line's vertices are not placed by
// the body. The body's transforms serve only for the motion and the box.
c_render_mesh_item render_link_draw_item(const c_resource_handle* geometry, const vx_mat4d& transform,
                                         const vx_mat4d& transform_prev)
{
    c_render_mesh_item item;
    item.geometry_handle = geometry;
    // Layer 3 sends the item to the animated-vertex branch of submit_item, the same queue call
    // that ropes use.
    item.layer = 3;
    item.force_color = 1;
    const vx_vec3d at = transform.translation();
    // Only the change of position is kept, not that of rotation: a body that went from x = 10 to x
    // = 12 gives a shift of -2.
    item.transform_prev = translation_by(transform_prev.translation() - at);
    item.bounds = {{at.x - link_box_half, at.y - link_box_half, at.z - link_box_half},
                   {at.x + link_box_half, at.y + link_box_half, at.z + link_box_half}};
    return item;
}

void render_vehicle_link_draw_items(const c_scene_vehicle& vehicle, render_batch_arrays& arrays,
                                    const vx_mat4d& transform, const vx_mat4d& transform_prev)
{
    for (const vx_owned_ptr<c_vehicle_link_network>& network : vehicle.networks.rope_networks)
    {
        // The item keeps a pointer to the network's geometry, not a copy, so the network has to
        // outlive the submission of the arrays.
        if (network && !network->line_geometry.empty())
            arrays.draw_items.push_back(
                render_link_draw_item(&network->line_geometry, transform, transform_prev));
    }
}

void submit_batch_arrays(render_collect_context& ctx, const render_batch_arrays& arrays)
{
    const float density = ctx.queue.scene_values.fog_density;
    for (const render_omni_light_request& light : arrays.omni_lights)
    {
        if (light.infrared && !ctx.flags.night_vision())
            continue;
        // The frame's gain is applied here, so requests must hold their colour without it. Lamps
        // that bypass these arrays apply the gain themselves.
        ctx.queue.add_omni_light(light.position, light.position_prev, light.colour * ctx.frame.gain,
                                 light.radius, light.flag, density, density, false);
    }
    for (const render_monitor_request& monitor : arrays.monitors)
        ctx.queue.add_monitor_screen(monitor.transform, monitor.transform_prev, monitor.local_transform,
                                     monitor.texture, monitor.texture_2, monitor.showing, monitor.mode != 0,
                                     monitor.value);
    submit_lasers(ctx, arrays);
    for (const c_render_mesh_item& item : arrays.draw_items)
    {
        // Checked here once for every layer, before submit_item passes the handle on.
        if (item.geometry_handle != nullptr && !item.geometry_handle->empty())
            submit_item(ctx, item);
    }
}

void collect_rope(render_collect_context& ctx, const rope_record& rope)
{
    if (rope.geometry.empty())
        return;
    const vx_mat4d now;
    vx_vec3d shift;
    // Without a usable anchor the previous transform is the same as the current one, so the rope
    // is drawn as if it had not moved.
    const vx_mat4d before = rope_anchor_shift(rope, shift) ? translation_by(shift) : vx_mat4d();
    ctx.queue.add_animated_vertex_mesh(&rope.geometry, 0, 0, now, before, 1.0f, rope_colour, false);
}

void collect_ropes(render_collect_context& ctx)
{
    for (const vx_owned_ptr<rope_record>& rope : ctx.scene.ropes.active)
    {
        if (rope.get() != nullptr)
            collect_rope(ctx, *rope);
    }
}

void collect_vehicle_body(render_collect_context& ctx, c_scene_vehicle& vehicle, c_scene_vehicle_body& body,
                          const render_body_drawing& drawing, bool& links_pending)
{
    // Vehicle times body-local gives the body's world transform. The previous one pairs the
    // previous values of both; mixing frames would give the body false motion.
    const vx_mat4d transform = vx_mat4d::product(vehicle.transform, vx_mat4d_from_mat4(body.local_transform));
    const vx_mat4d transform_prev =
        vx_mat4d::product(vehicle.previous_transform, vx_mat4d_from_mat4(body.previous_local_transform));
    const vx_aabbd bounds = vx_aabbd_transform(transform, body.voxel_bounds);
    // Safe for the motion only because transform_prev was computed above. From here on the body's
    // stored previous transform equals its current one, so later steps must use the parameter.
    if (vehicles_written_back(ctx))
        body.previous_local_transform = body.local_transform;
    if (!ctx.inputs.camera_under_water)
        collect_volumes(ctx, drawing.water_volumes(body), transform, transform_prev);
    collect_hull(ctx, body, transform, transform_prev, bounds, drawing);
    collect_wakes(ctx, body, transform);
    collect_components(ctx, vehicle, body, transform, transform_prev, drawing, links_pending);
    collect_lamps(ctx, body, transform);
    collect_strips(ctx, body, transform);
}

void collect_vehicle(render_collect_context& ctx, c_scene_vehicle& vehicle,
                     const render_body_drawing& drawing)
{
    // Starts as true for each vehicle and is shared by its bodies through the reference, which is
    // how the link lines are added at most once.
    bool links_pending = true;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        if (body.get() != nullptr)
            collect_vehicle_body(ctx, vehicle, *body, drawing, links_pending);
    }
    // Waits until the loop is done, because every body reads the vehicle's previous transform.
    // Written inside the loop, it would rob all bodies after the first of the vehicle's motion.
    if (vehicles_written_back(ctx))
        vehicle.previous_transform = vehicle.transform;
}

void collect_vehicles(render_collect_context& ctx, const render_body_drawing& drawing)
{
    // Both flags are needed, and the ropes depend on them too: with vehicles switched off, no rope
    // is drawn.
    if (!ctx.flags.world() || !ctx.flags.vehicles())
        return;
    // Must run before the vehicles. A hooked rope compares the previous and current transforms of
    // its body and vehicle, and after the loop below these would be equal and the shift zero.
    collect_ropes(ctx);
    for (const vx_owned_ptr<vehicle_local_entry>& entry : ctx.scene.vehicles.entries)
    {
        // The readiness test also stands before the dereference of entry->vehicle below. An entry
        // that is skipped keeps its old previous transforms, since nothing is written back for it.
        if (entry.get() == nullptr || entry->is_render_vehicle == 0 || !entry->is_ready_with_bodies())
            continue;
        collect_vehicle(ctx, *entry->vehicle, drawing);
    }
}

void collect_vehicles(render_collect_context& ctx)
{
    collect_vehicles(ctx, render_body_drawing_client());
}
