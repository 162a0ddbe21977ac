#pragma once
// lossy_p2p_network: an in-memory peer-to-peer service for tests. Every endpoint has a
// 64-bit id and is a p2p_datagram_service; each pair of endpoints talks through its own
// lossy_datagram_pipe (made on first use), and all pipes share one virtual clock.

#include "net/testing/lossy_datagram_pipe.h"
#include "net/transport/p2p_datagram_service.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class lossy_p2p_network;

class lossy_p2p_endpoint final : public p2p_datagram_service
{
public:
    lossy_p2p_endpoint(lossy_p2p_network& network, std::uint64_t id) : m_network(network), m_id(id) {}

    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) override;
    bool read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from) override;
    // Channel by channel, lowest first; what the sink does not take stays for read().
    void read_all(p2p_datagram_sink& sink) override;
    void close(const p2p_peer& peer) override { ++m_closes[peer.id]; }
    void verify(const p2p_peer& peer) override { m_verified.insert(peer.id); }
    void run_callbacks(p2p_service_listener& listener) override;
    [[nodiscard]] std::uint64_t address_key(const p2p_peer& peer) const override;
    [[nodiscard]] std::string address_text(const p2p_peer& peer) const override
    {
        return "endpoint " + std::to_string(peer.id);
    }
    void wait(std::uint32_t) override {}
    void wake() override { ++m_wakes; }
    // wake() calls so far.
    [[nodiscard]] std::uint32_t wakes() const { return m_wakes; }

    [[nodiscard]] std::uint64_t id() const { return m_id; }
    // Drops every datagram this endpoint sends while set.
    void set_muted(bool muted) { m_muted = muted; }
    // Queues a connect failure for run_callbacks.
    void fail_session(std::uint64_t remote_id) { m_failures.push_back({remote_id, remote_id}); }
    // Whether a peer's id was verified here.
    [[nodiscard]] bool verified(std::uint64_t remote_id) const { return m_verified.contains(remote_id); }
    // Sessions closed per remote id.
    [[nodiscard]] std::uint32_t closes(std::uint64_t remote_id) const
    {
        const auto it = m_closes.find(remote_id);
        return it == m_closes.end() ? 0 : it->second;
    }
    // Datagrams sent per P2P channel.
    [[nodiscard]] std::uint32_t sent_on(std::uint32_t channel) const
    {
        const auto it = m_sent.find(channel);
        return it == m_sent.end() ? 0 : it->second;
    }

private:
    friend class lossy_p2p_network;
    struct arrival
    {
        std::uint64_t sender = 0;
        std::vector<std::uint8_t> bytes;
    };

    lossy_p2p_network& m_network;
    std::uint64_t m_id;
    bool m_muted = false;
    std::uint32_t m_wakes = 0;
    std::map<std::uint32_t, std::deque<arrival>> m_inbox;
    std::set<std::uint64_t> m_known;
    std::vector<p2p_peer> m_requests;
    std::vector<p2p_peer> m_failures;
    std::set<std::uint64_t> m_verified;
    std::map<std::uint64_t, std::uint32_t> m_closes;
    std::map<std::uint32_t, std::uint32_t> m_sent;
};

class lossy_p2p_network
{
public:
    lossy_p2p_network(std::uint64_t seed, const lossy_pipe_settings& settings, std::uint32_t start_ms = 0)
        : m_seed(seed), m_settings(settings), m_start(start_ms)
    {
        m_settings.max_datagram = transport_datagram_size + envelope_size;
    }

    // Makes an endpoint; `address_key` groups endpoints that share an address (0 = its id).
    lossy_p2p_endpoint& add_endpoint(std::uint64_t id, std::uint64_t address_key = 0);
    [[nodiscard]] lossy_p2p_endpoint* endpoint(std::uint64_t id);

    void advance(std::uint32_t ms);
    [[nodiscard]] std::uint32_t now() const { return static_cast<std::uint32_t>(m_start + m_elapsed); }
    // New settings for every pipe, present and future.
    void set_settings(const lossy_pipe_settings& settings);

private:
    friend class lossy_p2p_endpoint;
    static constexpr std::uint32_t envelope_size = 12;

    lossy_datagram_pipe& pipe(std::uint64_t a, std::uint64_t b);
    void deliver(std::uint64_t from, std::uint64_t to, std::uint32_t channel,
                 std::span<const std::uint8_t> bytes);
    void collect(lossy_p2p_endpoint& at);

    std::uint64_t m_seed;
    lossy_pipe_settings m_settings;
    std::uint64_t m_start;
    std::uint64_t m_elapsed = 0;
    std::map<std::uint64_t, std::unique_ptr<lossy_p2p_endpoint>> m_endpoints;
    std::map<std::uint64_t, std::uint64_t> m_address_keys;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<lossy_datagram_pipe>> m_pipes;
};
