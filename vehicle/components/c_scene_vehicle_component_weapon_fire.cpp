// The weapon's tick: the gun's breech cycle, firing, heat and barrel; the feed pieces; the
// launcher; the charges; a store's cook-off; the weight of carried rounds. Rounds, cases, shots,
// explosions and impacts go to the world through the tick's projectile sink; the authority alone
// makes explosions, impacts, cook-off rounds, impulses and the events every peer receives, within
// the vehicle's event budget per tick.
#include "vehicle/components/c_scene_vehicle_component_weapon.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_projectile_sink.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

// Simulates one weapon component for one tick. frame_of gathers the tick_frame, a snapshot of
// placement and motion that simulate_tick passes to the step chosen by the weapon's kind. That
// step advances countdowns, updates outputs and may shoot or detonate; the authority's step and
// any running cook-off come after it. Breech, ammo and is_detonated state carry over between
// ticks, so a gun must shut, fire and open again before its next shot. Work refused by the
// vehicle's shared event budget leaves its state unchanged, so that it can be tried again later.
struct c_scene_vehicle_component_weapon::tick_frame
{
    // The component's world frame, its rotation and position.
    vx_mat4d frame;
    vx_mat3 rotation;
    vx_vec3d position;
    // Mirror signs s0, s1, s2.
    vx_vec3 signs{1.0f, 1.0f, 1.0f};
    // Set only when the component has a body; without one, shots inherit no motion from this
    // field.
    vx_vec3 body_velocity;
    vx_vec3d body_position;
    // The body's transform and velocity are finite: shots and impulses may leave.
    bool usable = false;
};

namespace
{

using weapon = c_scene_vehicle_component_weapon;

constexpr float pi = std::numbers::pi_v<float>;
// Passed as the owner of every projectile and impact made here, both to the local sink and in the
// events to peers.
constexpr std::uint16_t no_owner = 0xFFFF;
// Slot of the shot counters used by launchers; guns index the same counters by their weapon class.
constexpr std::size_t launcher_counter = 7;
// Kinds and variants of the impacts a detonation raises.
constexpr std::int32_t charge_impact_kind = 14;
constexpr std::int32_t charge_impact_variant = 1;
constexpr std::int32_t store_impact_kind = 12;
constexpr std::int32_t store_impact_variant = 2;
// Particle definitions: the smoke of an overheated barrel, the blast of a cannon.
constexpr std::int32_t smoke_particle = 4;
constexpr std::int32_t muzzle_blast_particle = 24;

rate_limited_log& weapon_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// A process with no peer list, such as a single-player one, counts as the authority, so code
// behind this test must still handle null peers.
bool is_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

// Tests every matrix element, so a single NaN or infinity in rotation or translation is enough to
// fail.
bool transform_finite(const vx_mat4d& transform)
{
    return std::all_of(std::begin(transform.m), std::end(transform.m),
                       [](double v) { return std::isfinite(v); });
}

// Takes `count` events from the vehicle's budget of this tick; false (logged) when it is spent.
bool take_events(const c_vehicle_tick_context& context, std::uint32_t count)
{
    // Without a budget counter there is no limit, and a request for nothing passes even when the
    // budget is spent.
    if (context.weapon_events == nullptr || count == 0)
        return true;
    // All or nothing: a refused request leaves the counter as it was, so a smaller one may still
    // fit in the same tick.
    if (*context.weapon_events + count > weapon::vehicle_event_budget)
    {
        weapon_log().write("weapon_events", "vehicle " + std::to_string(context.vehicle_id) +
                                                ": weapon event budget spent, held to the next tick");
        return false;
    }
    *context.weapon_events += count;
    return true;
}

// Applies the mirror in the component's local space. The frame's rotation does not contain the
// signs, so local offsets and directions must pass through here, or be signed by hand, before they
// are rotated.
vx_vec3 times_signs(const vx_vec3& v, const vx_vec3& signs)
{
    return {v.x * signs.x, v.y * signs.y, v.z * signs.z};
}

// Where a shot starts: the muzzle moved on by the body's travel this tick along the shot.
vx_vec3d lead_position(const vx_vec3d& muzzle, const vx_vec3& body_velocity, const vx_vec3& direction)
{
    const float speed = body_velocity.length();
    // A body at rest has no direction to normalise, and dividing by its speed would yield NaN.
    if (speed <= 0.0f)
        return muzzle;
    // The shift is a sixtieth of the body's velocity, scaled by how far the shot points along it.
    // With a speed of 30, a shot straight ahead starts 0.5 further on, one fired sideways does not
    // move, and one fired backwards starts 0.5 behind.
    const vx_vec3 unit = body_velocity * (1.0f / speed);
    return muzzle + vx_vec3d_from_vec3(body_velocity * (direction.dot(unit) / 60.0f));
}

// Spawns the round in the local world, then tells every peer. It does not touch the event budget,
// so the caller must have taken an event first. Ordinary gun and launcher shots go straight to the
// sink and push no event.
void send_projectile(c_vehicle_tick_context& context, std::int32_t type, std::int32_t damage_type,
                     const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& direction)
{
    if (context.projectiles != nullptr)
        context.projectiles->spawn_projectile(type, damage_type, position, velocity, direction, no_owner);
    if (context.peers == nullptr)
        return;
    c_server_to_client_event_spawn_projectile event;
    event.value_a = static_cast<std::uint32_t>(type);
    event.value_b = static_cast<std::uint32_t>(damage_type);
    event.position = position;
    event.velocity = velocity;
    event.vector = direction;
    event.value_c = no_owner;
    context.peers->push_to_every_peer(event);
}

// Raises an impact locally and on every peer with a fixed upward normal, since a detonation has no
// surface that was hit. As with send_projectile, the caller pays for the event.
void send_impact(c_vehicle_tick_context& context, std::int32_t kind, std::int32_t variant,
                 const vx_vec3d& position, float size)
{
    const vx_vec3 normal{0.0f, 1.0f, 0.0f};
    if (context.projectiles != nullptr)
        context.projectiles->add_impact(kind, variant, position, normal, size);
    if (context.peers == nullptr)
        return;
    c_server_to_client_event_spawn_impact event;
    event.value_a = static_cast<std::uint32_t>(kind);
    event.value_b = static_cast<std::uint32_t>(variant);
    event.position = position;
    event.vector_a = {vx_x32::of(normal.x), vx_x32::of(normal.y), vx_x32::of(normal.z)};
    event.size = size;
    event.value_c = no_owner;
    context.peers->push_to_every_peer(event);
}

} // namespace

