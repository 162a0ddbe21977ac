#pragma once
// particle_strip_set: the jets of hoses, water cannons, water outlets and oil spills. A strip is
// a chain of points released one after another from a moving nozzle; each flies under gravity,
// is ray-cast against the physics world, fades, and leaves the strip from the front. Points that
// hit a vehicle body are reported so that the body's fires there go out; points near a burning
// world fire douse it.
//
// Owners hold their strips by particle_strip_handle; resetting or destroying the handle
// finishes the strip, whose last point then flies off, so every strip ends within 301 ticks.
// Everything here runs on the thread that ticks the scene, while no physics step runs.

#include "effects_audio/effects/effect_quad_geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

class c_resource_manager_deferred;
class vx_physics_scene;

enum e_particle_strip_point_state : std::int32_t
{
    particle_strip_point_attached = 0,
    particle_strip_point_flying = 1,
    particle_strip_point_hit = 2,
};

struct particle_strip_point
{
    vx_vec3d position;
    // Metres per tick.
    vx_vec3 velocity;
    std::int32_t state = particle_strip_point_attached;
    // Ticks left; 300 when set by the owner.
    std::int32_t life = 0;
    float attribute_a = 0.0f;
    float attribute_b = 0.0f;
    // Written by the builder: (life / 300)^2.
    float fade = 0.0f;
    std::uint8_t doused = 0;
    float size = 0.0f;
    std::uint8_t own_colour = 0;
    std::uint32_t colour = 0;
};

struct particle_strip
{
    // A strip holds at most this many points (one a tick lives 300 ticks).
    static constexpr std::uint32_t point_limit = 301;

    vx_ring_array<particle_strip_point> points;
    std::uint8_t finished = 0;
    // Flying points are ray-cast against the physics world.
    std::uint8_t collides = 1;
    // Holds every point of the strip (grown by extend, remade by the update).
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
};

// An owner's hold on one strip; moved, never copied. Resetting or destroying it finishes the
// strip.
class particle_strip_handle
{
public:
    particle_strip_handle() = default;
    explicit particle_strip_handle(vx_shared_ptr<particle_strip> strip) : m_strip(std::move(strip)) {}
    ~particle_strip_handle() { reset(); }
    particle_strip_handle(const particle_strip_handle&) = delete;
    particle_strip_handle& operator=(const particle_strip_handle&) = delete;
    particle_strip_handle(particle_strip_handle&& other) noexcept = default;
    particle_strip_handle& operator=(particle_strip_handle&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_strip = std::move(other.m_strip);
        }
        return *this;
    }

    // Finishes the strip and lets go of it.
    void reset();
    [[nodiscard]] particle_strip* get() const { return m_strip.get(); }
    particle_strip* operator->() const { return m_strip.get(); }
    particle_strip& operator*() const { return *m_strip; }
    explicit operator bool() const { return m_strip.get() != nullptr; }

private:
    vx_shared_ptr<particle_strip> m_strip;
};

// A point that hit a vehicle body: the body's vehicle id and index and the hit point.
struct particle_strip_hit
{
    std::int32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    vx_vec3d point;
};

// The start of the record a vehicle body's physics object carries as its user data (every
// owner record of the world starts with its kind; a body's kind is 1).
struct particle_strip_body_record
{
    static constexpr std::int32_t kind_vehicle_body = 1;

    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // A component's own object names it; unused here.
    const void* component = nullptr;
};

struct particle_strip_set
{
    // Strips one set holds; a further one is refused with one rate-limited line.
    static constexpr std::uint32_t strip_limit = 1024;
    static constexpr std::uint32_t quad_limit = 1024;

    particle_strip_set();
    ~particle_strip_set() = default;
    particle_strip_set(const particle_strip_set&) = delete;
    particle_strip_set& operator=(const particle_strip_set&) = delete;

    vx_ring_array<vx_shared_ptr<particle_strip>> strips;
    float margin = 1.0f;
    effect_quad_geometry geometry;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    // Strips refused because the set was full.
    std::uint64_t dropped = 0;
};

// A new empty strip in the set, held by the returned handle; empty when the set is full.
particle_strip_handle particle_strip_set_add_strip(particle_strip_set& set, std::uint8_t collides);
// One nozzle step: the newest point follows the nozzle until it is more than 3 m from the one
// before, then flies and the next call appends a new one. Nothing for a finished strip or a
// position, velocity or size that is not finite.
void particle_strip_extend(particle_strip& strip, const vx_vec3d& position, const vx_vec3& velocity,
                           float size, std::uint8_t own_colour, std::uint32_t colour);
// One tick: empty finished strips go, points move, are ray-cast (null physics: none) and fade;
// hits on vehicle bodies are appended to `hits`.
void particle_strip_set_update(particle_strip_set& set, vx_physics_scene* physics,
                               vx_ring_array<particle_strip_hit>& hits);
// Every fresh point within reach of the fire lowers its magnitude by 0.06 / size and sets the
// heat to 0; the position is appended to `doused` when a point brings the magnitude to 0. A size
// that is not a positive finite number counts as 1. Strips whose bounds miss the reach are
// skipped.
void particle_strip_set_douse_fire(particle_strip_set& set, const vx_vec3d& position, float& magnitude,
                                   float& heat, float size, vx_ring_array<vx_vec3d>& doused);
[[nodiscard]] std::uint32_t particle_strip_set_point_count(const particle_strip_set& set);
// The frame's billboards: four per segment, at most 1024 quads (a segment that would pass them
// is not drawn).
void particle_strip_set_build_vertices(particle_strip_set& set, c_resource_manager_deferred* manager,
                                       const vx_vec3& up, const vx_vec3& right, std::uint32_t colour,
                                       float size_factor);
