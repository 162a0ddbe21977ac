// Soak of the water effect sets: simulated hours of a busy sea, checking that what the sets
// hold stays flat. Per tick: 20 hose owners spraying 10 s and pausing 5 s (a new strip each
// time, dropped at the pause), 100 projectile splashes a second (each fed bubbles for 5 ticks,
// then dropped), and 10 hulls' wakes, trails and bubbles. No physics scene: the points fly on.
// Reports the bytes the sets hold at 1, 3 and 6 hours against the end of the first hour (goal:
// no growth), the largest seen, and the time per tick.

#include "effects_audio/effects/bubble_list.h"
#include "effects_audio/effects/c_water_effects.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/wake_particles.h"
#include "effects_audio/effects/wake_trail.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <vector>

namespace
{

constexpr std::uint64_t ticks_per_hour = 60ull * 60ull * 60ull;

template <typename T>
std::size_t ring_bytes(const vx_ring_array<T>& ring)
{
    return std::size_t{ring.capacity()} * sizeof(T);
}

struct hull
{
    wake_trail trail;
    wake_particle_set wake;
    bubble_list bubbles;
    std::vector<wake_source_point> contact;
    std::vector<wake_source_point> drag;
    std::vector<wake_source_point> impact;
};

struct splash_owner
{
    water_effect_handle effect;
    vx_vec3d position;
    std::uint32_t ticks_left = 0;
};

struct busy_sea
{
    busy_sea()
    {
        for (std::uint32_t h = 0; h < hulls.size(); ++h)
        {
            hull& x = hulls[h];
            wake_trail_size(x.trail, 500, 10.0f);
            for (int i = 0; i < 50; ++i)
            {
                wake_source_point p;
                p.position = {h * 50.0 + i * 0.2, 0.0, 0.0};
                p.velocity = {10.0f, 0.0f, 0.0f};
                p.direction = {0.0f, 1.0f, 0.3f};
                p.strength = 12.0f;
                x.contact.push_back(p);
                if (i % 3 == 0)
                    x.drag.push_back(p);
            }
        }
    }

    void tick(std::uint64_t t)
    {
        // Hoses: 600 ticks on, 300 off, each owner on its own phase.
        for (std::uint32_t o = 0; o < hoses.size(); ++o)
        {
            const std::uint64_t phase = (t + o * 45) % 900;
            if (phase < 600)
            {
                if (!hoses[o])
                    hoses[o] = particle_strip_set_add_strip(strips, 1);
                const double a = static_cast<double>(phase) * 0.05;
                particle_strip_extend(*hoses[o], {o * 20.0 + std::cos(a) * 2.0, 3.0, std::sin(a) * 2.0},
                                      {0.3f, 0.4f, 0.0f}, 1.0f, 0, 0xFFFFFFFFu);
            }
            else
            {
                hoses[o].reset();
            }
        }
        particle_strip_set_update(strips, nullptr, hits);
        hits.clear_keeping_storage();

        // 100 splashes a second: 5 of them every 3 ticks.
        if (t % 3 == 0)
        {
            for (int i = 0; i < 5; ++i)
            {
                const vx_vec3d at{static_cast<double>((t * 7 + i * 13) % 1000), 0.0,
                                  static_cast<double>(i * 30)};
                splashes.push_back({effects.spawn(nullptr, at, 3.0f), at, 5});
            }
        }
        for (splash_owner& s : splashes)
        {
            if (s.ticks_left == 0)
                continue;
            const vx_vec3d next = s.position + vx_vec3d{0.0, -1.0, 0.5};
            if (s.effect)
                s.effect->add_bubble_trail(s.position, next, 0.5f, 0.1f);
            s.position = next;
            if (--s.ticks_left == 0)
                s.effect.reset();
        }
        while (!splashes.empty() && splashes.front().ticks_left == 0)
            splashes.pop_front();
        effects.tick();

        // Hulls: the body task's wake steps and the body tick's bubbles.
        for (hull& h : hulls)
        {
            h.impact.clear();
            if (t % 40 == 0)
                h.impact.push_back(h.contact.front());
            wake_trail_tick_vehicle(h.trail, h.contact, {10.0f, 0.0f, 0.0f});
            wake_particles_tick_vehicle(h.wake, h.contact, h.drag, h.impact, {10.0f, 0.0f, 0.0f});
            bubble_list_add_box(h.bubbles, h.contact.front().position, {0.0f, 0.02f, 0.0f}, 2.0f,
                                {0.2f, 0.2f, 0.2f});
            bubble_list_tick(h.bubbles);
        }
    }

    [[nodiscard]] std::size_t bytes_held() const
    {
        std::size_t bytes = ring_bytes(strips.strips);
        for (const vx_shared_ptr<particle_strip>& s : strips.strips)
            bytes += sizeof(particle_strip) + ring_bytes(s->points);
        bytes += ring_bytes(effects.effects);
        for (const vx_shared_ptr<c_water_effect>& e : effects.effects)
            bytes += sizeof(c_water_effect) + ring_bytes(e->droplets) + ring_bytes(e->bubbles);
        for (const hull& h : hulls)
            bytes += std::size_t{h.trail.segments.size()} * sizeof(wake_trail_segment) +
                     ring_bytes(h.wake.particles) + ring_bytes(h.bubbles.bubbles);
        return bytes;
    }

    particle_strip_set strips;
    std::array<particle_strip_handle, 20> hoses;
    vx_ring_array<particle_strip_hit> hits;
    c_water_effects effects;
    std::deque<splash_owner> splashes;
    std::array<hull, 10> hulls;
};

void BM_WaterEffectSoak(benchmark::State& state)
{
    const auto hours = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state)
    {
        busy_sea sea;
        std::size_t first_hour = 0;
        std::size_t at_three = 0;
        std::size_t at_end = 0;
        std::size_t largest_first_hour = 0;
        std::size_t largest_later = 0;
        for (std::uint64_t t = 1; t <= hours * ticks_per_hour; ++t)
        {
            sea.tick(t);
            // Sampled once a period of the hoses (900 ticks) and at the marks.
            if (t % 900 == 0)
            {
                const std::size_t held = sea.bytes_held();
                (t <= ticks_per_hour ? largest_first_hour : largest_later) =
                    std::max(t <= ticks_per_hour ? largest_first_hour : largest_later, held);
                if (t == ticks_per_hour)
                    first_hour = held;
                if (t == 3 * ticks_per_hour)
                    at_three = held;
                if (t == hours * ticks_per_hour)
                    at_end = held;
            }
        }
        state.counters["bytes_hour_1"] = static_cast<double>(first_hour);
        state.counters["bytes_hour_3"] = static_cast<double>(at_three);
        state.counters["bytes_end"] = static_cast<double>(at_end);
        state.counters["largest_hour_1"] = static_cast<double>(largest_first_hour);
        state.counters["largest_after"] = static_cast<double>(largest_later);
        state.counters["strips"] = sea.strips.strips.size();
        state.counters["effects"] = sea.effects.effects.size();
        state.counters["us_per_tick"] =
            benchmark::Counter(static_cast<double>(hours * ticks_per_hour),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK(BM_WaterEffectSoak)->Arg(1)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
