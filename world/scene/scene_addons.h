#pragma once
// scene_addons: what the world reaches of its running add-ons (the loaded add-on list with its
// locations, the running scripts, the forest fires they were told of). They live above the world
// (scripting/scene_addon_holder implements this); the server owns the holder for its whole run
// and plugs it into the world before the world is built. A world without one runs no add-on,
// writes empty "tracked_fires" and "scripts" lists and reads nothing of them.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/http/vx_http_manager_task.h"
#include "engine/serialise/vx_archive.h"
#include "world/scene/c_scene_build_settings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class c_application_data;
class c_event_game_to_logic_spawn_addon_location;
class c_scene;
class rate_limited_log;
class script_chat_sink;
class vx_fair_mutex;
class vx_log_output;
class vx_string;
class vx_worker_thread;
struct script_data_record;

// What the location placement needs besides the world.
struct addon_spawn_context
{
    vx_fair_mutex& file_lock;
    // Nothing is placed on a client.
    bool authority = false;
    // Console lines (refusals, cut counts); null prints nothing.
    rate_limited_log* log = nullptr;
};

// What starting or reloading the add-ons reaches besides the world.
struct scene_addon_start
{
    vx_fair_mutex& file_lock;
    c_application_data& application;
    // Console lines; null: none.
    rate_limited_log* log = nullptr;
};

class scene_addons
{
public:
    virtual ~scene_addons() = default;

    // The world's build: the scripts' HTTP requests run on the worker (null: none) and reach only
    // the ports allowed.
    virtual void bind_http(vx_worker_thread* worker, const vx_http_port_policy& ports,
                           vx_log_output* log) = 0;
    // The world's release, before any of its objects goes: onDestroy and close for every script;
    // the HTTP requests go unanswered (one the worker runs is waited for).
    virtual void release() = 0;
    // The session starts (authority). A new world: the configured add-ons, one script each,
    // started, their environment mods placed, onCreate(true). A loaded world: the add-ons of its
    // active paths; its saved scripts start with their data, then onCreate(false).
    virtual void start(c_scene& scene, const scene_addon_start& start, bool loaded) = 0;
    // After a save that asked for it: every "playlist.xml" is read again, then each script
    // restarts from its folder with the data of the save `save_name`.
    virtual void reload(c_scene& scene, const scene_addon_start& start, const vx_string& save_name) = 0;
    // World tick step 22: the pending add-on paths, then the forest fires the scripts follow.
    virtual void tick(c_scene& scene) = 0;
    // A fire put out by water at `position` (world tick step 25): the scripts hear of it.
    virtual void on_fire_extinguished(const vx_vec3d& position) = 0;
    // The script phase of one logic tick at the clock rate; the scripts reach `session`. Nothing
    // runs (and waiting script events go) without scripts or without the world's file lock.
    virtual void run_script_phase(c_scene& scene, rate_limited_log* log, script_chat_sink* session,
                                  std::int64_t clock_rate) = 0;
    // The session view or the log goes: the scripts holding either forget it.
    virtual void forget(const script_chat_sink* session, const rate_limited_log* log) = 0;
    // The game-to-logic location-spawn request (event 59); true when the location was placed.
    virtual bool spawn_location(c_scene& scene, const addon_spawn_context& context,
                                const c_event_game_to_logic_spawn_addon_location& event) = 0;
    // The save: each script's saved data, named by its id in decimal. A script whose data cannot
    // be written is left out and reported (its add-on path, the reason).
    virtual void collect_script_data(
        vx_ring_array<vx_owned_ptr<script_data_record>>& out,
        const std::function<void(std::string_view path, const std::string& report)>& refused) = 0;
    // "tracked_fires" (in "missions_global") and "scripts" (in "scene").
    virtual void serialise_tracked_fires(vx_archive& archive, vx_xml_node* parent) = 0;
    virtual void serialise_scripts(vx_archive& archive, vx_xml_node* parent) = 0;
    // A holder of the saved lists only, for a copy of the world read back from its snapshot.
    [[nodiscard]] virtual vx_owned_ptr<scene_addons> make_save_copy() const = 0;

protected:
    scene_addons() = default;
    scene_addons(const scene_addons&) = default;
    scene_addons& operator=(const scene_addons&) = default;
};
