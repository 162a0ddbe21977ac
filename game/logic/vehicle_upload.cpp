/*
 * Takes a peer's uploaded vehicle through a chain of checks and, once they have passed, stores,
 * charges and registers it. spawn_uploaded_vehicle drives the chain: a check returns an empty
 * string to let the upload go on, or the reason that refuse logs and hands back. Checks on the
 * message alone run before the inflate, and those on the vehicle's contents after it. The lasting
 * steps come last and in a fixed order: working file, charge, record, then the news to peers and
 * scripts. The gate is the state carried between calls, holding the tick's decode count and each
 * peer's last inflate and last chat line.
 */
#include "game/logic/vehicle_upload.h"

#include "definitions/c_component_definition_library.h"
#include "engine/core/folders.h"
#include "engine/core/rate_limited_log.h"
#include "engine/serialise/vehicle_read_limits.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/vehicle_upload_cost.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "settings/c_game_settings.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_file_paths.h"
#include "world/objects/c_object_record.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_placement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace
{

// A component whose definition has either flag adds nothing to the bill and is never reported as
// locked.
constexpr std::uint32_t upload_free_flag_a = 0x800;
constexpr std::uint32_t upload_free_flag_b = 0x80;
// Components of this type are paid for like others but are never reported as locked.
constexpr std::int32_t microcontroller_type = 37;

// The workbench an upload names, found in its loaded tile.
struct upload_workbench
{
    // Filled in this order, so a grid that is not null means the tile and the object are set too.
    // Later code tests the grid alone.
    c_pseudo_data_tile* tile = nullptr;
    c_scene_object* object = nullptr;
    c_scene_object_edit_grid* grid = nullptr;
};

// The position picks the tile and the id picks the object within it. The result may be half
// filled, for instance when the tile has no data or the object is not an edit grid.
upload_workbench find_upload_workbench(c_scene& scene, const vx_string& id, const vx_vec3d& position)
{
    upload_workbench found;
    found.tile = scene.tiles.find_tile_at_position(position);
    if (found.tile == nullptr || !found.tile->data)
        return found;
    found.object = found.tile->data->definition.find_object(id.view());
    found.grid = found.object != nullptr ? found.object->as_edit_grid() : nullptr;
    return found;
}

std::uint64_t tile_key_of(const c_pseudo_data_tile& tile)
{
    // The casts to 32 bits without sign keep a negative x from spreading ones over the half that
    // holds z: x = -1, z = 2 gives 0x00000002FFFFFFFF.
    return static_cast<std::uint32_t>(tile.x) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tile.z)) << 32);
}

// Whether the point lies in the grid's box, grown by the margin, in the grid's own axes.
bool inside_workbench_box(const c_scene_object& object, const c_scene_object_edit_grid& grid,
                          const vx_vec3d& point)
{
    // The object's translation is the middle of the box, so half the size counts in both
    // directions. The dot product with an axis column gives the distance along that axis, which
    // holds for a turned workbench as well: a size of 10 allows 5 plus the margin either way. It
    // counts on a finite point, which check_upload_transform makes sure of beforehand.
    const vx_vec3d offset = point - object.transform.translation();
    const double half[3] = {grid.size.x * 0.5, grid.size.y * 0.5, grid.size.z * 0.5};
    for (int axis = 0; axis < 3; ++axis)
    {
        const vx_vec3d column = object.transform.column3(axis);
        const double along = offset.x * column.x + offset.y * column.y + offset.z * column.z;
        if (std::abs(along) > half[axis] + vehicle_upload_box_margin)
            return false;
    }
    return true;
}

// Null when no peer has the id. The pointer refers to the session's own peer, not to a copy.
c_logic_peer* find_peer(c_logic_peer_session& peers, std::uint16_t peer_id)
{
    for (std::uint32_t i = 0; i < peers.peer_count(); ++i)
    {
        c_logic_peer& peer = peers.peer_at(i);
        if (peer.peer_id() == peer_id)
            return &peer;
    }
    return nullptr;
}

// Check and charge in one step: the balance falls by the cost only while it covers it.
bool charge_currency(vx_atomic_i32& balance, std::int32_t cost)
{
    // A failed exchange loads the present balance into `current`, so the loop tests the cost
    // against it again. With 100 in the balance and a cost of 60, another thread taking 50 first
    // makes the exchange fail; `current` is then 50, the loop ends and the 50 stays untouched. The
    // weak form may also fail for no reason, which the loop absorbs.
    std::int32_t current = balance.load();
    while (current >= cost)
    {
        if (balance.value.compare_exchange_weak(current, current - cost))
            return true;
    }
    return false;
}

