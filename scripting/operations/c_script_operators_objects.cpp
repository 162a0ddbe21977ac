// Script operations on object records: characters, animals, creatures, equipment and fires, items and seats.
// Until its domain is built, an operation does nothing and gives its not-found value.

#include "scripting/operations/c_script_operators.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/transform_orthonormal.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/server_to_client_events_1_40.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "scripting/operations/spawn_spreading.h"
#include "settings/c_application_data.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/character_seat_ops.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// Turns script calls into records of the world's object container, and reads or changes those
// records by id. A spawn checks its values, spends a place in the tick's allowance, passes the
// add-on's cap, looks for a free place near the asked point (a fire stays where asked), creates
// the record and marks it with the calling add-on. These stages share the tick counter, the spawn
// census and api.calling_addon, so begin_script_tick must open each tick and the calling add-on
// must be set before an operation runs. Item changes go out as events first; fire changes are
// written here and then announced.
rate_limited_log& object_spawn_log(rate_limited_log* given)
{
    return rate_limited_log_or_console(given);
}

// A matrix a record can be placed with: finite and invertible. Scaled or skewed axes are made a
// rotation by the record's registry, with a line.
bool placeable(const vx_mat4d& transform, rate_limited_log* log)
{
    // Finiteness is tested first, so the test for a usable matrix works on real numbers only.
    if (!transform_is_finite(transform) || !transform_is_usable(transform))
        return false;
    // Within a tolerance of 0.001 the axes pass silently. Beyond it the spawn still goes ahead,
    // because this function only logs and leaves the matrix as it is.
    if (!transform_is_orthonormal(transform, 1e-3))
        (void)object_spawn_log(log).write("script_object_axes",
                                          "[WARNING] Object spawned by a script: its axes were scaled or "
                                          "skewed; it keeps only their rotation");
    return true;
}

// Creature and animal sizes a script may give; larger ones are clamped, with a line.
constexpr float object_size_max = 100.0f;

// Changes size in place: 250 comes back as 100, and the caller uses that clamped value both for
// the spacing between spawns and for the record.
bool positive_size(float& size, rate_limited_log* log)
{
    // An infinite size is refused here instead of being clamped below. NaN needs the isfinite
    // test, since it would pass both comparisons unnoticed.
    if (!std::isfinite(size) || size <= 0.0f)
        return false;
    if (size > object_size_max)
    {
        (void)object_spawn_log(log).write(
            "script_object_size", "[WARNING] Object spawned by a script: size " + std::to_string(size) +
                                      " clamped to " + std::to_string(object_size_max));
        size = object_size_max;
    }
    return true;
}

// An item of a slot class fits its slots only: class 3 slot 10, class 2 slot 1, class 1 slots 2
// to 9; an item of any other class fits none.
bool item_fits_slot(std::uint32_t item_type, std::uint32_t slot)
{
    // The table is indexed without a range check, so item_type must already be below
    // inventory_item_count; set_character_item tests that before it calls.
    switch (inventory_item_table()[item_type].category)
    {
    case item_category_outfit:
        return slot == 10;
    case item_category_large:
        return slot == 1;
    case item_category_small:
        return slot >= 2 && slot <= 9;
    default:
        return false;
    }
}

// A fire's size and magnitudes: finite and not below 0.
bool fire_values_usable(float size, float magnitude, float explosion_magnitude)
{
    for (const float value : {size, magnitude, explosion_magnitude})
    {
        // NaN < 0 is false, so the sign test alone would let NaN through. Zero is accepted, which
        // allows a fire without size or magnitude.
        if (!std::isfinite(value) || value < 0.0f)
            return false;
    }
    return true;
}

} // namespace

