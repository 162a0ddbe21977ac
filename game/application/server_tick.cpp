// The ticks of the game application state: the authority's server tick in its fixed order, the
// client tick with its pacing, and the local player's requests for both.

#include "engine/platform/root/vx_platform.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "net/transport/vx_network_api.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A tick's interval, and the time a client tick counts, are at most this.
constexpr std::uint32_t max_tick_interval_ms = 100;
// The broadcast in the server tick carries statistics on each 16th tick; stats_counter restarts at
// zero there.
constexpr std::uint32_t statistics_period = 16;
// Bounds the work of one client tick: ten updates at most, however long the backlog. The rest stay
// queued for the next tick.
constexpr std::uint32_t max_updates_per_call = 10;
// Up to four buffered updates are played at the server's own pace. From the fifth on, the excess
// over four speeds up playback.
constexpr std::uint32_t catch_up_threshold = 4;
constexpr std::uint32_t update_times_limit = 100;
// This period and the next count calls of collect_local_requests, not time, so they stretch or
// shrink with the tick rate.
constexpr std::uint32_t voice_state_period = 15;
constexpr std::uint32_t net_stats_period = 60;

// The client world the application state hands the session: the scene's, with the player list
// of the presentation side kept in step.
class client_world_view final : public c_client_world_hooks
{
public:
    // Both arguments are kept as references and must outlive the view. It is built from the
    // state's own scene and event queue.
    client_world_view(c_client_world_hooks& scene, logic_to_game_queue& logic_events)
        : m_scene(scene), m_logic_events(logic_events)
    {
    }
    void apply_handshake(std::int32_t seed) override { m_scene.apply_handshake(seed); }
    void set_clock_counter(std::uint32_t counter) override { m_scene.set_clock_counter(counter); }
    void leave_character_behind(c_object_record& character, bool local_player) override
    {
        m_scene.leave_character_behind(character, local_player);
    }
    // The scene is told first, then a remove event is queued for the presentation. The event
    // carries the peer id alone; the name and the notify flag go no further than the scene.
    void player_left(std::uint16_t peer_id, const vx_string& name, bool notify) override
    {
        m_scene.player_left(peer_id, name, notify);
        auto event = vx_make_owned<c_event_logic_to_game_remove_peer_name>();
        event->peer_id = peer_id;
        m_logic_events.push(std::move(event));
    }

private:
    c_client_world_hooks& m_scene;
    logic_to_game_queue& m_logic_events;
};

} // namespace

// Turns the backlog and the elapsed time into a step length and a number of updates to apply. With
// 9 buffered, 33 ms elapsed and a length of 33, the excess is 5, the time becomes 33 * 45 / 20 =
// 74, the period is 33 - 17 * 0.5 = 24.5, cut to 24, and the count is 74 / 24 = 3. With 4 or fewer
// buffered, the time and the period stay as they are.
c_update_pacing client_update_pacing(std::uint32_t buffered, std::uint32_t elapsed_ms,
                                     float server_tick_length)
{
    // The cast of a negative or huge length counts as more than 100.
    const double length = server_tick_length;
    // NaN and out-of-range lengths are sorted out before the cast, because converting a float that
    // the integer cannot hold is undefined.
    std::int32_t e =
        (std::isnan(length) || length < 0.0 || length > 100.0) ? 100 : static_cast<std::int32_t>(length);
    // A length such as 0.4 truncates to 0. Raising it to 1 keeps the period at 1 or more, and the
    // division by it further down depends on that.
    e = std::clamp(e, 1, 100);
    std::uint32_t excess = 0;
    if (buffered > catch_up_threshold)
    {
        excess = buffered - catch_up_threshold;
        // The gain grows with the square of the excess: 21/20 for one update too many, 120/20 or
        // sixfold for ten. Multiplying before dividing keeps the fraction that integer division
        // would drop.
        elapsed_ms = elapsed_ms * (excess * excess + 20) / 20;
    }
    // Blends the period from the server's length towards 16 ms, and gets there at an excess of 10,
    // which is 14 buffered updates.
    const float f = std::clamp(static_cast<float>(excess) / 10.0f, 0.0f, 1.0f);
    c_update_pacing pacing;
    pacing.period_ms = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<float>(16 - e) * f + static_cast<float>(e)));
    // The count comes from time alone and may exceed what is buffered: one update and 100 ms at a
    // period of 16 give 6. The caller's loop therefore also has to stop when the queue runs empty.
    pacing.count = buffered == 0 ? 0 : std::min(elapsed_ms / pacing.period_ms, max_updates_per_call);
    return pacing;
}

