/*
 * Draws one frame by running its passes in a fixed order over a shared render queue, target set
 * and camera set. render_frame sets up the cameras, gathers the casters' boxes into grids, then
 * draws the rain map, water height map, water surface, shadow cascades and spot shadows before
 * handing over to the later passes in frame_rest. The shadow views share one caster routine, which
 * culls through those grids. GL state carries over from step to step, so many functions rely on
 * what the one before them left set. Each way out of render_frame goes through frame_end.
 */
#include "render/pipeline/render_frame.h"

#include "engine/core/math/noise.h"
#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/vx_platform_api.h"
#include "game/states/c_game_render_assets.h"
#include "render/materials/material_bones.h"
#include "render/materials/material_common.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"
#include "render/pipeline/frame_setup.h"
#include "render/queue/c_render_queue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace
{

using platform_state = vx_platform_api;
// These numbers go unchanged to the platform_state setters, so they have to stay the values
// vx_platform_api expects.
constexpr std::int32_t cull_front_faces = 0;
constexpr std::int32_t cull_back_faces = 1;
constexpr std::int32_t compare_less_or_equal = 3;
constexpr std::int32_t compare_not_equal = 5;
constexpr std::int32_t compare_equal = 2;
constexpr std::int32_t compare_always = 7;
constexpr std::int32_t face_front = 0;
constexpr std::int32_t face_back = 1;
// In the set_stencil_op calls below, the face comes first, then the op for a stencil fail, a depth
// fail and a pass. The wrapping ops matter because faces arrive in no set order and a count may
// dip below zero on the way.
constexpr std::int32_t op_keep = 0;
constexpr std::int32_t op_increment_wrap = 1;
constexpr std::int32_t op_decrement_wrap = 2;

void frame_log(const std::string& line)
{
    rate_limited_log& log = console_rate_limited_log();
    log.write("frame", "Renderer: " + line);
}

// Null covers three cases alike: no handle, a handle without an object, and an object of another
// kind, which the dynamic_cast turns into null. The draw loops skip such an entry and carry on
// with the next.
const vx_resource_geometry* geometry_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_geometry*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

// Same three null cases as geometry_of, but here the null is handed on to the material's bind or
// pass values instead of skipping a draw.
const vx_resource_texture* texture_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_texture*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

// pass_spot_shadows tells a null handle from a handle that yields no target and logs just the
// second, so it checks the handle again after this returns null.
const vx_resource_target* target_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_target*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

const vx_resource_buffer_instance* instances_of(const c_resource_handle* handle)
{
    if (handle == nullptr || handle->object == nullptr)
        return nullptr;
    const auto* object = dynamic_cast<const c_resource_object_instance_buffer*>(handle->object);
    return object != nullptr ? object->resource : nullptr;
}

// Callers pass queue.interpolation, so a caster is placed by the same blend in the shadow maps,
// the stencil volumes and the hull interiors, and these line up with each other.
vx_mat4 interpolated(const c_render_queue::depth_entry& entry, float t)
{
    vx_mat4 out;
    vx_mat4_interpolate(entry.transform_prev, entry.transform, t, out);
    return out;
}

// Whether the box lies wholly behind one of the planes (it runs for every entry of the lists
// without a grid in each of some 25 shadow views a frame).
bool outside(const frustum_planes& planes, const vx_aabbd& box)
{
    return frustum_box_outside(planes, box);
}

// The casters of one list one shadow view keeps: through the frame's grid when it holds the list,
// else tested one by one when asked.
class kept_casters
{
public:
    // Decides once, for the whole list, whether the grid answers or each box is tested. The bits
    // live in a vector owned by the caller, and the static, instanced and skinned lists all pass
    // renderer.caster_visible, so a second kept_casters built on it overwrites the answers of the
    // first. Use one at a time.
    kept_casters(const shadow_caster_grid& grid, std::uint32_t count, const frustum_planes& planes,
                 std::vector<std::uint64_t>& bits)
        : m_planes(planes), m_bits(bits), m_marked(grid.ready_for(count))
    {
        if (m_marked)
            grid.mark_visible(planes, bits);
    }
    [[nodiscard]] bool kept(std::uint32_t i, const vx_aabbd& box) const
    {
        // Bit i of the marks stands for entry i of the list: i = 70 reads word 1, bit 6. The box
        // is looked at only when the grid was not used.
        return m_marked ? ((m_bits[i / 64] >> (i % 64)) & 1u) != 0 : !outside(m_planes, box);
    }
    // The first caster kept from `from` on, or `count`: over the marked bits a word at a time.
    [[nodiscard]] std::uint32_t next_kept(std::uint32_t from, std::uint32_t count, const vx_aabbd* boxes,
                                          const c_render_queue& queue) const
    {
        if (!m_marked)
        {
            // The range check comes first, so neither the box array nor the list is read at
            // `count`.
            while (from < count &&
                   outside(m_planes, boxes != nullptr ? boxes[from] : queue.shadow_casters.at(from).bounds))
                ++from;
            return from;
        }
        // Starting from a `from` past the last word skips the loop and falls through to `count`.
        for (std::uint32_t word = from / 64; word < m_bits.size(); ++word)
        {
            std::uint64_t bits = m_bits[word];
            // Drops the bits before `from` in the first word only. With from = 70 the mask is
            // shifted by 6, so casters 64 to 69 are not returned again.
            if (word == from / 64)
                bits &= ~std::uint64_t{0} << (from % 64);
            // The lowest set bit gives the next caster: word 2 with bit 3 lowest yields 2 * 64 + 3
            // = 131. The min keeps a bit beyond the end of the list from giving an index past
            // `count`.
            if (bits != 0)
                return std::min(count, word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
        return count;
    }

private:
    // Both references must outlive this object, which is why it is built as a local in each draw
    // function.
    const frustum_planes& m_planes;
    const std::vector<std::uint64_t>& m_bits;
    bool m_marked;
};

// The viewport is set to the whole target along with the binding, so a caller that wants just a
// part of it has to narrow the viewport afterwards, as shadow_atlas_bind_cascade does.
void bind_target(const vx_resource_target_base& target)
{
    gl().bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    gl().viewport(0, 0, static_cast<gl_sizei>(target.width()), static_cast<gl_sizei>(target.height()));
}

material_wave wave_of(const render_ocean_inputs& ocean)
{
    return {ocean.wave_timer, ocean.wave_origin, ocean.wave_magnitude, ocean.whirlpool_factor};
}

// The camera keeps its place in doubles and the ocean materials take floats, so precision drops
// with distance from the origin: near 100000 units the float step is about 0.008.
vx_vec3 position_of(const vx_camera& camera)
{
    const vx_vec3d p = camera.transform.translation();
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Shared by the rain map, the water height map and the main view, which differ in material and
// camera. The first two pass visible_only as false and draw each surface that has geometry; the
// main view also drops entries whose visible flag is 0.
void draw_ocean(const c_material_depth_ocean& material, const vx_camera& camera,
                const render_ocean_inputs& ocean, const c_render_queue& queue, bool visible_only)
{
    material.bind(camera, position_of(camera), texture_of(ocean.wave_texture), wave_of(ocean),
                  ocean.world_offset);
    for (const c_render_queue::water_surface_entry& entry : queue.water_surfaces)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr && (!visible_only || entry.visible != 0))
            material.draw(*geometry, entry.transform);
    }
    material.end();
}

// Expects back-face culling on entry, since an entry touches the cull face only when it asks for
// front culling. The target and the polygon offset are the caller's business.
void draw_static_casters(c_renderer& renderer, const vx_mat4& view_projection, const frustum_planes& planes,
                         const c_render_queue& queue, bool include_transparent)
{
    renderer.caster_depth.bind(view_projection);
    // The frame's boxes when they were gathered for this queue, else the entries' own.
    const std::uint32_t count = queue.shadow_casters.size();
    // Equal length is the whole test, so caster_bounds has to be filled from this same queue and
    // in its order: box i is used for entry i.
    const bool gathered = renderer.caster_bounds.size() == count;
    const kept_casters keep(renderer.static_caster_grid, count, planes, renderer.caster_visible);
    const vx_aabbd* boxes = gathered ? renderer.caster_bounds.data() : nullptr;
    // A `continue` in the body still runs the step expression, so skipped entries move on to the
    // next kept caster too.
    for (std::uint32_t i = keep.next_kept(0, count, boxes, queue); i < count;
         i = keep.next_kept(i + 1, count, boxes, queue))
    {
        const c_render_queue::depth_entry& entry = queue.shadow_casters.at(i);
        if (entry.transparent != 0 && !include_transparent)
            continue;
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr)
            continue;
        if (entry.cull_front != 0)
            platform_state::set_cull_face(cull_front_faces);
        renderer.caster_depth.draw(*geometry, entry.index_start, entry.index_count,
                                   interpolated(entry, queue.interpolation));
        // Back to the default at once, so the next entry, which may not set a cull face, is not
        // drawn with this one's.
        if (entry.cull_front != 0)
            platform_state::set_cull_face(cull_back_faces);
    }
    renderer.caster_depth.end();
}

// lod_bias shifts the detail level per view: the rain map and spot lights pass 1, the cascades 0,
// 0, 1 and 2. Without assets there are no meshes to draw and the loop only reports bad kinds.
void draw_instanced_casters(c_renderer& renderer, const c_game_render_assets* assets,
                            const vx_mat4& view_projection, const frustum_planes& planes,
                            const c_render_queue& queue, std::int32_t lod_bias)
{
    renderer.caster_depth_instanced.bind(view_projection);
    const std::uint32_t count = queue.shadow_casters_instanced.size();
    const kept_casters keep(renderer.instanced_caster_grid, count, planes, renderer.caster_visible);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const c_render_queue::instanced_depth_entry& entry = queue.shadow_casters_instanced.at(i);
        // Checked before visibility, so a bad kind is reported even when its box is out of view.
        // It also guards the mesh index below, which is built from the kind.
        if (entry.kind < 0 || entry.kind > 2)
        {
            frame_log("instanced shadow caster of kind " + std::to_string(entry.kind) + " skipped");
            continue;
        }
        if (assets == nullptr || !keep.kept(i, entry.bounds))
            continue;
        const vx_resource_buffer_instance* instances = instances_of(entry.instances);
        if (instances == nullptr)
            continue;
        // Both the bias and the entry's own level add up, then stay within the three levels per
        // kind: bias 1 with lod 2 gives 3, clamped to 2.
        const std::int32_t level = std::clamp(lod_bias + entry.lod, 0, 2);
        // Meshes lie in groups of three levels per kind, so kind 2 at level 1 is slot 2 * 3 + 1 =
        // 7 and the highest slot used is 8.
        const c_resource_mesh* mesh =
            assets->meshes_foliage[static_cast<std::size_t>(entry.kind * 3 + level)].get();
        // Only the first part of the mesh casts a shadow here; the entry's index range applies to
        // that part's geometry.
        const vx_resource_geometry* geometry =
            mesh != nullptr && !mesh->parts.empty() ? geometry_of(&mesh->parts.at(0).geometry) : nullptr;
        if (geometry == nullptr)
            continue;
        if (entry.cull_front != 0)
            platform_state::set_cull_face(cull_front_faces);
        renderer.caster_depth_instanced.draw(*geometry, entry.index_start, entry.index_count, *instances,
                                             entry.instance_count, vx_vec3{0.0f, 0.0f, 0.0f});
        if (entry.cull_front != 0)
            platform_state::set_cull_face(cull_back_faces);
    }
    renderer.caster_depth_instanced.end();
}

