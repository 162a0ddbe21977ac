/*
 * Adds the landscape to the context's queue: the tiles first, then tree groups, single trees and
 * mineral deposits. A tile that is simulating and has its data gives its static meshes, lights and
 * sea floor; any other tile gives its far-view meshes instead, never both. The glow of a tile's
 * volcano is looked up once per tile and lights the volcanic meshes on either path. Small
 * functions without the context choose a deposit's stage and slot or a tree's mesh slot, and the
 * collectors index the asset arrays with the results. Static meshes, omni lights and spot lights
 * carry a previous transform, which is replaced only after submission and never with a frozen
 * view.
 */
#include "render/collector/collect_tiles.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/mesh_batch_submission.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Deposits further than this from the view are not drawn (squared metres).
constexpr double deposit_reach_squared = 1000.0 * 1000.0;
constexpr double tile_size = 1000.0;
// The far view's meshes carry no bounds of their own: the tile's square, this high and deep.
constexpr double far_view_height = 1000.0;
constexpr double far_view_depth = 500.0;
constexpr std::size_t seabed_rock_kinds = c_game_render_assets::seabed_rock_count;
// Bounds the kind before it is turned into an index into the deposit meshes.
constexpr std::int32_t deposit_kinds = 6;

void log_skip(const char* topic, const std::string& line)
{
    (void)console_rate_limited_log().write(topic, line);
}

// With a frozen view the previous transforms must stay as they are, so that each repeated frame
// submits the same pair.
bool tiles_written_back(const render_collect_context& ctx)
{
    return !ctx.flags.frozen();
}

float tiles_density(const render_collect_context& ctx)
{
    return ctx.queue.scene_values.fog_density;
}

float tiles_scatter(const render_collect_context& ctx)
{
    return ctx.queue.scene_values.light_scattering;
}

// The glow of the tile's volcano: its eruption strength; 0 for a tile without one.
float tile_glow(const c_scene& scene, std::int32_t x, std::int32_t z)
{
    const std::uint64_t key = make_tile_key(x, z);
    for (const vx_owned_ptr<volcano_record>& volcano : scene.volcanoes)
    {
        // A volcano without a key belongs to no tile, so its tile_key must not be compared.
        if (!volcano->keyed || volcano->tile_key != key)
            continue;
        // Strength runs against the stored activity: 0.25 gives 0.75, and 1 gives no glow. The
        // first volcano that matches the tile decides.
        const float strength = 1.0f - volcano->activity;
        return std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    }
    return 0.0f;
}

void collect_static_meshes(render_collect_context& ctx, c_scene_tile_definition& content, float glow)
{
    for (const vx_owned_ptr<c_scene_object_static_mesh>& owned : content.meshes)
    {
        c_scene_object_static_mesh& mesh = *owned;
        if (mesh.mesh.get() == nullptr)
            continue;
        // A volcanic mesh follows the eruption and ignores its own additive factor; other meshes
        // use theirs, with 0 in place of a value that is not finite.
        const float own = mesh.is_volcanic_additive ? glow : mesh.additive_factor;
        render_mesh_batch_submit(mesh.mesh, ctx.frame.view_position, mesh.transform, mesh.transform_previous,
                                 1.0f, std::isfinite(own) ? own : 0.0f, ctx.queue, false, render_no_color,
                                 false);
        // This has to follow the submission; done earlier, the mesh would hand over two equal
        // transforms and show no motion.
        if (tiles_written_back(ctx))
            mesh.transform_previous = mesh.transform;
    }
}

void collect_omni_lights(render_collect_context& ctx, c_scene_tile_definition& content)
{
    const float k = ctx.frame.gain;
    for (const vx_owned_ptr<c_scene_object_light_omni>& owned : content.lights_omni)
    {
        c_scene_object_light_omni& light = *owned;
        if (!light.is_on)
            continue;
        const vx_vec3d at = light.transform.translation();
        // The frame's gain scales the colour only, so the light's reach does not change with it.
        ctx.queue.add_omni_light(at, light.transform_previous.translation(), light.color * k, light.radius,
                                 light.is_render_halo, tiles_density(ctx), tiles_scatter(ctx), false);
        if (tiles_written_back(ctx))
            light.transform_previous = light.transform;
    }
}

