/*
 * Runs one tick of a shark's, whale's or kraken's behaviour as a state machine kept in the
 * animal's own fields. sea_animal_update picks the rules by kind; run_frame counts the timer down,
 * gathers the tick's values, runs the rules and broadcasts the state if heading, target or state
 * changed. Within the rules a state picks a target point, steer turns it into a heading, and
 * state_timer holds back the next choice. The draws share one generator, so adding, dropping or
 * reordering a draw changes the results that follow. Vehicle bites leave as contact records, while
 * drags, sounds and creature damage leave as events.
 */
#include "game/logic/sea_animal_behaviour.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "net/messages/server_to_client_events_87_129.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/objects/c_object_record.h"
#include "world/scene/scene_pending_records.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// The ranges are kept squared so that they compare with squared distances without a root: 1000 for
// prey, 5000 for vehicles and, below, 450 for islands.
constexpr double prey_range_squared = 1000.0 * 1000.0;
constexpr double vehicle_range_squared = 5000.0 * 5000.0;
constexpr double island_reach_squared = 202500.0;
constexpr double open_ocean_search_radius = 10000.0;
constexpr double animal_tile_size = 1000.0;
constexpr float eligible_height_limit = 10.0f;
constexpr float eligible_mass = 10000.0f;
constexpr float megalodon_bite_strength = 10000.0f;
constexpr float kraken_bite_strength = 15000.0f;
constexpr float bite_damage_scale = 4.0f;
constexpr std::uint32_t kraken_death_sound = 141;
constexpr std::uint32_t kraken_attack_sound = 143;
constexpr float quarter_turn_half = 0.78539816f;

// One animal's tick: the world, the generator and the values every rule reads.
struct behaviour_frame
{
    // World, generator and animal are borrowed for the call. The other values are worked out once
    // by run_frame, so the rules of one tick measure from the same position, scale and floor.
    sea_animal_world& world;
    std::uint32_t& random;
    c_scene_object_animal& animal;
    sea_animal_settings settings;
    vx_vec3d position;
    // size x kind scale.
    float s = 1.0f;
    // The sea-floor height under the animal, 0 without one.
    float h = 0.0f;

    [[nodiscard]] std::uint32_t draw() { return random_lcg_next(random); }
    // A fraction 0..1.
    [[nodiscard]] double fraction() { return static_cast<double>(draw()) / 32767.0; }
    // Gives 0 to n - 1, so n must not be 0. The timers build on it: draw_mod(8) + 2 is 2 to 9, and
    // times 60 that is 120 to 540 ticks.
    [[nodiscard]] std::int32_t draw_mod(std::uint32_t n) { return static_cast<std::int32_t>(draw() % n); }
};

