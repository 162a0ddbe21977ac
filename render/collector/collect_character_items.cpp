/*
 * Submits the things a character carries to the render queue, along with their lights and moving
 * parts. collect_character_items goes through slots 1 to 9 and sends the active one to held_item
 * and the rest to stowed_item, guided by the held state in the frame. Both build a current and a
 * previous transform from the character and a bone, so that motion between frames is known.
 * Whatever is in hand then passes through held_item_effects, and its transform is handed back as
 * the source of the hand light. character_hand_light_source gives that same transform without
 * drawing anything.
 */
#include "render/collector/collect_character_items.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_characters.h"
#include "render/collector/mesh_batch_submission.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;
constexpr render_rgba8 white = 0xFFFFFFFFu;

// Only the types treated specially in this code. The values are compared with the type stored in
// an inventory slot, so they must stay equal to the item table's numbering.
enum item_type : std::int32_t
{
    item_cable = 7,
    item_compass = 8,
    item_hose = 16,
    item_rope = 22,
    item_strobe = 23,
    item_strobe_infrared = 24,
    item_underwater_torch = 26,
    item_torch = 27,
    item_ore = 28,
    item_geiger = 30,
    item_pistol = 35,
    item_smg = 37,
    item_rifle = 39,
};

// Red goes in the lowest byte and alpha in the highest: r 255, g 200, b 100, a 255 packs to
// 0xFF64C8FF.
render_rgba8 packed(const vx_color& c)
{
    return c.r | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.a} << 24);
}

vx_mat4d widened(const vx_mat4& m)
{
    return vx_mat4d_from_mat4(m);
}

vx_mat4d translation(const vx_vec3& t)
{
    vx_mat4d m;
    m.set_translation(vx_vec3d_from_vec3(t));
    return m;
}

// Translation by t, then the Euler rotation (x, y, z).
vx_mat4d placed(const vx_vec3& t, const vx_vec3& angles)
{
    // A point is turned first and moved afterwards, so t is not affected by the angles.
    vx_mat4d m;
    m.set_rotation(vx_mat3_from_euler(angles.x, angles.y, angles.z));
    m.set_translation(vx_vec3d_from_vec3(t));
    return m;
}

// The mask keeps 15 bits whatever RAND_MAX is, so the result runs from 0 to 1 with both ends
// included. Each call advances the program-wide std::rand sequence.
float random_unit()
{
    return static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
}

// Null means there is no asset set at all. The handle pointed at can still be empty, so callers
// that go through the mesh's parts test both.
const render_mesh_batch_handle* asset_mesh(const render_collect_context& ctx,
                                           render_mesh_batch_handle c_game_render_assets::*member)
{
    return ctx.inputs.assets != nullptr ? &(ctx.inputs.assets->*member) : nullptr;
}

// A mesh of the asset set with opacity 1 and the given glow, late opaque list.
void submit_asset(render_collect_context& ctx, render_mesh_batch_handle c_game_render_assets::*member,
                  const vx_mat4d& current, const vx_mat4d& previous, float glow, render_rgba8 colour)
{
    if (const render_mesh_batch_handle* mesh = asset_mesh(ctx, member))
        render_mesh_batch_submit(*mesh, ctx.frame.view_position, current, previous, 1.0f, glow, ctx.queue,
                                 true, colour, false);
}

// An omni light at an item point; the fog terms fade in from 1 m to 50 m from the camera.
void add_item_light(render_collect_context& ctx, const vx_mat4d& current, const vx_mat4d& previous,
                    const vx_vec3& point, const vx_vec3& colour, float radius, bool flag, bool faded)
{
    const vx_vec3d p = current.transform_point(vx_vec3d_from_vec3(point));
    const vx_vec3d q = previous.transform_point(vx_vec3d_from_vec3(point));
    // The subtraction is done in doubles and only the length is narrowed, which keeps the distance
    // exact far from the world's origin. At 1 m or nearer the factor is 0, at 25.5 m it is 0.5,
    // and from 50 m on it is 1.
    const float d =
        faded
            ? inverse_lerp_clamped(static_cast<float>((p - ctx.inputs.camera_position).length()), 1.0f, 50.0f)
            : 1.0f;
    ctx.queue.add_omni_light(p, q, colour, radius, flag, d * ctx.queue.scene_values.fog_density,
                             d * ctx.queue.scene_values.light_scattering, false);
}

