// The mesh and depth entries' add operations.
#include "render/queue/c_render_queue.h"
#include "render/queue/render_scratch_bones.h"

#include <algorithm>

// Queues meshes, foliage, shadow casters and volumes by appending an entry to the list for their
// kind and filling it in place. Most adds give both transforms and the box to place, while those
// that take no box convert the transforms directly. Glass, lava and most additive adds also store
// a sort distance measured from a view point. Skinned adds read the current bone palette from the
// shared render_scratch_bones, so that scratch must hold the right mesh's bones at the moment of
// the call. Instanced adds drop the request when the kind and lod check fails.
void c_render_queue::add_opaque_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                                     std::uint32_t index_count, const vx_mat4d& transform,
                                     const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                                     const render_override_colors& colors, bool is_preview,
                                     bool is_force_color, bool decal, bool cull_front,
                                     bool is_disable_color_replace)
{
    mesh_entry& entry = opaque_meshes.emplace_back();
    entry.geometry = geometry;
    // The start and count select a part of the geometry's indices: a start of 300 with a count of
    // 36 covers indices 300 to 335. Neither value is checked here against the size of the
    // geometry.
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    // Takes the whole set of override colors. Most other adds that use mesh_entry receive one
    // color and fill element 0 alone.
    entry.override_color = colors;
    entry.is_preview = is_preview;
    entry.is_force_color = is_force_color;
    entry.decal = decal;
    entry.cull_front = cull_front;
    entry.is_disable_color_replace = is_disable_color_replace;
}

// Fills the same entry type as add_opaque_mesh but in a separate list. It has no parameters for
// is_preview, is_force_color or decal, so those fields stay as emplace_back made them, and a
// caller that needs one of them has to use the other add.
void c_render_queue::add_opaque_mesh_late(const c_resource_handle* geometry, std::uint32_t index_start,
                                          std::uint32_t index_count, const vx_mat4d& transform,
                                          const vx_mat4d& transform_prev, const vx_aabbd& box,
                                          float light_factor, const render_override_colors& colors,
                                          bool cull_front, bool is_disable_color_replace)
{
    mesh_entry& entry = opaque_meshes_late.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color = colors;
    entry.cull_front = cull_front;
    entry.is_disable_color_replace = is_disable_color_replace;
}

// Takes no color and no light factor. The override colors are left untouched, and the two values
// below are fixed for every damaged mesh.
void c_render_queue::add_damaged_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                                      std::uint32_t index_count, const vx_mat4d& transform,
                                      const vx_mat4d& transform_prev, const vx_aabbd& box, bool cull_front)
{
    mesh_entry& entry = damaged_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    // Fixed at 1, the factor that leaves a product unchanged, since the caller has no way to pass
    // another.
    entry.light_factor = 1.0f;
    // Damaged meshes are always marked as decals, where add_opaque_mesh lets the caller decide.
    entry.decal = 1;
    entry.cull_front = cull_front;
}

// Takes no box, so place cannot be used and both transforms are converted directly. The bounds of
// the entry are not set, and code that reads this list must not cull by them.
void c_render_queue::add_animated_vertex_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                                              std::uint32_t index_count, const vx_mat4d& transform,
                                              const vx_mat4d& transform_prev, float light_factor,
                                              render_rgba8 color, bool cull_front)
{
    mesh_entry& entry = animated_vertex_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    entry.transform = relative_transform(transform);
    entry.transform_prev = relative_transform(transform_prev);
    entry.light_factor = light_factor;
    // override_color is an array in mesh_entry, and only its first element is written. Anything
    // that reads the later elements gets what emplace_back left there.
    entry.override_color[0] = color;
    entry.cull_front = cull_front;
}

// Queues the geometry without an index range, a box or a culling choice. Code that draws the sky
// list cannot take index_start, index_count or bounds from the caller's input.
void c_render_queue::add_sky_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                  const vx_mat4d& transform_prev, float light_factor, render_rgba8 color)
{
    mesh_entry& entry = sky_meshes.emplace_back();
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.transform_prev = relative_transform(transform_prev);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
}

// Unlike the opaque adds, this one needs the view point, because the entry carries a distance by
// which the list can be ordered. The order itself is not established here: entries stay in call
// order.
void c_render_queue::add_glass_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                    std::uint32_t index_start, std::uint32_t index_count,
                                    const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                    const vx_aabbd& box, float light_factor, render_rgba8 color,
                                    bool cull_front)
{
    mesh_entry& entry = glass_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
    entry.cull_front = cull_front;
    // Measured from the transform as passed in, not from the converted entry.transform. The view
    // point and the transform must therefore be in the same space, and a view point that was
    // already made relative would give a wrong distance.
    entry.sort_distance = sort_distance(view_point, transform);
}

