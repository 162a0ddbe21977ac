/*
 * Runs the game's top-level state machine together with the session's ticks. build creates the
 * states and the world and requests the first state; each update then steps the session, hands
 * logic events to the states, carries out a requested switch and settles the deferred render work.
 * While the simulation is current, a separate thread may take over the stepping, and update then
 * leaves both the session step and the state's frame alone. The two event queues, the two deferred
 * lists and the switch record are shared by these steps, so the thread must be stopped before
 * states are left, released or destroyed.
 */
#include "game/application/c_application_state_game.h"

#include "definitions/text_table.h"
#include "engine/core/clock.h"
#include "engine/core/file_lock.h"
#include "engine/platform/root/vx_platform.h"
#include "engine/platform/time.h"
#include "net/messages/network_roles.h"
#include "net/transport/vx_network_api.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/characters/character_mesh_report.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"

#include "engine/core/vx_log_output.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{

// build asks the provider for indices 0 to 4; game_state gives null for any index beyond them.
constexpr std::int32_t state_count = 5;

} // namespace

c_application_state_game::update_thread::update_thread(c_application_state_game& owner) : m_owner(owner)
{
    m_name = vx_string("update");
}

// Stops first, because update() uses members that are gone once this destructor ends.
c_application_state_game::update_thread::~update_thread()
{
    stop();
}

// One pass of the thread: a session step, then a sleep for what is left of the period. The
// unsigned difference survives a clock wrap: a start of 4294967290 and an end of 4 give 10 ms.
void c_application_state_game::update_thread::update()
{
    const std::uint32_t start = m_owner.now();
    {
        // The inner scope frees the lock before the sleep, so whoever else takes m_step_lock waits
        // for a step at most, not for the whole period.
        auto step = m_step_lock.lock();
        m_owner.step_session();
    }
    // Sleep to the end of the period instead of spinning.
    const std::uint32_t spent = m_owner.now() - start;
    if (spent < update_thread_period_ms)
    {
        platform::sleep_ms(update_thread_period_ms - spent);
    }
}

c_application_state_game::c_application_state_game(c_application_state_game_parts parts)
    : m_scene(parts.scene ? std::move(parts.scene) : std::make_unique<c_scene_stand_in>()),
      m_session(parts.session ? std::move(parts.session) : std::make_unique<c_session_stand_in>()),
      m_states(parts.states ? std::move(parts.states) : std::make_unique<c_game_state_stand_in_provider>()),
      m_network(parts.network),
      m_clock(parts.clock ? std::move(parts.clock) : std::function<std::uint32_t()>(time_now_ms)),
      m_addons(parts.addons ? std::move(parts.addons) : std::make_unique<c_addon_notifications_none>()),
      m_addons_view(parts.addons_in_world != nullptr ? parts.addons_in_world : m_addons.get()),
      m_request_handler(std::move(parts.request_handler)),
      m_event_application(std::move(parts.event_application)), m_log(parts.log),
      m_ui(parts.ui ? std::move(parts.ui) : std::make_unique<c_application_ui_stand_in>())
{
    m_states->bind_ui_hooks(*m_ui);
    m_states->bind_event_queues(game_to_logic_events, logic_to_game_events);
    m_states->bind_request_queue(outgoing_requests);
}

c_application_state_game::~c_application_state_game()
{
    // The thread's step uses the scene, the session and the states, so it has to end before any of
    // them is taken down.
    stop_update_thread();
    // Game states first: they may hold handles queued into the deferred lists.
    m_current_state = nullptr;
    m_game_states.destroy();
    // The creature meshes live in a process-wide table: none may keep a handle on this state's
    // deferred manager once it goes, whether or not release ran.
    render_assets.release(deferred_events);
    deferred_events.destroy();
    deferred_events_b.destroy();
}

c_game_state* c_application_state_game::game_state(e_game_state_index index) const
{
    // The unsigned cast turns a negative index into a huge one (-1 becomes 4294967295), so one
    // comparison rejects both ends. Before build the array is empty and every index gives null.
    const auto i = static_cast<std::uint32_t>(index);
    return i < m_game_states.size() ? m_game_states.at(i).get() : nullptr;
}