// Advances the component's own linear congruential generator and returns its upper bits, a value
// from 0 to 32767. Each call moves the sequence on, so adding, dropping or reordering draws
// changes every later spread and cook-off result.
std::uint32_t c_scene_vehicle_component_weapon::draw()
{
    rng = rng * 214013u + 2531011u;
    return (rng >> 16) & 0x7fffu;
}

// Maps one draw linearly onto -m to m, both ends included: a draw of 0 gives -m and 32767 gives m.
float c_scene_vehicle_component_weapon::uniform(float m)
{
    return static_cast<float>(draw()) / 32767.0f * 2.0f * m - m;
}

// Builds the component's world frame from its voxel offset and orientation, multiplied by the
// body's transform when there is a body. Mirroring is kept apart in the signs, so the frame stays
// a plain rotation and translation.
c_scene_vehicle_component_weapon::tick_frame
c_scene_vehicle_component_weapon::frame_of(const c_vehicle_tick_context& context) const
{
    tick_frame f;
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position)));
    // One bit per axis, x lowest: flags of 5 give signs of -1, 1, -1.
    const std::uint8_t mirror = definition != nullptr ? definition->mirror_flags : 0;
    f.signs = {(mirror & 1u) != 0 ? -1.0f : 1.0f, (mirror & 2u) != 0 ? -1.0f : 1.0f,
               (mirror & 4u) != 0 ? -1.0f : 1.0f};
    if (context.body_object != nullptr)
    {
        const vx_mat4d& body = context.body_object->get_transform();
        f.frame = vx_mat4d::product(body, local);
        f.body_velocity = context.body_object->linear_velocity;
        f.body_position = body.translation();
        // Angular velocity is checked too, because charge_step uses it to find the speed of the
        // component's own point.
        f.usable = transform_finite(body) && vx_vec3_is_finite(f.body_velocity) &&
                   vx_vec3_is_finite(context.body_object->get_angular_velocity());
    }
    else
    {
        f.frame = local;
        f.usable = true;
    }
    f.rotation = f.frame.to_mat3();
    f.position = f.frame.translation();
    return f;
}

