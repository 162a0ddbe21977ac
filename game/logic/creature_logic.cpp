// creature_logic, the creature step: the perception scan, the every-tick steps (ids to objects,
// attachments, kills, owner trail, bleed-out timer) and the authority's steps (fetch end, vitals).
// States, owners, targets and vitals change only on the authority; clients hear of them through
// events 166, 167 and the health sync.

#include "game/logic/creature_logic.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/creature_tick.h"
#include "game/logic/trail_point_in_body.h"

#include "definitions/c_component_definition.h"
#include "definitions/inventory_item_table.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/character_vital_reports.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Ceiling of pseudo_incapacitated_ticks here: tick_creature counts the timer up towards it while
// health is above 0 and down from it while health is 0.
constexpr std::int32_t creature_bleed_out_full = bleed_out_full_ticks;
// Thrown objects a dog fetches (record type 67).
constexpr std::int32_t creature_fetch_type_thrown = 67;

vx_vec3d creature_facing_of(const c_scene_object_creature& creature)
{
    // The creature looks along its own negative z axis, so the third column is negated; with an
    // identity transform the facing is (0, 0, -1). scan_record takes dot products with this vector
    // to tell front from back.
    const vx_vec3d third = creature.transform.column3(2);
    return {-third.x, -third.y, -third.z};
}

// The eyes of a record's live character, else the record's position.
vx_vec3d creature_eyes_or_position(const c_object_record& record)
{
    // A live object that is not a character, such as another creature, falls through to the
    // record's position, as does a record with no live object.
    if (record.live_object)
    {
        if (const c_scene_object_character* character = record.live_object->as_character())
            return character->eye_position(false, true);
    }
    return record.position();
}

bool creature_object_is_held(const c_scene_object& object)
{
    // as_movable is reached through a const_cast only because it is called on a const object;
    // nothing is changed here. An object that is not movable counts as not held.
    const c_scene_object_movable* movable = const_cast<c_scene_object&>(object).as_movable();
    return movable != nullptr &&
           (movable->holder_character != nullptr || movable->holder_creature != nullptr);
}

// A record the fetcher goes after: a live dynamic object, not held, of a fetched kind.
bool creature_is_fetchable(const c_object_record& record)
{
    // The live object is tested first because the held test dereferences it. A held object is left
    // out, so the creature does not go after something already in someone's hands.
    if (!record.live_object || creature_object_is_held(*record.live_object))
        return false;
    switch (static_cast<std::int32_t>(record.type))
    {
    case creature_fetch_type_thrown:
    case dynamic_object_type_glow_stick:
        return true;
    case dynamic_object_type_hand_flare:
    case dynamic_object_type_flare_parachute:
    case dynamic_object_type_flare_signal:
        // Flares count only in states 1 and 4; in other states the same object is ignored.
        return record.flare_state == 1 || record.flare_state == 4;
    case dynamic_object_type_equipment:
        // Equipment must be of the small category and still younger than the age limit, so items
        // that have lain longer are no longer fetched.
        return inventory_item_get_definition(record.item_data.item).category == item_category_small &&
               record.time_alive < creature_fetch_item_age_limit;
    default:
        return false;
    }
}

bool creature_prey_alive(const c_object_record& record)
{
    // A health that is NaN or infinite counts as not alive, so a record with a broken value is not
    // hunted.
    return std::isfinite(record.pseudo_health) && record.pseudo_health > 0.0f;
}

// Event 166 with the creature's state, to every peer with an update. The creature's own tick
// sends no second one this tick.
void send_creature_state(c_logic_peer_session& session, c_scene_object_creature& creature)
{
    // A separate event is built for each peer because the peer's list takes ownership of it. The
    // signed ids are cast to unsigned, so "no target" (-1) travels as 0xFFFFFFFF.
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        c_server_to_client_event_list* list = session.peer_at(i).update_events();
        if (list == nullptr)
            continue;
        auto event = vx_make_owned<c_server_to_client_event_sync_creature_state>();
        event->object_id = creature.object_id;
        event->value_a = creature.state;
        event->value_b = creature.state_ticks;
        event->position = creature.move_target;
        event->value_c = static_cast<std::uint32_t>(creature.attack_ticks);
        event->value_d = creature.random_seed;
        event->value_e = static_cast<std::uint32_t>(creature.target_id);
        event->value_f = static_cast<std::uint32_t>(creature.fetch_id);
        list->push_back(std::move(event));
    }
    // Set even when no peer had an event list, and after every caller's send in this step: scan,
    // kill, fetch end and hurt.
    creature.state_sent = true;
}

void send_creature_sound(c_logic_peer_session& session, const c_scene_object_creature& creature,
                         std::uint8_t group, std::uint8_t index)
{
    // Sends to the same peers as send_creature_state but leaves state_sent alone, so a sound does
    // not stand in for a state update.
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        c_server_to_client_event_list* list = session.peer_at(i).update_events();
        if (list == nullptr)
            continue;
        auto event = vx_make_owned<c_server_to_client_event_play_creature_sfx>();
        event->object_id = creature.object_id;
        event->value = group;
        event->sound_index = index;
        list->push_back(std::move(event));
    }
}

