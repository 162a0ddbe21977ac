#pragma once
// What the motion-state broadcasts read of the world: the loaded vehicles with their bodies, the
// dynamic objects and the animals with their motion records. The vehicle container and the
// object registry implement it; tests use a fixture.

#include "engine/core/math/vx_mat_types.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/objects/motion_record.h"

#include <cstdint>

class vx_worker_pool;

inline constexpr std::int32_t vehicle_entry_ready = 5;

class c_logic_vehicle
{
public:
    [[nodiscard]] virtual std::uint32_t vehicle_id() const = 0;
    // The container entry's state; only 5 (ready) is broadcast.
    [[nodiscard]] virtual std::int32_t state() const = 0;
    [[nodiscard]] virtual std::uint32_t body_count() const = 0;
    [[nodiscard]] virtual c_scene_vehicle_body& body(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::uint32_t main_body_index() const = 0;
    // The world transform of the body's physics object after the step.
    [[nodiscard]] virtual vx_mat4d body_physics_transform(std::uint32_t index) const = 0;
    // Cache hints for a vehicle the broadcast reaches `distance` vehicles from now (1 to
    // prefetch_distance): the nearer, the deeper the data fetched. Only prefetches; none by default.
    static constexpr std::uint32_t prefetch_distance = 4;
    virtual void prefetch(std::uint32_t distance) const { (void)distance; }

protected:
    ~c_logic_vehicle() = default;
};

// A dynamic object's or an animal's motion record, with the radius its distance is reduced by
// (0 for an object that is not a creature).
struct logic_motion_source
{
    std::uint32_t id = 0;
    motion_record* record = nullptr;
    float radius = 0.0f;
};

class c_logic_motion_view
{
public:
    [[nodiscard]] virtual std::uint32_t vehicle_count() = 0;
    [[nodiscard]] virtual c_logic_vehicle& vehicle_at(std::uint32_t index) = 0;
    // The current transform of a body of any registered vehicle (the registry's lookup).
    [[nodiscard]] virtual bool find_body_transform(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                   vx_mat4d& transform) = 0;
    // Objects with a motion record: types 59 and 72 and objects with a dynamic body.
    [[nodiscard]] virtual std::uint32_t dynamic_count() = 0;
    [[nodiscard]] virtual logic_motion_source dynamic_at(std::uint32_t index) = 0;
    [[nodiscard]] virtual std::uint32_t animal_count() = 0;
    [[nodiscard]] virtual logic_motion_source animal_at(std::uint32_t index) = 0;
    // Threads free for the broadcasts to share their vehicles over (the physics threads between
    // steps), or null.
    [[nodiscard]] virtual vx_worker_pool* idle_pool() { return nullptr; }

protected:
    ~c_logic_motion_view() = default;
};
