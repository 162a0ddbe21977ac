#pragma once
// vx_locked_queue<T, Mutex>: a first-in-first-out queue of owned heap records between
// two threads, one pushing and one popping. The records wait in a vx_ring_array of
// owned pointers behind one lock, so the ring's block rules apply unchanged:
// - a push into a full ring grows it to max(2 * capacity, 32) slots;
// - a pop that empties the ring frees its block; otherwise, when fewer than
//   capacity / 2 records are left and the capacity is above 32, the ring is halved.
//
// Mutex is a lockable type (std::mutex) or a lock that hands out guards through
// `guard lock()` (vx_fair_mutex). The lock is held only for the ring operation; records
// are deleted outside it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <mutex>
#include <utility>

template <typename T, typename Mutex = std::mutex>
class vx_locked_queue
{
public:
    vx_locked_queue() = default;
    vx_locked_queue(const vx_locked_queue&) = delete;
    vx_locked_queue& operator=(const vx_locked_queue&) = delete;
    // Records still queued are deleted with the queue.
    ~vx_locked_queue() = default;

    // Appends the record at the back; the queue owns it from now on. A null record is
    // not queued.
    void push(vx_owned_ptr<T> record)
    {
        if (!record)
        {
            return;
        }
        auto lock = acquire();
        m_items.push_back(std::move(record));
    }

    // Moves the oldest record into `holder` and gives true; the record the holder held
    // before is deleted. An empty queue gives false and leaves the holder alone.
    [[nodiscard]] bool pop(vx_owned_ptr<T>& holder)
    {
        vx_owned_ptr<T> taken;
        {
            auto lock = acquire();
            if (m_items.empty())
            {
                return false;
            }
            taken = m_items.pop_front();
        }
        holder = std::move(taken);
        return true;
    }

    // Runs visit(ring) on the queued records under the lock and gives its result: for the owner
    // of a queue that walks or fills it in place (a message writing or reading its list).
    template <typename Visit>
    decltype(auto) visit_items(Visit&& visit)
    {
        auto lock = acquire();
        return visit(m_items);
    }

    // Snapshot values under the lock, for tests and statistics.
    [[nodiscard]] std::uint32_t size() const
    {
        auto lock = acquire();
        return m_items.size();
    }
    [[nodiscard]] std::uint32_t capacity() const
    {
        auto lock = acquire();
        return m_items.capacity();
    }

private:
    [[nodiscard]] auto acquire() const
    {
        if constexpr (requires(Mutex & m) {
                          typename Mutex::guard;
                          m.lock();
                      })
        {
            return m_mutex.lock();
        }
        else
        {
            return std::unique_lock<Mutex>(m_mutex);
        }
    }

    vx_ring_array<vx_owned_ptr<T>> m_items;
    mutable Mutex m_mutex;
};