// A strobe that is on: a light for flash counter values 0 to 9 (the infrared one only seen with
// night vision).
void strobe_light(render_collect_context& ctx, const character_item_frame& f, const c_inventory_slot& slot,
                  const vx_mat4d& current, const vx_mat4d& previous, const vx_vec3& point)
{
    if (!slot.is_active || (slot.item == item_strobe_infrared && !ctx.flags.night_vision()))
        return;
    // The level scales brightness and reach together: 0.5 gives the colour (12, 11, 8) and a
    // radius of 15. At level 0 no light is added.
    const float s = character_strobe_level(character_flash_counter(f.record));
    if (s > 0.0f)
        add_item_light(ctx, current, previous, point, vx_vec3(24.0f, 22.0f, 16.0f) * s, 30.0f * s, true,
                       true);
}

void compass_needle(render_collect_context& ctx, const vx_mat4d& current, const vx_mat4d& previous)
{
    // The heading is the item's x axis flattened onto the ground and measured against world -z.
    // Turning the needle by it inside the item's space makes it react to how the item is held.
    const vx_vec3d x = current.column3(0);
    vx_vec2 flat(static_cast<float>(x.x), static_cast<float>(x.z));
    flat.normalise();
    const float angle = vx_vec2_signed_angle(vx_vec2(0.0f, -1.0f), flat);
    // The needle's present angle is used for the previous transform too, so only the movement of
    // the item itself counts as motion.
    const vx_mat4d local = placed({-0.0915f, -0.0074f, -0.055f}, {pi / 2.0f, 0.0f, angle});
    submit_asset(ctx, &c_game_render_assets::mesh_compass_needle, vx_mat4d::product(current, local),
                 vx_mat4d::product(previous, local), 1.0f, white);
}

void geiger_counter(render_collect_context& ctx, const c_inventory_slot& slot, const vx_mat4d& current,
                    const vx_mat4d& previous)
{
    // A counter that is off has level 0, whatever its slot holds.
    const std::int32_t level = slot.is_active ? std::clamp(slot.uses, 0, 5) : 0;
    float angle = 0.7f;
    if (slot.is_active)
    {
        // Level 5 puts the dial at -0.7, level 2 at 0.14 and level 0 at 0.7, which is also the
        // rest position when switched off. The random term then shakes it by up to 0.05 either
        // way.
        angle = std::lerp(-0.7f, 0.7f, static_cast<float>(5 - level) * 0.2f);
        if (ctx.inputs.foam_suppression == 0)
            angle += (random_unit() * 2.0f - 1.0f) * 0.05f;
    }
    const vx_mat4d dial = placed({0.0f, -0.009f, -0.049f}, {0.0f, angle, 0.0f});
    submit_asset(ctx, &c_game_render_assets::mesh_geiger_dial, vx_mat4d::product(current, dial),
                 vx_mat4d::product(previous, dial), 1.0f, white);
    const render_mesh_batch_handle* screen = asset_mesh(ctx, &c_game_render_assets::mesh_geiger_screen);
    if (!slot.is_active || screen == nullptr || !*screen)
        return;
    for (const c_resource_mesh_part& part : (*screen)->parts)
    {
        // Twelve indices are shown per level, so level 3 draws the first 36 of the part, capped at
        // what the part has.
        const std::uint32_t count = std::min(static_cast<std::uint32_t>(level) * 12u, part.index_count);
        // A count of 0 has to be skipped here: muzzle_flash passes 0 for parts it does want drawn,
        // so it would not mean an empty range.
        if (count == 0)
            continue;
        vx_aabbd box;
        vx_aabbd_transform_into(box, current, part.bounds);
        ctx.queue.add_additive_mesh(ctx.frame.view_position, &part.geometry, 0, count, current, previous, box,
                                    1.0f, white, 0.5f, false, false);
    }
}

