#pragma once
// scene_addon_holder: the world's running add-ons (scene_addons): the loaded add-on list with its
// locations and the forest fires the scripts were told of, and the running scripts. The server
// owns one for its whole run and plugs it into the world; the save thread's copy of the world
// gets one that holds only the saved lists. Authority only.

#include "engine/core/rate_limited_log.h"
#include "scripting/playlist_list.h"
#include "scripting/playlist_script_list.h"
#include "world/scene/scene_addons.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

struct c_server_playlist;

class scene_addon_holder final : public scene_addons
{
public:
    scene_addon_holder() = default;
    scene_addon_holder(const scene_addon_holder&) = delete;
    scene_addon_holder& operator=(const scene_addon_holder&) = delete;

    void bind_http(vx_worker_thread* worker, const vx_http_port_policy& ports, vx_log_output* log) override;
    void release() override;
    void start(c_scene& scene, const scene_addon_start& start, bool loaded) override;
    void reload(c_scene& scene, const scene_addon_start& start, const vx_string& save_name) override;
    void tick(c_scene& scene) override;
    void on_fire_extinguished(const vx_vec3d& position) override;
    void run_script_phase(c_scene& scene, rate_limited_log* log, script_chat_sink* session,
                          std::int64_t clock_rate) override;
    void forget(const script_chat_sink* session, const rate_limited_log* log) override;
    bool spawn_location(c_scene& scene, const addon_spawn_context& context,
                        const c_event_game_to_logic_spawn_addon_location& event) override;
    void collect_script_data(
        vx_ring_array<vx_owned_ptr<script_data_record>>& out,
        const std::function<void(std::string_view path, const std::string& report)>& refused) override;
    void serialise_tracked_fires(vx_archive& archive, vx_xml_node* parent) override;
    void serialise_scripts(vx_archive& archive, vx_xml_node* parent) override;
    [[nodiscard]] vx_owned_ptr<scene_addons> make_save_copy() const override;

    // ---- add-on locations (c_scene_addon_locations.cpp); authority only
    // Each add-on of the list whose resolved path is an active add-on path places its
    // environment-mod locations, in the order of the active paths.
    void spawn_env_mod_locations(c_scene& scene, const addon_spawn_context& context,
                                 const vx_ring_array<c_server_playlist>& active);
    // Every location with "is_env_mod": its instances on tiles of a new world, path nodes into the
    // add-on node list, graph links one way within an instance, then the parent links.
    void spawn_playlist_env_mod_locations(c_scene& scene, const addon_spawn_context& context,
                                          c_playlist& playlist);
    // Loads the add-on into the test slot and places the location with that id once, recording
    // what it made in the world's "test_location" lists. False when nothing was placed.
    bool spawn_addon_location(c_scene& scene, const addon_spawn_context& context, std::string_view path,
                              std::int32_t kind, std::uint32_t location_id);

    // The running add-on scripts; the save keeps their records ("scripts").
    playlist_script_list scripts;
    // The loaded add-ons with their locations and the forest fires the scripts were told of
    // (saved in "missions_global").
    playlist_list playlists;
    // Started with the scripts paused ("+safe"): none is started, called or asked for its data
    // (each keeps its last saved data).
    bool paused = false;
    // Console lines of the add-on list's tick (step 22); made on first use.
    std::optional<rate_limited_log> playlist_tick_log;
    // Reads an add-on folder (path, location kind) for a requested location spawn; false when it
    // cannot. Unset: c_playlist::load_folder.
    std::function<bool(c_playlist& slot, std::string_view path, std::int32_t kind)> load_playlist;

private:
    void start_configured(c_scene& scene, const scene_addon_start& start, const addon_load_context& files,
                          const addon_script_context& context);
};

// The holder plugged into the world; null without a world or when it has none.
[[nodiscard]] scene_addon_holder* scene_addon_holder_of(c_scene* world);
