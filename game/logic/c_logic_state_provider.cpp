/*
 * Connects the server process to its logic: it starts the world, feeds game events and ticks to
 * one lazily made logic object, and routes that logic's saves through a supervisor. Binding the
 * logic event queue comes first, because events and ticks are dropped until then and start_world
 * starts no session without it. The platform and application pointers kept by start_world,
 * together with that queue, form the context each save step needs.
 */
#include "game/logic/c_logic_state_provider.h"

#include "engine/platform/root/vx_platform.h"
#include "game/states/c_event_game_to_logic.h"
#include "net/messages/network_roles.h"
#include "world/scene/c_game_session_start.h"

// The scene peers are moved into their member before the logic world takes the raw pointer, which
// relies on the members' declaration order; the shared pointer also outlives that world on
// destruction.
c_logic_state_provider::c_logic_state_provider(c_scene_server_hooks& world,
                                               std::shared_ptr<c_scene_peer_session> scene_peers,
                                               std::shared_ptr<c_logic_peer_session> logic_peers,
                                               vx_log_output& log,
                                               std::shared_ptr<c_save_chat_sink> save_chat)
    : m_world(world), m_scene_peers(std::move(scene_peers)), m_logic_peers(std::move(logic_peers)),
      m_logic_world(world.scene(), m_scene_peers.get()), m_log(log), m_save_chat(std::move(save_chat))
{
    // The logic's saves go through the supervisor: queued while one runs, never a sleep here.
    m_logic_world.links.start_save = [this](const vx_string& name, bool wait)
    {
        // Without a context the save request is dropped silently.
        if (std::optional<c_save_supervisor_context> context = save_context())
        {
            // Waits only when the supervisor accepted the save, so a refused start returns at once
            // even with `wait` set.
            if (m_saves.start_save(*context, name) && wait)
            {
                (void)m_saves.wait_for_save();
            }
        }
    };
}

// A save still running finishes before the world goes.
c_logic_state_provider::~c_logic_state_provider()
{
    if (m_saves.has_task())
    {
        (void)m_saves.wait_for_save();
    }
}

std::optional<c_save_supervisor_context> c_logic_state_provider::save_context()
{
    if (m_platform == nullptr || m_application == nullptr || m_logic_events == nullptr)
    {
        return std::nullopt;
    }
    return c_save_supervisor_context{m_world.scene(),       m_platform->file_lock(), *m_logic_events,
                                     *m_application,        m_save_chat.get(),       &m_log,
                                     network_is_authority()};
}

bool c_logic_state_provider::start_world(vx_platform* platform, c_application_data& application)
{
    m_platform = platform;
    m_application = &application;
    if (platform != nullptr)
    {
        m_logic_world.links.file_lock = &platform->file_lock();
    }
    std::optional<c_save_supervisor_context> context = save_context();
    // A missing platform or unbound event queue still reports success, though no session was
    // started.
    if (!context)
    {
        return true;
    }
    c_session_start_settings settings;
    settings.authority = network_is_authority();
    settings.dedicated = is_dedicated_server();
    return start_session(*context, m_saves, settings) != e_session_start_result::refused;
}

void c_logic_state_provider::handle_game_event(c_event_game_to_logic& event)
{
    if (m_logic_events == nullptr)
    {
        return;
    }
    ensure_logic();
    m_logic->handle_game_event(*m_logic_events, event);
}

void c_logic_state_provider::ensure_logic()
{
    // The roles are read once here; a later role change does not reach an existing logic.
    if (!m_logic)
    {
        m_logic.emplace(m_logic_world, logic_role{network_is_authority(), is_dedicated_server()});
    }
}

void c_logic_state_provider::bind_request_queue(c_client_to_server_request_queue& requests)
{
    m_logic_world.links.requests = &requests;
}

void c_logic_state_provider::bind_event_queues(game_to_logic_queue&, logic_to_game_queue& logic_events)
{
    m_logic_events = &logic_events;
}

void c_logic_state_provider::tick_simulation(std::uint64_t, bool)
{
    if (m_logic_events == nullptr || !m_logic_peers)
    {
        return;
    }
    // Runs before the logic's tick, so a save the logic starts below gets its first supervisor
    // tick on the next call.
    if (std::optional<c_save_supervisor_context> context = save_context())
    {
        m_saves.tick(*context);
    }
    ensure_logic();
    // The server tick ended the step first; its wait is this tick's sample.
    if (const std::optional<std::uint64_t> sample = m_world.take_wait_sample())
    {
        m_logic->add_physics_wait_sample(*sample);
    }
    m_logic->tick(*m_logic_peers, *m_logic_events, logic_tick_settings{});
}
