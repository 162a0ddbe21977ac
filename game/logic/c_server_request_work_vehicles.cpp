/*
 * Answers peers' requests about vehicles and workbenches: counts the vehicles standing in a bench,
 * opens a bench and takes in the vehicle found there, sends a vehicle's data, and puts a vehicle
 * back at its spawn place or despawns it. Each serve method first looks up the peer and the
 * records it needs and returns early when one is missing. Taking a vehicle has a fixed start:
 * prepare it, write its snapshot, and only then refund it and mark it for despawn. The snapshot
 * must come before the refund, because the refund drains the tanks of the vehicle being written.
 * The compressed snapshot then goes to the requester alone, while the new balance goes to the
 * other peers too.
 */
#include "game/logic/c_server_request_work.h"

#include "engine/core/math/finite_or.h"
#include "engine/core/rate_limited_log.h"
#include "engine/serialise/vx_archive.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_logic_peer_session.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "settings/c_game_settings.h"
#include "settings/c_peer_sent_state.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/weapon_ammunition.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_placement.h"
#include "world/tiles/tile_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr std::uint32_t map_vehicle_pressed_kind = 86;
constexpr std::uint32_t get_vehicle_data_kind = 25;
// How far a requester's character may stand from a workbench it opens; how far a vehicle may be
// from its workbench to be taken back into it (squared, in the horizontal plane).
constexpr double workbench_reach = 250.0;
constexpr float edit_reach_squared = 62500.0f;
// Components that give nothing back.
constexpr std::uint32_t refund_free_flag = 0x800;
constexpr std::int32_t workbench_interact_type = 2;
constexpr std::int32_t fuel_tank_water_type = 8;
constexpr std::int32_t fuel_rod_nuclear_type = 1;
constexpr std::uint32_t vehicle_xml_flags = 5;

// Fallback for when m_vehicle_links.settings is not set. The static is built once, on the first
// call, so the returned reference stays valid for later calls.
const c_game_settings& default_settings()
{
    static const c_game_settings settings;
    return settings;
}

// The interactable that opens the workbench: kind 2, naming the edit area.
c_scene_object_interactable* find_workbench_interactable(c_pseudo_data_tile& tile, const vx_string& grid_id)
{
    // The tile's data must be set; both callers have checked that while finding the bench. The
    // first match wins, and null means that no interactable of this kind names the grid.
    tile_object_list<c_scene_object_interactable>& list = tile.data->definition.interactables;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        c_scene_object_interactable& interactable = *list.at(i);
        if (interactable.interact_type == workbench_interact_type && interactable.target_object_id == grid_id)
            return &interactable;
    }
    return nullptr;
}

// Where a player stands beside a workbench interactable: (w/2 + 1, 0, 0) in its own axes.
vx_vec3d stand_point(const vx_mat4d& transform, float width)
{
    // A width of 4 gives the local point (3, 0, 0), one unit past half the width, which the
    // transform then carries into the world.
    return transform.transform_point(vx_vec3d(width * 0.5 + 1.0, 0.0, 0.0));
}

// Compares squares, so no root is needed, and counts the limit itself as within reach: an offset
// of (150, 0, 200) gives 22500 + 40000 = 62500, equal to 250 squared, and passes.
bool within_bench_reach(const vx_vec3d& a, const vx_vec3d& b, double reach)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

// Money added in 64 bits, stopping at the i32 maximum.
void add_refund(std::int64_t& money, std::int64_t amount)
{
    // A negative amount counts as zero, so one odd component value cannot lower the sum gathered
    // from the others.
    money = std::min<std::int64_t>(money + std::max<std::int64_t>(amount, 0),
                                   std::numeric_limits<std::int32_t>::max());
}

} // namespace

// True means only that a loaded tile covers the position. The object may still be null, or may not
// be an edit grid, so callers must test found.grid as well. The pointers refer to the tile and its
// definition and are used within the one request.
bool c_server_request_work::find_workbench(std::string_view text_id, const vx_vec3d& position,
                                           workbench& found) const
{
    found = {};
    c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    if (tile == nullptr || !tile->data)
        return false;
    found.tile = tile;
    found.object = tile->data->definition.find_object(text_id);
    found.grid = found.object != nullptr ? found.object->as_edit_grid() : nullptr;
    return true;
}

