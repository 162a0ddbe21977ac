/*
 * Turns live birds, fish and fish schools into render queue entries for one frame. Birds and
 * schools share the context's scratch bones: each resets the pose, blends clips into it, scales
 * the root, derives the skinning matrices and submits before the next animal overwrites the
 * scratch. Fish are not skinned; their mesh parts are queued with a small set of swim values.
 * Birds are also written to: unless the frame is frozen, the matrices and transform of this
 * collection are kept as the history for the next one.
 */
#include "render/collector/collect_wildlife.h"

#include "engine/core/math/vx_mat.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/mesh_batch_submission.h"
#include "world/environment/wildlife/c_fish.h"
#include "world/environment/wildlife/c_scene_bird.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/environment/wildlife/fish_species.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace
{

constexpr render_rgba8 wildlife_white = 0xFFFFFFFFu;
constexpr std::int32_t bird_state_limit = 6;
constexpr std::int32_t large_bird_kind = 4;

// Looks up the clip a bird's slot plays. A slot out of range, an empty slot or a clip index
// outside the mesh's list gives null. The time is written as soon as the slot exists, so a bad
// clip index returns null with the time already set, and an absent slot leaves the caller's value
// alone.
const c_skinned_mesh_instance::animation* bird_clip(const c_scene_bird& bird, std::int32_t slot,
                                                    std::uint16_t& time)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= bird.slots.size() ||
        !bird.slots[static_cast<std::size_t>(slot)])
        return nullptr;
    const bird_animation_slot& s = *bird.slots[static_cast<std::size_t>(slot)];
    time = s.time;
    const auto& clips = bird.mesh->animations();
    if (s.animation_index < 0 || static_cast<std::size_t>(s.animation_index) >= clips.size())
        return nullptr;
    return &clips.at(static_cast<std::uint32_t>(s.animation_index));
}

// Scales the pose's root bone, then fills the skinning and world matrices from the pose.
bool skin_with_root_scale(const c_skinned_mesh_instance& mesh, float root_scale, render_scratch_bones& bones,
                          std::uint32_t& count)
{
    // The pose is scaled in place, so this runs once per blended pose: a second call with a root
    // scale of 3 would leave the root at 9.
    vx_mat4 scale;
    scale.set_scale_uniform(root_scale);
    bones.pose[0] = bones.pose[0] * scale;
    return mesh.get_bone_matrices(bones.pose, bones.skinning, bones.bone_world, count);
}

// The half extent runs both ways, so a half of 2 gives a cube 4 m on each side.
vx_aabbd around(const vx_vec3d& at, double half)
{
    return {{at.x - half, at.y - half, at.z - half}, {at.x + half, at.y + half, at.z + half}};
}

} // namespace

bool bird_is_drawn(std::int32_t behaviour, double distance_squared)
{
    // Squares are compared to avoid a root: the limit is 200 * 200 = 40000, and a bird at exactly
    // 200 m is already out. Behaviour 5 can be drawn, 6 cannot.
    return behaviour < bird_state_limit && distance_squared < bird_draw_distance * bird_draw_distance;
}

float bird_root_scale(std::int32_t kind)
{
    // The zero doubles as a refusal: collect_birds skips a bird whose scale is not above 0.
    if (kind < 0 || static_cast<std::uint32_t>(kind) >= c_wildlife_manager::bird_kind_count)
        return 0.0f;
    return 3.0f * (kind == large_bird_kind ? 1.5f : 1.0f);
}

void collect_birds(render_collect_context& ctx, c_scene_bird& bird)
{
    const float root_scale = bird_root_scale(bird.kind);
    if (bird.mesh == nullptr || !bird.mesh->is_loaded() || root_scale <= 0.0f)
        return;
    const vx_vec3d at = bird.position();
    const vx_vec3d d = at - ctx.frame.view_position;
    // Tested before any bone work, so a bird that is too far away costs no blending.
    if (!bird_is_drawn(bird.behaviour, d.dot(d)))
        return;
    render_scratch_bones& bones = ctx.bones;
    // The scratch pose still holds the last animal's bones. A mesh with no clips skips the blend
    // and goes on with these default matrices.
    std::fill(bones.pose.begin(), bones.pose.end(), vx_mat4());
    if (!bird.mesh->animations().empty())
    {
        std::uint16_t time_a = 0;
        std::uint16_t time_b = 0;
        const auto* previous = bird_clip(bird, bird.previous_animation, time_a);
        const auto* current = bird_clip(bird, bird.animation, time_b);
        // Either clip may be null here, with its time left at 0. A failed blend drops the bird for
        // this frame and leaves its stored history untouched.
        if (!bird.mesh->blend_pose(previous, current, bird.anim_blend.get(), time_a, time_b, bones.pose))
            return;
    }
    std::uint32_t count = 0;
    if (!skin_with_root_scale(*bird.mesh, root_scale, bones, count))
        return;
    // The bird stores a fixed number of matrices, so the mesh's count is cut to that size before
    // it bounds the span and the copy below.
    const std::uint32_t kept = std::min<std::uint32_t>(count, c_scene_bird::bone_count);
    skinned_mesh_submit(*bird.mesh, ctx.frame.view_position, bird.transform, bird.transform_previous,
                        around(at, 2.0), 0.98f, 0.0f, std::span<const vx_mat4>(bird.bones.data(), kept),
                        count, ctx.queue, 0, wildlife_white, -1, 1.0f);
    // A frozen frame keeps the old history, so repeated frozen frames start from the same previous
    // transform and bones.
    if (ctx.flags.frozen())
        return;
    std::copy_n(bones.skinning.begin(), kept, bird.bones.begin());
    bird.transform_previous = bird.transform;
}

