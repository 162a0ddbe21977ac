/*
 * Walks the scene's live character records and turns each one into render queue entries, in the
 * order placement, pose, worn parts, canopy, hands, items and lamp. A character_frame carries the
 * values of one visit from step to step, while the bone matrices go through scratch arrays in the
 * context that the next character overwrites. Last frame's transform, hand matrix and skinning
 * palette are kept on the character itself; they are read while drawing and replaced afterwards,
 * so that order must hold. Frames flagged frozen draw from this history but leave the transforms,
 * matrices and lamp state as they were.
 */
#include "render/collector/collect_characters.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/clock.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/gpu/vx_camera.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_character_items.h"
#include "render/collector/mesh_batch_submission.h"
#include "render/definitions/component_definition_drawing.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace
{

using character = c_scene_object_character;
// In radians, about 83.7 degrees. The lamp's camera, its bounds, its light volume and the light
// entry all take this one value, so they change together.
constexpr float lamp_angle = 1.4612058f;
constexpr float lamp_range = 150.0f;
// Records in another state are passed over by collect_characters, lamp included.
constexpr std::uint32_t live_state = 4;

// Named bones of the body (see the character's named_bones).
enum named_bone : std::uint32_t
{
    // These values are positions in named_bones, not bone numbers of the skeleton; named_index
    // makes that step. Renumbering one makes it pick another bone.
    bone_root = 0,
    bone_right_hand = 1,
    bone_head = 2,
    bone_chest = 3,
    bone_stomach = 4,
    bone_right_shoulder = 5,
    bone_right_elbow = 6,
    bone_right_hand_2 = 7,
    bone_right_fingers = 8,
    bone_right_fingers_2 = 9,
    bone_left_shoulder = 10,
    bone_left_elbow = 11,
    bone_left_hand = 12,
    bone_left_fingers = 13,
};

// The named bone's index when below the count, else -1.
std::int32_t named_index(const character& c, std::uint32_t which, std::uint32_t count)
{
    // A missing reference and an index past the count both end as -1, which callers take as "skip
    // this bone". Passing a count of 0 therefore rejects any bone.
    const character_bone_reference* ref = c.named_bones[which];
    if (ref == nullptr || ref->bone_index >= count)
        return -1;
    return static_cast<std::int32_t>(ref->bone_index);
}

// The matrix's rotation times r, its translation kept.
vx_mat4 rotated(const vx_mat4& m, const vx_mat3& r)
{
    vx_mat4 out;
    // With r on the right it turns about the bone's own axes, before the matrix's rotation; the
    // joint stays where it was because the translation is copied.
    out.set_rotation(m.to_mat3() * r);
    out.set_translation(m.translation());
    return out;
}

// The fire of a burning character: nodes of the world layers, flames through the node's effect.
class collector_fire final : public character::fire_services
{
public:
    explicit collector_fire(c_world_layers& layers) : m_layers(layers) {}
    vx_shared_ptr<world_fire_node> add_fire(float size) override
    {
        vx_shared_ptr<world_fire_node> node = m_layers.add_fire(size);
        // The layers may give no node; the null then goes back to the caller unchanged. A node
        // that exists gets its size as its intensity as well.
        if (node.get() != nullptr)
            node->intensity = size;
        return node;
    }
    void emit(world_fire_node& node, const vx_vec3d& position) override
    {
        node.fire_effect.emit(position, vx_vec3(), 2.0f, 0.2f, 0.0f, false);
    }

private:
    // Borrowed: the adapter lives on the stack of write_back_pose for a single update_body_fire
    // call.
    c_world_layers& m_layers;
};

// The working values of one visited character.
struct character_frame
{
    c_object_record& record;
    character& body;
    const c_character_visual_data& look;
    std::uint32_t index = 0;
    // Taken from drawing_flags[0] before this visit overwrites it. When false there is no usable
    // history, so this frame's values stand in for last frame's and the character shows no motion.
    bool drawn_before = false;
    vx_mat4d transform{};
    vx_mat4d transform_prev{};
    vx_aabbd bounds{};
    // -1 means that no bone is shrunk; the scale beside it then stays 0.
    std::int32_t hidden_bone = -1;
    float hidden_scale = 0.0f;
    bool posed = false;
    // Stays 0 until pose_body succeeds, so bone_world gives identity matrices before that.
    std::uint32_t bone_count = 0;
    // A view of the body's skinning_previous, not a copy. collect_one may refill that array only
    // after the parts have been submitted.
    std::span<const vx_mat4> palette_prev{};
    vx_mat4d hand_light{};
};

// An active strike between two flashes does not count; render mode 3 follows this value from frame
// to frame.
bool lightning_bolt_visible(const c_scene& scene)
{
    return scene.lightning.is_active() && scene.lightning.is_flashing();
}

// ---- visibility and placement

character_visibility visibility_of(const character& c)
{
    // The carrier is tested here so that the next statement can read it without a null check of
    // its own.
    const bool carried = c.attach_mode == e_character_attach_mode::attach_carried && c.carrier != nullptr;
    return {c.kind() == 0, c.is_local_player != 0, carried && c.carrier->is_local_player != 0,
            c.visual_data != nullptr};
}

// Transform, previous transform, bounds and hidden head of a drawn character, and its name plate.
void place_character(render_collect_context& ctx, character_frame& f)
{
    character& c = f.body;
    const bool local = c.is_local_player != 0;
    const bool first_person = local && c.eye_from_head != 0;
    const bool own = ctx.flags.own_character();
    // Holds for the local player seen from the eyes, unless the view asks for the own character or
    // the animation is frozen. Both switches of get_world_transform get the same answer.
    const bool option = first_person && !own && c.animation_frozen == 0;
    f.transform = c.get_world_transform(option, option);
    // In a seat the transform is used without the eye offset.
    if (first_person && c.seat == nullptr)
        f.transform.set_translation(f.transform.translation() + vx_vec3d_from_vec3(c.eye_offset));
    // A character that was not drawn last frame starts its history here. The next statement does
    // not rely on this store, so a frozen frame also gets equal transforms.
    if (!f.drawn_before && !ctx.flags.frozen())
        c.transform_previous = f.transform;
    f.transform_prev = f.drawn_before ? c.transform_previous : f.transform;
    const vx_vec3d at = c.position();
    // A fixed box reaching 2 units each way around the character's position, not around the drawn
    // transform and not fitted to the pose.
    f.bounds = {at - vx_vec3d(2.0, 2.0, 2.0), at + vx_vec3d(2.0, 2.0, 2.0)};
    // In the eye view the head bone is shrunk to a quarter so that it does not fill the picture.
    // With the own-character flag the head keeps its size, and a body without a head bone hides
    // nothing.
    if (local && c.eye_from_head != 0 && !own)
    {
        f.hidden_bone = named_index(c, bone_head, c.part_meshes[character::part_body].bone_count());
        f.hidden_scale = f.hidden_bone >= 0 ? 0.25f : 0.0f;
    }
    // Queued before the pose is known, so a player whose body has no pose yet still gets a name
    // plate.
    if (c.kind() == 0)
        ctx.queue.add_name_plate(f.record.char_network_peer_id, f.transform.translation(),
                                 f.transform_prev.translation(), f.record.talking_state != 0);
}

// ---- the pose

void pose_animation(const character_frame& f, std::span<vx_mat4> pose, std::uint32_t count)
{
    const c_skinned_mesh_instance& mesh = f.body.part_meshes[character::part_body].instance;
    const c_animation_controller& state = f.body.animation_controller;
    // A negative clip index means no clip and becomes null, which also keeps it from turning into
    // a huge unsigned index.
    const auto clip = [&](std::int32_t index)
    { return index >= 0 ? mesh.animation_at(static_cast<std::uint32_t>(index)) : nullptr; };
    // Weight 1 replaces the controller's factor on the first drawn frame, and again below when the
    // factor is not finite, since a NaN would spread through the whole pose.
    const float weight = f.drawn_before ? state.blend_factor() : 1.0f;
    (void)mesh.blend_pose(clip(state.current_animation()), clip(state.target_animation()),
                          std::isfinite(weight) ? weight : 1.0f, state.current_time(), state.target_time(),
                          pose.first(count));
    const auto& bones = mesh.bones();
    // These finger bones go back to their bind after the blend, so whatever the clips did to them
    // is dropped.
    for (const std::uint32_t finger : {bone_right_fingers, bone_right_fingers_2, bone_left_fingers})
    {
        const std::int32_t b = named_index(f.body, finger, count);
        if (b >= 0)
            pose[static_cast<std::uint32_t>(b)] = bones.at(static_cast<std::uint32_t>(b)).bind;
    }
}

// Stomach, chest and head bend by the upper-body, neck and head rotations of the look.
void apply_look(const character_frame& f, std::span<vx_mat4> pose, std::uint32_t count, bool own)
{
    vx_mat3 upper;
    vx_mat3 neck;
    vx_mat3 head;
    f.body.get_spine_rotations(upper, neck, head, own);
    // The pose is relative to the parent bone, so a bend of the stomach carries the chest and head
    // along, and the chest's bend carries the head. A body lacking one of the bones simply goes
    // without that bend.
    const std::array<std::pair<std::uint32_t, const vx_mat3*>, 3> bends{
        {{bone_stomach, &upper}, {bone_chest, &neck}, {bone_head, &head}}};
    for (const auto& [which, rotation] : bends)
    {
        const std::int32_t b = named_index(f.body, which, count);
        if (b >= 0)
            pose[static_cast<std::uint32_t>(b)] = rotated(pose[static_cast<std::uint32_t>(b)], *rotation);
    }
}

// The arms take their hold targets, blended in while the hold blend is below 1.
void apply_hold(const character_frame& f, std::span<vx_mat4> pose, std::uint32_t count,
                const inventory_item_info* item)
{
    const character& c = f.body;
    const float w = c.item_hold_blend.get();
    // Written as a negated test so that a NaN blend also leaves the arms to the animation.
    if (!(w > 0.0f))
        return;
    // Below full blend only the rotation moves towards the target and the bone keeps its animated
    // translation; from 1 on the target is taken whole, translation included. The extra turn comes
    // after the blend and is not weighted by it: at w = 0.25 the hand has a quarter of the way to
    // its target but the full turn.
    const auto take = [&](std::uint32_t which, const vx_mat4& target, const vx_mat3* turn)
    {
        const std::int32_t b = named_index(c, which, count);
        if (b < 0)
            return;
        vx_mat4& m = pose[static_cast<std::uint32_t>(b)];
        vx_mat4 out = target;
        if (w < 1.0f)
        {
            mat4_rotation_slerp(out, m, target, w);
            out.set_translation(m.translation());
        }
        m = turn != nullptr ? rotated(out, *turn) : out;
    };
    const vx_vec3 hold = c.kick_offset;
    // Without an item row the grip is zero, and the hand turns by kick_offset alone.
    const vx_vec3 grip = item != nullptr ? item->hand_rotation : vx_vec3();
    const vx_vec3 right = hold + grip;
    const vx_mat3 right_turn = vx_mat3_from_euler(right.x, right.y, right.z);
    take(bone_right_shoulder, c.arm_right.joint_matrices[0], nullptr);
    take(bone_right_elbow, c.arm_right.joint_matrices[1], nullptr);
    take(bone_right_hand_2, c.arm_right.joint_matrices[2], &right_turn);
    // For a one-handed hold the left arm keeps its animated pose.
    if (c.two_handed == 0)
        return;
    const vx_vec3 left_grip = item != nullptr ? item->second_hand_rotation : vx_vec3();
    // The right hand's angles are mirrored for the left: x and z are added, y is subtracted. With
    // grip.y = 0.2, hold.y = 0.1 and left_grip.y = 0, the right hand turns 0.3 about y and the
    // left -0.3.
    const vx_mat3 left_turn = vx_mat3_from_euler(left_grip.x + grip.x + hold.x, left_grip.y - grip.y - hold.y,
                                                 left_grip.z + grip.z + hold.z);
    take(bone_left_shoulder, c.arm_left.joint_matrices[0], nullptr);
    take(bone_left_elbow, c.arm_left.joint_matrices[1], nullptr);
    take(bone_left_hand, c.arm_left.joint_matrices[2], &left_turn);
}

// A ragdoll bone's world transform: its body carried back from the capsule to the bone.
vx_mat4d ragdoll_bone_world(const character_ragdoll_bone& entry, const c_skinned_mesh_instance& mesh)
{
    // The body sits at bone times shape, so multiplying by the inverse of the shape gives the bone
    // back. The entry needs a body and a bone index inside the mesh; pose_ragdoll checks both
    // before calling.
    const vx_mat4d shape = mesh.bones().at(static_cast<std::uint32_t>(entry.bone)).shape_transform;
    return vx_mat4d::product(entry.body->transform, shape.inverse());
}

// Every bone at its bind; each ragdoll bone from its body, relative to its parent's (or the drawn
// transform). Records naming a bone past the count are skipped.
void pose_ragdoll(const character_frame& f, std::span<vx_mat4> pose, std::uint32_t count)
{
    const c_skinned_mesh_instance& mesh = f.body.part_meshes[character::part_body].instance;
    // Bones without a ragdoll entry keep this bind and so follow their parent rigidly.
    for (std::uint32_t i = 0; i < count; ++i)
        pose[i] = mesh.bones().at(i).bind;
    const auto usable = [&](const character_ragdoll_bone& e)
    { return e.body != nullptr && e.bone >= 0 && static_cast<std::uint32_t>(e.bone) < count; };
    for (const character_ragdoll_bone& entry : f.body.ragdoll_bones)
    {
        if (!usable(entry))
            continue;
        vx_mat4d parent = f.transform;
        // The parent is known only by its body, so the list is searched for the entry that owns it
        // and that entry's bone transform is used. If no usable entry owns it, the body's own
        // transform serves as parent.
        if (entry.parent_body != nullptr)
        {
            parent = entry.parent_body->transform;
            for (const character_ragdoll_bone& other : f.body.ragdoll_bones)
            {
                if (other.body == entry.parent_body && usable(other))
                    parent = ragdoll_bone_world(other, mesh);
            }
        }
        // The difference is formed in double precision and narrowed to float only afterwards, when
        // the large world coordinates have cancelled out. A result that is not finite leaves the
        // bone at its bind.
        const vx_mat4d local = vx_mat4d::product(parent.inverse(), ragdoll_bone_world(entry, mesh));
        if (transform_is_finite(local))
            pose[static_cast<std::uint32_t>(entry.bone)] = vx_mat4_from_mat4d(local);
    }
}

// The active slot's item row, or null (empty hands, or a type outside the table).
const inventory_item_info* active_item(const c_object_record& record)
{
    const c_inventory_slot& slot =
        record.inventory_data.get_slot(record.inventory_data.get_active_index(false));
    // The definition is looked up only after the type has passed the table check; apply_hold takes
    // null as "no grip rotation".
    return slot.item != 0 && inventory_item_is_valid(slot.item) ? &inventory_item_get_definition(slot.item)
                                                                : nullptr;
}

// Poses the body into the scratch arrays; false when it has no pose (not loaded, no clips, or more
// bones than the arrays hold).
bool pose_body(render_collect_context& ctx, character_frame& f)
{
    const c_character_part_mesh& part = f.body.part_meshes[character::part_body];
    const c_skinned_mesh_instance& mesh = part.instance;
    if (!part.is_loaded() || mesh.animations().empty() || mesh.bones().empty())
        return false;
    const std::uint32_t count = static_cast<std::uint32_t>(mesh.bones().size());
    // The scratch arrays have a fixed size, so a larger skeleton must be refused before the spans
    // below are cut to count.
    if (count > render_scratch_bones::bone_limit)
    {
        (void)console_rate_limited_log().write("collector.character_bones",
                                               "collector: a character body of " + std::to_string(count) +
                                                   " bones is not drawn (64 at most)");
        return false;
    }
    std::span<vx_mat4> pose(ctx.bones.pose);
    // A character with ragdoll bones is posed by physics alone: clips, look and arm hold are left
    // out. Otherwise look and hold must follow the animation, because they change the pose it has
    // just written.
    if (f.body.ragdoll_bones.empty())
    {
        pose_animation(f, pose, count);
        apply_look(f, pose, count, ctx.flags.own_character());
        apply_hold(f, pose, count, active_item(f.record));
    }
    else
    {
        pose_ragdoll(f, pose, count);
    }
    std::uint32_t posed = 0;
    if (!mesh.get_bone_matrices(pose.first(count), std::span<vx_mat4>(ctx.bones.skinning).first(count),
                                std::span<vx_mat4>(ctx.bones.bone_world).first(count), posed))
        return false;
    // Later steps read the scratch arrays up to this count, so it may not exceed the number of
    // matrices requested.
    f.bone_count = std::min(posed, count);
    return true;
}

// This frame's world matrix of a named bone (identity when the body lacks it).
vx_mat4 bone_world(const render_collect_context& ctx, const character_frame& f, std::uint32_t which)
{
    // Valid only between this character's pose_body and the next one, as the scratch array is
    // shared.
    const std::int32_t b = named_index(f.body, which, f.bone_count);
    return b >= 0 ? ctx.bones.bone_world[static_cast<std::uint32_t>(b)] : vx_mat4();
}

// The pose-derived matrices into the character, and the two body effects.
void write_back_pose(render_collect_context& ctx, character_frame& f)
{
    character& c = f.body;
    if (ctx.flags.frozen())
        return;
    // Without history, last frame's palette and right hand are set to this frame's, so the motion
    // between the two frames is zero.
    if (!f.drawn_before)
    {
        std::copy_n(ctx.bones.skinning.begin(), f.bone_count, c.skinning_previous.begin());
        c.attach_matrices[4] = bone_world(ctx, f, bone_right_hand);
    }
    // The character's own array has a fixed size that need not match the skeleton, hence the
    // clamp.
    const std::uint32_t kept = std::min<std::uint32_t>(f.bone_count, character::bone_matrix_count);
    std::copy_n(ctx.bones.bone_world.begin(), kept, c.bone_matrices.begin());
    // Entries 0 to 3 hold this frame's right hand, head, chest and right shoulder. Entry 4 is last
    // frame's right hand and stays untouched here after the first drawn frame, because the held
    // item still needs it.
    c.attach_matrices[0] = bone_world(ctx, f, bone_right_hand);
    c.attach_matrices[1] = bone_world(ctx, f, bone_head);
    c.attach_matrices[2] = bone_world(ctx, f, bone_chest);
    c.attach_matrices[3] = bone_world(ctx, f, bone_right_shoulder);
    // Both effects lie behind the frozen check, so a halted picture does not keep adding particles
    // or flames.
    c.emit_body_particles(ctx.scene.particles, f.record.char_render_mode == 2);
    collector_fire fire(ctx.scene.layers);
    c.update_body_fire(fire);
}

// ---- worn parts

void submit_part(render_collect_context& ctx, const character_frame& f, const character_draw_style& style,
                 std::uint32_t part)
{
    const c_character_part_mesh& mesh = f.body.part_meshes[part];
    // Parts that are not loaded are skipped here, so callers choose by the look alone.
    if (!mesh.is_loaded())
        return;
    // Worn parts have no pose of their own: they all use the body's skinning palette and bone
    // count, and shrink the same hidden bone.
    skinned_mesh_submit(mesh.instance, ctx.frame.view_position, f.transform, f.transform_prev, f.bounds,
                        style.opacity, 0.0f, f.palette_prev, f.bone_count, ctx.queue, style.entry_flag,
                        style.colour, f.hidden_bone, f.hidden_scale);
}

// The headwear part by the override hat: none (the hat), headset, pilot helmet, helicopter helmet.
void submit_headwear(render_collect_context& ctx, const character_frame& f, const character_draw_style& style)
{
    // At most one headwear part is submitted. Kinds 58 and 75 appear even when the look hides the
    // hat, and a kind not listed below shows nothing.
    const std::int32_t kind = f.look.hat_mesh_override;
    const bool hat = f.look.is_hat_visible();
    if (kind == 0 && hat)
        submit_part(ctx, f, style, character::part_hat);
    else if ((kind == 11 || kind == 24) && hat)
        submit_part(ctx, f, style, 1);
    else if ((kind == 12 || kind == 25) && hat)
        submit_part(ctx, f, style, 0);
    else if (kind == 58 || kind == 75)
        submit_part(ctx, f, style, 2);
}

// Submits the body and what it wears as the look selects it. A special outfit is added to body and
// jacket rather than replacing them, and the jacket may get a second, glowing entry at the end.
void submit_outfit(render_collect_context& ctx, const character_frame& f, const character_draw_style& style,
                   const character_collect_options& options)
{
    const c_character_visual_data& look = f.look;
    if (look.is_body_visible())
        submit_part(ctx, f, style, character::part_body);
    if (look.is_clothing_visible())
        submit_part(ctx, f, style, character::part_jacket);
    if (look.has_special_outfit())
    {
        submit_part(ctx, f, style, character::part_outfit);
        if (look.special_outfit_mesh == 11 || look.special_outfit_mesh == 12)
            submit_part(ctx, f, style, character::part_gas_mask);
    }
    submit_headwear(ctx, f, style);
    const std::array<std::pair<bool, std::uint32_t>, 6> faces{
        {{look.is_glasses_visible(), character::part_glasses},
         {look.is_mask_visible(), character::part_mask},
         {look.is_hair_visible(), character::part_hair},
         {look.is_eyebrows_visible(), character::part_eyebrows},
         {look.is_moustache_visible(), character::part_moustache},
         {look.is_beard_visible(), character::part_beard}}};
    for (const auto& [shown, part] : faces)
    {
        if (shown)
            submit_part(ctx, f, style, part);
    }
    const c_character_part_mesh& jacket = f.body.part_meshes[character::part_jacket];
    const std::int32_t kind = look.clothing_mesh;
    float glow = 0.0f;
    // Kinds 19 and 20 glow steadily. Kinds 5 and 13 pulse during Halloween, once in about 6.3
    // seconds: a sine of 1 gives 1, a sine of 0 gives 0.5 to the fourth power, or 0.0625, so the
    // light is dim for most of the cycle. The visit index shifts the phase, which keeps characters
    // from pulsing together.
    if (kind == 19 || kind == 20)
        glow = 0.5f;
    else if ((kind == 5 || kind == 13) && (options.seasonal_flags & seasonal_flag_halloween) != 0)
        glow = static_cast<float>(
            std::pow((std::sin(static_cast<double>(options.time_ms) * 0.001 + f.index) + 1.0) / 2.0, 4.0));
    if (jacket.is_loaded() && glow > 0.0f)
        skinned_mesh_submit_glow(jacket.instance, f.transform, f.transform_prev, style.opacity,
                                 f.palette_prev, f.bone_count, ctx.queue, glow, f.hidden_bone, f.hidden_scale,
                                 style.entry_flag, style.colour);
}

// The canopy, scaled about (0, 0.25, 0) by the record's factor.
void submit_canopy(render_collect_context& ctx, const character_frame& f, const character_draw_style& style)
{
    const c_object_record& r = f.record;
    const c_character_part_mesh& canopy = f.body.part_meshes[character::part_parachute];
    if (!(r.is_parachute_open && r.is_parachute_active) || !canopy.is_loaded())
        return;
    // A factor that is not finite counts as 0, and the rest is held within 0 to 1, so a bad record
    // cannot blow the canopy up.
    const double s = std::isfinite(r.parachute_factor) ? std::clamp(r.parachute_factor, 0.0f, 1.0f) : 0.0;
    vx_mat4d scale;
    scale.set_scale(s, s, s);
    // The translation holds the height 0.25 in place. At s = 0.5 it is 0.125: y = 0.25 maps to
    // 0.125 + 0.125 = 0.25, while y = 1.25 maps to 0.75. Last frame's transform takes the same
    // scale, so opening adds no motion of its own.
    scale.set_translation({0.0, 0.25 * (1.0 - s), 0.0});
    skinned_mesh_submit(canopy.instance, ctx.frame.view_position, vx_mat4d::product(f.transform, scale),
                        vx_mat4d::product(f.transform_prev, scale), f.bounds, style.opacity, 0.0f,
                        f.palette_prev, f.bone_count, ctx.queue, style.entry_flag, style.colour,
                        f.hidden_bone, f.hidden_scale);
}

// The hands of the active item (the plain ones for a slack cable, hose or rope or a hidden item).
void submit_hands(render_collect_context& ctx, const character_frame& f, const character_draw_style& style,
                  const held_item_state& held)
{
    const c_game_render_assets* assets = ctx.inputs.assets;
    if (assets == nullptr)
        return;
    // The type indexes the hand arrays directly. That is sound because plain_hands is set for a
    // type outside the table, which leads to entry 0.
    const std::size_t type = held.plain_hands ? 0 : static_cast<std::size_t>(held.type);
    const c_skinned_mesh_instance& hands =
        f.look.is_male ? assets->anims_hands_male[type] : assets->anims_hands_female[type];
    if (!hands.is_loaded())
        return;
    // The hands follow the body's palette but take the glove colour instead of the style's, and no
    // bone of theirs is shrunk.
    skinned_mesh_submit(
        hands, ctx.frame.view_position, f.transform, f.transform_prev, f.bounds, style.opacity, 0.0f,
        f.palette_prev, f.bone_count, ctx.queue, 1,
        character_glove_colour(f.look, f.body.part_meshes[character::part_jacket].is_loaded()), -1, 0.0f);
}

// ---- the lamp

void collect_lamp(render_collect_context& ctx, character_frame& f)
{
    character& c = f.body;
    const bool frozen = ctx.flags.frozen();
    const bool on =
        !ctx.inputs.editor_scene && f.record.is_flashlight && flash_pattern_on(c.lamp_blink_counter);
    // Clearing the flag makes the next lit frame count as a fresh start, also after the dark part
    // of a blink.
    if (!on)
    {
        if (!frozen)
            c.drawing_flags[1] = 0;
        return;
    }
    if (!frozen)
    {
        // The new transform must be pushed before the history is read below. If the lamp was dark
        // last frame, the older entry is overwritten with the new one, so the beam does not appear
        // to sweep in from where it last shone.
        c.push_transform_history();
        if (c.drawing_flags[1] == 0)
            c.view_history[1] = c.view_history[0];
    }
    vx_mat4d current;
    vx_mat4d previous;
    c.get_transform_history(current, previous);
    vx_camera_perspective camera;
    camera.field_of_view = lamp_angle;
    camera.near_plane = 0.1f;
    camera.far_plane = lamp_range;
    camera.transform = current;
    // The history is relative to the queue's origin. The camera gets the origin added back, while
    // the light's position and bounds stay relative.
    camera.transform.set_translation(current.translation() + ctx.queue.origin);
    camera.update(1.0f);
    const vx_vec3 direction = vx_vec3_from_vec3d(current.column3(2));
    vx_aabbd box;
    spot_cone_bounds(box, current.translation(), direction, lamp_range, lamp_angle);
    // The volume's half width at full range: the tangent of the angle is about 9.09, which times
    // 150 gives about 1363 units.
    const float spread = std::tan(lamp_angle) * lamp_range;
    vx_mat4 light_matrix;
    light_matrix.set_scale(spread, spread, lamp_range);
    const float k = ctx.frame.gain;
    const c_resource_handle* ies =
        ctx.inputs.assets != nullptr ? &ctx.inputs.assets->texture_ies_default : nullptr;
    ctx.queue.add_spot_light(current.translation(), direction, camera, current, previous, box, light_matrix,
                             vx_vec3(0.195f * k, 0.195f * k, 0.15f * k), lamp_range, lamp_angle, ies,
                             &c.render_target, c.is_local_player == 0);
    if (!frozen)
        c.drawing_flags[1] = 1;
}

// ---- one character

// The hand light follows the held item (or the hand).
void move_hand_light(character_frame& f)
{
    character& c = f.body;
    // The old transform has to move to entry 1 before entry 0 is replaced. Entry 2 is the new one
    // relative to the character's transform.
    c.view_transforms[1] = c.view_transforms[0];
    vx_mat4d turn;
    // A half turn about y: the light points opposite to the z axis of the item or hand it hangs
    // on.
    turn.set_rotation_y(-std::numbers::pi);
    c.view_transforms[0] = vx_mat4d::product(f.hand_light, turn);
    c.view_transforms[2] = vx_mat4d::product(c.transform.inverse(), c.view_transforms[0]);
    c.render_transform = c.view_transforms[0];
}

// Draws one visible character. Placement comes first because a ragdoll is posed against the drawn
// transform; without a pose nothing follows but the name plate already queued. A style that is not
// drawn skips the meshes but still finds the hand light's place, so the light keeps following.
void draw_character(render_collect_context& ctx, const character_collect_options& options, character_frame& f)
{
    place_character(ctx, f);
    f.posed = pose_body(ctx, f);
    if (f.posed)
    {
        write_back_pose(ctx, f);
        f.palette_prev = std::span<const vx_mat4>(f.body.skinning_previous).first(f.bone_count);
    }
    if (!f.posed)
        return;
    const character_draw_style style =
        character_draw_style_for(f.record.char_render_mode, lightning_bolt_visible(ctx.scene));
    const held_item_state held = held_item_state_of(f.record);
    // Last frame's right hand comes from entry 4 of attach_matrices, which collect_one replaces
    // only after drawing. On a first drawn frame this frame's hand is used for both.
    character_item_frame items{f.record,
                               f.body,
                               f.look,
                               f.transform,
                               f.transform_prev,
                               bone_world(ctx, f, bone_right_hand),
                               f.drawn_before ? f.body.attach_matrices[4]
                                              : bone_world(ctx, f, bone_right_hand),
                               bone_world(ctx, f, bone_chest),
                               bone_world(ctx, f, bone_root),
                               held};
    if (style.drawn)
    {
        submit_outfit(ctx, f, style, options);
        submit_canopy(ctx, f, style);
        submit_hands(ctx, f, style, held);
        f.hand_light = collect_character_items(ctx, items);
    }
    else
    {
        f.hand_light = character_hand_light_source(items);
    }
    if (!ctx.flags.frozen())
        move_hand_light(f);
}

void collect_one(render_collect_context& ctx, const character_collect_options& options,
                 c_object_record& record, character& body, std::uint32_t index)
{
    const bool drawn = character_is_drawn(ctx.flags, visibility_of(body));
    // A body without visual data of its own falls back to the look stored in the record.
    const c_character_visual_data& look =
        body.visual_data != nullptr ? *body.visual_data : record.visual_data;
    character_frame f{.record = record,
                      .body = body,
                      .look = look,
                      .index = index,
                      .drawn_before = body.drawing_flags[0] != 0};
    if (drawn)
        draw_character(ctx, options, f);
    // Runs for characters that are not drawn too: the local player's lamp still lights the scene
    // in the eye view.
    collect_lamp(ctx, f);
    // This frame becomes last frame only now that all readers of the old values are done. The
    // scratch palette still belongs to this character, since the next one has not been posed.
    if (drawn && !ctx.flags.frozen())
    {
        if (f.posed)
        {
            body.attach_matrices[4] = body.attach_matrices[0];
            std::copy_n(ctx.bones.skinning.begin(), f.bone_count, body.skinning_previous.begin());
        }
        body.transform_previous = f.transform;
    }
    body.drawing_flags[0] = drawn ? 1 : 0;
}

} // namespace

