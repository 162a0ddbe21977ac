/*
 * Sorts the parts of mesh batches and skinned meshes into render queue lists by their kind, and
 * adds shadow casters for the kinds that cast one. The normal and faded batch submissions share
 * the helpers for bounds, blended parts and shadows, and differ mainly in how they queue opaque
 * parts. The static and sky submissions are simpler paths without bounds or shadows. The rest are
 * small helpers for collectors: rotation blending, light bounds, record copying and cleanup, item
 * mesh lookup and ocean patch nodes.
 */
#include "render/collector/mesh_batch_submission.h"

#include "engine/core/math/vx_mat.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr render_rgba8 colour_none = 0xFFFFFFFFu;

// Carries the part's own box into the world, so each part of a batch gets its own bounds instead
// of one box for the whole batch.
vx_aabbd part_world_bounds(const vx_mat4d& transform, const c_resource_mesh_part& part)
{
    vx_aabbd bounds;
    vx_aabbd_transform_into(bounds, transform, part.bounds);
    return bounds;
}

// Shadow caster of a mesh part: opaque (0, 0), glass and lava (0, 1), additive none.
void add_part_shadow(c_render_queue& queue, const c_resource_mesh_part& part, const vx_mat4d& transform,
                     const vx_mat4d& transform_prev, const vx_aabbd& bounds)
{
    if (part.layer == render_kind_additive)
        return;
    queue.add_shadow_caster(&part.geometry, 0, 0, transform, transform_prev, bounds, false,
                            part.layer != render_kind_opaque);
}

// The glass, additive and lava branches both batch submissions share.
void add_blended_part(c_render_queue& queue, const c_resource_mesh_part& part, const vx_vec3d& view_position,
                      const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& bounds,
                      float opacity, float glow, render_rgba8 colour, bool additive_flag)
{
    // Glass takes the fixed glass colour and ignores the caller's colour and glow. Additive and
    // lava parts need a glow above 0 and are otherwise not drawn. A part of another kind falls
    // through without an entry.
    if (part.layer == render_kind_glass)
    {
        queue.add_glass_mesh(view_position, &part.geometry, 0, 0, transform, transform_prev, bounds, opacity,
                             render_glass_colour, false);
    }
    else if (part.layer == render_kind_additive && glow > 0.0f)
    {
        queue.add_additive_mesh(view_position, &part.geometry, 0, 0, transform, transform_prev, bounds,
                                opacity, colour, glow, false, additive_flag);
    }
    else if (part.layer == render_kind_lava && glow > 0.0f)
    {
        queue.add_lava_mesh(view_position, &part.geometry, transform, transform_prev, bounds, opacity, colour,
                            glow);
    }
}

} // namespace

void render_mesh_batch_submit(const render_mesh_batch_handle& batch, const vx_vec3d& view_position,
                              const vx_mat4d& transform, const vx_mat4d& transform_prev, float opacity,
                              float glow, c_render_queue& queue, bool late, render_rgba8 colour,
                              bool additive_flag)
{
    // An empty handle adds nothing, so callers need not test the batch themselves.
    if (!batch)
        return;
    // The one colour fills all three override slots, so a part is tinted evenly whichever slot its
    // surfaces use.
    const render_override_colors colours{colour, colour, colour};
    for (const c_resource_mesh_part& part : batch->parts)
    {
        const vx_aabbd bounds = part_world_bounds(transform, part);
        // The late flag moves opaque parts to another list and has no effect on the blended kinds.
        if (part.layer == render_kind_opaque && late)
        {
            queue.add_opaque_mesh_late(&part.geometry, 0, 0, transform, transform_prev, bounds, opacity,
                                       colours, false, false);
        }
        else if (part.layer == render_kind_opaque)
        {
            queue.add_opaque_mesh(&part.geometry, 0, 0, transform, transform_prev, bounds, opacity, colours,
                                  false, false, false, false, false);
        }
        else
        {
            add_blended_part(queue, part, view_position, transform, transform_prev, bounds, opacity, glow,
                             colour, additive_flag);
        }
        // This relies on the numeric order of the kinds: a new one numbered below lava would start
        // casting shadows here. Glow is not looked at, so a lava part with a glow of 0 is not
        // drawn but still casts its shadow.
        if (part.layer <= render_kind_lava)
            add_part_shadow(queue, part, transform, transform_prev, bounds);
    }
}

