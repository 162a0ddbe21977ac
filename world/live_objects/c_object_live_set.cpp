/*
 * Turns a stored object record into a live object in the physics scene, ticks that object and
 * takes it apart again. spawn_live_object turns away records that cannot live, then picks a
 * builder by record type; the number tables translate record, item, cartridge and ore types into
 * the movable kind to construct. Builders write cleaned values, such as clamped scales and segment
 * counts, back into the record. The new object goes to the caller, while the accessors, tick,
 * bounds and despawn work on the one held in m_record.live_object. Despawn must release bodies and
 * shared handles before it drops that object.
 */
#include "world/live_objects/c_object_live_set.h"

#include "effects_audio/effects/flare_effect_store.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creature_animation_set.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creature_kind.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_idle.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/object_fire_node.h"
#include "world/objects/object_flare_effects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The item type of ore: its uses hold the ore's kind.
constexpr std::int32_t ore_item_type = 28;
// A velocity whose squared length is at most this does not wake a movable (float epsilon).
constexpr float wake_velocity_squared = 1.1920929e-07f;
// Bullet collision flags of a placed bomb: free standing (static, no contact response) or stuck.
constexpr std::int32_t bomb_flags_free = 5;
// In Bullet's flags 5 is the static bit 1 plus the no-contact-response bit 4, so a stuck bomb
// differs from a free one by lacking the static bit.
constexpr std::int32_t bomb_flags_stuck = 4;
// The float 0x3F4CCCCD and 0x3E428F5C: the character's box.
constexpr float character_half_height = 0.8f;
// Half extents, so the character's box is 0.44 wide and deep and 1.6 high.
constexpr float character_half_width = 0.22f;
constexpr float animal_half_width = 0.19f;
// Animal half extents are for scale 1; get_local_bounds multiplies them by the kind's scale and
// the body size.
constexpr double animal_half_height = 2.625;
constexpr double creature_half_extent = 2.5;
// Height of the box a related player is looked for in; the distance is horizontal.
constexpr double fire_half_extent = 0.5;

// True when no component is NaN or infinite. spawn_movable relies on it to keep a bad stored
// velocity out of the physics scene.
bool finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void write_line(vx_log_output* log, const std::string& line)
{
    log_or_console(log).write(line.c_str());
}

// The drill rod's state: the record's own, else the world layers' entry with its id, else a new
// entry listed there.
void bind_drill_rod_state(c_object_record& record, c_scene_object_movable& movable,
                          const live_object_spawn_services& services)
{
    // Taking over the entry already listed under this id lets a rod that is spawned again share
    // the state the world layers hold, instead of listing a second one for the same rod.
    if (!record.drill_rod_state && services.layers != nullptr)
    {
        for (const vx_shared_ptr<c_drill_rod_state>& entry : services.layers->drill_rods)
        {
            if (entry && entry->pseudo_id == record.id)
            {
                record.drill_rod_state = entry;
                break;
            }
        }
        if (!record.drill_rod_state)
            record.drill_rod_state = services.layers->add_drill_rod_data(record.id);
    }
    // Without world layers the record gets a state of its own that is listed nowhere, so the code
    // below can rely on one being there.
    if (!record.drill_rod_state)
        record.drill_rod_state = vx_make_shared<c_drill_rod_state>();
    c_drill_rod_state& state = *record.drill_rod_state;
    // The count is clamped here as well as in the spawn, so both ends are computed from at least
    // one segment whatever the record holds.
    const std::int32_t segments = std::clamp(record.drill_segments, 1, drill_rod_segments_max);
    state.pseudo_id = record.id;
    // This is a plain pointer to a body the movable manages; release_parts sets it back to null
    // when that body is destroyed.
    state.body = movable.body;
    state.segments = segments;
    state.lower_end = drill_rod_end(record.transform, segments, -1.0);
    state.upper_end = drill_rod_end(record.transform, segments, 1.0);
    // A state taken over from an earlier life of the rod may still carry the destroy mark, so it
    // is cleared for the new one.
    state.destroy = false;
}