// Skinned casters: position and bone weights of 52-byte vertices, the palette cut to 64 bones.
void render_skinned_casters(c_renderer& renderer, const vx_mat4& view_projection,
                            const frustum_planes& planes, const c_render_queue& queue)
{
    const c_material_depth_anim& material = renderer.caster_depth_anim;
    // The empty test runs first, so a queue without skinned casters never begins the material.
    // When begin fails nothing is drawn and end is not called either.
    if (queue.shadow_casters_skinned.empty() || !material.begin())
        return;
    material_upload::matrix(material.uniforms[0], view_projection);
    const std::uint32_t count = queue.shadow_casters_skinned.size();
    const kept_casters keep(renderer.skinned_caster_grid, count, planes, renderer.caster_visible);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const c_render_queue::skinned_depth_entry& entry = queue.shadow_casters_skinned.at(i);
        if (!keep.kept(i, entry.bounds))
            continue;
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr)
            continue;
        const vx_mat4* bones = entry.bone_palette.data();
        // This count is the number of bones and hides the caster count inside the loop body; the
        // loop condition still reads the outer one. An empty result means the palette cannot be
        // used and the caster is left out.
        const std::optional<std::uint32_t> count = material_bone_count(bones, bones, entry.bone_count);
        if (!count)
            continue;
        // The uniforms go by position: 0 is the view-projection, set once per view, 1 is the world
        // matrix and 2 the bone palette, both set again for each caster.
        material_upload::matrix(material.uniforms[1], interpolated(entry, queue.interpolation));
        material_upload_bones(material.uniforms[2], nullptr, bones, bones, *count);
        material_draw_range(*geometry, entry.index_start, entry.index_count, material_layouts::skinned_52,
                            {{material.attributes[0], e_vertex_role::position},
                             {material.attributes[1], e_vertex_role::bone_weights}});
    }
    material.end();
}