void collect_spot_light(render_collect_context& ctx, c_scene_object_light_spot& light)
{
    vx_mat4d camera = light.transform;
    const vx_vec3d at = light.transform.translation();
    // The shadow camera's position includes the queue's origin, while the light and its bounds
    // below are handed over without it.
    camera.set_translation(at + ctx.queue.origin);
    light.shadow_camera.transform = camera;
    // The update must come after the transform is set, as the camera derives its state from it.
    // Both steps run for an unlit lamp too.
    light.shadow_camera.update(1.0f);
    if (light.is_on)
    {
        // The third column of the transform is the direction of the beam; the bounding box is
        // built around the cone along it.
        const vx_vec3 direction = vx_vec3_from_vec3d(light.transform.column3(2));
        vx_aabbd box;
        spot_cone_bounds(box, at, direction, light.range, light.fov);
        // An empty texture or shadow target is passed as null, which tells the queue that the
        // light has none.
        ctx.queue.add_spot_light(at, direction, light.shadow_camera, light.transform,
                                 light.transform_previous, box, light.cone_scale,
                                 light.color * ctx.frame.gain, light.range, light.fov,
                                 light.ies_texture.empty() ? nullptr : &light.ies_texture,
                                 light.shadow_target.empty() ? nullptr : &light.shadow_target, true);
    }
    // This runs for an unlit lamp too, so a lamp that moved while it was off does not start with
    // an old position.
    if (tiles_written_back(ctx))
        light.transform_previous = light.transform;
}

void collect_tube_lights(render_collect_context& ctx, c_scene_tile_definition& content)
{
    for (const vx_owned_ptr<c_scene_object_light_tube>& owned : content.lights_tube)
    {
        const c_scene_object_light_tube& light = *owned;
        // Tube lights pass no previous transform, and the radius given to the queue is three times
        // the tube's own.
        if (light.is_on)
            ctx.queue.add_tube_light(light.transform, light.length, light.radius * 3.0f,
                                     light.color * ctx.frame.gain);
    }
}

// The four 500 m sea-floor cells: their vertices span +-250 m around the cell's transform.
void collect_sea_floor(render_collect_context& ctx, c_simulating_tile& tile)
{
    for (c_sea_floor_cell& cell : tile.cells)
    {
        // A cell can be drawn only once it is built and has geometry; until then it leaves a gap.
        if (cell.render_geometry.empty() || !cell.is_built())
            continue;
        const double half = c_sea_floor_cell::lattice_spacing;
        // The height range comes from the cell itself, so the box fits its relief. Cells do not
        // move, hence the same transform as current and previous below.
        const vx_aabbd local{{-half, cell.min_height, -half}, {half, cell.max_height, half}};
        ctx.queue.add_opaque_mesh(&cell.render_geometry, 0, 0, cell.transform, cell.transform,
                                  vx_aabbd_transform(cell.transform, local), 1.0f, render_no_colors, false,
                                  false, false, false, false);
    }
}

void collect_far_view(render_collect_context& ctx, const c_pseudo_data_tile& tile, float glow)
{
    // The tile's position is its centre: tile (2, -1) lies at (2000, 0, -1000), and its box covers
    // x 1500 to 2500, z -1500 to -500 and y -500 to 1000.
    const vx_vec3d origin{tile.x * tile_size, 0.0, tile.z * tile_size};
    const double half = tile_size * 0.5;
    const vx_aabbd box{{origin.x - half, -far_view_depth, origin.z - half},
                       {origin.x + half, far_view_height, origin.z + half}};
    for (const tile_render_mesh& mesh : tile.render_meshes)
    {
        if (mesh.mesh.empty())
            continue;
        vx_mat4d transform = mesh.transform;
        // The mesh is placed relative to its tile, so only the translation is moved to the world;
        // rotation and scale stay.
        transform.set_translation(mesh.transform.translation() + origin);
        const float own = mesh.is_volcanic_additive ? glow : mesh.additive_factor;
        // A volcanic mesh is drawn only as additive light. With no eruption its glow is 0 and it
        // is left out, never falling back to the opaque list.
        if (mesh.is_volcanic_additive)
        {
            if (own > 0.0f)
                ctx.queue.add_additive_mesh(ctx.frame.view_position, &mesh.mesh, 0, 0, transform, transform,
                                            box, 1.0f, render_no_color, own, false, false);
            continue;
        }
        ctx.queue.add_opaque_mesh(&mesh.mesh, 0, 0, transform, transform, box, 1.0f, render_no_colors, false,
                                  false, false, false, false);
    }
}