// Tells the requester how many other vehicles stand in the workbench that this vehicle belongs to.
// take_answer is last in the chain, so it is called only for requests that passed the other tests.
void c_server_request_work::serve_map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id)
{
    c_logic_peer* requester = find_peer(peer_id);
    const vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    if (requester == nullptr || record == nullptr || record->edit_grid_id.is_empty() ||
        requester->update_events() == nullptr || !take_answer(peer_id, map_vehicle_pressed_kind))
        return;
    workbench bench;
    if (!find_workbench(record->edit_grid_id.view(), record->edit_grid_position, bench))
    {
        // With no loaded tile at the bench's position there is nothing to count, so the answer is
        // 0. A loaded tile without the grid gets no answer at all.
        queue_event_set_map_vehicle_popup(*requester->update_events(), 0);
        return;
    }
    if (bench.grid == nullptr)
        return;
    const vx_obb box = workbench_box(bench);
    std::uint32_t count = 0;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        // The pressed vehicle is left out of its own count, as are entries that are not ready or
        // hold no vehicle to take a box from.
        if (entry->vehicle_id == vehicle_id || !entry->is_ready() || !entry->vehicle)
            continue;
        // A static grid counts every overlapping vehicle, while any other grid ignores the static
        // ones.
        if ((bench.grid->is_static || !entry->vehicle->is_static) &&
            box.overlaps(vehicle_box(*entry->vehicle)))
            ++count;
    }
    queue_event_set_map_vehicle_popup(*requester->update_events(), count);
}

void c_server_request_work::log_line(const std::string& text)
{
    // The log is optional, and the result of the write is dropped because a lost line must not
    // stop a request.
    if (m_vehicle_links.log != nullptr)
        (void)m_vehicle_links.log->write("request_work", text);
}

// Uses the linked snapshot writer if one is set, otherwise the vehicle's own in wire format. On
// false the compressed bytes must not be used, and callers return before the refund and the
// despawn mark, so the vehicle stays in the world.
bool c_server_request_work::take_vehicle_snapshot(c_scene_vehicle& vehicle, std::uint32_t vehicle_id,
                                                  vx_array<std::uint8_t>& compressed)
{
    vx_array<std::uint8_t> snapshot;
    vx_string reason;
    const bool written =
        m_vehicle_links.write_snapshot
            ? m_vehicle_links.write_snapshot(vehicle, snapshot, reason)
            : vehicle.write_binary_snapshot(&m_scene.definitions, snapshot, e_binary_format::wire, &reason);
    if (!written || !byte_array_compress(snapshot, compressed))
    {
        log_line("Vehicle " + std::to_string(vehicle_id) + " stays in the world: its snapshot failed (" +
                 std::string(reason.view()) + ")");
        return false;
    }
    return true;
}

// Must run before take_vehicle_snapshot, so that the snapshot is written from a vehicle whose
// fires are out and whose external ropes are gone.
void c_server_request_work::prepare_taken_vehicle(c_scene_vehicle& vehicle, std::uint32_t vehicle_id)
{
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        body->extinguish_all_fires();
    m_scene.ropes.remove_external_ropes(m_scene.rope_resources, &m_scene.physics, vehicle_id);
}

// The requester is recognised by address, so the reference must be to the element held in m_peers;
// a copy would match no peer and the workbench message would not be sent. Call this after the
// refund, since the balance is read here.
void c_server_request_work::send_workbench(c_logic_peer& requester, const vx_vec3d& position,
                                           std::uint32_t workbench_id,
                                           const vx_array<std::uint8_t>& compressed)
{
    for (std::uint32_t i = 0; i < m_peers.peer_count(); ++i)
    {
        c_logic_peer& peer = m_peers.peer_at(i);
        if (!peer.is_host())
        {
            // A peer without an event list is passed over, and the loop goes on to the rest.
            if (c_server_to_client_event_list* events = peer.update_events())
                queue_event_set_currency(*events, m_scene.game_data.currency.load(),
                                         m_scene.game_data.research_points);
        }
        if (&peer == &requester)
        {
            if (c_network_message_list* messages = peer.large_messages())
                network_message_list_add_use_workbench(*messages, peer.peer_id(), position, workbench_id,
                                                       compressed);
        }
    }
}

