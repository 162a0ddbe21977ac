/*
 * Carries datagrams over one UDP socket, each in an envelope with a channel and the sender's id,
 * and ties each remote address to one id. What arrives passes the envelope check and bind() before
 * it reaches a channel queue, the set-aside list or a read_all sink. A binding starts tentative;
 * verify() makes it verified, and from then on the id alone finds its address. read() and
 * read_all() drain the same socket, so each puts by what belongs to the other. One mutex guards
 * the tables, queues and send batch; sinks and listeners are called without it, and wait() and
 * wake() work on atomics.
 */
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

// A later route for the same id replaces the earlier one. address_for() looks here last, so a
// verified binding overrides the route.
void udp_p2p_service::add_route(std::uint64_t id, platform::udp_address address)
{
    std::lock_guard lock(m_mutex);
    m_routes[id] = address;
}

// Looks in the hint slot first and in the table on a miss, and ends a binding that has run out
// instead of returning it. Callers must therefore expect entries to vanish from m_bindings,
// m_verified and the tentative maps during this call.
udp_p2p_service::binding* udp_p2p_service::live_binding(std::uint64_t address_key, std::uint32_t now)
{
    binding_hint& hint = m_binding_hints[hint_slot(address_key)];
    binding* b = hint.at != nullptr && hint.key == address_key ? hint.at : nullptr;
    if (b == nullptr)
    {
        const auto it = m_bindings.find(address_key);
        if (it == m_bindings.end())
        {
            return nullptr;
        }
        b = &it->second;
        hint = {address_key, b};
    }
    // Order 0 marks a verified binding. A verified one lives as long as traffic comes; a tentative
    // one is timed from its creation, so traffic does not prolong it. The unsigned differences
    // hold across a clock wrap: last traffic at 4294967290 and now at 10 give 16 ms.
    const bool verified = b->order == 0;
    if ((verified && now - b->last_traffic > binding_idle_ms) ||
        (!verified && now - b->created > tentative_binding_ms))
    {
        end_binding(address_key, verified);
        return nullptr;
    }
    return b;
}

// Once the list is full, further failures go unreported until run_callbacks() empties it.
void udp_p2p_service::note_failure(const p2p_peer& peer)
{
    if (m_connect_failures.size() < callback_limit)
    {
        m_connect_failures.push_back(peer);
    }
}

// The one place that erases a binding, so that its entries in the other maps go with it. `failed`
// decides whether the listener hears of it.
void udp_p2p_service::end_binding(std::uint64_t address_key, bool failed)
{
    const auto it = m_bindings.find(address_key);
    if (it == m_bindings.end())
    {
        return;
    }
    const binding& b = it->second;
    if (failed)
    {
        note_failure({b.id, address_key});
    }
    // m_verified is keyed by id, not by address, so this erases whatever address the id has there.
    // verify() relies on that being the old one.
    if (b.order == 0)
    {
        m_verified.erase(b.id);
    }
    else
    {
        m_tentative.erase(b.order);
        const auto ip = m_tentative_by_ip.find(ip_of(address_key));
        if (ip != m_tentative_by_ip.end())
        {
            ip->second.erase(b.order);
            // An address's share goes with its last tentative binding, or the map would keep an
            // entry for every address ever seen.
            if (ip->second.empty())
            {
                m_tentative_by_ip.erase(ip);
            }
        }
    }
    // Hints hold raw pointers into m_bindings, so this one must go before the entry does. The slot
    // may by now serve another address, whose hint stays.
    if (binding_hint& hint = m_binding_hints[hint_slot(address_key)]; hint.key == address_key)
    {
        hint = {};
    }
    // Last, because `b` refers into this entry.
    m_bindings.erase(it);
}

void udp_p2p_service::expire_bindings(std::uint32_t now)
{
    // Tentative bindings end in the order they were made, so the oldest is always first.
    while (!m_tentative.empty())
    {
        // Copied, because live_binding() may erase the map entry they come from.
        const auto [order, key] = *m_tentative.begin();
        if (live_binding(key, now) != nullptr)
        {
            break;
        }
        // When the key had no binding left, live_binding() removed nothing; dropping the entry
        // here keeps the loop from meeting it forever.
        if (!m_tentative.empty() && m_tentative.begin()->first == order)
        {
            m_tentative.erase(m_tentative.begin());
        }
    }
    for (auto it = m_verified.begin(); it != m_verified.end();)
    {
        // The iterator moves on first, since live_binding() may erase the entry it stood on.
        const std::uint64_t key = (it++)->second;
        (void)live_binding(key, now);
    }
}

