#pragma once
// playlist_script_list: the world's running add-on scripts in creation order. A script's position
// is its script index. Every Lua state is used on the tick thread only.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "scripting/http_request_lists.h"
#include "scripting/playlist_script.h"
#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <cstdint>

class c_application_data;
class c_script_operators_base;
class rate_limited_log;
class script_chat_sink;
class vx_fair_mutex;

// What starting and ticking the scripts reach.
struct addon_script_context
{
    vx_fair_mutex& file_lock;
    c_application_data* application = nullptr;
    c_script_operators_base* operations = nullptr;
    // Console lines; null: none.
    rate_limited_log* log = nullptr;
    // Error reports; null: none.
    script_chat_sink* chat = nullptr;
};

class playlist_script_list
{
    // Before the scripts: every state closes before the pool goes.
    lua_memory_pool m_pool{addon_limits::pool_bytes, addon_limits::state_bytes};

public:
    playlist_script_list() = default;
    ~playlist_script_list();
    playlist_script_list(const playlist_script_list&) = delete;
    playlist_script_list& operator=(const playlist_script_list&) = delete;

    // New world: a script from the add-on's script record with the next id; none for empty text.
    playlist_script* add_from_playlist(const playlist_script& source, std::int32_t store);
    // Reads "script.lua" again (through the folder check; a refused path gets no state), fills the
    // host record, makes a new state and runs the text; then, unless `skip_data`, its saved data
    // of the save `save_name` becomes its `g_savedata`.
    void start_script(const addon_script_context& context, playlist_script& script, bool skip_data,
                      std::int32_t index, const vx_string& save_name);
    void start_all(const addon_script_context& context, bool skip_data, const vx_string& save_name);
    // onDestroy and close for every script, then each starts again (errors cleared) with its saved
    // data, then onCreate(false). Ids, paths and order stay.
    void reload_all(const addon_script_context& context, const vx_string& save_name);
    // onCreate(is_world_create) for every script in list order.
    void on_create_all(bool is_world_create);
    // The onTick step: every script in list order with the in-tick flag and its duration.
    void tick_scripts(const addon_script_context& context, std::int64_t clock_rate);
    // onDestroy, then close, for every script in list order. The list stays.
    void release();

    // Script HTTP: queues a GET of the request text to 127.0.0.1 on the port; the reply reaches
    // every script's httpReply from a later playlists_http_update.
    void playlists_http_get(std::int32_t port, const vx_string& request);
    // One posting and the delivery of the finished requests, through the operations' reply
    // dispatch (the scripts' own fan-out while there are no operations).
    void playlists_http_update();

    // Fan-outs: every script in list order.
    void playlists_on_http_reply(std::int32_t port, const vx_string& request, const vx_string& reply);
    void playlists_on_forest_fire_spawned(std::int32_t objective_id, const vx_vec3d& position);
    void playlists_on_forest_fire_extinguished(std::int32_t objective_id, const vx_vec3d& position);

    vx_ring_array<vx_owned_ptr<playlist_script>> scripts;
    std::uint32_t next_script_id = 0;
    // The requests of every script; a reload leaves them, the world's release empties them.
    http_request_lists http;
    // Where replies are dispatched; set when the scripts start.
    c_script_operators_base* http_operations = nullptr;

    [[nodiscard]] lua_memory_pool& pool() { return m_pool; }
};