// The view is made on the first call and kept, so both ticks hand the session the same object.
// m_scene must be set by then, since it is dereferenced here.
c_client_world_hooks& c_application_state_game::client_world()
{
    if (!m_client_world)
    {
        m_client_world = std::make_unique<client_world_view>(*m_scene, logic_to_game_events);
    }
    return *m_client_world;
}

// Fills in what a joining peer is sent. The plain fields are copies taken now, while the callbacks
// read the scene when they are called, so they can see changes made later in the tick. They
// capture this and must not outlive the state.
void c_application_state_game::fill_join_world(c_join_world& join)
{
    const c_game_data& data = m_scene->game_data();
    const c_scene_clock clock = m_scene->current_clock();
    join.currency = static_cast<std::uint32_t>(data.currency);
    join.research_points = static_cast<std::uint32_t>(data.research_points);
    // This value comes from the weather member of the game data; the five date and time fields
    // below come from the scene clock.
    join.clock_counter = data.weather;
    join.minute = static_cast<std::uint32_t>(clock.minute);
    join.hour = static_cast<std::uint32_t>(clock.hour);
    join.day = static_cast<std::uint32_t>(clock.day);
    join.month = static_cast<std::uint32_t>(clock.month);
    join.year = static_cast<std::uint32_t>(clock.year);
    // The world's wildlife follows the configuration.
    join.wildlife_enabled = m_application == nullptr || m_application->preferences.wildlife_enabled;
    // The ocean event as it runs now.
    m_scene->join_ocean_event(join);
    join.weather_parameters = m_scene->join_weather_parameters();
    join.unlocked_research = [this] { return m_scene->game_data().unlocked_research; };
    // Names go into the same queue in which client_world_view puts its remove events, so the
    // presentation receives additions and removals in the order they happened.
    join.add_peer_name = [this](const vx_string& name, std::uint16_t peer_id, bool remote)
    { queue_logic_event_add_peer_name(logic_to_game_events, name, peer_id, remote ? 1 : 0); };
    // The character is placed at spawn_position, whoever joins: the 64-bit argument and the string
    // are ignored.
    join.attach_character = [this](std::uint16_t peer_id, std::uint64_t, const vx_string&)
    { return m_scene->attach_peer_character(peer_id, spawn_position); };
    join.character_of = [this](std::uint16_t peer_id) { return m_scene->peer_character(peer_id); };
    join.environment = [this] { return m_scene->join_environment(); };
    join.vehicles = [this](c_server_to_client_event_list& events, c_peer_sent_state& sent)
    { m_scene->join_vehicles(events, sent); };
    join.objects = [this] { return m_scene->join_objects(); };
    join.local_research = [this] { return m_scene->join_research(); };
    join.inventory = [this] { return m_scene->join_inventory(); };
    join.tiles = [this] { return m_scene->join_tiles(); };
    // This flag belongs to the application state, not to the scene, so the join code reaches it
    // through a callback.
    join.clear_all_asleep = [this] { all_asleep = false; };
}

// A response of zero leaves no trace. Any other response only notes the id under the lock; the
// removal itself happens in step 25 of the next server tick to reach it, so no session data is
// touched from here.
void c_application_state_game::auth_ticket_callback(std::uint64_t steam_id, std::int32_t response)
{
    if (response != 0)
    {
        auto guard = m_auth_failed_lock.lock();
        m_auth_failed_steam_ids.push_back(steam_id);
    }
}

