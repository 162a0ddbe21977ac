/*
 * Builds a headless client world on top of a test connection and keeps it in step with the server
 * through pump(). The constructor makes the world, the provider and the states in the order they
 * depend on each other, and the destructor takes them down in reverse. In between, data runs in a
 * circle: updates from the connection's rings change the scene and are each followed by a logic
 * tick, and the requests this queues wait in m_outgoing until the next pump sends them.
 */
#include "server/events/testing/c_world_test_client.h"

#include "engine/platform/time.h"
#include "game/server_events/c_client_logic_peers.h"
#include "game/server_events/c_client_scene_peers.h"
#include "game/server_events/server_events_vehicles.h"
#include "game/server_events/server_events_world.h"
#include "game/states/running/c_logic_state_provider.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"

#include <cassert>

c_world_test_client::c_world_test_client()
{
    assert(!network_is_authority());
    c_client_session& session = m_client.session();
    m_world = std::make_unique<c_scene_server_hooks>();
    m_scene_peers = std::make_shared<c_client_scene_peers>(session);
    m_world->bind_peers(m_scene_peers);
    m_world->bind_log(m_log);
    m_states = std::make_unique<c_logic_state_provider>(
        *m_world, m_scene_peers, std::make_shared<c_client_logic_peers>(session), m_log);
    m_states->bind_script_operations(m_script_operators);
    m_states->bind_event_queues(m_game_events, m_logic_events);
    m_states->bind_request_queue(m_outgoing);

    // The states the client's world runs, then the world, then their builds (the simulation's
    // starts the client's session of the world: the tile catalogue and a fresh game record).
    m_simulation = m_states->make_state(e_game_state_index::simulation, m_deferred, m_deferred_b);
    m_spawning = m_states->make_state(e_game_state_index::spawning, m_deferred, m_deferred_b);
    m_world->build(&m_platform, m_deferred, m_application);
    for (c_game_state* state : {m_simulation.get(), m_spawning.get()})
        state->build(&m_platform, nullptr, &m_application, m_world->world(), m_logic_events);
    (void)m_states->start_world(&m_platform, m_application);
    m_deferred.execute_all(m_resource_manager);
    m_client.use_world(*m_world);

    c_scene& world = *m_world->world();
    // m_state keeps plain pointers to members of this object, and the two request callbacks below
    // capture `this`, so they hold only while the object stays in place.
    m_state.state_switch = &m_switch;
    // A tick rate from the server is taken and ignored: the logic here runs one tick per update,
    // whatever the rate.
    m_state.set_tick_rate = [](std::uint32_t) {};
    m_state.logic_to_game_events = &m_logic_events;
    m_state.requests = &m_outgoing;
    m_state.scene = &world;
    m_state.scene_peers = m_scene_peers.get();
    m_state.is_authority = false;
    m_state.is_dedicated_server = false;
    // Finished loads ask for their vehicle's state (request 39) through the outgoing queue.
    world.vehicle_state_requests = [this](std::uint32_t vehicle_id)
    { queue_request_get_vehicle_state(m_outgoing, vehicle_id); };
    // And finished tile loads for the tile's states (request 38).
    world.tile_state_requests = [this](std::int32_t tile_x, std::int32_t tile_z)
    { queue_request_update_tile_state(m_outgoing, tile_x, tile_z); };
}

c_world_test_client::~c_world_test_client()
{
    // A physics step still in flight works on the world's bodies, so it has to end before anything
    // is released.
    m_world->wait_physics_step();
    for (c_game_state* state : {m_spawning.get(), m_simulation.get()})
        state->release(&m_platform, &m_application);
    m_world->release();
    // The states go before the provider, the provider before the world.
    m_spawning.reset();
    m_simulation.reset();
    m_states.reset();
    // Comes last so that work queued by the releases above still runs while the resource manager
    // exists.
    m_deferred.execute_all(m_resource_manager);
    m_deferred_b.execute_all(m_resource_manager);
}

c_scene& c_world_test_client::scene()
{
    return *m_world->world();
}

bool c_world_test_client::connect(std::uint16_t port, std::string_view name, std::string_view password)
{
    m_client.join_when_admitted(true);
    return m_client.connect(port, name, password);
}

void c_world_test_client::pump()
{
    // What the appliers and the logic queued since the last pump leaves with this one.
    m_client.queue_requests(
        [this](c_client_to_server_request_queue& requests)
        {
            vx_owned_ptr<c_client_to_server_request> request;
            while (m_outgoing.pop(request))
            {
                // Noted before the push, as the move leaves `request` empty.
                m_requests_sent.push_back(request->type);
                requests.push(std::move(request));
            }
        });
    m_client.pump();

    c_game_message_rings& rings = m_client.rings();
    while (!rings.pending_vehicle_messages.empty())
    {
        vx_owned_ptr<c_network_message> message = rings.pending_vehicle_messages.pop_front();
        // A message of any other kind in this ring is taken out and dropped.
        if (message->kind == c_network_message_server_to_client_set_vehicle_data::kind_id)
            m_world->load_received_vehicle(
                static_cast<c_network_message_server_to_client_set_vehicle_data&>(*message));
    }
    apply_updates();

    // Headless: the deferred resource work is carried out (destroys) and nothing presents the
    // logic's events.
    m_deferred.discard_all(m_resource_manager);
    m_deferred_b.discard_all(m_resource_manager);
    vx_owned_ptr<c_event_logic_to_game> event;
    while (m_logic_events.pop(event))
    {
    }
}

void c_world_test_client::apply_updates()
{
    c_game_message_rings& rings = m_client.rings();
    c_client_session& session = m_client.session();
    while (!rings.server_updates.empty())
    {
        vx_owned_ptr<c_network_message_server_to_client_update> update = rings.server_updates.pop_front();
        // The events read and set body transforms only once no physics step is in flight.
        m_world->wait_physics_step();
        session.network_tick = static_cast<std::uint32_t>(update->tick);
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            // A type number of 256 or more is applied without being counted. Counting comes before
            // applying, so before_update already finds this update's events in applied().
            if (event->type_id < m_applied.size())
                ++m_applied[event->type_id];
        }
        if (before_update)
            before_update(update->events);
        // Fetched anew for every update instead of once in the constructor, so the appliers work
        // with the logic, peers and spawning state the provider holds at that moment.
        m_state.logic = m_states->logic();
        m_state.logic_world = &m_states->logic_world();
        m_state.logic_peers = m_states->logic_peers();
        m_state.spawning = m_states->spawning();
        apply_server_events(m_state, &m_platform, session, m_deferred, update->events, m_application);
        // Frees the events before the tick, which is why after_update is given the tick number
        // alone.
        update.destroy();
        // Raised between the two callbacks: for the third update, before_update sees 2 in
        // updates_applied() and after_update sees 3.
        ++m_updates;
        m_states->tick_simulation(session.network_tick, true);
        if (after_update)
            after_update(session.network_tick);
    }
}

bool c_world_test_client::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // Hands this class's pump() to the connection's waiting loop, so updates are applied and
    // ticked while `done` is awaited, not just received.
    return m_client.pump_until_with([this] { pump(); }, done, limit);
}