// Spends one place of the calling add-on's allowance for this tick and tells whether there was
// one. Spawns, seat requests and ropes draw on the same allowance, so call it after the cheap
// argument checks: a call with bad values then costs the add-on nothing.
bool c_script_operators::take_object_spawn()
{
    const addon_tick_spawns::e_take taken = object_spawns_this_tick.take(api.calling_addon);
    if (taken == addon_tick_spawns::e_take::taken)
        return true;
    // One line a tick at most is composed (the log limits them further); the later refusals of the
    // tick cost nothing.
    if (taken == addon_tick_spawns::e_take::refused_again)
        return false;
    const std::string name = api.calling_addon.empty() ? std::string("An add-on script")
                                                       : "Add-on \"" + std::string(api.calling_addon) + "\"";
    (void)object_spawn_log(links.log).write("script_object_spawns " + std::string(api.calling_addon),
                                            "[ERROR] " + name + " spawned " +
                                                std::to_string(object_spawns_per_tick) +
                                                " objects in this tick already: not spawned");
    return false;
}

// Asks whether an add-on has used up its tick allowance without spending a place when it hasn't.
// When it has, take_object_spawn is run once for the sake of its refusal line.
bool c_script_operators::addon_spawns_spent(std::string_view addon)
{
    if (object_spawns_this_tick.taken(addon) < object_spawns_per_tick)
        return false;
    // Refused as take_object_spawn refuses, with its line.
    const std::string_view caller = api.calling_addon;
    // take_object_spawn reads the add-on from api.calling_addon, so the name is swapped in for
    // that one call and the real caller is put back afterwards. Without the restore, later spawns
    // would be charged to the wrong add-on.
    api.calling_addon = addon;
    (void)take_object_spawn();
    api.calling_addon = caller;
    return true;
}

// Opens a script tick: both per-tick counters restart and the census is marked stale. The first
// tick that has a world also trims what is already there to the add-on caps; until a world exists
// the trim stays pending.
void c_script_operators::begin_script_tick()
{
    vehicle_spawns_this_tick = 0;
    object_spawns_this_tick.begin_tick();
    spawn_census.mark_stale();
    if (world != nullptr && !spawn_caps_trimmed)
    {
        // Without a configuration spawn_caps keeps the values it already has, and the trim uses
        // those.
        if (configuration != nullptr)
            spawn_caps = addon_spawn_caps_of(*configuration);
        (void)spawn_census.trim(*world, spawn_caps, console_log());
        spawn_caps_trimmed = true;
    }
}

// Applies the add-on's lasting cap for this kind, in addition to the per-tick allowance. A call
// made without an add-on name isn't counted against a cap.
bool c_script_operators::take_addon_spawn(e_addon_spawn_kind kind)
{
    if (world == nullptr || api.calling_addon.empty())
        return true;
    return spawn_census.take(*world, spawn_caps, api.calling_addon, kind, object_spawn_log(links.log));
}

// Stores the calling add-on in parent_mission_path, as spawn_vehicle_file does for vehicles. With
// no add-on calling, the field keeps what the creator put there.
void c_script_operators::mark_addon_spawn(c_object_record& record) const
{
    if (!api.calling_addon.empty())
        record.parent_mission_path.assign_bytes(api.calling_addon.data(),
                                                static_cast<std::uint32_t>(api.calling_addon.size()));
}

// Moves transform to a free place near the asked point, with a spacing derived from size. It
// writes into its argument, which is why the spawners hand over their own copy. False means that
// no place was free, and the spawn must be given up.
bool c_script_operators::spread_addon_spawn(vx_mat4d& transform, float size) const
{
    if (world == nullptr || spread_spawn(world->objects, transform, spawn_spread_spacing(size)))
        return true;
    const std::string name = api.calling_addon.empty() ? std::string("An add-on script")
                                                       : "Add-on \"" + std::string(api.calling_addon) + "\"";
    (void)object_spawn_log(links.log).write(
        "script_object_spread " + std::string(api.calling_addon),
        "[ERROR] " + name + ": no free place near the spawn point, every place within " +
            std::to_string(spawn_spread_rings) + " steps is taken: not spawned");
    return false;
}