// Decides whether `id` may speak from this address, and makes a tentative binding for a newcomer.
// Null means the datagram is to be dropped. The checks that refuse come before the evictions, so a
// refused claim on an id pushes nobody out.
udp_p2p_service::binding* udp_p2p_service::bind(std::uint64_t address_key, std::uint64_t id,
                                                std::uint32_t now)
{
    if (binding* b = live_binding(address_key, now))
    {
        if (b->id == id)
        {
            b->last_traffic = now;
            return b;
        }
        // Another id takes over an address only from a tentative binding that has gone quiet. A
        // verified binding keeps its address until it runs out or is closed.
        const bool quiet_tentative = b->order != 0 && now - b->last_traffic >= tentative_quiet_ms;
        if (!quiet_tentative)
        {
            return nullptr;
        }
        end_binding(address_key, false);
    }
    if (id == m_own_id)
    {
        return nullptr;
    }
    // An id verified at another address can be claimed from here only once that address has been
    // quiet for verified_quiet_ms, as when a player's port changes. The old binding stays beside
    // the new one until verify() settles it.
    if (const auto verified = m_verified.find(id); verified != m_verified.end())
    {
        const binding* owner = live_binding(verified->second, now);
        if (owner != nullptr && now - owner->last_traffic < m_limits.verified_quiet_ms)
        {
            return nullptr;
        }
    }
    // Room for the newcomer: the address's share first, then the table, oldest tentative
    // binding first. Verified bindings are never evicted.
    const std::uint32_t ip = ip_of(address_key);
    // The share counts tentative bindings only. Evicting one here also frees a place in the table
    // that is checked next.
    if (const auto share = m_tentative_by_ip.find(ip);
        share != m_tentative_by_ip.end() && share->second.size() >= m_limits.bindings_per_ip)
    {
        ++m_statistics.evicted_bindings;
        end_binding(share->second.begin()->second, false);
    }
    if (m_bindings.size() >= m_limits.bindings)
    {
        // A table full of verified bindings turns the newcomer away.
        if (m_tentative.empty())
        {
            return nullptr;
        }
        ++m_statistics.evicted_bindings;
        end_binding(m_tentative.begin()->second, false);
    }
    // Orders only rise, which is what makes the first entry of m_tentative, and of each address's
    // share, the oldest.
    const std::uint64_t order = m_next_order++;
    binding& b = m_bindings[address_key];
    b = {id, now, now, order};
    m_binding_hints[hint_slot(address_key)] = {address_key, &b};
    m_tentative[order] = address_key;
    m_tentative_by_ip[ip][order] = address_key;
    // Asked once for a new binding, not for each datagram. With the list full the request is lost,
    // but the binding stands.
    if (m_session_requests.size() < callback_limit)
    {
        m_session_requests.push_back({id, address_key});
    }
    return &b;
}

// An explicit address wins, then the verified binding, then the route. Tentative bindings are left
// out, so a peer given by id alone is not sent to an address that merely claims the id.
bool udp_p2p_service::address_for(const p2p_peer& to, platform::udp_address& address) const
{
    if (to.address != 0)
    {
        address = address_of(to.address);
        return true;
    }
    if (const auto verified = m_verified.find(to.id); verified != m_verified.end())
    {
        address = address_of(verified->second);
        return true;
    }
    if (const auto route = m_routes.find(to.id); route != m_routes.end())
    {
        address = route->second;
        return true;
    }
    return false;
}

// Gives room for one envelope of the largest size. The caller moves m_batch_used on by what it
// really wrote, so an unused room is handed out again. Needs the lock held and the buffer made by
// begin_send_batch().
std::span<std::uint8_t> udp_p2p_service::batch_room()
{
    if (m_batch_sends.size() == batch_size || m_batch_out.size() - m_batch_used < p2p_envelope_max_size)
    {
        flush_send_batch();
    }
    // Envelopes lie back to back, so that a batch of small datagrams touches little memory.
    return {m_batch_out.data() + m_batch_used, p2p_envelope_max_size};
}

