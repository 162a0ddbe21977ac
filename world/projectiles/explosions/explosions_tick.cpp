/*
 * Drains the projectile store's impact queue once per tick and turns each record into its
 * consequences. A record is first validated and clamped; then, on the authority alone, the struck
 * object and the objects around it are resolved to targets that receive impulses and damage
 * events. Debris, sound requests, particles and lights follow on every side. Bomb fuses are
 * counted down before the queue, so a bomb chained by an explosion starts its countdown in the
 * next tick. The scratch lists in the context are shared by all records, and some are reset per
 * tick, others per explosion.
 */
#include "world/projectiles/explosions/explosions_tick.h"

#include "effects_audio/records/particle_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "world/environment/c_world_layers.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/explosions/explosion_kind_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace
{

// Sound ids of the bank's table.
constexpr std::int32_t explosion_sound_impact_small = 129;
constexpr std::int32_t explosion_sound_medium_close = 57;
constexpr std::int32_t explosion_sound_large_close = 63;

struct particle_indices
{
    std::uint32_t impact_smoke = particle_definition_index("vehicle_impact_smoke.xml");
    std::uint32_t impact_splash = particle_definition_index("vehicle_impact_splash.xml");
    std::uint32_t main = particle_definition_index("main_explosion.xml");
    std::uint32_t smoke = particle_definition_index("main_explosion_smoke.xml");
    std::uint32_t smoke_plume = particle_definition_index("main_explosion_smoke_plume.xml");
    std::uint32_t fire_plume = particle_definition_index("main_explosion_fire_plume.xml");
    std::uint32_t splash = particle_definition_index("main_explosion_splash.xml");
};

// The names are looked up once, when the first explosion shows its effects, and the indices are
// kept for the rest of the run. Definitions must therefore be available by then and keep their
// indices.
const particle_indices& explosion_particles()
{
    static const particle_indices indices;
    return indices;
}

float explosion_chance()
{
    return static_cast<float>(random_next() & 0x7fff) / 32767.0f;
}

// Subtracts in double and narrows only the difference. At a coordinate of 100,000 neighbouring
// floats are about 0.008 apart, so narrowing first would lose small offsets.
vx_vec3 explosion_relative(const vx_vec3d& from, const vx_vec3d& to)
{
    return {static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y),
            static_cast<float>(to.z - from.z)};
}

// Unit vector from a to b; zero when they meet.
vx_vec3 explosion_unit_from(const vx_vec3d& a, const vx_vec3d& b)
{
    const vx_vec3 d = explosion_relative(a, b);
    const float length = d.length();
    // The negated test catches NaN along with 0. Callers need no check of their own: a zero
    // direction gives a zero impulse, which explosion_push skips, while the damage is still sent.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {};
    return d * (1.0f / length);
}

// Every impulse in this code goes through here, which keeps the promise of
// explosion_world::apply_impulse that only finite values arrive. A target without a body is passed
// over.
void explosion_push(explosion_world& world, vx_physics_scene_object* object, const vx_vec3& impulse,
                    const vx_vec3& point)
{
    if (object == nullptr || !vx_vec3_is_finite(impulse) || !vx_vec3_is_finite(point))
        return;
    if (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f)
        return;
    world.apply_impulse(object, impulse, point);
}

// The fish's own axes applied to a world vector.
vx_vec3 in_fish_axes(const explosion_target& fish, const vx_vec3& v)
{
    return {fish.fish_axes_x.dot(v), fish.fish_axes_y.dot(v), fish.fish_axes_z.dot(v)};
}

bool damage_switch(const explosion_target& target, const explosion_damage_switches& switches)
{
    return target.player ? switches.player_damage : switches.npc_damage;
}