// flash_length is in the units of kick_ticks, size scales both the flash mesh and its light, and
// muzzle is a point in the gun's own space.
struct gun_values
{
    float flash_length;
    float size;
    vx_vec3 muzzle;
};

void muzzle_flash(render_collect_context& ctx, const gun_values& gun, const vx_mat4d& current,
                  const vx_mat4d& previous)
{
    // The mesh is scaled, rolled about its y axis by a random angle, then turned a quarter about z
    // so that y lies along the gun's x axis. The roll makes the flash look different on each call.
    vx_mat4d spin;
    spin.set_rotation(vx_mat3_rotation_z(pi / 2.0f) * vx_mat3_rotation_y((random_unit() * 2.0f - 1.0f) * pi) *
                      vx_mat3_scale_uniform(gun.size));
    // One local matrix serves both frames; a second random roll for the previous one would show up
    // as false motion.
    const vx_mat4d local = vx_mat4d::product(translation(gun.muzzle), spin);
    const vx_mat4d flash = vx_mat4d::product(current, local);
    const vx_mat4d flash_prev = vx_mat4d::product(previous, local);
    const vx_vec3d at = current.translation();
    // A 1 m cube around the gun's origin, not its muzzle. The farthest muzzle point, the rifle's
    // at 0.47, still lies inside however the gun is turned.
    const vx_aabbd box{at - vx_vec3d(0.5, 0.5, 0.5), at + vx_vec3d(0.5, 0.5, 0.5)};
    const render_mesh_batch_handle* mesh = asset_mesh(ctx, &c_game_render_assets::mesh_fx_muzzle_flash);
    if (mesh != nullptr && *mesh)
    {
        for (const c_resource_mesh_part& part : (*mesh)->parts)
            ctx.queue.add_additive_mesh(ctx.frame.view_position, &part.geometry, 0, 0, flash, flash_prev, box,
                                        0.0f, 0xFF64C8FFu, 1.0f, false, true);
    }
    // Added even when there is no flash mesh. For the rifle, size 0.6 gives the colour (7.2, 6.6,
    // 4.8) and a radius of 1.2.
    add_item_light(ctx, current, previous, gun.muzzle, vx_vec3(24.0f, 22.0f, 16.0f) * gun.size * 0.5f,
                   gun.size * 2.0f, false, true);
}

void firearm(render_collect_context& ctx, const character_item_frame& f, const c_inventory_slot& slot,
             const vx_mat4d& current, const vx_mat4d& previous)
{
    // Anything that is neither pistol nor submachine gun gets the rifle's values, so a new gun
    // type routed here needs its own case.
    const gun_values gun = slot.item == item_pistol ? gun_values{6.0f, 0.4f, {-0.24f, 0.02f, -0.055f}}
                           : slot.item == item_smg  ? gun_values{3.0f, 0.3f, {-0.35f, 0.0f, 0.0f}}
                                                    : gun_values{7.0f, 0.6f, {-0.47f, 0.0f, 0.0f}};
    const float timer = static_cast<float>(f.body.kick_ticks);
    // This is large when kick_ticks is small: at 0 ticks it equals flash_length, and no flash is
    // drawn.
    const float a = std::clamp(gun.flash_length - timer, 0.0f, gun.flash_length);
    if (slot.item == item_pistol)
    {
        // The slide moves along the gun's x axis only, by an amount that depends on the kick and
        // on whether uses is at least 1.
        const vx_mat4d slide = translation({pistol_slide_offset(timer, slot.uses >= 1), 0.0f, 0.0f});
        submit_asset(ctx, &c_game_render_assets::mesh_pistol_slide, vx_mat4d::product(current, slide),
                     vx_mat4d::product(previous, slide), 1.0f, white);
    }
    // In whole ticks the flash shows from 5 up for the pistol, from 2 for the submachine gun and
    // from 6 for the rifle.
    if (a < 1.6f)
        muzzle_flash(ctx, gun, current, previous);
}