// Pass 1: the rain map.
void pass_rain_map(c_renderer& renderer, const c_game_render_assets* assets,
                   const render_frame_cameras& cameras, const render_ocean_inputs& ocean,
                   const c_render_queue& queue, c_render_target_set& targets)
{
    // This pass wants true depths, so the polygon offset is switched off and the offsets passed
    // below are zero. pass_cascades switches it on again.
    platform_state::set_depth(true, true);
    platform_state::set_polygon_offset_fill(false);
    bind_target(*targets.rain_map);
    targets.rain_map->clear_buffers(false, true, false);
    frustum_planes planes;
    camera_orthographic_frustum_planes(planes, cameras.rain);
    // Transparent casters are included here and in no other view, as the cascades and spot lights
    // pass false for that flag.
    render_shadow_casters(renderer, assets, cameras.rain.view_projection, planes, queue, {0.0f, 0.0f},
                          {0.0f, 0.0f}, 1, true);
    draw_ocean(renderer.caster_depth_ocean, cameras.rain, ocean, queue, false);
    platform_state::set_polygon_offset(0.0f, 0.0f);
    // The caster routine and the ocean have ended their own materials by now, so the static depth
    // material has to be bound again for the glass.
    renderer.caster_depth.bind(cameras.rain.view_projection);
    for (const c_render_queue::mesh_entry& entry : queue.glass_meshes)
    {
        // Glass is not in any of the caster grids, so its boxes are tested one by one against the
        // same planes.
        if (outside(planes, entry.bounds))
            continue;
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr)
            continue;
        // Set for each mesh instead of being restored after it, which is why the cull face goes
        // back to the default once after the loop.
        platform_state::set_cull_face(entry.cull_front != 0 ? cull_front_faces : cull_back_faces);
        vx_mat4 world;
        vx_mat4_interpolate(entry.transform_prev, entry.transform, queue.interpolation, world);
        renderer.caster_depth.draw(*geometry, entry.index_start, entry.index_count, world);
    }
    platform_state::set_cull_face(cull_back_faces);
    renderer.caster_depth.end();
}

// Pass 2: the water height map.
void pass_water_height(c_renderer& renderer, const render_frame_cameras& cameras,
                       const render_ocean_inputs& ocean, const c_render_queue& queue,
                       c_render_target_set& targets)
{
    bind_target(*targets.water_height);
    targets.water_height->clear_buffers(true, true, false);
    platform_state::set_culling(false);
    platform_state::set_depth(true, true);
    draw_ocean(renderer.caster_depth_ocean, cameras.water_height, ocean, queue, false);
}