void udp_p2p_service::send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to)
{
    std::lock_guard lock(m_mutex);
    platform::udp_address address;
    if (!address_for(to, address))
    {
        return;
    }
    if (m_send_batching)
    {
        const std::span<std::uint8_t> out = batch_room();
        const std::uint32_t length = p2p_envelope_write(out, channel, m_own_id, bytes);
        // A length of 0 means no envelope was written, and the room stays free.
        if (length != 0)
        {
            m_batch_sends.push_back({out, address, length});
            m_batch_used += length;
        }
        return;
    }
    const std::uint32_t length = p2p_envelope_write(m_out, channel, m_own_id, bytes);
    if (length != 0 && m_socket.send_to(address, std::span(m_out.data(), length)))
    {
        ++m_statistics.sent;
    }
}

std::uint32_t udp_p2p_service::send_written(std::uint32_t channel, const p2p_peer& to,
                                            p2p_datagram_writer& writer)
{
    std::lock_guard lock(m_mutex);
    platform::udp_address address;
    const bool known = address_for(to, address);
    // Inside a batch the datagram is written in place behind its envelope header; a datagram
    // to nowhere is written (its packets count as sent) and lost, as send() loses it.
    const bool in_batch = m_send_batching && known;
    const std::span<std::uint8_t> out = in_batch ? batch_room() : std::span<std::uint8_t>(m_out);
    // The writer runs with m_mutex held, so it must not call a method of this service that locks.
    // It gets only the payload part; the envelope header goes in front once there is a datagram to
    // send.
    const std::uint32_t length = writer.write(out.subspan(p2p_envelope_header_size, transport_datagram_size));
    if (length == 0 || length > transport_datagram_size || !known)
    {
        return length > transport_datagram_size ? 0 : length;
    }
    p2p_envelope_write_header(out, channel, m_own_id);
    const std::uint32_t size = p2p_envelope_header_size + length;
    if (in_batch)
    {
        m_batch_sends.push_back({out, address, size});
        m_batch_used += size;
    }
    else if (m_socket.send_to(address, out.first(size)))
    {
        ++m_statistics.sent;
    }
    return length;
}

void udp_p2p_service::flush_send_batch()
{
    if (!m_batch_sends.empty())
    {
        // The queued sends point into m_batch_out, so the fill mark goes back to 0 only after they
        // are sent.
        m_statistics.sent += m_socket.send_batch(m_batch_sends);
        m_batch_sends.clear();
        m_batch_used = 0;
    }
}

void udp_p2p_service::begin_send_batch()
{
    std::lock_guard lock(m_mutex);
    // The buffer is made on the first batch and then kept. It has its full size at once, because
    // growing it would move bytes that queued sends point to.
    if (m_batch_out.empty())
    {
        m_batch_out.resize(std::size_t{batch_size} * p2p_envelope_max_size);
        m_batch_sends.reserve(batch_size);
    }
    m_send_batching = true;
}

void udp_p2p_service::end_send_batch()
{
    // Flushing and switching off share one lock, so no send can slip into a batch that nobody
    // flushes. Batches do not nest: the first end stops batching for everyone.
    std::lock_guard lock(m_mutex);
    flush_send_batch();
    m_send_batching = false;
}

bool udp_p2p_service::admit_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram,
                                     std::uint32_t now, accepted& out)
{
    p2p_envelope envelope;
    if (!p2p_envelope_parse(datagram, envelope))
    {
        ++m_statistics.dropped_envelope;
        return false;
    }
    const std::uint64_t key = key_of(from);
    // The sender id is only what the datagram claims; bind() decides whether this address may use
    // it.
    if (bind(key, envelope.sender, now) == nullptr)
    {
        ++m_statistics.dropped_binding;
        return false;
    }
    out = {envelope.channel, envelope.payload, {envelope.sender, key}};
    return true;
}

