/*
 * Drives a client session over loopback UDP one pump at a time, so the test decides when messages
 * are processed and requests are queued. Calls such as say and set_input only store work; pump
 * turns it into a request message once the session is joined, joining was asked for and the 16 ms
 * interval has passed. Claimed versions and peer ids are written into outgoing messages after the
 * session has queued them and before the flush. The waiting functions repeat pump, condition and
 * sleep, taking the sleep length from pump_pause_ms.
 */
#include "game/session/testing/c_server_test_client.h"

#include "engine/core/clock.h"
#include "engine/platform/time.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"

#include <algorithm>
#include <cstring>
#include <limits>

c_server_test_client::c_server_test_client()
{
    m_identity.generate();
}

c_server_test_client::c_server_test_client(const std::string& key_file)
{
    // When the file can neither be loaded nor created, a fresh key pair stands in, so the client
    // has an identity but does not share it with others made from that file.
    if (!m_identity.load_or_create(key_file.c_str()))
    {
        m_identity.generate();
    }
}

c_server_test_client::~c_server_test_client()
{
    // The session goes first; the client object then closes gracefully (the server hears of it
    // at once) before the api stops its thread.
    m_session.close_session();
    // After vanish() the api is already stopped, so there is nothing to wait for.
    if (m_api && !m_vanished)
    {
        // The two-second bound keeps a server that stopped answering from hanging the destructor.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        m_api->collect_closed_objects();
        while (m_api->has_live_traffic() && std::chrono::steady_clock::now() < end)
        {
            platform::sleep_ms(1);
            m_api->collect_closed_objects();
        }
    }
}

bool c_server_test_client::connect(std::uint16_t port, std::string_view name, std::string_view password)
{
    // Port 0 lets the system pick a free local port, so several clients can run side by side.
    if (!m_service.open({platform::udp_loopback, 0}, m_claimed_player_id.value_or(m_identity.id())))
    {
        return false;
    }
    // The server's id comes with its first datagram; until then id 0 routes to its address.
    m_service.add_route(0, {platform::udp_loopback, port});
    m_api = std::make_unique<vx_network_api>(m_service);
    // A null identity is how the session is told to send no ticket. Name, identity and password
    // are all set before connect_to_server because the handshake carries them.
    m_session.set_client_identity(name, m_send_ticket ? &m_identity : nullptr);
    m_session.password = vx_string(password);
    m_session.connect_to_server(*m_api, 0);
    return true;
}

// Stops the api without closing the session first, which is what keeps a disconnect from being
// sent. The flag is set even when nothing was started, and it makes the destructor skip its wait.
void c_server_test_client::vanish()
{
    if (m_api && m_api->started())
    {
        m_api->stop();
    }
    m_vanished = true;
}

void c_server_test_client::upload_vehicle(const vehicle_upload& upload)
{
    vx_ring_array<c_named_value_entry> components;
    for (const auto& [name, count] : upload.components)
        components.push_back({vx_string(name.c_str()), count});
    // The builder appends to a list, so this temporary one holds the message only until it is
    // popped and handed to the session's pending large messages.
    c_network_message_list list;
    network_message_list_add_request_spawn_vehicle(
        list, upload.transform, upload.location_name, upload.location_position, upload.data, components,
        upload.stated_peer_id.value_or(m_session.local_peer_id()), upload.vehicle_name);
    m_session.pending_large_messages.push(list.pop_front());
}