// The water surface's clear and stencil set-up (stop stage 1 follows).
void water_surface_begin(const c_render_target_set& targets)
{
    platform_state::set_culling(true);
    bind_target(*targets.water_surface);
    targets.water_surface->clear_buffers(true, true, true);
    // Closes stencil writes after the clear, so the ocean and foam draws cannot disturb the
    // counts. draw_stencil_volumes opens them again with mask 255.
    gl().stencil_mask(0);
}

// Steps 3b to 3d: foam on the sea, foam particles and the particles' depth.
void draw_foam_and_particles(c_renderer& renderer, const render_frame_cameras& cameras,
                             const render_ocean_inputs& ocean, const c_render_queue& queue,
                             const c_render_target_set& targets)
{
    frame_pass::render_ocean_foam_lists(renderer, cameras, ocean, queue, targets);
    // Depth clamping was switched on by pass_water_surface for the ocean and the foam; the
    // particles' depth is drawn with normal near and far clipping.
    platform_state::set_depth_clamp(false);
    renderer.depth_particle.bind(cameras.camera, renderer.ocean_foam.noise_1);
    for (const c_render_queue::particle_batch_entry& entry : queue.depth_particle_batches)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr)
            renderer.depth_particle.draw(*geometry, entry.index_start, entry.index_count, entry.transform);
    }
    renderer.depth_particle.end();
}

} // namespace

// The two halves are independent: each is skipped when its target set switch is 0, and the ocean
// foam also needs a depth chain. It binds no target and sets no depth state, so the caller must
// have both in place.
void frame_pass::render_ocean_foam_lists(c_renderer& renderer, const render_frame_cameras& cameras,
                                         const render_ocean_inputs& ocean, const c_render_queue& queue,
                                         const c_render_target_set& targets)
{
    const render_draw_options& options = queue.draw_options;
    if (targets.ocean_foam != 0 && targets.depth_chain != nullptr)
    {
        c_material_ocean_foam::pass_values values;
        values.wave_texture = texture_of(queue.water_textures[0]);
        values.oil_spill_a = texture_of(queue.water_textures[1]);
        values.oil_spill_b = texture_of(queue.water_textures[2]);
        values.oil_spill_blend = queue.oil_spill_blend;
        values.underwater = queue.sun_color;
        values.advance = options.foam_suppression == 0;
        values.wave = wave_of(ocean);
        values.world_offset = ocean.world_offset;
        // The depth chain holds the g-buffer's raw depth (step 7 fills it from the depth copy).
        renderer.ocean_foam.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj,
                                 *targets.depth_chain, values);
        for (const c_render_queue::water_surface_entry& entry : queue.water_surfaces)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (geometry != nullptr && entry.visible != 0)
                renderer.ocean_foam.draw(*geometry, entry.transform);
        }
        renderer.ocean_foam.end();
    }
    // Foam particles have their own switch and need the water height map, read through the camera
    // that drew it.
    if (targets.foam_particles != 0)
    {
        c_material_foam_particle::pass_values values;
        values.underwater = queue.sun_color;
        values.advance = options.foam_suppression == 0;
        values.underwater_flag = options.camera_under_water != 0;
        values.undersurface_flag = options.sheltered != 0;
        renderer.foam_particle.bind(cameras.camera, cameras.prev_view_proj, cameras.next_view_proj,
                                    cameras.water_height, *targets.water_height, values);
        for (const c_render_queue::particle_batch_entry& entry : queue.foam_particle_batches)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (geometry != nullptr)
                renderer.foam_particle.draw(*geometry, entry.index_start, entry.index_count, entry.transform);
        }
        renderer.foam_particle.end();
    }
}

namespace
{

// Step 3e: front and back faces of the volumes count in the stencil where they lie behind the depth.
void draw_stencil_volumes(c_renderer& renderer, const render_frame_cameras& cameras,
                          const c_render_queue& queue)
{
    platform_state::set_stencil_test(true);
    platform_state::set_depth(true, false);
    platform_state::set_stencil_func(compare_always, 0);
    gl().stencil_mask(255);
    platform_state::set_stencil_op(face_back, op_keep, op_increment_wrap, op_keep);
    platform_state::set_stencil_op(face_front, op_keep, op_decrement_wrap, op_keep);
    renderer.depth.bind(cameras.camera.view_projection);
    // Both lists add to the same counts, but only stencil_volumes is drawn again by
    // draw_below_water.
    for (const auto* list : {&queue.stencil_volumes, &queue.stencil_only_volumes})
    {
        for (const c_render_queue::depth_entry& entry : *list)
        {
            const vx_resource_geometry* geometry = geometry_of(entry.geometry);
            if (geometry != nullptr && entry.visible != 0)
                renderer.depth.draw(*geometry, entry.index_start, entry.index_count,
                                    interpolated(entry, queue.interpolation));
        }
    }
    renderer.depth.end();
}

// Step 3f: inside the volumes the surface moves to a far cap.
void draw_far_cap(c_renderer& renderer, const render_frame_cameras& cameras)
{
    platform_state::set_depth(true, true);
    // The cap lies behind the existing surface, so an ordinary comparison would reject it.
    // draw_below_water sets the comparison back, also when this function returns early.
    platform_state::set_depth_func(compare_always);
    // Writes only where the volumes left a count other than zero. This comparison stays set for
    // draw_below_water, which changes it only when sheltered.
    platform_state::set_stencil_func(compare_not_equal, 0);
    gl().stencil_mask(0);
    const vx_camera_perspective& camera = cameras.camera;
    vx_mat4 world;
    // The quad faces the way the camera does and sits at 0.9 of the far distance, just short of
    // being clipped. With far_plane 1000 it is 900 units out and scaled by 3000, which makes it
    // large enough for wide views.
    world.set_rotation_scaled(camera.transform.to_mat3(), 3.0f * camera.far_plane);
    // Summed in doubles and cut to floats last, so the offset is not added to an already rounded
    // position.
    const vx_vec3d at =
        camera.transform.translation() +
        vx_vec3d{camera.axis_z.x, camera.axis_z.y, camera.axis_z.z} * (0.9 * camera.far_plane);
    world.set_translation({static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)});
    if (renderer.screen_quad_lit.vertex_buffer == nullptr || renderer.screen_quad_lit.index_buffer == nullptr)
        return;
    renderer.depth.bind(camera.view_projection);
    renderer.depth.draw_quad(*renderer.screen_quad_lit.vertex_buffer, *renderer.screen_quad_lit.index_buffer,
                             world);
    renderer.depth.end();
}