// The first bone of the mesh with that name (bytes compared), else 0.
std::uint32_t first_bone_named(const c_skinned_mesh_instance& mesh, std::string_view name)
{
    const vx_array<c_skinned_mesh_instance::bone>& bones = mesh.bones();
    for (std::uint32_t i = 0; i < bones.size(); ++i)
    {
        if (bones.at(i).name.view() == name)
            return i;
    }
    // A missing name gives the same answer as a match on bone 0, so callers cannot tell the two
    // apart.
    return 0;
}

} // namespace

// Finds the nearest character of char_type 0 around the npc, skipping null entries and the npc
// itself. The result is null when none is closer than character_idle_near_distance; it points into
// the caller's list and is not owned.
const c_scene_object_character* related_player(std::span<const c_scene_object_character* const> players,
                                               const c_scene_object_character& npc)
{
    const vx_vec3d at = npc.position();
    const c_scene_object_character* nearest = nullptr;
    // Distances are compared squared, which saves a square root. The limit is the starting best,
    // so a player exactly at the limit does not count, and of two equally near players the earlier
    // in the list wins.
    double best = static_cast<double>(character_idle_near_distance) * character_idle_near_distance;
    for (const c_scene_object_character* other : players)
    {
        if (other == nullptr || other == &npc || other->char_type != 0)
            continue;
        const vx_vec3d d = other->position() - at;
        // Height is left out, so a player straight above or below the npc has distance zero.
        const double squared = d.x * d.x + d.z * d.z;
        if (squared < best)
        {
            best = squared;
            nearest = other;
        }
    }
    return nearest;
}

// Gives the world position of one end of a rod centred on the transform's origin. The side is -1
// for the lower end and 1 for the upper.
vx_vec3d drill_rod_end(const vx_mat4d& transform, std::int32_t segments, double side)
{
    // The rod runs along local z with 5 units per segment on either side of the centre: 3 segments
    // and side 1 give z = 15, side -1 gives -15, a length of 30 under an unscaled transform.
    // Elements 8 to 10 are the z axis and 12 to 14 the translation.
    const double z = side * 5.0 * segments;
    return {transform[8] * z + transform[12], transform[9] * z + transform[13],
            transform[10] * z + transform[14]};
}

// Maps a record type to the movable kind that is built for it. Several types may share a kind: 3,
// 7, 8 and 12 all become 1.
std::int32_t movable_kind_of_type(std::int32_t type)
{
    switch (type)
    {
    case 3:
    case 7:
    case 8:
    case 12:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 19;
    case 9:
        return 4;
    case 10:
        return 5;
    case 11:
        return 6;
    case dynamic_object_type_hand_flare:
        return 51;
    case dynamic_object_type_flare_parachute:
        return 52;
    case dynamic_object_type_flare_signal:
    case 68:
        return 53;
    case dynamic_object_type_bomb:
        return movable_object_type_c4;
    case 67:
        return 110;
    case 70:
        return 145;
    case dynamic_object_type_glow_stick:
        return 146;
    case dynamic_object_type_drill_rod:
        return movable_object_type_drill_rod;
    default:
        break;
    }
    // Reached by types the switch did not take, so a named case inside these ranges wins over the
    // formula. Type 13 becomes 7, 23 becomes 17, and 25 becomes 19, the same kind as type 6.
    if ((type >= 13 && type <= 23) || (type >= 25 && type <= 56))
        return type - 6;
    // Kind 0 is the answer for a type without a mapping; spawn_live_object's default branch still
    // builds a movable with it.
    return 0;
}

// Looks up the movable kind of a cartridge by weapon type, with separate kinds for fired and
// unfired ones: weapon type 9 gives 58 unspent and 64 spent.
std::int32_t cartridge_movable_kind(std::int32_t weapon_cartridge_type, bool spent)
{
    struct row
    {
        std::int32_t weapon;
        std::int32_t unspent;
        std::int32_t spent;
    };
    static constexpr row rows[] = {{6, 143, 144}, {7, 56, 62},  {8, 57, 63}, {9, 58, 64},
                                   {12, 59, 65},  {13, 60, 66}, {14, 61, 67}};
    for (const row& r : rows)
    {
        if (r.weapon == weapon_cartridge_type)
            return spent ? r.spent : r.unspent;
    }
    // An unlisted weapon type falls back to the unspent kind of row 7, even when the cartridge is
    // spent.
    return 56;
}

