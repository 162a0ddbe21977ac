#pragma once
// The records between the game side and the network thread: send commands the game side
// pushes to a transport object, and transport events the object's pump pushes back.

#include "engine/core/vx_array.h"
#include "engine/core/vx_locked_queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

enum class e_host_command : std::uint32_t
{
    start_listening = 0,
    shut_down = 1,
    send = 2,
    disconnect = 3,
    // The peer's auth ticket verified; the peer's handshake was admitted.
    verify = 4,
    admit = 5,
};

struct host_send_command
{
    e_host_command kind = e_host_command::start_listening;
    std::uint16_t peer_id = 0;
    vx_array<std::uint8_t> data;
    std::uint32_t sub_channel = 0;
    // Disconnect only: keep what is queued and close once it is acknowledged (or 3000 ms passed).
    bool after_pending_data = false;
};

[[nodiscard]] inline host_send_command make_host_command(e_host_command kind, std::uint16_t peer_id = 0)
{
    host_send_command command;
    command.kind = kind;
    command.peer_id = peer_id;
    return command;
}

enum class e_client_command : std::uint32_t
{
    connect = 0,
    send = 1,
    disconnect = 2,
};

struct client_send_command
{
    e_client_command kind = e_client_command::connect;
    std::uint64_t remote_id = 0;
    vx_array<std::uint8_t> data;
    std::uint32_t sub_channel = 0;
};

[[nodiscard]] inline client_send_command make_client_command(e_client_command kind,
                                                             std::uint64_t remote_id = 0)
{
    client_send_command command;
    command.kind = kind;
    command.remote_id = remote_id;
    return command;
}

enum class e_host_event : std::uint32_t
{
    connected = 0,
    disconnected = 1,
    message = 2,
    round_trip = 3,
    closed = 4,
};

struct host_transport_event
{
    e_host_event kind = e_host_event::connected;
    std::uint16_t peer_id = 0;
    std::uint64_t remote_id = 0;
    std::uint32_t value = 0;
    vx_array<std::uint8_t> data;
    std::uint32_t round_trip_ms = 0;
    // Event 0: the tokens of the new connection, which an auth ticket signs.
    std::uint64_t host_token = 0;
    std::uint64_t client_token = 0;
    // Event 0: where the connection comes from, as a console text.
    std::string address;
};

enum class e_client_event : std::uint32_t
{
    connected = 0,
    message = 1,
    disconnected = 2,
};

// Reasons of client event 2.
enum : std::uint32_t
{
    client_reason_closed = 0,
    client_reason_no_accept = 4,
    client_reason_timed_out = 5,
    client_reason_server_disconnected = 6,
};

struct client_transport_event
{
    e_client_event kind = e_client_event::connected;
    std::uint32_t reason = 0;
    vx_array<std::uint8_t> data;
    // Event 0: the server's id (from the accept's envelope) and the connection's tokens.
    std::uint64_t server_id = 0;
    std::uint64_t host_token = 0;
    std::uint64_t client_token = 0;
};

// Send commands (the host's or a client's), held by value behind one lock. The network thread
// takes them all at once by swapping lists, so both lists keep their blocks and a steady stream
// of commands allocates nothing beyond each command's own data.
template <typename Command>
class transport_command_queue
{
public:
    // A list that held more commands than this gives its block back once emptied.
    static constexpr std::size_t kept_commands = 4096;

    void push(Command command)
    {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(command));
        m_count.store(static_cast<std::uint32_t>(m_items.size() - m_head), std::memory_order_release);
    }

    // Moves the oldest command into `holder` (reusing its record when it has one); false when
    // none is queued.
    bool pop(vx_owned_ptr<Command>& holder)
    {
        // An empty queue is seen without the lock (a pass that finds no command takes none).
        if (m_count.load(std::memory_order_acquire) == 0)
        {
            return false;
        }
        const std::lock_guard lock(m_mutex);
        if (m_head == m_items.size())
        {
            return false;
        }
        Command& oldest = m_items[m_head++];
        m_count.store(static_cast<std::uint32_t>(m_items.size() - m_head), std::memory_order_release);
        if (holder)
        {
            *holder = std::move(oldest);
        }
        else
        {
            holder = vx_make_owned<Command>(std::move(oldest));
        }
        if (m_head == m_items.size())
        {
            clear(m_items);
            m_head = 0;
        }
        return true;
    }

    // Swaps every queued command, oldest first, into `taken`, which must be empty.
    void take_all(std::vector<Command>& taken)
    {
        if (m_count.load(std::memory_order_acquire) == 0)
        {
            return;
        }
        const std::lock_guard lock(m_mutex);
        m_count.store(0, std::memory_order_release);
        if (m_head != 0)
        {
            m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_head));
            m_head = 0;
        }
        m_items.swap(taken);
    }

    [[nodiscard]] std::uint32_t size() const { return m_count.load(std::memory_order_acquire); }

    // Empties a list of commands, giving its block back when it grew past kept_commands.
    static void clear(std::vector<Command>& items)
    {
        if (items.capacity() > kept_commands)
        {
            std::vector<Command>().swap(items);
        }
        else
        {
            items.clear();
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Command> m_items;
    std::size_t m_head = 0;
    // Commands queued, written under the lock and read without it.
    std::atomic<std::uint32_t> m_count{0};
};
using host_command_queue = transport_command_queue<host_send_command>;
using client_command_queue = transport_command_queue<client_send_command>;
using host_event_queue = vx_locked_queue<host_transport_event>;
using client_event_queue = vx_locked_queue<client_transport_event>;
