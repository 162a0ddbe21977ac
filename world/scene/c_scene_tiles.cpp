// The world's tile steps: the activity step over the session's peers and the streaming step.

#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include "engine/core/rate_limited_log.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/body_fluid_tanks.h"

#include <optional>

#include <cmath>
#include <vector>

namespace
{

// A peer of the session as the tile activity step sees it.
class scene_tile_peer final : public c_tile_peer
{
public:
    explicit scene_tile_peer(c_scene_peer& peer) : m_peer(&peer) {}

    std::uint16_t peer_id() const override { return m_peer->peer_id(); }
    bool is_host() const override { return m_peer->is_host(); }
    bool is_joined() const override { return m_peer->is_joined(); }
    bool has_character() const override { return m_peer->character() != nullptr; }
    vx_vec3d world_position() const override { return m_peer->streaming_position(); }
    tile_peer_fields tile_fields() const override { return m_peer->tile_fields(); }
    void set_tile_fields(const tile_peer_fields& fields) override { m_peer->set_tile_fields(fields); }
    void send(vx_owned_ptr<c_server_to_client_event> event) override
    {
        // An event for a peer that has not joined, or has no update open to append to, is dropped:
        // the owned pointer is not moved and the event is destroyed on return. Nothing is queued
        // for later.
        if (m_peer->is_joined() && m_peer->has_update())
            m_peer->append_update_event(std::move(event));
    }

private:
    c_scene_peer* m_peer;
};

class scene_tile_peers final : public c_tile_peer_list
{
public:
    // Wraps the session's peers once, at construction. The wrappers hold plain pointers to the
    // session's peers, so the list must not outlive them and is built anew for each activity step.
    // A peer added to the session later is not in it.
    explicit scene_tile_peers(c_scene_peer_session& session)
    {
        m_peers.reserve(session.peer_count());
        for (std::uint32_t i = 0; i < session.peer_count(); ++i)
            m_peers.emplace_back(session.peer_at(i));
    }

    std::uint32_t peer_count() override { return static_cast<std::uint32_t>(m_peers.size()); }
    // The index is not checked and must be below peer_count(). The reference stays valid because
    // m_peers does not change after construction.
    c_tile_peer& peer_at(std::uint32_t index) override { return m_peers[index]; }
    // Linear search by id; returns null when no wrapped peer has it, so callers must test the
    // result.
    c_tile_peer* find_peer(std::uint16_t peer_id) override
    {
        for (scene_tile_peer& peer : m_peers)
        {
            if (peer.peer_id() == peer_id)
                return &peer;
        }
        return nullptr;
    }

private:
    std::vector<scene_tile_peer> m_peers;
};

} // namespace

// Works in three passes: pick the vehicles that keep tiles awake, hand their positions and current
// cells to the tile update, then copy the cells back. The lists are parallel, so index i means the
// same vehicle in each of them.
void c_scene::tile_activity_step(c_scene_peer_session& session)
{
    scene_tile_peers peers(session);
    // Ready no-sleep vehicles keep the tiles around theirs awake, as players do.
    std::vector<vehicle_local_entry*> awake_entries;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (entry->no_sleep == 0 || !entry->is_ready_with_bodies())
            continue;
        // Column 3 of the transform is the translation. Only x and z are tested because only they
        // are passed on; a vehicle with a NaN or infinite one keeps no tile awake in this step and
        // its stored cell stays as it was.
        const vx_vec3d position = entry->vehicle->transform.column3(3);
        if (std::isfinite(position.x) && std::isfinite(position.z))
            awake_entries.push_back(entry.get());
    }
    std::vector<vx_vec2i> cells;
    std::vector<tile_awake_vehicle> awake;
    // This reserve is needed for correctness, not just speed: each awake item keeps a pointer to
    // its element in cells, and a reallocation during the loop would leave the earlier pointers
    // dangling.
    cells.reserve(awake_entries.size());
    awake.reserve(awake_entries.size());
    for (vehicle_local_entry* entry : awake_entries)
    {
        const vx_vec3d position = entry->vehicle->transform.column3(3);
        cells.push_back({entry->tile_x, entry->tile_z});
        // The last value is true for a vehicle that has not been through this step yet, which
        // tells the update that the cell passed with it is not a placement made here.
        awake.push_back({position.x, position.z, &cells.back(), !entry->tile_placed});
    }
    tiles.update_active_tiles(peers, awake, tile_drop_hold == 0);
    // The update can change the cells through the pointers it was given, so they are stored back
    // in the entries. A cell's y holds the tile's z.
    for (std::size_t i = 0; i < awake_entries.size(); ++i)
    {
        awake_entries[i]->tile_x = cells[i].x;
        awake_entries[i]->tile_z = cells[i].y;
        awake_entries[i]->tile_placed = true;
    }
}