// Extends what the glass add records with an intensity and the is_force_color switch. light_factor
// and intensity are both floats but are separated by the color, so check the order when adding a
// parameter.
void c_render_queue::add_additive_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                       std::uint32_t index_start, std::uint32_t index_count,
                                       const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                       const vx_aabbd& box, float light_factor, render_rgba8 color,
                                       float intensity, bool cull_front, bool is_force_color)
{
    mesh_entry& entry = additive_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
    entry.intensity = intensity;
    entry.cull_front = cull_front;
    entry.is_force_color = is_force_color;
    // The distance is fixed at the time of the call. If the view point moves afterwards, the entry
    // has to be queued again to get a new one.
    entry.sort_distance = sort_distance(view_point, transform);
}

// Works like the additive add but for the geometry as a whole: there is no index range, and
// cull_front and is_force_color are not written.
void c_render_queue::add_lava_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                   const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                   const vx_aabbd& box, float light_factor, render_rgba8 color,
                                   float intensity)
{
    mesh_entry& entry = lava_meshes.emplace_back();
    entry.geometry = geometry;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
    entry.intensity = intensity;
    entry.sort_distance = sort_distance(view_point, transform);
}

// Uses its own entry type, which has room for dither_opacity. The opacity is stored as passed,
// without being clamped to a range, and a fully transparent mesh is still queued.
void c_render_queue::add_opaque_dither_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                            const vx_mat4d& transform_prev, const vx_aabbd& box,
                                            float light_factor, render_rgba8 color, float dither_opacity)
{
    dither_mesh_entry& entry = opaque_dither_meshes.emplace_back();
    entry.geometry = geometry;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
    entry.dither_opacity = dither_opacity;
}

// The clipped counterpart of add_opaque_mesh, with the same switches plus a plane. It has no sort
// distance, since it takes no view point.
void c_render_queue::add_opaque_clip_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                                          std::uint32_t index_count, const vx_mat4d& transform,
                                          const vx_mat4d& transform_prev, const vx_aabbd& box,
                                          float light_factor, render_rgba8 color, bool is_preview,
                                          bool is_force_color, bool decal,
                                          const render_clip_plane& clip_plane, bool cull_front,
                                          bool is_disable_color_replace)
{
    clip_mesh_entry& entry = opaque_clip_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    // In clip_mesh_entry the override color is a single value, so it is assigned without an index.
    // Code shared between the two entry types has to allow for this difference.
    entry.override_color = color;
    entry.is_preview = is_preview;
    entry.is_force_color = is_force_color;
    entry.decal = decal;
    // The plane is stored as the caller gives it, without a relative_ helper, although the
    // transforms next to it are converted. The caller must supply it in the space in which the
    // clip test is done.
    entry.clip_plane = clip_plane;
    entry.cull_front = cull_front;
    entry.is_disable_color_replace = is_disable_color_replace;
}

// The clipped counterpart of add_glass_mesh. It gets its sort distance in the same way, so
// distances in the two glass lists are comparable when the same view point is used.
void c_render_queue::add_glass_clip_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                         std::uint32_t index_start, std::uint32_t index_count,
                                         const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                         const vx_aabbd& box, float light_factor, render_rgba8 color,
                                         const render_clip_plane& clip_plane, bool cull_front)
{
    clip_mesh_entry& entry = glass_clip_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color = color;
    entry.clip_plane = clip_plane;
    entry.cull_front = cull_front;
    entry.sort_distance = sort_distance(view_point, transform);
}

// Combines the additive fields, intensity and is_force_color, with the clip plane and the sort
// distance. A new additive property usually has to be added both here and in add_additive_mesh, as
// the two share no helper.
void c_render_queue::add_additive_clip_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                            std::uint32_t index_start, std::uint32_t index_count,
                                            const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                            const vx_aabbd& box, float light_factor, render_rgba8 color,
                                            float intensity, const render_clip_plane& clip_plane,
                                            bool cull_front, bool is_force_color)
{
    clip_mesh_entry& entry = additive_clip_meshes.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color = color;
    entry.intensity = intensity;
    entry.clip_plane = clip_plane;
    entry.cull_front = cull_front;
    entry.is_force_color = is_force_color;
    entry.sort_distance = sort_distance(view_point, transform);
}