// What one scan found.
struct creature_scan_result
{
    // Each distance means something only while its pointer is set (or has_sound for the sound).
    // creature_scan_nearer relies on this: it ignores the distance when there is no best yet.
    c_object_record* look = nullptr;
    double look_d2 = 0.0;
    c_object_record* survivor = nullptr;
    double survivor_d2 = 0.0;
    c_object_record* flee_from = nullptr;
    double flee_d2 = 0.0;
    c_object_record* prey = nullptr;
    double prey_d2 = 0.0;
    c_object_record* fetch = nullptr;
    double fetch_d2 = 0.0;
    bool has_sound = false;
    vx_vec3d sound_position;
    double sound_d2 = 0.0;
};

bool creature_scan_nearer(const c_object_record* best, double best_d2, double d2)
{
    // The comparison is strict, so at equal distances the record seen first stays. That is why the
    // scan must visit records in the list's order.
    return best == nullptr || d2 < best_d2;
}

// The damage rate of the fires near a creature at `position` (0 or less), on the vitals' scan ticks:
// lit fires within their radius, the forest fire's exposure and the vehicle fires.
float creature_fire_damage_rate(const creature_environment& environment, const vx_vec3d& position)
{
    // Rates are negative, so std::min keeps the strongest fire rather than adding fires up. For a
    // lit fire of radius 4 and magnitude 1 at distance 2, the share is 1 - 4/16 = 0.75 and the
    // rate -15.
    float fire = 0.0f;
    for (const vital_fire& f : environment.fires)
    {
        if (!f.is_lit)
            continue;
        // A radius below 1 or not finite becomes 1, which also keeps the division below away from
        // zero.
        const double radius = std::max(1.0, static_cast<double>(finite_or(f.radius, 1.0f)));
        const double d2 = (f.position - position).length_squared();
        if (d2 < radius * radius)
            fire = std::min(fire, static_cast<float>((1.0 - d2 / (radius * radius)) *
                                                     finite_or(f.magnitude, 0.0f) * -20.0));
    }
    // Forest exposure up to 0.9 does nothing; at 1.0 it gives about -20. It competes with the
    // single fires through std::min, while the vehicle fire damage is added on top, and a positive
    // value there is cut to 0 so that it cannot heal.
    const float e = finite_or(environment.forest_fire_exposure, 0.0f);
    if (e > 0.9f)
        fire = std::min(fire, (e - 0.9f) * -200.0f);
    fire += std::min(0.0f, finite_or(environment.vehicle_fire_damage, 0.0f));
    return fire * creature_fire_scan_factor;
}

// A creature's impact: a change of velocity over its threshold (lower seated) costs health, at
// most once per cooldown. The health rate it adds (0 or less).
float creature_impact_rate(c_scene_object_creature& creature)
{
    // The cooldown is lowered before it is tested, so after an impact sets it to N, the next one
    // can count N calls later. This relies on one call per tick, which run_creature_vitals makes.
    if (creature.impact_cooldown > 0)
        --creature.impact_cooldown;
    const float threshold =
        creature.seat != nullptr ? creature_impact_threshold_seated : creature_impact_threshold_free;
    // previous_velocity is stored at the end of run_creature_vitals, so this is the change over
    // one vitals step. A change that is not finite reads as 0 and causes no impact.
    const vx_vec3 change = creature.velocity - creature.previous_velocity;
    const float a =
        finite_or(std::sqrt(change.x * change.x + change.y * change.y + change.z * change.z), 0.0f);
    if (a > threshold && creature.impact_cooldown == 0)
    {
        creature.impact_cooldown = creature_impact_cooldown_ticks;
        const float f = std::clamp((a - threshold) / (creature_impact_full - threshold), 0.0f, 1.0f);
        // The strength is rounded to tenths, giving eleven levels. Just over the threshold f is
        // near 0 and the rate is -600; f = 0.5 gives floor(5.5) = 5 and -(4.5 + 1) * 600 = -3300;
        // f = 1 gives -6000. The caller multiplies by the step, so at a step of 1/60 these cost
        // 10, 55 and 100 health.
        return -(std::floor(10.0f * f + 0.5f) * 0.9f + 1.0f) * 600.0f;
    }
    return 0.0f;
}

// The nearest sound a hunting creature at `position` hears, into `found`.
void hear_nearest_sound(creature_world& world, const vx_vec3d& position, creature_scan_result& found)
{
    const std::uint32_t sounds = world.heard_sound_count();
    for (std::uint32_t i = 0; i < sounds; ++i)
    {
        const creature_heard_sound sound = world.heard_sound_at(i);
        const double d2 = (sound.position - position).length_squared();
        // The sound carries its own squared reach, and one lying exactly at its reach is not
        // heard. Among those heard the nearest wins, the first one on a tie.
        if (sound.reach_squared > d2 && (!found.has_sound || d2 < found.sound_d2))
        {
            found.has_sound = true;
            found.sound_position = sound.position;
            found.sound_d2 = d2;
        }
    }
}