void c_scene_vehicle_component_weapon::simulate_tick(c_vehicle_tick_context& context)
{
    // The count stops at its limit instead of wrapping to zero, which would bring back the
    // start-up delay that charge_step derives from it.
    if (tick_count < tick_count_limit)
        ++tick_count;
    // Damage above the tolerance masks both inputs here, but the steps still run so that
    // countdowns, cooling and sounds go on.
    const bool active = damage <= damage_tolerance;
    bool trigger = active && input_bool_0.value;
    const bool breech_input = active && input_bool_1.value;
    // Taken before the step below, so the output shows the rounds held at the start of this tick.
    output_float_0.value = static_cast<float>(held_rounds());
    const tick_frame frame = frame_of(context);
    switch (static_cast<e_weapon_type>(kind()))
    {
    case e_weapon_type::charge_explosion:
    case e_weapon_type::charge_impact:
        charge_step(context, frame, trigger);
        break;
    case e_weapon_type::gun:
        gun_step(context, frame, active, trigger, breech_input);
        break;
    case e_weapon_type::ammo_feed:
        feed_step(context, frame, trigger);
        break;
    case e_weapon_type::launcher:
        launcher_step(context, frame, active, trigger);
        break;
    default:
        break;
    }
    if (is_authority(context))
        authority_step(context);
    // Comes after authority_step, so a cook-off begun there has its first burst in the same tick.
    if (cook_off_started)
        cook_off_step(context, frame);
}

// Applies the weight of carried rounds, then starts the cook-off of an ammo store once its damage
// exceeds 10. The started and detonated flags keep a store from cooking off twice.
void c_scene_vehicle_component_weapon::authority_step(c_vehicle_tick_context& context)
{
    apply_ammo_weight(context);
    if (!is_kind(e_weapon_type::ammo_store) || damage <= 10 || cook_off_started || is_detonated)
        return;
    // A spent budget starts it next tick.
    if (!take_events(context, 1))
    {
        ++held_back;
        return;
    }
    cook_off_started = true;
    cook_off_bursts = cook_off_burst_count();
    // cook_off_step decrements before it tests, so a zero here means no wait before the first
    // burst.
    cook_off_delay = 0;
    if (context.peers == nullptr)
        return;
    c_server_to_client_event_vehicle_weapon_detonate event;
    event.vehicle_id = context.vehicle_id;
    event.body_index = context.body_index;
    event.voxel = voxel_position;
    context.peers->push_to_every_peer(event);
}

// Without counters there is no limit. The test only reads: whoever fires must raise the same
// counter, so that other weapons sharing it see the shot.
bool c_scene_vehicle_component_weapon::at_shot_limit(std::size_t counter, std::uint32_t limit) const
{
    return shot_counters != nullptr && (*shot_counters)[counter] >= limit;
}

// Tilts the local y axis by two random angles, mirrors the result and rotates it into the world.
// The z angle is drawn before the x angle, and swapping them would give different shots from the
// same rng state.
vx_vec3 c_scene_vehicle_component_weapon::shot_direction(const tick_frame& frame, float spread)
{
    const float z_angle = uniform(spread);
    const float x_angle = uniform(spread);
    const vx_vec3 turned = vx_mat3_from_euler(x_angle, 0.0f, z_angle) * vx_vec3{0.0f, 1.0f, 0.0f};
    return frame.rotation * times_signs(turned, frame.signs);
}