// Common body of the three animated mesh adds. It returns the new entry so that the caller can
// fill in what differs, such as bounds, intensity or sort distance. The bounds are never set here,
// because one of the three callers has no box.
c_render_queue::skinned_mesh_entry&
c_render_queue::add_skinned(vx_ring_array<skinned_mesh_entry>& list, const c_resource_handle* geometry,
                            const vx_mat4d& transform, const vx_mat4d& transform_prev, float light_factor,
                            render_rgba8 color, std::span<const vx_mat4> palette_prev,
                            std::uint32_t bone_count, std::int32_t bone_clip_index, float bone_clip_weight)
{
    // One length is worked out from the requested count and the size of the previous palette, then
    // used for both palettes. Bone i of the current palette thus always has a partner i in the
    // previous one.
    const std::uint32_t n = palette_length(bone_count, palette_prev.size());
    skinned_mesh_entry& entry = list.emplace_back();
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.transform_prev = relative_transform(transform_prev);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
    // The current palette is not a parameter but comes from the shared scratch. The caller must
    // have written this mesh's skinning matrices there before the add and must not have reused the
    // scratch for another mesh in between.
    entry.bone_palette.assign(render_scratch_bones::get().skinning.data(), n);
    entry.bone_palette_prev.assign(palette_prev.data(), n);
    // Stores the worked out length, not the bone_count that was asked for, so the count always
    // agrees with the two palettes.
    entry.bone_count = n;
    entry.bone_clip_index = bone_clip_index;
    entry.bone_clip_weight = bone_clip_weight;
    // The reference points into the list, so callers should finish with it before they add
    // anything else to that list.
    return entry;
}

void c_render_queue::add_opaque_anim_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                          const vx_mat4d& transform_prev, const vx_aabbd& box,
                                          float light_factor, render_rgba8 color, bool is_force_color,
                                          std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                                          std::int32_t bone_clip_index, float bone_clip_weight)
{
    skinned_mesh_entry& entry =
        add_skinned(opaque_anim_meshes, geometry, transform, transform_prev, light_factor, color,
                    palette_prev, bone_count, bone_clip_index, bone_clip_weight);
    // The helper takes no box, so the bounds are completed here. Without this line the entry would
    // keep the bounds emplace_back gave it.
    entry.bounds = relative_box(box);
    entry.is_force_color = is_force_color;
}

// Adds bounds and a sort distance to the common skinned entry. The color follows the bone count in
// this parameter list, whereas the opaque and additive versions take it right after the light
// factor.
void c_render_queue::add_glass_anim_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                         const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                         const vx_aabbd& box, float light_factor,
                                         std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                                         render_rgba8 color, std::int32_t bone_clip_index,
                                         float bone_clip_weight)
{
    skinned_mesh_entry& entry =
        add_skinned(glass_anim_meshes, geometry, transform, transform_prev, light_factor, color, palette_prev,
                    bone_count, bone_clip_index, bone_clip_weight);
    entry.bounds = relative_box(box);
    // Uses the mesh's own transform, so bone movement has no effect on the distance: an animated
    // limb that reaches toward the viewer does not change it.
    entry.sort_distance = sort_distance(view_point, transform);
}

// Takes neither a box nor a view point. Its entries therefore carry no bounds and no sort distance
// from here, unlike those of the static additive add, and neither field may be relied on for this
// list.
void c_render_queue::add_additive_anim_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                            const vx_mat4d& transform_prev, float light_factor,
                                            render_rgba8 color, bool is_force_color,
                                            std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                                            float intensity, std::int32_t bone_clip_index,
                                            float bone_clip_weight)
{
    skinned_mesh_entry& entry =
        add_skinned(additive_anim_meshes, geometry, transform, transform_prev, light_factor, color,
                    palette_prev, bone_count, bone_clip_index, bone_clip_weight);
    entry.is_force_color = is_force_color;
    entry.intensity = intensity;
}

// Queues a group of instances under one transform and one box, so the box must enclose the whole
// group and not a single plant. The kind and lod identify what is drawn, which is why no geometry
// is passed.
void c_render_queue::add_foliage_instances(std::int32_t kind, std::int32_t lod, bool is_static,
                                           const c_resource_handle* instances, std::uint32_t instance_count,
                                           const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                           const vx_aabbd& box, float light_factor, render_rgba8 color)
{
    // The check sees the lod as passed, before the cap below, and a rejected pair leaves the lists
    // unchanged. An instance_count of 0 is not tested here and would still append an entry.
    if (!instance_kind_valid(kind, lod))
    {
        return;
    }
    // Both operands are lists of the same type, so the conditional yields the chosen member itself
    // and not a copy. The entry is thus appended to the real list.
    foliage_entry& entry = (is_static ? foliage_instances_static : foliage_instances).emplace_back();
    entry.kind = kind;
    // Caps the lod from above at 2: a lod of 1 stays 1, while a lod of 4 that passes the check is
    // stored as 2. It does not raise negative values, so a lower limit can only come from the
    // check.
    entry.lod = std::min(lod, 2);
    entry.instances = instances;
    entry.instance_count = instance_count;
    place(entry, transform, transform_prev, box);
    entry.light_factor = light_factor;
    entry.override_color[0] = color;
}