// One perception scan: what it reads of its creature, at a clock total, and what it found so far.
struct creature_scan
{
    // Reads the record and the definition without a test, so the creature must have both;
    // tick_creature returns early when the record is null. The mouth is the jaw's place carried
    // from the creature's space into the world, and hunting rays start there.
    creature_scan(c_scene_object_creature& creature_, std::int32_t clock, bool is_authority, bool sharks)
        : creature(creature_), self(*creature_.record), position(creature_.transform.translation()),
          facing(creature_facing_of(creature_)),
          mouth(vx_mat4d::transformed_point(creature_.transform,
                                            vx_vec3d_from_vec3(creature_.jaw_matrix.translation()))),
          flags(creature_.definition->flags)
    {
        // The XOR is zero under the mask only when the clock and the id agree in those bits, which
        // spreads creatures over different ticks. With a mask of 7, for example, id 5 would match
        // at clocks 5, 13 and 21. The scan tick must fall due as well.
        adopt_due = is_authority && (flags & creature_flag_approaches_players) != 0 &&
                    ((static_cast<std::uint32_t>(clock) ^ creature.object_id) & creature_adopt_mask) == 0 &&
                    (creature.state == 0 || creature.state == 1);
        flees = is_authority && (flags & (creature_flag_flees_near | creature_flag_flees_far)) != 0;
        // A creature with both flee flags uses the far range.
        flee_range =
            (flags & creature_flag_flees_far) != 0 ? creature_flee_far_squared : creature_flee_near_squared;
        hunts = is_authority && sharks && (flags & creature_predator_groups) != 0;
        // Not limited to the authority: clients also find the fetched object and set fetch_id,
        // while only the authority changes the state. A creature already fetching or holding
        // something does not look for another object.
        fetches = (flags & creature_flag_fetches) != 0 && creature.state != creature_state_fetch &&
                  creature.dragged_object == nullptr;
    }

    c_scene_object_creature& creature;
    const c_object_record& self;
    const vx_vec3d position;
    const vx_vec3d facing;
    const vx_vec3d mouth;
    const std::uint32_t flags;
    bool adopt_due = false;
    bool flees = false;
    double flee_range = 0.0;
    bool hunts = false;
    bool fetches = false;
    std::uint32_t rays = 0;
    creature_scan_result found;
};

// The largest squared distance at which a record counts in the scan; farther ones change nothing.
double creature_scan_reach_squared(const creature_scan& scan)
{
    // Starts at the look range because looking has no switch of its own, then grows with each
    // active sense. The scan index uses this to leave out far records, so a new or wider range in
    // scan_record must be added here too, or records within it could be missed.
    double reach = creature_look_range_squared;
    if (scan.adopt_due)
        reach = std::max(reach, creature_adopt_far_squared);
    if (scan.flees)
        reach = std::max(reach, scan.flee_range);
    if (scan.hunts)
        reach = std::max(reach, creature_hunt_range_squared);
    if (scan.fetches)
        reach = std::max(reach, creature_fetch_range_squared);
    return reach;
}

// A hunting scan's look at a record within its range: a ray, when the record is of a group it hunts.
void creature_scan_hunt(creature_world& world, creature_scan& scan, c_object_record& other, double d2)
{
    const bool is_character = other.type == dynamic_object_type_character;
    // A creature of a kind with no definition is judged with flags of 0. Characters skip the group
    // test and may be hunted by any hunting creature.
    const c_creature_definition* other_kind =
        is_character ? nullptr : creature_definition_find(other.creature_type);
    const bool other_group_ok =
        is_character || creature_may_hunt(scan.flags, other_kind != nullptr ? other_kind->flags : 0u);
    if (!other_group_ok)
        return;
    // The toggle lives in the creature and flips with each ray, so it carries over between scans.
    // A character is aimed at by the eyes on one ray and by the record's position on another, so
    // one partly behind cover can still be found; other creatures are aimed at by position either
    // way.
    scan.creature.ray_toggle = !scan.creature.ray_toggle;
    const vx_vec3d aim =
        is_character && scan.creature.ray_toggle ? creature_eyes_or_position(other) : other.position();
    // Counted before the result is known, so blocked rays also use up the scan's ray limit.
    ++scan.rays;
    // A blocked record leaves the earlier prey in place, so a farther one in view is kept over a
    // nearer one behind a wall.
    if (world.ray_reaches(scan.mouth, aim, other))
    {
        scan.found.prey = &other;
        scan.found.prey_d2 = d2;
    }
}