bool animal_finite(const vx_vec3d& v)
{
    // A NaN fails every ordinary comparison, so it would slip past range tests written as
    // rejections, such as the one in megalodon_circle.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit vector, or none when it is zero or not finite.
std::optional<vx_vec3d> animal_unit(const vx_vec3d& v)
{
    const double length = v.length();
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    return vx_vec3d(v.x / length, v.y / length, v.z / length);
}

vx_vec3d animal_rotate(const vx_mat4d& m, const vx_vec3& v)
{
    return m.transform_direction(vx_vec3d_from_vec3(v));
}

// The frame A and B turn by: the animal's own, or the kraken's limb for its state.
const vx_mat4d& axis_frame(const c_scene_object_animal& animal)
{
    if (animal.kind != animal_kind_kraken)
        return animal.transform;
    // The same animal therefore gets other axes as soon as its state changes, which kraken_states
    // has to work around for its circle point.
    return animal.behaviour_state == sea_animal_attack ? animal.attack_limb.transform
                                                       : animal.idle_limb.transform;
}

vx_vec3d forward_axis(const c_scene_object_animal& animal)
{
    return animal_rotate(axis_frame(animal), animal.local_forward);
}

vx_vec3d side_axis(const c_scene_object_animal& animal)
{
    return animal_rotate(axis_frame(animal), animal.local_up);
}

// heading = normalise(dx, k dy, dz); a zero or non-finite direction keeps the heading.
void steer(behaviour_frame& f, double k)
{
    // Reads target_position, so a rule must set the target before it steers. A k above 1 steepens
    // the path: 10 across and 5 up with k = 2 gives (10, 10), a climb of 45 degrees instead of
    // about 27.
    const vx_vec3d& t = f.animal.target_position;
    if (const std::optional<vx_vec3d> d =
            animal_unit({t.x - f.position.x, k * (t.y - f.position.y), t.z - f.position.z}))
        f.animal.swim_direction = vx_vec3_from_vec3d(*d);
}

// x and z of a wander point; W(lo, hi) adds lo + u (hi - lo) to the height.
vx_vec3d wander_xz(behaviour_frame& f)
{
    // Each fraction maps 0..1 to -200..200. x is drawn before z, and the height's draw in
    // wander_point follows both.
    const double x = f.position.x + (f.fraction() * 400.0 - 200.0);
    const double z = f.position.z + (f.fraction() * 400.0 - 200.0);
    return {x, f.position.y, z};
}

vx_vec3d wander_point(behaviour_frame& f, double lo, double hi)
{
    vx_vec3d p = wander_xz(f);
    // The bounds are offsets from the animal's own height. At y -20 with lo -60 and hi -1, a
    // fraction of 0.5 gives -20 - 60 + 29.5 = -50.5.
    p.y = f.position.y + lo + f.fraction() * (hi - lo);
    return p;
}

vx_vec3d dive_point(behaviour_frame& f)
{
    vx_vec3d p = wander_xz(f);
    // Uses no draw for the height. A floor of -60 with the animal at -10 gives -60 + 3 - 10 = -67.
    p.y = f.h + 3.0 + f.position.y;
    return p;
}

void radius_shrink(behaviour_frame& f)
{
    float& r = f.animal.orbit_radius;
    // Closes in by large steps while the circle is wide and by small ones below 30 s. With s = 1
    // the radius goes 45, 35, 25, 24.5, 24 and so on, down to 10.
    r -= r < 30.0f * f.s ? 0.5f : 10.0f;
    r = std::clamp(r, 10.0f * f.s, 150.0f * f.s);
}

void radius_grow(behaviour_frame& f)
{
    f.animal.orbit_radius = std::clamp(f.animal.orbit_radius + 2.0f, 10.0f * f.s, 150.0f * f.s);
}

void clear_prey(c_scene_object_animal& animal)
{
    // A shark keeps an object id in prey_id, a megalodon keeps a vehicle id there, and a kraken
    // uses target_vehicle_id. Clearing both fields suits any of them.
    animal.prey_id = 0;
    animal.target_vehicle_id = 0;
}

std::uint32_t object_id_of(const c_scene_object_animal& animal)
{
    return animal.owner_record != nullptr ? animal.owner_record->id : 0;
}

template <typename Kind, typename Fill>
void broadcast(sea_animal_world& world, bool with_host, Fill&& fill)
{
    logic_broadcast<Kind>(world, with_host, std::forward<Fill>(fill));
}

// A sound of `first` + rand() % `choices`, drawn for each peer in the peer order.
void broadcast_sound(behaviour_frame& f, std::uint32_t first, std::uint32_t choices)
{
    broadcast<c_server_to_client_event_play_sfx>(f.world, true,
                                                 [&](c_server_to_client_event_play_sfx& e)
                                                 {
                                                     // With a first sound of 143 and 4 choices the index
                                                     // is 143 to 146. Since the draw happens per peer,
                                                     // the generator moves on by as many steps as there
                                                     // are peers.
                                                     e.sound_index = first + f.draw() % choices;
                                                     e.position = f.position;
                                                     e.value_a = 50.0f;
                                                     e.value_b = 500.0f;
                                                     e.value_c = 1.0f;
                                                     e.value_d = 0.5f;
                                                     e.value_e = 1.0f;
                                                 });
}

void broadcast_dragging(behaviour_frame& f, std::uint32_t target, bool on)
{
    // An animal without an owner record sends id 0. Callers end a drag by passing target 0 with
    // the flag off.
    const std::uint32_t id = object_id_of(f.animal);
    broadcast<c_server_to_client_event_set_animal_dragging>(
        f.world, true,
        [&](c_server_to_client_event_set_animal_dragging& e)
        {
            e.object_id = id;
            e.target_id = target;
            e.is_dragging = on;
        });
}

void broadcast_emp(behaviour_frame& f)
{
    broadcast<c_server_to_client_event_spawn_emp>(f.world, true,
                                                  [&](c_server_to_client_event_spawn_emp& e)
                                                  {
                                                      e.position = f.position;
                                                      e.value_a = 30;
                                                      e.value_b = 100.0f;
                                                      e.value_c = 300.0f;
                                                  });
}

bool is_eligible(const sea_animal_vehicle& v)
{
    // A mass of exactly 10000 still qualifies, a height of exactly 10 does not. is_live comes
    // first because the other values mean nothing without it.
    return v.is_live && v.position.y < eligible_height_limit && !v.is_static && v.total_mass >= eligible_mass;
}

// A live vehicle by id; none when it is missing or not live.
std::optional<sea_animal_vehicle> live_vehicle(behaviour_frame& f, std::int32_t id)
{
    // The animal stores ids as signed numbers. Zero and below mean none and must stop here, before
    // the cast would turn -1 into a huge id.
    if (id <= 0)
        return std::nullopt;
    std::optional<sea_animal_vehicle> v = f.world.find_vehicle(static_cast<std::uint32_t>(id));
    if (!v || !v->is_live || !animal_finite(v->position))
        return std::nullopt;
    return v;
}

// One random eligible vehicle within 5000 m; no draw when there is none.
std::optional<std::uint32_t> pick_eligible_vehicle(behaviour_frame& f)
{
    std::vector<std::uint32_t> ids;
    const std::uint32_t count = f.world.vehicle_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const sea_animal_vehicle v = f.world.vehicle_at(i);
        if (is_eligible(v) && vx_vec3d_distance_squared(v.position, f.position) < vehicle_range_squared)
            ids.push_back(v.vehicle_id);
    }
    if (ids.empty())
        return std::nullopt;
    // The remainder is the index: a draw of 17 among 5 candidates picks index 2.
    return ids[f.draw() % ids.size()];
}