// In character view players are drawn, the local one included. Otherwise only others are drawn, in
// a world view, and one carried by the local player is left out unless the view is a character
// view. The own-character flag then removes all but the local player, who in that case may also be
// drawn before the look is set up.
bool character_is_drawn(const render_view_flags& flags, const character_visibility& c)
{
    bool drawn = false;
    if (flags.character_view() && c.player)
        drawn = true;
    else
        drawn = !c.local && flags.world() && !(c.carried_by_local && !flags.character_view());
    if (flags.own_character() && !c.local)
        drawn = false;
    if (!c.look_set_up && !(c.local && flags.own_character()))
        drawn = false;
    return drawn;
}

// Mode 2 gives a black entry with opacity 0 and flag 1; mode 3 looks the same while a bolt is
// visible and otherwise falls to the default style, as other modes do.
character_draw_style character_draw_style_for(std::int32_t mode, bool lightning_bolt_visible)
{
    if (mode == 1)
        return {true, 0.98f, 0, 0xFFFFFFFFu};
    if (mode == 2 || (mode == 3 && lightning_bolt_visible))
        return {true, 0.0f, 1, 0xFF000000u};
    return {};
}

// Starts from the skin colour, lets a special outfit replace it, and then lets a loaded jacket
// replace both. With outfit 9 and clothing 21 the result is (247, 247, 247) once the jacket is
// loaded and (3, 3, 3) before.
render_rgba8 character_glove_colour(const c_character_visual_data& look, bool jacket_loaded)
{
    // Red goes in the lowest byte and alpha is full: pack(51, 43, 39) gives 0xFF272B33.
    const auto pack = [](std::uint32_t r, std::uint32_t g, std::uint32_t b)
    { return r | (g << 8) | (b << 16) | 0xFF000000u; };
    const vx_color skin = look.color_skin;
    render_rgba8 colour =
        skin.r | (std::uint32_t{skin.g} << 8) | (std::uint32_t{skin.b} << 16) | (std::uint32_t{skin.a} << 24);
    switch (look.special_outfit_mesh)
    {
    case 2:
    case 5:
        colour = pack(0, 0, 0);
        break;
    case 3:
    case 6:
        colour = pack(7, 6, 4);
        break;
    case 9:
    case 10:
        colour = pack(3, 3, 3);
        break;
    case 11:
    case 12:
        colour = pack(51, 43, 39);
        break;
    case 1:
    case 4:
        colour = pack(23, 23, 23);
        break;
    default:
        break;
    }
    if (!jacket_loaded)
        return colour;
    switch (look.clothing_mesh)
    {
    case 19:
    case 20:
        return pack(0, 0, 0);
    case 21:
    case 22:
        return pack(247, 247, 247);
    case 17:
    case 18:
        return pack(159, 166, 122);
    default:
        return colour;
    }
}

