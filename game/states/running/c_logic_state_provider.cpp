/*
 * Builds the game states of a process that runs the logic and keeps a raw pointer to the
 * simulation, spawning and wardrobe states it makes, so that later calls can reach them. Events,
 * ticks, interface switches and uploads from the application pass through the simulation pointer
 * and are dropped while it is null. What the logic needs from outside arrives piecemeal through
 * the bind calls and start_world, in no fixed order, so the entry points check for the pieces they
 * use. Saves go through one supervisor, whose context can be made only once the world was started
 * and the event queues were bound.
 */
#include "game/states/running/c_logic_state_provider.h"

#include "engine/core/clock.h"
#include "engine/platform/root/vx_platform.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_addons.h"

// The order of the members matters here: m_logic_world takes the raw pointer out of m_scene_peers,
// so that member must be declared, and filled, before it. m_upload_lines likewise reads m_log in
// its default initialiser.
c_logic_state_provider::c_logic_state_provider(c_scene_server_hooks& world,
                                               std::shared_ptr<c_scene_peer_session> scene_peers,
                                               std::shared_ptr<c_logic_peer_session> logic_peers,
                                               vx_log_output& log,
                                               std::shared_ptr<c_save_chat_sink> save_chat)
    : m_world(world), m_scene_peers(std::move(scene_peers)), m_logic_peers(std::move(logic_peers)),
      m_logic_world(world.scene(), m_scene_peers.get()), m_log(log), m_addon_lines(log),
      m_save_chat(std::move(save_chat))
{
    // Without logic peers there is no request work: request_work() stays null,
    // bind_request_work_links does nothing and tick_simulation returns at once.
    if (m_logic_peers)
    {
        m_request_work.emplace(m_world.scene(), *m_logic_peers);
        // The links run in a ring: the request work points at the logic's world, which points at
        // the vital reports, which report through the request work. All three are members, so the
        // pointers hold only while this object stays where it is.
        m_request_work->set_characters(&m_logic_world);
        m_vital_reports.emplace(*m_request_work);
        m_logic_world.links.vital_reports = &*m_vital_reports;
    }
    // The logic's saves go through the supervisor: queued while one runs, never a sleep here.
    m_logic_world.links.start_save = [this](const vx_string& name, bool wait)
    {
        // The context is made when the logic asks, not when the link is set. A save asked for
        // before start_world or bind_event_queues finds none and is dropped.
        if (std::optional<c_save_supervisor_context> context = save_context())
        {
            // The wait applies only when start_save returned true; otherwise the call returns at
            // once even with wait set.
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
    // The wait stands in the destructor's body because members are destroyed only after it, and
    // the save's context points at the chat sink and the log held here.
    if (m_saves.has_task())
    {
        (void)m_saves.wait_for_save();
    }
}

// The caller owns the state it gets; the pointer kept here only observes it and is replaced when
// the same kind is built again. The simulation queues on deferred_events_b, the other two on
// deferred_events.
std::unique_ptr<c_game_state>
c_logic_state_provider::make_state(e_game_state_index index, c_resource_manager_deferred& deferred_events,
                                   c_resource_manager_deferred& deferred_events_b)
{
    switch (index)
    {
    case e_game_state_index::simulation:
    {
        // The parts take the pointers as they are now. A request queue bound after this build
        // still reaches the logic world's links, but not this state's parts.
        c_simulation_state_parts parts;
        parts.logic_world = &m_logic_world;
        parts.role = logic_role{network_is_authority(), is_dedicated_server()};
        parts.saves = &m_saves;
        parts.requests = m_requests;
        parts.save_chat = m_save_chat.get();
        parts.log = &m_log;
        if (m_presentation_maker)
            parts.presentation = m_presentation_maker();
        auto state = std::make_unique<c_game_state_simulation>(&deferred_events_b, nullptr, std::move(parts));
        state->logic().bind_script_operations(m_script_operations);
        if (m_script_operations != nullptr)
        {
            // The script operations' events reach the peers of the session.
            m_script_operations->bind_session(m_scene_peers.get());
        }
        // From here on logic() is no longer null, and the event, tick and input calls pass through
        // instead of being dropped.
        m_simulation = state.get();
        // m_ui may still be null; bind_ui_hooks then sets it on the built state. The add-ons below
        // work the same way: bind_upload_addons repeats their binding once m_simulation is set.
        m_simulation->ui = m_ui;
        // The scripts' custom commands reach the add-ons.
        if (m_script_operations != nullptr)
            m_script_operations->bind_addons(m_upload_addons);
        return state;
    }
    case e_game_state_index::spawning:
    {
        c_spawning_state_parts parts;
        parts.authority = network_is_authority();
        parts.dedicated_server = is_dedicated_server();
        // Null unless the simulation state was made first, as the pointer is copied into the parts
        // at this moment.
        parts.simulation = m_simulation;
        parts.requests = m_requests;
        auto state = std::make_unique<c_game_state_spawning>(&deferred_events, nullptr, std::move(parts));
        m_spawning = state.get();
        return state;
    }
    case e_game_state_index::character_editor:
    {
        c_character_editor_state_parts parts;
        parts.dedicated_server = is_dedicated_server();
        parts.requests = m_requests;
        parts.seasonal_flags = game_settings_get().seasonal_flags;
        if (m_wardrobe_presentation_maker)
            parts.presentation = m_wardrobe_presentation_maker();
        auto state =
            std::make_unique<c_game_state_character_editor>(&deferred_events, nullptr, std::move(parts));
        m_character_editor = state.get();
        return state;
    }
    default:
        return m_states.make_state(index, deferred_events, deferred_events_b);
    }
}

// Made afresh for each use, so it picks up the current pointers and authority. The three checked
// pointers are dereferenced below; the chat sink may be null.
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

// Called from both start_world and bind_upload_addons, and it replaces the whole set of links each
// time. Whichever comes first leaves the other's part null, and the second call fills in both.
void c_logic_state_provider::bind_request_work_links()
{
    if (!m_request_work)
    {
        return;
    }
    c_server_request_work::vehicle_links links;
    links.settings = &game_settings_get();
    links.file_lock = m_platform != nullptr ? &m_platform->file_lock() : nullptr;
    links.addons = m_upload_addons;
    links.log = &m_upload_lines;
    // Looks up the logic at the time of the call, so the link can be set before the simulation
    // state exists; until then an ejection does nothing.
    links.eject_characters = [this](std::uint32_t vehicle_id)
    {
        if (c_game_logic* simulation_logic = logic())
        {
            simulation_logic->eject_characters_from_vehicle(vehicle_id);
        }
    };
    m_request_work->set_vehicle_links(std::move(links));
}

// False only when a simulation state exists and its session start was refused; with no such state
// the start counts as good. Both arguments are kept as pointers and must outlive their use here.
bool c_logic_state_provider::start_world(vx_platform* platform, c_application_data& application)
{
    m_platform = platform;
    m_application = &application;
    if (platform != nullptr)
    {
        m_logic_world.links.file_lock = &platform->file_lock();
        // Event 59: the add-on location spawning's entry point.
        m_logic_world.links.spawn_addon_location =
            [this, platform](c_scene& scene, const c_event_game_to_logic_spawn_addon_location& event)
        {
            const addon_spawn_context context{platform->file_lock(), network_is_authority(), &m_addon_lines};
            if (scene.addons != nullptr)
                (void)scene.addons->spawn_location(scene, context, event);
        };
    }
    // Must follow the assignment of m_platform, from which the links take their file lock.
    bind_request_work_links();
    // The simulation state's build started the session and kept its result.
    return m_simulation == nullptr || m_simulation->session_start() != e_session_start_result::refused;
}

void c_logic_state_provider::handle_game_event(c_event_game_to_logic& event)
{
    if (m_simulation == nullptr || m_logic_events == nullptr)
    {
        return;
    }
    m_simulation->logic().presentation().handle_game_event(*m_logic_events, event);
}

void c_logic_state_provider::bind_event_queues(game_to_logic_queue& game_events,
                                               logic_to_game_queue& logic_events)
{
    m_game_events = &game_events;
    m_logic_events = &logic_events;
}

void c_logic_state_provider::handle_logic_event(c_event_logic_to_game& event)
{
    // Whatever state is current: the simulation state's members exist from its construction.
    if (m_simulation != nullptr && m_game_events != nullptr)
    {
        // Only the simulation and the game queue are checked: platform and application are passed
        // as they stand, null before start_world.
        m_simulation->handle_logic_event(m_platform, m_application, nullptr, *m_game_events, event);
    }
}

void c_logic_state_provider::allow_spawn()
{
    if (m_spawning != nullptr)
    {
        m_spawning->allow_spawn();
    }
}

void c_logic_state_provider::apply_loopback_event(const c_server_to_client_event& event)
{
    c_game_logic* game_logic = logic();
    if (game_logic == nullptr)
    {
        return;
    }
    // type_id tells the concrete type, so each cast must stay under its own check. Other kinds are
    // ignored.
    if (event.type_id == c_server_to_client_event_use_vehicle_button::kind_id)
    {
        game_logic->components().apply_use_vehicle_button(
            static_cast<const c_server_to_client_event_use_vehicle_button&>(event));
    }
    else if (event.type_id == c_server_to_client_event_set_vehicle_button_float_input::kind_id)
    {
        game_logic->components().apply_set_vehicle_keypad_input(
            static_cast<const c_server_to_client_event_set_vehicle_button_float_input&>(event));
    }
}

// Without a spawning state the phase reads as done, so a caller that waits for done is not held
// up.
std::int32_t c_logic_state_provider::spawn_phase() const
{
    return m_spawning != nullptr ? static_cast<std::int32_t>(m_spawning->spawn_phase())
                                 : static_cast<std::int32_t>(e_spawn_phase::done);
}

void c_logic_state_provider::tick_simulation(std::uint64_t, bool foreground)
{
    if (m_logic_events == nullptr || !m_logic_peers || m_simulation == nullptr)
    {
        return;
    }
    // Runs before the logic, so a save that the logic starts in this tick gets its first
    // supervisor tick in the next one.
    if (std::optional<c_save_supervisor_context> context = save_context())
    {
        m_saves.tick(*context);
    }
    c_game_logic& logic = m_simulation->logic();
    // The server tick ended the step first; its wait is this tick's sample.
    if (const std::optional<std::uint64_t> sample = m_world.take_wait_sample())
    {
        logic.add_physics_wait_sample(*sample);
    }
    logic.tick(*m_logic_peers, *m_logic_events, logic_tick_settings{});
    // A process that draws the game view gets the frame record of a tick in the foreground; the
    // server never does. Behind another state (the wardrobe collects its own view on this thread)
    // or before the last tick of a batch, no frame is made, so none piles up untaken.
    c_state_presentation& presentation = m_simulation->presentation();
    // Comes after the logic's tick, so the frame shows the world as this tick left it.
    if (foreground && presentation.takes_frames())
    {
        logic.publish_frame(time_now_ns(), m_simulation->resource_manager(),
                            presentation.make_frame_draw_lists(*m_simulation), m_world.resources());
    }
}

void c_logic_state_provider::flush_simulation_frames()
{
    if (m_simulation != nullptr)
        m_simulation->flush_frames();
}

void c_logic_state_provider::reset_view_camera_modes()
{
    if (m_simulation != nullptr)
        m_simulation->view_camera.reset_modes();
}

// True means the message is finished with, including when it was dropped; false asks the caller to
// keep it and try again. The services take the time in milliseconds: 2,500,000,000 ns becomes
// 2500.
bool c_logic_state_provider::spawn_uploaded_vehicle(
    c_network_message_client_to_server_request_spawn_vehicle& message)
{
    if (m_simulation == nullptr || m_platform == nullptr || !m_logic_peers)
    {
        return true;
    }
    vehicle_upload_services services{m_world.scene(), game_settings_get(),     m_platform->file_lock(),
                                     *m_logic_peers,  m_upload_gate,           m_upload_addons,
                                     &m_upload_lines, time_now_ns() / 1000000u};
    // The leading :: is needed: without it the name finds this member, not the free function.
    return ::spawn_uploaded_vehicle(services, message).outcome != e_vehicle_upload_outcome::waiting;
}

c_simulation_input_view c_logic_state_provider::simulation_input() const
{
    c_simulation_input_view view;
    if (c_game_state_simulation* simulation = m_simulation)
    {
        view.in_world = simulation->in_world;
        view.photo_mode = simulation->photo_mode_active;
        view.creative_menu_open = simulation->creative_menu_open;
        {
            // The lock covers only input_state; the inner braces release it before the remaining
            // fields are read. With no simulation the default view is returned.
            auto guard = simulation->input_lock.lock();
            view.input_active = simulation->input_state.input_enabled != 0;
        }
        view.movement_blocked = simulation->movement_panels_shown || simulation->further_input_block;
        view.hotbar_holds_input = simulation->hotbar_holds_input;
        view.free_look_held = simulation->view_camera.free_look_held;
    }
    return view;
}

void c_logic_state_provider::toggle_creative_menu()
{
    if (m_simulation != nullptr)
        m_simulation->creative_menu_open = !m_simulation->creative_menu_open;
}

void c_logic_state_provider::release_interaction_targets()
{
    // The held interaction targets come with the interaction group; nothing is held yet.
}

// Works before or after the simulation state is made: m_ui serves a later build, and a state
// already built is set directly.
void c_logic_state_provider::bind_ui_hooks(c_application_ui_hooks& ui)
{
    m_ui = &ui;
    if (m_simulation != nullptr)
        m_simulation->ui = &ui;
}