// The log gets a line for each refusal, while the chat line to the sender is held back by the
// gate's interval. The sender is tested before take_line, so a null sender does not use up the
// peer's chat interval. The reason is moved into the result last, after both texts were built from
// it.
vehicle_upload_result refuse(vehicle_upload_services& services, c_logic_peer* sender, std::uint16_t peer_id,
                             std::string reason)
{
    if (services.log != nullptr)
        services.log->write("vehicle_upload",
                            "Vehicle upload of peer " + std::to_string(peer_id) + " refused: " + reason);
    if (sender != nullptr && services.gate.take_line(peer_id, services.now_ms))
    {
        if (c_server_to_client_event_list* events = sender->update_events())
            queue_event_chat_message(*events, vx_string("[Server]"),
                                     vx_string(("Vehicle not spawned: " + reason).c_str()));
    }
    vehicle_upload_result result;
    result.outcome = e_vehicle_upload_outcome::refused;
    result.reason = std::move(reason);
    return result;
}

} // namespace

// Adds up the cost over all bodies and keeps the name of the first locked component only. Whether
// a lock matters is left to check_upload_bill, which knows the settings.
vehicle_upload_bill count_vehicle_upload_bill(const c_scene_vehicle& vehicle)
{
    vehicle_upload_bill bill;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_component_definition* definition = component->definition;
            // A component without a definition has no price and is passed over, as are hidden
            // ones.
            if (definition == nullptr ||
                (definition->flags & (upload_free_flag_a | upload_free_flag_b | definition_flag_hidden)) != 0)
                continue;
            bill.cost += definition->value;
            // Once a name is held, later locked components leave it alone. The file name stands in
            // for a definition without a name, so that the bill still shows that something is
            // locked.
            if (definition->type != microcontroller_type && definition->is_unlocked == 0 &&
                bill.locked.is_empty())
                bill.locked = definition->name.is_empty() ? definition->file_name : definition->name;
        }
    }
    return bill;
}

// Returns the first fault found, or an empty string. The non-finite count comes from the read,
// which has already seen the values.
std::string check_uploaded_vehicle(const c_scene_vehicle& vehicle, std::uint32_t non_finite)
{
    if (non_finite != 0)
        return "the vehicle holds a value that is not a number";
    if (vehicle.bodies.size() > vehicle_upload_body_limit)
        return "the vehicle has more than " + std::to_string(vehicle_upload_body_limit) + " bodies";
    std::uint64_t components = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        // Components the body turned away while being read fail the whole vehicle, rather than
        // leaving it to spawn with parts missing.
        if (body->refused_components != 0)
            return "a component lies outside its grid or on another";
        components += body->components.size();
    }
    if (components > vehicle_upload_component_limit)
        return "the vehicle has more than " + std::to_string(vehicle_upload_component_limit) + " components";
    // Bodies without components count as empty too, since the total is taken over all of them.
    if (components == 0)
        return "the vehicle is empty";
    return {};
}

std::string check_upload_transform(const double (&m)[16])
{
    // Has to come before the axis test: a dot product that is NaN compares false with the
    // tolerance and would pass there.
    for (const double value : m)
    {
        if (!std::isfinite(value))
            return "the transform is not a number";
    }
    // Takes the six pairs of the three axes. An axis with itself must give 1 (unit length) and
    // with another 0 (right angle), within the tolerance. An axis stretched to twice its length
    // gives 4, which is 3 off.
    for (int a = 0; a < 3; ++a)
    {
        for (int b = a; b < 3; ++b)
        {
            const double dot =
                m[a * 4] * m[b * 4] + m[a * 4 + 1] * m[b * 4 + 1] + m[a * 4 + 2] * m[b * 4 + 2];
            if (std::abs(dot - (a == b ? 1.0 : 0.0)) > vehicle_upload_axis_tolerance)
                return "the rotation is not a turn";
        }
    }
    return {};
}

void vehicle_upload_gate::start_tick(std::uint64_t tick)
{
    // Uploads handled in the same tick share one decode count; it goes back to zero only when the
    // tick changes.
    if (tick != m_tick)
    {
        m_tick = tick;
        m_decodes = 0;
    }
}