// Maps an item type to its movable kind by ranges with a fixed offset. The exact matches must come
// before the ranges, because 14 and 15 also lie inside 1 to 30.
std::int32_t item_movable_kind(std::int32_t item_type, std::int32_t uses)
{
    // Items 14 and 15 are swapped against the formula below, which would give 81 and 82.
    if (item_type == 14)
        return 82;
    if (item_type == 15)
        return 81;
    // The one item whose kind depends on its uses: 101 while some are left, 102 at zero or below.
    if (item_type == 33)
        return uses > 0 ? 101 : 102;
    // The offsets change where other kinds sit in between. Item 30 gives 97, 31 gives 99 because
    // 98 is ore type 0, 34 gives 103 after the two kinds of item 33, and 74 gives 147, past the
    // cartridge kinds 143 and 144 and the kinds 145 and 146.
    if (item_type >= 1 && item_type <= 30)
        return item_type + 67;
    if (item_type == 31 || item_type == 32)
        return item_type + 68;
    if (item_type >= 34 && item_type <= 73)
        return item_type + 69;
    if (item_type >= 74 && item_type <= 78)
        return item_type + 73;
    // Unknown items get 73, which is also the kind of item 6.
    return 73;
}

// Ore type 0 stands apart at 98, while 1 to 11 run from 152 to 162, directly after the last item
// kind, 151. Other values give 0.
std::int32_t ore_type_to_movable_kind(std::int32_t ore_type)
{
    if (ore_type == 0)
        return 98;
    if (ore_type >= 1 && ore_type <= 11)
        return ore_type + 151;
    return 0;
}

// Returns null when the record may be spawned, else a reason that spawn_live_object puts into its
// warning. The builders do not repeat these checks: spawn_creature casts the creature type
// straight to its enum.
const char* object_record_cannot_live(const c_object_record& record)
{
    if (!transform_is_finite(record.transform))
        return "its transform is not finite";
    if (record.type == dynamic_object_type_creature && !creature_kind_is_valid(record.creature_type))
        return "its creature kind is outside 0 to 104";
    // Animal kinds 2 and 3 pass here, since spawn_live_object retires their records itself. A size
    // of zero or below is refused along with NaN and infinity.
    if (record.type == dynamic_object_type_animal &&
        (record.animal_type < 0 || record.animal_type > 4 || !std::isfinite(record.animal_scale) ||
         !(record.animal_scale > 0.0f)))
        return "its animal kind or size cannot live";
    return nullptr;
}

// Like the accessors that follow, this gives null both when nothing is spawned and when the live
// object is of another class, so callers need one test. The pointer is borrowed and ends with the
// live object.
c_scene_object_character* c_object_live_set::character() const
{
    return m_record.live_object ? m_record.live_object->as_character() : nullptr;
}

c_scene_object_animal* c_object_live_set::animal() const
{
    return m_record.live_object ? m_record.live_object->as_animal() : nullptr;
}

c_scene_object_creature* c_object_live_set::creature() const
{
    return m_record.live_object ? m_record.live_object->as_creature() : nullptr;
}

c_scene_object_movable* c_object_live_set::movable() const
{
    return m_record.live_object ? m_record.live_object->as_movable() : nullptr;
}

// The fire node, flare and glow are handles on the live object, so these three accessors ask what
// it carries and not what class it is.
world_fire_node* c_object_live_set::fire() const
{
    return m_record.live_object ? m_record.live_object->fire_node.get() : nullptr;
}

flare_record* c_object_live_set::flare() const
{
    return m_record.live_object ? m_record.live_object->flare.get() : nullptr;
}

glow_record* c_object_live_set::effect() const
{
    return m_record.live_object ? m_record.live_object->glow.get() : nullptr;
}