void c_server_test_client::pump()
{
    m_session.update_client();
    // The handshake can be replaced only while it waits in outgoing, so this runs after
    // update_client and before the flush that ends the pump.
    if (c_session_peer* local = m_session.local_client(); local != nullptr && m_claimed_version)
    {
        for (vx_owned_ptr<c_network_message>& message : local->outgoing)
        {
            if (message->kind == c_network_message_client_to_server_handshake::kind_id)
            {
                static_cast<c_network_message_client_to_server_handshake&>(*message).version =
                    vx_string(m_claimed_version->c_str());
            }
        }
    }
    // Kinds are recorded before process_server_messages, which consumes the incoming list.
    if (const c_session_peer* local = m_session.local_client())
    {
        for (const vx_owned_ptr<c_network_message>& message : local->incoming)
        {
            m_message_kinds.push_back(message->kind);
            if (message->kind == c_network_message_server_to_client_connected_players::kind_id)
            {
                // Each list replaces the previous one, so peers that have left do not linger.
                m_connected_players.clear();
                for (const c_connected_player_entry& entry :
                     static_cast<const c_network_message_server_to_client_connected_players&>(*message)
                         .players)
                {
                    m_connected_players.push_back(entry.peer_id);
                }
            }
        }
    }
    m_session.process_server_messages(m_rings, m_world_hooks != nullptr ? *m_world_hooks : m_world,
                                      time_now_ms());
    // A game client sends its requests once a frame of its 60 Hz network tick, whatever the rate
    // of its pumps.
    const std::uint32_t now = time_now_ms();
    // The first request message goes out at once, since no earlier time is stored. The unsigned
    // difference also holds when the millisecond counter wraps: with 4294967290 stored and 10 now,
    // it gives 16 and the message is due.
    if (m_join && admitted() &&
        (!m_last_requests_ms || now - *m_last_requests_ms >= client_request_interval_ms))
    {
        m_last_requests_ms = now;
        m_session.queue_client_requests(m_set_loaded_sent,
                                        [this](c_client_to_server_request_queue& requests)
                                        {
                                            // Chat lines go in ahead of the other stored requests,
                                            // whatever order the test made the calls in. Both
                                            // stores are cleared after use so that nothing is sent
                                            // twice.
                                            for (const vx_string& line : m_chat)
                                            {
                                                queue_request_send_chat_message(requests, line);
                                            }
                                            m_chat.clear();
                                            for (const auto& fill : m_requests)
                                            {
                                                fill(requests);
                                            }
                                            m_requests.clear();
                                        });
        if (m_claimed_peer_id)
        {
            // local_client() cannot be null here, because admitted() has just required it. The
            // claim applies to each request message still waiting in outgoing.
            for (vx_owned_ptr<c_network_message>& message : m_session.local_client()->outgoing)
            {
                if (message->kind == c_network_message_client_to_server_request::kind_id)
                {
                    static_cast<c_network_message_client_to_server_request&>(*message).peer_id =
                        *m_claimed_peer_id;
                }
            }
        }
    }
    // Flushing last lets the requests and changes made in this pass leave with it.
    m_session.flush_local_client();
}

// Searches only the updates still held in the rings, so a character whose spawn update was already
// consumed gives 0. If a peer was spawned more than once, the first spawn found wins.
std::uint32_t c_server_test_client::character_of(std::uint16_t peer_id)
{
    for (const auto& update : m_rings.server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_spawn_player::kind_id)
            {
                const auto& spawn = static_cast<const c_server_to_client_event_spawn_player&>(*event);
                if (spawn.peer_id == peer_id)
                {
                    return spawn.object_id;
                }
            }
        }
    }
    return 0;
}

void c_server_test_client::say(std::string_view text)
{
    m_chat.emplace_back(text);
}

void c_server_test_client::request_tile_state(std::int32_t x, std::int32_t z)
{
    // The values are captured by copy because the closure runs in a later pump, after this call
    // has returned. The other setters below rely on the same.
    queue_requests(
        [x, z](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_update_tile_state>();
            request->tile_x = x;
            request->tile_z = z;
            requests.push(std::move(request));
        });
}

void c_server_test_client::notify_waiting_to_spawn()
{
    queue_requests([](c_client_to_server_request_queue& requests)
                   { requests.push(vx_make_owned<c_client_to_server_request_notify_waiting_to_spawn>()); });
}

void c_server_test_client::set_input(const c_character_input_state& input)
{
    queue_requests(
        [input](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_input>();
            request->input = input;
            requests.push(std::move(request));
        });
}

void c_server_test_client::set_input_buttons(const std::array<std::uint64_t, 2>& buttons)
{
    queue_requests(
        [buttons](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_input_buttons>();
            request->buttons = buttons;
            requests.push(std::move(request));
        });
}

void c_server_test_client::set_input_axis(std::uint8_t axis, float value)
{
    queue_requests(
        [axis, value](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_input_axis>();
            request->axis_index = axis;
            request->value = value;
            requests.push(std::move(request));
        });
}

