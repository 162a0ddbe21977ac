// The add-on time budget: the scripts' onTick time over a window against the configured budget,
// each script's share, the warning and the stop.

#include "engine/core/rate_limited_log.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/playlist_script_list.h"
#include "settings/c_application_data.h"
#include "world/scene/script_chat_sink.h"

#include <cstdio>
#include <string>

namespace
{

// Closes one window of the add-on time budget: end_budget_window compares the scripts' summed time
// with the budget, then each script's own time with an equal share. A script over its share is
// first flagged and, if the next window finds it over again, marked as run away, which is logged
// and told to the admins. The helpers format the times and send the chat lines. The tick count and
// both time totals must be filled before the call, which clears them.
std::string budget_ms_text(std::uint64_t us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(us) / 1000.0);
    return text;
}

// A chat line from "[Server]" to every joined admin.
void budget_tell_admins(script_chat_sink& session, const std::string& text)
{
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        const script_peer peer = session.peer_at(i);
        if (!peer.is_admin || !peer.is_joined)
            continue;
        session.send_events(peer.peer_id, [&](c_server_to_client_event_list& events)
                            { queue_event_chat_message(events, vx_string("[Server]"), vx_string(text)); });
    }
}

} // namespace

void playlist_script_list::end_budget_window(const addon_script_context& context)
{
    // At least 1, because the per-tick numbers below divide by it.
    const std::uint64_t ticks = budget_ticks == 0 ? 1 : budget_ticks;
    const std::uint64_t per_tick_ms =
        context.application != nullptr && context.application->addon_script_budget_ms != 0
            ? context.application->addon_script_budget_ms
            : addon_limits::default_budget_ms;
    const std::uint64_t budget_us = per_tick_ms * 1000u * ticks;
    std::uint64_t running = 0;
    for (const vx_owned_ptr<playlist_script>& script : scripts)
    {
        // Scripts without a state or already stopped take no share, so the others' shares grow.
        if (script->host.state() != nullptr && !script->host.has_run_away())
            ++running;
    }
    // For example, 10 ms a tick over 30 ticks is 300000 us; three running scripts get 100000 us
    // each. One that spent 150000 us is reported as 5.0 ms against 3.3 ms.
    const std::uint64_t share_us = budget_us / (running == 0 ? 1 : running);
    rate_limited_log* lines = context.log != nullptr ? context.log : log;
    const auto print = [lines](const std::string& line)
    {
        if (lines != nullptr)
            (void)lines->write("addon_budget", line);
    };
    const bool over = budget_spent_us > budget_us;
    for (vx_owned_ptr<playlist_script>& script : scripts)
    {
        const std::uint64_t spent_us = script->budget_window_us;
        // Cleared before any branch, so skipped scripts start the next window at zero too.
        script->budget_window_us = 0;
        c_playlist_lua_script& host = script->host;
        if (!over || spent_us <= share_us || host.has_run_away() || host.state() == nullptr)
        {
            // One window within the limits forgets the warning: only two windows over in a row
            // stop a script.
            script->budget_warned = false;
            continue;
        }
        const std::string numbers = budget_ms_text(spent_us / ticks) + " ms a tick against a share of " +
                                    budget_ms_text(share_us / ticks) + " ms";
        const std::string path(script->path.view());
        if (!script->budget_warned)
        {
            script->budget_warned = true;
            print("[WARNING] Add-on \"" + path + "\": over its share of the add-on time budget (" + numbers +
                  "); it is stopped if it stays over");
            continue;
        }
        script->budget_warned = false;
        host.mark_run_away();
        print("[ERROR] Add-on \"" + path + "\": stopped: over its share of the add-on time budget (" +
              numbers + "); ?reload_scripts starts it again");
        if (context.chat != nullptr)
            budget_tell_admins(*context.chat,
                               "Add-on \"" + path + "\" stopped: it took too much time (" + numbers + ")");
    }
    budget_ticks = 0;
    budget_spent_us = 0;
}
