/*
 * Assembles the client's game over a connected session and runs it frame by frame. build wires the
 * world, the states, the screens and the event application together and moves most of them into
 * one application state; update then advances it and feeds it UI actions, and the draw methods
 * show whichever state is current. Raw pointers to the states and screens are kept beside the
 * owner, so release clears them together with it.
 */
#include "client/app/c_client_game.h"

#include "client/app/c_client_session_hooks.h"
#include "game/application/c_application_state_game.h"
#include "game/server_events/c_client_event_application.h"
#include "game/server_events/c_client_logic_peers.h"
#include "game/server_events/c_client_scene_peers.h"
#include "game/states/running/c_logic_state_provider.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "ui/screens/c_simulation_presentation.h"
#include "world/scene/c_scene.h"

c_client_game::c_client_game() = default;

c_client_game::~c_client_game()
{
    release();
}

// The connection must already have a session, which is dereferenced at once. The references and
// raw pointers taken here stay valid after the moves below, because moving a unique_ptr does not
// move the object it owns.
void c_client_game::build(c_client_connection& connection, vx_platform_api* window_platform,
                          vx_resource_manager* resources, c_renderer* renderer)
{
    c_client_session& session = *connection.session();
    auto world = std::make_unique<c_scene_server_hooks>();
    // A player's world: its build makes the render objects and meshes.
    world->set_drawn(true);
    auto scene_peers = std::make_shared<c_client_scene_peers>(session);
    world->bind_peers(scene_peers);
    world->bind_log(m_log);
    auto provider = std::make_unique<c_logic_state_provider>(
        *world, scene_peers, std::make_shared<c_client_logic_peers>(session), m_log);
    provider->bind_script_operations(m_script_operators);
    c_logic_state_provider& states = *provider;
    c_scene_server_hooks& world_hooks = *world;
    m_scene_peers = scene_peers;
    m_states = &states;
    // The screens: the application state's hooks reach the presentation the simulation state owns.
    auto hooks = std::make_unique<c_simulation_ui_hooks>();
    // The maker runs when a presentation is wanted, not here. It therefore looks at m_game at that
    // time and passes null assets if the game is not yet assigned. The state owns the result;
    // m_screens just borrows it.
    provider->set_presentation_maker(
        [this, window_platform, resources, renderer, target = hooks.get()]
        {
            auto presentation =
                std::make_unique<c_simulation_presentation>(window_platform, resources, target);
            presentation->set_renderer(renderer, m_game ? &m_game->render_assets : nullptr);
            m_screens = presentation.get();
            return presentation;
        });
    provider->set_wardrobe_presentation_maker(
        [this, window_platform, resources, target = hooks.get()]
        {
            auto presentation = std::make_unique<c_wardrobe_presentation>(window_platform, resources);
            presentation->set_assets(m_game ? &m_game->render_assets : nullptr);
            m_wardrobe = presentation.get();
            // Gives the application state's UI hooks the same borrowed pointer, so they can reach
            // the wardrobe's screen.
            target->wardrobe = m_wardrobe;
            return presentation;
        });

    c_application_state_game_parts parts;
    parts.scene = std::move(world);
    parts.states = std::move(provider);
    parts.session = std::make_unique<c_client_session_hooks>(connection);
    parts.log = &m_log;
    parts.ui = std::move(hooks);
    m_game = std::make_unique<c_application_state_game>(std::move(parts));
    m_game->draws_world = true;
    m_game->build(&m_platform, m_application);
    (void)m_game->start_world(&m_platform, m_application);
    // Made after the game because it holds a reference to it. The callback below borrows it by raw
    // pointer, so m_events has to live as long as m_game can call it.
    m_events = std::make_unique<c_client_event_application>(*m_game, session, states, world_hooks.scene(),
                                                            m_scene_peers, m_log);
    m_game->set_event_application(
        [events = m_events.get()](vx_platform* platform, c_application_data* application,
                                  c_server_to_client_event_list& list)
        { events->apply(platform, application, list); });
}

