// Tile streaming: the load and save tasks, the authority's activity step (which tiles are wanted,
// who is told), every record's stream stage on either side, and the client's tile events.

#include "world/tiles/c_world_tiles.h"

#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/server_to_client_events_1_40.h"
#include "net/messages/server_to_client_events_41_86.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Tiles within this many cells of a player or awake vehicle stay wanted.
constexpr std::int32_t tile_keep_cells = 2;
// A new cell is assigned 50 m beyond the old cell's border.
constexpr double tile_leave_distance = 550.0;
// The activity block's clamp; the map's own extent (-128..127) is narrower.
constexpr std::int32_t tile_block_clamp = 256;
// Length of the pause after a finished load or save, counted in calls of `update_streaming`.
constexpr std::uint32_t streaming_changed_steps = 5;

bool within_map(std::int32_t x, std::int32_t z)
{
    return x >= -128 && x <= 127 && z >= -128 && z <= 127;
}

// The posted task runs on the worker; without one, or when the worker refuses it, at once.
void post_or_run(vx_worker_thread* worker, vx_thread_task& task)
{
    // The inline run sets the state itself, since `finished` looks at nothing else and the record
    // would otherwise wait forever.
    if (worker == nullptr || !worker->post(&task))
    {
        task.run();
        task.set_state(e_task_state::done);
    }
}

// Gives an empty array when the bytes are not wanted, which the load task reads as no unwritten
// state.
vx_array<std::uint8_t> copy_bytes(const vx_array<std::uint8_t>& source, bool wanted)
{
    vx_array<std::uint8_t> copy;
    if (wanted)
        copy.assign_bytes(source);
    return copy;
}

// A missing task counts as not finished, so callers may dereference the pointer after a true
// result.
bool finished(const vx_thread_task* task)
{
    return task != nullptr && task->state() != e_task_state::pending;
}

// A cell reaches 500 from its centre, and the extra 50 stops a player on the border from switching
// back and forth: from cell 0, x = 549 stays and x = 551 leaves.
bool left_cell(const vx_vec2i& cell, double px, double pz)
{
    const double cx = static_cast<double>(cell.x) * 1000.0;
    const double cz = static_cast<double>(cell.y) * 1000.0;
    // A NaN position compares false everywhere: it never leaves.
    return px < cx - tile_leave_distance || px > cx + tile_leave_distance || pz < cz - tile_leave_distance ||
           pz > cz + tile_leave_distance;
}

// Builds a separate event for each receiver, because sending hands over ownership. With
// `remote_only` the host is passed over.
template <typename Kind, typename Fill>
void send_to_peers(c_tile_peer_list& peers, bool remote_only, Fill&& fill)
{
    for (std::uint32_t i = 0; i < peers.peer_count(); ++i)
    {
        c_tile_peer& peer = peers.peer_at(i);
        if (remote_only && peer.is_host())
            continue;
        vx_owned_ptr<Kind> event = vx_make_owned<Kind>();
        fill(*event);
        peer.send(std::move(event));
    }
}

// Names the physics mesh files a loaded tile could not read, once per record: the tile is in
// the world all the same, those objects without collision.
void report_unreadable_physics_meshes(c_pseudo_data_tile& record, const tile_streaming_context& context)
{
    if (!record.data || record.data->unreadable_physics_meshes.empty() || record.physics_meshes_reported)
        return;
    // Set before the log is checked, so a call without a log also uses up the one report.
    record.physics_meshes_reported = true;
    if (context.log == nullptr)
        return;
    for (const vx_string& name : record.data->unreadable_physics_meshes)
    {
        context.log->write(("[WARNING] The physics mesh file \"" + std::string(name.view()) +
                            "\" of tile \"" + std::string(record.data->path.view()) +
                            "\" cannot be read; it has no collision\n")
                               .c_str());
    }
}

// Writes the warnings placing a tile left (refused parent links, boxes without a body) once.
void report_tile_warnings(c_pseudo_data_tile& record, const tile_streaming_context& context)
{
    if (!record.data)
        return;
    vx_ring_array<vx_string>& warnings = record.data->definition.warnings;
    if (context.log != nullptr)
    {
        for (const vx_string& line : warnings)
            context.log->write(line.c_str());
    }
    // Emptied with or without a log, so the next load's report starts from an empty list.
    warnings.destroy();
}

} // namespace

// ---- tasks ----------------------------------------------------------------------------------