// Pays back component values and weapon contents as money, and moves fuel into the stock of the
// bench's tile. Money is summed locally first and added to the shared balance in one step at the
// end. The vehicle's tanks are emptied on the way, so this runs once per taken vehicle and after
// its snapshot.
void c_server_request_work::refund_vehicle_to_workbench(c_scene_vehicle& vehicle, const workbench& bench)
{
    const c_game_settings& settings =
        m_vehicle_links.settings ? *m_vehicle_links.settings : default_settings();
    std::int64_t money = 0;
    tile_inventory* inventory = nullptr;
    if (bench.tile != nullptr)
        inventory = &tile_inventory_find_or_add(m_scene.tiles.tile_inventories,
                                                make_tile_key(bench.tile->x, bench.tile->z));
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_component_definition* definition = component->definition;
            // With infinite money nothing is added here or in the second pass, so money stays 0
            // and the balance is left alone. Components marked refund-free or hidden are also
            // passed over.
            if (definition == nullptr || settings.infinite_money ||
                (definition->flags & (refund_free_flag | definition_flag_hidden)) != 0)
                continue;
            add_refund(money, definition->value);
        }
        // The pass below needs the tile's inventory, so without a tile only the component values
        // above are paid.
        if (settings.infinite_money || inventory == nullptr)
            continue;
        // The stock's "d" and "j" (diesel, jet fuel) and "c" and "u" (coal, uranium).
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_component_definition* definition = component->definition;
            if (definition == nullptr)
                continue;
            // The branches exclude each other, so a component is refunded by one of them at most.
            // A water component of another type fails this test and goes on to the next ones.
            if (c_scene_vehicle_component_water* tank = component->as_water();
                tank != nullptr && definition->water_component_type == fuel_tank_water_type)
            {
                inventory->capacity += positive_or_zero(tank->contained_volume.vol(e_fluid_type::diesel));
                inventory->rate += positive_or_zero(tank->contained_volume.vol(e_fluid_type::jet_fuel));
                // The fuel now belongs to the tile's stock, so it is taken out of the tank. The
                // total is held apart from the single volumes and has to be recomputed after they
                // are written directly.
                tank->contained_volume.vol(e_fluid_type::diesel) = 0.0f;
                tank->contained_volume.vol(e_fluid_type::jet_fuel) = 0.0f;
                tank->contained_volume.recompute_total();
            }
            else if (c_scene_vehicle_component_nuclear* reactor = component->as_nuclear();
                     reactor != nullptr && definition->nuclear_component_type == fuel_rod_nuclear_type)
            {
                // Part of a rod counts as a whole one: 9 voxels at a fuel factor of 0.5 make 4.5,
                // rounded up to 5.
                const double rods = std::ceil(static_cast<double>(definition->voxels.size()) *
                                              positive_or_zero(reactor->fuel_factor));
                // The sum is made in double and capped at 4294967295 before the cast, because
                // converting a larger double to a 32-bit integer is undefined.
                inventory->second_count = static_cast<std::uint32_t>(std::min<double>(
                    inventory->second_count + rods, std::numeric_limits<std::uint32_t>::max()));
            }
            else if (c_scene_vehicle_component_weapon* weapon = component->as_weapon())
            {
                add_refund(money, weapon->contents_value());
            }
        }
    }
    // One step against the load worker's ammunition payments; the balance stops at the maximum.
    std::int32_t current = m_scene.game_data.currency.load();
    // When the exchange fails, current receives the balance as it is now, so next is worked out
    // again and another thread's change is not overwritten. The weak form may also fail without a
    // change, which the loop absorbs. A balance of 2147483000 with 1000 to add ends at 2147483647.
    while (money != 0)
    {
        const auto next = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{current} + money, std::numeric_limits<std::int32_t>::max()));
        if (m_scene.game_data.currency.value.compare_exchange_weak(current, next))
            break;
    }
}