// Runs one complete tick of the authority. The clock is read once, and that value serves the
// interval as well as both message passes. The steps depend on their order: messages fill the
// rings before the rings are drained, and the simulation runs after the queued requests and
// updates have been applied.
void c_application_state_game::server_tick()
{
    // Requests and transport events may touch the physics world: the posted step ends first.
    m_scene->wait_physics_step();

    // 1. Timing.
    const std::uint32_t time = now();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // is 16. After a stall of 250 ms the interval is 100, and the other 150 ms are dropped, since
    // the next tick measures from this one.
    tick_interval = std::min(time - previous_tick_start, max_tick_interval_ms);
    previous_tick_start = time;

    // 2-3. Transport events, one more network tick; closed transport objects.
    m_session->take_transport_events();
    if (m_network != nullptr)
    {
        m_network->collect_closed_objects();
    }

    // 4-5. The server's own client, moved to peer 0 without serialising.
    m_session->queue_local_client_messages(set_loaded_sent, [this](c_client_to_server_request_queue& target)
                                           { collect_local_requests(target); });
    m_session->flush_local_client();

    // 6-7. This tick's updates; positions.
    m_session->open_updates(tick_interval);
    m_session->update_peer_positions([this](std::uint32_t vehicle_id, std::uint32_t body)
                                     { return m_scene->vehicle_body_transform(vehicle_id, body); });

    // 8. The presentation's events to the logic; the last one lives to the end of the tick.
    vx_owned_ptr<c_event_game_to_logic> event;
    while (game_to_logic_events.pop(event))
    {
        m_states->handle_game_event(*event);
    }

    // 9-10. The local client's received messages; the peers' messages.
    m_session->process_server_messages(rings, client_world(), time);
    // Built afresh each tick, because its plain fields are snapshots. It has to live until
    // process_peer_messages returns, as the callbacks inside are used through it.
    c_handshake_world world{m_scene->seed(), static_cast<std::int32_t>(m_scene->game_data().first_value)};
    fill_join_world(world.join);
    m_session->process_peer_messages(rings, world, *m_addons_view, time);

    // 11. Requests in arrival order.
    for (vx_owned_ptr<c_network_message_client_to_server_request>& message : rings.pending_requests)
    {
        // Without a handler the requests are still discarded below, so they do not pile up.
        if (m_request_handler)
        {
            m_request_handler(*message);
        }
    }
    // Emptied after the whole pass, not while iterating. If the messages stayed, the next tick
    // would handle them a second time.
    rings.pending_requests.destroy();

    // 12-13. Vehicle messages and uploads.
    process_vehicle_messages();
    // An upload the tick's decode budget cannot take waits at the front for the next tick.
    while (!rings.pending_uploads.empty() && m_states->spawn_uploaded_vehicle(*rings.pending_uploads.at(0)))
    {
        (void)rings.pending_uploads.pop_front();
    }

    // 14. Vehicle bookkeeping.
    m_scene->update_vehicle_records();

    // 15. Loop-back of peer 0: every queued update is applied in this one step, as a client
    // applies its updates.
    while (!rings.server_updates.empty())
    {
        // The update is taken out of the ring before it is applied and is released at the end of
        // the iteration, together with its events.
        vx_owned_ptr<c_network_message_server_to_client_update> update = rings.server_updates.pop_front();
        apply_server_update(update->events);
    }

    // 16. Simulation.
    c_game_state* simulation = game_state(e_game_state_index::simulation);
    const std::uint64_t network_tick = m_session->network_tick();
    if (m_current_state == nullptr || m_current_state != simulation)
    {
        if (is_dedicated_server())
        {
            // A dedicated server simulates whatever its current state is. The false tells the
            // simulation that its state is not the current one.
            m_states->tick_simulation(network_tick, false);
        }
        m_states->set_network_tick(network_tick);
        m_scene->tile_streaming_update();
        // A state about to be replaced gets no more updates: while the requested state differs
        // from the current one, this call is skipped.
        if (m_current_state != nullptr && m_switch.current == m_switch.requested)
        {
            m_current_state->update_tick(m_platform, m_application, m_switch, game_to_logic_events,
                                         logic_to_game_events);
        }
    }
    else
    {
        m_states->tick_simulation(network_tick, true);
        // fog_cleared makes this a one-time action. The client tick tests the same flag, so the
        // mask is cleared once per state object unless the flag is reset.
        if (game_settings_get().clear_fow && !fog_cleared)
        {
            m_scene->clear_map_mask();
            fog_cleared = true;
        }
    }

    // 17-18. Vehicle streaming; hopper intake.
    m_scene->vehicle_streaming_update(network_tick, *m_addons_view);
    m_scene->hopper_intake();

    // 19-20. Counters and the broadcasts between joined peers.
    bool statistics = false;
    if (++stats_counter >= statistics_period)
    {
        stats_counter = 0;
        statistics = true;
    }
    bool transforms = false;
    // Comparing with >= keeps the broadcast going even if transform_period is set below the
    // counter's present value.
    if (++transform_counter >= transform_period)
    {
        transform_counter = 0;
        transforms = true;
    }
    // The tick rate is measured just for the ticks that broadcast statistics; the others pass 0.
    m_session->broadcast(statistics, transforms, statistics ? measured_tick_rate() : 0);

    // 21-24. The scene's registries; player-attached objects.
    m_scene->maintain_registries();
    m_scene->place_player_attachments();

    // 25. Removals: late ticket refusals first, then the queued ones.
    std::vector<std::uint64_t> auth_failed;
    {
        // The ids are copied and the list emptied in one locked block, which ends before the
        // removal. A refusal that arrives during the removal is kept for the next tick instead of
        // being lost.
        auto guard = m_auth_failed_lock.lock();
        auth_failed.assign(m_auth_failed_steam_ids.begin(), m_auth_failed_steam_ids.end());
        m_auth_failed_steam_ids.destroy();
    }
    m_session->remove_departed(auth_failed, *m_addons_view);

    // 26. The updates of the tick are closed.
    m_session->clear_update_messages();

    // 27. Characters left by removed peers.
    const bool despawn = game_settings_get().despawn_on_leave;
    // The despawn setting is read once before this call, so the characters settled in one tick are
    // all treated alike.
    m_session->take_departed_characters([&](c_object_record& character)
                                        { m_scene->settle_departed_character(character, despawn); });
    m_scene->rest_offline_characters();

    // 28. Sends.
    m_session->send_peer_messages();
    m_scene->publish_status();
    ++m_server_ticks;
    // 29. The last event of step 8 goes with `event`.
}