// Step 3g: hull interiors below the water line.
void draw_below_water(c_renderer& renderer, const render_frame_cameras& cameras, const c_render_queue& queue,
                      const c_render_target_set& targets)
{
    platform_state::set_culling(true);
    platform_state::set_depth_func(compare_less_or_equal);
    // With front faces culled, what remains is the inside of the hull as seen through its near
    // side.
    platform_state::set_cull_face(cull_front_faces);
    // When sheltered the interiors are drawn outside the counted volumes; otherwise the not-equal
    // comparison from draw_far_cap still holds and they are drawn inside them.
    if (queue.draw_options.sheltered != 0)
        platform_state::set_stencil_func(compare_equal, 0);
    renderer.depth_below_water.bind(cameras.camera.view_projection, cameras.water_height,
                                    *targets.water_height);
    for (const c_render_queue::depth_entry& entry : queue.stencil_volumes)
    {
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry != nullptr && entry.visible != 0)
            renderer.depth_below_water.draw(*geometry, entry.index_start, entry.index_count,
                                            interpolated(entry, queue.interpolation));
    }
    renderer.depth_below_water.end();
}

// Step 3i; the stop stage (4 or 5) reached, or 0.
std::int32_t draw_height_volumes(c_renderer& renderer, const render_frame_cameras& cameras,
                                 const c_render_queue& queue)
{
    const double eye_y = cameras.camera.transform.translation().y;
    const vx_mat4& view_projection = cameras.camera.view_projection;
    std::int32_t index = -1;
    for (const c_render_queue::depth_entry& entry : queue.height_volumes)
    {
        // Counted before the skip, so debug_stop_index is the position in queue.height_volumes,
        // with hidden entries and those without geometry included.
        ++index;
        const vx_resource_geometry* geometry = geometry_of(entry.geometry);
        if (geometry == nullptr || entry.visible == 0)
            continue;
        const vx_mat4 world = interpolated(entry, queue.interpolation);
        // The top of the entry's box is taken as the height at which the plane is drawn.
        const auto h = static_cast<float>(entry.bounds.max.y);
        if (eye_y > static_cast<double>(h))
        {
            platform_state::set_stencil_test(true);
            // With the depth test off each fragment counts as passing, so the ops sit in the pass
            // slot here, unlike in draw_stencil_volumes. A pixel ends at zero where equal numbers
            // of back and front faces cover it.
            platform_state::set_depth(false, false);
            gl().stencil_mask(255);
            platform_state::set_culling(false);
            platform_state::set_stencil_func(compare_always, 0);
            platform_state::set_stencil_op(face_back, op_keep, op_keep, op_increment_wrap);
            platform_state::set_stencil_op(face_front, op_keep, op_keep, op_decrement_wrap);
            // The clear obeys the stencil mask, so the mask has to be 255 by now. It wipes the
            // counts of the previous volume and those of draw_stencil_volumes, which
            // pass_water_surface has already copied out.
            gl().clear_stencil(0);
            gl().clear(gl_const::stencil_buffer_bit);
            renderer.depth_height.bind(cameras.camera, view_projection);
            renderer.depth_height.draw(geometry, entry.index_start, entry.index_count, world, h);
            renderer.depth_height.end();
            if (renderer.debug_stop_stage == 4 && renderer.debug_stop_index == index)
                return 4;
            // The count is only read from here on; the plane must not change it while it is being
            // tested.
            gl().stencil_mask(0);
            platform_state::set_depth(true, true);
            platform_state::set_culling(true);
            platform_state::set_cull_face(cull_back_faces);
            platform_state::set_stencil_func(compare_not_equal, 0);
            renderer.depth_height_plane.bind(cameras.camera, view_projection);
            renderer.depth_height_plane.draw(*geometry, entry.index_start, entry.index_count, world, h);
            renderer.depth_height_plane.end();
            if (renderer.debug_stop_stage == 5 && renderer.debug_stop_index == index)
                return 5;
        }
        // Reached from both branches. Culling, depth test and depth writes are on in either case,
        // left so by the earlier steps or restored in the branch above, so only the stencil test
        // and the cull face need setting.
        platform_state::set_stencil_test(false);
        platform_state::set_cull_face(cull_front_faces);
        renderer.depth_height.bind(cameras.camera, view_projection);
        renderer.depth_height.draw(geometry, entry.index_start, entry.index_count, world, h);
        renderer.depth_height.end();
    }
    return 0;
}