void direct_hit_vehicle(const explosion_record& record, const explosion_target& target, bool component,
                        explosions_context& context)
{
    explosion_world& world = *context.world;
    const float m = record.magnitude;
    if (record.kind == 3)
        return;
    // The push comes before the damage switch is read, so a direct hit moves a vehicle even with
    // vehicle damage off or an invulnerable target. radial_vehicle tests the switch first and then
    // does neither.
    explosion_push(world, target.body, record.direction * (m * 100000.0f),
                   explosion_relative(target.body_position, record.position));
    if (!context.switches.vehicle_damage || target.invulnerable)
        return;
    const float strength = record.kind <= 5 ? 2500.0f * m : 5000.0f * m;
    // Weak hits send no contact, and a component reacts slightly sooner than a body. Kind 4 with
    // magnitude 0.055 has strength 137.5, enough for a component but not for a body.
    if (strength < (component ? 130.0f : 140.0f))
        return;
    explosion_vehicle_contact contact;
    contact.mode = component ? 1 : 0;
    contact.vehicle_id = target.id;
    contact.body_index = target.body_index;
    // The radius stops growing at strength 8000: magnitude 1 of kind 6 or above gives 2.5, and
    // from magnitude 1.6 on it stays 4.
    contact.radius = std::min(strength / 2000.0f, 4.0f);
    contact.point = target.local_point;
    contact.second_point = component ? target.component_local_point : vx_vec3{};
    contact.strength = strength;
    // The random draw is last in the chain, so only a mode 4 hit on a vehicle body consumes one.
    // The kind must already be inside the table, as the index is not checked here.
    contact.fire =
        !component && record.mode == 4 && explosion_chance() <= explosion_kind_table[record.kind].fire_chance;
    world.send_vehicle_contact(contact);
}

void direct_hit_fish(const explosion_record& record, const explosion_target& fish, explosion_world& world)
{
    const float m = record.magnitude;
    const vx_vec3 n = explosion_unit_from(record.position, fish.body_position);
    explosion_push(world, fish.body, n * (2500.0f * m), fish.local_point);
    const float amount = 250.0f * m;
    // Kinds above 6 destroy the fish at any strength and kind 3 at none. The others need more than
    // 50 damage, which is a magnitude above 0.2.
    const bool destroy = record.kind != 3 && (record.kind > 6 || amount > 50.0f);
    world.send_damage_fish(fish.id, amount, destroy, fish.local_point, n * -1.0f);
}

} // namespace

// One generator state for all debris, separate from random_next(), so the directions depend only
// on this value and the number of pieces drawn since. The reference lets a caller read or set it.
std::uint32_t& explosion_debris_state()
{
    static std::uint32_t state = 1;
    return state;
}

