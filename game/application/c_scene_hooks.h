#pragma once
// c_scene_hooks: what the game application state needs of the world. The world container plugs
// in here; until it does, c_scene_stand_in holds a new game's data, an empty sound bank, no
// vehicles, objects or tiles, and the new game's clock (11:55, 1 June 2032).

#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_mat_types.h"
#include "game/application/c_session_hooks.h"
#include "net/messages/network_messages.h"
#include "settings/c_game_data.h"

#include <array>
#include <cstdint>
#include <optional>

class vx_platform;
class c_application_data;
class c_resource_manager_deferred;
class c_scene;

struct c_scene_counts
{
    std::uint32_t active_vehicles = 0;
    std::uint32_t inactive_vehicles = 0;
    std::uint32_t active_objects = 0;
    std::uint32_t inactive_objects = 0;
    std::uint32_t tiles = 0;
};

// The world clock as the status panel shows it; day and month count from 0.
struct c_scene_clock
{
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
};

class c_scene_hooks : public c_client_world_hooks
{
public:
    virtual ~c_scene_hooks() = default;

    // Build of the application state: the world, with the queue its render resources go to.
    virtual void build(vx_platform* platform, c_resource_manager_deferred& deferred_events,
                       c_application_data& application) = 0;
    // Release of the application state: the per-session caches first, then the world.
    virtual void reset_session_caches() = 0;
    virtual void release() = 0;

    [[nodiscard]] virtual c_game_data& game_data() = 0;
    [[nodiscard]] virtual c_sound_bank& sound_bank() = 0;
    // The world container the game states are built with; null without one.
    [[nodiscard]] virtual c_scene* world() { return nullptr; }
    // Moves the texts of the definition files the world's last load read into `out`, once; false
    // when there are none to take (no world, or no load since the last take).
    virtual bool take_definition_texts(vx_ring_array<definition_text>& /*out*/) { return false; }
    // The counts and the clock as the last publish_status left them: the status panel reads them
    // on the main thread while the ticks run on the update thread.
    [[nodiscard]] virtual c_scene_counts counts() const = 0;
    [[nodiscard]] virtual c_scene_clock clock() const = 0;
    // Server tick, last: makes the world's current counts and clock the ones the panel reads.
    virtual void publish_status() {}
    // The clock as it is now; tick thread only.
    [[nodiscard]] virtual c_scene_clock current_clock() const { return clock(); }

    // ---- the world's steps of the ticks; each default does nothing, as there is no world ----
    // Ends the physics step the last logic tick posted; the ticks call it before anything else.
    virtual void wait_physics_step() {}
    // The world seed a handshake reply carries.
    [[nodiscard]] virtual std::int32_t seed() const { return 0; }
    // The world transform of a vehicle body, when the vehicle container has it.
    [[nodiscard]] virtual std::optional<vx_mat4d> vehicle_body_transform(std::uint32_t /*vehicle_id*/,
                                                                         std::uint32_t /*body*/) const
    {
        return std::nullopt;
    }
    // Received vehicle data for an entry that waits for it.
    virtual void load_received_vehicle(c_network_message_server_to_client_set_vehicle_data& /*message*/) {}
    // The registry records of loaded vehicles follow their vehicles.
    virtual void update_vehicle_records() {}
    // Streaming by distance and its events; the add-ons hear of loads, unloads and despawns.
    virtual void vehicle_streaming_update(std::uint64_t /*network_tick*/, c_addon_notifications& /*addons*/)
    {
    }
    // Loose ores inside hopper intakes are taken in; remote peers hear the new levels.
    virtual void hopper_intake() {}
    // Proximity watches, vehicle summaries and markers, radios.
    virtual void maintain_registries() {}
    // Player-attached objects follow their players.
    virtual void place_player_attachments() {}
    // A removed peer's character: removed when `despawn`, else left at rest.
    virtual void settle_departed_character(c_object_record& /*character*/, bool /*despawn*/) {}
    // Characters of players not connected sleep while nobody is near (once a second).
    virtual void rest_offline_characters() {}
    // The revealed-map mask is cleared (game setting clear_fow).
    virtual void clear_map_mask() {}
    // The ticks move to another thread (the update thread starts or stops); called while none runs.
    virtual void ticks_change_thread() {}
    // Binds a character to a joining remote player: the one kept for its verified id, else a new
    // one at `spawn_position`. Gives the character's world position; empty without a world.
    virtual std::optional<vx_vec3d> attach_peer_character(std::uint16_t /*peer_id*/,
                                                          const vx_vec3d& /*spawn_position*/)
    {
        return std::nullopt;
    }
    // After the world started: buys the start island around the position and gives its fast-travel
    // spawn point; empty when there is none.
    virtual std::optional<vx_vec3d> start_island_spawn(const vx_vec3d& /*position*/) { return std::nullopt; }
    // The trees' and the oil map's state for a joiner.
    [[nodiscard]] virtual c_join_environment join_environment() { return {}; }
    // The running rogue wave or whirlpool a joiner is sent (its event 107 fields); without a world
    // the fields stay as they are.
    virtual void join_ocean_event(c_join_world& /*join*/) {}
    // The weather's override targets (rain, fog, wind) and wind direction for a joiner.
    [[nodiscard]] virtual std::array<float, 4> join_weather_parameters() const { return {}; }
    // Every object record of the world with its snapshot, in list order.
    [[nodiscard]] virtual vx_ring_array<c_join_object> join_objects() { return {}; }
    // A joiner's vehicles: an add_vehicle event per ready vehicle, its sent state opened.
    virtual void join_vehicles(c_server_to_client_event_list& /*events*/, c_peer_sent_state& /*sent*/) {}
    // The component inventory a joiner is sent.
    [[nodiscard]] virtual vx_ring_array<c_named_flag_entry> join_inventory() { return {}; }
    // The research in progress, in list order.
    [[nodiscard]] virtual vx_ring_array<c_join_research> join_research() { return {}; }
    // The tile grid's part of a join.
    [[nodiscard]] virtual c_join_tiles join_tiles() { return {}; }
    // While the simulation is not the current state: the tile activity step (which tiles the
    // players keep, what they are told, the state requests answered), then the streaming step.
    virtual void tile_streaming_update() {}
    // A joined player's character with its snapshot; empty while the player has none.
    [[nodiscard]] virtual std::optional<c_join_object> peer_character(std::uint16_t /*peer_id*/)
    {
        return std::nullopt;
    }
};

class c_scene_stand_in final : public c_scene_hooks
{
public:
    // A new game for the application's add-ons.
    void build(vx_platform* platform, c_resource_manager_deferred& deferred_events,
               c_application_data& application) override;
    void reset_session_caches() override {}
    void release() override {}

    [[nodiscard]] c_game_data& game_data() override { return m_game_data; }
    [[nodiscard]] c_sound_bank& sound_bank() override { return m_sound_bank; }
    [[nodiscard]] c_scene_counts counts() const override { return {}; }
    // The game data's calendar and time.
    [[nodiscard]] c_scene_clock clock() const override;

private:
    c_game_data m_game_data;
    c_sound_bank m_sound_bank;
};
