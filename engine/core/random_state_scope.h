#pragma once
// random_state_scope: work that keeps a generator state of its own (an effect's, say) draws from
// it through the calling thread's generator, which gets its own state and count of draws back
// when the scope ends, so whatever thread runs the work keeps its sequence.

#include "engine/core/random.h"

#include <cstdint>

class random_state_scope
{
public:
    explicit random_state_scope(std::uint32_t& state)
        : m_state(state), m_thread_state(random_state()), m_thread_draws(random_draws())
    {
        random_seed(state);
    }
    ~random_state_scope()
    {
        m_state = random_state();
        random_restore(m_thread_state, m_thread_draws);
    }
    random_state_scope(const random_state_scope&) = delete;
    random_state_scope& operator=(const random_state_scope&) = delete;

private:
    std::uint32_t& m_state;
    std::uint32_t m_thread_state;
    std::uint64_t m_thread_draws;
};