// Pass 3: the water surface with its stencil and height volumes; the stop stage reached, or 0.
std::int32_t pass_water_surface(c_renderer& renderer, const render_frame_cameras& cameras,
                                const render_ocean_inputs& ocean, const c_render_queue& queue,
                                c_render_target_set& targets)
{
    // A nonzero stop stage ends the frame early and shows the stencil instead: 1 after the clear,
    // 2 after the volume counts, 3 after the far cap, 4 and 5 within one height volume, and 6
    // after the whole pass.
    const std::int32_t stop = renderer.debug_stop_stage;
    water_surface_begin(targets);
    if (stop == 1)
        return 1;
    platform_state::set_culling(false);
    platform_state::set_depth(true, true);
    platform_state::set_depth_clamp(true);
    // Hides only the sea's own depth; the foam and volume steps still run.
    if (renderer.hide_ocean == 0)
        draw_ocean(renderer.depth_ocean, cameras.camera, ocean, queue, true);
    draw_foam_and_particles(renderer, cameras, ocean, queue, targets);
    draw_stencil_volumes(renderer, cameras, queue);
    if (stop == 2)
        return 2;
    draw_far_cap(renderer, cameras);
    if (stop == 3)
        return 3;
    draw_below_water(renderer, cameras, queue, targets);
    // The counts have to be copied out before draw_height_volumes clears the stencil for its own
    // use.
    targets.gbuffer->blit_stencil_from(*targets.water_surface);
    targets.hdr_a->blit_stencil_from(*targets.water_surface);
    // The height volumes draw into the water surface, so it is bound again after the two copies.
    bind_target(*targets.water_surface);
    const std::int32_t stopped = draw_height_volumes(renderer, cameras, queue);
    if (stopped != 0)
        return stopped;
    // Puts back what the height volumes changed, since the cascade pass does not set the cull
    // face, the depth state or the stencil test itself.
    platform_state::set_cull_face(cull_back_faces);
    platform_state::set_depth(true, true);
    platform_state::set_stencil_test(false);
    gl().stencil_mask(0);
    return stop == 6 ? 6 : 0;
}

// Pass 4: the four cascades into the atlas.
void pass_cascades(c_renderer& renderer, const c_game_render_assets* assets,
                   const render_frame_cameras& cameras, const c_render_queue& queue,
                   const c_render_target_set& targets)
{
    platform_state::set_culling(true);
    platform_state::set_polygon_offset_fill(true);
    // An editor scene without world lighting gets other offsets: 2.5 instead of 4.5 for static
    // casters and 3.0 instead of 1.0 for skinned ones.
    const bool studio = queue.draw_options.editor_scene != 0 && queue.draw_options.world_lighting == 0;
    const vx_vec2 static_offset = studio ? vx_vec2{2.5f, 1.0f} : vx_vec2{4.5f, 1.0f};
    const vx_vec2 skinned_offset = studio ? vx_vec2{3.0f, 1.0f} : vx_vec2{1.0f, 1.0f};
    for (std::uint32_t k = 0; k < shadow_cascade_count; ++k)
    {
        // Runs even with shadow quality 0, so the atlas is still cleared by cascade 0 and holds no
        // casters, rather than keeping an earlier frame's shadows.
        shadow_atlas_bind_cascade(*targets.shadow_atlas, k);
        if (targets.shadow_quality == 0)
            continue;
        frustum_planes planes;
        camera_orthographic_frustum_planes(planes, cameras.cascades[k].light_camera);
        // The coarser meshes start at the third cascade: k = 0 and 1 give a bias of 0, k = 2 gives
        // 1 and k = 3 gives 2.
        render_shadow_casters(renderer, assets, cameras.cascades[k].light_camera.view_projection, planes,
                              queue, static_offset, skinned_offset,
                              std::max(static_cast<std::int32_t>(k) - 1, 0), false);
    }
}

// Pass 5: the spot lights' shadow maps.
void pass_spot_shadows(c_renderer& renderer, const c_game_render_assets* assets, const c_render_queue& queue)
{
    // A light without a shadow target simply casts none; one whose handle yields no target is
    // logged. The caller must have polygon offset filling on, or the offset passed below has no
    // effect.
    for (const c_render_queue::spot_light_entry& light : queue.spot_lights)
    {
        const vx_resource_target* target = target_of(light.shadow_target);
        if (light.visible == 0)
            continue;
        if (target == nullptr)
        {
            if (light.shadow_target != nullptr)
                frame_log("spot light shadow skipped: its shadow target holds no target");
            continue;
        }
        vx_camera_perspective camera;
        vx_camera_perspective_construct_from(camera, light.camera);
        vx_mat4 world;
        vx_mat4_interpolate(light.transform_prev, light.transform, queue.interpolation, world);
        // The blended transform is in floats and the camera's in doubles, so the 16 values are
        // widened one by one. It has to be in place before update, because the view-projection and
        // the planes are read after that.
        for (int i = 0; i < 16; ++i)
            camera.transform.m[i] = static_cast<double>(world.m[i]);
        camera.update(1.0f);
        bind_target(*target);
        target->clear_buffers(false, true, false);
        frustum_planes planes;
        frustum_planes_init(planes);
        camera_frustum_planes(planes, camera, 1.0f);
        render_shadow_casters(renderer, assets, camera.view_projection, planes, queue, {2.5f, 1.0f},
                              {0.0f, 0.0f}, 1, false);
    }
}