// Pushes the body at a world point, on the authority only. The arm is measured from the body's
// origin, and a zero or non-finite impulse or arm is dropped before it can reach the physics
// scene.
void c_scene_vehicle_component_weapon::recoil(c_vehicle_tick_context& context, const vx_vec3& impulse,
                                              const vx_vec3d& at) const
{
    if (!is_authority(context) || context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    if (!vx_vec3_is_finite(impulse) || impulse.length_squared() == 0.0f)
        return;
    const vx_vec3 arm = vx_vec3_from_vec3d(at - context.body_object->get_transform().translation());
    if (vx_vec3_is_finite(arm))
        context.physics_scene->apply_impulse(context.body_object, impulse, arm, true);
}

// ---- guns ------------------------------------------------------------------------------------

void c_scene_vehicle_component_weapon::gun_step(c_vehicle_tick_context& context, const tick_frame& frame,
                                                bool active, bool& trigger, bool breech_input)
{
    if (reload_counter > 0)
        --reload_counter;
    if (ammo_shift_counter > 0)
        --ammo_shift_counter;
    const std::int32_t cls = weapon_class();
    const weapon_class_row& row = weapon_class_of(cls);
    const auto counter = static_cast<std::size_t>(std::clamp(cls, 0, weapon_class_count - 1));
    const bool at_limit = at_shot_limit(counter, row.vehicle_shot_limit);
    const vx_vec3d muzzle = frame.frame.transform_point(
        vx_vec3d{0.0, static_cast<double>(frame.signs.y * (muzzle_distance - 0.05f)),
                 static_cast<double>(frame.signs.z * (cls == 0 ? -0.03f : 0.0f))});
    const bool fed = definition != nullptr && definition->weapon_ammo_feed;
    if (active)
    {
        // The order of the tests matters: power is drawn only while a fed gun outside class 0 has
        // its trigger held. Less than 0.01 of the 0.05 asked for counts as no power.
        if (trigger && fed && cls != 0 && input_electric.draw_power(context.settings, 0.05f) < 0.01f)
            trigger = false;
        if (overheated)
            trigger = false;
        if ((cls == 5 || cls == 6) && ammo_loaded == 0)
        {
            // With no round loaded, these two classes move the breech in about half the time. For
            // breech_ticks of 60, opening ends as soon as the counter drops below 30, while
            // closing jumps straight down to 30.
            const std::uint32_t half = row.breech_ticks / 2;
            if (breech_open_target && !breech_open && reload_counter < half)
                reload_counter = 0;
            else if (!breech_open_target && breech_open && reload_counter > half)
                reload_counter = half;
        }
        gun_breech(context, frame, breech_input);
        // Read after gun_breech, so a breech that finishes closing this tick can fire in the same
        // tick. is_detonated blocks a second shot until eject_case clears it.
        const bool ready = reload_counter == 0 && ammo_shift_counter == 0 && !breech_open &&
                           ammo_loaded != 0 && !is_detonated;
        output_bool_0.value = ready;
        if (trigger && !context.settings.ceasefire)
        {
            // The counter falls while the trigger is held and climbs back by one per tick when it
            // is not. Resting at 3 it goes 2, 1, 0 and the gun may fire on the third tick; a short
            // release costs only the ticks it lasted.
            if (spin_counter > 0)
                --spin_counter;
            if (spin_counter == 0 && ready && !at_limit && frame.usable)
                gun_fire(context, frame, muzzle);
            // A fed gun cycles its breech while the trigger is held.
            if (fed && spin_counter == 0)
                set_breech_target(!breech_open, context.settings);
        }
        else if (spin_counter < row.spin_up_ticks)
        {
            ++spin_counter;
        }
    }
    // Heat, barrel and sounds also run for a damaged gun, so it cools, slows down and falls
    // silent.
    gun_heat(context, frame, muzzle);
    gun_barrel(trigger);
    gun_sounds(context, muzzle, trigger, at_limit);
}

// Completes a breech movement whose countdown has run out, then starts the next one if the input
// asks for the other position. Between those two moments breech_open still holds the old position
// and breech_open_target the new one.
void c_scene_vehicle_component_weapon::gun_breech(c_vehicle_tick_context& context, const tick_frame& frame,
                                                  bool breech_input)
{
    const bool fed = definition != nullptr && definition->weapon_ammo_feed;
    if (breech_open_target != breech_open && reload_counter == 0 && ammo_shift_counter == 0)
    {
        breech_open = breech_open_target;
        if (breech_open)
        {
            // The case has to go first: eject_case zeroes ammo_loaded, and the feed test just
            // below pulls a new round only into an empty breech.
            if (is_detonated)
                eject_case(context, frame.frame, frame.signs);
            if (fed && ammo_loaded == 0)
                pull_round(nullptr, context.settings);
        }
    }
    if (reload_counter == 0 && ammo_shift_counter == 0 && breech_input != breech_open)
        set_breech_target(breech_input, context.settings);
    // The rotary barrel's breech shuts at once; only its timer runs.
    if (weapon_class() == 2 && !breech_open_target)
        breech_open = false;
}

// Fires one round; gun_step has already checked readiness, shot limit and frame. There is no
// authority test around the shot, so each process that runs this tick spawns it in its own sink,
// and recoil does its own check.
void c_scene_vehicle_component_weapon::gun_fire(c_vehicle_tick_context& context, const tick_frame& frame,
                                                const vx_vec3d& muzzle)
{
    const std::int32_t cls = weapon_class();
    const weapon_class_row& row = weapon_class_of(cls);
    const float calibre = row.calibre;
    is_detonated = true;
    if (shot_counters != nullptr)
        ++(*shot_counters)[static_cast<std::size_t>(std::clamp(cls, 0, weapon_class_count - 1))];
    // These classes use up the whole round when firing. eject_case then finds nothing loaded and
    // puts out no case, and the breech gets the shorter empty movement.
    if (cls == 5 || cls == 6)
        ammo_loaded = 0;
    const vx_vec3 direction = shot_direction(frame, row.spread * spread_factor);
    const vx_vec3 velocity = direction * row.muzzle_speed + frame.body_velocity;
    const vx_vec3d position = lead_position(muzzle, frame.body_velocity, direction);
    heat += row.heat_per_shot;
    if (context.projectiles != nullptr)
        context.projectiles->spawn_projectile(row.projectile_type, ammo_damage, position, velocity, direction,
                                              no_owner);
    muzzle_flash_frames = 2;
    // Flash roll and sound choice use the shared random_next, not draw, so these effects leave the
    // weapon's own sequence untouched.
    muzzle_flash_roll = static_cast<float>(random_next()) / 32767.0f * 2.0f * pi - pi;
    // A process that draws nothing (reduced effects) makes neither light nor blast.
    if (context.particles != nullptr && !context.particles->reduced_effects())
    {
        vx_shared_ptr<timed_light> light;
        context.particles->add_timed_light(light, muzzle, {24.0f, 22.0f, 16.0f}, 50.0f * calibre, 3);
        if (cls >= 4)
        {
            if (const auto blast = context.particles->create_emitter(muzzle_blast_particle))
                blast->emit(muzzle, frame.body_velocity, frame.rotation.column(0), frame.rotation.column(2),
                            2.0f * calibre, 2.0f * calibre, 0.0f, 0.0f, 0.0f);
        }
    }
    // The negative factor turns the impulse against the shot, and applying it at the muzzle lets
    // an off-centre gun also turn the body.
    recoil(context, velocity * (-calibre * recoil_factor * 50.0f), muzzle);
    if (context.projectiles != nullptr)
    {
        std::int32_t sound = 499;
        if (cls == 3)
            sound = 124;
        else if (cls == 4)
            sound = 57 + static_cast<std::int32_t>(random_next() % 3);
        else if (cls == 5 || cls == 6)
            sound = 63 + static_cast<std::int32_t>(random_next() % 3);
        context.projectiles->add_gunshot(muzzle, 1000.0f * std::log(calibre + 1.0f), std::pow(calibre, 1.5f),
                                         sound);
    }
}

// Heat has two thresholds: the gun locks at 1 and is released only below 0.25. At 0.002 per tick
// that takes roughly 375 ticks, during which gun_step suppresses the trigger.
void c_scene_vehicle_component_weapon::gun_heat(c_vehicle_tick_context& context, const tick_frame& frame,
                                                const vx_vec3d& muzzle)
{
    const float calibre = weapon_class_of(weapon_class()).calibre;
    // std::clamp passes NaN through, so a bad value would otherwise stay in heat for good.
    if (!std::isfinite(heat))
        heat = 0.0f;
    if (!overheated && heat >= 1.0f)
    {
        overheated = true;
        // A living emitter from an earlier overheating is reused; a new one is made only when
        // there is none or it has ended.
        if ((smoke_emitter == nullptr || !smoke_emitter->alive()) && context.particles != nullptr)
            smoke_emitter = context.particles->create_emitter(smoke_particle);
    }
    if (overheated)
    {
        if (smoke_emitter != nullptr && frame.usable)
            smoke_emitter->emit(muzzle, frame.body_velocity, frame.rotation.column(0),
                                frame.rotation.column(2), 2.0f * calibre, 2.0f * calibre, 0.0f, 0.0f, 0.0f);
        if (heat < 0.25f)
            overheated = false;
    }
    heat = std::clamp(heat - 0.002f, 0.0f, 1.0f);
    if (heat < 0.001f)
        heat = 0.0f;
}

// Turns the barrel of class 2 only, easing its speed towards pi radians per tick while the trigger
// is held and towards zero otherwise.
void c_scene_vehicle_component_weapon::gun_barrel(bool trigger)
{
    if (weapon_class() != 2)
        return;
    barrel_speed.set_target(trigger ? pi : 0.0f);
    barrel_speed.update();
    const float speed = barrel_speed.get();
    barrel_angle += std::isfinite(speed) ? speed : 0.0f;
    // One subtraction is enough while the speed stays between its targets of 0 and pi: an angle of
    // 6 plus 3 gives 9, which wraps to about 2.72.
    if (barrel_angle > 2.0f * pi)
        barrel_angle -= 2.0f * pi;
}

void c_scene_vehicle_component_weapon::gun_sounds(c_vehicle_tick_context& context, const vx_vec3d& muzzle,
                                                  bool trigger, bool at_limit)
{
    const auto sound = [&](sound_source& source, bool on)
    {
        if (!source.is_bound())
            return;
        source.set_playing(on, muzzle);
        source.set_levels(1.0f, 1.0f, 1.0f);
    };
    if (breech_open_sound.is_bound())
    {
        // Each breech sound plays only while target and position differ, so it stops in the tick
        // when gun_breech completes the movement.
        sound(breech_open_sound, breech_open_target && breech_open_target != breech_open);
        sound(breech_close_sound, !breech_open_target && breech_open_target != breech_open);
    }
    if (definition == nullptr || !definition->weapon_ammo_feed)
        return;
    sound(feed_sound, trigger);
    add_sound_source_point(context, feed_sound, false);
    // Repeats the main firing conditions but leaves out the breech, so the sound holds through the
    // breech cycle between shots instead of breaking up.
    sound(fire_sound, trigger && ammo_loaded != 0 && spin_counter == 0 && !overheated && !at_limit);
}

// Starts a breech movement and its countdown; breech_open itself changes later, in gun_breech.
// Requests made during a movement or an ammo shift, or for the present position, are ignored,
// which is why gun_step can call this on every tick.
void c_scene_vehicle_component_weapon::set_breech_target(bool target, const vehicle_game_settings& settings)
{
    if (reload_counter > 0 || ammo_shift_counter > 0 || breech_open == target)
        return;
    // With infinite ammo, closing on an empty breech loads a round, so no feed is needed.
    if (breech_open && !target && ammo_loaded == 0 && settings.infinite_ammo)
        ammo_loaded = 1;
    breech_open_target = target;
    reload_counter = weapon_class_of(weapon_class()).breech_ticks;
}

// Clears the fired round and makes the gun able to fire again. Only the authority puts out a case,
// and only if a round is still counted, but the state is reset in every process.
void c_scene_vehicle_component_weapon::eject_case(const c_vehicle_tick_context& context,
                                                  const vx_mat4d& frame, const vx_vec3& signs)
{
    if (is_authority(context) && ammo_loaded != 0 && context.projectiles != nullptr &&
        definition != nullptr && transform_finite(frame))
    {
        vx_mat4d transform = frame;
        transform.set_translation(
            frame.transform_point(vx_vec3d_from_vec3(times_signs(definition->weapon_cart_position, signs))));
        if (signs.y < 0.0f)
        {
            // Half a turn about the local z axis.
            for (int i = 0; i < 3; ++i)
            {
                // Negating the x and y axes together is a rotation, so the case points the other
                // way without being turned inside out as a mirrored one would be.
                transform.m[i] = -transform.m[i];
                transform.m[4 + i] = -transform.m[4 + i];
            }
        }
        const vx_vec3 velocity = frame.to_mat3() * times_signs(definition->weapon_cart_velocity, signs);
        context.projectiles->add_spent_case(weapon_class_of(weapon_class()).projectile_type, transform,
                                            velocity);
    }
    ammo_loaded = 0;
    is_detonated = false;
}

// ---- feed pieces and launchers -----------------------------------------------------------------

void c_scene_vehicle_component_weapon::feed_step(c_vehicle_tick_context& context, const tick_frame& frame,
                                                 bool trigger)
{
    if (ammo_shift_counter > 0)
        --ammo_shift_counter;
    if (ammo_shift_counter == 0)
        ammo_shift_offset = {};
    const std::int32_t belt = belt_type();
    if (belt == static_cast<std::int32_t>(e_weapon_belt_type::belt_feeder))
    {
        if (trigger && input_electric.draw_power(context.settings, 0.05f) < 0.01f)
            trigger = false;
        if (feed_sound.is_bound())
        {
            feed_sound.set_playing(trigger, frame.position);
            feed_sound.set_levels(0.75f, 1.0f, 1.0f);
            add_sound_source_point(context, feed_sound, false);
        }
        // Waits until the previous shift has run out, so that a new round is not pushed while one
        // is still moving.
        if (trigger && ammo_shift_counter == 0)
            push_round(nullptr, context.settings);
    }
    if (belt == static_cast<std::int32_t>(e_weapon_belt_type::belt_connector))
        output_bool_1.value = connector_partner != nullptr;
    output_bool_0.value = ammo_loaded != 0;
}

// The reload countdown runs even when the launcher is too damaged to act, while its outputs then
// keep their last values. Both outputs are set before the ceasefire test, so they stay current
// when firing is forbidden.
void c_scene_vehicle_component_weapon::launcher_step(c_vehicle_tick_context& context, const tick_frame& frame,
                                                     bool active, bool trigger)
{
    if (reload_counter > 0)
        --reload_counter;
    if (!active)
        return;
    // The limit is 1: once one launcher has raised the shared counter, others reading it hold
    // their fire.
    const bool at_limit = at_shot_limit(launcher_counter, 1);
    output_bool_0.value = reload_counter == 0 && ammo_loaded != 0 && !is_detonated;
    output_bool_1.value = trigger && ammo_loaded == 0 && reload_counter == 0;
    if (!trigger || context.settings.ceasefire)
        return;
    if (context.settings.infinite_ammo)
        ammo_loaded = std::max(ammo_loaded, 1u);
    // Worked out again because infinite ammo may just have loaded a round after the output was
    // set.
    const bool ready = reload_counter == 0 && ammo_loaded != 0 && !is_detonated;
    if (!ready || at_limit || !frame.usable)
        return;
    if (shot_counters != nullptr)
        ++(*shot_counters)[launcher_counter];
    const vx_vec3d muzzle =
        frame.frame.transform_point(vx_vec3d{0.0, static_cast<double>(frame.signs.y * muzzle_distance), 0.0});
    const vx_vec3 direction = shot_direction(frame, 0.015f);
    const vx_vec3 velocity = direction * 50.0f + frame.body_velocity;
    const vx_vec3d position = lead_position(muzzle, frame.body_velocity, direction);
    const std::int32_t type = weapon_class() == 3 ? 11 : 10;
    if (context.projectiles != nullptr)
        context.projectiles->spawn_projectile(type, ammo_damage, position, velocity, direction, no_owner);
    // Type 11, used by class 3, reloads in 60 ticks and type 10 in 40.
    reload_counter = type == 11 ? 60 : 40;
    recoil(context, velocity * (-recoil_factor * 50.0f), position);
    // ready required at least one round, so this cannot wrap below zero.
    if (!context.settings.infinite_ammo)
        --ammo_loaded;
}

// ---- charges, detonation and cook-off ------------------------------------------------------------

void c_scene_vehicle_component_weapon::charge_step(c_vehicle_tick_context& context, const tick_frame& frame,
                                                   bool trigger)
{
    if (is_detonated || context.settings.ceasefire)
        return;
    vx_vec3 point_velocity;
    if (context.body_object != nullptr && frame.usable)
    {
        // The offset is rotated but not translated, since the spin term needs the arm from the
        // body's origin. Through it a charge far from that origin also feels a sudden change of
        // spin.
        const vx_vec3 r = vx_vec3_from_vec3d(context.body_object->get_transform().transform_direction(
            vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position))));
        point_velocity = frame.body_velocity + vx_vec3_cross(context.body_object->get_angular_velocity(), r);
    }
    const float change = (point_velocity - last_point_velocity).length();
    last_point_velocity = point_velocity;
    // A threshold that is not finite becomes 0, which any finite change meets, so the trigger
    // alone then sets the charge off.
    const float threshold = std::isfinite(impact_sensor_threshold.value)
                                ? std::clamp(impact_sensor_threshold.value, 0.0f, 50.0f)
                                : 0.0f;
    // No charge goes off in its first 60 counted ticks. Damage above the tolerance needs no
    // trigger, which simulate_tick has already masked by then.
    if (tick_count > 60 && ((trigger && change >= threshold) || damage > damage_tolerance))
        detonate(context);
}

