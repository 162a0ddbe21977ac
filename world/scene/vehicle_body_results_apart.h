#pragma once
// vehicle_body_results_apart: the bodies' water results (damping, force and torque commands) of
// the vehicles the tick's finish goes through, made side by side on the tick pool. A vehicle goes
// apart when it is awake, every body's water task was taken at its tick (none still in flight,
// whose finish writes the world's water layers) and its command record is empty; its commands go
// to that record and its log lines to its world record, and both reach the world at its turn of
// the finish. The others apply their results at their turns, as before. Each vehicle writes only
// its own bodies' compartment sets and physics objects.

#include <cstdint>
#include <vector>

class c_scene_vehicle;
class vx_physics_scene;

class vehicle_body_results_apart
{
public:
    // False: every vehicle applies its results at its turn (for comparisons).
    bool spread = true;

    // A pass over `count` vehicles; none apart yet.
    void begin(std::uint32_t count);
    // On any thread, for each index of the pass at most once: vehicle i's results into its
    // records when it may go apart.
    void apply(std::uint32_t i, c_scene_vehicle& vehicle, vx_physics_scene& physics, bool authority);
    // At vehicle i's turn: when its results were made apart, hands its records on and answers
    // true; otherwise false, and the caller applies them.
    bool hand_on(std::uint32_t i, c_scene_vehicle& vehicle, vx_physics_scene& physics);
    // Of the pass, the vehicles whose results were made apart (counted at their hand-on).
    [[nodiscard]] std::uint32_t handed_on() const { return m_handed_on; }

private:
    [[nodiscard]] static bool may_go_apart(const c_scene_vehicle& vehicle);

    std::vector<std::uint8_t> m_apart;
    std::uint32_t m_handed_on = 0;
};