// Step 7 of post-processing, on every path: depth test, depth writes and blending on, this frame's
// view-projection kept unless frozen, the labels' flag cleared; then the frame's GL errors drained.
// The frame's three caster lists by place, for the shadow views; emptied by frame_end.
void gather_caster_grids(c_renderer& renderer, const c_render_queue& queue)
{
    renderer.static_caster_grid.clear();
    for (const vx_aabbd& box : renderer.caster_bounds)
        renderer.static_caster_grid.add(box);
    renderer.static_caster_grid.finish();
    renderer.instanced_caster_grid.clear();
    for (const c_render_queue::instanced_depth_entry& entry : queue.shadow_casters_instanced)
        renderer.instanced_caster_grid.add(entry.bounds);
    renderer.instanced_caster_grid.finish();
    renderer.skinned_caster_grid.clear();
    for (const c_render_queue::skinned_depth_entry& entry : queue.shadow_casters_skinned)
        renderer.skinned_caster_grid.add(entry.bounds);
    renderer.skinned_caster_grid.finish();
}

// Runs on all three ways out of render_frame, the undrawn frame and the debug stop included. The
// grids describe this queue's casters, so they are dropped with it.
void frame_end(c_renderer& renderer, const c_render_queue& queue)
{
    renderer.static_caster_grid.clear();
    renderer.instanced_caster_grid.clear();
    renderer.skinned_caster_grid.clear();
    platform_state::set_depth(true, true);
    platform_state::set_blend(true);
    // While bit 5 of view_flags is set, the stored view-projection stays at the last one kept
    // before, so later frames go on comparing against that one.
    if ((queue.view_flags & (1u << 5)) == 0)
        renderer.previous_view_proj = renderer.current_view_proj;
    renderer.pass_labels_pending = 0;
    // Draining here keeps one frame's errors from being counted in the next. The total is added up
    // on the renderer, while the log line is rate limited.
    const std::uint32_t errors = gl_drain_errors_counted();
    if (errors != 0)
    {
        renderer.gl_error_count += errors;
        frame_log(std::to_string(errors) + " GL errors in a frame");
    }
}

// The passes after the shadow maps, in frame order.
void frame_rest(c_renderer& renderer, const render_frame_window& window, c_render_queue& queue,
                const c_game_render_assets* assets, c_render_target_set& targets,
                const render_frame_cameras& cameras, const render_ocean_inputs& ocean)
{
    // Filled by position, so a change to the order of the context's members has to be repeated
    // here. The one context is passed through all the steps below, so what one step stores in it
    // is there for the next.
    frame_pass::context frame{renderer, window, queue, assets, targets, cameras, ocean,
                              false,    {},     {},    0.0f,   0,       0,       0.0f};
    frame_pass::context_init(frame);
    frame_pass::render_gbuffer(frame);
    frame_pass::render_depth_chain(frame);
    frame_pass::render_ssao(frame);
    frame_pass::render_heat_map(frame);
    frame_pass::render_lighting(frame);
    frame_pass::render_blended_materials(frame);
    frame_pass::render_ocean(frame);
    frame_pass::render_flares_and_transparent(frame);
    frame_pass::render_light_volumes(frame);
    frame_pass::render_post(frame);
}

} // namespace

// The shared entry for the rain map, the cascades and the spot lights. The caller binds the
// target, sets the depth state and decides whether polygon offset filling is on; this sets only
// the amounts. Static and instanced casters share one offset, skinned ones have their own, so they
// come last after the switch.
void render_shadow_casters(c_renderer& renderer, const c_game_render_assets* assets,
                           const vx_mat4& view_projection, const frustum_planes& planes,
                           const c_render_queue& queue, const vx_vec2& static_offset,
                           const vx_vec2& skinned_offset, std::int32_t lod_bias, bool include_transparent)
{
    platform_state::set_polygon_offset(static_offset.x, static_offset.y);
    draw_static_casters(renderer, view_projection, planes, queue, include_transparent);
    draw_instanced_casters(renderer, assets, view_projection, planes, queue, lod_bias);
    platform_state::set_polygon_offset(skinned_offset.x, skinned_offset.y);
    render_skinned_casters(renderer, view_projection, planes, queue);
}

// Index 0 has to come first in a frame, as it alone clears, and it clears the whole atlas;
// clearing for another index would wipe the cascades already drawn.
void shadow_atlas_bind_cascade(const vx_resource_target& atlas, std::uint32_t index)
{
    if (index == 0)
        atlas.bind_and_clear(0xFFFFFFFFu, true);
    else
        bind_target(atlas);
    const auto q = static_cast<gl_int>(atlas.width() / 2);
    // The atlas is two by two squares of half its width. In an atlas 4096 wide, index 1 starts at
    // (2048, 0), index 2 at (0, 2048) and index 3 at (2048, 2048). This replaces the full viewport
    // set by bind_target.
    gl().viewport(static_cast<gl_int>(index & 1u) * q, static_cast<gl_int>(index / 2u) * q, q, q);
}