void c_application_state_game::set_tick_rate(std::uint32_t rate)
{
    // step_session reads the rate through tick_rate(), on the update thread while that runs, so
    // both sides take this lock.
    auto guard = m_tick_rate_lock.lock();
    m_tick_rate = rate;
}

std::uint32_t c_application_state_game::tick_rate()
{
    auto guard = m_tick_rate_lock.lock();
    return m_tick_rate;
}

std::uint32_t c_application_state_game::measured_tick_rate()
{
    auto guard = m_measured_rate_lock.lock();
    return m_measured_tick_rate;
}

void c_application_state_game::build(vx_platform* platform, c_application_data& application)
{
    m_platform = platform;
    m_application = &application;
    vx_fair_mutex& files = platform != nullptr ? platform->file_lock() : file_lock();
    // The definition texts come with the world's definitions, whose files are read once.
    text_table_fill_builtin();
    // The creature table takes its names from the built-in texts; the renderer's assets (the
    // creature meshes among them) load before any tick, as on a client.
    render_assets.load(deferred_events, files, game_settings_seasonal_event_flags(), m_log);
    if (m_log != nullptr)
        report_character_meshes(files, *m_log);
    // The ticks stay on the main thread of a dedicated server, whatever state is current.
    if (is_dedicated_server())
    {
        use_update_thread = false;
    }

    set_loaded_sent = false;
    all_asleep = false;
    application.view_flags = {1, static_cast<std::uint8_t>(game_settings_get().infinite_money), 0,
                              static_cast<std::uint8_t>(is_dedicated_server())};
    // The states, in index order; each is built once all exist, after the world.
    m_game_states.destroy();
    // An entry's position must equal its enum value, since game_state looks states up by index.
    // The provider may return null; the loops over the states skip such entries.
    for (std::int32_t i = 0; i < state_count; ++i)
    {
        m_game_states.push_back(
            m_states->make_state(static_cast<e_game_state_index>(i), deferred_events, deferred_events_b));
    }
    // The world must exist before the loop below, which passes m_scene->world() to each state's
    // build.
    m_scene->build(platform, deferred_events, application);
    vx_ring_array<definition_text> definition_texts;
    if (m_scene->take_definition_texts(definition_texts))
        text_table_set_definition_texts(std::move(definition_texts));
    else
        text_table_load_definition_texts(files);
    for (std::unique_ptr<c_game_state>& state : m_game_states)
    {
        if (state)
        {
            state->build(platform, nullptr, &application, m_scene->world(), logic_to_game_events);
        }
    }

    queue_game_event_set_audio_volumes(game_to_logic_events, application.preferences.volumes);
    // Only records the request; the state is entered when switch_state runs in the next update.
    m_switch.request(e_game_state_index::spawning);

    door_sound_a = sound_bank_get_or_add(m_scene->sound_bank(), vx_string(door_sound_a_file));
    door_sound_b = sound_bank_get_or_add(m_scene->sound_bank(), vx_string(door_sound_b_file));

    // Carries out what the asset load, the scene and the states queued above. Work in
    // deferred_events_b waits for a later flush or settle.
    deferred_events.execute_all(m_resource_manager);
}

// Takes the session down in dependency order: ticking stops, the current state leaves, every state
// releases, then the scene and the session go. render_assets.release is called again by shutdown
// and the destructor, so it must bear repeated calls.
void c_application_state_game::release(vx_platform* platform, c_application_data& application)
{
    stop_update_thread();
    m_states->reset_view_camera_modes();
    render_assets.release(deferred_events);
    m_scene->reset_session_caches();
    if (m_current_state != nullptr)
    {
        m_current_state->on_leave(platform, &application, m_switch);
    }
    for (std::unique_ptr<c_game_state>& state : m_game_states)
    {
        if (state)
        {
            state->release(platform, &application);
        }
    }
    m_scene->release();
    m_session->close_session();
    if (host_after_release && m_network != nullptr)
    {
        // The roles are fixed for the process; a new hosted session keeps them.
        m_session->reset_host(*m_network);
        m_session->start_server_session();
    }
}

void c_application_state_game::shutdown()
{
    stop_update_thread();
    render_assets.release(deferred_events);
    // The flush has to follow the release above, which is handed deferred_events to queue its work
    // in.
    flush_deferred_events();
}