void c_server_test_client::set_input_move(const std::array<float, 4>& movement)
{
    queue_requests(
        [movement](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_input_move>();
            // The byte count comes from the destination, which must therefore be no larger than
            // the four floats (16 bytes) passed in.
            std::memcpy(request->movement.data(), movement.data(), sizeof(request->movement));
            requests.push(std::move(request));
        });
}

void c_server_test_client::send_voice(const std::vector<std::uint8_t>& audio, std::uint32_t value)
{
    queue_requests(
        [audio, value](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_send_voice_message>();
            request->audio.set_count(static_cast<std::uint32_t>(audio.size()));
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!audio.empty())
                std::memcpy(request->audio.data(), audio.data(), audio.size());
            request->voice_value = value;
            requests.push(std::move(request));
        });
}

void c_server_test_client::set_sleep(bool asleep)
{
    // Calls add up rather than replace each other: true and then false before the next request
    // message sends both, in that order.
    queue_requests(
        [asleep](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_sleep>();
            request->is_asleep = asleep;
            requests.push(std::move(request));
        });
}

bool c_server_test_client::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return pump_until_with([this] { pump(); }, done, limit);
}

// Asks the condition at once before the first pump, then after a pump that brought messages or
// when 8 ms have passed since the last check. With a limit of zero it never pumps and only gives
// the condition.
bool c_server_test_client::pump_until_with(const std::function<void()>& pump_once,
                                           const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds recheck{8};
    const auto end = clock::now() + limit;
    auto next_check = clock::now();
    std::size_t heard = m_message_kinds.size();
    bool fresh = true;
    for (;;)
    {
        const auto now = clock::now();
        if (fresh || now >= next_check)
        {
            if (done())
                return true;
            next_check = now + recheck;
        }
        // The condition is asked one last time, as it may have come true since the last check.
        if (now >= end)
            return done();
        pump_once();
        // Only pump() adds to m_message_kinds, so a pump_once that does not go through it leaves
        // just the 8 ms recheck.
        fresh = m_message_kinds.size() != heard;
        heard = m_message_kinds.size();
        platform::sleep_ms(pump_pause_ms());
    }
}

std::uint32_t c_server_test_client::pump_pause_ms() const
{
    constexpr std::uint32_t longest = 8;
    if (!m_join || !m_last_requests_ms)
        return longest;
    const std::uint32_t since = time_now_ms() - *m_last_requests_ms;
    // 5 ms after the last request message, 11 remain and are cut to 8; after 12 ms the pause is 4.
    // From 16 ms on, the first branch gives 1 and keeps the unsigned subtraction from wrapping.
    return since >= client_request_interval_ms ? 1
                                               : std::clamp(client_request_interval_ms - since, 1u, longest);
}

std::uint32_t c_server_test_client::pump_pause_ms(std::initializer_list<const c_server_test_client*> clients)
{
    std::uint32_t pause = std::numeric_limits<std::uint32_t>::max();
    for (const c_server_test_client* client : clients)
        pause = std::min(pause, client->pump_pause_ms());
    // With no clients the pause would still be the largest 32-bit value, a sleep of weeks, so 1 is
    // given instead.
    return clients.size() == 0 ? 1 : pause;
}

// Unlike pump_until, this pumps every client before it first asks the condition, and asks again
// after each full pass.
bool c_server_test_client::pump_all_until(std::initializer_list<c_server_test_client*> clients,
                                          const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        std::uint32_t pause = std::numeric_limits<std::uint32_t>::max();
        for (c_server_test_client* client : clients)
            client->pump();
        if (done())
            return true;
        // Pauses are read after all clients have pumped, so time spent on the later ones already
        // counts towards the earlier ones' next request.
        for (const c_server_test_client* client : clients)
            pause = std::min(pause, client->pump_pause_ms());
        platform::sleep_ms(clients.size() == 0 ? 1 : pause);
    }
    return done();
}

// False before a connection record exists and while it is pending or loading; pump relies on this
// before it uses local_client().
bool c_server_test_client::admitted() const
{
    const c_session_peer* local = m_session.local_client();
    return local != nullptr && local->state == e_peer_state::joined;
}