// Opens the workbench the requester's character stands near. If exactly one matching vehicle
// without occupants is in it, that vehicle is taken out of the world and sent as the bench's
// content; otherwise the bench opens empty or the request is dropped.
void c_server_request_work::serve_use_workbench(std::uint16_t peer_id, std::uint32_t workbench_id)
{
    c_logic_peer* requester = find_peer(peer_id);
    c_object_record* character = requester != nullptr ? requester->character_record() : nullptr;
    // The id is later cast to a signed 32-bit value, so anything above that range is refused
    // rather than turned negative, and so is 0.
    if (character == nullptr || workbench_id == 0 ||
        workbench_id > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    const vx_vec3d position = character->transform.translation();
    workbench bench;
    // The tile comes from the character's position, so a bench that lies in a neighbouring tile is
    // not found, however near it is.
    bench.tile = m_scene.tiles.find_tile_at_position(position);
    if (bench.tile == nullptr || !bench.tile->data)
        return;
    bench.object = bench.tile->data->definition.find_object_by_id(static_cast<std::int32_t>(workbench_id));
    bench.grid = bench.object != nullptr ? bench.object->as_edit_grid() : nullptr;
    if (bench.grid == nullptr ||
        !within_bench_reach(position, bench.object->transform.translation(), workbench_reach))
        return;
    const c_game_settings& settings =
        m_vehicle_links.settings ? *m_vehicle_links.settings : default_settings();
    const c_scene_object_interactable* interactable =
        find_workbench_interactable(*bench.tile, bench.object->id);
    // A tile that is not purchased serves its bench only if all islands are unlocked or the
    // interactable ignores purchase. A purchased tile needs no interactable here, so the pointer
    // may be null.
    if (!bench.tile->purchased && !settings.unlock_all_islands &&
        !(interactable != nullptr && interactable->is_ignore_purchased))
        return;

    const vx_obb box = workbench_box(bench);
    vehicle_local_entry* taken = nullptr;
    std::uint32_t counted = 0;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (!entry->is_ready_with_bodies() || !box.overlaps(vehicle_box(*entry->vehicle)))
            continue;
        // One non-static vehicle inside a static grid ends the whole request, whether or not it is
        // editable.
        if (bench.grid->is_static && !entry->vehicle->is_static)
            return;
        const vehicle_registry_record* record = m_scene.vehicle_registry.find(entry->vehicle_id);
        // Only editable vehicles of the grid's own kind are candidates. Others that overlap are
        // neither counted nor taken.
        if (record != nullptr && record->is_editable != 0 &&
            entry->vehicle->is_static == bench.grid->is_static)
        {
            ++counted;
            taken = entry.get();
        }
    }
    // With two or more candidates the choice would be arbitrary, so none is taken. Past this point
    // taken is the single match or null.
    if (counted > 1)
        return;

    vx_array<std::uint8_t> compressed;
    if (taken != nullptr && !taken->vehicle->has_occupants())
    {
        c_scene_vehicle& vehicle = *taken->vehicle;
        const std::uint32_t vehicle_id = taken->vehicle_id;
        prepare_taken_vehicle(vehicle, vehicle_id);
        // Returning here leaves the refund and the despawn mark undone, so a vehicle that could
        // not be written is not lost.
        if (!take_vehicle_snapshot(vehicle, vehicle_id, compressed))
            return;
        refund_vehicle_to_workbench(vehicle, bench);
        if (m_vehicle_links.addons != nullptr)
            m_vehicle_links.addons->playlists_on_vehicle_despawn(vehicle_id, peer_id);
        if (vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id))
            record->mark_despawn();
    }
    else
    {
        // An empty bench is sent as the compressed form of zero bytes, so the message is built the
        // same way in both cases. A vehicle with occupants also leads here and stays where it is.
        vx_array<std::uint8_t> empty;
        if (!byte_array_compress(empty, compressed))
            return;
    }
    send_workbench(*requester, bench.object->transform.translation(), workbench_id, compressed);
}