void c_application_state_game::flush_deferred_events()
{
    deferred_events.execute_all(m_resource_manager);
    deferred_events_b.execute_all(m_resource_manager);
}

void c_application_state_game::update(vx_platform* platform, c_application_data& application)
{
    m_platform = platform;
    m_application = &application;
    if (application.join_requested || application.connection_failed)
    {
        application.leave_request = 1;
        application.leave_value = 1;
        application.leave_flag = 1;
    }

    c_game_state* simulation = game_state(e_game_state_index::simulation);
    // The null test matters before build, when both pointers are null and would compare equal.
    const bool simulation_current = m_current_state != nullptr && m_current_state == simulation;
    // While the thread runs it alone steps the session; stepping here as well would run two steps
    // at once.
    if (!(simulation_current && m_update_thread_running))
    {
        step_session();
        if (m_current_state != nullptr)
        {
            m_current_state->update_frame(platform, &application, m_switch);
        }
    }

    // Draining after the step lets events queued by a step on this thread reach the states in the
    // same update.
    drain_logic_events();

    if (simulation_current)
    {
        const bool running = m_states->simulation_running();
        if (m_update_thread_running && !running)
        {
            stop_update_thread();
        }
        else if (!m_update_thread_running && running && use_update_thread)
        {
            start_update_thread();
        }
    }

    // Switching comes after the current state's frame, so a state is not left in the middle of its
    // own update. Settling comes last because it depends on which state is now current.
    switch_state(platform, application);
    settle_deferred_events();
}

void c_application_state_game::settle_deferred_events()
{
    if (!draws_world)
    {
        // Nothing is drawn here: drop what the frame queued, carrying out its destroys.
        deferred_events_b.discard_all(m_resource_manager);
        deferred_events.discard_all(m_resource_manager);
        return;
    }
    // A drawn world's render objects: while the simulation is current its frames carry them in
    // the order they were queued (a create taken here could run after its own update); behind any
    // other state no tick publishes a frame, and they are made here, on the GL thread.
    if (m_current_state == nullptr || m_current_state != game_state(e_game_state_index::simulation))
        flush_deferred_events();
}

void c_application_state_game::drain_logic_events()
{
    vx_owned_ptr<c_event_logic_to_game> event;
    // Events pushed by a handler are taken in this same loop, so a handler must not push another
    // one every time.
    while (logic_to_game_events.pop(event))
    {
        m_states->handle_logic_event(*event);
    }
}

void c_application_state_game::on_char(std::uint32_t character)
{
    // The authority's own player has no input until it has spawned.
    if (network_is_authority() && m_states->spawn_phase() < 3)
    {
        return;
    }
    if (m_current_state != nullptr)
    {
        m_current_state->on_char(m_switch, game_to_logic_events, character);
    }
}

void c_application_state_game::step_session()
{
    ++m_scene->game_data().total_playtime;
    if (network_is_authority())
    {
        const std::uint32_t time = now();
        // A non-zero tick_period_ms overrides the rate. Otherwise 60 ticks a second give 1000 / 60
        // = 16 ms, and a rate of 0 counts as 1, which avoids a division by zero.
        const std::uint32_t period = tick_period_ms != 0 ? tick_period_ms : 1000u / std::max(tick_rate(), 1u);
        // A backlog never exceeds two periods or the floor (unsigned differences: the clock wraps).
        const std::uint32_t backlog = std::max(2 * period, tick_backlog_floor_ms);
        // After a 500 ms stall with a 16 ms period and a backlog of 32, last_tick_time moves to 32
        // ms ago: one tick runs now, another shortly after, and the rest are dropped.
        if (time - last_tick_time > backlog)
        {
            last_tick_time = time - backlog;
        }
        if (unpaced_ticks || time - last_tick_time > period)
        {
            server_tick();
            // Advancing by the period rather than to the current time keeps the average rate. With
            // a period of 16, a tick due after 1000 that runs at 1020 sets 1016, so the next comes
            // at 1033, not 1037.
            last_tick_time = unpaced_ticks ? time : last_tick_time + period;
            if (rings.tick_times.size() > 1)
            {
                // Several arrivals span one interval fewer than their count: 11 of them over 200
                // ms average 20 ms, a rate of 50.
                const float average = static_cast<float>(rings.tick_times.back().arrival_ms -
                                                         rings.tick_times.at(0).arrival_ms) /
                                      static_cast<float>(rings.tick_times.size() - 1);
                auto guard = m_measured_rate_lock.lock();
                m_measured_tick_rate = static_cast<std::uint32_t>(1000.0f / average);
            }
        }
    }
    else
    {
        std::uint32_t update_rate = 0;
        client_tick(update_rate);
    }
    if (is_dedicated_server() && m_states->player_list_refresh_requested())
    {
        auto event = vx_make_owned<c_event_logic_to_game_refresh_player_list_ui>();
        event->server_tick_rate = tick_rate();
        logic_to_game_events.push(std::move(event));
    }
}