// The shared builder behind the prop, flare, bomb, ore and rod spawns. It constructs the movable
// at the record's position, then turns it, then hands over the stored velocity. The body may be
// null afterwards, so callers test it.
vx_owned_ptr<c_scene_object_movable> c_object_live_set::spawn_movable(c_object_record& record,
                                                                      vx_physics_scene& physics,
                                                                      std::int32_t type, float scale,
                                                                      std::uint32_t segments, bool is_client)
{
    auto movable = vx_make_owned<c_scene_object_movable>();
    movable->construct(&record, record.id, physics, record.transform.translation(), type, scale, segments,
                       is_client);
    movable->set_rotation(physics, record.transform.to_mat3());
    // The previous and tracked transforms are set only after the rotation, so the new prop starts
    // with no apparent movement from its unrotated pose.
    movable->transform_previous = movable->transform;
    movable->track.transform = movable->transform;
    // A velocity that is not finite counts as zero, and the prop is then left at rest.
    const vx_vec3 velocity = finite(record.movable_velocity) ? record.movable_velocity : vx_vec3{};
    if (movable->body != nullptr && velocity.dot(velocity) > wake_velocity_squared)
    {
        // The body is activated before it gets its velocity, because a sleeping Bullet body is not
        // moved by the simulation. The threshold is a speed of about 0.000345: 0.0003 squares to
        // 9e-8 and is ignored, 0.0004 squares to 1.6e-7 and wakes the body.
        physics.set_activate(movable->body);
        physics.set_linear_velocity(movable->body, velocity);
    }
    return movable;
}

vx_owned_ptr<c_scene_object_creature>
c_object_live_set::spawn_creature(c_object_record& record, vx_physics_scene& physics, bool authority)
{
    // NaN would pass through std::clamp unchanged, so it is replaced first. The record then holds
    // the scale in use: 0.4 becomes 1, 7 becomes 5 and NaN becomes 1.
    const float scale = std::isfinite(record.creature_scale) ? record.creature_scale : 1.0f;
    record.creature_scale = std::clamp(scale, 1.0f, 5.0f);
    auto creature = vx_make_owned<c_scene_object_creature>(
        &record, record.transform,
        static_cast<c_scene_object_creature::e_creature_type>(record.creature_type), record.creature_scale,
        record.id);
    creature->create_body(physics, authority);
    // Clips come from the mesh of the kind's animation family, bones from the kind's own mesh.
    const c_creature_definition& own = *creature->definition;
    // The clip source may be another kind's mesh, so bone indices must be looked up in the
    // creature's own mesh and not in this one.
    creature_animation_set_bind(creature->animations, creature_definitions_get(own.animation_kind).mesh);
    creature->animations.current = 0;
    creature->animations.previous = 0;
    creature->neck_bone = first_bone_named(own.mesh, "neck");
    creature->head_bone = first_bone_named(own.mesh, "head");
    creature->jaw_bone = first_bone_named(own.mesh, "jaw");
    // Health of zero or below spawns the creature as not alive, so a dead one stays dead when its
    // record is loaded again.
    creature->alive = record.pseudo_health > 0.0f;
    return creature;
}

// A fire is a plain scene object whose node is shared with the world layers; the object has no
// movable, so the fire accessor is what finds it.
vx_owned_ptr<c_scene_object> c_object_live_set::spawn_fire(c_object_record& record, c_world_layers& layers)
{
    auto fire = vx_make_owned<c_scene_object>();
    fire->transform = record.transform;
    fire->transform_previous = record.transform;
    fire->fire_node = layers.add_fire();
    if (fire->fire_node)
        object_fire_node_bind(record, *fire->fire_node);
    return fire;
}