// Sends a vehicle's definition as compressed XML and its current state as uncompressed binary.
// Only a peer that already has a sent-state element for the vehicle is answered, because that
// element must record the state it is given.
void c_server_request_work::serve_get_vehicle_data(std::uint16_t peer_id, std::uint32_t vehicle_id)
{
    vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    c_logic_peer* requester = find_peer(peer_id);
    if (entry == nullptr || !entry->vehicle || record == nullptr || requester == nullptr)
        return;
    c_peer_sent_state* sent = requester->sent_state();
    c_network_message_list* messages = requester->large_messages();
    c_sent_vehicle_state* element =
        sent != nullptr ? sent->find_sent_vehicle_state(static_cast<std::int32_t>(vehicle_id)) : nullptr;
    if (element == nullptr || messages == nullptr)
        return;
    // Four answers a tick, and one of them per vehicle.
    if (!take_answer(peer_id, get_vehicle_data_kind))
        return;
    // The key holds the peer in bits 0 to 15 and the vehicle from bit 16 up; bit 63 sets it apart
    // from keys without that bit. Vehicle 5 and peer 3 give 5 * 65536 + 3 = 327683, plus the top
    // bit. The first request finds 0 and goes on; a repeat finds a higher count and returns.
    std::uint32_t& asked = m_answers[(std::uint64_t{1} << 63) | (std::uint64_t{vehicle_id} << 16) | peer_id];
    if (asked++ != 0)
        return;

    vx_array<std::uint8_t> text;
    vx_array<std::uint8_t> data;
    vx_array<std::uint8_t> state;
    {
        vx_archive archive(e_archive_mode::xml, true);
        serialise_child_vehicle({&m_scene.definitions, nullptr, vehicle_xml_flags}, archive, archive.root(),
                                *entry->vehicle);
        if (!archive.copy_output(text) || !byte_array_compress(text, data))
        {
            log_line("Vehicle " + std::to_string(vehicle_id) + ": its data cannot be written");
            return;
        }
    }
    {
        vx_archive archive(e_archive_mode::binary, true);
        entry->vehicle->serialise_state(archive, archive.root(), vehicle_state_networks);
        if (archive.overrun() || !archive.copy_output(state))
        {
            log_line("Vehicle " + std::to_string(vehicle_id) + ": its state does not fit a message");
            return;
        }
    }
    // Stored only after both archives succeeded, so a failure leaves the peer's recorded state as
    // it was. It must also come before the move into the message below, which gives up the array's
    // contents.
    element->state.assign_bytes(state);
    auto message = vx_make_owned<c_network_message_server_to_client_set_vehicle_data>();
    message->vehicle_id = vehicle_id;
    message->vehicle_data = std::move(data);
    message->vehicle_state = std::move(state);
    message->load_flag_a = record->is_first_spawn != 0;
    message->load_flag_b = record->player_created != 0;
    messages->push_back(std::move(message));
}

// Takes a placed vehicle back into the workbench named in its registry record and moves the
// requester beside that bench. All conditions are tested before prepare_taken_vehicle, the first
// call that changes the vehicle.
void c_server_request_work::serve_edit_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id)
{
    c_logic_peer* requester = find_peer(peer_id);
    vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    if (requester == nullptr || requester->character_record() == nullptr || record == nullptr ||
        record->edit_grid_id.is_empty() || entry == nullptr || !entry->is_ready_with_bodies() ||
        entry->vehicle->has_occupants() || record->is_editable == 0 || entry->vehicle->is_static)
        return;
    workbench bench;
    if (!find_workbench(record->edit_grid_id.view(), record->edit_grid_position, bench) ||
        bench.grid == nullptr)
        return;
    c_scene_vehicle& vehicle = *entry->vehicle;
    vx_aabbd voxels;
    vehicle.compute_voxel_index_bounds(voxels);
    // A voxel index step is 0.25 units, so a span of 40 indices is 10 units long. The comparison
    // is strict: that fits a grid of size 10.5 but not one of exactly 10.
    const vx_vec3d extent = (voxels.max - voxels.min) * 0.25;
    if (!(extent.x < bench.grid->size.x && extent.y < bench.grid->size.y && extent.z < bench.grid->size.z))
        return;
    const vx_vec3d bench_position = bench.object->transform.translation();
    const vx_vec3d vehicle_position = record->transform.translation();
    // The difference is taken in double and narrowed afterwards, which keeps precision far from
    // the origin. Height is left out. Offsets of 150 and 200 give 62500, which is not below the
    // limit, so here the exact limit is refused.
    const auto dx = static_cast<float>(bench_position.x - vehicle_position.x);
    const auto dz = static_cast<float>(bench_position.z - vehicle_position.z);
    if (!(dx * dx + dz * dz < edit_reach_squared))
        return;
    const c_scene_object_interactable* interactable =
        find_workbench_interactable(*bench.tile, bench.object->id);
    // Unlike in serve_use_workbench the interactable is required, because the stand point is
    // worked out from it.
    if (interactable == nullptr)
        return;

    prepare_taken_vehicle(vehicle, vehicle_id);
    vx_array<std::uint8_t> compressed;
    if (!take_vehicle_snapshot(vehicle, vehicle_id, compressed))
        return;
    if (m_vehicle_links.addons != nullptr)
        m_vehicle_links.addons->playlists_on_vehicle_despawn(vehicle_id, peer_id);
    record->mark_despawn();
    refund_vehicle_to_workbench(vehicle, bench);
    if (m_vehicle_links.eject_characters)
        m_vehicle_links.eject_characters(vehicle_id);

    const vx_vec3d stand = stand_point(interactable->transform, interactable->size.x);
    // The position sent is the stand point, where the requester is about to be, and not the
    // bench's own position.
    send_workbench(*requester, stand, static_cast<std::uint32_t>(bench.object->index), compressed);
    for (std::uint32_t i = 0; i < m_peers.peer_count(); ++i)
    {
        // Every peer with an event list hears of the move, the requester included.
        if (c_server_to_client_event_list* events = m_peers.peer_at(i).update_events())
            queue_event_teleport_player(*events, peer_id, stand, false);
    }
}