// A datagram goes to its channel's queue, to the set-aside list or is dropped. A channel that has
// a queue, even a full or stale one, is never set aside. Needs the lock held.
void udp_p2p_service::queue_for_read(const accepted& datagram, std::uint32_t now, bool may_set_aside)
{
    const auto queue = m_queues.find(datagram.channel);
    if (queue != m_queues.end() && now - queue->second.last_read <= channel_idle_ms &&
        queue->second.datagrams.size() < queue_limit)
    {
        queue->second.datagrams.push_back(
            {datagram.sender, {datagram.payload.begin(), datagram.payload.end()}, datagram.channel});
        // Pairs with the acquire load in wait(), which then returns at once: a datagram in memory
        // no longer makes the socket readable.
        m_queued_for_read.fetch_add(1, std::memory_order_release);
        ++m_statistics.received;
        return;
    }
    // Nobody reads the channel with read(): it may be the read_all reader's.
    const bool for_batch_reader = may_set_aside && queue == m_queues.end() && m_has_batch_reader &&
                                  now - m_last_read_all <= channel_idle_ms &&
                                  m_set_aside.size() < queue_limit;
    if (for_batch_reader)
    {
        m_set_aside.push_back(
            {datagram.sender, {datagram.payload.begin(), datagram.payload.end()}, datagram.channel, now});
        m_set_aside_fresh.store(true, std::memory_order_release);
        ++m_statistics.received;
        return;
    }
    ++m_statistics.dropped_queue;
}

void udp_p2p_service::accept_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram,
                                      std::uint32_t now)
{
    // Called from read(), so a datagram for a channel without a queue may be kept for a read_all()
    // sink.
    accepted a;
    if (admit_datagram(from, datagram, now, a))
    {
        queue_for_read(a, now, true);
    }
}

bool udp_p2p_service::has_other_reader(const p2p_datagram_sink& sink, std::uint32_t now) const
{
    for (const auto& [reader, time] : m_batch_readers)
    {
        if (reader != &sink && now - time <= channel_idle_ms)
        {
            return true;
        }
    }
    return false;
}

bool udp_p2p_service::begin_read_all(const p2p_datagram_sink& sink, std::uint32_t now)
{
    // The sweep runs at most once a second; drain() shares the time mark, so mixing both readers
    // does not double it.
    if (now - m_last_sweep >= 1000)
    {
        m_last_sweep = now;
        expire_bindings(now);
    }
    m_last_read_all = now;
    m_has_batch_reader = true;
    return note_batch_reader(sink, now);
}

// Records that this sink has read now and tells whether another one has read within
// channel_idle_ms. Sinks are told apart by address.
bool udp_p2p_service::note_batch_reader(const p2p_datagram_sink& sink, std::uint32_t now)
{
    if (m_batch_readers.size() == 1 && m_batch_readers.front().first == &sink)
    {
        // The usual case, one reader: its entry only takes the time.
        m_batch_readers.front().second = now;
        return false;
    }
    // Readers that stopped reading give their places back; a few at most are kept.
    std::erase_if(m_batch_readers,
                  [&](const auto& r) { return r.first == &sink || now - r.second > channel_idle_ms; });
    if (m_batch_readers.size() >= 8)
    {
        // Each reader is taken out and added again at the back when it reads, so the front is the
        // one that read longest ago.
        m_batch_readers.erase(m_batch_readers.begin());
    }
    m_batch_readers.emplace_back(&sink, now);
    return has_other_reader(sink, now);
}

void udp_p2p_service::take_set_aside(std::vector<queued>& out)
{
    if (!m_set_aside.empty())
    {
        out.assign(std::make_move_iterator(m_set_aside.begin()), std::make_move_iterator(m_set_aside.end()));
        m_set_aside.clear();
    }
    // Cleared together with the list, so that wait() can sleep again.
    m_set_aside_fresh.store(false, std::memory_order_relaxed);
}

void udp_p2p_service::prepare_batch_buffers()
{
    if (m_batch_in.empty())
    {
        m_batch_in.resize(batch_size);
        m_batch_entries.resize(batch_size);
        for (std::uint32_t i = 0; i < batch_size; ++i)
        {
            // Each entry gets its own slot of m_batch_in once, so m_batch_in must not be resized
            // afterwards.
            m_batch_entries[i].buffer = m_batch_in[i];
        }
        m_batch_accepted.reserve(batch_size);
    }
}

