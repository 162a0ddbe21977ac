#pragma once
// vx_locked_log_output: another sink's writes one at a time, for work spread over threads that
// logs into a sink written by one thread otherwise.

#include "engine/core/vx_log_output.h"

#include <mutex>

class vx_locked_log_output final : public vx_log_output
{
public:
    explicit vx_locked_log_output(vx_log_output& target) : m_target(target) {}

    void write(const char* text) override
    {
        const std::lock_guard lock(m_mutex);
        m_target.write(text);
    }
    [[nodiscard]] const char* name() const override { return m_target.name(); }

private:
    vx_log_output& m_target;
    std::mutex m_mutex;
};