vx_owned_ptr<c_scene_object_movable>
c_object_live_set::spawn_flare(c_object_record& record, const live_object_spawn_services& services,
                               std::int32_t kind)
{
    // The movable is built first because the flare record starts at its position. Without a flare
    // store or particles the prop is returned with no flare, and tick then skips its flare step.
    auto movable = spawn_movable(record, *services.physics, kind, 1.0f, 1u);
    if (services.flares == nullptr || services.particles == nullptr)
        return movable;
    const object_flare_flags flags = object_flare_flags_of(record);
    flare_record_create(*services.flares, movable->flare, *services.particles, movable->get_position(),
                        record.flare_color, record.flare_state, flags.smoke, flags.parachute, flags.infrared,
                        flags.short_burning);
    return movable;
}

vx_owned_ptr<c_scene_object_movable>
c_object_live_set::spawn_ore_lump(c_object_record& record, const live_object_spawn_services& services)
{
    // For ore the item's uses field holds the ore type and not a count.
    const std::int32_t ore_type = record.item_data.uses;
    if (services.authority && services.layers != nullptr)
    {
        // The old tracker is released before a new one is added, so a record that spawns
        // repeatedly does not keep earlier trackers. This happens on the authority side alone.
        record.release_item_tracker();
        record.item_tracker = services.layers->add_item_tracker(record.position(), ore_type);
        record.item_tracker->record = &record;
    }
    return spawn_movable(record, *services.physics, ore_type_to_movable_kind(ore_type), record.movable_scale,
                         1u);
}

// Builds the live object for a record and returns it without storing it. Where a record cannot
// live or a needed service is absent, an empty scene object is returned instead of null, so the
// record still has something to hold.
vx_owned_ptr<c_scene_object> c_object_live_set::spawn_live_object(c_object_record& record,
                                                                  const live_object_spawn_services& services)
{
    if (const char* reason = object_record_cannot_live(record))
    {
        const std::string line =
            "[WARNING] object record " + std::to_string(record.id) + " gets no live object: " + reason;
        // The plain log is used only when there is no rate-limited one; with neither, the line
        // goes through the rate-limited console path, so a bad record that is tried repeatedly
        // cannot flood the output.
        if (services.lines != nullptr || services.log == nullptr)
            (void)rate_limited_log_or_console(services.lines).write("object record", line);
        else
            write_line(services.log, line + "\n");
        return vx_make_owned<c_scene_object>();
    }
    // Physics is dereferenced for every record that passes the check above, so it must be set even
    // for types that build no body.
    vx_physics_scene& physics = *services.physics;
    // The record keeps the scale the prop is built with, so its save holds nothing else.
    record.movable_scale = movable_sane_scale(record.movable_scale);
    switch (static_cast<std::int32_t>(record.type))
    {
    case dynamic_object_type_character:
        if (services.people != nullptr)
            return services.people->make_character(record);
        return vx_make_owned<c_scene_object>();
    case dynamic_object_type_animal:
        if (record.animal_type == 2 || record.animal_type == 3)
        {
            // Animal kinds 2 and 3 are not brought to life: their record is marked removed and to
            // be discarded, and an empty object fills its place.
            record.mark_removed();
            record.mark_discard();
            return vx_make_owned<c_scene_object>();
        }
        if (services.people == nullptr)
            return vx_make_owned<c_scene_object>();
        {
            vx_owned_ptr<c_scene_object> animal = services.people->make_animal(record);
            // Wild animals vanish when they unload.
            if (!record.is_mission)
                record.mark_discard();
            return animal;
        }
    case dynamic_object_type_creature:
        return spawn_creature(record, physics, services.authority);
    case dynamic_object_type_fire:
        if (services.layers == nullptr)
            return vx_make_owned<c_scene_object>();
        return spawn_fire(record, *services.layers);
    case dynamic_object_type_hand_flare:
    case dynamic_object_type_flare_parachute:
    case dynamic_object_type_flare_signal:
        return spawn_flare(record, services, movable_kind_of_type(record.type));
    // Type 68 shares movable kind 53 with the signal flare but is built as a plain prop, without a
    // flare record.
    case 68:
        return spawn_movable(record, physics, 53, 1.0f, 1u);
    case dynamic_object_type_loot:
        return spawn_movable(record, physics, record.loot_type == 1 ? 55 : 18, record.movable_scale, 1u);
    case dynamic_object_type_cartridge:
        return spawn_movable(
            record, physics,
            cartridge_movable_kind(record.weapon_cartridge_type, record.weapon_cartridge_spent),
            record.movable_scale, 1u);
    case dynamic_object_type_equipment:
        if (record.item_data.item == ore_item_type)
            return spawn_ore_lump(record, services);
        return spawn_movable(record, physics, item_movable_kind(record.item_data.item, record.item_data.uses),
                             1.0f, 1u);
    case dynamic_object_type_ore:
        return spawn_ore_lump(record, services);
    case dynamic_object_type_bomb:
    {
        auto bomb = spawn_movable(record, physics, movable_object_type_c4, record.movable_scale, 1u);
        // Stuck only when it names a vehicle body or an object to stick to; a vehicle without a
        // body stands free, as the placing request takes it.
        const bool free_standing =
            record.bomb_unique_id == -1 && (record.bomb_vehicle_id == -1 || record.bomb_body_id == -1);
        // The flags go into the record even when the movable has no body, so they do not depend on
        // the physics.
        record.bomb_collision_flags =
            static_cast<std::uint32_t>(free_standing ? bomb_flags_free : bomb_flags_stuck);
        if (bomb->body != nullptr)
            physics.set_collision_flags(bomb->body, static_cast<std::int32_t>(record.bomb_collision_flags));
        return bomb;
    }
    case 67:
        return spawn_movable(record, physics, 110, record.movable_scale, 1u);
    case dynamic_object_type_glow_stick:
    {
        auto stick = spawn_movable(record, physics, 146, 1.0f, 1u);
        if (services.flares != nullptr)
            glow_record_create(*services.flares, stick->glow, stick->get_position(), record.flare_color);
        return stick;
    }
    case dynamic_object_type_drill_rod:
    {
        // The clamped count is written back first, because the movable, its segment_count and the
        // rod state must agree on one length.
        record.drill_segments = std::clamp(record.drill_segments, 1, drill_rod_segments_max);
        auto rod = spawn_movable(record, physics, movable_object_type_drill_rod, 1.0f,
                                 static_cast<std::uint32_t>(record.drill_segments), !services.authority);
        rod->segment_count = static_cast<std::uint32_t>(record.drill_segments);
        if (rod->body != nullptr)
            physics.set_active(rod->body);
        // Comes last because the rod state stores the pointer to the body just built.
        bind_drill_rod_state(record, *rod, services);
        return rod;
    }
    default:
        return spawn_movable(record, physics, movable_kind_of_type(record.type), record.movable_scale, 1u);
    }
}