c_object_record* c_script_operators::spawn_object(const vx_mat4d& transform, std::int32_t kind)
{
    vx_mat4d placed = transform;
    // The order of this chain matters. It stops at the first refusal, so an unusable matrix spends
    // no allowance, and the search for a place runs only for a spawn that the limits have
    // admitted. The other spawners keep the same order.
    if (world == nullptr || !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::object) || !spread_addon_spawn(placed, 1.0f))
        return nullptr;
    c_object_record& record =
        world->objects.create_object_record(placed, static_cast<e_dynamic_object_type>(kind));
    mark_addon_spawn(record);
    return &record;
}

void c_script_operators::despawn_object(std::uint32_t object_id, bool is_instant)
{
    if (world == nullptr)
        return;
    c_object_record* record = world->objects.find_record(object_id);
    // A player's character is never flagged.
    if (record == nullptr || (record->is_character() && record->char_type == 0))
        return;
    // A record flagged for discard counts until it unloads; one removed now leaves the count.
    if (is_instant)
    {
        spawn_census.forget(*record);
        record->mark_removed();
    }
    else
        record->mark_discard();
}

c_object_record* c_script_operators::spawn_character(const vx_mat4d& transform, std::int32_t outfit)
{
    vx_mat4d placed = transform;
    // Characters ask for a spread size of 0.5, half of what plain objects and equipment use.
    if (world == nullptr || !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::character) || !spread_addon_spawn(placed, 0.5f))
        return nullptr;
    // The colour seed from the process-wide generator.
    c_object_record& record = world->objects.create_character_record(placed, {}, 1, outfit, std::rand());
    mark_addon_spawn(record);
    return &record;
}

c_object_record* c_script_operators::spawn_animal(const vx_mat4d& transform, std::int32_t kind, float size)
{
    vx_mat4d placed = transform;
    // positive_size may lower size here, so it has to run before spread_addon_spawn and the
    // creator read it.
    if (world == nullptr || !placeable(transform, links.log) || !positive_size(size, links.log) ||
        !take_object_spawn() || !take_addon_spawn(e_addon_spawn_kind::animal) ||
        !spread_addon_spawn(placed, size))
        return nullptr;
    c_object_record* record = world->objects.create_animal_record(placed, kind, size);
    // The creator can refuse and give null, unlike the one for plain objects, which returns a
    // reference. The allowance has been spent by then.
    if (record != nullptr)
        mark_addon_spawn(*record);
    return record;
}

c_object_record* c_script_operators::spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size)
{
    // The creator refuses a kind outside the table.
    vx_mat4d placed = transform;
    if (world == nullptr || !placeable(transform, links.log) || !positive_size(size, links.log) ||
        !take_object_spawn() || !take_addon_spawn(e_addon_spawn_kind::creature) ||
        !spread_addon_spawn(placed, size))
        return nullptr;
    c_object_record* record = world->objects.create_creature_record(placed, kind, size);
    if (record != nullptr)
        mark_addon_spawn(*record);
    return record;
}

c_object_record* c_script_operators::spawn_equipment(const vx_mat4d& transform, std::int32_t item_type,
                                                     std::int32_t integer_value, float float_value)
{
    vx_mat4d placed = transform;
    // The item type is checked before construct_item uses it, and the float before it is stored as
    // the item's oxygen, so neither can put an invalid value into the record.
    if (world == nullptr || !inventory_item_is_valid(item_type) || !std::isfinite(float_value) ||
        !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::object) || !spread_addon_spawn(placed, 1.0f))
        return nullptr;
    c_object_record& record = world->objects.create_object_record(placed, dynamic_object_type_equipment);
    // White, in no vehicle inventory, not suppressed: the slot's defaults.
    record.item_data = c_inventory_slot::construct_item(item_type);
    // Set after construct_item, whose result replaces the whole slot and would wipe these two
    // values.
    record.item_data.oxygen = float_value;
    record.item_data.uses = integer_value;
    mark_addon_spawn(record);
    return &record;
}