// The forest fire's heat where its effect is alive.
void add_fire_heat(render_collect_context& ctx, const c_particle_effect_forest_fire_object* holder)
{
    // The holder, its effect and the effect's life are checked in this order, since a tree may
    // have no holder or one whose fire is over.
    if (holder == nullptr || holder->effect == nullptr || !holder->effect->alive())
        return;
    const c_particle_effect_forest_fire& effect = *holder->effect;
    // Heat is a hundred times the intensity: 0.5 gives 50.
    ctx.queue.add_heat_source(effect.position, effect.intensity * 100.0f);
}

// The query keeps what reaches the camera's side of every plane: the horizontal plane leaves out
// what lies wholly more than 120 m below the camera, the forward plane what lies wholly beyond
// the 120 m ahead.
bool beyond_plane(const vx_aabbd& box, const vx_plane& plane, const vx_vec3d& camera)
{
    const vx_vec3d n{plane.normal.x, plane.normal.y, plane.normal.z};
    // The side the camera is on is the side to keep. For a plane with normal (0, 1, 0) and
    // distance -120 and a camera at height 0, 0 >= -120 holds, so a box from -200 to -150 counts
    // as beyond.
    if (n.dot(camera) >= plane.distance)
        return vx_aabbd_outside_plane(box, plane);
    // The camera is on the negative side, so the plane is turned round by negating both the normal
    // and the distance, which leaves it in the same place. A plane at z = 120 facing away from a
    // camera at z = 0 then drops a box that starts at z = 130.
    return vx_aabbd_outside_plane(box, vx_plane(-plane.distance, plane.normal * -1.0f));
}

bool trees_snowy_at(const c_scene& scene, const vx_vec3d& position)
{
    return render_trees_snowy(game_settings_seasonal_event_flags(), scene.weather.freezing_factor(position));
}

vx_aabbd group_bounds(const tree_group& group)
{
    return {group.bounds_min, group.bounds_max};
}

void add_tree_instances(render_collect_context& ctx, const tree_group& group, const tree_instance_list& list,
                        std::int32_t kind, std::int32_t level, bool is_static)
{
    // An empty list must not reach the queue, as there would be no instances or no buffer to draw
    // from.
    if (list.count == 0 || list.buffer.empty())
        return;
    const vx_aabbd box = group_bounds(group);
    ctx.queue.add_foliage_instances(kind, level, is_static, &list.buffer, list.count, group.origin_transform,
                                    group.origin_transform, box, 1.0f, render_no_color);
    // The same instance buffer serves the view and the shadows, so both show the same trees at the
    // same level.
    ctx.queue.add_shadow_caster_instanced(kind, level, &list.buffer, list.count, group.origin_transform,
                                          group.origin_transform, box);
}

} // namespace

// An amount of 29 gives stage 0, 30 gives stage 1 and 60 gives stage 2, as a value on a limit
// belongs to the higher stage.
std::optional<std::uint32_t> render_deposit_stage(double amount)
{
    // A used-up deposit or an amount that is not a number has no stage, and the caller draws
    // nothing.
    if (!std::isfinite(amount) || amount <= 0.0)
        return std::nullopt;
    const double f = amount / 100.0;
    if (f < 0.3)
        return 0u;
    return f < 0.6 ? 1u : 2u;
}

// The slots run kind by kind: with n stages for each kind, kind 2 at stage 1 lies at 2n + 1. The
// asset array has to be filled in the same order.
std::optional<std::size_t> render_deposit_slot(std::int32_t kind, std::uint32_t stage)
{
    // The negative test has to come before the cast below, which would turn -1 into a huge index.
    if (kind < 0 || kind >= deposit_kinds || stage >= c_game_render_assets::deposit_stage_count)
        return std::nullopt;
    return c_game_render_assets::deposit_stage_count * static_cast<std::size_t>(kind) + stage;
}

bool render_trees_snowy(std::uint32_t seasonal_flags, float snow_amount)
{
    // The Christmas flag brings snow to every tree whatever the weather; otherwise the amount must
    // be above 0.5, and exactly 0.5 stays green.
    return (seasonal_flags & seasonal_flag_christmas) != 0 || snow_amount > 0.5f;
}

