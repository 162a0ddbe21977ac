#pragma once
// c_scene_server_hooks: the server process's world. Owns the one c_scene (its "physics" and
// "streaming" workers run from construction), builds it once the game states exist, starts a new
// game on it and releases it on teardown. The wait sample of the physics step that each tick
// ends first is kept for the logic's rate chooser.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_owned_ptr.h"
#include "game/application/c_scene_hooks.h"
#include "settings/c_application_data.h"
#include "world/scene/c_scene_build_settings.h"
#include "world/scene/hopper_ore_intake.h"

#include <cstdint>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class c_scene;
class c_scene_peer_session;

class c_scene_server_hooks final : public c_scene_hooks
{
public:
    c_scene_server_hooks();
    ~c_scene_server_hooks() override;
    c_scene_server_hooks(const c_scene_server_hooks&) = delete;
    c_scene_server_hooks& operator=(const c_scene_server_hooks&) = delete;

    void build(vx_platform* platform, c_resource_manager_deferred& deferred_events,
               c_application_data& application) override;
    // A world that is drawn (a player's): its build makes the render objects and meshes a headless
    // world goes without. Set before the build.
    void set_drawn(bool drawn)
    {
        m_settings.headless = !drawn;
        m_settings.meshes = drawn;
    }
    // The deferred manager the world was built with (its tick's render objects); null before.
    [[nodiscard]] c_resource_manager_deferred* resources() const { return m_resources; }
    void reset_session_caches() override {}
    void release() override;

    [[nodiscard]] c_game_data& game_data() override;
    // The world's bank, behind its sound table.
    [[nodiscard]] c_sound_bank& sound_bank() override;
    [[nodiscard]] c_scene* world() override;
    bool take_definition_texts(vx_ring_array<definition_text>& out) override;
    [[nodiscard]] c_scene_counts counts() const override;
    [[nodiscard]] c_scene_clock clock() const override;
    void publish_status() override;
    [[nodiscard]] c_scene_clock current_clock() const override;
    // The clock's running count, and the game data that carries it, take the server's.
    // The world seed the handshake carries, and on a client the one it received.
    [[nodiscard]] std::int32_t seed() const override;
    void apply_handshake(std::int32_t seed) override;
    void set_clock_counter(std::uint32_t counter) override;

    void wait_physics_step() override;
    void ticks_change_thread() override;
    // Step 14: the registry records of ready vehicles follow them.
    void update_vehicle_records() override;
    // The voice relays only the world's list still holds are dropped.
    void maintain_registries() override;
    // Step 17: vehicle and object records load and unload by their distance to the players; the
    // peers and the add-ons hear of it.
    void vehicle_streaming_update(std::uint64_t network_tick, c_addon_notifications& addons) override;
    // Step 18: the hoppers catch the loose ore in their boxes; the remote peers hear the levels.
    void hopper_intake() override;
    [[nodiscard]] std::optional<vx_mat4d> vehicle_body_transform(std::uint32_t vehicle_id,
                                                                 std::uint32_t body) const override;
    // Posts the load of a client entry that waits for its data.
    void load_received_vehicle(c_network_message_server_to_client_set_vehicle_data& message) override;
    void settle_departed_character(c_object_record& character, bool despawn) override;
    void rest_offline_characters() override;
    std::optional<vx_vec3d> attach_peer_character(std::uint16_t peer_id,
                                                  const vx_vec3d& spawn_position) override;
    [[nodiscard]] std::optional<c_join_object> peer_character(std::uint16_t peer_id) override;
    std::optional<vx_vec3d> start_island_spawn(const vx_vec3d& position) override;
    [[nodiscard]] c_join_environment join_environment() override;
    void join_ocean_event(c_join_world& join) override;
    [[nodiscard]] std::array<float, 4> join_weather_parameters() const override;
    // The live objects only, so that a joiner and a completing group never announce one twice.
    [[nodiscard]] vx_ring_array<c_join_object> join_objects() override;
    void join_vehicles(c_server_to_client_event_list& events, c_peer_sent_state& sent) override;
    [[nodiscard]] vx_ring_array<c_join_research> join_research() override;
    [[nodiscard]] vx_ring_array<c_named_flag_entry> join_inventory() override;
    [[nodiscard]] c_join_tiles join_tiles() override;
    void tile_streaming_update() override;

    // The session's peers, through which players are bound to their characters.
    void bind_peers(std::shared_ptr<c_scene_peer_session> peers) { m_peers = std::move(peers); }
    // The log of lines that outside events can repeat (streaming caps, state files).
    void bind_log(vx_log_output& output)
    {
        m_log.emplace(output);
        m_log_output = &output;
    }

    [[nodiscard]] c_scene& scene();
    // The wait of the last tick's early step wait, once; empty when no step was pending.
    [[nodiscard]] std::optional<std::uint64_t> take_wait_sample() { return std::exchange(m_wait_sample, {}); }

private:
    vx_owned_ptr<c_scene> m_scene;
    c_scene_build_settings m_settings;
    c_resource_manager_deferred* m_resources = nullptr;
    vx_platform* m_platform = nullptr;
    bool m_built = false;
    std::optional<std::uint64_t> m_wait_sample;
    std::shared_ptr<c_scene_peer_session> m_peers;
    std::optional<rate_limited_log> m_log;
    hopper_ore_intake m_intake;
    // Offline characters kept, and the departures counted so far (their age).
    std::uint32_t m_offline_limit = offline_character_spare + 32;
    std::uint64_t m_departures = 0;
    std::uint32_t m_rest_countdown = 0;
    // The same output unlimited, for the lines that each name their own file.
    vx_log_output* m_log_output = nullptr;
    // What the main thread reads of the world, copied by publish_status on the tick thread.
    mutable std::mutex m_status_lock;
    c_scene_counts m_counts;
    c_scene_clock m_clock;
};