c_pseudo_data_tile::thread_task_load_file_to_simulating::thread_task_load_file_to_simulating(
    vx_fair_mutex& file_lock_, vx_owned_ptr<c_simulating_tile> tile_, vx_string state_path_,
    vx_string tile_path_, const vx_ring_array<island_anchor>& anchors_,
    vx_array<std::uint8_t> unwritten_state_)
    : file_lock(file_lock_), tile(std::move(tile_)), state_path(std::move(state_path_)),
      tile_path(std::move(tile_path_)), anchors(anchors_), unwritten_state(std::move(unwritten_state_))
{
}

// The worker may still be using the members. The wait belongs in this destructor, as the members
// are destroyed right after its body.
c_pseudo_data_tile::thread_task_load_file_to_simulating::~thread_task_load_file_to_simulating()
{
    wait_while_in_flight();
}

// Prepares the tile without touching the physics scene; the owner places it later. The definition
// is read first because the saved state is applied on top of it. On a client the state path is
// empty, so no saved state is taken.
void c_pseudo_data_tile::thread_task_load_file_to_simulating::run()
{
    if (!tile)
        return;
    tile->path = tile_path;
    tile->definition.load_from_file(file_lock, state_path, tile_path);
    // The bytes of a write that failed are newer than the file.
    if (!state_path.is_empty() && !unwritten_state.empty())
        tile->definition.take_saved_state(unwritten_state, tile_path);
    tile->load_physics_meshes(file_lock);
    tile->build_sea_floor(anchors);
}

// Holds the tile as well as its bytes: the tile stays alive during the write and is taken back by
// the record's update for deactivation.
c_pseudo_data_tile::thread_task_save_simulating_to_file::thread_task_save_simulating_to_file(
    vx_fair_mutex& file_lock_, vx_owned_ptr<c_simulating_tile> tile_, vx_string state_path_,
    vx_array<std::uint8_t> bytes_)
    : file_lock(file_lock_), state_path(std::move(state_path_)), tile(std::move(tile_)),
      bytes(std::move(bytes_))
{
}

c_pseudo_data_tile::thread_task_save_simulating_to_file::~thread_task_save_simulating_to_file()
{
    wait_while_in_flight();
}

void c_pseudo_data_tile::thread_task_save_simulating_to_file::run()
{
    // A tile whose objects write nothing gets no file.
    if (bytes.empty())
        return;
    // Cleared first, so that a code left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (!write_user_file(file_lock, state_path, bytes))
    {
        // The bytes stay in the task, where the record's update picks them up to keep them for
        // later.
        failed = true;
        const int code = errno;
        error = vx_string(code != 0 ? std::strerror(code) : "the file could not be written");
    }
}

c_pseudo_data_tile::~c_pseudo_data_tile() = default;

// ---- stream stages --------------------------------------------------------------------------

void c_pseudo_data_tile::load_render_meshes(c_resource_manager_deferred* resources)
{
    // Headless: nothing is fetched. The client's mesh fetch comes with rendering.
    (void)resources;
    // Marks the request as met; otherwise the wanted and loaded flags would differ and this would
    // be called at each update.
    meshes_loaded = true;
}

namespace
{

// Brings the loaded flag in line with the wanted flag. Visibility changes the wish elsewhere, and
// the meshes follow at the record's next stream update.
void update_render_meshes(c_pseudo_data_tile& record, c_resource_manager_deferred* resources)
{
    if (record.meshes_wanted == record.meshes_loaded)
        return;
    if (record.meshes_wanted)
    {
        record.load_render_meshes(resources);
        return;
    }
    if (resources != nullptr)
    {
        for (tile_render_mesh& mesh : record.render_meshes)
        {
            if (!mesh.mesh.empty())
                resources->queue_destroy_object(mesh.mesh);
        }
    }
    // Cleared even without a resource manager, so a later wish triggers a new load.
    record.meshes_loaded = false;
}

// Starts the load for both sides. The authority passes the state file's path and a copy of any
// unwritten bytes; the client passes neither, as its object state comes from the server. The
// record keeps its own bytes, so they are not lost if the tile is dropped before a write succeeds.
void post_load(c_pseudo_data_tile& record, tile_streaming_context& context, bool authority)
{
    auto tile = vx_make_owned<c_simulating_tile>(record.x, record.z);
    static const vx_ring_array<island_anchor> no_anchors;
    record.load_task = vx_make_owned<c_pseudo_data_tile::thread_task_load_file_to_simulating>(
        context.file_lock, std::move(tile), authority ? record.get_state_file_path() : vx_string(),
        record.file_name, context.anchors != nullptr ? *context.anchors : no_anchors,
        copy_bytes(record.unwritten_state, authority));
    // The task is stored in the record first, because the worker gets a bare pointer to it.
    post_or_run(context.worker, *record.load_task);
}

// The grid's part of the load completion: a bought island hides what is for sale, and the save
// task is let go. The world's part (debris, trade links, wildlife) is `on_loaded`.
void complete_load(c_pseudo_data_tile& record, vx_physics_scene& physics)
{
    // Purchase objects are hidden after activation, since hiding them needs the physics scene.
    if (record.purchased && record.data)
    {
        c_scene_tile_definition& definition = record.data->definition;
        for (std::uint32_t i = 0; i < definition.interactables.size(); ++i)
        {
            c_scene_object_interactable& interactable = *definition.interactables.at(i);
            if (interactable.interact_type == 3)
                record.data->hide_purchase_objects(physics, interactable);
        }
    }
    record.save_task.destroy();
}

// State 6 lasts until the next update, which gives `update_streaming` one chance to remove the
// record from its lists. The tile leaves the world before it is destroyed.
void drop_client_tile(c_pseudo_data_tile& record, const tile_activation_context& activation)
{
    record.state = 6;
    if (record.data)
    {
        record.data->deactivate(activation);
        record.data.destroy();
    }
}

} // namespace