// Slots 0 to 2 hold the plain levels, 3 to 5 the burnt ones and 6 to 8 the snowy ones: a snowy
// tree at level 1 takes slot 7. Burnt wins over snowy, and the clamp keeps any level within its
// group of three.
std::size_t render_single_tree_slot(std::int32_t level, bool burnt, bool snowy)
{
    const auto l = static_cast<std::size_t>(std::clamp(level, 0, 2));
    if (burnt)
        return l + 3;
    return snowy ? l + 6 : l;
}

void collect_seabed_rocks(render_collect_context& ctx, std::span<const seabed_rock_instance> rocks,
                          std::span<const vx_plane> planes)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr)
        return;
    for (const seabed_rock_instance& rock : rocks)
    {
        // An unknown kind would index past the mesh array, so the rock is skipped and noted in the
        // rate-limited log, which one bad rock in every frame cannot flood.
        if (rock.kind < 0 || static_cast<std::size_t>(rock.kind) >= seabed_rock_kinds)
        {
            log_skip("render_seabed_rock_kind",
                     "seabed rock of kind " + std::to_string(rock.kind) + " skipped");
            continue;
        }
        const c_resource_mesh* model = assets->meshes_seabed_rocks[static_cast<std::size_t>(rock.kind)].get();
        if (model == nullptr)
            continue;
        for (const c_resource_mesh_part& part : model->parts)
        {
            if (part.geometry.empty())
                continue;
            // Bounds are tested part by part, so a large rock can lose one part and keep the
            // others.
            const vx_aabbd box = vx_aabbd_transform(rock.transform, part.bounds);
            // One plane is enough to drop the part; with no planes nothing is dropped.
            const bool clipped = std::any_of(planes.begin(), planes.end(),
                                             [&](const vx_plane& p)
                                             { return beyond_plane(box, p, ctx.inputs.camera_position); });
            // A dropped part casts no shadow either, since both submissions follow this test.
            if (clipped)
                continue;
            ctx.queue.add_opaque_mesh(&part.geometry, 0, 0, rock.transform, rock.transform, box, 1.0f,
                                      render_no_colors, false, false, false, false, false);
            ctx.queue.add_shadow_caster(&part.geometry, 0, 0, rock.transform, rock.transform, box, false,
                                        false);
        }
    }
}

void collect_tile(render_collect_context& ctx, c_pseudo_data_tile& tile)
{
    const float glow = tile_glow(ctx.scene, tile.x, tile.z);
    // The far view also covers a tile that is marked as simulating but has no data; below this
    // test the data may be dereferenced.
    if (!tile.is_simulating() || tile.data.get() == nullptr)
    {
        collect_far_view(ctx, tile, glow);
        return;
    }
    c_simulating_tile& loaded = *tile.data;
    c_scene_tile_definition& content = loaded.definition;
    collect_static_meshes(ctx, content, glow);
    collect_omni_lights(ctx, content);
    for (const vx_owned_ptr<c_scene_object_light_spot>& light : content.lights_spot)
        collect_spot_light(ctx, *light);
    collect_tube_lights(ctx, content);
    collect_sea_floor(ctx, loaded);
    // Tiles keep no seabed rock instances of their own yet.
    collect_seabed_rocks(ctx, {},
                         std::span<const vx_plane>(ctx.frame.clip_planes.data(), ctx.frame.clip_plane_count));
}

void collect_tree_groups(render_collect_context& ctx)
{
    const c_tree_manager& trees = ctx.scene.trees;
    for (const tree_group* group : trees.visible_groups())
    {
        if (group == nullptr)
            continue;
        const vx_vec3d at = group->origin();
        // Level and snow are chosen once for the whole group, from its origin, so its trees change
        // together.
        const std::int32_t level = trees.lod_for_distance(ctx.inputs.camera_position, at);
        const bool snowy = trees_snowy_at(ctx.scene, at);
        // The kinds are 0 for plain, 1 for burnt and 2 for snowy, the same order as the triples of
        // single-tree slots. Standing trees count as static from level 2 on, burnt ones at every
        // level.
        add_tree_instances(ctx, *group, group->standing, snowy ? 2 : 0, level, level >= 2);
        add_tree_instances(ctx, *group, group->burnt, 1, level, true);
        // Burning trees add only heat here; an entry whose effect is missing or over adds none.
        for (const burning_tree_entry& burning : group->burning)
            add_fire_heat(ctx, burning.effect.get());
    }
}