// Used for the loop-back on the server and for received updates on the client. An installed
// m_event_application takes the whole list and replaces the handling below, which knows three
// event types and passes over the rest.
void c_application_state_game::apply_server_update(c_server_to_client_event_list& events)
{
    if (m_event_application)
    {
        m_event_application(m_platform, m_application, events);
        return;
    }
    for (const vx_owned_ptr<c_server_to_client_event>& update_event : events)
    {
        if (update_event->type_id == c_server_to_client_event_notify_ready_to_spawn::kind_id)
        {
            m_states->allow_spawn();
        }
        else if (update_event->type_id == c_server_to_client_event_use_vehicle_button::kind_id ||
                 update_event->type_id == c_server_to_client_event_set_vehicle_button_float_input::kind_id)
        {
            m_states->apply_loopback_event(*update_event);
        }
    }
}

// Drains the queue in arrival order. Each message is owned by its loop iteration, so the callees
// get a reference that ends with it. The casts rely on kind naming the message's real type.
void c_application_state_game::process_vehicle_messages()
{
    while (!rings.pending_vehicle_messages.empty())
    {
        vx_owned_ptr<c_network_message> message = rings.pending_vehicle_messages.pop_front();
        switch (message->kind)
        {
        case c_network_message_server_to_client_set_vehicle_data::kind_id:
            m_scene->load_received_vehicle(
                static_cast<c_network_message_server_to_client_set_vehicle_data&>(*message));
            break;
        case c_network_message_server_to_client_use_workbench::kind_id:
            m_states->open_workbench(
                static_cast<c_network_message_server_to_client_use_workbench&>(*message));
            break;
        // The message has already left the queue, so an unknown kind is dropped and cannot block
        // those behind it.
        default:
            break;
        }
    }
}

