#pragma once
// Test support: a relay on loopback between one client and the server that drops a share of the
// datagrams each way at random, so the real transport meets loss over real UDP.

#include "engine/platform/udp_socket.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <thread>

class lossy_udp_relay
{
public:
    lossy_udp_relay(std::uint16_t server_port, double loss, std::uint32_t seed)
        : m_server{platform::udp_loopback, server_port}, m_loss(loss), m_seed(seed)
    {
        m_open = m_front.open({platform::udp_loopback, 0}) && m_back.open({platform::udp_loopback, 0});
        if (m_open)
        {
            m_thread = std::thread([this] { run(); });
        }
    }
    ~lossy_udp_relay()
    {
        m_stop = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }
    lossy_udp_relay(const lossy_udp_relay&) = delete;
    lossy_udp_relay& operator=(const lossy_udp_relay&) = delete;

    [[nodiscard]] bool open() const { return m_open; }
    // Where the client sends to.
    [[nodiscard]] std::uint16_t port() const { return m_front.local_address().port; }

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
            bool any = false;
            platform::udp_address from{};
            std::ptrdiff_t size = 0;
            while ((size = m_front.receive(buffer, from)) >= 0)
            {
                any = true;
                client = from;
                has_client = true;
                if (!drop(random) && static_cast<std::size_t>(size) <= buffer.size())
                {
                    (void)m_back.send_to(m_server, std::span(buffer.data(), static_cast<std::size_t>(size)));
                }
            }
            while ((size = m_back.receive(buffer, from)) >= 0)
            {
                any = true;
                if (has_client && !drop(random) && static_cast<std::size_t>(size) <= buffer.size())
                {
                    (void)m_front.send_to(client, std::span(buffer.data(), static_cast<std::size_t>(size)));
                }
            }
            if (!any)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    platform::udp_socket m_front;
    platform::udp_socket m_back;
    platform::udp_address m_server;
    double m_loss;
    std::uint32_t m_seed;
    bool m_open = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
