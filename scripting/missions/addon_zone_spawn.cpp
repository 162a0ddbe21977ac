/*
 * Turns one component of a placed location into something live in the world. The zone record is
 * filled from the component and given its world transform first, because the spawn function then
 * picked by kind reads both. Each spawn function works on a shared step and leaves there the
 * object or vehicle it made or found; the caller copies its id into the zone, marks it as a
 * mission's and reports it. A zone that already has a live object or vehicle mostly gets that one
 * back instead of a second.
 */
#include "scripting/missions/addon_zone_spawn.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "scripting/addon_files.h"
#include "world/characters/c_character_inventory.h"
#include "world/characters/creature_kind.h"
#include "world/characters/creatures/creature_definition_values.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/vehicle_registry.h"
#include "world/script_operators/script_notification_operations.h"
#include "world/tiles/c_world_tiles.h"

#include <array>
#include <cmath>
#include <string>

namespace
{

// Holds references only, so it must not outlive the spawn call. A spawn function that returns true
// may leave both pointers null: a zone or a button has nothing in the registries and is reported
// with id 0.
struct spawn_step
{
    addon_zone_record& zone;
    const addon_zone_spawn_services& services;
    addon_component_record& component;
    // Set by the kind: the record the spawn made or found, or the vehicle.
    c_object_record* object = nullptr;
    vehicle_registry_record* vehicle = nullptr;
};

void write_line(const spawn_step& step, const std::string& what)
{
    // Without a log the refusal is silent, but the spawn result is the same.
    if (step.services.log == nullptr)
        return;
    (void)step.services.log->write("addon_location",
                                   "Add-on \"" + std::string(step.services.addon_path) + "\" location " +
                                       std::to_string(step.services.location_id) + " component " +
                                       std::to_string(step.component.id) + ": " + what);
}

// The record already live for this zone, or null.
c_object_record* live_or_null(spawn_step& step)
{
    // Storing the record in the step lets a caller that returns early still have it linked and
    // reported; its bounds, name and kind settings are not applied again.
    step.object = step.zone.live_object;
    return step.object;
}

// The name, bounds and mission marks every new record of a component gets.
void mark_new_record(spawn_step& step, c_object_record& record)
{
    record.bounds = step.component.spawn_bounds;
    record.network_name = step.component.display_name;
    record.parent_mission_path = vx_string(step.services.addon_path);
    // A location component: the census of script spawns passes it over.
    record.parent_mission_component_id = static_cast<std::int32_t>(step.component.id);
    // The spawn entry point takes the id and the live pointer from here, so a kind that skips this
    // call would be reported with id 0.
    step.object = &record;
}

bool spawn_nothing(spawn_step&)
{
    // Counts as success, so the component is still reported.
    return true;
}

bool spawn_zone(spawn_step& step)
{
    // The zone exists only in this record. Box and radius are both copied whichever shape is set,
    // and the box stays in the component's own frame.
    step.zone.zone_box = step.component.spawn_bounds;
    step.zone.zone_radius = step.component.zone_radius;
    step.zone.zone_type = step.component.zone_type;
    return true;
}

bool spawn_button(spawn_step& step)
{
    // Only the name is kept; the button is not looked up on a vehicle here.
    step.zone.vehicle_button_name = step.component.vehicle_button_name;
    return true;
}

bool spawn_object(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    const std::int32_t kind = step.component.dynamic_object_type;
    // The kind is a plain number from the playlist, and the cast to the enum below would take any
    // value, so it is tested first.
    if (!addon_object_kind_is_placeable(kind))
    {
        write_line(step,
                   "object kind " + std::to_string(kind) + " is no kind the editor places; not spawned");
        return false;
    }
    mark_new_record(step, step.services.objects.create_object_record(
                              step.zone.transform, static_cast<e_dynamic_object_type>(kind)));
    return true;
}

// The outfit item in slot 10, with the table's fresh uses and charge and a random colour; only an
// item of the outfit slot class.
void give_special_outfit(c_object_record& record, std::int32_t item)
{
    // The order matters: the definition is looked up only for an item number already found valid.
    if (item == 0 || !inventory_item_is_valid(item) ||
        inventory_item_get_definition(item).category != item_category_outfit)
        return;
    c_inventory_slot slot;
    set_full_item(slot, item);
    // The remainder runs from 0 to 32767, so the quotient covers 0 to 1 with both ends; 16384
    // gives about 0.5.
    const float hue = static_cast<float>(random_next() % 32768u) / 32767.0f;
    const float saturation = static_cast<float>(random_next() % 32768u) / 32767.0f;
    slot.color = vx_color_from_hsv(hue, saturation, 1.0f);
    record.set_inventory_slot(c_character_inventory::outfit_slot, slot);
}

bool spawn_character(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    // A character takes only the position. The component's rotation is dropped, and the zone's
    // transform is replaced to match what was spawned.
    vx_mat4d placed;
    placed.set_translation(step.zone.transform.translation());
    step.zone.transform = placed;
    // This writes to the caller's component and not to a copy, so the correction outlasts the
    // spawn. Both 0 and 3 become 2.
    if (step.component.character_type < 1 || step.component.character_type > 2)
        step.component.character_type = 2;
    c_object_record& record = step.services.objects.create_character_record(
        placed, {}, step.component.character_type, step.component.character_outfit_category,
        static_cast<std::int32_t>(random_next() % 65535u));
    mark_new_record(step, record);
    give_special_outfit(record, step.component.character_special_outfit);
    return true;
}

bool spawn_flare(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    c_object_record& record =
        step.services.objects.create_object_record(step.zone.transform, dynamic_object_type_hand_flare);
    mark_new_record(step, record);
    record.flare_state = step.component.is_flare_lit ? 2 : 1;
    // NaN or an infinite hue becomes 0; a finite hue outside 0 to 1 is passed on as it is.
    const float hue = std::isfinite(step.component.flare_hue) ? step.component.flare_hue : 0.0f;
    record.flare_color = vx_color_from_hsv(hue, 1.0f, 1.0f);
    return true;
}

// A fire is always made anew, also when one is live.
bool spawn_fire(spawn_step& step)
{
    // With no check for a live record, a repeated spawn moves the zone's id and live pointer to
    // the new fire.
    c_object_record& record =
        step.services.objects.create_object_record(step.zone.transform, dynamic_object_type_fire);
    mark_new_record(step, record);
    const addon_component_record& component = step.component;
    // A size or magnitude that is not finite becomes 0, so the record never holds NaN or infinity
    // in these two fields.
    record.fire_size = std::isfinite(component.zone_radius) ? component.zone_radius : 0.0f;
    record.is_fire_lit = component.is_fire_lit;
    record.is_explosion = component.is_explosion;
    record.explosion_magnitude =
        std::isfinite(component.explosion_magnitude) ? component.explosion_magnitude : 0.0f;
    // This is the parent's component id within the location, not the global id of a vehicle.
    record.fire_vehicle_parent_id = static_cast<std::int32_t>(component.vehicle_parent_id);
    // Read from the zone, so the caller must have set it before the kind's function runs.
    record.parent_relative_transform = step.zone.parent_relative_transform;
    return true;
}

bool spawn_loot(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    c_object_record& record =
        step.services.objects.create_object_record(step.zone.transform, dynamic_object_type_loot);
    mark_new_record(step, record);
    record.loot_type = step.component.loot_type;
    return true;
}

bool spawn_animal(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    // The component's type is not the registry's kind: type 4, for example, becomes kind 0 at size
    // 11.
    const addon_animal_kind animal = addon_animal_kind_of(step.component.animal_type);
    c_object_record* record =
        step.services.objects.create_animal_record(step.zone.transform, animal.kind, animal.size);
    // Unlike the plain object call, this one can return null, so it is tested before the record is
    // marked.
    if (record == nullptr)
        return false;
    mark_new_record(step, *record);
    return true;
}

// Raised to stand on its legs: scale x (leg drop + body radius) + 0.06 m along world y.
bool spawn_creature(spawn_step& step)
{
    if (live_or_null(step) != nullptr)
        return true;
    const std::int32_t kind = step.component.creature_type;
    // The definition is looked up only for a valid kind; a kind without a definition ends in the
    // same refusal.
    const c_creature_definition* definition =
        creature_kind_is_valid(kind) ? creature_definition_find(kind) : nullptr;
    if (definition == nullptr)
    {
        write_line(step, "creature kind " + std::to_string(kind) + " is outside 0 to 104; not spawned");
        return false;
    }
    const creature_definition_values values = creature_definition_values_of(*definition);
    // With scale 2, leg drop 0.5 and body radius 0.25 the lift is 2 x 0.75 + 0.06 = 1.56.
    const float lift = values.size_scale * (values.leg_drop + values.body_radius) + 0.06f;
    // Only this copy is raised. The zone's transform and its spawn position stay at the unraised
    // point.
    vx_mat4d placed = step.zone.transform;
    // A lift that is not finite is skipped, which leaves the creature at the zone's own point.
    if (std::isfinite(lift))
    {
        vx_vec3d at = placed.translation();
        at.y += static_cast<double>(lift);
        placed.set_translation(at);
    }
    c_object_record* record = step.services.objects.create_creature_record(placed, kind, 1.0f);
    if (record == nullptr)
        return false;
    mark_new_record(step, *record);
    return true;
}

// Called only for a vehicle just made from its file; a live vehicle that is found again keeps the
// state it has.
void apply_vehicle_settings(vehicle_registry_record& vehicle, const addon_zone_record& zone,
                            const addon_component_record& component, std::string_view addon_path)
{
    vehicle.bounds = component.spawn_bounds;
    vehicle.is_editable = component.vehicle_is_editable ? 1 : 0;
    vehicle.is_invulnerable = component.vehicle_is_invulnerable ? 1 : 0;
    vehicle.on_map = component.vehicle_is_show_on_map ? 1 : 0;
    vehicle.is_static = component.vehicle_is_static ? 1 : 0;
    vehicle.is_no_sleep = component.vehicle_is_no_sleep ? 1 : 0;
    vehicle.addon_no_sleep = vehicle.is_no_sleep;
    vehicle.player_created = 0;
    vehicle.edit_grid_id = vx_string("any_workbench");
    // Relies on the zone's tags being set before the kind's function is called; any tags cut there
    // are missing here too.
    vehicle.addon_tags = zone.tags;
    vehicle.parent_mission_path = vx_string(addon_path);
    vehicle.parent_mission_component_id = static_cast<std::int32_t>(component.id);
    // When the setting is off no entry is added at all, rather than one that does not transmit.
    if (component.vehicle_is_transponder_active)
    {
        vehicle_transponder& transponder = vehicle.transponders.emplace_back();
        transponder.vehicle_global_id = vehicle.id;
        transponder.body_id = 0xFFFFFFFFu;
        transponder.is_transmitting = true;
        transponder.position = zone.transform.translation();
    }
}

bool spawn_vehicle(spawn_step& step)
{
    // A live vehicle is handed back without checking the file again or applying the component's
    // settings; the caller still reports it.
    if (step.zone.live_vehicle != nullptr)
    {
        step.vehicle = step.zone.live_vehicle;
        return true;
    }
    const addon_component_record& component = step.component;
    const std::string_view file = component.vehicle_file_name.view();
    // The path is the add-on's own text, so it is checked before the registry is asked to load it.
    // Null means accepted; otherwise the text completes the line written below.
    if (const char* refusal = addon_vehicle_file_refusal(step.services.file_lock, step.services.addon_path,
                                                         component.vehicle_file_store, file))
    {
        write_line(step, "vehicle file \"" + std::string(file) + "\" " + refusal + "; not spawned");
        return false;
    }
    const std::int32_t store = component.vehicle_file_store;
    vehicle_registry_record* vehicle = step.services.vehicles.add_vehicle_file(
        step.services.file_lock, component.vehicle_file_name, step.zone.transform,
        static_cast<std::uint8_t>(store), step.services.log,
        {"add-on location", "add-on " + std::string(step.services.addon_path)});
    if (vehicle == nullptr)
        return false;
    apply_vehicle_settings(*vehicle, step.zone, component, step.services.addon_path);
    step.vehicle = vehicle;
    return true;
}

using spawn_kind_fn = bool (*)(spawn_step&);

// By component kind, 0 to 12; kinds 9, 11 and any other value make nothing.
constexpr std::array<spawn_kind_fn, 13> spawn_by_kind{
    spawn_zone,   spawn_object, spawn_character, spawn_vehicle, spawn_flare,   spawn_fire,     spawn_loot,
    spawn_button, spawn_animal, spawn_nothing,   spawn_zone,    spawn_nothing, spawn_creature,
};

spawn_kind_fn spawn_function_of(std::int32_t kind)
{
    // The result can be called without a null test. An unknown kind such as 13 makes nothing but
    // is still reported, with id 0.
    if (kind < 0 || kind >= static_cast<std::int32_t>(spawn_by_kind.size()))
        return spawn_nothing;
    return spawn_by_kind[static_cast<std::size_t>(kind)];
}

// Step 2: the world transform, moved to the local offset and lifted from the sea floor.
void place_zone(addon_zone_record& zone, const addon_zone_spawn_services& services,
                const addon_component_record& component, const vx_mat4d& base, bool apply_base)
{
    // With apply_base the component's transform is applied first and the base second: a base at
    // (1000, 0, 2000) without rotation and a component at (5, 0, 0) give (1005, 0, 2000). Without
    // it the base is already the component's own place and spawn_transform is not used.
    zone.transform = apply_base ? base * vx_mat4d_from_mat4(component.spawn_transform) : base;
    const vx_vec3 offset = component.spawn_local_offset;
    vx_vec3d at = zone.transform.transform_point(
        {static_cast<double>(offset.x), static_cast<double>(offset.y), static_cast<double>(offset.z)});
    // A position that is not finite skips the height lookup; the caller then refuses the zone.
    if (component.is_sea_floor_object && services.tiles != nullptr && vx_vec3_is_finite(at))
    {
        const float floor = services.tiles->sea_floor_height(at.x, at.z);
        // The floor height is added, so the component's own y counts from the sea floor: a floor
        // at -80 and a y of 2 give -78.
        if (std::isfinite(floor))
            at.y += static_cast<double>(floor);
    }
    zone.transform.set_translation(at);
    zone.spawn_position_world = at;
}

} // namespace