// The lights and moving parts of the item in hand.
void held_item_effects(render_collect_context& ctx, const character_item_frame& f,
                       const c_inventory_slot& slot, const vx_mat4d& current, const vx_mat4d& previous)
{
    switch (slot.item)
    {
    case item_compass:
        compass_needle(ctx, current, previous);
        break;
    case item_strobe:
    case item_strobe_infrared:
        strobe_light(ctx, f, slot, current, previous, {-0.1f, -0.015f, 0.04f});
        break;
    case item_underwater_torch:
    case item_torch:
        // These small lights do not fade with distance, so their fog terms have full strength even
        // close to the camera.
        if (slot.is_active)
            add_item_light(ctx, current, previous,
                           slot.item == item_torch ? vx_vec3(-0.325f, -0.015f, -0.06f)
                                                   : vx_vec3(-0.49f, -0.015f, -0.08f),
                           {0.1f, 0.15f, 1.0f}, 0.5f, true, false);
        break;
    case item_geiger:
        geiger_counter(ctx, slot, current, previous);
        break;
    case item_pistol:
    case item_smg:
    case item_rifle:
        firearm(ctx, f, slot, current, previous);
        break;
    default:
        break;
    }
}

// The held item relative to the hand: its hand offset (male or female), then its hand angles; an
// ingot (ore item of kinds 6 to 10) sits 0.045 further along x.
vx_mat4d held_item_local(const character_item_frame& f, const c_inventory_slot& slot,
                         const inventory_item_info& info)
{
    // Used by both held_item and character_hand_light_source, so an offset changed here moves the
    // drawn item and the light source together.
    vx_vec3 offset = f.look.is_male ? info.model_offset : info.model_offset_alt;
    if (slot.item == item_ore && slot.uses >= 6 && slot.uses <= 10)
        offset.x += 0.045f;
    return placed(offset, info.model_rotation);
}

// The item in hand; gives its transform.
vx_mat4d held_item(render_collect_context& ctx, const character_item_frame& f, const c_inventory_slot& slot,
                   const inventory_item_info& info)
{
    const vx_mat4d local = held_item_local(f, slot, info);
    // The hand has its own matrix for each frame, so a swing of the arm counts as motion. The
    // item's place in the hand is the same in both.
    const vx_mat4d current = vx_mat4d::product(vx_mat4d::product(f.transform, widened(f.right_hand)), local);
    const vx_mat4d previous =
        vx_mat4d::product(vx_mat4d::product(f.transform_prev, widened(f.right_hand_prev)), local);
    if (ctx.inputs.assets != nullptr)
    {
        // The mesh depends on uses as well as on the type, so one type can have several looks.
        if (const c_game_render_assets::mesh_slot* mesh =
                asset_item_held_mesh(*ctx.inputs.assets, {slot.item, slot.uses}))
            render_mesh_batch_submit(*mesh, ctx.frame.view_position, current, previous, 1.0f, 0.0f, ctx.queue,
                                     true, packed(slot.color), false);
    }
    // Runs whether or not a mesh was found, so lights do not depend on the item's model.
    held_item_effects(ctx, f, slot, current, previous);
    return current;
}