// The first eligible vehicle within the distance.
std::optional<std::uint32_t> first_eligible_vehicle(behaviour_frame& f, double distance)
{
    // Container order decides, not nearness, and no draw is spent.
    const std::uint32_t count = f.world.vehicle_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const sea_animal_vehicle v = f.world.vehicle_at(i);
        if (is_eligible(v) && vx_vec3d_distance_squared(v.position, f.position) < distance * distance)
            return v.vehicle_id;
    }
    return std::nullopt;
}

// The first prey of the registry within the squared distance: a live character, or (unless
// characters only) a creature whose record is alive too.
std::optional<sea_animal_prey> first_prey(behaviour_frame& f, double distance_squared, bool characters_only)
{
    const std::uint32_t count = f.world.object_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::optional<sea_animal_prey> p = f.world.object_at(i);
        // Written as "not above 0" so that a NaN health is refused as well.
        if (!p || !animal_finite(p->position) || !(p->health > 0.0f))
            continue;
        if (!p->is_character && (characters_only || !(p->record_health > 0.0f)))
            continue;
        if (vx_vec3d_distance_squared(p->position, f.position) < distance_squared)
            return p;
    }
    return std::nullopt;
}

std::optional<sea_animal_prey> find_prey(behaviour_frame& f)
{
    // Checks only that the object is there and has a usable position. Health is left to the
    // callers, because circling, passing and attacking each treat dead prey differently.
    if (f.animal.prey_id <= 0)
        return std::nullopt;
    std::optional<sea_animal_prey> p = f.world.find_object(static_cast<std::uint32_t>(f.animal.prey_id));
    if (!p || !animal_finite(p->position))
        return std::nullopt;
    return p;
}

// The side direction: the horizontal part of B x A, turned away from `towards`. `positive` tells
// whether `towards` lay on its positive side.
vx_vec3d side_direction(const c_scene_object_animal& animal, const vx_vec3d& towards, bool& positive)
{
    // The cross product stands at right angles to both axes. Dropping its height can leave almost
    // nothing, for instance when it points straight up, and then the x axis stands in, so the
    // result is still a horizontal unit vector.
    const vx_vec3d c = vx_vec3d_cross(side_axis(animal), forward_axis(animal));
    vx_vec3d s(c.x, 0.0, c.z);
    const double length_squared = s.length_squared();
    if (length_squared > 0.0001 && std::isfinite(length_squared))
        s = s * (1.0 / std::sqrt(length_squared));
    else
        s = vx_vec3d(1.0, 0.0, 0.0);
    // With `towards` at (5, 0, 0) and s at (1, 0, 0) the product is 5, so s flips to (-1, 0, 0). A
    // circle point built from it lies on the animal's own side of the target.
    positive = towards.dot(s) > 0.0;
    if (positive)
        s = s * -1.0;
    return s;
}

// The circle point of a megalodon or kraken round a vehicle, its height at most `ceiling`.
void circle_vehicle(behaviour_frame& f, const vx_vec3d& vehicle, double ceiling)
{
    bool positive = false;
    const vx_vec3d s = side_direction(f.animal, vehicle - f.position, positive);
    const vx_vec3d a = forward_axis(f.animal);
    // Mixing the heading with the side direction puts the point ahead of the animal on the circle,
    // which keeps it moving round. Heading (0, 0, 1) and side (1, 0, 0) at radius 100 give a point
    // about 71 along x and 71 along z from the vehicle. If the two cancel out, the side alone is
    // used.
    const vx_vec3d d = animal_unit({a.x + s.x, 0.0, a.z + s.z}).value_or(s);
    vx_vec3d t = vehicle + d * static_cast<double>(f.animal.orbit_radius);
    // Keeps the circle under water: for a vehicle at height 0 and a ceiling of -5 the target lies
    // at -5.
    t.y = std::min(vehicle.y, ceiling);
    f.animal.target_position = t;
    steer(f, 1.0);
}

// Bites a vehicle body at the point with the strength: a contact record in the body's frame.
void bite_vehicle(behaviour_frame& f, const sea_animal_ray_hit& hit, const vx_vec3d& point, float strength)
{
    // Only the contact is dropped here; a drag started by the caller goes on.
    if (!f.settings.vehicle_damage || f.world.is_invulnerable(hit.vehicle_id))
        return;
    vx_vec3d local;
    // The record's position is in the body's frame, so the world point is converted first, and a
    // body that is gone ends the bite.
    if (!f.world.body_local_point(hit.vehicle_id, hit.body_index, point, local) || !animal_finite(local))
        return;
    vehicle_contact_record record;
    record.kind = 0;
    record.vehicle_id = hit.vehicle_id;
    record.body_index = static_cast<std::int32_t>(hit.body_index);
    record.position = local;
    record.energy = strength;
    record.damage_scale = bite_damage_scale;
    f.world.add_vehicle_contact(record);
}

// A ray from `from` along the unit `direction` for `length`: the vehicle body it met first.
std::optional<sea_animal_ray_hit> bite_ray(behaviour_frame& f, const vx_vec3d& from,
                                           const vx_vec3d& direction, double length)
{
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    // The direction must be a unit vector, since it is scaled by the length to find the ray's end.
    const std::optional<sea_animal_ray_hit> hit = f.world.ray_cast(from, from + direction * length);
    if (!hit || hit->vehicle_id == 0)
        return std::nullopt;
    return hit;
}

// ---- sharks and megalodons