// Like the normal submission, but opaque parts go to the dithered list, where the fade applies.
void render_mesh_batch_submit_faded(const render_mesh_batch_handle& batch, const vx_vec3d& view_position,
                                    const vx_mat4d& transform, const vx_mat4d& transform_prev, float opacity,
                                    float glow, c_render_queue& queue, float fade, render_rgba8 colour,
                                    bool additive_flag)
{
    if (!batch)
        return;
    for (const c_resource_mesh_part& part : batch->parts)
    {
        // Kinds numbered above additive are left out entirely, with neither a drawing entry nor a
        // shadow.
        if (part.layer > render_kind_additive)
            continue;
        const vx_aabbd bounds = part_world_bounds(transform, part);
        if (part.layer == render_kind_opaque)
        {
            // Only this call receives the fade. Blended parts keep the opacity and glow they were
            // given, so a caller that wants them to fade too has to lower those values itself.
            queue.add_opaque_dither_mesh(&part.geometry, transform, transform_prev, bounds, opacity, colour,
                                         fade);
        }
        else
        {
            add_blended_part(queue, part, view_position, transform, transform_prev, bounds, opacity, glow,
                             colour, additive_flag);
        }
        // The caster is added whatever the fade is, so a nearly faded mesh still has its full
        // shadow entry.
        add_part_shadow(queue, part, transform, transform_prev, bounds);
    }
}

void render_mesh_batch_submit_static(const render_mesh_batch_handle& batch, const vx_mat4d& transform,
                                     const vx_mat4d& transform_prev, c_render_queue& queue)
{
    if (!batch)
        return;
    for (const c_resource_mesh_part& part : batch->parts)
    {
        // This call takes the previous transform before the current one, the reverse of the other
        // add calls here. Swapping them would compile without complaint.
        if (part.layer == render_kind_opaque)
            queue.add_smoke_mesh(&part.geometry, transform_prev, transform, colour_none);
    }
}

void render_mesh_batch_submit_sky(const render_mesh_batch_handle& batch, const vx_mat4d& transform_a,
                                  const vx_mat4d& transform_b, float value, c_render_queue& queue)
{
    if (!batch)
        return;
    // The kind is not tested, so every part of a sky batch goes into the sky list.
    for (const c_resource_mesh_part& part : batch->parts)
        queue.add_sky_mesh(&part.geometry, transform_a, transform_b, value, colour_none);
}