void collect_single_trees(render_collect_context& ctx)
{
    const c_tree_manager& trees = ctx.scene.trees;
    const c_game_render_assets* assets = ctx.inputs.assets;
    for (const dynamic_tree_record& tree : trees.dynamic_tree_list())
    {
        forest_fire_entry entry;
        // The fire bits of the tree's state become the intensity, so a tree with none of them set
        // has intensity 0.
        forest_fire_entry source{tree.render_transform, static_cast<std::int32_t>(tree.tree_index),
                                 static_cast<float>(tree.state & tree_state_fire_mask), tree.effect};
        forest_fire_entry_copy(entry, source);
        // From here on the entry alone is used. The source is released at once and the entry at
        // the end of the loop body, so an early continue between the two would miss the second
        // release.
        forest_fire_entry_release(source);
        const vx_vec3d at = entry.transform.translation();
        const std::int32_t level = trees.lod_for_distance(ctx.frame.view_position, at);
        const bool burnt = (tree.state & tree_state_burnt) != 0;
        // A burnt tree skips the snow query, since its slot does not depend on the weather.
        const std::size_t slot =
            render_single_tree_slot(level, burnt, !burnt && trees_snowy_at(ctx.scene, at));
        // Without assets the model is null and no tree is drawn, but its fire below still gives
        // heat.
        const c_resource_mesh* model = assets != nullptr ? assets->meshes_foliage[slot].get() : nullptr;
        if (model != nullptr && !model->parts.empty() && !model->parts.at(0).geometry.empty())
        {
            // Only the first part of a tree model is drawn; further parts are ignored.
            const c_resource_mesh_part& part = model->parts.at(0);
            const vx_aabbd box = vx_aabbd_transform(entry.transform, part.bounds);
            ctx.queue.add_opaque_mesh_late(&part.geometry, 0, 0, entry.transform, entry.transform, box, 1.0f,
                                           render_no_colors, false, false);
            ctx.queue.add_shadow_caster(&part.geometry, 0, 0, entry.transform, entry.transform, box, false,
                                        false);
        }
        // A heat source needs both a fire bit in the state and, inside the call, an effect that is
        // alive.
        if (entry.intensity > 0.0f)
            add_fire_heat(ctx, entry.effect.get());
        forest_fire_entry_release(entry);
    }
}

void collect_deposits(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr)
        return;
    const vx_vec3d& view = ctx.frame.view_position;
    for (const c_mineral_rock& rock : ctx.scene.minerals.rocks)
    {
        const vx_vec3d at = rock.transform.translation();
        const vx_vec3d d = at - view;
        // Squared distances avoid a root. Written as a negated less-than, the test also drops a
        // deposit whose position is not a number, because every comparison with it is false.
        if (!(d.dot(d) < deposit_reach_squared))
            continue;
        const std::optional<std::uint32_t> stage = render_deposit_stage(static_cast<double>(rock.count));
        if (!stage)
            continue;
        const std::optional<std::size_t> slot = render_deposit_slot(rock.type, *stage);
        // Here the amount is valid but the kind has no meshes; this is logged, while a used-up
        // deposit above is passed over silently.
        if (!slot)
        {
            log_skip("render_deposit_kind", "deposit of kind " + std::to_string(rock.type) + " skipped");
            continue;
        }
        const c_resource_mesh* model = assets->meshes_deposits[*slot].get();
        if (model == nullptr || model->parts.empty() || model->parts.at(0).geometry.empty())
            continue;
        const c_resource_mesh_part& part = model->parts.at(0);
        // Deposits go to the opaque list only and add no shadow caster, unlike rocks and trees.
        ctx.queue.add_opaque_mesh(&part.geometry, 0, 0, rock.transform, rock.transform,
                                  vx_aabbd_transform(rock.transform, part.bounds), 1.0f, render_no_colors,
                                  false, false, false, false, false);
    }
}

void collect_tiles(render_collect_context& ctx)
{
    for (c_pseudo_data_tile* tile : ctx.scene.tiles.tiles)
    {
        if (tile != nullptr)
            collect_tile(ctx, *tile);
    }
    // Trees and deposits are kept by the scene and not by the tiles, so they are added once after
    // the loop; inside it they would be drawn again for each tile.
    collect_tree_groups(ctx);
    collect_single_trees(ctx);
    collect_deposits(ctx);
}
