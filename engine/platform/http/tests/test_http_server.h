#pragma once
// Test helpers on an ephemeral loopback port. test_http_server takes one connection and records the
// request head (up to the empty line), then either answers with canned bytes (in pieces of a given
// size) and closes, or stays silent until released. silent_http_listener accepts every connection
// and never sends a byte nor closes one while it lives.

#include "engine/platform/sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class test_http_server
{
public:
    // An empty answer with silent set keeps the connection open without a byte until release().
    explicit test_http_server(std::string answer, bool silent = false, std::size_t piece = 0)
        : m_answer(std::move(answer)), m_silent(silent), m_piece(piece)
    {
        std::string error;
        m_open = m_listener.open_loopback(0, error);
        EXPECT_TRUE(m_open) << error;
        m_thread = std::thread([this] { serve(); });
    }

    ~test_http_server()
    {
        release();
        m_thread.join();
    }

    [[nodiscard]] std::uint16_t port() const { return m_listener.port(); }

    // Ends a silent connection (the client reads the close) and stops waiting for a caller.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    // The request head received, once the connection has ended.
    std::string request()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done; });
        return m_request;
    }

    // True once a connection was accepted.
    bool connected()
    {
        std::lock_guard lock(m_mutex);
        return m_connected;
    }

private:
    bool released()
    {
        std::lock_guard lock(m_mutex);
        return m_released;
    }

    void serve()
    {
        std::string head;
        platform::tcp_socket socket;
        while (!released() && !socket.is_open())
            socket = m_listener.accept(20);
        if (socket.is_open())
        {
            {
                std::lock_guard lock(m_mutex);
                m_connected = true;
            }
            head = read_head(socket);
            if (m_silent)
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_released; });
            }
            else
            {
                send_answer(socket);
            }
        }
        std::lock_guard lock(m_mutex);
        m_request = head;
        m_done = true;
        m_changed.notify_all();
    }

    static std::string read_head(platform::tcp_socket& socket)
    {
        std::string head;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < give_up)
        {
            char buffer[4096];
            std::size_t received = 0;
            std::string error;
            socket.wait(static_cast<int>(platform::e_socket_wait::read), 20);
            const platform::e_socket_io r = socket.receive_some(buffer, sizeof buffer, received, error);
            if (r == platform::e_socket_io::closed || r == platform::e_socket_io::failed)
                break;
            head.append(buffer, received);
        }
        return head;
    }

    void send_answer(platform::tcp_socket& socket)
    {
        std::size_t at = 0;
        while (at < m_answer.size())
        {
            const std::size_t want =
                m_piece == 0 ? m_answer.size() - at : std::min(m_piece, m_answer.size() - at);
            std::size_t sent = 0;
            std::string error;
            socket.wait(static_cast<int>(platform::e_socket_wait::write), 100);
            if (socket.send_some(m_answer.data() + at, want, sent, error) == platform::e_socket_io::failed)
                return;
            at += sent;
            if (m_piece != 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::string m_answer;
    bool m_silent = false;
    std::size_t m_piece = 0;
    platform::tcp_listener m_listener;
    bool m_open = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_connected = false;
    bool m_done = false;
    std::string m_request;
};

class silent_http_listener
{
public:
    silent_http_listener()
    {
        std::string error;
        const bool open = m_listener.open_loopback(0, error);
        EXPECT_TRUE(open) << error;
        m_thread = std::thread([this] { serve(); });
    }
    ~silent_http_listener()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_thread.join();
    }
    silent_http_listener(const silent_http_listener&) = delete;
    silent_http_listener& operator=(const silent_http_listener&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_listener.port(); }

    // Waits until `count` connections were accepted (at most `limit`); true when they were.
    bool wait_accepted(std::size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_accepted.size() >= count; });
    }

private:
    void serve()
    {
        for (;;)
        {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
            }
            platform::tcp_socket socket = m_listener.accept(10);
            if (!socket.is_open())
                continue;
            std::lock_guard lock(m_mutex);
            m_accepted.push_back(std::move(socket));
            m_changed.notify_all();
        }
    }

    platform::tcp_listener m_listener;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<platform::tcp_socket> m_accepted;
};

// Runs `work` on a thread of its own and gives whether it ended within `limit`. When it did not,
// `unblock` runs (closing what the work waits on) and the work is waited for, so a fault fails the
// test instead of hanging it.
template <typename Work, typename Unblock>
bool ends_within(Work&& work, std::chrono::milliseconds limit, Unblock&& unblock)
{
    std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
    if (done.wait_for(limit) == std::future_status::ready)
        return true;
    unblock();
    done.wait();
    return false;
}