// Runs one client tick. Local events, server messages, vehicle messages and the rate are handled
// even without a connection; requests and the simulation wait for one. update_rate receives the
// measured ticks per second.
void c_application_state_game::client_tick(std::uint32_t& update_rate)
{
    m_scene->wait_physics_step();

    // 1. The presentation's events to the logic.
    vx_owned_ptr<c_event_game_to_logic> event;
    while (game_to_logic_events.pop(event))
    {
        m_states->handle_game_event(*event);
    }

    // 2. What arrived from the server.
    const std::uint32_t time = now();
    m_session->process_server_messages(rings, client_world(), time);

    // 3-4. Requests, once connected.
    if (m_session->has_server_connection())
    {
        m_session->queue_client_requests(set_loaded_sent, [this](c_client_to_server_request_queue& target)
                                         { collect_local_requests(target); });
        m_session->flush_local_client();

        // 5. Pacing.
        const std::uint32_t elapsed = std::min(time - last_update_time, max_tick_interval_ms);
        const c_update_pacing pacing =
            client_update_pacing(rings.server_updates.size(), elapsed, rings.server_tick_length);
        // With nothing to play, the playback clock follows real time. Otherwise the idle wait, up
        // to 100 ms of it, would count as elapsed when updates arrive again, and several would be
        // played at once.
        if (rings.server_updates.empty())
        {
            last_update_time = time;
        }
        c_game_state* simulation = game_state(e_game_state_index::simulation);
        for (std::uint32_t applied = 0; applied < pacing.count && !rings.server_updates.empty(); ++applied)
        {
            // Moving on by the period instead of jumping to time keeps the remainder: 50 ms at a
            // period of 16 apply 3 updates and leave 2 ms for the next tick. The cap matters while
            // catching up, where 3 steps of 24 ms may answer 33 ms of real time; a clock ahead of
            // time would make the next unsigned difference wrap.
            last_update_time = std::min(last_update_time + pacing.period_ms, time);
            vx_owned_ptr<c_network_message_server_to_client_update> update = rings.server_updates.pop_front();
            // Set before the events are applied and the step is simulated, so both work under the
            // update's own tick number.
            m_session->set_network_tick(update->tick);
            apply_server_update(update->events);
            // The events are released before the simulation step, so nothing in that step may
            // still refer to them.
            update.destroy();
            // True for the final update of this call, whether the count or the queue ends the
            // loop. Of three updates the simulation gets false, false, true, the last provided it
            // is the current state.
            const bool last = applied + 1 == pacing.count || rings.server_updates.empty();
            m_states->tick_simulation(m_session->network_tick(),
                                      last && m_current_state != nullptr && m_current_state == simulation);
            if (game_settings_get().clear_fow && !fog_cleared)
            {
                m_scene->clear_map_mask();
                fog_cleared = true;
            }
        }
    }

    // 6. Vehicle messages.
    process_vehicle_messages();

    // 7. Rate.
    update_times.push_back(time);
    while (update_times.size() > update_times_limit)
    {
        (void)update_times.pop_front();
    }
    // The average interval is the span divided by the gaps between stamps, one fewer than the
    // stamps: 100 stamps over 1584 ms give 16 ms, a rate of 62. The first tick has no gap yet and
    // assumes 16.
    const float average = update_times.size() >= 2
                              ? static_cast<float>(update_times.back() - update_times.at(0)) /
                                    static_cast<float>(update_times.size() - 1)
                              : 16.0f;
    // An average above 1000 ms would truncate to a rate of 0; the lower bound reports 1 instead.
    client_update_rate = std::max(static_cast<std::uint32_t>(1000.0f / average), 1u);
    update_rate = client_update_rate;

    // 8. A current state other than the simulation.
    c_game_state* simulation = game_state(e_game_state_index::simulation);
    if (m_current_state != nullptr && m_current_state != simulation && m_switch.current == m_switch.requested)
    {
        m_current_state->update_tick(m_platform, m_application, m_switch, game_to_logic_events,
                                     logic_to_game_events);
    }
}

