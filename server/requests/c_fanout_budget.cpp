/*
 * Decides for each send whether one more sound fits the receiver's current second, counted per
 * receiver and, inside it, per sender. A call first finds or renews the receiver's window, then
 * the sender's share in it, and adds the bytes to both only when both limits allow. Refusals go
 * through one place that counts them and logs the first of a sender's window.
 */
#include "server/requests/c_fanout_budget.h"

#include "server/session/c_network_peer.h"

#include <algorithm>
#include <string>

// The reference points into m_receivers, so it holds only until the next call, which may erase or
// append entries.
c_fanout_budget::receiver& c_fanout_budget::receiver_of(std::uint16_t peer_id, std::uint64_t now_ms)
{
    auto found = std::find_if(m_receivers.begin(), m_receivers.end(),
                              [peer_id](const receiver& r) { return r.peer_id == peer_id; });
    if (found == m_receivers.end())
    {
        // Receivers of seconds long past make room first: the list stays within the peers that hear.
        std::erase_if(m_receivers,
                      [now_ms](const receiver& r) { return now_ms - r.second_start_ms >= 2000; });
        m_receivers.push_back({peer_id, now_ms, 0, {}});
        return m_receivers.back();
    }
    if (now_ms - found->second_start_ms >= 1000)
    {
        found->second_start_ms = now_ms;
        found->bytes = 0;
        // Dropping the shares also clears their noted flags, so a sender still over budget is
        // logged again in the new second.
        found->senders.clear();
    }
    return *found;
}

void c_fanout_budget::note(const c_network_peer& sender, std::uint16_t receiver_id, sender_share& share,
                           const char* budget)
{
    ++m_dropped;
    if (share.noted)
        return;
    share.noted = true;
    (void)m_log.write("sound fan-out", "[WARNING] Voice and equipment sounds of peer " +
                                           std::to_string(sender.peer_id) + " (" +
                                           std::string(sender.name().view()) + ") to peer " +
                                           std::to_string(receiver_id) + " dropped: over " +
                                           std::to_string(std::string_view(budget) == "from one player"
                                                              ? fanout_sender_bytes_per_second / 1024
                                                              : fanout_receiver_bytes_per_second / 1024) +
                                           " KiB/s " + budget);
}

bool c_fanout_budget::take(const c_network_peer& sender, std::uint16_t receiver_id, std::uint32_t bytes,
                           std::uint64_t now_ms)
{
    receiver& to = receiver_of(receiver_id, now_ms);
    auto share = std::find_if(to.senders.begin(), to.senders.end(),
                              [&](const sender_share& s) { return s.peer_id == sender.peer_id; });
    if (share == to.senders.end())
    {
        to.senders.push_back({sender.peer_id, 0, false});
        share = to.senders.end() - 1;
    }
    // Subtracting from the limit keeps the unsigned sum from wrapping for a huge size. With 16000
    // of 16384 bytes used, 384 more pass and 385 are refused.
    if (bytes > fanout_sender_bytes_per_second - std::min(share->bytes, fanout_sender_bytes_per_second))
    {
        note(sender, receiver_id, *share, "from one player");
        return false;
    }
    if (bytes > fanout_receiver_bytes_per_second - std::min(to.bytes, fanout_receiver_bytes_per_second))
    {
        note(sender, receiver_id, *share, "to one player");
        return false;
    }
    // Reached only when both checks passed: a refused sound uses up nothing, so a smaller one may
    // still fit.
    share->bytes += bytes;
    to.bytes += bytes;
    return true;
}