// Moves the record through 0 (idle), 2 (loading), 1 (simulating) and 3 (saving), then back to 0.
// The request is looked at in states 0 and 1, so a change during a load or save takes effect once
// that task is done. `complete` holds back finished tasks while the grid pauses between
// completions.
void c_pseudo_data_tile::update_stream_authority(tile_streaming_context& context, bool complete)
{
    update_render_meshes(*this, context.resources);
    switch (state)
    {
    case 0:
        if (request == 1)
        {
            state = 2;
            post_load(*this, context, true);
        }
        return;
    case 2:
        if (!complete || !finished(load_task.get()))
            return;
        // The tile is moved out before the task that owns it is destroyed.
        data = std::move(load_task->tile);
        load_task.destroy();
        report_unreadable_physics_meshes(*this, context);
        if (data)
            data->activate(context.activation);
        // Comes after the activation, which is what leaves these warnings.
        report_tile_warnings(*this, context);
        complete_load(*this, context.activation.physics);
        if (context.on_loaded)
            context.on_loaded(*this);
        state = 1;
        // Leaves the switch instead of returning, so a tile just loaded gets its first object
        // update in the same call.
        break;
    case 1:
        if (request == 0)
        {
            state = 3;
            // The bytes are taken here, on the tick thread with no step running: the worker
            // only writes them.
            vx_array<std::uint8_t> bytes = data ? data->state_file_bytes() : vx_array<std::uint8_t>();
            // The move leaves `data` empty while the save runs, so the bytes had to be taken
            // before it.
            save_task = vx_make_owned<thread_task_save_simulating_to_file>(
                context.file_lock, std::move(data), get_state_file_path(), std::move(bytes));
            post_or_run(context.worker, *save_task);
            return;
        }
        break;
    case 3:
        if (!complete || !finished(save_task.get()))
            return;
        if (save_task->failed)
        {
            if (context.log != nullptr)
            {
                context.log->write(("[ERROR] The tile state file \"" +
                                    std::string(save_task->state_path.view()) +
                                    "\" could not be written: " + std::string(save_task->error.view()) + "\n")
                                       .c_str());
            }
            // Kept on the record for the next load, which prefers them to the file, and for
            // `write_unwritten_tile_states`, which tries the write again.
            unwritten_state = std::move(save_task->bytes);
        }
        else if (!save_task->bytes.empty())
        {
            // The newer bytes are now in the file, so older unwritten ones are dropped. If the
            // task had no bytes, nothing was written and the older ones stay.
            unwritten_state = vx_array<std::uint8_t>();
        }
        // The tile is taken out of the scene once the write has ended, here in the update and not
        // on the worker.
        if (save_task->tile)
            save_task->tile->deactivate(context.activation);
        save_task.destroy();
        state = 0;
        return;
    default:
        return;
    }
    // Reached by a tile that stays in state 1 and by one that has just entered it. The callback
    // runs after the objects' update and so sees their new state.
    if (state == 1 && data)
    {
        data->definition.update_objects(context.activation.physics, context.wind_speed,
                                        context.fire_vehicles);
        if (context.on_simulating)
            context.on_simulating(*this);
    }
}