// Ends a charge or a store exactly once, guarded by is_detonated. A store raises an impact only if
// it still holds rounds and is not class 0; otherwise it is just marked as detonated.
void c_scene_vehicle_component_weapon::detonate(c_vehicle_tick_context& context)
{
    if (is_detonated)
        return;
    const bool authority = is_authority(context);
    const std::int32_t cls = weapon_class();
    const std::uint64_t total = store_total();
    const bool store_strikes = is_kind(e_weapon_type::ammo_store) && total > 0 && cls != 0;
    const bool impact = is_kind(e_weapon_type::charge_impact) || store_strikes;
    // A spent budget holds the detonation to a later tick.
    if (authority && impact && !take_events(context, 1))
    {
        ++held_back;
        return;
    }
    is_detonated = true;
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    if (is_kind(e_weapon_type::charge_explosion))
    {
        if (authority && context.projectiles != nullptr)
            context.projectiles->add_explosion(position, 0.0f, 500.0f, 3600);
    }
    else if (is_kind(e_weapon_type::charge_impact))
    {
        if (authority)
            send_impact(context, charge_impact_kind, charge_impact_variant, position,
                        cls == 3 ? 2.0f : (cls == 4 ? 4.0f : 1.0f));
    }
    else if (store_strikes)
    {
        // The size grows with the rounds left: 150 rounds of class 3 give 150 * 0.001 * 5 = 0.75.
        // The clamp keeps it between 0.1 and 1.
        const float f = cls == 2 ? 2.0f : (cls == 3 ? 5.0f : 1.0f);
        if (authority)
            send_impact(context, store_impact_kind, store_impact_variant, position,
                        std::clamp(static_cast<float>(total) * 0.001f * f, 0.1f, 1.0f));
        // Emptied outside the authority test, so other processes drop the rounds as well.
        ammo_storage.fill(0);
    }
}