// Returns null for an accepted file, else words that follow the file name in a message. The tests
// on the text come first, and the link test, which needs the file lock, runs only for a path
// inside the folder.
const char* addon_vehicle_file_refusal(vx_fair_mutex& lock, std::string_view folder_path, std::int32_t store,
                                       std::string_view file_path)
{
    if (const char* refusal = check_addon_playlist_path(store, file_path))
        return refusal;
    const vx_string file = addon_path_slashes(file_path);
    const vx_string folder = addon_path_slashes(folder_path);
    const std::string_view inside = file.view();
    // The path must be the folder, a slash and at least one more character. With the folder
    // "mods/a", "mods/a/b.xml" passes, "mods/ab/c.xml" fails at the slash and "mods/a/" is too
    // short. The length is tested first so that the index after the folder stays in range. An
    // empty folder is refused because every path starts with it.
    if (folder.is_empty() || inside.size() <= folder.length() + 1 ||
        inside.substr(0, folder.length()) != folder.view() || inside[folder.length()] != '/')
        return "is outside the add-on's folder";
    if (addon_file_is_link(lock, store, file))
        return "is a link";
    return nullptr;
}

bool addon_object_kind_is_placeable(std::int32_t kind)
{
    // The gaps are refused: 0, 1, 3, 6 to 8, 12 and 24, along with negative numbers and anything
    // above 56.
    return kind == 2 || kind == 4 || kind == 5 || (kind >= 9 && kind <= 11) || (kind >= 13 && kind <= 23) ||
           (kind >= 25 && kind <= 56);
}