c_object_record* c_script_operators::find_object(std::uint32_t object_id)
{
    return world != nullptr ? world->objects.find_record(object_id) : nullptr;
}

// Checks the request and announces it; the record isn't touched here. True therefore means that
// the values were accepted, and get_character_item may still show the old item right after the
// call.
bool c_script_operators::set_character_item(std::uint32_t object_id, std::uint32_t slot,
                                            std::uint32_t item_type, bool is_active,
                                            vx_network_api* /*peers*/, std::int32_t integer_value,
                                            float float_value)
{
    c_object_record* record = find_object(object_id);
    // Slots past the record's eleven are refused like slot 0.
    if (record == nullptr || item_type >= static_cast<std::uint32_t>(inventory_item_count) || slot == 0 ||
        slot >= c_character_inventory::slot_count || !std::isfinite(float_value))
        return false;
    // Item type 0 skips the category test, so it can be put in slots 1 to 10 to empty them. An
    // outfit item passes for slot 10 and is refused for slot 2.
    if (item_type != 0 && !item_fits_slot(item_type, slot))
        return false;
    c_inventory_slot given = c_inventory_slot::construct_item(static_cast<std::int32_t>(item_type));
    given.oxygen = float_value;
    given.uses = integer_value;
    given.is_active = is_active;
    // The record changes when the server's own peer applies the event.
    if (session != nullptr)
        announce_to_every_peer<c_server_to_client_event_set_inventory_item>(
            *session,
            [&](c_server_to_client_event_set_inventory_item& event)
            {
                event.character_id = record->id;
                event.slot_index = slot;
                event.slot = given;
            });
    return true;
}

// Gives a pointer into the record itself, so it must not be kept beyond the record's life. Slot 0
// can be read here although set_character_item refuses to write it.
c_inventory_slot* c_script_operators::get_character_item(std::uint32_t object_id, std::uint32_t slot)
{
    c_object_record* record = find_object(object_id);
    if (record == nullptr || slot >= c_character_inventory::slot_count)
        return nullptr;
    return &record->inventory_data.slots[slot];
}

// Works on the live creature only: a record whose object isn't loaded, or that is no creature,
// keeps no target.
bool c_script_operators::set_creature_move_target(std::uint32_t object_id, const vx_vec3d& position)
{
    if (world == nullptr || !vx_vec3_is_finite(position))
        return false;
    c_object_record* record = world->objects.find_record(object_id);
    c_scene_object_creature* creature =
        record != nullptr && record->live_object ? record->live_object->as_creature() : nullptr;
    if (creature == nullptr)
        return false;
    creature->move_target = position;
    // Only the authority decides the state; a client keeps the target for its own timers.
    if (world->objects.is_authority)
    {
        // State, attack count and trail are reset together, so the walk to the new target starts
        // without leftovers of what the creature was doing before.
        creature->reset_state(creature_state_go_to_target);
        creature->attack_ticks = 0;
        creature->trail.free_storage();
    }
    // The caller asks object_exists for its answer.
    return false;
}