void collect_fish(render_collect_context& ctx, const c_fish& fish)
{
    if (!fish_species_valid(fish.fish_type))
        return;
    // The type indexes the table directly, which is why the validity test has to come first.
    const fish_species& species = fish_species_table()[static_cast<std::size_t>(fish.fish_type)];
    if (!species.mesh)
        return;
    vx_mat4d turn;
    // Two quarter turns, +90 and -90 degrees, bring the model's axes to those of the fish's
    // transform.
    turn.set_rotation_euler(std::numbers::pi_v<float> / 2.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
    vx_mat4d size;
    // A fish of scale 0.2 gets a factor of 1. The factor is uniform, so its order with the turn
    // does not matter, but both must stand to the right of the fish's transform.
    size.set_scale_uniform(static_cast<double>(fish.scale) * 5.0);
    const vx_mat4d m = fish.transform * (turn * size);
    const vx_aabbd bounds = vx_aabbd_transform(fish.transform, {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}});
    const std::array<float, 4> values{1.0f, fish.swim_blend.get(), fish.swim_phase, fish.swim_phase};
    for (const c_resource_mesh_part& part : species.mesh->parts)
    {
        if (part.geometry.empty())
            continue;
        ctx.queue.add_fish_mesh(&part.geometry, m, m, bounds, values);
        // An additive part is queued twice, in the plain fish list and again in the additive one.
        if (part.layer == render_kind_additive)
            ctx.queue.add_fish_additive_mesh(&part.geometry, m, m, bounds, values);
    }
}

void collect_wildlife(render_collect_context& ctx)
{
    c_wildlife_manager& wildlife = ctx.scene.wildlife;
    for (const vx_owned_ptr<c_scene_bird>& bird : wildlife.birds)
    {
        // The owning pointers may be empty, so each is tested before use.
        if (bird)
            collect_birds(ctx, *bird);
    }
    for (const vx_owned_ptr<c_fish>& fish : wildlife.fish)
    {
        if (fish)
            collect_fish(ctx, *fish);
    }
}

void collect_fish_schools(render_collect_context& ctx)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr || !assets->anim_fish_herring.is_loaded())
        return;
    const c_skinned_mesh_instance& herring = assets->anim_fish_herring;
    const c_skinned_mesh_instance::animation* clip =
        herring.animations().empty() ? nullptr : &herring.animations().at(0);
    render_scratch_bones& bones = ctx.bones;
    for (const fish_school& school : ctx.scene.fish_schools)
    {
        if (!transform_is_finite(school.transform))
            continue;
        const vx_vec3d at = school.transform.translation();
        std::fill(bones.pose.begin(), bones.pose.end(), vx_mat4());
        // The same clip and frame stand at both ends with a weight of 1, so this samples one frame
        // without a cross-fade. A failure skips this school only.
        if (clip != nullptr && !herring.blend_pose(clip, clip, 1.0f, school.frame, school.frame, bones.pose))
            continue;
        std::uint32_t count = 0;
        if (!skin_with_root_scale(herring, fish_school_root_scale, bones, count))
            continue;
        // A school keeps no history: its current transform is passed as the previous one too, and
        // the palette is the one just computed.
        skinned_mesh_submit(herring, ctx.frame.view_position, school.transform, school.transform,
                            around(at, 2.0), 0.98f, 0.0f,
                            std::span<const vx_mat4>(bones.skinning.data(), count), count, ctx.queue, 0,
                            wildlife_white, -1, 1.0f);
    }
}
