/*
 * Carries datagrams between in-memory endpoints. A send goes to deliver, which puts channel and
 * sender in front of the payload and hands it to the pipe of that pair of ids. It waits there
 * until the recipient calls read or read_all, both of which first collect what is due into the
 * inbox. Collecting also queues a session request for each new sender, so run_callbacks has
 * requests to report only after a read.
 */
#include "net/testing/lossy_p2p_network.h"

#include <cstring>

void lossy_p2p_endpoint::send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to)
{
    // Counted before the mute check and before deliver's own checks, so sent_on includes datagrams
    // that go nowhere.
    ++m_sent[channel];
    if (!m_muted)
    {
        m_network.deliver(m_id, to.id, channel, bytes);
    }
}

bool lossy_p2p_endpoint::read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from)
{
    m_network.collect(*this);
    // A read on channel 0 takes what waits on 0 first and turns to channel 2 only when 0 has
    // nothing.
    for (const std::uint32_t c : {channel, channel + 2})
    {
        const auto it = m_inbox.find(c);
        if (it != m_inbox.end() && !it->second.empty())
        {
            arrival& first = it->second.front();
            // Every endpoint has an address of its own: its id.
            from = {first.sender, first.sender};
            buffer.assign(first.bytes.begin(), first.bytes.end());
            it->second.pop_front();
            return true;
        }
    }
    return false;
}

void lossy_p2p_endpoint::read_all(p2p_datagram_sink& sink)
{
    m_network.collect(*this);
    for (auto& [channel, arrivals] : m_inbox)
    {
        // An empty deque still allocates its first block: most channels are empty most passes.
        if (arrivals.empty())
        {
            continue;
        }
        // Refused datagrams gather here in their old order; putting them back into the deque being
        // drained would keep the loop from ending.
        std::deque<arrival> kept;
        while (!arrivals.empty())
        {
            arrival first = std::move(arrivals.front());
            arrivals.pop_front();
            // Every endpoint has an address of its own: its id.
            if (!sink.on_datagram(channel, first.bytes, {first.sender, first.sender}))
            {
                kept.push_back(std::move(first));
            }
        }
        arrivals = std::move(kept);
    }
}

void lossy_p2p_endpoint::run_callbacks(p2p_service_listener& listener)
{
    // The list is emptied before the first callback, so a callback can queue new entries without
    // disturbing this loop.
    for (const p2p_peer& peer : std::exchange(m_requests, {}))
    {
        listener.on_p2p_session_request(peer);
    }
    for (const p2p_peer& peer : std::exchange(m_failures, {}))
    {
        listener.on_p2p_session_connect_fail(peer);
    }
}

std::uint64_t lossy_p2p_endpoint::address_key(const p2p_peer& peer) const
{
    const auto it = m_network.m_address_keys.find(peer.id);
    return it == m_network.m_address_keys.end() ? 0 : it->second;
}

lossy_p2p_endpoint& lossy_p2p_network::add_endpoint(std::uint64_t id, std::uint64_t address_key)
{
    // Adding an id a second time destroys the endpoint that had it, and references to that one end
    // there.
    auto& slot = m_endpoints[id];
    slot = std::make_unique<lossy_p2p_endpoint>(*this, id);
    m_address_keys[id] = address_key != 0 ? address_key : id;
    return *slot;
}

lossy_p2p_endpoint* lossy_p2p_network::endpoint(std::uint64_t id)
{
    const auto it = m_endpoints.find(id);
    return it == m_endpoints.end() ? nullptr : it->second.get();
}

void lossy_p2p_network::advance(std::uint32_t ms)
{
    m_elapsed += ms;
    for (auto& [key, p] : m_pipes)
    {
        p->advance(ms);
    }
}

void lossy_p2p_network::set_settings(const lossy_pipe_settings& settings)
{
    m_settings = settings;
    // The caller's limit is overridden: a full transport datagram must still fit once the 12
    // envelope bytes are added.
    m_settings.max_datagram = transport_datagram_size + envelope_size;
    for (auto& [key, p] : m_pipes)
    {
        p->set_settings(m_settings);
    }
}

lossy_datagram_pipe& lossy_p2p_network::pipe(std::uint64_t a, std::uint64_t b)
{
    // Callers pass the lower id first, so both directions share one pipe. Its seed comes from the
    // network's seed and the two ids, not from the order in which pipes are made, and its clock
    // starts at the network's present time.
    auto& slot = m_pipes[{a, b}];
    if (!slot)
    {
        slot = std::make_unique<lossy_datagram_pipe>(m_seed ^ (a * 0x9E3779B97F4A7C15ull) ^ b, m_settings,
                                                     now());
    }
    return *slot;
}

void lossy_p2p_network::deliver(std::uint64_t from, std::uint64_t to, std::uint32_t channel,
                                std::span<const std::uint8_t> bytes)
{
    if (endpoint(to) == nullptr || bytes.size() > transport_datagram_size)
    {
        return;
    }
    std::vector<std::uint8_t> wrapped(envelope_size + bytes.size());
    std::memcpy(wrapped.data(), &channel, 4);
    std::memcpy(wrapped.data() + 4, &from, 8);
    std::memcpy(wrapped.data() + envelope_size, bytes.data(), bytes.size());
    // The lower id holds end a: 7 sending to 3 uses pipe (3, 7) from end b. An endpoint sending to
    // itself sends from b, and collect reads its pipe at a.
    const bool from_low = from < to;
    pipe(from_low ? from : to, from_low ? to : from).send(from_low ? e_pipe_end::a : e_pipe_end::b, wrapped);
}

void lossy_p2p_network::collect(lossy_p2p_endpoint& at)
{
    std::vector<std::uint8_t> datagram;
    // Pipes are visited in id order, so arrival order holds within one pair but not between
    // different senders.
    for (auto& [key, p] : m_pipes)
    {
        if (key.first != at.m_id && key.second != at.m_id)
        {
            continue;
        }
        const e_pipe_end end = key.first == at.m_id ? e_pipe_end::a : e_pipe_end::b;
        while (p->receive(end, datagram))
        {
            lossy_p2p_endpoint::arrival a;
            std::uint32_t channel = 0;
            std::memcpy(&channel, datagram.data(), 4);
            std::memcpy(&a.sender, datagram.data() + 4, 8);
            a.bytes.assign(datagram.begin() + envelope_size, datagram.end());
            // Insert succeeds only for a sender's first datagram, and close does not forget the
            // sender, so each one causes a single request.
            if (at.m_known.insert(a.sender).second)
            {
                at.m_requests.push_back({a.sender, a.sender});
            }
            at.m_inbox[channel].push_back(std::move(a));
        }
    }
}
