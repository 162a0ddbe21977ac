/*
 * Turns one component of an add-on location into something in the scene: a vehicle registry
 * record, a zone entry or an object record. The component's transform is first combined with the
 * location's placement, then its type picks the route. Vehicles, zones, creatures and animals have
 * branches of their own; other types go through a lookup from component type to object type, where
 * no match means nothing is made. The result is linked into the caller's spawned record. Vehicles
 * and objects are also marked as mission property with the playlist path and component id, which
 * zones are not.
 */
#include "scripting/addon_component_spawner.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "scripting/c_scene_addon_locations.h"
#include "world/characters/creature_definitions.h"
#include "world/scene/c_scene.h"

#include <string>

namespace
{

// A creature of the component's kind at size 1, lifted to stand on the place: scale x (leg length
// + body radius) + 0.06 up. A kind outside the table spawns nothing and gets one line.
void spawn_creature_component(c_scene& scene, const addon_spawn_context& context,
                              addon_spawned_record& record, const addon_component_record& component,
                              const vx_mat4d& world, const vx_string& mission_path,
                              std::string_view playlist_path, std::int32_t location_index)
{
    const c_creature_definition* definition = creature_definition_find(component.creature_type);
    if (definition == nullptr)
    {
        // The log is optional; without one the creature is skipped silently. Either way the
        // spawned record keeps its component id and type but gets no object.
        if (context.log != nullptr)
        {
            (void)context.log->write(
                "addon_location",
                "Add-on \"" + std::string(playlist_path) + "\" location " + std::to_string(location_index) +
                    " component " + std::to_string(component.id) + ": creature kind " +
                    std::to_string(component.creature_type) + " is outside 0 to 104; not spawned");
        }
        return;
    }
    vx_mat4d placed = world;
    vx_vec3d position = placed.translation();
    // With scale 0.5, leg length 1.0 and body radius 0.4 the lift is 0.5 x 1.4 + 0.06 = 0.76. The
    // place's rotation is kept, since only the translation of the copy changes.
    position.y +=
        static_cast<double>(definition->scale * (definition->body_size.z + definition->body_size.x) + 0.06f);
    placed.set_translation(position);
    c_object_record* object = scene.objects.create_creature_record(placed, component.creature_type, 1.0f);
    if (object == nullptr)
        return;
    // Reached only with a real record: creation can return null, and then the spawned record stays
    // without an object.
    object->is_mission = true;
    object->parent_mission_path = mission_path;
    object->parent_mission_component_id = static_cast<std::int32_t>(component.id);
    record.object = object;
}

} // namespace

// Vehicles, zones and path nodes have no entry and fall to none, as does an unknown type. Buttons
// and ice share the transient type, so the object type alone does not tell them apart.
std::int32_t addon_component_object_type(std::int32_t component_type)
{
    switch (component_type)
    {
    case addon_component_object:
        return dynamic_object_type_crate;
    case addon_component_character:
        return dynamic_object_type_character;
    case addon_component_flare:
        return dynamic_object_type_hand_flare;
    case addon_component_fire:
        return dynamic_object_type_fire;
    case addon_component_loot:
        return dynamic_object_type_loot;
    case addon_component_animal:
        return dynamic_object_type_animal;
    case addon_component_creature:
        return dynamic_object_type_creature;
    case addon_component_button:
    case addon_component_ice:
        return dynamic_object_type_transient;
    default:
        return dynamic_object_type_none;
    }
}

// Descriptors 0 and 4 are the same kind at different sizes, 1 and 11. Anything not listed, such as
// 2, 3 or a negative value, becomes kind 3 at size 1, so every descriptor gives an animal.
addon_animal_kind addon_animal_kind_of(std::int32_t descriptor)
{
    switch (descriptor)
    {
    case 0:
        return {0, 1.0f};
    case 4:
        return {0, 11.0f};
    case 1:
        return {1, 1.0f};
    case 5:
        return {4, 1.0f};
    default:
        return {3, 1.0f};
    }
}