// Builds the trade context for one streaming step. Its callbacks capture this scene and the
// session by pointer, so it must not be kept beyond either. With a null session, send stays empty.
tile_trade_context c_scene::tile_trade_context_for(c_scene_peer_session* session)
{
    tile_trade_context trade{vehicle_registry};
    trade.find_tank = [this](std::uint32_t vehicle_id) -> std::optional<tile_trade_tank>
    {
        // Only a ready vehicle: one still loading takes its saved state when it becomes ready,
        // which would overwrite what was put into its tank.
        const vehicle_local_entry* entry = vehicles.get_entry(vehicle_id);
        if (entry == nullptr || !entry->is_ready_with_bodies())
            return std::nullopt;
        const c_scene_vehicle* vehicle = entry->vehicle.get();
        // The first tank found is taken even with zero capacity, and equal ones do not replace it:
        // capacities 50, 80, 80 choose the second tank. The result is empty if no body has a tank.
        std::optional<tile_trade_tank> best;
        for (std::uint32_t b = 0; b < vehicle->bodies.size(); ++b)
        {
            visit_body_fluid_tanks(
                *vehicle->bodies.at(b),
                [&](std::uint32_t k, const c_scene_vehicle_component_water& tank)
                {
                    const float capacity = tank.capacity();
                    if (!best || capacity > best->capacity)
                        best = tile_trade_tank{b, k, capacity, tank.contained_volume.vol_total};
                });
        }
        return best;
    };
    // Balance and setting are read once, so every trade point handled with this context sees the
    // same values even if the currency changes meanwhile.
    trade.balance = game_data.currency.load();
    trade.infinite_fuel = game_settings_get().infinite_fuel;
    if (session != nullptr)
    {
        trade.send = [session](const tile_trade_point& point, const tile_trade_batch& batch)
        {
            announce_to_every_peer<c_server_to_client_event_purchase_fuel_from_vehicle>(
                *session,
                [&](c_server_to_client_event_purchase_fuel_from_vehicle& e)
                {
                    e.value_a = batch.vehicle_id;
                    e.value_b = batch.body_index;
                    e.value_c = batch.tank_index;
                    e.amount = batch.amount;
                    // The cast keeps the bits of a signed cost: -5 travels as 4294967291, and
                    // converting back to a signed 32-bit value restores it.
                    e.value_d = static_cast<std::uint32_t>(batch.cost);
                    e.value_e = point.fluid_kind;
                    e.position = point.position;
                });
        };
    }
    return trade;
}

// Fills the context, runs the streaming, then flushes trade batches. The callbacks capture locals
// of this method by reference, so they may run only during update_streaming and must not be stored
// past it.
void c_scene::tile_streaming_step(bool authority, c_scene_peer_session* session)
{
    // Without a file lock no tile streams at all, since the lock is dereferenced for the context
    // below.
    if (tile_file_lock == nullptr)
        return;
    tile_activation_context activation{physics,
                                       ladders,
                                       *this,
                                       &tiles.tile_inventories,
                                       game_settings_get().unlock_all_islands,
                                       &audio_context.table.bank,
                                       &audio_context};
    activation.islands = &tiles.island_anchors;
    activation.resources = effect_resources;
    activation.file_lock = tile_file_lock;
    tile_streaming_context context{
        .authority = authority, .file_lock = *tile_file_lock, .activation = activation};
    context.worker = streaming_worker ? &*streaming_worker : nullptr;
    context.log = tile_log;
    context.fire_vehicles = &tile_fire_vehicles;
    if (!authority && tile_state_requests)
        context.request_tile_state = tile_state_requests;
    std::optional<rate_limited_log> vehicle_log;
    if (tile_log != nullptr)
        vehicle_log.emplace(*tile_log);
    // Declared outside the branch because on_simulating refers to it during the update and the
    // flush uses it afterwards. It stays empty on a peer without authority, which then completes
    // no loads and trades no fuel.
    std::optional<tile_trade_context> trade;
    if (authority)
    {
        trade.emplace(tile_trade_context_for(session));
        const c_game_settings& settings = game_settings_get();
        context.on_loaded = [&](c_pseudo_data_tile& record)
        {
            tile_completion_context completion{vehicle_registry, objects, *tile_file_lock, tile_log};
            completion.log = tile_log;
            completion.vehicle_log = vehicle_log ? &*vehicle_log : nullptr;
            completion.sharks = settings.difficulty.sharks;
            completion.megalodon = settings.difficulty.megalodon;
            completion.world_seed = tiles.seed;
            tile_completion.complete_load(record, completion);
        };
        context.on_simulating = [&](c_pseudo_data_tile& record)
        { tile_completion.update_trade_points(record, *trade); };
    }
    tiles.update_streaming(context);
    // Runs after the update because only then is it settled which tiles stopped simulating; their
    // unsent batches go out through the same context.
    if (trade)
        tile_completion.flush_stopped_tiles(tiles, *trade);
}