// The tick is noted only when the inflate is granted, so refused tries do not lengthen the wait.
// After a grant at tick 100 the next one is possible at 100 plus the interval, that tick included.
bool vehicle_upload_gate::take_inflate(std::uint16_t peer_id, std::uint64_t tick)
{
    const auto last = m_inflated.find(peer_id);
    if (last != m_inflated.end() && tick - last->second < vehicle_upload_interval_ticks)
        return false;
    m_inflated[peer_id] = tick;
    return true;
}

// Works as take_inflate does, but in milliseconds and for the chat lines of refusals. A line held
// back does not restart the interval.
bool vehicle_upload_gate::take_line(std::uint16_t peer_id, std::uint64_t now_ms)
{
    const auto last = m_lines.find(peer_id);
    if (last != m_lines.end() && now_ms - last->second < vehicle_upload_line_interval_ms)
        return false;
    m_lines[peer_id] = now_ms;
    return true;
}

namespace
{

// 1. Right, stated id. Empty when the sender may spawn this.
std::string check_upload_right(const c_game_settings& settings, const c_logic_peer& sender,
                               const c_network_message_client_to_server_request_spawn_vehicle& message)
{
    // A location name marks an upload at a workbench, open to admins and authorised peers. Without
    // one the vehicle may go anywhere inside the map, which is left to admins.
    const bool workbench = !message.location_name.is_empty();
    if (!settings.vehicle_spawning)
        return "vehicle spawning is off";
    if (workbench ? !(sender.is_admin() || sender.is_authorised()) : !sender.is_admin())
        return "not authorised to spawn vehicles";
    if (message.stated_peer_id != message.peer_id)
        return "the upload names another player";
    return {};
}

// 2. Sizes: the names, the compressed bytes and the size they declare inflated.
std::string check_upload_sizes(const c_network_message_client_to_server_request_spawn_vehicle& message)
{
    if (message.location_name.length() > vehicle_upload_text_limit ||
        message.vehicle_name.length() > vehicle_upload_text_limit)
        return "a name is longer than 256 bytes";
    if (message.vehicle_data.size() > vehicle_upload_compressed_limit)
        return "the compressed upload is larger than 8 MiB";
    // The declared size sits in the first four bytes, so fewer than four cannot be read below.
    if (message.vehicle_data.size() < 4)
        return "the vehicle cannot be read";
    std::uint32_t declared = 0;
    // Puts the size together from its lowest byte first in memory, starting with the highest:
    // bytes 00 00 10 00 give 0x00100000, or 1 MiB. This is only what the upload claims; the
    // inflate is given the same limit again.
    for (int i = 3; i >= 0; --i)
        declared = (declared << 8) | message.vehicle_data.data()[i];
    if (declared > vehicle_upload_declared_limit)
        return "the upload is larger than 15 MiB";
    return {};
}

// 4. Read: the inflated snapshot into the vehicle, within the upload's limits, then checked.
std::string read_uploaded_vehicle(c_scene& scene, const vx_array<std::uint8_t>& snapshot,
                                  c_scene_vehicle& vehicle)
{
    // The limits object serves both ways: it carries the caps into the read and brings back the
    // counts and the refusal text.
    std::uint32_t non_finite = 0;
    vehicle_read_limits limits;
    limits.max_bodies = vehicle_upload_body_limit;
    limits.max_components = vehicle_upload_component_limit;
    bool read = false;
    {
        // The block ends the life of the scope object right after the read, so the caps do not
        // stay in force for the checks below. A read that reports success still fails if the
        // limits noted a refusal.
        const vehicle_read_limits_scope capped(limits);
        read = vehicle.read_binary_snapshot(&scene.definitions, {snapshot.data(), snapshot.size()},
                                            e_binary_format::wire, &non_finite) &&
               limits.refusal == nullptr;
    }
    if (!read)
    {
        // The counts are looked at before the general refusal text, so the sender learns which cap
        // was passed.
        if (limits.bodies > limits.max_bodies)
            return "the vehicle has more than " + std::to_string(vehicle_upload_body_limit) + " bodies";
        if (limits.components > limits.max_components)
            return "the vehicle has more than " + std::to_string(vehicle_upload_component_limit) +
                   " components";
        return limits.refusal != nullptr ? limits.refusal : "the vehicle cannot be read";
    }
    std::string fault = check_uploaded_vehicle(vehicle, non_finite);
    // The caps its load will apply: refused here, before it is paid for.
    if (fault.empty())
        fault = vehicle_logic_over_limits(vehicle, scene.vehicles.logic_limits);
    // What its load will cost, from its counts, before anything of it is built.
    if (fault.empty())
        fault = check_vehicle_upload_cost(count_vehicle_upload(vehicle, snapshot.size()));
    return fault;
}

// 5. Placement: at the named workbench (found into `bench`), else inside the map.
std::string check_upload_placement(c_scene& scene, const c_game_settings& settings, c_logic_peer& sender,
                                   const c_network_message_client_to_server_request_spawn_vehicle& message,
                                   const c_scene_vehicle& vehicle, upload_workbench& bench)
{
    const vx_vec3d position = message.transform.translation();
    // Leaves `bench` empty, which later tells tell_peers_of_upload that there is no stock to send.
    if (message.location_name.is_empty())
        return vehicle_position_in_map(position) ? std::string() : std::string("outside the map");
    bench = find_upload_workbench(scene, message.location_name, message.location_position);
    if (bench.grid == nullptr)
        return "no such workbench";
    // The tile is set here because the grid was found.
    if (!bench.tile->purchased && !settings.unlock_all_islands)
        return "the workbench's tile is not bought";
    if (!inside_workbench_box(*bench.object, *bench.grid, position))
        return "outside the workbench";
    // Measures from the sender's character to the middle of the workbench, not to the vehicle. A
    // sender without a character is refused with the same words.
    const c_object_record* character = sender.character_record();
    if (character == nullptr || character->transform.translation().distance(
                                    bench.object->transform.translation()) > vehicle_upload_reach)
        return "too far from the workbench";
    if (vehicle.is_static != bench.grid->is_static)
        return "the vehicle does not suit the workbench";
    return {};
}

// 6-8. Bill, unlocks, affordability; `cost` is the bill when it is empty.
std::string check_upload_bill(const c_scene& scene, const c_game_settings& settings,
                              const c_scene_vehicle& vehicle, std::int32_t& cost)
{
    const vehicle_upload_bill bill = count_vehicle_upload_bill(vehicle);
    if (!settings.unlock_all_components && !bill.locked.is_empty())
        return "locked component: " + std::string(bill.locked.view());
    // The sum is compared before it is narrowed, as the balance and the charge are 32-bit.
    if (bill.cost > std::numeric_limits<std::int32_t>::max())
        return "the vehicle costs too much";
    cost = static_cast<std::int32_t>(bill.cost);
    const std::int32_t balance = scene.game_data.currency.load();
    // An early look that reserves nothing, there to refuse before a file is written: a cost of 500
    // against 300 gives "costs $500, the team has $300". The balance may still change, so
    // charge_currency tests it again.
    if (!settings.infinite_money && cost > balance)
        return "costs $" + std::to_string(cost) + ", the team has $" + std::to_string(balance);
    return {};
}

// 12. Events: every remote peer hears of the balance and the workbench's stock.
void tell_peers_of_upload(vehicle_upload_services& services, const upload_workbench& bench)
{
    c_scene& scene = services.scene;
    tile_inventory* inventory = nullptr;
    // A tile with no inventory yet gets one here. The lookup is done once, ahead of the loop, and
    // its result is shared by the peers.
    if (bench.grid != nullptr)
        inventory = &tile_inventory_find_or_add(scene.tiles.tile_inventories, tile_key_of(*bench.tile));
    for (std::uint32_t i = 0; i < services.peers.peer_count(); ++i)
    {
        c_logic_peer& peer = services.peers.peer_at(i);
        // The host is left out, and so is a peer that has no event list at present.
        c_server_to_client_event_list* events = peer.is_host() ? nullptr : peer.update_events();
        if (events == nullptr)
            continue;
        queue_event_set_currency(*events, scene.game_data.currency.load(), scene.game_data.research_points);
        if (inventory != nullptr)
            queue_event_update_workbench_inventory(*events, inventory->key, inventory->item_count,
                                                   inventory->second_count, inventory->capacity,
                                                   inventory->rate);
    }
}

} // namespace