// An item carried on the body: large ones at the chest turned about z, small ones at the hips
// turned about y.
void stowed_item(render_collect_context& ctx, const character_item_frame& f, std::uint32_t n,
                 const c_inventory_slot& slot, const inventory_item_info& info)
{
    const character_slot_place& place = character_slot_placement(n);
    vx_mat4d local = translation(place.offset);
    vx_mat4 bone;
    if (info.category == item_category_large)
    {
        bone = f.chest;
        local.set_rotation(vx_mat3_rotation_z(place.angle));
    }
    else if (info.category == item_category_small)
    {
        bone = f.root;
        local.set_rotation(vx_mat3_rotation_y(place.angle));
    }
    else
    {
        // Items of other categories are not shown on the body at all.
        return;
    }
    // Unlike in held_item, the present bone pose serves both frames, so only the movement of the
    // whole character counts as motion for a stowed item.
    const vx_mat4d hung = vx_mat4d::product(widened(bone), local);
    const vx_mat4d current = vx_mat4d::product(f.transform, hung);
    const vx_mat4d previous = vx_mat4d::product(f.transform_prev, hung);
    if (ctx.inputs.assets != nullptr)
    {
        if (const c_game_render_assets::mesh_slot* mesh =
                asset_item_stowed_mesh(*ctx.inputs.assets, {slot.item, slot.uses}))
            render_mesh_batch_submit(*mesh, ctx.frame.view_position, current, previous, 1.0f, 0.0f, ctx.queue,
                                     true, packed(slot.color), false);
    }
    // An active strobe goes on flashing when it is put away, from a different point than in the
    // hand.
    if (info.category == item_category_small &&
        (slot.item == item_strobe || slot.item == item_strobe_infrared))
        strobe_light(ctx, f, slot, current, previous, {0.0f, 0.0f, 0.04f});
}

} // namespace

held_item_state held_item_state_of(const c_object_record& record)
{
    const c_character_inventory& inventory = record.inventory_data;
    held_item_state held;
    held.active_index = inventory.get_active_index(false);
    const c_inventory_slot& slot = inventory.get_slot(held.active_index);
    held.type = slot.item;
    // A cable, hose or rope that is not active leaves the hands plain, as if nothing were held.
    const bool slack =
        (slot.item == item_cable || slot.item == item_hose || slot.item == item_rope) && !slot.is_active;
    held.plain_hands = held.active_index == 0 || slot.item == 0 || !inventory_item_is_valid(slot.item) ||
                       slot.is_surpressed || slack;
    // Only the type is cleared; active_index stays. In collect_character_items an item suppressed
    // in this way is therefore hung on the body like any other.
    if (held.plain_hands)
        held.type = 0;
    return held;
}

std::int32_t character_flash_counter(const c_object_record& record)
{
    // The remainder of a negative number is negative in C++, so 60 is added and the remainder
    // taken again: -1 gives 59, while 125 gives 5.
    return ((record.time_alive % 60) + 60) % 60;
}

vx_mat4d character_hand_light_source(const character_item_frame& f)
{
    const vx_mat4d hand = vx_mat4d::product(f.transform, widened(f.right_hand));
    // Outside 1 to 9 there is no slot that collect_character_items would draw in the hand, so the
    // bare hand is the source.
    if (f.held.plain_hands || f.held.active_index < 1 || f.held.active_index > 9)
        return hand;
    const c_inventory_slot& slot = f.record.inventory_data.get_slot(f.held.active_index);
    return vx_mat4d::product(hand, held_item_local(f, slot, inventory_item_get_definition(slot.item)));
}

vx_mat4d collect_character_items(render_collect_context& ctx, const character_item_frame& f)
{
    // Starts as the bare hand and is replaced only if an item is drawn in it.
    vx_mat4d light = vx_mat4d::product(f.transform, widened(f.right_hand));
    const c_character_inventory& inventory = f.record.inventory_data;
    // Slot 0 is left out, as an active index of 0 means plain hands.
    for (std::uint32_t n = 1; n <= 9; ++n)
    {
        const c_inventory_slot& slot = inventory.slots[n];
        if (slot.item == 0)
            continue;
        // Tested before the definition is looked up, so an unknown type never reaches the table.
        // The log is rate limited because this would repeat for each frame.
        if (!inventory_item_is_valid(slot.item))
        {
            (void)console_rate_limited_log().write("collector.character_item",
                                                   "collector: a carried item of type " +
                                                       std::to_string(slot.item) + " is not drawn");
            continue;
        }
        const inventory_item_info& info = inventory_item_get_definition(slot.item);
        if (n == f.held.active_index && !f.held.plain_hands)
            light = held_item(ctx, f, slot, info);
        else if (slot.item != item_ore)
            stowed_item(ctx, f, n, slot, info);
    }
    return light;
}