// The client's path is 0 (idle), 4 (loading), 5 (loaded, waiting for the server's object state), 1
// (placed) and 6 (dropped), then 0 again. Unlike the authority, it has no save stage and no pause
// between completions.
void c_pseudo_data_tile::update_stream_client(tile_streaming_context& context)
{
    update_render_meshes(*this, context.resources);
    switch (state)
    {
    case 0:
        if (request == 4)
        {
            post_load(*this, context, false);
            state = 4;
        }
        return;
    case 4:
        if (!finished(load_task.get()))
            return;
        data = std::move(load_task->tile);
        load_task.destroy();
        report_unreadable_physics_meshes(*this, context);
        state = 5;
        // The answer arrives through `apply_update_tile_state`, which places the tile and sets the
        // request to 1; until then it stays in state 5.
        if (context.request_tile_state)
            context.request_tile_state(x, z);
        return;
    case 5:
        // A removal is tested before the other cases, so a tile dropped while waiting neither
        // becomes active nor asks again.
        if (request == 6)
        {
            drop_client_tile(*this, context.activation);
        }
        else if (request == 1)
        {
            state = 1;
        }
        else if (state_request_due)
        {
            // Cleared before asking, so one repeated add leads to one further request.
            state_request_due = false;
            if (context.request_tile_state)
                context.request_tile_state(x, z);
        }
        return;
    case 1:
        if (request == 6)
            drop_client_tile(*this, context.activation);
        else if (data)
            data->definition.update_objects(context.activation.physics, context.wind_speed,
                                            context.fire_vehicles);
        return;
    case 6:
        state = 0;
        // An add after the drop stands: the tile loads again.
        if (request != 4)
            request = 0;
        return;
    default:
        return;
    }
}

// ---- the grid's steps -----------------------------------------------------------------------

bool tile_reply_ready_to_spawn(c_tile_peer& peer)
{
    // This is a copy of the peer's fields, so the cleared flag has to be written back; without
    // that the peer would be told at each step.
    tile_peer_fields fields = peer.tile_fields();
    if (!fields.ready_to_spawn)
        return false;
    fields.ready_to_spawn = false;
    peer.set_tile_fields(fields);
    peer.send(vx_make_owned<c_server_to_client_event_notify_ready_to_spawn>());
    return true;
}

// Needs both the request and the list entry: on a client, a record marked for removal can still be
// listed while its request is already 6.
bool c_world_tiles::is_tile_active(std::int32_t x, std::int32_t z) const
{
    const c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
    if (record == nullptr || record->request != 1)
        return false;
    return std::any_of(active_tiles.begin(), active_tiles.end(),
                       [record](const c_pseudo_data_tile* active) { return active == record; });
}

// Marks a tile as wanted and tells the remote peers; the load itself starts at the record's next
// stream update. Gives null for a cell off the map or when no record could be created. Calling it
// for an active tile sends the event again but adds no second list entry.
c_pseudo_data_tile* c_world_tiles::activate_tile(std::int32_t x, std::int32_t z, c_tile_peer_list& peers)
{
    if (!within_map(x, z))
        return nullptr;
    c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
    if (record == nullptr)
        record = create_tile(x, z);
    if (record == nullptr)
        return nullptr;
    // Tested before the request is set below, since it needs the old value.
    if (record->request != 1 || !active_tiles.contains(record))
        active_tiles.push_back(record);
    record->request = 1;
    const bool purchased = record->purchased;
    // The host is left out of this event and of the matching removal.
    send_to_peers<c_server_to_client_event_add_tile>(peers, true,
                                                     [&](c_server_to_client_event_add_tile& event)
                                                     {
                                                         event.tile_x = x;
                                                         event.tile_z = z;
                                                         event.flag = purchased;
                                                     });
    return record;
}