// One record of the registry in the scan.
void scan_record(creature_world& world, creature_scan& scan, c_object_record* other)
{
    const c_scene_object_creature& creature = scan.creature;
    creature_scan_result& found = scan.found;
    if (other == nullptr || other == &scan.self || other->is_removed_or_transient())
        return;
    // The object this creature fetched and now holds is skipped, or it would keep being the
    // nearest thing to look at.
    if (creature.dragged_object != nullptr && creature.fetch_id >= 0 &&
        other->id == static_cast<std::uint32_t>(creature.fetch_id))
        return;
    const vx_vec3d offset = other->position() - scan.position;
    const double d2 = offset.length_squared();
    // Keeps NaN and infinity out of the best distances, where later comparisons would give wrong
    // answers.
    if (!std::isfinite(d2))
        return;
    // How far ahead the record lies along the facing, a distance and not an angle: for facing (0,
    // 0, -1) and offset (3, 0, -4) it is 4. A negative value is behind the creature.
    const double front = offset.dot(scan.facing);

    if (d2 < creature_look_range_squared && front > creature_look_front &&
        creature_scan_nearer(found.look, found.look_d2, d2))
    {
        found.look = other;
        found.look_d2 = d2;
    }
    const bool is_character = other->type == dynamic_object_type_character;
    // Adoption takes a ring: the character must be beyond the near distance and within the far
    // one, and not yet discovered.
    if (scan.adopt_due && is_character && other->char_type == 1 && !other->survivor_discovered &&
        d2 > creature_adopt_near_squared && d2 < creature_adopt_far_squared &&
        creature_scan_nearer(found.survivor, found.survivor_d2, d2))
    {
        found.survivor = other;
        found.survivor_d2 = d2;
    }
    // Fleeing has no facing test, so a character behind the creature scares it too.
    if (scan.flees && is_character && d2 < scan.flee_range &&
        creature_scan_nearer(found.flee_from, found.flee_d2, d2))
    {
        found.flee_from = other;
        found.flee_d2 = d2;
    }
    // The cheap tests come first because a passing record may cost a ray, and only one nearer than
    // the current prey gets that far. Once the ray limit is reached, later records are not tried
    // in this scan, even if nearer.
    if (scan.hunts && (is_character || other->type == dynamic_object_type_creature) && other->live_object &&
        d2 < creature_hunt_range_squared && front > 0.0 && creature_prey_alive(*other) &&
        creature_scan_nearer(found.prey, found.prey_d2, d2) && scan.rays < creature_hunt_ray_limit)
        creature_scan_hunt(world, scan, *other, d2);
    if (scan.fetches && d2 < creature_fetch_range_squared &&
        creature_scan_nearer(found.fetch, found.fetch_d2, d2) && creature_is_fetchable(*other))
    {
        found.fetch = other;
        found.fetch_d2 = d2;
    }
}

// A predator's agitation and target after its scan (the authority's only).
void apply_creature_hunt(c_scene_object_creature& creature, const creature_scan_result& found)
{
    if (found.prey != nullptr)
    {
        // Agitation from seen prey grows by one per scan with no limit but the integer's own; the
        // test prevents signed overflow.
        if (creature.agitation < std::numeric_limits<std::int32_t>::max())
            ++creature.agitation;
        creature.target_id = static_cast<std::int32_t>(found.prey->id);
        creature.move_target = found.prey->position();
    }
    else if (found.has_sound)
    {
        // A sound alone cannot lift agitation above 2. As sounds are only sought while agitation
        // is below 1, a steady sound takes it from 0 to 1, the next scan without prey does not
        // listen and drops it to 0, and then it is heard again. The target is cleared because only
        // a place is known.
        if (creature.agitation <= 1)
            ++creature.agitation;
        creature.target_id = -1;
        creature.move_target = found.sound_position;
    }
    else
    {
        // Also reached when the sharks setting is off, since no prey or sound is then found: the
        // predator calms by one per scan and loses its target. Agitation may go far below 0.
        if (creature.agitation > std::numeric_limits<std::int32_t>::min())
            --creature.agitation;
        creature.target_id = -1;
    }
}

// What the scan found sets the creature's owner, targets and state.
void apply_creature_scan(const creature_scan& scan, bool is_authority)
{
    // The order of the blocks is a priority. A flee replaces a greet state, and a fetch replaces
    // both while the flee's move_target stays. For predators apply_creature_hunt comes last and
    // rewrites target_id. States are reset only when they differ, so a running one is not started
    // over at each scan.
    c_scene_object_creature& creature = scan.creature;
    const creature_scan_result& found = scan.found;
    const vx_vec3d& position = scan.position;
    if (found.survivor != nullptr)
    {
        creature.target_id = static_cast<std::int32_t>(found.survivor->id);
        if (creature.state != creature_state_greet)
            creature.reset_state(creature_state_greet);
    }
    if (found.flee_from != nullptr)
    {
        if (creature.state != creature_state_flee)
            creature.reset_state(creature_state_flee);
        // The point lies directly away from the character, farther off the greater their distance.
        // With a factor of 2, for example, a creature at x = 10 fleeing from x = 7 would head for
        // 10 + 3 * 2 = 16.
        creature.move_target =
            position + (position - found.flee_from->position()) * creature_flee_target_factor;
    }
    if (found.fetch != nullptr)
    {
        creature.fetch_id = static_cast<std::int32_t>(found.fetch->id);
        if (is_authority && creature.state != creature_state_fetch)
            creature.reset_state(creature_state_fetch);
    }
    // Finding nothing leaves the last look_id in place; tick_creature drops it once its record no
    // longer resolves.
    if (found.look != nullptr)
        creature.look_id = static_cast<std::int32_t>(found.look->id);
    if (is_authority && (scan.flags & creature_predator_groups) != 0)
        apply_creature_hunt(creature, found);
}

// How many of the world's first `count` creatures scan at its clock total.
std::uint32_t creature_scans_due(creature_world& world, std::uint32_t count)
{
    const std::int32_t clock = world.clock_ticks();
    std::uint32_t scans = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The same due test and clock as in tick_creature, so the count given to the index matches
        // the scans that follow.
        const c_scene_object_creature& creature = world.creature_at(i);
        if (creature.record != nullptr && creature_scan_due(clock, creature.object_id))
            ++scans;
    }
    return scans;
}

} // namespace

void creature_logic::tick_creatures(c_logic_peer_session& session, character_vital_reports& reports)
{
    creature_world* world = m_world.creatures();
    if (world == nullptr)
        return;
    const std::uint32_t count = world->creature_count();
    // The pass is a named local so that it lasts through the whole loop; the creatures' scans
    // share the index under it.
    const creature_scan_index::pass scans(m_scan_index, creature_scans_due(*world, count));
    for (std::uint32_t i = 0; i < count; ++i)
        tick_creature(*world, session, reports, &world->creature_at(i));
}

