#pragma once
// Records of a body's water step: the forces and effect points it gathers, the drag parameters,
// what the update thread hands over at prepare, the services the step calls, and the snapshot
// the water-level query reads.

#include "effects_audio/effects/wake_particles.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_fluid_contents.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <cstdint>
#include <vector>

class c_vehicle_compartment;
class vx_physics_scene_object;

// One force of the tick: r is the point of application relative to the centre of mass (world
// axes, metres), f the force (world axes).
struct water_force_record
{
    vx_vec3d r;
    vx_vec3d f;
};

// A point where the hull meets the sea, for the spray and wake effects: x and z of the face, y
// the sea height there; the face's velocity; a direction and a strength.
using water_effect_point = wake_source_point;

// Drag of the hull faces in air and water.
struct hull_drag_parameters
{
    static constexpr float air_pressure_linear = 0.05f;
    static constexpr float air_pressure_quadratic = 0.1f;
    static constexpr float air_pressure_exponent = 0.6f;
    static constexpr float air_suction_linear = 0.025f;
    static constexpr float air_suction_quadratic = 0.05f;
    static constexpr float air_suction_exponent = 0.4f;
    static constexpr float air_density = 1.225f;
    static constexpr float air_friction_factor = 0.2f;
    static constexpr float water_pressure_linear = 15.0f;
    static constexpr float water_pressure_quadratic = 17.0f;
    static constexpr float water_pressure_exponent = 2.5f;
    static constexpr float water_suction_linear = 12.0f;
    static constexpr float water_suction_quadratic = 5.0f;
    static constexpr float water_suction_exponent = 0.3f;
    static constexpr float water_density = 1000.0f;
    static constexpr float air_threshold_speed = 15.0f;
    static constexpr float air_threshold_speed_squared = 225.0f;
    static constexpr float air_fast_speed = 50.0f;
    static constexpr float air_fast_factor = 8.0f;

    // 1 + 4 x clamp((mass - 2000) / 23000, 0, 1): skin friction in water.
    float mass_factor = 1.0f;
};

// clamp((mass - 2000) / 23000, 0, 1); 0 for a non-finite mass.
[[nodiscard]] float hull_mass_share(float mass);
// The buoyancy divisor L, 10 to 20.
[[nodiscard]] inline float hull_buoyancy_divisor(float mass)
{
    return 10.0f + 10.0f * hull_mass_share(mass);
}

// Walk depth limits for a body whose largest local extent is `extent`: volume walk, surface walk
// and the surface walk's whole-node depth.
struct hull_depth_limits
{
    std::int32_t volume = 10;
    std::int32_t surface = 10;
    std::int32_t whole_node = 7;
};
[[nodiscard]] hull_depth_limits hull_depth_limits_for(double extent);

// The world oil map. Both calls take the map's own mutex.
class vehicle_oil_map
{
public:
    virtual ~vehicle_oil_map() = default;
    [[nodiscard]] virtual float get_at(const vx_vec3d& position) = 0;
    // A negative amount removes oil.
    virtual void add_at(const vx_vec3d& position, float amount, std::int32_t vehicle_id) = 0;
};

// The world layers as the water step uses them; called on the update thread only (the
// temperature reads the weather and the fire effects).
class vehicle_water_layers
{
public:
    virtual ~vehicle_water_layers() = default;
    [[nodiscard]] virtual float temperature_at(const vx_vec3d& position) = 0;
    virtual void add_contamination(const vx_vec3d& position, float amount) = 0;
};

// What the update thread hands to prepare_tick.
struct compartment_water_prepare
{
    // Null: a still sea at 0.
    const vehicle_ocean* ocean = nullptr;
    // Null: no temperatures this tick.
    vehicle_water_layers* layers = nullptr;
    bool inside_host = false;
    float host_water_level = 0.0f;
    vx_vec3 wind;
    vx_physics_scene_object* physics_object = nullptr;
    vx_aabbd local_bounds;
    vx_mat4d world_transform;
    vx_vec3 mass_centre_offset;
    bool is_static = false;
    bool is_authority = true;
    std::uint32_t tick_count = 0;
};

// An opening as prepare resolved it for the worker.
struct prepared_opening
{
    c_vehicle_compartment* side_a = nullptr;
    c_vehicle_compartment* side_b = nullptr;
    // The world corners' height range and centre.
    float bottom = 0.0f;
    float top = 0.0f;
    vx_vec3d centre;
    // Volume units per tick.
    float rate = 0.0f;
    // The opening (and its partner) lets water through.
    bool passes = false;
    // A temperature was sampled for this tick.
    bool temperature_due = false;
    float temperature = 0.0f;
};

struct contamination_point
{
    vx_vec3d position;
    float amount = 0.0f;
};

struct compartment_level_snapshot
{
    float bottom_height = 0.0f;
    float top_height = 0.0f;
    float fill = 0.0f;
    // The compartment's volume (capacity) and what it holds.
    float capacity = 0.0f;
    c_fluid_contents contents;
};

// What the water-level query reads, taken on the update thread while no task is in flight.
struct compartment_water_snapshot
{
    vx_mat4d tick_transform;
    vx_mat4d tick_inverse_transform;
    vx_vec3d root_centre;
    float root_radius = 0.0f;
    // Kept between ticks: taking the snapshot refills it without allocating.
    std::vector<compartment_level_snapshot> compartments;
};

// Empties a list of plain records (an emptied ring array gives its block back).
template <typename T>
void water_list_empty(vx_ring_array<T>& list)
{
    while (!list.empty())
    {
        list.pop_back();
    }
}

// Empties a list of plain records and keeps its storage for the next tick.
template <typename T>
void water_list_empty(std::vector<T>& list)
{
    list.clear();
}

struct water_level_result
{
    bool found = false;
    float level = 0.0f;
    std::uint32_t compartment_index = 0;
};
