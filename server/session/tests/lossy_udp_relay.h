#pragma once
// Test support: a relay on loopback between one client and the server that drops a share of the
// datagrams each way at random, so the real transport meets loss over real UDP.

#include "engine/platform/udp_socket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <span>
#include <thread>

// One socket serves both ways: what comes from the server goes to the client, anything else is
// the client's and goes to the server. The relay's thread sleeps until a datagram comes.
class lossy_udp_relay
{
public:
    lossy_udp_relay(std::uint16_t server_port, double loss, std::uint32_t seed)
        : m_server{platform::udp_loopback, server_port}, m_loss(loss), m_seed(seed)
    {
        m_open = m_socket.open({platform::udp_loopback, 0});
        if (m_open)
        {
            m_thread = std::thread([this] { run(); });
        }
    }
    ~lossy_udp_relay()
    {
        m_stop = true;
        m_wake.raise();
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }
    lossy_udp_relay(const lossy_udp_relay&) = delete;
    lossy_udp_relay& operator=(const lossy_udp_relay&) = delete;

    [[nodiscard]] bool open() const { return m_open; }
    // Where the client sends to.
    [[nodiscard]] std::uint16_t port() const { return m_socket.local_address().port; }

private:
    void run()
    {
        std::array<std::uint8_t, 2048> buffer{};
        std::mt19937 random(m_seed);
        std::bernoulli_distribution drop(m_loss);
        platform::udp_address client{};
        bool has_client = false;
        while (!m_stop)
        {
            platform::udp_address from{};
            std::ptrdiff_t size = 0;
            while ((size = m_socket.receive(buffer, from)) >= 0)
            {
                const bool from_server = from == m_server;
                if (!from_server)
                {
                    client = from;
                    has_client = true;
                }
                if ((from_server && !has_client) || drop(random) ||
                    static_cast<std::size_t>(size) > buffer.size())
                {
                    continue;
                }
                (void)m_socket.send_to(from_server ? client : m_server,
                                       std::span(buffer.data(), static_cast<std::size_t>(size)));
            }
            (void)m_socket.wait_readable(100, &m_wake);
        }
    }

    platform::udp_socket m_socket;
    platform::wake_signal m_wake;
    platform::udp_address m_server;
    double m_loss;
    std::uint32_t m_seed;
    bool m_open = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