void creature_logic::sync_creature_attachments(creature_world& world, c_scene_object_creature& creature)
{
    c_object_record* record = creature.record;
    if (record == nullptr)
        return;
    // The record's attach state is what should hold, and the creature's pointers are what does.
    // Releases come before pick-ups so that a hand or seat is free first. The index is invalidated
    // after each change because later creatures in the same pass still scan with it.
    const c_character_attach_state& state = record->attach_state;
    // A held character is the character's own record's business (its animal link), not this one's.
    if (!state.carrying_object.is_attached && creature.dragged_object != nullptr &&
        creature.dragged_object->as_movable() != nullptr)
    {
        world.release_movable(creature);
        m_scan_index.invalidate();
    }
    if (!state.vehicle_seat.is_attached && creature.seat != nullptr)
    {
        world.leave_seat(creature);
        m_scan_index.invalidate();
    }
    if (state.carrying_object.is_attached && creature.dragged_object == nullptr)
    {
        c_object_record* target = world.registry().find_record(state.carrying_object.scene_object_id);
        // The creature may not hold itself, and the target must be live and movable. If it is not
        // yet, nothing is changed and the next tick tries again, since the record still says
        // attached.
        if (target != nullptr && target != record && target->live_object &&
            target->live_object->as_movable() != nullptr)
        {
            world.pick_up_movable(creature, *target->live_object);
            m_scan_index.invalidate();
        }
    }
    if (state.vehicle_seat.is_attached && creature.seat == nullptr)
        take_record_seat(world, creature, state.vehicle_seat);
}

void creature_logic::take_record_seat(creature_world& world, c_scene_object_creature& creature,
                                      c_vehicle_attachment place)
{
    // A missing component, or one that is no seat, leaves the creature unseated; the record still
    // asks for the seat, so the next tick looks again. The place is passed by value, so the ids
    // reported below stay those asked for even if entering the seat changes the record.
    c_scene_vehicle_component_base* component =
        m_world.find_vehicle_component(place.vehicle_id, place.body_index, place.voxel_position);
    c_scene_vehicle_component_seat* seat = component != nullptr ? component->as_seat() : nullptr;
    if (seat == nullptr)
        return;
    const bool is_seated = world.enter_seat(creature, *seat, place);
    // The index is invalidated even when the seat is refused; only a successful sit is reported to
    // the addons.
    m_scan_index.invalidate();
    if (!is_seated)
        return;
    if (c_addon_notifications* addons = m_world.addons())
        addons->playlists_on_creature_sit(static_cast<std::int32_t>(creature.object_id),
                                          static_cast<std::int32_t>(place.vehicle_id),
                                          seat->get_display_name());
}

// The creature step's perception scan (its scan ticks only): what the creature sees, hears and
// flees from sets its owner, targets and behaviour; the authority sends its state.
// The trail of the character a following creature walks after: its points on vehicle bodies follow
// the bodies, and the owner's place is added when it moved on from the newest.
void creature_logic::follow_owner_trail(c_scene_object_creature& creature)
{
    // target_character must be set; tick_creature checks it before calling.
    c_scene_object_character& owner = *creature.target_character;
    for (creature_trail_point& point : creature.trail)
    {
        // Only points tied to a vehicle body are moved. Ground points and jumps from the ground
        // stay where they were in the world.
        if (point.kind != creature_trail_body && point.kind != creature_trail_jump_on_body)
            continue;
        vx_mat4d body;
        // If the body is no longer found, the point keeps its last world position.
        if (m_world.motion_view().find_body_transform(point.vehicle_id, point.body_id, body))
            point.world_position = vx_mat4d::transformed_point(body, point.local_position);
    }
    const vx_vec3d owner_position = owner.position();
    // 0.0625 is 0.25 squared: a move of 0.2 (0.04) adds nothing, one of 0.3 (0.09) adds a point.
    // This must follow the loop above: an owner standing still on a moving vehicle then stays near
    // the updated newest point, and the trail does not fill up.
    const bool is_near_newest =
        !creature.trail.empty() &&
        (creature.trail.back().world_position - owner_position).length_squared() <= 0.0625;
    if (!is_near_newest)
    {
        creature_trail_point point;
        point.world_position = owner_position;
        point.local_position = owner_position;
        const auto in_body = [&](std::uint32_t vehicle_id, std::uint32_t body_id, std::int32_t kind)
        {
            return place_trail_point_in_body(m_world.motion_view(), point, vehicle_id, body_id, kind,
                                             owner_position);
        };
        bool has_point = false;
        if (owner.has_jumped != 0)
        {
            // The jump flag is used up here, and only once the owner is away from the newest
            // point; a jump made close to it waits until then. A vehicle id of 0 means the jump
            // was not from a vehicle.
            owner.has_jumped = 0;
            if (owner.logic_state.jump_vehicle_id != 0)
                has_point = in_body(owner.logic_state.jump_vehicle_id, owner.logic_state.jump_body_id,
                                    creature_trail_jump_on_body);
            else
            {
                point.kind = creature_trail_jump;
                has_point = true;
            }
        }
        else if (owner.logic_state.ground_vehicle_id != 0)
        {
            has_point = in_body(owner.logic_state.ground_vehicle_id, owner.logic_state.ground_body_id,
                                creature_trail_body);
        }
        else if (owner.logic_state.is_on_ground && owner.submersion == 0.0f)
        {
            // Only an owner on the ground and entirely dry leaves a ground point. In the air
            // without a jump, or in water, no point is added and the trail waits.
            point.kind = creature_trail_ground;
            has_point = true;
        }
        if (has_point)
            creature.append_trail_point(point);
    }
}