namespace
{

// The 5 × 5 block around a newly assigned cell: new cells revealed to every peer, inactive ones
// activated. Cells beyond the map get nothing.
void process_block(c_world_tiles& grid, const vx_vec2i& centre, c_tile_peer_list& peers)
{
    const std::int32_t x0 = std::max(centre.x - tile_keep_cells, -tile_block_clamp);
    const std::int32_t x1 = std::min(centre.x + tile_keep_cells, tile_block_clamp);
    const std::int32_t z0 = std::max(centre.y - tile_keep_cells, -tile_block_clamp);
    const std::int32_t z1 = std::min(centre.y + tile_keep_cells, tile_block_clamp);
    for (std::int32_t x = x0; x <= x1; ++x)
    {
        for (std::int32_t z = z0; z <= z1; ++z)
        {
            if (!within_map(x, z))
                continue;
            // On the authority a record is in active_tiles exactly while its request is 1.
            const c_pseudo_data_tile* record = grid.tile_map.find(vx_vec2i{x, z});
            // An active cell is skipped whole, so moving by one cell announces just the new edge:
            // from cell (0, 0) to (1, 0), that is the five cells with x = 3.
            if (record != nullptr && record->request == 1)
                continue;
            // Revealing depends on whether the cell was discovered before, activation does not: a
            // known cell that went idle is activated without a reveal.
            if (grid.discover_tile(x, z))
            {
                send_to_peers<c_server_to_client_event_reveal_tile>(
                    peers, false,
                    [&](c_server_to_client_event_reveal_tile& event)
                    {
                        event.tile_x = x;
                        event.tile_z = z;
                    });
            }
            (void)grid.activate_tile(x, z, peers);
        }
    }
}

// Tests a square and not a circle: with a reach of 2, the corner (2, 2) counts as near. The
// differences are 64-bit, so cells far apart can't overflow.
bool near_cell(const vx_vec2i& a, std::int32_t x, std::int32_t z)
{
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - x;
    const std::int64_t dz = static_cast<std::int64_t>(a.y) - z;
    return dx >= -tile_keep_cells && dx <= tile_keep_cells && dz >= -tile_keep_cells && dz <= tile_keep_cells;
}

} // namespace

// Drops tiles, assigns cells to peers, then to awake vehicles, and last answers state requests.
// Dropping uses the cells assigned by earlier calls, so the tiles behind a moving player go at the
// next call with `drop` set. Answers come last, so they are checked against the requests as this
// call leaves them.
void c_world_tiles::update_active_tiles(c_tile_peer_list& peers, std::span<tile_awake_vehicle> vehicles,
                                        bool drop)
{
    // 1: dropping.
    if (drop)
    {
        // The index moves on for kept records alone, because an erased slot is filled by another
        // one.
        for (std::uint32_t i = 0; i < active_tiles.size();)
        {
            c_pseudo_data_tile& record = *active_tiles.at(i);
            bool kept = false;
            for (std::uint32_t p = 0; p < peers.peer_count() && !kept; ++p)
            {
                c_tile_peer& peer = peers.peer_at(p);
                // A peer with id 0 keeps no tile, whatever cell it holds.
                kept = peer.peer_id() != 0 && near_cell(peer.tile_fields().cell, record.x, record.z);
            }
            for (std::size_t v = 0; v < vehicles.size() && !kept; ++v)
                kept = vehicles[v].cell != nullptr && near_cell(*vehicles[v].cell, record.x, record.z);
            if (kept)
            {
                ++i;
                continue;
            }
            // The record itself stays; its next stream update sees the 0 and starts the save.
            record.request = 0;
            const std::int32_t x = record.x;
            const std::int32_t z = record.z;
            send_to_peers<c_server_to_client_event_remove_tile>(
                peers, true,
                [&](c_server_to_client_event_remove_tile& event)
                {
                    event.tile_x = x;
                    event.tile_z = z;
                });
            active_tiles.erase_at(i);
        }
    }

    // 2: peers.
    for (std::uint32_t p = 0; p < peers.peer_count(); ++p)
    {
        c_tile_peer& peer = peers.peer_at(p);
        // Peer 0 is given no cell but still gets its reply. Any other peer has to be joined and
        // have a character first.
        bool handled = peer.peer_id() == 0;
        if (peer.peer_id() != 0 && peer.is_joined() && peer.has_character())
        {
            handled = true;
            tile_peer_fields fields = peer.tile_fields();
            const vx_vec3d position = peer.world_position();
            // `refresh` forces an assignment even when the peer is still inside its old cell.
            if (fields.refresh || left_cell(fields.cell, position.x, position.z))
            {
                const std::optional<vx_vec2i> cell = tile_cell_at(position);
                // Without a valid cell nothing is stored, so a set `refresh` stands and the next
                // call tries again.
                if (cell)
                {
                    fields.refresh = false;
                    fields.cell = *cell;
                    // Has to be stored before the reply below, which reads the fields afresh and
                    // writes them all back.
                    peer.set_tile_fields(fields);
                    process_block(*this, *cell, peers);
                }
            }
        }
        if (handled)
            (void)tile_reply_ready_to_spawn(peer);
    }

    // 3: awake vehicles.
    for (tile_awake_vehicle& vehicle : vehicles)
    {
        // A vehicle without a cell to store into is left out; the others follow the same rule as
        // players.
        if (vehicle.cell == nullptr || (!vehicle.refresh && !left_cell(*vehicle.cell, vehicle.x, vehicle.z)))
            continue;
        const std::optional<vx_vec2i> cell = tile_cell_at(vx_vec3d{vehicle.x, 0.0, vehicle.z});
        if (!cell)
            continue;
        *vehicle.cell = *cell;
        process_block(*this, *cell, peers);
    }

    // 4: state requests; those of departed peers and of cells no longer wanted go.
    for (std::uint32_t i = 0; i < tile_state_requests.size();)
    {
        // Refers into the list, so it must not be used after the erase below.
        const tile_state_request& request = tile_state_requests.at(i);
        const c_pseudo_data_tile* record = tile_map.find(vx_vec2i{request.x, request.z});
        if (peers.find_peer(request.peer_id) == nullptr || record == nullptr || record->request != 1)
            tile_state_requests.erase_at(i);
        else
            ++i;
    }
    answer_tile_state_requests(
        [&](std::uint16_t peer_id) { return peers.find_peer(peer_id) != nullptr; },
        [&](std::uint16_t peer_id, std::int32_t x, std::int32_t z, vx_array<std::uint8_t>&& encoded)
        {
            // The peer is looked up again by id, because the callback is handed no pointer.
            c_tile_peer* peer = peers.find_peer(peer_id);
            if (peer == nullptr)
                return;
            auto event = vx_make_owned<c_server_to_client_event_update_tile_state>();
            event->tile_x = x;
            event->tile_z = z;
            event->state = std::move(encoded);
            peer->send(std::move(event));
        });
}