// Draws a random direction that leans towards the spray direction: with a spray of (0, 1, 0), y
// ranges from -0.5 to 1.5 before normalising, while x and z stay within -1 to 1. Each call
// advances the shared state by exactly three steps.
vx_vec3 explosion_debris_direction(const vx_vec3& spray_direction)
{
    std::uint32_t& state = explosion_debris_state();
    float draws[3];
    for (float& draw : draws)
    {
        // Unsigned arithmetic wraps, which the generator relies on. From state 1 the next state is
        // 1103527590, whose upper bits give 16838 and a draw of about 0.514.
        state = state * 1103515245u + 12345u;
        draw = static_cast<float>((state >> 16) & 0x7fff) / 32767.0f;
    }
    // The draws are used in reverse, the first for z and the last for x. Another order would give
    // different directions from the same state.
    vx_vec3 d{2.0f * draws[2] - 1.0f, 2.0f * draws[1] - 1.0f, 2.0f * draws[0] - 1.0f};
    d = d + spray_direction * 0.5f;
    // Random part and spray can cancel out exactly; a fixed axis then stands in, as a zero vector
    // cannot be normalised.
    if (d.length_squared() == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    d.normalise();
    return d;
}

// Keeps at most one chained entry per bomb by updating an existing fuse. The delay can only
// shrink: 100 ticks become 5, but 3 stay 3, so repeated explosions cannot postpone a detonation.
void bomb_fuse_chain(vx_ring_array<bomb_fuse>& fuses, std::uint32_t object_id)
{
    for (bomb_fuse& fuse : fuses)
    {
        if (fuse.object_id == object_id)
        {
            fuse.value = bomb_fuse_chain_value;
            fuse.ticks_left = std::min(fuse.ticks_left, bomb_fuse_chain_ticks);
            return;
        }
    }
    fuses.push_back({object_id, bomb_fuse_chain_ticks, bomb_fuse_chain_value});
}

void bomb_fuses_tick(vx_ring_array<bomb_fuse>& fuses, explosion_world& world)
{
    std::uint32_t i = 0;
    while (i < fuses.size())
    {
        bomb_fuse& fuse = fuses.at(i);
        // The count is tested before it is lowered, so a fuse set to 5 is counted down over five
        // calls and goes off in the sixth.
        if (fuse.ticks_left > 0)
        {
            --fuse.ticks_left;
            ++i;
            continue;
        }
        // Asked only at expiry, because the bomb may have been removed while its fuse ran. The
        // fuse is dropped whatever the answer.
        if (world.bomb_may_detonate(fuse.object_id))
            world.send_detonate_bomb(fuse.object_id, fuse.value);
        (void)fuses.erase_at(i);
    }
}

// Applies the record to the one object it struck, without any distance falloff. Nothing here
// checks the kind or magnitude, so the record must have passed usable() first. Records without a
// struck object, such as those of blast waves, end here at once.
void explosion_apply_direct_hit(const explosion_record& record, explosions_context& context)
{
    explosion_world& world = *context.world;
    explosion_target target;
    if (record.struck == nullptr || !world.resolve(record.struck, record.position, target))
        return;
    const float m = record.magnitude;
    const vx_vec3 at = explosion_relative(target.body_position, record.position);
    switch (target.kind)
    {
    case explosion_target_vehicle_body:
    case explosion_target_vehicle_component:
        direct_hit_vehicle(record, target, target.kind == explosion_target_vehicle_component, context);
        break;
    case explosion_target_character:
        // With the switch off the character is neither damaged nor pushed. The impulse is the
        // damage times 25: magnitude 1 gives 250 damage and an impulse of 6250.
        if (damage_switch(target, context.switches))
        {
            const vx_vec3 n = explosion_unit_from(record.position, target.body_position);
            explosion_push(world, target.body, n * (250.0f * m * 25.0f), at);
            world.send_damage_character(target.id, 250.0f * m, target.part_capsule,
                                        record.mode == 1 || record.mode == 2, target.local_point);
        }
        break;
    // No damage switch applies to animals and creatures. A hit on a body other than the main one
    // counts half, for the damage and for the impulse derived from it.
    case explosion_target_animal:
    case explosion_target_creature:
    {
        const float e = target.main_body ? 250.0f * m : 125.0f * m;
        const vx_vec3 n = explosion_unit_from(record.position, target.body_position);
        explosion_push(world, target.body, n * (e * 25.0f), at);
        world.send_damage_character(target.id, e, false, false, target.local_point);
        break;
    }
    case explosion_target_object:
        explosion_push(world, target.body, record.direction * (m * 100000.0f), at);
        if (target.live_bomb && context.fuses != nullptr)
            bomb_fuse_chain(*context.fuses, target.id);
        break;
    case explosion_target_fish:
        direct_hit_fish(record, target, world);
        break;
    default:
        break;
    }
}

namespace
{

// Falloff for a distance: t = 1 - d / R (clamped at 0 unless `unclamped`), s = (3 - 2t) t^2.
float falloff(float distance, float radius, bool unclamped)
{
    // A smooth curve from 1 at the centre to 0 at the radius: half the radius gives 0.5, a quarter
    // gives about 0.84. The clamp matters because an object can overlap the sphere while its body
    // position lies outside it.
    float t = 1.0f - distance / radius;
    if (!unclamped)
        t = std::max(0.0f, t);
    return (3.0f - 2.0f * t) * t * t;
}

void radial_vehicle(const explosion_record& record, const explosion_target& target,
                    explosions_context& context)
{
    explosion_world& world = *context.world;
    const float m = record.magnitude;
    if (!context.switches.vehicle_damage || target.invulnerable)
        return;
    vx_ring_array<std::uint32_t>& removed = context.scratch->removed_vehicles;
    // The list is tested first, so a vehicle with several overlapping bodies is marked for removal
    // once per tick and no longer scanned after that. The reach of 5 per unit of magnitude is
    // tighter than the 7.5 of the overlap search.
    if (record.kind >= 10 && !removed.contains(target.id) &&
        world.vehicle_engulfed(target.id, record.position, 5.0f * m))
    {
        removed.push_back(target.id);
        world.remove_vehicle(target.id);
    }
    explosion_vehicle_contact contact;
    contact.vehicle_id = target.id;
    contact.body_index = target.body_index;
    contact.point = target.local_point;
    // Damage to vehicles has no falloff: every overlapping body gets the full strength, wherever
    // it lies in the sphere.
    contact.strength = 5000.0f * m;
    contact.radius = std::min(5000.0f * m / 2000.0f, 4.0f);
    world.send_vehicle_contact(contact);
    const vx_vec3 n = explosion_unit_from(record.position, target.body_position);
    explosion_push(world, target.body, n * std::min(50000.0f * m, 30000.0f * target.mass),
                   explosion_relative(target.body_position, record.position));
}

// Scales push and damage by the distance to the target's body. With magnitude 1 the radius is 7.5,
// so a character at 3.75 has a factor of 0.5: 50 damage and an impulse of 25,000, unless 30,000
// times its mass is less.
void radial_target(const explosion_record& record, const explosion_target& target,
                   explosions_context& context)
{
    explosion_world& world = *context.world;
    const float m = record.magnitude;
    const float radius = 7.5f * m;
    const float h = 50000.0f * m;
    const float distance = static_cast<float>(target.body_position.distance(record.position));
    const float s = falloff(distance, radius, false);
    const vx_vec3 n = explosion_unit_from(record.position, target.body_position);
    const vx_vec3 at = explosion_relative(target.body_position, record.position);
    switch (target.kind)
    {
    case explosion_target_vehicle_body:
        radial_vehicle(record, target, context);
        break;
    case explosion_target_character:
        // Several overlapping objects can resolve to the same character, so its id is remembered
        // and only the first counts. The list is emptied per explosion, so a second explosion in
        // the same tick hurts it again.
        if (context.scratch->characters_seen.contains(target.id))
            break;
        context.scratch->characters_seen.push_back(target.id);
        if (damage_switch(target, context.switches))
        {
            explosion_push(world, target.body, n * std::min(s * h, 30000.0f * target.mass), at);
            world.send_damage_character(target.id, s * 100.0f * m, false, true, {});
        }
        break;
    case explosion_target_object:
        explosion_push(world, target.body, n * std::min(s * h, 30000.0f * target.mass), at);
        if (target.live_bomb && context.fuses != nullptr)
            bomb_fuse_chain(*context.fuses, target.id);
        break;
    case explosion_target_animal:
    case explosion_target_creature:
    {
        const float damage = (target.main_body ? 1.0f : 0.5f) * s * 100.0f * m;
        explosion_push(world, target.body, n * std::min(s * h, 30000.0f * target.mass), at);
        world.send_damage_character(target.id, damage, false, false, {});
        break;
    }
    case explosion_target_fish:
    {
        const float fs = falloff(distance, radius, true);
        const float damage = fs * 100.0f * m;
        // The impulse is turned into the fish's own axes to match local_point, which is given in
        // that frame, and is half of what other targets get.
        explosion_push(world, target.body,
                       in_fish_axes(target, n * (0.5f * std::min(fs * h, 30000.0f * target.mass))),
                       target.local_point);
        world.send_damage_fish(target.id, damage, damage > 50.0f, {}, {});
        break;
    }
    // Vehicle components arrive here and get nothing: in an area explosion only vehicle bodies
    // take contacts and pushes.
    default:
        break;
    }
}

} // namespace

void explosion_apply_radial(const explosion_record& record, explosions_context& context)
{
    if (record.kind >= explosion_kind_count || !explosion_kind_table[record.kind].area_effects)
        return;
    explosion_world& world = *context.world;
    explosions_scratch& scratch = *context.scratch;
    world.overlap_sphere(record.position, 7.5f * record.magnitude, scratch.overlaps);
    scratch.characters_seen.clear_keeping_storage();
    for (vx_physics_scene_object* object : scratch.overlaps)
    {
        explosion_target target;
        // The struck object has already taken the direct hit. The test compares this one object,
        // so other bodies of the same vehicle or character still take the area effect.
        if (object == nullptr || object == record.struck || !world.resolve(object, record.position, target))
            continue;
        radial_target(record, target, context);
    }
    scratch.overlaps.clear_keeping_storage();
}

namespace
{

// A kind outside the table, a magnitude not above 0 or not finite, or a position not finite drops
// the record; a magnitude above the maximum is clamped.
bool usable(explosion_record& record, explosions_context& context)
{
    const char* reason = nullptr;
    // The kind is checked before anything else uses the record, since later steps index
    // explosion_kind_table with it unchecked. The clamp below changes the queued record itself, so
    // every later step sees the limited magnitude.
    if (record.kind >= explosion_kind_count)
        reason = "kind outside 0..14";
    else if (!std::isfinite(record.magnitude) || !(record.magnitude > 0.0f))
        reason = "magnitude not above 0";
    else if (!std::isfinite(record.position.x) || !std::isfinite(record.position.y) ||
             !std::isfinite(record.position.z))
        reason = "position not finite";
    if (reason == nullptr)
    {
        record.magnitude = std::min(record.magnitude, explosion_magnitude_max);
        return true;
    }
    ++context.scratch->dropped_records;
    rate_limited_log_or_console(context.log)
        .write("explosions", std::string("explosion dropped: ") + reason + " (" +
                                 std::to_string(context.scratch->dropped_records) + " so far)");
    return false;
}

void throw_debris(const explosion_record& record, const vx_vec3d& effect, c_projectile_list& store)
{
    const explosion_kind_row& row = explosion_kind_table[record.kind];
    for (std::uint32_t i = 0; i < row.debris_count; ++i)
    {
        // Drawn before the spawn, whose result is ignored, so the debris state advances by the
        // same amount even if a piece cannot be spawned.
        const vx_vec3 d = explosion_debris_direction(record.normal);
        const vx_vec3 velocity = d * 800.0f;
        (void)projectile_list_spawn(store, row.debris_kind, 0, effect, {velocity.x, velocity.y, velocity.z},
                                    d);
    }
}

void throw_extras(const explosion_record& record, const vx_vec3d& effect, c_projectile_list& store)
{
    // The product is truncated and then kept within 5 to 20: magnitude 0.5 gives 5, 1.5 gives 7,
    // and 4 or more gives 20.
    const std::int32_t count = std::clamp(static_cast<std::int32_t>(5.0f * record.magnitude), 5, 20);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const vx_vec3 d = explosion_debris_direction(record.normal);
        const vx_vec3 velocity = d * 800.0f;
        (void)projectile_list_spawn(store, 1, 0, effect, {velocity.x, velocity.y, velocity.z}, d);
    }
}

// Kinds 0 to 2 make no sound, and kinds 9 and above pick one of three variants. Reach grows with
// the logarithm of the magnitude: at magnitude 1 it is about 347 for the small sound and 693 for
// the others. Requests past the event limit are dropped without a count.
void request_sound(const explosion_record& record, c_projectile_list& store)
{
    const float m = record.magnitude;
    positional_sound_event sound;
    sound.position = record.position;
    if (record.kind >= 3 && record.kind <= 8)
    {
        sound.sound_index = explosion_sound_impact_small;
        sound.reach = std::log(m + 1.0f) * 500.0f;
        sound.gain = 0.5f * m;
    }
    else if (record.kind >= 9)
    {
        const std::int32_t base =
            record.kind <= 12 ? explosion_sound_medium_close : explosion_sound_large_close;
        sound.sound_index = base + static_cast<std::int32_t>(random_next() % 3u);
        sound.reach = std::log(m + 1.0f) * 1000.0f;
        sound.gain = m;
    }
    else
    {
        return;
    }
    if (store.sound_events.size() < positional_sound_event_limit)
        store.sound_events.push_back(sound);
}

void show_effects(const explosion_record& record, const vx_vec3d& effect, bool underwater,
                  explosion_world& world)
{
    const particle_indices& p = explosion_particles();
    const float m = record.magnitude;
    // Under water the smoke or main emission is cut to a quarter while the splash keeps its full
    // amount. Kind 7 with magnitude 1 emits 1.5 of smoke and 6 of splash.
    const float x = underwater ? 0.25f : 1.0f;
    if (record.kind <= 9)
    {
        const bool small = record.kind <= 5;
        const vx_vec3 scale = small ? vx_vec3{0.05f, 0.05f, 0.05f} : vx_vec3{1.0f, 1.0f, 1.0f};
        const float amount = (small ? 2.0f : 6.0f) * m;
        world.emit(p.impact_smoke, effect, scale, amount * x);
        if (underwater)
            world.emit(p.impact_splash, effect, scale, amount);
        if (!small)
            world.add_light(effect, {24.0f, 22.0f, 16.0f}, 40.0f * m, 4);
        return;
    }
    const vx_vec3 scale{4.0f * m, 4.0f * m, m};
    world.emit(p.main, effect, scale, x * m);
    if (underwater)
    {
        world.emit(p.splash, effect, scale, m);
    }
    else
    {
        if (record.kind >= 13)
            world.emit(p.smoke, effect, scale, m);
        if (record.kind == 14)
        {
            world.emit(p.smoke_plume, effect, scale, m);
            world.emit(p.fire_plume, effect, scale, m);
        }
    }
    world.add_light(effect, {24.0f, 22.0f, 16.0f}, 200.0f * m, 8);
}

void explode(explosion_record& record, explosions_context& context)
{
    if (!usable(record, context))
        return;
    explosion_world& world = *context.world;
    const float m = record.magnitude;
    vx_vec3d effect = record.position;
    // Only the visible effect, the debris origin and the oil rig sphere use the shifted point, 0.2
    // back against the spray direction. Damage, sound and the water test keep the recorded
    // position.
    if (record.kind > 5)
    {
        effect.x -= 0.2 * record.normal.x;
        effect.y -= 0.2 * record.normal.y;
        effect.z -= 0.2 * record.normal.z;
    }
    if (context.layers != nullptr)
        context.layers->add_oil_rig_sphere(effect, 500.0f * m);
    if (context.authority)
    {
        // The direct hit comes first, and the area pass then leaves out the struck object. Both
        // send events to the peers, so running them on other sides too would apply the damage more
        // than once.
        explosion_apply_direct_hit(record, context);
        if (record.mode == 1 || record.mode == 2)
        {
            explosion_apply_radial(record, context);
            if (context.layers != nullptr &&
                context.layers->explosion_spheres.size() < explosion_sphere_limit)
                context.layers->explosion_spheres.push_back({record.position, (m + 2.0f) * 22.0f});
        }
        world.add_scare(record.position, 50.0f * m);
    }
    // Runs on every side, each drawing from its own explosion_debris_state. The pieces fly alike
    // only while those states match, so the number and order of draws must not depend on the
    // authority.
    if (record.mode == 2)
        throw_debris(record, effect, *context.store);
    if (record.kind == 14)
        throw_extras(record, effect, *context.store);
    const bool underwater = record.position.y < world.surface_height(record.position);
    request_sound(record, *context.store);
    show_effects(record, effect, underwater, world);
}

} // namespace

// Both lists cleared here cover one tick: vehicles already marked for removal are remembered
// across all its records, and the sound events must be read before the next call.
void explosions_tick(explosions_context& context)
{
    context.scratch->removed_vehicles.clear_keeping_storage();
    context.store->sound_events.clear_keeping_storage();
    if (context.authority && context.fuses != nullptr)
        bomb_fuses_tick(*context.fuses, *context.world);
    vx_ring_array<explosion_record>& queue = context.store->impact_queue;
    // Records are visited by reference, so nothing called from explode may append to this queue:
    // growth could move the record in use.
    for (explosion_record& record : queue)
        explode(record, context);
    // The storage stays: at most impact_queue_limit records, refilled every tick.
    queue.clear_keeping_storage();
}