// Queues each part of a posed mesh. All parts share the caller's bounds, palette and bone count,
// so the box has to enclose the whole animal or character in its pose and not just one part.
void skinned_mesh_submit(const c_skinned_mesh_instance& instance, const vx_vec3d& view_position,
                         const vx_mat4d& transform, const vx_mat4d& transform_prev,
                         const vx_aabbd& world_bounds, float opacity, float glow,
                         std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                         c_render_queue& queue, std::uint8_t entry_flag, render_rgba8 colour,
                         std::int32_t hidden_bone, float hidden_bone_scale)
{
    // Any value other than 0 sets the flag, not just 1.
    const bool force = entry_flag != 0;
    for (const c_skinned_mesh_instance::part& part : instance.parts())
    {
        const c_resource_handle* geometry = &part.handle;
        if (part.render_kind == render_kind_glass)
        {
            queue.add_glass_anim_mesh(view_position, geometry, transform, transform_prev, world_bounds,
                                      opacity, palette_prev, bone_count, render_glass_colour, hidden_bone,
                                      hidden_bone_scale);
        }
        else if (part.render_kind == render_kind_additive)
        {
            // A glow of 0 leaves additive parts undrawn, which is what the bird and fish school
            // collectors pass.
            if (glow > 0.0f)
                queue.add_additive_anim_mesh(geometry, transform, transform_prev, opacity, colour, force,
                                             palette_prev, bone_count, glow, hidden_bone, hidden_bone_scale);
        }
        else
        {
            // Takes every kind that is neither glass nor additive, so a skinned lava part is drawn
            // as opaque.
            queue.add_opaque_anim_mesh(geometry, transform, transform_prev, world_bounds, opacity, colour,
                                       force, palette_prev, bone_count, hidden_bone, hidden_bone_scale);
        }
        // Narrower than the drawing test above: a part drawn as opaque only by falling through
        // gets no caster. The last argument marks glass.
        if (part.render_kind == render_kind_opaque || part.render_kind == render_kind_glass)
            queue.add_shadow_caster_skinned(geometry, transform, transform_prev, world_bounds, bone_count,
                                            part.render_kind == render_kind_glass);
    }
}

void skinned_mesh_submit_glow(const c_skinned_mesh_instance& instance, const vx_mat4d& transform,
                              const vx_mat4d& transform_prev, float opacity,
                              std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                              c_render_queue& queue, float glow, std::int32_t hidden_bone,
                              float hidden_bone_scale, std::uint8_t entry_flag, render_rgba8 colour)
{
    // Only the first part is drawn, so an empty mesh has to be turned away before it is read.
    if (instance.parts().empty())
        return;
    // The part's kind and the glow are not tested, so this part becomes an additive entry even
    // when it is opaque in the normal submission.
    queue.add_additive_anim_mesh(&instance.parts().at(0).handle, transform, transform_prev, opacity, colour,
                                 entry_flag != 0, palette_prev, bone_count, glow, hidden_bone,
                                 hidden_bone_scale);
}

// Blends the rotations of two matrices and drops their translations. A t of 0 gives the rotation
// of a, and 1 that of b. The blend is finished before out is written, so out may be the same
// matrix as a or b.
void mat4_rotation_slerp(vx_mat4& out, const vx_mat4& a, const vx_mat4& b, float t)
{
    const vx_quat blended = vx_quat_slerp(vx_quat_from_mat4(a), vx_quat_from_mat4(b), t);
    out = vx_mat4();
    blended.to_mat4_rotation(out);
    // Sets the entries outside the 3 x 3 part to those of a pure rotation, whatever the conversion
    // leaves in them.
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = out.m[13] = out.m[14] = 0.0f;
    out.m[15] = 1.0f;
}

// Builds a box around a spot light's cone from its apex and the centre of its far end. The
// direction should have unit length, since its length multiplies the range, and the angle is in
// radians and must stay below pi, where the tangent runs off.
void spot_cone_bounds(vx_aabbd& out, const vx_vec3d& apex, const vx_vec3& direction, float range, float angle)
{
    const vx_vec3d far = apex + vx_vec3d(direction.x, direction.y, direction.z) * static_cast<double>(range);
    // With a range of 10 and an angle of pi / 2, the tangent of the half angle is 1 and h is 20.
    // For an apex at 0 looking along +z, x and y then run from -20 to 20 and z from -10 to 30.
    const double h = 2.0 * std::tan(static_cast<double>(angle) / 2.0) * static_cast<double>(range);
    for (int axis = 0; axis < 3; ++axis)
    {
        // The apex is taken in as well, since a narrow cone leaves it outside the far box: with a
        // range of 10 and h of 2, z would cover only 8 to 12 and is widened to 0 to 12.
        out.min[axis] = std::min(far[axis] - h, apex[axis]);
        out.max[axis] = std::max(far[axis] + h, apex[axis]);
    }
}

void render_camera_record_copy(render_camera_record& destination, const render_camera_record& source)
{
    destination = source;
}