vehicle_upload_result
spawn_uploaded_vehicle(vehicle_upload_services& services,
                       const c_network_message_client_to_server_request_spawn_vehicle& message)
{
    const std::uint16_t peer_id = message.peer_id;
    const std::uint64_t tick = services.peers.network_tick();
    services.gate.start_tick(tick);
    // Waiting is not a refusal: nothing is logged or told, and the peer's inflate interval is not
    // touched.
    if (!services.gate.has_budget())
        return {e_vehicle_upload_outcome::waiting, 0, 0, {}};
    c_logic_peer* sender = find_peer(services.peers, peer_id);
    // Returned without refuse, since there is no peer to tell; this case leaves no log line
    // either.
    if (sender == nullptr)
        return {e_vehicle_upload_outcome::refused, 0, 0, "the sender is not joined"};

    c_scene& scene = services.scene;
    const c_game_settings& settings = services.settings;
    std::string fault = check_upload_right(settings, *sender, message);
    if (fault.empty())
        fault = check_upload_sizes(message);
    if (!fault.empty())
        return refuse(services, sender, peer_id, std::move(fault));
    // Asked only after the checks on right and size, so an upload refused there does not cost the
    // peer its interval. One that fails later does, and its decode stays counted even if the
    // inflate itself fails.
    if (!services.gate.take_inflate(peer_id, tick))
        return refuse(services, sender, peer_id, "one upload a second");

    // 3. Inflate.
    services.gate.count_decode();
    vx_array<std::uint8_t> snapshot;
    if (!byte_array_decompress(message.vehicle_data, snapshot, vehicle_upload_declared_limit))
        return refuse(services, sender, peer_id, "the vehicle cannot be read");

    // 4. Read.
    fault = check_upload_transform(message.transform.m);
    if (!fault.empty())
        return refuse(services, sender, peer_id, std::move(fault));
    // Built from the message's transform only once that has passed its check.
    c_scene_vehicle vehicle{message.transform};
    fault = read_uploaded_vehicle(scene, snapshot, vehicle);
    // Filled by the placement check alone; with no workbench named it stays empty through to the
    // events.
    upload_workbench bench;
    if (fault.empty())
        fault = check_upload_placement(scene, settings, *sender, message, vehicle, bench);
    std::int32_t cost = 0;
    if (fault.empty())
        fault = check_upload_bill(scene, settings, vehicle, cost);
    if (!fault.empty())
        return refuse(services, sender, peer_id, std::move(fault));

    // 9-10. Working file under the next id, then the record.
    if (!scene.vehicle_registry.has_free_id())
        return refuse(services, sender, peer_id, "every vehicle id is taken");
    // The id is only looked at here, so with the counter at 7 the file is written for 8. No other
    // record may be added before add_record below, as the file already bears this number.
    const std::uint32_t id = scene.vehicle_registry.vehicle_counter + 1;
    bool too_large = false;
    // A file that is too large is the upload's doing and is given as such; other write failures
    // get an error line of their own in the log.
    if (!vehicle.save_definition_file(services.file_lock, make_vehicle_file_path(id), &scene.definitions,
                                      true, &too_large))
    {
        // Its file would be over what a load reads back.
        if (too_large)
            return refuse(services, sender, peer_id, "its file would be larger than 15 MiB");
        if (services.log != nullptr)
            services.log->write("vehicle_upload", "[ERROR] Vehicle " + std::to_string(id) +
                                                      ": the working file cannot be written");
        return refuse(services, sender, peer_id, "the server cannot store it");
    }
    // 11. Charge, in one step with the check.
    std::int32_t charged = 0;
    // With infinite money `charged` stays 0, and that is what the scripts and the result are
    // given, whatever the bill said.
    if (!settings.infinite_money)
    {
        // Charging after the write means a failed write costs the team nothing. In return, a
        // charge that fails must take the file away again, or it would lie there without a record.
        if (!charge_currency(scene.game_data.currency, cost))
        {
            delete_user_path(services.file_lock, vx_string_concat_text(make_vehicle_file_path(id), ".bin"),
                             false);
            return refuse(services, sender, peer_id, "the team cannot pay for it");
        }
        charged = cost;
    }
    // Added last of the lasting steps, so no refusal after this point has to undo a record.
    vehicle_registry_record& record = scene.vehicle_registry.add_record(message.transform);
    record.edit_grid_id = message.location_name;
    record.edit_grid_position = message.location_position;
    record.source_path = message.vehicle_name;

    // Comes after the charge, so the balance the peers get has the cost taken off.
    tell_peers_of_upload(services, bench);
    // 13. Scripts.
    if (services.addons != nullptr)
        services.addons->playlists_on_vehicle_spawn(record.id, peer_id, record.transform.translation(),
                                                    charged);
    return {e_vehicle_upload_outcome::spawned, record.id, charged, {}};
}