// Counts down to each burst and, once none are left, detonates in the same tick as the last one.
// With no bursts at all it goes straight to the detonation.
void c_scene_vehicle_component_weapon::cook_off_step(c_vehicle_tick_context& context, const tick_frame& frame)
{
    if (cook_off_bursts <= 0 && is_detonated)
        return;
    --cook_off_delay;
    if (cook_off_bursts > 0 && cook_off_delay > 0)
        return;
    if (cook_off_bursts > 0)
    {
        cook_off_burst(context, frame);
        if (cook_off_bursts > 0)
            return;
    }
    detonate(context);
    // A detonation held back by the budget comes next tick.
    if (!is_detonated)
        cook_off_delay += 1;
}

// Uses up one held round, throws it in a random direction on the authority, and sets the wait for
// the next burst. With no rounds left it still counts the burst, so the cook-off always moves
// towards its end.
void c_scene_vehicle_component_weapon::cook_off_burst(c_vehicle_tick_context& context,
                                                      const tick_frame& frame)
{
    const bool authority = is_authority(context);
    const bool store = is_kind(e_weapon_type::ammo_store);
    // The cap matches the largest value draw can return; beyond it a larger total would not widen
    // the choice.
    const std::uint64_t total = std::min<std::uint64_t>(held_rounds(), 32767);
    if (authority && total > 0 && !take_events(context, 1))
    {
        // Over the budget: the burst waits a tick.
        ++held_back;
        // Offsets the decrement in cook_off_step, so the burst is due again next tick. Returning
        // before any draw also leaves the random sequence where it was.
        cook_off_delay += 1;
        return;
    }
    if (total > 0)
    {
        // Picks a damage type roughly in proportion to its count. With counts of 3, 0 and 5, r
        // runs from 0 to 8: values 0 to 3 choose the first type and 4 to 8 the third. Empty types
        // are skipped, so the chosen counter is at least 1 when it is decremented.
        auto r = static_cast<std::int64_t>(draw() % (total + 1));
        std::int32_t chosen = store ? -1 : ammo_damage;
        for (std::int32_t d = 0; store && d < projectile_damage_count && chosen < 0; ++d)
        {
            const std::uint32_t count = *store_counter(d);
            if (count == 0)
                continue;
            r -= count;
            if (r <= 0)
                chosen = d;
        }
        if (store && chosen >= 0)
            --*store_counter(chosen);
        else if (!store)
            --ammo_loaded;
        if (authority && frame.usable && chosen >= 0)
        {
            const float z_angle = uniform(pi);
            const float y_angle = uniform(pi);
            const float x_angle = uniform(pi);
            const vx_vec3 u = vx_mat3_from_euler(x_angle, y_angle, z_angle) * vx_vec3{0.0f, 1.0f, 0.0f};
            send_projectile(context, ammo_type, chosen, frame.position, u * 500.0f, u);
        }
    }
    // Gives a wait of 2 to 10 ticks, which becomes 4 to 20 for projectile type 8 and 10 to 50 for
    // type 9.
    cook_off_delay = static_cast<std::int32_t>(draw() % 9) + 2;
    const std::int32_t type = weapon_class_of(weapon_class()).projectile_type;
    if (type == 8)
        cook_off_delay *= 2;
    else if (type == 9)
        cook_off_delay *= 5;
    --cook_off_bursts;
}