void shark_wander(behaviour_frame& f, bool megalodon)
{
    c_scene_object_animal& a = f.animal;
    // Sharks share this rule between wandering and retreating, and a new point is chosen only when
    // the timer has run out. A retreating megalodon gets new points too but picks no vehicle.
    if (a.state_timer != 0)
        return;
    a.target_position = wander_point(f, f.h, -0.5 * f.s);
    a.state_timer = (f.draw_mod(8) + 2) * 60;
    radius_grow(f);
    if (!megalodon && f.settings.sharks)
    {
        if (const std::optional<sea_animal_prey> p = first_prey(f, prey_range_squared, false))
        {
            // The timer set above also delays the first circle step, so the shark swims on towards
            // this wander point for 120 to 540 ticks before it closes in.
            a.prey_id = static_cast<std::int32_t>(p->object_id);
            a.behaviour_state = sea_animal_circle;
        }
    }
    else if (megalodon && a.behaviour_state == sea_animal_wander && f.settings.megalodon)
    {
        if (const std::optional<std::uint32_t> id = pick_eligible_vehicle(f))
        {
            // For a megalodon prey_id now holds a vehicle id, to be looked up with live_vehicle
            // and not with find_prey.
            a.prey_id = static_cast<std::int32_t>(*id);
            a.behaviour_state = sea_animal_circle;
        }
    }
    steer(f, 2.0);
}

// Tightens the circle; below 30 S a chance of a pass or an attack (with `attack_timer` when set).
void circle_choice(behaviour_frame& f, std::int32_t attack_timer)
{
    radius_shrink(f);
    // The radius is tested first, so a wide circle spends no draw. Close in, 1 call in 10 leaves
    // the circle: a quarter of those attack and the rest make a pass.
    if (f.animal.orbit_radius >= 30.0f * f.s || f.draw_mod(10) != 0)
        return;
    if (f.draw_mod(4) == 0)
    {
        f.animal.behaviour_state = sea_animal_attack;
        // With 0 the timer keeps the 60 ticks the circle state has just set.
        if (attack_timer > 0)
            f.animal.state_timer = attack_timer;
    }
    else
    {
        f.animal.behaviour_state = sea_animal_pass;
    }
}

void shark_circle(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    const std::optional<sea_animal_prey> prey = find_prey(f);
    // The health test is negated so that NaN also ends the hunt.
    if (!prey || vx_vec3d_distance_squared(prey->position, f.position) >= prey_range_squared ||
        !(prey->health >= 0.01f))
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        return;
    }
    // This may already switch the state to a pass or an attack. The circle point below is still
    // set, so the animal has a heading for this tick.
    circle_choice(f, 0);
    bool positive = false;
    const vx_vec3d s = side_direction(a, prey->position - f.position, positive);
    const double radius = a.orbit_radius;
    vx_vec3d t = prey->position + s * radius;
    // Holds the point below the surface even when the prey swims at the top.
    t.y = std::min(t.y, -0.5 * f.s);
    // Within 5 s of the point the shark has as good as reached it, so a new point is taken from
    // its present bearing off the prey, turned by 45 degrees. `positive` picks the sense of the
    // turn.
    if (vx_vec3d_distance_squared(t, f.position) < static_cast<double>(5.0f * f.s) * (5.0f * f.s))
    {
        if (const std::optional<vx_vec3d> o = animal_unit(f.position - prey->position))
        {
            const double angle = positive ? quarter_turn_half : -quarter_turn_half;
            const double c = std::cos(angle);
            const double n = std::sin(angle);
            // Turns the offset about the vertical axis and leaves its height alone: (1, 0, 0)
            // turned by +45 degrees becomes about (0.71, 0, -0.71).
            const vx_vec3d turned(c * o->x + n * o->z, o->y, -n * o->x + c * o->z);
            t = prey->position + turned * radius;
        }
    }
    a.target_position = t;
    steer(f, 1.0);
}

void megalodon_circle(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    const std::optional<sea_animal_vehicle> v = live_vehicle(f, a.prey_id);
    if (!v || vx_vec3d_distance_squared(v->position, f.position) > vehicle_range_squared)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        return;
    }
    // Passes a time limit that megalodon_attack needs, since it gives up once its timer reaches 0.
    circle_choice(f, 3600);
    circle_vehicle(f, v->position, -0.5 * f.s);
}

vx_vec3d mouth_point(const behaviour_frame& f, double reach)
{
    return f.position + forward_axis(f.animal) * reach;
}

void shark_pass(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    const std::optional<sea_animal_prey> prey = find_prey(f);
    if (!prey)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        return;
    }
    const double reach = 10.0 * f.s;
    // The pass is over when the prey is within 10 s of a point 2 ahead of the shark. Characters
    // being carried or limp do not end it.
    if (prey->is_character && !prey->is_carried_or_limp &&
        vx_vec3d_distance_squared(mouth_point(f, 2.0), prey->position) < reach * reach)
    {
        const double far = 250.0 * f.s;
        // The search does not leave out the present prey, so the shark may circle the same
        // character again.
        if (const std::optional<sea_animal_prey> next = first_prey(f, far * far, true))
        {
            a.prey_id = static_cast<std::int32_t>(next->object_id);
            a.behaviour_state = sea_animal_circle;
        }
        else
        {
            clear_prey(a);
            a.behaviour_state = sea_animal_wander;
        }
        // A zero timer lets the new state act on the next tick instead of waiting.
        a.state_timer = 0;
        return;
    }
    if (prey->is_character && prey->health > 0.0f)
    {
        a.target_position = prey->position;
        steer(f, 1.0);
        // Refreshed on each tick while the character lives, so after its death the shark keeps
        // going for 240 ticks before it gives up. A creature never refreshes it and is dropped
        // when the timer left by the circle runs out.
        a.state_timer = 240;
    }
    else if (a.state_timer == 0)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
    }
}