void creature_logic::scan_creature_surroundings(creature_world& world, c_logic_peer_session& session,
                                                c_scene_object_creature& creature)
{
    const bool is_authority = m_role.is_authority;
    const bool sharks = game_settings_get().difficulty.sharks;
    creature_scan scan(creature, world.clock_ticks(), is_authority, sharks);

    // In the list's order either way: the nearest-first ties and the rays depend on it.
    c_object_registry& registry = world.registry();
    // The index's candidates are positions in this same list. When gather returns false the whole
    // list is walked, with the same result but more work.
    const vx_ring_array<c_object_record*>& records = registry.records_by_id();
    if (m_scan_index.gather(registry, scan.position, creature_scan_reach_squared(scan)))
    {
        for (const std::uint32_t i : m_scan_index.candidates())
            scan_record(world, scan, records.at(i));
    }
    else
    {
        for (std::uint32_t i = 0; i < records.size(); ++i)
            scan_record(world, scan, records.at(i));
    }
    // Sounds are sought only by predators not yet agitated. Whatever is heard is used on the
    // authority alone, and only when no prey was seen.
    if (sharks && (scan.flags & creature_predator_groups) != 0 && creature.agitation < 1)
        hear_nearest_sound(world, scan.position, scan.found);

    apply_creature_scan(scan, is_authority);
    // Sent after each scan, whether or not the scan changed anything.
    if (is_authority)
        send_creature_state(session, creature);
}

void creature_logic::tick_creature(creature_world& world, c_logic_peer_session& session,
                                   character_vital_reports& reports,
                                   c_scene_object_creature* creature_pointer)
{
    if (creature_pointer == nullptr || creature_pointer->record == nullptr)
        return;
    c_scene_object_creature& creature = *creature_pointer;
    c_object_record& record = *creature.record;
    c_object_registry& registry = world.registry();
    const bool is_authority = m_role.is_authority;
    const std::uint32_t flags = creature.definition->flags;
    const vx_vec3d position = creature.transform.translation();
    const std::int32_t clock = world.clock_ticks();
    const bool scan_due = creature_scan_due(clock, creature.object_id);
    // Taken before the timer moves below, so run_creature_vitals can tell whether the whole tick
    // changed it and report that.
    const std::int32_t timer_before = record.pseudo_incapacitated_ticks;

    // ---- perception scan
    if (scan_due)
        scan_creature_surroundings(world, session, creature);

    // ---- every tick: ids to objects first, so nothing points at a record that went
    creature.target_character = nullptr;
    // Both pointers are rebuilt from target_id after the scan, which may just have changed the id.
    // An id whose object is gone leaves them null.
    creature.target_creature = nullptr;
    if (creature.target_id >= 0)
    {
        if (c_scene_object* owner = registry.find_live_object(static_cast<std::uint32_t>(creature.target_id)))
        {
            creature.target_character = owner->as_character();
            creature.target_creature = owner->as_creature();
        }
    }
    creature.fetch_object = creature.fetch_id >= 0
                                ? registry.find_live_object(static_cast<std::uint32_t>(creature.fetch_id))
                                : nullptr;
    creature.look_object =
        creature.look_id >= 0 ? registry.find_record(static_cast<std::uint32_t>(creature.look_id)) : nullptr;
    // An attacker looks at where it is heading. Otherwise the look point follows the looked-at
    // record, and with none it stays where it was last.
    if (creature.state == creature_state_attack)
        creature.look_point = creature.move_target;
    else if (creature.look_object != nullptr)
        creature.look_point = creature_eyes_or_position(*creature.look_object);

    sync_creature_attachments(world, creature);

    // Kill: the attacked owner is down.
    if (is_authority && creature.state == creature_state_attack)
    {
        // The record is looked up only if the target resolved to a live object this tick, so a
        // target that merely disappeared is not taken for a kill.
        const c_object_record* owner_record =
            creature.target_character != nullptr || creature.target_creature != nullptr
                ? registry.find_record(static_cast<std::uint32_t>(creature.target_id))
                : nullptr;
        // Written as "not above 0" so that a NaN health also counts as down.
        if (owner_record != nullptr && !(owner_record->pseudo_health > 0.0f))
        {
            // After a kill agitation ends at 1 or 2: 7 becomes 2, 2 stays 2, and 0 or -4 becomes
            // 1.
            creature.agitation = creature.agitation >= 2 ? 2 : 1;
            creature.reset_state(creature_state_alert);
            send_creature_state(session, creature);
        }
    }

    // Owner trail while following a character.
    if (creature.state == creature_state_follow_target && creature.target_character != nullptr)
        follow_owner_trail(creature);

    // Bleed-out timer.
    if (record.pseudo_health > 0.0f)
        record.pseudo_incapacitated_ticks =
            std::min(record.pseudo_incapacitated_ticks + 1, creature_bleed_out_full);
    else if (record.pseudo_incapacitated_ticks > 0)
        record.pseudo_incapacitated_ticks =
            std::min(record.pseudo_incapacitated_ticks - 1, creature_bleed_out_full);
    // Catches a value that came in outside the range: -5 is not counted down above, and becomes 0
    // here. The timer runs on clients too, so it keeps moving between health syncs.
    record.pseudo_incapacitated_ticks =
        std::clamp(record.pseudo_incapacitated_ticks, 0, creature_bleed_out_full);

    if (is_authority)
    {
        // Fetch end.
        if ((flags & creature_flag_fetches) != 0 && creature.state == creature_state_fetch &&
            creature.fetch_object != nullptr && !creature_object_is_held(*creature.fetch_object) &&
            (creature.fetch_object->transform.translation() - position).length_squared() <=
                creature_fetch_reach_squared)
        {
            // The pick-up is only requested here, with the creature's object id as the character
            // id, and dragged_object is not set in this block. Leaving the fetch state at once
            // keeps the next tick from pushing the same request again.
            auto request = vx_make_owned<c_client_to_server_request_pickup_movable_object>();
            request->character_id = creature.object_id;
            request->object_id = static_cast<std::uint32_t>(creature.fetch_id);
            request->is_pickup = 1;
            m_world.push_request(std::move(request));
            // With an owner the creature goes back to following; without one it becomes idle and
            // calm.
            if (creature.target_id >= 0)
                creature.reset_state(creature_state_follow_target);
            else
            {
                creature.reset_state(creature_state_idle);
                creature.agitation = 0;
                creature.target_id = -1;
            }
            send_creature_state(session, creature);
        }
        run_creature_vitals(world, session, reports, creature, record, scan_due, timer_before);
    }

    // A dead creature lying free lets go of what it holds.
    if (creature.carrier == nullptr && creature.seat == nullptr && creature.alive == 0 &&
        creature.dragged_object != nullptr)
    {
        // Holding is kept while the dead creature is carried or seated. It is dropped on the first
        // tick it is neither.
        world.detach_all(creature);
        m_scan_index.invalidate();
    }
}

