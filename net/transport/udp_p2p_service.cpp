#include "net/transport/udp_p2p_service.h"

#include <iterator>
#include <utility>

bool udp_p2p_service::open(platform::udp_address bind_to, std::uint64_t own_id)
{
    std::lock_guard lock(m_mutex);
    m_own_id = own_id;
    if (!m_socket.open(bind_to))
    {
        return false;
    }
    // Room for bursts of many connections: what overflows here is lost and resent late.
    m_socket.set_buffer_sizes(socket_buffer_bytes);
    return true;
}

void udp_p2p_service::add_route(std::uint64_t id, platform::udp_address address)
{
    std::lock_guard lock(m_mutex);
    m_routes[id] = address;
}

udp_p2p_service::binding* udp_p2p_service::live_binding(std::uint64_t address_key, std::uint32_t now)
{
    const auto it = m_bindings.find(address_key);
    if (it == m_bindings.end())
    {
        return nullptr;
    }
    if (now - it->second.last_traffic > binding_idle_ms)
    {
        end_binding(address_key, true);
        return nullptr;
    }
    return &it->second;
}

void udp_p2p_service::end_binding(std::uint64_t address_key, bool failed)
{
    const auto it = m_bindings.find(address_key);
    if (it == m_bindings.end())
    {
        return;
    }
    if (failed)
    {
        m_connect_failures.push_back(it->second.id);
    }
    m_bound_ids.erase(it->second.id);
    m_bindings.erase(it);
}

void udp_p2p_service::send(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                           std::uint64_t remote_id)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    platform::udp_address to;
    if (const auto bound = m_bound_ids.find(remote_id);
        bound != m_bound_ids.end() && live_binding(bound->second, now) != nullptr)
    {
        to = address_of(bound->second);
    }
    else if (const auto route = m_routes.find(remote_id); route != m_routes.end())
    {
        to = route->second;
    }
    else
    {
        return;
    }
    const std::uint32_t length = p2p_envelope_write(m_out, channel, m_own_id, bytes);
    if (length != 0 && m_socket.send_to(to, std::span(m_out.data(), length)))
    {
        ++m_statistics.sent;
    }
}

void udp_p2p_service::accept_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram,
                                      std::uint32_t now)
{
    p2p_envelope envelope;
    if (!p2p_envelope_parse(datagram, envelope))
    {
        ++m_statistics.dropped_envelope;
        return;
    }
    const std::uint64_t key = key_of(from);
    if (binding* b = live_binding(key, now))
    {
        if (b->id != envelope.sender)
        {
            ++m_statistics.dropped_binding;
            return;
        }
        b->last_traffic = now;
    }
    else
    {
        const auto claimed = m_bound_ids.find(envelope.sender);
        if (envelope.sender == m_own_id ||
            (claimed != m_bound_ids.end() && live_binding(claimed->second, now) != nullptr) ||
            m_bindings.size() >= binding_limit)
        {
            ++m_statistics.dropped_binding;
            return;
        }
        m_bindings[key] = {envelope.sender, now};
        m_bound_ids[envelope.sender] = key;
        m_session_requests.push_back(envelope.sender);
    }
    const auto queue = m_queues.find(envelope.channel);
    if (queue == m_queues.end() || now - queue->second.last_read > channel_idle_ms ||
        queue->second.datagrams.size() >= queue_limit)
    {
        ++m_statistics.dropped_queue;
        return;
    }
    queue->second.datagrams.push_back({envelope.sender, {envelope.payload.begin(), envelope.payload.end()}});
    ++m_statistics.received;
}

void udp_p2p_service::drain(std::uint32_t now)
{
    for (std::uint32_t i = 0; i < drain_limit; ++i)
    {
        platform::udp_address from;
        const std::ptrdiff_t size = m_socket.receive(m_in, from);
        if (size < 0)
        {
            return;
        }
        // A datagram longer than the buffer reads as one byte over the largest envelope.
        const auto length =
            static_cast<std::size_t>(size) > m_in.size() ? m_in.size() : static_cast<std::size_t>(size);
        accept_datagram(from, std::span(m_in.data(), length), now);
    }
}

bool udp_p2p_service::read(std::uint32_t channel, transport_datagram& buffer, std::uint64_t& sender)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    // Reading a channel keeps it open for what arrives next.
    m_queues[channel].last_read = now;
    m_queues[channel + 2].last_read = now;
    drain(now);
    for (const std::uint32_t c : {channel, channel + 2})
    {
        std::deque<queued>& datagrams = m_queues[c].datagrams;
        if (!datagrams.empty())
        {
            sender = datagrams.front().sender;
            buffer.assign(datagrams.front().bytes.begin(), datagrams.front().bytes.end());
            datagrams.pop_front();
            return true;
        }
    }
    // Channels nobody reads any more give back their queues.
    for (auto it = m_queues.begin(); it != m_queues.end();)
    {
        it = now - it->second.last_read > channel_idle_ms ? m_queues.erase(it) : std::next(it);
    }
    return false;
}

void udp_p2p_service::close(std::uint64_t remote_id)
{
    std::lock_guard lock(m_mutex);
    if (const auto bound = m_bound_ids.find(remote_id); bound != m_bound_ids.end())
    {
        end_binding(bound->second, false);
    }
}

void udp_p2p_service::run_callbacks(p2p_service_listener& listener)
{
    std::vector<std::uint64_t> requests;
    std::vector<std::uint64_t> failures;
    {
        std::lock_guard lock(m_mutex);
        requests.swap(m_session_requests);
        failures.swap(m_connect_failures);
    }
    for (const std::uint64_t id : requests)
    {
        listener.on_p2p_session_request(id);
    }
    for (const std::uint64_t id : failures)
    {
        listener.on_p2p_session_connect_fail(id);
    }
}

std::uint64_t udp_p2p_service::address_key(std::uint64_t remote_id) const
{
    std::lock_guard lock(m_mutex);
    const auto bound = m_bound_ids.find(remote_id);
    // The address without its port: players behind one address share it.
    return bound == m_bound_ids.end() ? 0 : (bound->second >> 16) | (std::uint64_t{1} << 32);
}

void udp_p2p_service::wait(std::uint32_t ms)
{
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [channel, queue] : m_queues)
        {
            if (!queue.datagrams.empty())
            {
                return;
            }
        }
    }
    m_socket.wait_readable(ms);
}

bool udp_p2p_service::bound_address(std::uint64_t id, platform::udp_address& out) const
{
    std::lock_guard lock(m_mutex);
    const auto bound = m_bound_ids.find(id);
    if (bound == m_bound_ids.end())
    {
        return false;
    }
    out = address_of(bound->second);
    return true;
}

udp_service_statistics udp_p2p_service::statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_statistics;
}