// The pass of a megalodon or kraken through its prey vehicle.
void vehicle_pass(behaviour_frame& f, std::int32_t prey)
{
    c_scene_object_animal& a = f.animal;
    const std::optional<sea_animal_vehicle> v = live_vehicle(f, prey);
    if (!v)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        return;
    }
    const double reach = 10.0 * f.s;
    if (vx_vec3d_distance_squared(mouth_point(f, 2.0), v->position) < reach * reach)
    {
        // Both ids are cleared before the next vehicle is stored, so wandering is what remains
        // when none is near.
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        if (const std::optional<std::uint32_t> next = first_eligible_vehicle(f, 250.0 * f.s))
        {
            // Each kind gets the id in the field that its circle state reads.
            if (a.kind == animal_kind_kraken)
                a.target_vehicle_id = static_cast<std::int32_t>(*next);
            else
                a.prey_id = static_cast<std::int32_t>(*next);
            a.behaviour_state = sea_animal_circle;
        }
        a.state_timer = 0;
        return;
    }
    a.target_position = v->position;
    steer(f, 1.0);
    a.state_timer = 240;
}

void shark_attack(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    const std::optional<sea_animal_prey> prey = find_prey(f);
    if (!prey)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        return;
    }
    // With s = 1 the mouth is 2 ahead, and the prey must be within 1 of it.
    const vx_vec3d bite = mouth_point(f, 2.0 * f.s);
    if (vx_vec3d_distance_squared(bite, prey->position) < static_cast<double>(f.s) * f.s)
    {
        if (prey->is_character && !prey->is_carried_or_limp)
        {
            // Taking hold turns the attack into a dive of 120 to 1140 ticks. The target is
            // replaced by the dive point, which shark_drag then steers to.
            a.behaviour_state = sea_animal_drag;
            a.target_position = dive_point(f);
            a.state_timer = (f.draw_mod(18) + 2) * 60;
            broadcast_dragging(f, prey->object_id, true);
        }
        else if (!prey->is_character)
        {
            // The state stays at attack, so a creature is hurt again on each tick it remains in
            // reach.
            broadcast<c_server_to_client_event_damage_character>(
                f.world, true,
                [&](c_server_to_client_event_damage_character& e)
                {
                    e.character_id = prey->object_id;
                    e.amount = 50.0f;
                    e.vector_b = vx_vec3(0.0f, 1.0f, 0.0f);
                });
        }
        return;
    }
    if (prey->health > 0.0f)
    {
        a.target_position = prey->position;
        steer(f, 1.0);
        a.state_timer = 240;
    }
    else if (a.state_timer == 0)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
    }
}

void megalodon_attack(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    // run_frame has already taken one off this tick, so the timer falls by two a tick here: 3600
    // lasts about 1800 ticks.
    if (a.state_timer > 0)
        --a.state_timer;
    const std::optional<sea_animal_vehicle> v = live_vehicle(f, a.prey_id);
    if (a.state_timer <= 0 || !v)
    {
        clear_prey(a);
        a.behaviour_state = sea_animal_wander;
        // A failed attack ends in a retreat 1 time in 20, otherwise in wandering.
        if (f.draw_mod(20) == 0)
            a.behaviour_state = sea_animal_retreat;
        return;
    }
    const vx_vec3d forward = forward_axis(a);
    const vx_vec3d m = f.position + forward * (2.2 * f.s);
    // A product above 0.6 means the vehicle lies within about 53 degrees of straight ahead. The
    // direction is tested first because it is none when mouth and vehicle coincide.
    if (const std::optional<vx_vec3d> d = animal_unit(v->position - m); d && forward.dot(*d) > 0.6)
    {
        // The ray's length follows the bare size and not s: size 100 reaches 15 beyond the mouth.
        if (const std::optional<sea_animal_ray_hit> hit = bite_ray(f, m, *d, 0.15 * a.size))
        {
            a.behaviour_state = sea_animal_drag;
            a.target_position = dive_point(f);
            a.state_timer = (f.draw_mod(10) + 5) * 60;
            // The drag names the vehicle the ray met, which can be another one than the prey.
            broadcast_dragging(f, hit->vehicle_id, true);
            broadcast_emp(f);
            bite_vehicle(f, *hit, m, megalodon_bite_strength);
            return;
        }
    }
    a.target_position = v->position + vx_vec3d(0.0, 2.0, 0.0);
    steer(f, 1.0);
}