// The parts must go first: releasing them needs the physics scene, which the object's destructor
// is not given. With nothing spawned this does nothing.
void c_object_live_set::despawn(const live_object_spawn_services& services)
{
    release_parts(services);
    m_record.live_object.reset(nullptr);
}

// Takes the live object out of physics and drops its shared handles, but leaves the object itself
// in the record. A null physics or people service skips the steps that need it.
void c_object_live_set::release_parts(const live_object_spawn_services& services)
{
    c_scene_object* live = m_record.live_object.get();
    if (live == nullptr)
        return;
    if (c_scene_object_movable* movable = live->as_movable())
    {
        if (services.physics != nullptr)
            movable->destroy_physics(*services.physics);
        // The state may be shared with the world layers and outlive this object, so its body
        // pointer is cleared to keep it from dangling.
        if (m_record.drill_rod_state && m_record.drill_rod_state->body != nullptr)
            m_record.drill_rod_state->body = nullptr;
    }
    if (live->as_character() != nullptr || live->as_animal() != nullptr)
    {
        if (services.people != nullptr)
            services.people->release_person(m_record, services.physics);
    }
    if (c_scene_object_creature* creature = live->as_creature())
    {
        if (services.physics != nullptr)
            creature->destroy_body(*services.physics);
    }
    // The world layers and the flare store drop what only they still hold at their next tick.
    live->fire_node = vx_shared_ptr<world_fire_node>();
    flare_record_handle_reset(live->flare);
    glow_record_handle_reset(live->glow);
    if (services.physics != nullptr)
        live->release_physics(*services.physics);
}