// The simulation pointer is taken before the update, while in_world is asked after it. If the
// state is created during this update, the pointer is still null and the UI actions wait for the
// next frame.
void c_client_game::update()
{
    if (!m_game)
        return;
    c_game_state_simulation* simulation = m_states != nullptr ? m_states->simulation() : nullptr;
    // The records' events run on the GL thread's manager, from the first flush on.
    if (simulation != nullptr)
        simulation->gpu_resources = &m_game->resource_manager();
    m_game->update(&m_platform, m_application);
    if (simulation == nullptr || !in_world())
        return;
    // Once per build: the ids queued at start go in ahead of those the overlay collected, and the
    // drain below handles both in the same frame.
    if (!m_entered)
    {
        m_entered = true;
        for (const std::uint32_t id : m_first_actions)
            simulation->pending_ui_actions.push_back(id);
    }
    if (m_screens != nullptr)
        m_screens->take_actions(simulation->pending_ui_actions);
    simulation->drain_ui_actions(&m_platform, &m_application, m_game->state_switch(),
                                 m_game->game_to_logic_events, simulation->pending_ui_actions);
}

// The game has a resource manager apart from the application's, so its loads and releases need
// their own pass on the GL thread.
void c_client_game::update_gpu_resources(vx_fair_mutex& file_lock)
{
    if (!m_game)
        return;
    vx_resource_manager& resources = m_game->resource_manager();
    resources.load_pending(file_lock);
    resources.release_all(file_lock);
}

// The fallback for frames in which the game view had no current record and so did not draw the
// overlay; the flag prevents drawing it twice. Call it after draw_state_frame, which sets that
// flag.
void c_client_game::draw_screens()
{
    if (m_screens != nullptr && in_world() && !m_view_drawn)
        m_screens->draw();
}

// Clears the flag first, so a frame that draws no game view does not inherit the last one's
// answer.
void c_client_game::draw_state_frame()
{
    m_view_drawn = false;
    c_game_state_simulation* simulation = m_states != nullptr ? m_states->simulation() : nullptr;
    if (simulation != nullptr && m_screens != nullptr && in_world())
    {
        m_screens->set_window_size(m_width, m_height);
        // Lets the screens hold back the ticks while they read shared state. The lambda keeps a
        // raw game pointer, which is valid as long as the game that owns the screens.
        m_screens->set_tick_lock([game = m_game.get()] { return game->lock_ticks(); });
        simulation->render_view(m_game->game_to_logic_events);
        // The main thread alone changes the current record: the view drew the overlay with it.
        m_view_drawn = simulation->logic().frames().current_frame() != nullptr;
        return;
    }
    // The wardrobe's view was collected by its state's tick.
    if (m_wardrobe != nullptr && in_wardrobe())
        m_wardrobe->draw();
}

bool c_client_game::in_wardrobe() const
{
    return m_game &&
           m_game->current_state_index() == static_cast<std::int32_t>(e_game_state_index::character_editor);
}

bool c_client_game::in_world() const
{
    return m_game &&
           m_game->current_state_index() == static_cast<std::int32_t>(e_game_state_index::simulation);
}

// The size is stored even without a game, so the first view drawn after a build already has the
// right dimensions.
void c_client_game::forward_input(vx_platform_input& input, std::int32_t width, std::int32_t height)
{
    m_width = width;
    m_height = height;
    if (m_game)
        m_forwarder.forward(*m_game, input, width, height);
}

// Does nothing when no game is built, so repeated calls and the destructor are harmless. The game
// is released and shut down before it is destroyed.
void c_client_game::release()
{
    if (!m_game)
        return;
    m_game->release(&m_platform, m_application);
    m_game->shutdown();
    m_game.reset();
    // These pointed at objects the game owned. Clearing m_entered lets the next build push its
    // first actions again.
    m_screens = nullptr;
    m_wardrobe = nullptr;
    m_states = nullptr;
    m_entered = false;
    // Goes after the game, whose callback points at it.
    m_events.reset();
    m_scene_peers.reset();
}
