// Script operations that place characters and creatures: into vehicle seats (as the server's own
// seat request, carried out by the request handler in a later tick) and to a point of the world.

#include "scripting/operations/c_script_operators.h"

#include "engine/core/math/vx_vec.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_detach_ops.h"

namespace
{

constexpr const char* object_or_vehicle_null = "object or vehicle is null";
constexpr const char* vehicle_not_loaded = "local vehicle or scene vehicle is null";
constexpr const char* seat_not_found = "seat or character not found";
// Not a failure of the seat: the add-on made its share of spawns and seat requests this tick.
constexpr const char* seat_budget_spent = "seat request over the add-on's share of this tick";

// Seat kinds (the seat definition's pose) a creature may take: not 2 or 4.
bool creature_seat_kind(std::int32_t kind)
{
    return kind == 0 || kind == 1 || kind == 3 || kind == 5;
}
// The kind a dead creature may still be laid into, when no character sits there.
constexpr std::int32_t dead_creature_seat_kind = 3;

std::int32_t seat_kind(const c_scene_vehicle_component_seat& seat)
{
    return seat.definition != nullptr ? seat.definition->seat_pose : 0;
}

bool seat_name_matches(c_scene_vehicle_component_base& component, const vx_string& name)
{
    if (const c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base();
        dynamic != nullptr && dynamic->has_custom_name())
        return dynamic->custom_name.view() == name.view();
    return component.get_display_name().view() == name.view();
}

struct found_seat
{
    c_scene_vehicle_component_seat* seat = nullptr;
    std::uint32_t body_index = 0;
};

// The first seat at the voxel, or (voxel null) the first of the name.
found_seat find_seat(const c_scene_vehicle& vehicle, const vx_vec3i* voxel, const vx_string* name)
{
    for (const c_vehicle_registry_entry& entry : vehicle.seats)
    {
        c_scene_vehicle_component_seat* seat =
            entry.component != nullptr ? entry.component->as_seat() : nullptr;
        if (seat == nullptr)
            continue;
        if (voxel != nullptr ? seat->voxel_position == *voxel : seat_name_matches(*seat, *name))
            return {seat, entry.body_index};
    }
    return {};
}

// Whether the creature may take the seat: by name the seat holds nobody else, at a voxel no
// creature; a seatable kind; alive, or dead into an empty kind-3 seat; not a kind-2 or kind-4 seat.
bool creature_may_sit(const c_scene_object_creature& creature, const c_scene_vehicle_component_seat& seat,
                      bool by_name)
{
    const bool free = by_name ? !seat.is_occupied() || seat.occupant_creature == &creature
                              : seat.occupant_creature == nullptr;
    const std::int32_t kind = seat_kind(seat);
    const bool seatable =
        creature.definition != nullptr && (creature.definition->flags & creature_flag_seatable) != 0;
    const bool may_lie = creature.alive || (kind == dead_creature_seat_kind && seat.occupant == nullptr);
    return free && seatable && may_lie && creature_seat_kind(kind);
}

} // namespace

vx_string c_script_operators::seat_request(script_request_queue& requests, std::uint32_t object_id,
                                           std::uint32_t vehicle_id, const vx_vec3i* voxel,
                                           const vx_string* seat_name)
{
    c_object_record* record = find_object(object_id);
    const vehicle_local_entry* entry = world != nullptr && world->vehicle_registry.find(vehicle_id) != nullptr
                                           ? world->vehicles.get_entry(vehicle_id)
                                           : nullptr;
    if (record == nullptr || !record->live_object || entry == nullptr)
        return vx_string(object_or_vehicle_null);
    if (!entry->vehicle)
        return vx_string(vehicle_not_loaded);
    const found_seat found = find_seat(*entry->vehicle, voxel, seat_name);
    if (found.seat == nullptr)
        return vx_string(seat_not_found);
    const bool by_name = voxel == nullptr;
    c_scene_object_character* character = record->live_object->as_character();
    c_scene_object_creature* creature = record->live_object->as_creature();
    bool may_sit = false;
    if (character != nullptr)
        may_sit = by_name ? !found.seat->is_occupied() || found.seat->occupant == character
                          : found.seat->occupant == nullptr || found.seat->occupant == character;
    else if (creature != nullptr)
        may_sit = creature_may_sit(*creature, *found.seat, by_name);
    if (!may_sit)
        return vx_string(seat_not_found);
    if (!take_object_spawn())
        return vx_string(seat_budget_spent);
    // As the character's player would ask it: the one to seat, the vehicle, the body, the voxel.
    auto request = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
    request->vehicle_id = object_id;
    request->body_index = vehicle_id;
    request->seat_value = found.body_index;
    request->voxel = found.seat->voxel_position;
    requests.push(std::move(request));
    return vx_string();
}

vx_string c_script_operators::set_seated(vx_string& out_message, script_request_queue& requests,
                                         std::uint32_t object_id, const script_component_address& seat)
{
    out_message = seat_request(requests, object_id, seat.vehicle_id, seat.voxel, seat.name);
    return out_message;
}

void c_script_operators::set_object_transform(vx_network_api* /*peers*/, std::uint32_t object_id,
                                              const vx_vec3d& position, bool teleport)
{
    c_object_record* record = find_object(object_id);
    if (record == nullptr || !vx_vec3_is_finite(position))
        return;
    record->transform.set_translation(position);
    if (record->index_node != nullptr)
        (void)world->objects.reindex_record(*record);
    if (c_scene_object* live = record->live_object.get())
    {
        if (c_scene_object_character* character = live->as_character())
            place_character(*record, *character, position, teleport);
        else
        {
            live->set_position(world->physics, position);
            record->transform.set_translation(live->get_position());
        }
    }
    // The vehicle contacts the physics step queued for this tick (the world's list beside the
    // vehicle registry) are dropped, so none acts on the object at the place it left.
    if (world->objects.is_authority)
        world->pending_vehicle_contacts.clear_keeping_storage();
}

void c_script_operators::place_character(c_object_record& record, c_scene_object_character& character,
                                         const vx_vec3d& position, bool teleport)
{
    character.logic_state.fast_travel_value = teleport ? 1 : 0;
    character_detach_all(world->physics, character);
    vx_mat4d placed;
    placed.set_translation(position);
    character.transform = placed;
    character.set_position(world->physics, position);
    record.transform.set_translation(character.transform.translation());
    record.stamp_server_placement(position);
    character.stop_motion(world->physics);
    character.logic_state.movement_input = 0;
    ++character.logic_state.input_clears;
    character.logic_state.last_tick_position = position;
    character.replicated_position = {position, 0, 0};
    character.replicated_position_previous = character.replicated_position;
}