// Runs once per tick on either side. The authority steps each record and spaces out the
// completions; the client first turns queued removals into requests, then steps its records and
// deletes open-sea records that were dropped.
void c_world_tiles::update_streaming(tile_streaming_context& context)
{
    // Set to 5 by a completion, it reaches 0 in the fifth call after it, and the next finished
    // task is taken then.
    if (streaming_changed_countdown != 0)
        --streaming_changed_countdown;
    // Load tasks copy this list when they are posted, so it must be set before any record is
    // stepped.
    context.anchors = &island_anchors;

    if (!context.authority)
    {
        // Held for this block alone; the records below are stepped without the lock.
        vx_fair_mutex::guard lock = unload_queue_lock.lock();
        for (std::uint32_t i = 0; i < unload_queue.size();)
        {
            const std::uint64_t key = unload_queue.at(i);
            c_pseudo_data_tile* record = find_tile(key);
            // A removal waits in the queue until its tile is placed. One that comes during loading
            // is carried out after the tile reaches state 1.
            if (record != nullptr && record->state == 1)
            {
                record->request = 6;
                unload_queue.erase_at(i);
            }
            else
            {
                ++i;
            }
        }
    }

    for (std::uint32_t i = 0; i < tiles.size();)
    {
        c_pseudo_data_tile* record = tiles.at(i);
        if (context.authority)
        {
            const std::uint32_t before = record->state;
            // The countdown is read again for each record, so after one completion the other
            // records in this same loop already have to wait.
            record->update_stream_authority(context, streaming_changed_countdown == 0);
            // Catches the ends of a load (2 to 1) and of a save (3 to 0); starting either one
            // causes no pause.
            if ((before != 1 && record->state == 1) || (before != 0 && record->state == 0))
                streaming_changed_countdown = streaming_changed_steps;
            ++i;
            continue;
        }
        // Has to run before the client's update, which turns state 6 into 0.
        if (record->state == 6)
        {
            for (std::uint32_t a = 0; a < active_tiles.size(); ++a)
            {
                if (active_tiles.at(a) == record)
                {
                    active_tiles.erase_at(a);
                    break;
                }
            }
            // An open-sea record goes, unless an add came after its drop.
            if (record->file_name.is_empty() && record->request != 4)
            {
                // This list holds plain pointers, so the record must leave it before it is
                // removed.
                for (std::uint32_t v = 0; v < visible_tiles.size(); ++v)
                {
                    if (visible_tiles.at(v) == record)
                    {
                        visible_tiles.erase_at(v);
                        break;
                    }
                }
                tiles.erase_at(i);
                // The record is still read here for its cell, so the map's entry goes after the
                // one in `tiles`.
                tile_map.remove(vx_vec2i{record->x, record->z});
                // The index stays, as another record now fills this slot.
                continue;
            }
        }
        record->update_stream_client(context);
        ++i;
    }
}

// ---- client events --------------------------------------------------------------------------

