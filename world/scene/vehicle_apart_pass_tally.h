#pragma once
// vehicle_apart_pass_tally: the turn-by-turn hand-on of a pass that ran vehicles side by side.
// At each vehicle's turn its kept physics commands and world writes reach the world, the thread's
// random numbers skip what it drew, and the tally notes what could make the pass differ from the
// one-after-the-other order: an order-dependent call, the oil map touched by more than one
// vehicle, or random numbers drawn by a vehicle apart after the pass's first numbers were gone.

#include <cstdint>

class c_scene_vehicle;
class vx_physics_scene;

class vehicle_apart_pass_tally
{
public:
    // The thread's random state when the vehicles apart started.
    explicit vehicle_apart_pass_tally(std::uint32_t random_start) : m_random_start(random_start) {}

    // `apart`: the vehicle ran side by side from the pass's start; otherwise at its turn.
    void hand_on(c_scene_vehicle& vehicle, bool apart, vx_physics_scene* physics);
    [[nodiscard]] bool met_order_dependence() const
    {
        return m_order_dependent || (m_oil_written && m_oil_users > 1);
    }

private:
    std::uint32_t m_random_start;
    bool m_order_dependent = false;
    bool m_oil_written = false;
    std::uint32_t m_oil_users = 0;
    std::uint64_t m_drawn = 0;
};
