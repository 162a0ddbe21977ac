#pragma once
// vehicle_tick_budget: what a vehicle's per-compartment and per-cell steps may still do in one
// tick, in units of work (one compartment, one cell, one map begun).

#include <cstdint>

class vehicle_tick_budget
{
public:
    explicit vehicle_tick_budget(std::uint32_t units) : m_left(units) {}
    [[nodiscard]] bool has_left() const { return m_left > 0; }
    [[nodiscard]] std::uint32_t left() const { return m_left; }
    void spend(std::uint32_t units) { m_left = units >= m_left ? 0 : m_left - units; }

private:
    std::uint32_t m_left;
};