// Records depth data only, with no color or light factor. The previous transform is still kept,
// and transparent is stored so that readers can tell such casters apart in the one shared list.
void c_render_queue::add_shadow_caster(const c_resource_handle* geometry, std::uint32_t index_start,
                                       std::uint32_t index_count, const vx_mat4d& transform,
                                       const vx_mat4d& transform_prev, const vx_aabbd& box, bool cull_front,
                                       bool transparent)
{
    depth_entry& entry = shadow_casters.emplace_back();
    entry.geometry = geometry;
    entry.index_start = index_start;
    entry.index_count = index_count;
    place(entry, transform, transform_prev, box);
    entry.cull_front = cull_front;
    entry.transparent = transparent;
}

// Follows the same steps as the foliage add but has one list for static and moving instances
// alike, and stores no color or light factor.
void c_render_queue::add_shadow_caster_instanced(std::int32_t kind, std::int32_t lod,
                                                 const c_resource_handle* instances,
                                                 std::uint32_t instance_count, const vx_mat4d& transform,
                                                 const vx_mat4d& transform_prev, const vx_aabbd& box)
{
    if (!instance_kind_valid(kind, lod))
    {
        return;
    }
    instanced_depth_entry& entry = shadow_casters_instanced.emplace_back();
    entry.kind = kind;
    // Must use the same cap as add_foliage_instances, or the shadow could be cast from another
    // level of detail than the one that is drawn.
    entry.lod = std::min(lod, 2);
    entry.instances = instances;
    entry.instance_count = instance_count;
    place(entry, transform, transform_prev, box);
}

// Cannot go through add_skinned, which fills a different entry type. It keeps no previous palette
// and no bone clip values.
void c_render_queue::add_shadow_caster_skinned(const c_resource_handle* geometry, const vx_mat4d& transform,
                                               const vx_mat4d& transform_prev, const vx_aabbd& box,
                                               std::uint32_t bone_count, bool transparent)
{
    // There is no previous palette to limit the length here, so bone_limit takes the place of its
    // size in the call.
    const std::uint32_t n = palette_length(bone_count, bone_limit);
    skinned_depth_entry& entry = shadow_casters_skinned.emplace_back();
    entry.geometry = geometry;
    place(entry, transform, transform_prev, box);
    entry.transparent = transparent;
    // Reads the same scratch as add_skinned, so a mesh and its shadow can be queued one after the
    // other from one set of bones, as long as nothing rewrites the scratch between the two calls.
    entry.bone_palette.assign(render_scratch_bones::get().skinning.data(), n);
    entry.bone_count = n;
}

// Common body of the three volume adds. It reuses depth_entry but leaves the index range,
// cull_front and transparent as emplace_back made them.
void c_render_queue::add_volume(vx_ring_array<depth_entry>& list, const c_resource_handle* geometry,
                                const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                const vx_aabbd& box)
{
    depth_entry& entry = list.emplace_back();
    entry.geometry = geometry;
    place(entry, transform, transform_prev, box);
}

void c_render_queue::add_stencil_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                                        const vx_mat4d& transform_prev, const vx_aabbd& box)
{
    add_volume(stencil_volumes, geometry, transform, transform_prev, box);
}

// Differs from add_stencil_volume just in its target list. The entries are otherwise identical, so
// the list is the only thing that tells the two kinds apart.
void c_render_queue::add_stencil_only_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                                             const vx_mat4d& transform_prev, const vx_aabbd& box)
{
    add_volume(stencil_only_volumes, geometry, transform, transform_prev, box);
}

// Queues a volume whose top is given by height instead of by the box. The other sides of the box
// are kept.
void c_render_queue::add_height_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                                       const vx_mat4d& transform_prev, const vx_aabbd& box, float height)
{
    add_volume(height_volumes, geometry, transform, transform_prev, box);
    // Runs after add_volume, because place works on the box in there and could otherwise overwrite
    // the height. back() is the entry just appended. The height skips the relative_ helpers, so it
    // must already be in the space of the stored bounds; a box top of 8 with a height of 3.5 ends
    // up as 3.5.
    height_volumes.back().bounds.max.y = static_cast<double>(height);
}