// Presses the body down at the component's position on every authority tick, by an amount that
// follows the rounds held now. A launcher with 4 rounds gives 40; feed pieces below class 4 add
// nothing.
void c_scene_vehicle_component_weapon::apply_ammo_weight(c_vehicle_tick_context& context)
{
    if (!is_authority(context) || context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    const float round_weight = weapon_class_of(weapon_class()).round_weight;
    float weight = 0.0f;
    if (is_kind(e_weapon_type::launcher) && ammo_loaded > 0)
        weight = 10.0f * static_cast<float>(ammo_loaded);
    else if (is_kind(e_weapon_type::ammo_store) && store_total() > 0)
        weight = static_cast<float>(store_total()) * round_weight;
    else if (is_kind(e_weapon_type::ammo_feed) && weapon_class() >= 4 && ammo_loaded > 0)
        weight = static_cast<float>(ammo_loaded) * round_weight;
    if (weight <= 0.0f)
        return;
    // The arm is the component's offset turned into world axes, so rounds stored away from the
    // body's origin also tilt the vehicle.
    const vx_vec3 arm = vx_vec3_from_vec3d(context.body_object->get_transform().transform_direction(
        vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position))));
    if (!vx_vec3_is_finite(arm))
        return;
    context.physics_scene->apply_impulse_clamped(context.body_object, {0.0f, -weight, 0.0f}, arm, false,
                                                 100.0f, context.impulse_scale);
}