// Creates a fire at exactly the given transform, without the search for a free place that the
// other spawners make, so several fires may share one spot.
c_object_record* c_script_operators::spawn_fire(const vx_mat4d& transform, float size, float magnitude,
                                                bool is_lit, bool is_explosive,
                                                std::uint32_t parent_vehicle_id, float random_factor,
                                                float explosion_magnitude)
{
    if (world == nullptr || !fire_values_usable(size, magnitude, explosion_magnitude) ||
        !std::isfinite(random_factor) || !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::object))
        return nullptr;
    // Created outside the index and added to it only after the fire fields are filled, so the
    // index never receives a half-described fire.
    c_object_record& record = world->objects.create_record_unindexed(transform, dynamic_object_type_fire);
    record.fire_size = size;
    record.fire_magnitude = magnitude;
    record.is_fire_lit = is_lit;
    record.is_explosion = is_explosive;
    record.is_explosion_detonated = false;
    record.fire_vehicle_parent_id = static_cast<std::int32_t>(parent_vehicle_id);
    record.explosion_ignition_point = random_factor;
    record.explosion_magnitude = explosion_magnitude;
    (void)world->objects.index_record(record);
    const vehicle_registry_record* parent =
        parent_vehicle_id != 0 ? world->vehicle_registry.find(parent_vehicle_id) : nullptr;
    if (parent != nullptr)
    {
        // Places the fire in the vehicle's frame: with an unrotated vehicle at (10, 0, 0) and the
        // fire at (12, 1, 0), the stored translation is (2, 1, 0). If no vehicle has the id, the
        // id is still kept but no relative transform is computed.
        const vx_mat4d relative = vx_mat4d::product(parent->transform.inverse(), record.transform);
        for (int i = 0; i < 16; ++i)
            record.parent_relative_transform[i] = static_cast<float>(relative[i]);
    }
    mark_addon_spawn(record);
    return &record;
}

// Updates the live fire node and the record together, then announces the lit flag. Passing
// is_explosive as false doesn't turn an explosive fire back into a plain one.
void c_script_operators::set_fire_data(std::uint32_t object_id, bool is_lit, bool is_explosive,
                                       vx_network_api* /*peers*/)
{
    c_object_record* record = find_object(object_id);
    if (record == nullptr)
        return;
    const vx_shared_ptr<world_fire_node> live =
        record->live_object ? record->live_object->fire_node : vx_shared_ptr<world_fire_node>();
    // Lit: at least 0.20005 and burning; put out: 0, and an explosive one warns again when relit.
    fire_node_set_lit(live, is_lit);
    record->is_fire_lit = is_lit;
    // Runs only on the change from plain to explosive, so a repeated call doesn't reset the fire.
    // It must follow fire_node_set_lit, because the intensity of 0 set here has to replace the one
    // given by lighting.
    if (is_explosive && !record->is_explosion)
    {
        record->fire_magnitude = 0.0f;
        record->is_explosion = true;
        if (live)
            live->intensity = 0.0f;
    }
    if (session != nullptr)
        announce_to_every_peer<c_server_to_client_event_set_fire_lit>(
            *session,
            [&](c_server_to_client_event_set_fire_lit& event)
            {
                event.object_id = record->id;
                event.is_lit = record->is_fire_lit;
            });
}

bool c_script_operators::get_fire_data(std::uint32_t object_id, bool& out_is_lit)
{
    out_is_lit = false;
    const c_object_record* record = find_object(object_id);
    if (record == nullptr)
        return false;
    const world_fire_node* live = record->live_object ? record->live_object->fire_node.get() : nullptr;
    // A live node decides by its intensity and the record's flag counts only without one. A fire
    // just turned explosive thus reads as unlit while its intensity is still 0, even if its flag
    // is set.
    out_is_lit = live != nullptr ? live->intensity > 0.0f : record->is_fire_lit;
    return true;
}

// The answer comes from the live character's seat. An unloaded character, a standing one and a
// record of another kind all give false with vehicle id 0.
bool c_script_operators::get_character_vehicle(std::uint32_t object_id, std::uint32_t& out_vehicle_id)
{
    out_vehicle_id = 0;
    const c_object_record* record = find_object(object_id);
    c_scene_object_character* character =
        record != nullptr && record->live_object ? record->live_object->as_character() : nullptr;
    if (character == nullptr || character->seat == nullptr)
        return false;
    out_vehicle_id = vehicle_place_of(*character->seat).vehicle_id;
    return true;
}

bool c_script_operators::object_exists(std::uint32_t object_id)
{
    return find_object(object_id) != nullptr;
}