void c_world_tiles::apply_init_tile(std::int32_t x, std::int32_t z, std::string_view path, bool purchased,
                                    std::uint32_t seasonal_flags)
{
    // The cell comes from a message, so one beyond the map is dropped before a record is created
    // for it.
    if (!within_map(x, z))
        return;
    c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
    if (record == nullptr)
        record = create_tile(x, z);
    if (record == nullptr)
        return;
    // A path the catalogue does not hold is never loaded: the record stays open sea.
    const c_scene_tile_definition* definition = path.empty() ? nullptr : find_tile_definition(path);
    record->file_name = definition != nullptr ? vx_string(path) : vx_string();
    record->request = 0;
    record->purchased = purchased;
    if (definition != nullptr)
    {
        // Emptied first, so a second init of the same cell doesn't double its meshes.
        record->render_meshes.destroy();
        record->copy_render_meshes(*definition, seasonal_flags);
    }
}

// Asks for a tile on the client. From state 0 the next update starts its load; a tile still in
// state 6 passes through 0 first and keeps this request.
void c_world_tiles::apply_add_tile(std::int32_t x, std::int32_t z, bool purchased)
{
    if (!within_map(x, z))
        return;
    c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
    if (record == nullptr)
        record = create_tile(x, z);
    if (record == nullptr)
        return;
    record->request = 4;
    record->purchased = purchased;
    // A tile already waiting in state 5 would not ask the server again by itself, so this makes it
    // repeat the request.
    record->state_request_due = record->state == 5;
    // The server's latest word: a removal queued before this add no longer stands.
    vx_fair_mutex::guard lock = unload_queue_lock.lock();
    const std::uint64_t key = make_tile_key(x, z);
    for (std::uint32_t i = 0; i < unload_queue.size();)
    {
        if (unload_queue.at(i) == key)
            unload_queue.erase_at(i);
        else
            ++i;
    }
}

// Stores the removal by cell and not by record, so it can wait for a tile that is still loading.
// `update_streaming` takes it out once the tile is placed, and a later add cancels it.
void c_world_tiles::queue_tile_unload(std::int32_t x, std::int32_t z)
{
    if (!within_map(x, z))
        return;
    vx_fair_mutex::guard lock = unload_queue_lock.lock();
    const std::uint64_t key = make_tile_key(x, z);
    // One entry per cell keeps the queue within the map's cells.
    if (!unload_queue.contains(key))
        unload_queue.push_back(key);
}

// Tells whether a removal still waits; after `update_streaming` has turned it into a request the
// answer is false.
bool c_world_tiles::is_unload_queued(std::int32_t x, std::int32_t z)
{
    if (!within_map(x, z))
        return false;
    vx_fair_mutex::guard lock = unload_queue_lock.lock();
    return unload_queue.contains(make_tile_key(x, z));
}

// Places a waiting client tile. The tile is activated, its facts are copied to the record, its
// fast-travel points are rebuilt, and the server's object states are applied. The record's next
// update then moves it to state 1.
void c_world_tiles::apply_update_tile_state(std::int32_t x, std::int32_t z,
                                            std::span<const std::uint8_t> encoded,
                                            const tile_activation_context& activation)
{
    if (!within_map(x, z))
        return;
    c_pseudo_data_tile* record = tile_map.find(vx_vec2i{x, z});
    // An answer that comes too early, or after the tile was dropped, is ignored.
    if (record == nullptr || record->state != 5 || !record->data)
        return;
    c_simulating_tile& tile = *record->data;
    // The objects have to be in the scene before their states are synced into it further down.
    tile.activate(activation);
    const c_scene_tile_definition& definition = tile.definition;
    // Copied to the record because the tile's data is destroyed when it is dropped, while the
    // record can outlive it.
    record->is_island = definition.is_island;
    record->is_volcanic = definition.is_volcanic;
    record->tile_type = definition.tile_type;
    record->is_purchasable = definition.is_purchasable;
    record->purchase_cost = definition.purchase_cost;
    // A record placed again keeps one set of fast-travel points.
    for (std::uint32_t i = 0; i < record->spawn_points.size();)
    {
        if (record->spawn_points.at(i).kind == 6)
            record->spawn_points.erase_at(i);
        else
            ++i;
    }
    for (std::uint32_t i = 0; i < definition.tile_markers.size(); ++i)
    {
        const c_scene_object_tile_marker& marker = *definition.tile_markers.at(i);
        // Markers of type 5 become spawn points of kind 6, the kind erased above; points of other
        // kinds are kept.
        if (marker.marker_type != 5)
            continue;
        tile_spawn_point point;
        point.transform = marker.transform;
        point.kind = 6;
        point.name = marker.string_data;
        point.is_in_ocean = marker.is_in_ocean;
        record->spawn_points.push_back(std::move(point));
    }
    // An empty message means no difference: the tile keeps the state it was loaded with.
    if (!encoded.empty())
    {
        const vx_array<std::uint8_t>& initial = tile.definition.initial_state;
        vx_array<std::uint8_t> states;
        // The message holds a difference against the tile's initial state, so the full bytes are
        // rebuilt before they are read. This relies on both sides having the same initial state.
        byte_array_delta_apply(std::span<const std::uint8_t>(initial.data(), initial.size()), encoded,
                               states);
        vx_binary_stream stream(std::span<const std::uint8_t>(states.data(), states.size()));
        tile.definition.sync_object_states(activation.physics, stream);
    }
    record->request = 1;
    active_tiles.push_back(record);
}

