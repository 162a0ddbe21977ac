#pragma once
// c_water_effects: the splashes of the scene. Something entering the sea spawns an effect
// (droplets thrown up) and keeps adding bubbles through its handle while it moves under water;
// letting go of the handle finishes the effect, which goes once its particles are gone.
// Everything here runs on the thread that ticks the scene.

#include "effects_audio/effects/bubble_list.h"
#include "effects_audio/effects/effect_quad_geometry.h"
#include "effects_audio/effects/wake_particles.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

class c_resource_manager_deferred;

class c_water_effect
{
public:
    static constexpr std::uint32_t droplet_limit = 128;
    static constexpr std::uint32_t bubble_limit = 1024;

    // min(2 x amount (at most 10), the room left) bubbles within `spread` of the position.
    void add_bubbles(const vx_vec3d& position, float amount, float spread);
    // Bubbles along the segment: max(5 L, 5 L rate) x 2 of them for a length L, within the room.
    void add_bubble_trail(const vx_vec3d& from, const vx_vec3d& to, float rate, float spread);
    // The frame's droplet and bubble quads.
    void build_vertices(c_resource_manager_deferred* manager, const vx_vec3& up, const vx_vec3& right,
                        std::uint32_t colour);

    vx_ring_array<wake_particle> droplets;
    vx_ring_array<water_bubble> bubbles;
    effect_quad_geometry droplet_geometry;
    effect_quad_geometry bubble_geometry;
    vx_vec3d box_min;
    vx_vec3d box_max;
    std::uint8_t finished = 0;
};

// An owner's hold on one effect. Resetting or destroying the handle finishes the effect; the
// handle is moved, never copied.
class water_effect_handle
{
public:
    water_effect_handle() = default;
    explicit water_effect_handle(vx_shared_ptr<c_water_effect> effect) : m_effect(std::move(effect)) {}
    ~water_effect_handle() { reset(); }
    water_effect_handle(const water_effect_handle&) = delete;
    water_effect_handle& operator=(const water_effect_handle&) = delete;
    water_effect_handle(water_effect_handle&& other) noexcept = default;
    water_effect_handle& operator=(water_effect_handle&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_effect = std::move(other.m_effect);
        }
        return *this;
    }

    // Finishes the effect and lets go of it.
    void reset();
    [[nodiscard]] c_water_effect* get() const { return m_effect.get(); }
    c_water_effect* operator->() const { return m_effect.get(); }
    c_water_effect& operator*() const { return *m_effect; }
    explicit operator bool() const { return m_effect.get() != nullptr; }

private:
    vx_shared_ptr<c_water_effect> m_effect;
};

class c_water_effects
{
public:
    // Live effects; a spawn beyond them gives an empty handle and one rate-limited line.
    static constexpr std::uint32_t effect_limit = 2048;
    // Finished effects kept for the next spawns, so splashes in steady state allocate nothing.
    static constexpr std::uint32_t spare_limit = 64;

    c_water_effects() = default;
    ~c_water_effects() { destroy(); }
    c_water_effects(const c_water_effects&) = delete;
    c_water_effects& operator=(const c_water_effects&) = delete;

    // A new effect at the point with its droplets (size: 20 per unit, at most 128) and, with a
    // manager, its two geometries. Empty for a point that is not finite or a full list.
    water_effect_handle spawn(c_resource_manager_deferred* manager, const vx_vec3d& point, float size);
    // One tick of every effect; finished effects without particles go.
    void tick();
    // Makes `count` spares (at most `spare_limit`) at world start, each with room for the most
    // droplets and bubbles an effect holds, and room in the lists for them, so that splashes in a
    // running world take nothing from the heap (about 3 MB for all spares).
    void keep_spares(std::uint32_t count);
    // Every effect goes (its owner's handle keeps only the memory).
    void destroy();

    vx_ring_array<vx_shared_ptr<c_water_effect>> effects;
    // Gone effects no handle holds any more, their particle lists emptied with their storage kept.
    vx_ring_array<vx_shared_ptr<c_water_effect>> spare;
    float half_extent = 1.0f;
    // Spawns refused because the list was full.
    std::uint64_t dropped = 0;
};