// Slots count from 1, so slot 4 reads entry 3. Slots 2 and 3, 4 and 5, 6 and 7, 8 and 9 are
// mirrored pairs in which x and the last number change sign; keep both halves in step. A slot
// outside 1 to 9 gets the place of slot 1.
const character_slot_place& character_slot_placement(std::uint32_t slot)
{
    static const std::array<character_slot_place, 9> places{{{{0.0f, -0.1f, 0.15f}, 0.5f},
                                                             {{0.15f, 0.0f, -0.06f}, -1.0f},
                                                             {{-0.15f, 0.0f, -0.06f}, 1.0f},
                                                             {{0.15f, 0.0f, 0.04f}, -2.2f},
                                                             {{-0.15f, 0.0f, 0.04f}, 2.2f},
                                                             {{0.06f, 0.0f, -0.13f}, -0.3f},
                                                             {{-0.06f, 0.0f, -0.13f}, 0.3f},
                                                             {{0.06f, 0.0f, 0.11f}, -2.8f},
                                                             {{-0.06f, 0.0f, 0.11f}, 2.8f}}};
    return places[slot >= 1 && slot <= 9 ? slot - 1 : 0];
}

// One half sine over the first 10 ticks: 0 at counter 0, 1 at counter 5, and dark from 10 on. With
// a counter that runs to 59 this is one short flash in 60 ticks.
float character_strobe_level(std::int32_t counter)
{
    if (counter < 0 || counter >= 10)
        return 0.0f;
    return std::sin(static_cast<float>(counter) / 10.0f * std::numbers::pi_v<float>);
}

