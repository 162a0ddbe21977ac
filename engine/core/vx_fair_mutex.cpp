#include "engine/core/vx_fair_mutex.h"

#include <utility>

vx_fair_mutex::guard& vx_fair_mutex::guard::operator=(guard&& other) noexcept
{
    if (this != &other)
    {
        unlock();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void vx_fair_mutex::guard::unlock()
{
    if (m_mutex != nullptr)
    {
        std::exchange(m_mutex, nullptr)->release();
    }
}

vx_fair_mutex::guard vx_fair_mutex::lock()
{
    std::unique_lock inner(m_mutex);
    const std::uint32_t ticket = m_next_ticket++;
    m_served.wait(inner, [&] { return m_now_serving == ticket; });
    return guard(this);
}

std::uint32_t vx_fair_mutex::queue_length() const
{
    std::lock_guard inner(m_mutex);
    return m_next_ticket - m_now_serving;
}

void vx_fair_mutex::release()
{
    // Notified under the inner mutex: the next holder may destroy this object as soon
    // as the inner mutex is free.
    std::lock_guard inner(m_mutex);
    ++m_now_serving;
    m_served.notify_all();
}
