#pragma once
// vx_locked_log_output: another sink's writes one at a time, for work spread over threads that
// logs into a sink written by one thread otherwise. Without a sink it drops what it is given.

#include "engine/core/vx_log_output.h"

#include <mutex>

class vx_locked_log_output final : public vx_log_output
{
public:
    vx_locked_log_output() = default;
    explicit vx_locked_log_output(vx_log_output& target) : m_target(&target) {}

    // Writes go to `target` from now on.
    void set_target(vx_log_output& target)
    {
        const std::lock_guard lock(m_mutex);
        m_target = &target;
    }
    void write(const char* text) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_target != nullptr)
            m_target->write(text);
    }
    [[nodiscard]] const char* name() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_target != nullptr ? m_target->name() : "locked";
    }

private:
    vx_log_output* m_target = nullptr;
    mutable std::mutex m_mutex;
};