void udp_p2p_service::replay_set_aside(p2p_datagram_sink& sink, std::vector<queued>& set_aside, bool others)
{
    // A datagram no reader takes is dropped once it has waited channel_idle_ms.
    std::uint32_t refused = 0;
    for (queued& q : set_aside)
    {
        // The sink runs without the lock, which is taken only for a datagram it refuses.
        if (sink.on_datagram(q.channel, q.bytes, q.sender))
        {
            continue;
        }
        std::lock_guard refused_lock(m_mutex);
        if (others && m_clock() - q.time <= channel_idle_ms && m_set_aside.size() < queue_limit)
        {
            // The datagram keeps its first time, so going round between readers does not extend
            // its stay. m_set_aside_fresh is not set again, or a reader that keeps refusing it
            // would never sleep in wait().
            m_set_aside.push_back(std::move(q));
        }
        else
        {
            ++refused;
        }
    }
    if (refused != 0)
    {
        std::lock_guard refused_lock(m_mutex);
        m_statistics.dropped_queue += refused;
    }
}

// Gives the number of datagrams taken off the socket, not of those admitted, because the caller
// compares it with what it asked for to learn whether the socket is empty.
std::size_t udp_p2p_service::receive_and_admit(std::uint32_t asked, std::uint32_t now)
{
    const std::size_t count = m_socket.receive_batch(std::span(m_batch_entries.data(), asked));
    m_batch_accepted.clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        const platform::udp_batch_entry& e = m_batch_entries[i];
        // A datagram longer than the buffer reads as one byte over the largest envelope.
        const std::size_t length = e.size > e.buffer.size() ? e.buffer.size() : e.size;
        accepted a;
        if (admit_datagram(e.address, std::span(e.buffer.data(), length), now, a))
        {
            m_batch_accepted.push_back(a);
        }
    }
    // Counted as received here; what the sink refuses is taken off again in deliver_batch.
    m_statistics.received += m_batch_accepted.size();
    return count;
}

void udp_p2p_service::deliver_batch(p2p_datagram_sink& sink, bool others)
{
    for (const accepted& a : m_batch_accepted)
    {
        if (!sink.on_datagram(a.channel, a.payload, a.sender))
        {
            // Another reader's (read() or another read_all).
            std::lock_guard refused_lock(m_mutex);
            // Taken off before queue_for_read(), which counts the datagram again as received or
            // else as dropped, so it counts once.
            --m_statistics.received;
            queue_for_read(a, m_clock(), others);
        }
    }
}

void udp_p2p_service::receive_batches(p2p_datagram_sink& sink, std::unique_lock<std::mutex>& lock,
                                      std::uint32_t now, bool others, bool socket_idle)
{
    // The first call asks for a few datagrams (most passes find few or none), later ones for
    // a whole batch.
    std::uint32_t asked = first_batch_size;
    // The limit is checked before each batch, so a pass can go past it by part of a batch.
    for (std::uint32_t taken = 0; taken < drain_limit && !socket_idle;)
    {
        // The first round may still hold the lock from read_all(); every later one takes it again
        // along with a fresh time.
        if (!lock.owns_lock())
        {
            lock.lock();
            now = m_clock();
        }
        const std::size_t count = receive_and_admit(asked, now);
        // deliver_batch() locks the mutex itself for refused datagrams, so holding it here would
        // deadlock.
        lock.unlock();
        deliver_batch(sink, others);
        taken += static_cast<std::uint32_t>(count);
        // Fewer than asked for means the socket had no more, which saves a call that would find
        // nothing.
        if (count < asked)
        {
            break;
        }
        asked = batch_size;
    }
}