// Resets a vehicle to its initial transform and, with despawn set, removes it as well. The
// registry record is changed even when the vehicle is not loaded; the loaded entry is touched only
// if it is ready with its bodies.
void c_server_request_work::serve_teleport_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id,
                                                   bool despawn)
{
    c_logic_peer* requester = find_peer(peer_id);
    vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id);
    if (requester == nullptr || record == nullptr || record->edit_grid_id.is_empty())
        return;
    // The vehicle goes back to where it was spawned: a place an older world may hold outside the map.
    if (!despawn &&
        !check_vehicle_placement(record->initial_transform, {"request 27", "peer " + std::to_string(peer_id)},
                                 m_vehicle_links.log, vehicle_id))
        return;
    c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(record->edit_grid_position);
    if (tile == nullptr)
        return;
    const tile_purchase_area* area = nullptr;
    for (const tile_purchase_area& candidate : tile->purchase_areas)
    {
        // The loop does not stop at a match, so the last area with this id is used. Finding none
        // is allowed and only means that no player is moved.
        if (candidate.area_id == record->edit_grid_id)
            area = &candidate;
    }
    vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    const bool ready = entry != nullptr && entry->is_ready_with_bodies();

    // serve_get_vehicle_data passes this value on as load_flag_a.
    record->is_first_spawn = 1;
    if (ready)
    {
        if (m_vehicle_links.eject_characters)
            m_vehicle_links.eject_characters(vehicle_id);
        for (vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            body->extinguish_all_fires();
    }
    m_scene.ropes.remove_external_ropes(m_scene.rope_resources, &m_scene.physics, vehicle_id);
    // Has to run before the record's transform is overwritten below, because it is given the place
    // the vehicle is leaving.
    if (m_vehicle_links.addons != nullptr)
        m_vehicle_links.addons->playlists_on_vehicle_teleport(vehicle_id, peer_id,
                                                              record->transform.translation());
    record->transform = record->initial_transform;
    if (ready)
    {
        // The loaded vehicle gets the same transform as its record, so the two agree when the
        // unload request is handled.
        entry->vehicle->transform = record->initial_transform;
        entry->unload_request = 1;
        entry->is_first_spawn = 1;
    }
    // Through the state writer's queue, so a pending write of the vehicle goes first.
    if (m_vehicle_links.file_lock != nullptr)
        m_scene.streaming.state_files.remove(*m_vehicle_links.file_lock, vehicle_id);

    if (despawn)
    {
        // A despawn reaches the addons as a teleport first and then as a despawn, the latter with
        // -1 in place of the peer.
        if (m_vehicle_links.addons != nullptr)
            m_vehicle_links.addons->playlists_on_vehicle_despawn(vehicle_id, -1);
        record->mark_despawn();
        return;
    }
    // Without the workbench's area the vehicle is home, and nobody is moved.
    if (area == nullptr)
        return;
    const vx_vec3d stand = stand_point(area->interactable_transform, area->interactable_size.x);
    for (std::uint32_t i = 0; i < m_peers.peer_count(); ++i)
    {
        c_logic_peer& peer = m_peers.peer_at(i);
        c_server_to_client_event_list* events = peer.update_events();
        if (events == nullptr)
            continue;
        // The requester gets a fast travel event, while the others are told to teleport that
        // player.
        if (&peer == requester)
            queue_event_fast_travel(*events, stand, false);
        else
            queue_event_teleport_player(*events, peer_id, stand, false);
    }
}
