/*
 * Owns the running of the world's add-on scripts: it creates their records, gives each host its
 * surroundings and a fresh state, ticks them in list order and adds up the time they spend.
 * Starting reads the text again from the add-on folder, and a reload is release, start and
 * onCreate in that order. The hosts share this list's output, call chain and component shares, so
 * the list has to outlive them. HTTP requests are queued here and their replies handed out by the
 * update.
 */
#include "scripting/playlist_script_list.h"

#include "engine/core/clock.h"
#include "engine/core/rate_limited_log.h"
#include "scripting/addon_files.h"
#include "world/script_operators/script_operations.h"

#include <algorithm>
#include <string>

namespace
{

void script_list_print(const addon_script_context& context, const std::string& line)
{
    if (context.log != nullptr)
        (void)context.log->write("addon_script", line);
}

} // namespace

playlist_script_list::~playlist_script_list() = default;

playlist_script* playlist_script_list::add_from_playlist(const playlist_script& source, std::int32_t store)
{
    // An empty text makes no record and uses up no id. The store comes from the argument, not from
    // the source, and the returned pointer stays owned by the list.
    if (source.text.is_empty())
        return nullptr;
    vx_owned_ptr<playlist_script>& script = scripts.push_back(vx_make_owned<playlist_script>());
    script->script_id = next_script_id++;
    script->text = source.text;
    script->path = source.path;
    script->store = store;
    return script.get();
}

void playlist_script_list::start_script(const addon_script_context& context, playlist_script& script,
                                        bool skip_data, std::int32_t index, const vx_string& save_name)
{
    // The old state is closed before the host is wired anew, so a restart carries over neither its
    // Lua state nor its errors.
    script.host.close();
    script.host.clear_errors();
    script.host.error_state = addon_error_none;
    script.host.errors_reported = false;
    script.host.host.application = context.application;
    script.host.host.operations = context.operations;
    script.host.host.file_lock = &context.file_lock;
    script.host.host.session = context.chat;
    script.host.host.player_output = &player_output;
    script.host.host.component_shares = &component_shares;
    script.host.set_call_chain(&call_chain);
    script.host.host.path = script.path;
    script.host.host.store = script.store;
    script.host.host.script_count = static_cast<std::int32_t>(scripts.size());
    script.host.host.script_index = index;
    // Checked before any file is touched, since store and path come from the saved record.
    if (const char* refusal = check_addon_playlist_path(script.store, script.path.view()))
    {
        // The record stays (its data file with it); it gets no state.
        script.text = vx_string();
        script_list_print(context, "[ERROR] Add-on script " + std::to_string(script.script_id) + " \"" +
                                       std::string(script.path.view()) + "\" (kind " +
                                       std::to_string(script.store) + ") refused: " + refusal);
        return;
    }
    const vx_string folder = addon_path_slashes(script.path.view());
    const e_addon_read read = addon_read_text(context.file_lock, script.store,
                                              vx_string_concat_text(folder, "/script.lua"), script.text);
    // A failed read prints its line but does not return; the state is still created below.
    if (read == e_addon_read::too_large)
        script_list_print(context, "[ERROR] Add-on \"" + std::string(folder.view()) +
                                       "\": script.lua is larger than 4 MiB and is not loaded");
    if (read == e_addon_read::link)
        script_list_print(context,
                          "[ERROR] Add-on \"" + std::string(folder.view()) +
                              "\": a link in the add-on folder is not followed; script.lua not loaded");
    if (!script.host.create_state(m_pool))
        return;
    (void)script.host.run_script(script.text);
    // Loaded after the script's top-level code has run, so that the code's initial values do not
    // overwrite the saved ones.
    if (!skip_data)
        (void)script.host.load_data_file(context.file_lock, script.script_id, save_name, context.log);
}

void playlist_script_list::start_all(const addon_script_context& context, bool skip_data,
                                     const vx_string& save_name)
{
    // Set before the first script starts; when null, replies go straight to the scripts.
    http_operations = context.operations != nullptr ? &context.operations->http : nullptr;
    for (std::uint32_t i = 0; i < scripts.size(); ++i)
        start_script(context, *scripts.at(i), skip_data, static_cast<std::int32_t>(i), save_name);
}

void playlist_script_list::reload_all(const addon_script_context& context, const vx_string& save_name)
{
    // onDestroy has to run while the old states still exist, so the release precedes the start.
    // The data files are read again because skip_data is false.
    release();
    start_all(context, false, save_name);
    on_create_all(false);
}

void playlist_script_list::on_create_all(bool is_world_create)
{
    playlists_on_create(is_world_create);
}

void playlist_script_list::tick_scripts(const addon_script_context& context, std::int64_t clock_rate)
{
    // Counts the output of all scripts together, so it is cleared once per tick; the host's own
    // count is cleared for each script inside the loop.
    output_bytes_this_tick = 0;
    for (vx_owned_ptr<playlist_script>& script : scripts)
    {
        c_playlist_lua_script& host = script->host;
        host.in_tick = true;
        host.host.session = context.chat;
        host.host.output_bytes = 0;
        host.host.world_output_bytes = &output_bytes_this_tick;
        host.host.component_shares = &component_shares;
        const std::uint64_t start = time_now_ns();
        // budget_clock replaces the default clock when set. Both readings must come from the same
        // clock for the difference to mean anything.
        const std::uint64_t cpu_start = budget_clock ? budget_clock() : lua_monotonic_us();
        host.on_tick(context.chat, context.log, clock_rate);
        const std::uint64_t time_us = (budget_clock ? budget_clock() : lua_monotonic_us()) - cpu_start;
        host.last_tick_duration_ns = time_now_ns() - start;
        // Work, so that a busy machine stops no honest script; the time only far above it.
        const std::uint64_t work_us = host.last_tick_work * 1000u / addon_limits::instructions_per_ms;
        // The measured time counts only once its reduced value exceeds the work. With work of 500
        // us and a factor of 10, a tick would have to last over 5000 us.
        const std::uint64_t spent_us = std::max(work_us, time_us / addon_limits::last_resort_factor);
        host.in_tick = false;
        // Added to both the script's own sum and the total, from which a share can be worked out.
        script->budget_window_us += spent_us;
        budget_spent_us += spent_us;
    }
    // A count of 0 marks a new window, whose start is taken after its first tick's scripts have
    // run.
    if (budget_ticks == 0)
        budget_start_ms = time_now_ms();
    ++budget_ticks;
    // The window ends at whichever comes first, the tick count or the elapsed time, so slow ticks
    // cannot stretch it far.
    if (budget_ticks >= budget_window_ticks || time_now_ms() - budget_start_ms >= budget_window_ms)
        end_budget_window(context);
}

void playlist_script_list::release()
{
    for (vx_owned_ptr<playlist_script>& script : scripts)
    {
        // onDestroy needs the state that close takes away. The records stay in the list, ready to
        // be started again.
        script->host.on_destroy();
        script->host.close();
    }
}

void playlist_script_list::playlists_http_get(std::int32_t port, const vx_string& request)
{
    http.get(port, request);
}

void playlist_script_list::playlists_http_update()
{
    http.update(
        [this](std::int32_t port, const vx_string& request, const vx_string& reply)
        {
            // With operations present the reply goes through their dispatch under the name
            // "httpReply"; otherwise this list calls its scripts directly. Only one of the two
            // runs, so a reply is not delivered twice.
            if (http_operations != nullptr)
                http_operations->dispatch_http_reply(vx_string("httpReply"), reply, port, request);
            else
                playlists_on_http_reply(port, request, reply);
        });
}