void addon_location_spawn_component(c_scene& scene, const addon_spawn_context& context,
                                    addon_spawned_record& record, const addon_component_record& component,
                                    const vx_mat4d& placement, std::int32_t mode, std::int32_t file_kind,
                                    std::string_view playlist_path, std::int32_t location_index)
{
    (void)mode;
    (void)location_index;
    // Written before anything is made, so the record names its component even when a branch below
    // returns without a result.
    record.component_id = component.id;
    record.type = component.component_type;
    // The component's transform is local to its location: 5 m along x in an unrotated location at
    // x = 100 ends up at x = 105.
    const vx_mat4d world = placement * vx_mat4d_from_mat4(component.spawn_transform);
    vx_string mission_path;
    // Copied by length, because a string view need not end in a zero byte.
    mission_path.assign_bytes(playlist_path.data(), static_cast<std::uint32_t>(playlist_path.size()));

    switch (component.component_type)
    {
    case addon_component_vehicle:
    {
        // A kind outside a byte is one the registry's check refuses.
        const auto kind = static_cast<std::uint8_t>(file_kind >= 0 && file_kind <= 255 ? file_kind : 0);
        vehicle_registry_record* added = scene.vehicle_registry.add_vehicle_file(
            context.file_lock, component.vehicle_file_name, world, kind, context.log,
            {"add-on location", "add-on " + std::string(playlist_path)});
        // The registry may give no record. The spawned record then keeps just the id and type set
        // above.
        if (added == nullptr)
        {
            return;
        }
        vehicle_registry_record& vehicle = *added;
        vehicle.is_mission = 1;
        vehicle.player_created = 0;
        vehicle.parent_mission_path = mission_path;
        vehicle.parent_mission_component_id = static_cast<std::int32_t>(component.id);
        // The component's own vehicle settings.
        vehicle.bounds = component.spawn_bounds;
        vehicle.is_static = component.vehicle_is_static ? 1 : 0;
        vehicle.is_no_sleep = component.vehicle_is_no_sleep ? 1 : 0;
        // Takes the value just set, so both no-sleep fields start out equal.
        vehicle.addon_no_sleep = vehicle.is_no_sleep;
        vehicle.is_editable = component.vehicle_is_editable ? 1 : 0;
        vehicle.is_invulnerable = component.vehicle_is_invulnerable ? 1 : 0;
        vehicle.on_map = component.vehicle_is_show_on_map ? 1 : 0;
        vehicle.edit_grid_id = vx_string("any_workbench");
        vehicle.addon_tags = component.name;
        if (component.vehicle_is_transponder_active)
        {
            // The transponder starts at the vehicle's spawn position and is tied to it by the
            // registry id, which the new record already has.
            vehicle_transponder& transponder = vehicle.transponders.emplace_back();
            transponder.vehicle_global_id = vehicle.id;
            transponder.body_id = 0xFFFFFFFFu;
            transponder.position = world.translation();
        }
        // A vehicle already marked for removal is not linked, so the caller gets no pointer to a
        // record that is due to go.
        if (vehicle.pending_removal == 0)
        {
            record.vehicle_id = vehicle.id;
            record.vehicle = &vehicle;
        }
        return;
    }
    case addon_component_zone:
    case addon_component_cargo_zone:
    {
        // Zones and cargo zones are stored alike; only the type in the spawned record tells them
        // apart.
        addon_zone_record& zone = scene.addon_zones.emplace_back();
        // Taken after the new entry is added: with two zones already there the size is now 3 and
        // the index 2.
        zone.index = static_cast<std::int32_t>(scene.addon_zones.size() - 1);
        zone.name = component.name;
        zone.transform = world;
        record.zone_index = zone.index;
        return;
    }
    // A path node makes nothing in the scene; its id and type are already in the spawned record.
    case addon_component_path_node:
        return;
    case addon_component_creature:
        spawn_creature_component(scene, context, record, component, world, mission_path, playlist_path,
                                 location_index);
        return;
    case addon_component_animal:
    {
        const addon_animal_kind animal = addon_animal_kind_of(component.animal_type);
        c_object_record* object = scene.objects.create_animal_record(world, animal.kind, animal.size);
        if (object == nullptr)
            return;
        object->is_mission = true;
        object->parent_mission_path = mission_path;
        object->parent_mission_component_id = static_cast<std::int32_t>(component.id);
        record.object = object;
        return;
    }
    default:
        break;
    }
    // Objects, characters, flares, fires, loot, buttons and ice arrive here, together with any
    // type the switch does not know, which stops at the check below.
    const std::int32_t type = addon_component_object_type(component.component_type);
    if (type == dynamic_object_type_none)
        return;
    // A character's generated look: the component's outfit category, a seed of its own. Its type
    // is the component's 2 (players cannot interact) or else 1: type 0 marks a player's character,
    // which never streams and keeps its look, and a component read without the key gives 0.
    const std::int32_t char_type = component.character_type == 2 ? 2 : 1;
    // Both calls return a reference, so there is no null case as with creatures and animals. The
    // random seed is drawn for characters alone.
    c_object_record& object =
        type == dynamic_object_type_character
            ? scene.objects.create_character_record(world, {}, char_type, component.character_outfit_category,
                                                    static_cast<std::int32_t>(random_next()))
            : scene.objects.create_object_record(world, static_cast<e_dynamic_object_type>(type));
    object.is_mission = true;
    object.parent_mission_path = mission_path;
    object.parent_mission_component_id = static_cast<std::int32_t>(component.id);
    record.object = &object;
}