void creature_logic::run_creature_vitals(creature_world& world, c_logic_peer_session& session,
                                         character_vital_reports& reports, c_scene_object_creature& creature,
                                         c_object_record& record, bool scan_due, std::int32_t timer_before)
{
    const std::uint32_t flags = creature.definition->flags;
    const bool in_water_kind = (flags & creature_flag_swimmer) != 0;
    const float dt = m_pass.dt;
    const float rate = m_world.clock_rate();
    // Clock rate scales the rates: a dt of 1/60 at rate 2 gives a step of 1/30. A step that is not
    // finite becomes 0, so rates do nothing that tick.
    const float step = finite_or(dt * rate, 0.0f);

    // Values from the record that are not numbers read their last good value, else 0.
    const float previous_health = finite_or(record.pseudo_previous_health, 0.0f);
    float health = finite_or(record.pseudo_health, previous_health);
    float oxygen = finite_or(record.pseudo_oxygen, 0.0f);
    float radiation = finite_or(record.pseudo_radiation, 0.0f);
    const float old_oxygen = oxygen;
    float health_rate = finite_or(creature.health_rate, 0.0f);
    float damage_rate = finite_or(creature.damage_rate, 0.0f);
    const float damage_amount = finite_or(creature.damage_amount, 0.0f);

    creature_environment environment;
    world.sample(creature, scan_due, environment);

    // Seat healing.
    float radiation_rate = -0.2f;
    // Seats heal only while the timer is at least 1 and the seat is undamaged. A healing seat can
    // raise a creature from 0 health; one with a rate of 0 acts only on the living.
    if (record.pseudo_incapacitated_ticks >= 1 && creature.seat != nullptr && creature.seat->damage == 0 &&
        creature.seat->definition != nullptr)
    {
        const float s = finite_or(creature.seat->definition->seat_health_per_sec, 0.0f);
        if (s > 0.0f || health > 0.0f)
        {
            // Assigned, not added: it replaces any health rate gathered since the last step. Lack
            // of oxygen, depth and impact are subtracted later and still count. A seat rate of 5
            // also makes radiation fall by 10.2 per unit of step.
            health_rate = s;
            radiation_rate = -0.2f - 2.0f * s;
        }
    }

    // Fires, on the scan ticks only.
    if (scan_due)
        damage_rate += creature_fire_damage_rate(environment, creature.transform.translation());

    // Oxygen.
    float oxygen_rate = 0.0f;
    if (!in_water_kind)
    {
        if (health > 0.0f && oxygen <= 0.0f)
            health_rate -= 10.0f;
        // With steps in seconds, full oxygen lasts 10 seconds under water and refills in 2. At 0
        // it costs 10 health per second. Swimmers skip this, so their oxygen stays as it was.
        oxygen_rate = creature.submersion > 0.95f ? -10.0f : 50.0f;
    }

    // Radiation.
    radiation += (radiation_rate + finite_or(environment.radiation, 0.0f)) * step;
    radiation = std::clamp(finite_or(radiation, 0.0f), 0.0f, 100.0f);
    // Radiation of 10 or less is harmless; 50 costs 0.5 health per unit of step.
    if (radiation > 10.0f)
        damage_rate -= radiation * 0.01f;

    // Depth.
    if (!in_water_kind)
    {
        // The creature's own water surface, when set, wins over the sampled one.
        const double surface =
            creature.water_surface_override ? *creature.water_surface_override : environment.water_surface;
        const double depth = surface - creature.transform.translation().y;
        const float w =
            std::clamp(static_cast<float>((depth - creature_depth_start) / creature_depth_span), 0.0f, 1.0f);
        // The loss starts at just over 0.5 as soon as w leaves 0 and reaches 10 at full depth; w =
        // 0.5 gives 5.25.
        if (w > 0.0f)
            health_rate -= 9.5f * w + 0.5f;
    }

    // Impact.
    health_rate += creature_impact_rate(creature);

    // The rates are scaled by the step, while damage_amount is a one-time loss or gain taken
    // whole.
    health += (health_rate + damage_rate) * step + damage_amount;
    oxygen += oxygen_rate * step;
    // A pending health change is paid out at 5 percent of what remains per tick, not scaled by the
    // step: 20 pays 1, then 0.95, and a remainder under 0.01 is dropped. It may be negative. It is
    // skipped at 0 health, so it cannot revive.
    if (health > 0.0f && record.pseudo_health_factor != 0.0f && std::isfinite(record.pseudo_health_factor))
    {
        const float paid = record.pseudo_health_factor * 0.05f;
        health += paid;
        record.pseudo_health_factor -= paid;
        if (std::abs(record.pseudo_health_factor) < 0.01f)
            record.pseudo_health_factor = 0.0f;
    }
    health = finite_or(health, 0.0f);
    // Must come before the clamp below, so that creature_bleed_out_after sees how far health went
    // under 0.
    if (health <= 0.0f)
        record.pseudo_incapacitated_ticks =
            creature_bleed_out_after(record.pseudo_incapacitated_ticks, health);
    // Kept at 0 or more so that the clamp's upper bound is not below its lower one. A maximum that
    // is not finite counts as 0 and leaves no health.
    const float max_health = std::max(0.0f, finite_or(record.pseudo_max_health, 0.0f));
    health = std::clamp(health, 0.0f, max_health);
    oxygen = std::clamp(finite_or(oxygen, 0.0f), 0.0f, 100.0f);
    record.pseudo_health = health;
    record.pseudo_oxygen = oxygen;
    record.pseudo_radiation = radiation;

    // True only on the step where health goes from above 0 to 0, so the release happens once per
    // death. The undead lose the whole timer at once, replacing what was set above.
    if (previous_health > 0.0f && health <= 0.0f)
    {
        world.detach_all(creature);
        m_scan_index.invalidate();
        if ((flags & creature_flag_undead) != 0)
            record.pseudo_incapacitated_ticks = 0;
    }
    creature.alive = health > 0.0f ? 1 : 0;
    // Compared with the health at the end of the last vitals step, so a loss written to the record
    // in between counts as damage too.
    const bool fell = health < previous_health;
    record.pseudo_damaged = fell;

    if (creature.hurt_sound_cooldown > 0)
        --creature.hurt_sound_cooldown;
    if (fell && creature.hurt_sound_cooldown == 0)
    {
        // The wait is the base plus 0 up to span - 1 ticks. The block holds the panic as well, so
        // steady damage restarts panic at most once per wait.
        creature.hurt_sound_cooldown =
            creature_hurt_cooldown_base +
            static_cast<std::int32_t>(random_lcg_next(m_pass.random) % creature_hurt_cooldown_span);
        const auto kind = static_cast<std::int32_t>(creature.kind);
        const std::uint32_t hurt_sounds = creature_sound_count(kind, creature_sound_pain);
        const std::uint32_t other_sounds = creature_sound_count(kind, creature_sound_alert);
        // Alert sounds stand in when the kind has no pain sounds, and with neither it stays
        // silent. The count tests also guard the modulo against division by zero.
        if (hurt_sounds > 0)
            send_creature_sound(session, creature, creature_sound_group_hurt,
                                static_cast<std::uint8_t>(random_lcg_next(m_pass.random) % hurt_sounds));
        else if (other_sounds > 0)
            send_creature_sound(session, creature, creature_sound_group_other,
                                static_cast<std::uint8_t>(random_lcg_next(m_pass.random) % other_sounds));
        if ((flags & creature_flag_undead) == 0)
        {
            creature.reset_state(creature_state_panic);
            send_creature_state(session, creature);
        }
    }

    record.pseudo_previous_health = health;
    // Cleared after use, so a lasting source must add its rate again before each step; otherwise
    // one contribution would go on for good.
    creature.health_rate = 0.0f;
    creature.damage_rate = 0.0f;
    creature.damage_amount = 0.0f;
    creature.previous_velocity = creature.velocity;

    // A change of health or timer is reported on the tick it happens, while oxygen alone waits for
    // the sync countdown to reach 0. The timer is compared with its value from before
    // tick_creature moved it, so a living creature still recovering reports each tick.
    if (health != previous_health || record.pseudo_incapacitated_ticks != timer_before ||
        (oxygen != old_oxygen && m_pass.sync_countdown == 0))
    {
        character_health_fields fields;
        fields.is_damaged = record.pseudo_damaged;
        fields.health = health;
        fields.bleed_out_ticks = record.pseudo_incapacitated_ticks;
        fields.oxygen = oxygen;
        fields.warmth = finite_or(record.pseudo_temp, 0.0f);
        reports.report_health(record, fields);
    }
}