// Returns a box centred on the object's own origin, without position or rotation. The caller's box
// comes back when nothing is spawned or the object is none of the kinds tested.
vx_aabbd c_object_live_set::get_local_bounds(const vx_aabbd& unchanged) const
{
    if (character() != nullptr)
    {
        const double w = character_half_width;
        const double h = character_half_height;
        return {{-w, -h, -w}, {w, h, w}};
    }
    if (const c_scene_object_animal* a = animal())
    {
        // With a combined scale of 2 the box reaches 0.38 across and 5.25 up and down from the
        // centre.
        const float s = animal_kind_scale(a->kind) * a->body_size();
        const double across = static_cast<double>(animal_half_width) * s;
        const double along = animal_half_height * s;
        return {{-across, -along, -across}, {across, along, across}};
    }
    if (creature() != nullptr)
        return {{-creature_half_extent, -creature_half_extent, -creature_half_extent},
                {creature_half_extent, creature_half_extent, creature_half_extent}};
    // Tested before the fire node, so a movable that carries one keeps the box of its own size.
    if (const c_scene_object_movable* m = movable())
    {
        const vx_vec3d half{m->size.x * 0.5, m->size.y * 0.5, m->size.z * 0.5};
        return {{-half.x, -half.y, -half.z}, half};
    }
    if (fire() != nullptr)
        return {{-fire_half_extent, -fire_half_extent, -fire_half_extent},
                {fire_half_extent, fire_half_extent, fire_half_extent}};
    return unchanged;
}

// Advances whichever parts the live object has. A part whose service is null is skipped, so a
// caller can run a reduced tick.
void c_object_live_set::tick(const object_upkeep_services& services)
{
    if (c_scene_object_character* character = this->character())
    {
        if (services.characters != nullptr && !character->offline_asleep)
        {
            // Idling runs before simulate, so the character is simulated with this tick's idle
            // result. A character asleep offline skips both.
            if (character->char_type == 1 || character->char_type == 2)
                character_idle_tick(related_player(services.players, *character), *character);
            character->simulate(*services.characters);
        }
    }
    if (c_scene_object_animal* animal = this->animal())
    {
        if (services.animals != nullptr)
            animal->tick(*services.animals);
    }
    if (c_scene_object_creature* creature = this->creature())
    {
        if (services.creatures != nullptr)
            creature->tick(*services.creatures);
    }
    if (c_scene_object_movable* movable = this->movable())
    {
        if (services.physics != nullptr)
            movable->tick(*services.physics, services.water);
        if (movable->flare)
        {
            flare_record& flare = *movable->flare;
            // The flare is placed after the movable has ticked, so it sits where the prop is now
            // and not one tick behind.
            flare.position = movable->get_position();
            flare.previous_position = movable->transform_previous.translation();
            // Without surroundings the wind is zero and the flare still ticks.
            const vx_vec3 wind =
                services.surroundings != nullptr ? services.surroundings->wind_at(flare.position) : vx_vec3{};
            if (services.physics != nullptr)
                flare_record_tick(movable->flare, *services.physics, movable->body, wind);
        }
        if (movable->glow)
        {
            glow_record& glow = *movable->glow;
            glow.position = movable->get_position();
            glow.previous_position = movable->transform_previous.translation();
            // The glow brightens by a fixed step per tick and is capped at exactly 1, after which
            // this test skips it.
            if (glow.fade < 1.0f)
                glow.fade = std::min(glow.fade + glow_fade_in_step, 1.0f);
        }
    }
    if (world_fire_node* node = fire())
    {
        vx_mat4d body;
        // Parent id 0 means the fire is on no vehicle. When the vehicle's transform cannot be had,
        // the node keeps its last place and the unfilled matrix is not used.
        if (node->parent_id != 0 && services.surroundings != nullptr &&
            services.surroundings->vehicle_body_transform(node->parent_id, body))
            object_fire_node_follow_vehicle(*node, body);
    }
}