// Gathers the local player's requests in a fixed order: input changes, chat, voice, requests
// queued elsewhere, then the two periodic reports. Input is read while the simulation is the
// current state; in other states its change marks stay set and are sent once it is current again.
void c_application_state_game::collect_local_requests(c_client_to_server_request_queue& target)
{
    // The local player's character, its look angles and transform come with the world; without
    // one only the input block, the outboxes and the counters make requests.
    c_game_state* simulation = game_state(e_game_state_index::simulation);
    {
        // The values are read and their change marks cleared under one lock, so a change made by
        // another thread is either sent now or still marked for the next call. The block ends
        // before the outboxes, which this lock does not cover.
        auto guard = local_input.lock.lock();
        c_character_input_state& input = local_input.state;
        if (m_current_state != nullptr && m_current_state == simulation)
        {
            if (input.buttons_changed)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_input_buttons>();
                request->buttons = input.buttons;
                target.push(std::move(request));
                input.buttons_changed = false;
            }
            for (std::uint8_t axis = 0; axis < input.axes.size(); ++axis)
            {
                // Bit n of the mask marks axis n: a mask of 0x05 sends axes 0 and 2 as two
                // requests.
                if ((input.axes_changed & (1u << axis)) != 0)
                {
                    auto request = vx_make_owned<c_client_to_server_request_set_input_axis>();
                    request->axis_index = axis;
                    request->value = input.axes[axis];
                    target.push(std::move(request));
                }
            }
            input.axes_changed = 0;
            if (input.move_changed)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_input_move>();
                // The movement array holds move and then look, back to back as raw bytes. It must
                // be at least as large as both together.
                std::memcpy(request->movement.data(), &input.move, sizeof(input.move));
                std::memcpy(reinterpret_cast<std::uint8_t*>(request->movement.data()) + sizeof(input.move),
                            &input.look, sizeof(input.look));
                target.push(std::move(request));
                input.move_changed = false;
            }
            if (input.other_changed)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_input>();
                // This request carries a copy of the whole record, taken before other_changed is
                // cleared.
                request->input = input;
                target.push(std::move(request));
                input.other_changed = false;
            }
        }
    }
    for (vx_string& text : chat_outbox)
    {
        auto request = vx_make_owned<c_client_to_server_request_send_chat_message>();
        request->text = text;
        target.push(std::move(request));
    }
    chat_outbox.destroy();
    for (voice_packet& packet : voice_outbox)
    {
        auto request = vx_make_owned<c_client_to_server_request_send_voice_message>();
        // The audio is moved out, which leaves the packets hollow until the outbox is destroyed
        // after the loop.
        request->audio = std::move(packet.audio);
        request->voice_value = packet.value;
        target.push(std::move(request));
    }
    voice_outbox.destroy();
    vx_owned_ptr<c_client_to_server_request> queued;
    while (outgoing_requests.pop(queued))
    {
        target.push(std::move(queued));
    }
    // The voice state is repeated on each 15th call, changed or not.
    if (++voice_state_counter >= voice_state_period)
    {
        voice_state_counter = 0;
        auto request = vx_make_owned<c_client_to_server_request_update_voice_state>();
        request->is_talking = voice_state;
        target.push(std::move(request));
    }
    if (++net_stats_counter >= net_stats_period)
    {
        net_stats_counter = 0;
        auto request = vx_make_owned<c_client_to_server_request_set_net_stats>();
        request->network_tick = static_cast<std::uint32_t>(m_session->network_tick());
        request->update_rate = client_update_rate;
        // The backlog reported is the number of updates not yet applied, the same queue that the
        // client's pacing measures.
        request->pending_updates = rings.server_updates.size();
        request->value = 0;
        target.push(std::move(request));
    }
}