void shark_drag(behaviour_frame& f, bool megalodon)
{
    c_scene_object_animal& a = f.animal;
    if (a.state_timer == 0)
    {
        a.behaviour_state = sea_animal_circle;
        // This lies under the 30 s limit of circle_choice, so the next circle step can already
        // lead to a new pass or attack.
        a.orbit_radius = 25.0f * f.s;
        if (megalodon)
        {
            if (f.draw_mod(4) == 0)
                a.behaviour_state = sea_animal_retreat;
            // The release is sent only while the prey can still be found.
            if (live_vehicle(f, a.prey_id))
                broadcast_dragging(f, 0, false);
        }
        else if (find_prey(f))
        {
            broadcast_dragging(f, 0, false);
        }
    }
    // Runs on each tick of the drag and on its last one. The factor 6 makes the height difference
    // dominate, so the animal goes down steeply.
    steer(f, 6.0);
}

// ---- the kraken

void kraken_attack(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    // As with the megalodon, this comes on top of the countdown in run_frame, so the attack timer
    // falls by two a tick.
    if (a.state_timer > 0)
        --a.state_timer;
    const std::optional<sea_animal_vehicle> v = live_vehicle(f, a.target_vehicle_id);
    if (a.state_timer > 0 && v)
    {
        // Spaces the bites: after a hit this is 60 or 120 ticks, and until it runs out the kraken
        // just follows the vehicle.
        if (a.bite_timer > 0)
        {
            --a.bite_timer;
        }
        else
        {
            const animal_limb& limb = a.attack_limb;
            const vx_vec3d limb_y = animal_rotate(limb.transform, vx_vec3(0.0f, 1.0f, 0.0f));
            // The bite starts near the limb's end, at nine tenths of its length along its own y
            // axis: a length of 50 gives 45.
            const vx_vec3d tip = limb.transform.translation() + limb_y * (0.9 * limb.length);
            const vx_vec3d forward = forward_axis(a);
            const std::optional<vx_vec3d> d = animal_unit(v->position - tip);
            // Nearly the whole half space ahead will do, up to about 84 degrees off the axis. The
            // direction is tested before it is read.
            const std::optional<sea_animal_ray_hit> hit =
                d && forward.dot(*d) > 0.1 ? bite_ray(f, tip, *d, 5.0 * a.size) : std::nullopt;
            if (hit)
            {
                bite_vehicle(f, *hit, tip, kraken_bite_strength);
                a.bite_timer = (f.draw_mod(2) + 1) * 60;
                // Bites land throughout the attack, but a hit turns into a drag only when the
                // timer is down to 199 or less.
                if (a.state_timer <= 199)
                {
                    a.behaviour_state = sea_animal_drag;
                    a.target_position = dive_point(f);
                    a.state_timer = (f.draw_mod(20) + 10) * 60;
                    broadcast_dragging(f, hit->vehicle_id, true);
                    broadcast_emp(f);
                    broadcast_sound(f, kraken_attack_sound, 4);
                    // Leaves before the lines below would replace the dive point with the
                    // vehicle's position.
                    return;
                }
            }
        }
        a.target_position = v->position + vx_vec3d(0.0, 2.0, 0.0);
        steer(f, 1.0);
        return;
    }
    // Reached when the time is up or the vehicle is gone.
    clear_prey(a);
    a.behaviour_state = sea_animal_wander;
    if (a.kraken.arm_mode == 2 && a.kraken.grab_sound_armed == 1)
    {
        // Disarmed before the sound goes out, so it is not repeated until something arms it again.
        a.kraken.grab_sound_armed = 0;
        broadcast_sound(f, kraken_attack_sound, 4);
    }
    if (f.draw_mod(100) == 0)
        a.behaviour_state = sea_animal_retreat;
}