// As the kick falls from 6 to 0, b rises from 0 to 6. The square root puts the peak of 0.04 early,
// at b = 1.5 (kick 4.5), and the slide returns to about 0 at b = 6. Without ammunition b stops at
// 1.5, so the slide stays back at 0.04. A kick that is not finite counts as 0.
float pistol_slide_offset(float kick_ticks, bool has_ammunition)
{
    constexpr float w = 6.0f;
    const float timer = std::isfinite(kick_ticks) ? kick_ticks : 0.0f;
    const float a = std::clamp(w - timer, 0.0f, w);
    const float b = std::clamp(a, 0.0f, has_ammunition ? w : w / 4.0f);
    return std::sin(std::sqrt(b / w) * std::numbers::pi_v<float>) * 0.04f;
}

void collect_characters(render_collect_context& ctx)
{
    // The event flags and the clock are read once per call, so all characters of a frame share the
    // same time.
    collect_characters(ctx, {game_settings_seasonal_event_flags(), time_now_ms()});
}

void collect_characters(render_collect_context& ctx, const character_collect_options& options)
{
    std::uint32_t index = 0;
    for (c_object_record* record : ctx.scene.objects.live_records())
    {
        // The state is checked before the live object is touched; a record may also have no live
        // object, or one that is not a character, and is then skipped below.
        if (record == nullptr || !record->is_character() || record->state != live_state)
            continue;
        c_scene_object* live = record->live_object.get();
        character* body = live != nullptr ? live->as_character() : nullptr;
        if (body == nullptr)
            continue;
        // The index advances only for characters that are visited, drawn or not, so it shifts when
        // an earlier one leaves the list.
        collect_one(ctx, options, *record, *body, index++);
    }
}
