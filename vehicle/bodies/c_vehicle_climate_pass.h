#pragma once
// c_vehicle_climate_pass: a body's compartment climate spread over ticks. Each call goes on where
// the last one stopped, in a fixed order (the compartments by index, then the body's refinery
// tanks in the dynamic list's order) and steps each once while the vehicle's tick budget lasts,
// at most one whole pass per call. A pass is one climate step of the body: its count is the clock
// the every-16th-step temperature sample follows. So a body whose pass needs several ticks runs
// its climate on a slower clock, and after the same number of passes holds exactly the state the
// whole step gives after as many ticks.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "vehicle/bodies/vehicle_tick_budget.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle_body;
class c_scene_vehicle_component_dynamic_base;
class c_vehicle_compartment;
class vehicle_world_layers;

// Units of climate work one vehicle may do in one tick: one for each compartment or tank stepped.
// Measured to keep a vehicle's climate well under its share of the tick.
inline constexpr std::uint32_t vehicle_climate_tick_budget = 8192;

// One climate step of compartment `index` at climate step `clock`: every 16th step (index + clock)
// its ambient target follows the world temperature at its centre (`body_world` is the physics
// transform, at the centre of mass); the blend steps, the contents approach it by 0.00001, and
// the oil converts.
void vehicle_compartment_climate_step(c_vehicle_compartment& compartment, std::uint32_t index,
                                      std::uint32_t clock, vehicle_world_layers* layers,
                                      const vx_mat4d& body_world, const vx_vec3& centre_of_mass);

// Whether the component is a tank whose contents convert with temperature (kinds 8 and 20).
[[nodiscard]] bool vehicle_climate_converts(c_scene_vehicle_component_dynamic_base& component);

class c_vehicle_climate_pass
{
public:
    // One share of the pass; true when a pass ended in this call.
    bool step(c_scene_vehicle_body& body, vehicle_world_layers* layers, vehicle_tick_budget& budget);
    // The next call starts a new pass (the clock is kept).
    void restart();

    // The next compartment, then (past the compartments) the next dynamic component.
    [[nodiscard]] std::uint32_t next_compartment() const { return m_next_compartment; }
    // Passes ended since the body was made: the climate clock.
    [[nodiscard]] std::uint64_t passes() const { return m_passes; }

private:
    // m_converting for the body's dynamic components of this revision and count.
    void find_converting(const c_scene_vehicle_body& body);

    std::uint32_t m_next_compartment = 0;
    std::uint32_t m_next_component = 0;
    std::uint64_t m_passes = 0;
    // The indices of the dynamic components the pass converts, ascending, found for the list of
    // m_converting_revision and m_converting_count.
    std::vector<std::uint32_t> m_converting;
    std::uint64_t m_converting_revision = ~std::uint64_t{0};
    std::uint32_t m_converting_count = ~std::uint32_t{0};
};