addon_animal_kind addon_animal_kind_of(std::int32_t descriptor)
{
    switch (descriptor)
    {
    case 0:
        return {0, 1.0f};
    // Shares kind 0 with type 0; only the size tells them apart.
    case 4:
        return {0, 11.0f};
    case 1:
        return {1, 1.0f};
    case 5:
        return {4, 1.0f};
    // Types 2 and 3 and any unknown number become kind 3 at size 1, so no type is refused here.
    default:
        return {3, 1.0f};
    }
}

addon_zone_record* addon_zone_list_append(vx_ring_array<vx_owned_ptr<addon_zone_record>>& list,
                                          vx_owned_ptr<addon_zone_record> zone)
{
    // A null zone and a full list give the same null result, and the refused zone goes with the
    // parameter. On success the list owns the zone and the caller only borrows the pointer.
    if (!zone || list.size() >= addon_zone_list_limit)
        return nullptr;
    return list.push_back(std::move(zone)).get();
}

// There are two ways to end as not_spawned: a place that is not finite passes the zone through its
// init again, while a refusal by the kind leaves the fields filled in so far. Neither is reported
// to the script operations.
e_addon_zone_spawn addon_zone_record_spawn_component(addon_zone_record& zone,
                                                     const addon_zone_spawn_services& services,
                                                     addon_component_record& component, const vx_mat4d& base,
                                                     std::int32_t report_value, std::int32_t addon_index,
                                                     bool apply_base)
{
    zone.unique_id = component.id;
    zone.component_type = component.component_type;
    zone.display_name = component.display_name;
    zone.show_zone_on_map = component.show_zone_on_map;
    place_zone(zone, services, component, base, apply_base);
    // Tested before the kind's function runs, so neither registry is given a transform that is not
    // finite.
    if (!transform_is_finite(zone.transform))
    {
        spawn_step refused{zone, services, component};
        write_line(refused, "its place is not finite; not spawned");
        addon_zone_record_init(zone);
        return e_addon_zone_spawn::not_spawned;
    }
    zone.parent_relative_transform = component.vehicle_parent_transform;
    zone.set_tags(component.name.view());
    // Cut tags are no refusal: one line is written and the spawn goes on.
    if (zone.tags_cut)
    {
        spawn_step cut{zone, services, component};
        write_line(cut, "tags cut to " + std::to_string(addon_zone_tag_text_limit) + " bytes or " +
                            std::to_string(addon_zone_tag_count_limit) + " tags");
    }

    spawn_step step{zone, services, component};
    if (!spawn_function_of(component.component_type)(step))
        return e_addon_zone_spawn::not_spawned;
    std::uint32_t id = 0;
    // No kind sets both pointers, so the order of the two tests does not change the result. With
    // neither set, the id stays 0.
    if (step.vehicle != nullptr)
    {
        step.vehicle->is_mission = 1;
        zone.global_vehicle_id = step.vehicle->id;
        zone.live_vehicle = step.vehicle;
        id = zone.global_vehicle_id;
    }
    else if (step.object != nullptr)
    {
        step.object->is_mission = true;
        zone.dynamic_object_id = step.object->id;
        zone.live_object = step.object;
        id = zone.dynamic_object_id;
    }
    // Without operators nothing is sent, yet the result is still reported.
    if (services.operators != nullptr)
        services.operators->notify_addon_component_spawned(
            services.platform, id, zone.display_name, component.component_type, report_value, addon_index);
    return e_addon_zone_spawn::reported;
}