void forest_fire_entry_copy(forest_fire_entry& destination, const forest_fire_entry& source)
{
    destination.transform = source.transform;
    destination.tree_index = source.tree_index;
    destination.intensity = source.intensity;
    // The effect is copied through its own function and not by assignment, because it holds
    // something that forest_fire_entry_release has to give back.
    destination.effect.copy_from(source.effect);
}

// Releases the effect only. The transform, tree index and intensity keep their values, so the
// entry should not be read as an active fire afterwards.
void forest_fire_entry_release(forest_fire_entry& entry)
{
    entry.effect.release();
}

// The arrays must already be constructed, as destroy is called on them. On arrays in use this
// drops their contents, so it also serves as a reset.
void render_batch_arrays_init(render_batch_arrays& arrays)
{
    arrays.flag = 0;
    arrays.draw_items.destroy();
    arrays.omni_lights.destroy();
    arrays.monitors.destroy();
    arrays.lasers.destroy();
}

// Empties the arrays in the reverse order of the init function and leaves the flag as it was.
void render_batch_arrays_free(render_batch_arrays& arrays)
{
    arrays.lasers.destroy();
    arrays.monitors.destroy();
    arrays.omni_lights.destroy();
    arrays.draw_items.destroy();
}

namespace
{

// Returned for items without a valid mesh, so callers always get a pointer they can read and test
// the slot itself. Being static, it outlives any asset set.
const c_game_render_assets::mesh_slot empty_mesh_slot;

// The slot both lookups share; null where the table decides by use.
const c_game_render_assets::mesh_slot* special_item_mesh(const c_game_render_assets& assets,
                                                         const render_item_slot& slot, bool held)
{
    // Every type outside the table ends here with the empty slot. The callers depend on this: a
    // null result means the type is in range, so they index their tables without another check.
    if (slot.item_type < 0 ||
        slot.item_type >= static_cast<std::int32_t>(c_game_render_assets::item_type_count))
        return &empty_mesh_slot;
    if (slot.item_type == 28)
    {
        // For type 28 the variant is the index, and it needs its own range test because the table
        // has a different length.
        if (slot.variant < 0 ||
            slot.variant >= static_cast<std::int32_t>(c_game_render_assets::resource_item_count))
            return &empty_mesh_slot;
        return &assets.meshes_resource_items[static_cast<std::size_t>(slot.variant)];
    }
    // A variant of 0 or less selects the unloaded mesh, while a variant of 1 falls through to the
    // ordinary tables. This is the only place where held makes a difference.
    if (slot.item_type == 33 && slot.variant <= 0)
        return held ? &assets.mesh_speargun_unloaded_held : &assets.mesh_speargun_unloaded;
    return nullptr;
}

} // namespace

const c_game_render_assets::mesh_slot* asset_item_stowed_mesh(const c_game_render_assets& assets,
                                                              const render_item_slot& slot)
{
    if (const auto* special = special_item_mesh(assets, slot, false))
        return special;
    // Reached only after a null result, which guarantees that the type is a valid index.
    return &assets.meshes_item_stowed[static_cast<std::size_t>(slot.item_type)];
}

const c_game_render_assets::mesh_slot* asset_item_held_mesh(const c_game_render_assets& assets,
                                                            const render_item_slot& slot)
{
    if (const auto* special = special_item_mesh(assets, slot, true))
        return special;
    // The same rule as for the stowed lookup, with the table of held meshes.
    return &assets.meshes_item_held[static_cast<std::size_t>(slot.item_type)];
}

void ocean_patch_node_make(ocean_patch_node& out, const vx_vec2i& corner, std::int32_t size)
{
    out.corner = corner;
    out.size = size;
}

// The corner stays as it was, so a node that is resized keeps its anchor point.
void ocean_patch_node_set_size(ocean_patch_node& node, std::int32_t size)
{
    node.size = size;
}