void kraken_states(behaviour_frame& f)
{
    c_scene_object_animal& a = f.animal;
    switch (a.behaviour_state)
    {
    case sea_animal_wander:
        if (a.state_timer != 0)
            break;
        // The upper bound is far lower than a shark's: with s = 2 it is -16 where a shark has -1.
        a.target_position = wander_point(f, f.h, -8.0 * f.s);
        a.state_timer = (f.draw_mod(8) + 2) * 60;
        radius_grow(f);
        if (f.settings.megalodon)
        {
            if (const std::optional<std::uint32_t> id = pick_eligible_vehicle(f))
            {
                a.target_vehicle_id = static_cast<std::int32_t>(*id);
                a.behaviour_state = sea_animal_circle;
            }
        }
        steer(f, 2.0);
        break;
    case sea_animal_circle:
    {
        if (a.state_timer != 0)
            break;
        // The circle is reconsidered once in 60 ticks, so the chances below count per step and not
        // per tick.
        a.state_timer = 60;
        const std::optional<sea_animal_vehicle> v = live_vehicle(f, a.target_vehicle_id);
        if (!v || vx_vec3d_distance_squared(v->position, f.position) > vehicle_range_squared)
        {
            clear_prey(a);
            a.behaviour_state = sea_animal_wander;
            break;
        }
        radius_shrink(f);
        if (a.orbit_radius < 30.0f * f.s && f.draw_mod(10) == 0)
        {
            a.behaviour_state = sea_animal_pass;
            if (f.draw_mod(4) == 0)
            {
                a.behaviour_state = sea_animal_attack;
                // Only an attack gets the long timer; a pass keeps the 60 set above.
                a.state_timer = 3600;
                broadcast_sound(f, kraken_attack_sound, 4);
            }
        }
        // The circle point turns by the idle limb, whatever the new state.
        const std::int32_t state = a.behaviour_state;
        // axis_frame reads the state, so it is put back to circle for this one call. Without that,
        // an attack just chosen would aim the point by the attack limb.
        a.behaviour_state = sea_animal_circle;
        circle_vehicle(f, v->position, -8.0 * f.s);
        a.behaviour_state = state;
        break;
    }
    case sea_animal_pass:
        vehicle_pass(f, a.target_vehicle_id);
        break;
    case sea_animal_attack:
        kraken_attack(f);
        break;
    case sea_animal_drag:
    {
        const std::optional<sea_animal_vehicle> v = live_vehicle(f, a.target_vehicle_id);
        if (a.state_timer == 0)
        {
            a.behaviour_state = sea_animal_circle;
            a.orbit_radius = 25.0f * f.s;
            if (f.draw_mod(8) == 0)
                a.behaviour_state = sea_animal_retreat;
            // Without a live vehicle there is no drag to release.
            if (v)
                broadcast_dragging(f, 0, false);
        }
        // While the vehicle lives it is followed, which replaces the dive point set at the bite.
        // Once it is gone the old target stays.
        if (v)
            a.target_position = v->position + vx_vec3d(0.0, 2.0, 0.0);
        steer(f, 6.0);
        break;
    }
    case sea_animal_retreat:
        if (a.state_timer != 0)
            break;
        // Keeps the retreat near the floor: with a floor of -100 and s = 10 the offset lies
        // between -85 and -65, and over shallow ground the upper bound stops at 0.
        a.target_position = wander_point(f, f.h + 5.0 + f.s, std::min(0.0, f.h + 25.0 + f.s));
        a.state_timer = (f.draw_mod(5) + 5) * 60;
        radius_grow(f);
        steer(f, 2.0);
        // Leaves the retreat 1 time in 10, and this is drawn once for each retreat point.
        if (f.draw_mod(10) == 0)
            a.behaviour_state = sea_animal_wander;
        break;
    default:
        break;
    }
}

// The frame of every call: the timer, the kind's rules, event 105 on a change.
template <typename Rules>
void run_frame(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal, Rules&& rules)
{
    const vx_vec3d position = animal.transform.translation();
    const float size = animal.body_size();
    // An unusable position or size leaves the animal as it is, its timer included.
    if (!animal_finite(position) || !animal_size_is_usable(size))
        return;
    // Counted down before the rules run, so a timer set to 60 reads 0 on the sixtieth tick after
    // that.
    if (animal.state_timer > 0)
        --animal.state_timer;
    // These must be copies taken before the rules run, since they show afterwards whether anything
    // changed.
    const vx_vec3 heading = animal.swim_direction;
    const vx_vec3d target = animal.target_position;
    const std::int32_t state = animal.behaviour_state;

    behaviour_frame f{
        world, random, animal, world.settings(), position, size * animal_kind_scale(animal.kind)};
    const std::optional<float> floor = world.terrain_height(position);
    f.h = floor && std::isfinite(*floor) ? *floor : 0.0f;
    // A missing floor reads as height 0 in h, so the rules are also told whether there was one.
    rules(f, floor.has_value());

    if (animal.owner_record == nullptr)
        return;
    // A change of timer or circle radius alone sends nothing to the peers.
    if (heading == animal.swim_direction && target == animal.target_position &&
        state == animal.behaviour_state)
        return;
    const std::uint32_t id = animal.owner_record->id;
    broadcast<c_server_to_client_event_set_shark_state>(world, false,
                                                        [&](c_server_to_client_event_set_shark_state& e)
                                                        {
                                                            e.object_id = id;
                                                            e.vector = animal.swim_direction;
                                                            e.position = animal.target_position;
                                                            e.value = vx_x32::of(animal.behaviour_state);
                                                        });
}

} // namespace

void sea_animal_update_whale(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal)
{
    run_frame(world, random, animal,
              [](behaviour_frame& f, bool)
              {
                  c_scene_object_animal& a = f.animal;
                  // A whale only wanders. In any other state it keeps its heading, and its timer
                  // just runs down.
                  if (a.behaviour_state != sea_animal_wander || a.state_timer != 0)
                      return;
                  a.target_position = wander_point(f, f.h, -0.5 * f.s);
                  a.state_timer = (f.draw_mod(8) + 2) * 60;
                  steer(f, 2.0);
              });
}