void c_application_state_game::start_update_thread()
{
    // Both flushes run while no other thread is stepping, so work queued by earlier ticks is done
    // before the new thread adds its own.
    flush_deferred_events();
    m_states->flush_simulation_frames();
    m_scene->ticks_change_thread();
    m_update_thread_running = true;
    m_update_thread.start();
}

void c_application_state_game::stop_update_thread()
{
    // Callers stop without asking whether the thread runs; this test makes that harmless and tells
    // the scene of a thread change only when one took place.
    if (m_update_thread.started())
    {
        m_update_thread.stop();
        m_scene->ticks_change_thread();
    }
    m_update_thread_running = false;
}

void c_application_state_game::switch_state(vx_platform* platform, c_application_data& application)
{
    if (m_switch.requested == m_switch.current)
    {
        return;
    }
    // The editors are client states: a dedicated server stays where it is.
    const auto requested = static_cast<e_game_state_index>(m_switch.requested);
    if (is_dedicated_server() && (requested == e_game_state_index::vehicle_editor ||
                                  requested == e_game_state_index::character_editor ||
                                  requested == e_game_state_index::mission_editor))
    {
        if (m_log != nullptr)
        {
            m_log->write(("[WARNING] Game state " + std::to_string(m_switch.requested) +
                          " is not available on a dedicated server\n")
                             .c_str());
        }
        // Withdrawing the request keeps the warning from repeating on every update.
        m_switch.requested = m_switch.current;
        return;
    }
    c_game_state* simulation = game_state(e_game_state_index::simulation);
    if (m_current_state != nullptr)
    {
        if (m_current_state == simulation && m_update_thread_running)
        {
            // The thread must stop before on_leave, or a step could run while the state is being
            // left.
            stop_update_thread();
        }
        m_current_state->on_leave(platform, &application, m_switch);
    }
    // An index without a state gives null: nothing is entered, and the request still counts as
    // carried out.
    m_current_state = game_state(static_cast<e_game_state_index>(m_switch.requested));
    if (m_current_state != nullptr)
    {
        m_current_state->on_enter(platform, &application, m_switch);
    }
    m_switch.current = m_switch.requested;

    // Engine and environment sounds only in the simulation.
    std::array<float, audio_volume_count> volumes = application.preferences.volumes;
    // The comparison becomes 1 or 0, so a volume of 0.8 stays 0.8 in the simulation and turns to 0
    // elsewhere. The volumes are a copy, so the stored preferences keep their values.
    const float in_simulation = m_switch.current == static_cast<std::int32_t>(e_game_state_index::simulation);
    volumes[1] *= in_simulation;
    volumes[2] *= in_simulation;
    queue_game_event_set_audio_volumes(game_to_logic_events, volumes);

    application.view_flags[2] =
        m_current_state != nullptr && m_current_state == game_state(e_game_state_index::vehicle_editor);
    // Starts only after on_enter has finished. simulation_running is not asked here; if it is
    // false, the next update stops the thread again.
    if (m_current_state != nullptr && m_current_state == simulation && use_update_thread)
    {
        start_update_thread();
    }
}

// Only queues the request: the scene is not yet saved on return, but once the event is taken from
// game_to_logic_events and handled.
void c_application_state_game::queue_save_scene(const vx_string& name)
{
    auto event = vx_make_owned<c_event_game_to_logic_save_scene>();
    event->name = name;
    game_to_logic_events.push(std::move(event));
}