// Copies the water surface's stencil to the window and draws one tinted full-screen quad for each
// count from -3 to 3. As it may be entered from any stop stage, it sets the blend, cull, depth and
// stencil state it needs instead of trusting what was left.
void render_debug_stencil_view(c_renderer& renderer, const render_frame_window& window,
                               const vx_resource_target& water_surface, const c_render_target_set& targets)
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, 0);
    g.viewport(0, 0, static_cast<gl_sizei>(window.width), static_cast<gl_sizei>(window.height));
    platform_state::set_blend(false);
    platform_state::set_stencil_test(false);
    platform_state::set_culling(true);
    platform_state::set_cull_face(cull_back_faces);
    platform_state::set_depth_func(compare_less_or_equal);
    platform_state::set_depth(false, false);
    // Clears obey the write masks, so the stencil and colour masks are opened first, and the depth
    // mask is opened just around the clear below because set_depth has closed it.
    g.stencil_mask(255);
    g.color_mask(1, 1, 1, 1);
    g.clear_stencil(0);
    g.clear(gl_const::stencil_buffer_bit);
    g.clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    g.depth_mask(1);
    g.clear(gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
    g.depth_mask(0);
    water_surface.copy_to(nullptr, false, false, true);
    g.bind_framebuffer(gl_const::framebuffer, 0);
    platform_state::set_stencil_test(true);
    platform_state::set_depth(false, false);
    // The quads only read the counts; a stencil write from one quad would change what the next one
    // matches.
    g.stencil_mask(0);
    // Reds stand for counts below zero, white for zero and blues for counts above, brighter the
    // closer they are to zero.
    const std::array<vx_vec3, 7> tints = {vx_vec3{0.7f, 0.0f, 0.0f}, vx_vec3{0.8f, 0.0f, 0.0f},
                                          vx_vec3{0.9f, 0.0f, 0.0f}, vx_vec3{1.0f, 1.0f, 1.0f},
                                          vx_vec3{0.0f, 0.0f, 0.9f}, vx_vec3{0.0f, 0.0f, 0.8f},
                                          vx_vec3{0.0f, 0.0f, 0.7f}};
    for (std::int32_t i = 0; i < 7; ++i)
    {
        // Negative counts are stored wrapped in eight bits: i = 0 means -3 and compares with 253,
        // i = 3 compares with 0 and i = 6 with 3. A pixel with any other count matches none of the
        // quads.
        platform_state::set_stencil_func(compare_equal, (i - 3) & 0xFF);
        if (!renderer.debug.bind(renderer.screen_camera, 6))
            break;
        renderer.debug.draw(renderer.screen_quad, targets.gbuffer, targets.ssao, &water_surface,
                            tints[static_cast<std::size_t>(i)]);
        renderer.debug.end();
    }
    platform_state::set_stencil_test(false);
}

// The order of the passes is fixed by what they read: the water surface needs the water height
// map, and the shadow views need the boxes and grids gathered before them.
void render_frame(c_renderer& renderer, const render_frame_window& window, c_render_queue& queue,
                  const c_game_render_assets* assets, c_render_target_set& targets,
                  const vx_camera_perspective& camera, const vx_camera_perspective& previous,
                  const vx_camera_perspective& next)
{
    // Labels are created only on request and only while there are none; frame_end clears the
    // request.
    if (renderer.pass_labels_pending != 0 && renderer.pass_labels.empty())
        renderer.create_pass_labels();
    render_frame_cameras cameras;
    // Without a shadow atlas the setup is not even tried and the frame is skipped silently; only a
    // failed setup is logged. Either way the output is bound and frame_end runs, so the caller
    // finds the usual state.
    if (targets.shadow_atlas == nullptr ||
        !render_frame_setup(cameras, renderer, queue, targets, window.aspect, window.width, window.height,
                            camera, previous, next))
    {
        if (targets.shadow_atlas != nullptr)
            frame_log("frame not drawn: the camera is not finite");
        render_bind_output(queue, window);
        frame_end(renderer, queue);
        return;
    }
    const render_ocean_inputs ocean = render_ocean_inputs_gather(queue);
    // Copied into one tight array so the static casters' boxes can be walked without touching the
    // entries. The order must match the list, as draw_static_casters pairs them by index.
    renderer.caster_bounds.clear();
    for (const c_render_queue::depth_entry& entry : queue.shadow_casters)
        renderer.caster_bounds.push_back(entry.bounds);
    gather_caster_grids(renderer, queue);
    pass_rain_map(renderer, assets, cameras, ocean, queue, targets);
    pass_water_height(renderer, cameras, ocean, queue, targets);
    // A debug stop skips the shadow maps and all later passes; the window then shows the stencil
    // view.
    if (pass_water_surface(renderer, cameras, ocean, queue, targets) != 0)
    {
        render_debug_stencil_view(renderer, window, *targets.water_surface, targets);
        frame_end(renderer, queue);
        return;
    }
    pass_cascades(renderer, assets, cameras, queue, targets);
    platform_state::set_polygon_offset_fill(true);
    pass_spot_shadows(renderer, assets, queue);
    // The offset is meant for shadow maps alone, so it goes off before the scene is drawn.
    // Blending is off for the same reason and comes back on in frame_end.
    platform_state::set_polygon_offset_fill(false);
    platform_state::set_blend(false);
    frame_rest(renderer, window, queue, assets, targets, cameras, ocean);
    frame_end(renderer, queue);
}