void sea_animal_update_shark(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal)
{
    run_frame(world, random, animal,
              [](behaviour_frame& f, bool has_floor)
              {
                  c_scene_object_animal& a = f.animal;
                  const bool megalodon = a.is_megalodon();
                  // A held character forces the drag from whatever state the shark was in, and the
                  // prey id is set so that shark_drag can find the character when it ends.
                  if (a.held_character_id != 0 && a.behaviour_state != sea_animal_drag)
                  {
                      a.behaviour_state = sea_animal_drag;
                      a.state_timer = (f.draw_mod(9) + 1) * 60;
                      a.prey_id = static_cast<std::int32_t>(a.held_character_id);
                  }
                  // A megalodon breaks off where the floor is unknown or higher than -15. This
                  // comes before the switch, so it overrules a chase or a drag: at -14 it
                  // retreats, at -15 it stays.
                  if (megalodon && a.behaviour_state != sea_animal_retreat && (!has_floor || f.h > -15.0f))
                      a.behaviour_state = sea_animal_retreat;

                  switch (a.behaviour_state)
                  {
                  case sea_animal_wander:
                  case sea_animal_retreat:
                      shark_wander(f, megalodon);
                      break;
                  case sea_animal_circle:
                      // Circling waits for its timer, while passes, attacks and drags run on each
                      // tick.
                      if (a.state_timer != 0)
                          break;
                      a.state_timer = 60;
                      if (megalodon)
                          megalodon_circle(f);
                      else
                          shark_circle(f);
                      break;
                  case sea_animal_pass:
                      if (megalodon)
                          vehicle_pass(f, a.prey_id);
                      else
                          shark_pass(f);
                      break;
                  case sea_animal_attack:
                      if (megalodon)
                          megalodon_attack(f);
                      else
                          shark_attack(f);
                      break;
                  case sea_animal_drag:
                      shark_drag(f, megalodon);
                      break;
                  default:
                      break;
                  }
                  // Comes last because it may overrule the target and the state the rules have
                  // just chosen.
                  if (megalodon)
                      sea_animal_avoid_land(f.world, f.random, a);
              });
}

void sea_animal_update_kraken(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal)
{
    run_frame(world, random, animal,
              [](behaviour_frame& f, bool)
              {
                  c_scene_object_animal& a = f.animal;
                  // The death sound goes out once per kill.
                  if (a.just_died == 0)
                  {
                      // Rearms the sound while just_died is 0, so a later death is heard again.
                      a.death_sound_sent = 0;
                  }
                  else if (a.death_sound_sent == 0)
                  {
                      a.death_sound_sent = 1;
                      broadcast_sound(f, kraken_death_sound, 2);
                  }
                  // Enough pain makes the kraken let go and flee. The reset to -1000 means more
                  // than 1500 must build up before this happens again.
                  if (a.pain > 500.0f)
                  {
                      broadcast_sound(f, kraken_death_sound, 2);
                      broadcast_dragging(f, 0, false);
                      a.behaviour_state = sea_animal_retreat;
                      // With the timer at 0, kraken_states picks the retreat point in this same
                      // tick.
                      a.state_timer = 0;
                      a.pain = -1000.0f;
                  }
                  kraken_states(f);
                  sea_animal_avoid_land(f.world, f.random, a);
              });
}

void sea_animal_update(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal)
{
    switch (animal.kind)
    {
    // Megalodons come through here as well; the shark rules tell them apart. Kinds not listed are
    // left untouched.
    case animal_kind_shark:
        sea_animal_update_shark(world, random, animal);
        break;
    case animal_kind_whale:
        sea_animal_update_whale(world, random, animal);
        break;
    case animal_kind_kraken:
        sea_animal_update_kraken(world, random, animal);
        break;
    default:
        break;
    }
}

void sea_animal_avoid_land(sea_animal_world& world, std::uint32_t& random, c_scene_object_animal& animal)
{
    const vx_vec3d position = animal.transform.translation();
    if (!animal_finite(position))
        return;
    const std::optional<vx_vec2i> island = world.island_tile_at(position);
    if (!island)
        return;
    // Tile (3, -2) has its centre at (3000, 0, -2000). The height is 0, so the animal's depth
    // counts in the distance as well.
    const vx_vec3d centre(island->x * animal_tile_size, 0.0, island->y * animal_tile_size);
    const std::optional<vx_vec3d> to_centre = animal_unit(centre - position);
    // Acts only within 450 of the centre and while the heading leads towards it, so an animal
    // already swimming away keeps its course. At the exact centre there is no direction, and
    // nothing changes.
    if (vx_vec3d_distance_squared(position, centre) >= island_reach_squared || !to_centre ||
        vx_vec3d_from_vec3(animal.swim_direction).dot(*to_centre) <= 0.1)
        return;
    const std::optional<vx_vec2i> ocean = world.nearest_open_ocean_tile(position, open_ocean_search_radius);
    // With no open ocean within 10000 the chosen course stands.
    if (!ocean)
        return;
    const auto fraction = [&] { return static_cast<double>(random_lcg_next(random)) / 32767.0; };
    // A spread of 300 either way stays well inside the ocean tile, which is 1000 wide.
    const double x = ocean->x * animal_tile_size + (fraction() * 600.0 - 300.0);
    const double z = ocean->y * animal_tile_size + (fraction() * 600.0 - 300.0);
    // Keeps the height of the old target. The heading below is then worked out as steer does with
    // a factor of 2.
    animal.target_position = vx_vec3d(x, animal.target_position.y, z);
    const vx_vec3d& t = animal.target_position;
    if (const std::optional<vx_vec3d> d =
            animal_unit({t.x - position.x, 2.0 * (t.y - position.y), t.z - position.z}))
        animal.swim_direction = vx_vec3_from_vec3d(*d);
    // Gives 30 to 59 times 60, so 1800 to 3540 ticks. With the prey dropped and the state at
    // wander, no new hunt begins until they are over, which leaves time to get clear of the
    // island.
    animal.state_timer = static_cast<std::int32_t>(random_lcg_next(random) % 30 + 30) * 60;
    clear_prey(animal);
    animal.behaviour_state = sea_animal_wander;
}