void udp_p2p_service::read_all(p2p_datagram_sink& sink)
{
    // A vector, which allocates only when something waits (an empty deque allocates too).
    std::vector<queued> set_aside;
    // Held on into the first batch read when nothing was set aside: the usual pass locks once.
    std::unique_lock lock(m_mutex);
    const std::uint32_t now = m_clock();
    // The mark is taken and cleared in one step, so it spares a single pass the socket call.
    const bool socket_idle = m_socket_idle.exchange(false, std::memory_order_relaxed);
    const bool others = begin_read_all(sink, now);
    take_set_aside(set_aside);
    prepare_batch_buffers();
    if (!set_aside.empty())
    {
        // What another reader took off the socket comes first.
        lock.unlock();
        replay_set_aside(sink, set_aside, others);
    }
    receive_batches(sink, lock, now, others, socket_idle);
}

void udp_p2p_service::drain(std::uint32_t now)
{
    if (now - m_last_sweep >= 1000)
    {
        m_last_sweep = now;
        expire_bindings(now);
    }
    // The limit bounds how long one read() holds the lock while datagrams keep coming.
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

// Serves two channels at once, the given one first: reading channel 0 also delivers channel 2. One
// datagram is given for each call.
bool udp_p2p_service::read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    // Reading a channel keeps it open for what arrives next.
    m_queues[channel].last_read = now;
    // Both queues must exist before drain(), or what it finds for these channels would be set
    // aside or dropped.
    m_queues[channel + 2].last_read = now;
    drain(now);
    for (const std::uint32_t c : {channel, channel + 2})
    {
        std::deque<queued>& datagrams = m_queues[c].datagrams;
        if (!datagrams.empty())
        {
            from = datagrams.front().sender;
            buffer.assign(datagrams.front().bytes.begin(), datagrams.front().bytes.end());
            datagrams.pop_front();
            m_queued_for_read.fetch_sub(1, std::memory_order_relaxed);
            return true;
        }
    }
    // Channels nobody reads any more give back their queues.
    for (auto it = m_queues.begin(); it != m_queues.end();)
    {
        if (now - it->second.last_read > channel_idle_ms)
        {
            // The count must lose what goes with the queue, or it would never reach 0 again and
            // wait() would stop sleeping.
            m_queued_for_read.fetch_sub(static_cast<std::uint32_t>(it->second.datagrams.size()),
                                        std::memory_order_relaxed);
            it = m_queues.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return false;
}

// Without an address, the peer's verified binding is meant. The id must match too, so that a stale
// peer record does not end the binding of whoever has the address now. The listener is not told.
void udp_p2p_service::close(const p2p_peer& peer)
{
    std::lock_guard lock(m_mutex);
    std::uint64_t key = peer.address;
    if (key == 0)
    {
        const auto verified = m_verified.find(peer.id);
        key = verified == m_verified.end() ? 0 : verified->second;
    }
    const auto it = m_bindings.find(key);
    if (it != m_bindings.end() && it->second.id == peer.id)
    {
        end_binding(key, false);
    }
}

void udp_p2p_service::verify(const p2p_peer& peer)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    binding* b = live_binding(peer.address, now);
    // Already verified bindings stop here, so below this the id's entry in m_verified, if there is
    // one, names a different address.
    if (b == nullptr || b->id != peer.id || b->order == 0)
    {
        return;
    }
    // Every other claim on the id ends: its datagrams are dropped from now on.
    if (const auto old = m_verified.find(peer.id); old != m_verified.end())
    {
        // Must come before m_verified takes the new address, because end_binding() erases the
        // entry by id and would remove the new one.
        end_binding(old->second, false);
    }
    // The keys are collected first, since end_binding() erases from the table being walked.
    std::vector<std::uint64_t> others;
    for (const auto& [key, other] : m_bindings)
    {
        if (other.id == peer.id && key != peer.address)
        {
            others.push_back(key);
        }
    }
    for (const std::uint64_t key : others)
    {
        // Unlike the old verified binding, these claims are reported as failed.
        end_binding(key, true);
    }
    // The order is the key in both tentative maps, so the entries go while it is known; only then
    // does order 0 mark the binding verified.
    const std::uint64_t order = b->order;
    m_tentative.erase(order);
    if (const auto ip = m_tentative_by_ip.find(ip_of(peer.address)); ip != m_tentative_by_ip.end())
    {
        ip->second.erase(order);
        if (ip->second.empty())
        {
            m_tentative_by_ip.erase(ip);
        }
    }
    b->order = 0;
    b->last_traffic = now;
    m_verified[peer.id] = peer.address;
}

void udp_p2p_service::run_callbacks(p2p_service_listener& listener)
{
    std::vector<p2p_peer> requests;
    std::vector<p2p_peer> failures;
    {
        std::lock_guard lock(m_mutex);
        // The lists are swapped out under the lock and walked without it, so the listener may call
        // this service. What it causes to be queued waits for the next run.
        requests.swap(m_session_requests);
        failures.swap(m_connect_failures);
    }
    for (const p2p_peer& peer : requests)
    {
        listener.on_p2p_session_request(peer);
    }
    for (const p2p_peer& peer : failures)
    {
        listener.on_p2p_session_connect_fail(peer);
    }
}

// Bit 32 lies above the 32-bit ip, so an ip value of 7 gives 4294967303 and even ip 0 gives a key
// other than 0, which stands for no address.
std::uint64_t udp_p2p_service::address_key(const p2p_peer& peer) const
{
    // The address without its port: players behind one address share it.
    return peer.address == 0 ? 0 : (peer.address >> 16) | (std::uint64_t{1} << 32);
}

std::string udp_p2p_service::address_text(const p2p_peer& peer) const
{
    const platform::udp_address a = address_of(peer.address);
    return std::to_string(a.ip >> 24) + '.' + std::to_string((a.ip >> 16) & 0xFF) + '.' +
           std::to_string((a.ip >> 8) & 0xFF) + '.' + std::to_string(a.ip & 0xFF) + ':' +
           std::to_string(a.port);
}

void udp_p2p_service::wait(std::uint32_t ms)
{
    // Flags rather than the lock: the network thread checks them on every pass.
    if (m_set_aside_fresh.load(std::memory_order_acquire) ||
        m_queued_for_read.load(std::memory_order_acquire) != 0)
    {
        return;
    }
    // Work signalled while the thread was awake: no sleep. Else from here on wake() writes the
    // signal, which ends the sleep.
    if (m_wake_state.exchange(wake_may_sleep, std::memory_order_acq_rel) == wake_signalled)
    {
        // Takes the signal back, so that the next wait() can sleep.
        m_wake_state.exchange(wake_awake, std::memory_order_acq_rel);
        return;
    }
    const bool readable = m_socket.wait_readable(ms, &m_wake);
    // Awake: what wake() marked before this is taken by the pass that follows.
    m_wake_state.exchange(wake_awake, std::memory_order_acq_rel);
    if (!readable && ms > 0)
    {
        // Nothing waited when the wait ended: the next read_all leaves the socket alone (what
        // comes in meanwhile ends the next wait at once).
        m_socket_idle.store(true, std::memory_order_relaxed);
    }
}

void udp_p2p_service::wake()
{
    // Only the call that finds the thread possibly asleep raises the signal: three calls during
    // one sleep raise it once, and the others just leave the mark.
    if (m_wake_state.exchange(wake_signalled, std::memory_order_acq_rel) == wake_may_sleep)
    {
        m_wake_writes.fetch_add(1, std::memory_order_relaxed);
        m_wake.raise();
    }
}

// Prefers the verified address, else the newest tentative claim. Ages are not looked at, so a
// binding that has run out is still found until something ends it.
bool udp_p2p_service::bound_peer(std::uint64_t id, p2p_peer& out) const
{
    std::lock_guard lock(m_mutex);
    if (const auto verified = m_verified.find(id); verified != m_verified.end())
    {
        out = {id, verified->second};
        return true;
    }
    for (auto it = m_tentative.rbegin(); it != m_tentative.rend(); ++it)
    {
        // at() throws for an unknown key, so each entry of m_tentative must have its binding in
        // m_bindings.
        if (m_bindings.at(it->second).id == id)
        {
            out = {id, it->second};
            return true;
        }
    }
    return false;
}

std::uint32_t udp_p2p_service::binding_count() const
{
    std::lock_guard lock(m_mutex);
    // Counts tentative and verified bindings alike, with those that ran out but were not swept
    // yet.
    return static_cast<std::uint32_t>(m_bindings.size());
}

udp_service_statistics udp_p2p_service::statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_statistics;
}
