/*
 * Plays a fixed script to the code under test: the target fills the public queue, read and
 * read_all take from it, and send overwrites the one remembered datagram. There is no clock or
 * session, so the remaining calls do nothing or give plain answers.
 */
#pragma once
// A datagram service for fuzz targets: hands out scripted datagrams in order and remembers the
// last one sent. A datagram larger than the largest the wire allows stops the process.

#include "net/transport/p2p_datagram_service.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

class scripted_p2p_service final : public p2p_datagram_service
{
public:
    struct datagram
    {
        std::uint32_t channel;
        p2p_peer sender;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<datagram> waiting;
    std::vector<std::uint8_t> last_sent;

    void send(std::uint32_t, std::span<const std::uint8_t> bytes, const p2p_peer&) override
    {
        // Aborting turns an oversized send into a crash that a fuzzer reports.
        if (bytes.size() > transport_datagram_size)
            std::abort();
        last_sent.assign(bytes.begin(), bytes.end());
    }
    bool read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& sender) override
    {
        // Queue order decides between the two channels: whichever matching datagram was queued
        // first is taken.
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
        {
            if (it->channel == channel || it->channel == channel + 2)
            {
                buffer = std::move(it->bytes);
                sender = it->sender;
                waiting.erase(it);
                return true;
            }
        }
        return false;
    }
    void read_all(p2p_datagram_sink& sink) override
    {
        std::deque<datagram> kept;
        // The queue is already empty while the sink runs; what it refuses comes back afterwards in
        // the same order.
        for (datagram& d : std::exchange(waiting, {}))
        {
            if (!sink.on_datagram(d.channel, d.bytes, d.sender))
                kept.push_back(std::move(d));
        }
        waiting = std::move(kept);
    }
    void close(const p2p_peer&) override {}
    void verify(const p2p_peer&) override {}
    void run_callbacks(p2p_service_listener&) override {}
    // The script thus decides which senders share an address.
    [[nodiscard]] std::uint64_t address_key(const p2p_peer& peer) const override { return peer.address; }
    [[nodiscard]] std::string address_text(const p2p_peer&) const override { return "scripted"; }
    void wait(std::uint32_t) override {}
    void wake() override {}
};