// Marks the records around a position as visible and, with `prune`, ages out those not marked
// lately. A position without a cell or an invalid radius skips the marking, but the pruning still
// runs.
void c_world_tiles::update_render_visibility(const vx_vec3d& position, float radius, bool prune)
{
    const std::optional<vx_vec2i> centre = tile_cell_at(position);
    if (centre && std::isfinite(radius) && radius >= 0.0f)
    {
        // The map's extent bounds the walk whatever the radius.
        const double r = std::min(static_cast<double>(radius), 400000.0);
        const auto e = static_cast<std::int64_t>(std::ceil(r / 1000.0));
        // Squared reach in whole cells, rounded up: a radius of 1500 gives e = 2 and m = 3, so the
        // offset (1, 1) with 2 is in and (2, 0) with 4 is out.
        const auto m = static_cast<std::int64_t>(std::ceil(r * r / 1000000.0));
        const std::int64_t x0 = std::max<std::int64_t>(centre->x - e, -128);
        const std::int64_t x1 = std::min<std::int64_t>(centre->x + e, 127);
        const std::int64_t z0 = std::max<std::int64_t>(centre->y - e, -128);
        const std::int64_t z1 = std::min<std::int64_t>(centre->y + e, 127);
        for (std::int64_t x = x0; x <= x1; ++x)
        {
            for (std::int64_t z = z0; z <= z1; ++z)
            {
                const std::int64_t dx = centre->x - x;
                const std::int64_t dz = centre->y - z;
                if (dx * dx + dz * dz > m)
                    continue;
                c_pseudo_data_tile* record =
                    tile_map.find(vx_vec2i{static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)});
                if (record == nullptr)
                    continue;
                // Renewed at each marking, so a record leaves at the 60th prune after it was last
                // in reach. This keeps meshes from being dropped and fetched again at the edge.
                record->visible_countdown = 60;
                if (!visible_tiles.contains(record))
                {
                    record->meshes_wanted = true;
                    visible_tiles.push_back(record);
                }
            }
        }
    }
    if (!prune)
        return;
    for (std::uint32_t i = 0; i < visible_tiles.size();)
    {
        c_pseudo_data_tile& record = *visible_tiles.at(i);
        if (--record.visible_countdown <= 0)
        {
            // Just a wish: the record's next stream update queues the meshes for destruction.
            record.meshes_wanted = false;
            visible_tiles.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

// Tries again to write the bytes that earlier saves could not. A failure is logged and the bytes
// stay on the record, so a later call repeats the attempt.
void c_world_tiles::write_unwritten_tile_states(vx_fair_mutex& file_lock, vx_log_output* log)
{
    for (c_pseudo_data_tile* record : tiles)
    {
        // A task holds the tile or is writing its file.
        if (record->state == 2 || record->state == 3)
            continue;
        // A simulating tile's current state goes to the save task, which writes it before the
        // scene file: older bytes of it are superseded.
        if (record->state == 1)
        {
            record->unwritten_state = vx_array<std::uint8_t>();
            continue;
        }
        // An idle tile whose last save worked has nothing left to write.
        if (record->unwritten_state.empty())
            continue;
        const vx_string path = record->get_state_file_path();
        errno = 0;
        if (write_user_file(file_lock, path, record->unwritten_state))
        {
            // Cleared after a successful write alone, since until then this is the newest copy of
            // the state.
            record->unwritten_state = vx_array<std::uint8_t>();
        }
        else if (log != nullptr)
        {
            const int code = errno;
            log->write(("[ERROR] The tile state file \"" + std::string(path.view()) +
                        "\" could not be written: " +
                        (code != 0 ? std::strerror(code) : "the file could not be written") + "\n")
                           .c_str());
        }
    }
}
