#pragma once
// The collector's effect sections: projectiles and tracers, meteors, water and under-water
// particles, timed lights, exhaust flames, smoke objects, flare plumes with their lights, weather
// particles and splashes, explosions, volcanoes, tornadoes and the particle systems with their
// lights. Each section reads the scene and adds to the context's queue; the particle vertex
// builders run here once per frame, never with a frozen view.

#include "engine/core/math/vx_vec_types.h"
#include "render/collector/render_collect_context.h"

#include <cstdint>

class c_particle_effect_fire;
class c_particle_effect_flare;
struct flare_record;

// An omni light as the effect sections hand it to the queue.
struct effect_light
{
    vx_vec3d position;
    vx_vec3d position_prev;
    vx_vec3 colour;
    float radius = 0.0f;
    bool flare = false;
};

// A fire's light: intensity clamp(intensity, 0, 1) x freshness, 10 m per unit; none at 0. The
// light stands at the burning body's point while its flag is set.
[[nodiscard]] bool fire_effect_light(const c_particle_effect_fire& fire, float gain, effect_light& out);
// A burning flare's light (records in state 2 or 3 whose holder feeds an effect): the smoothed
// light colour x gain x intensity, the light radius x intensity, a flare unless it smokes. An
// infrared flare without night vision gives a dim light of a tenth, never a flare.
[[nodiscard]] bool flare_effect_light(const flare_record& record, float gain, bool night_vision,
                                      effect_light& out);
// How much wider and longer a tracer is drawn at the distance: ln(d x 0.002 + 1) + 1.
[[nodiscard]] float tracer_distance_scale(double distance);
// Width of a kind's tracer; false for a kind outside the table.
[[nodiscard]] bool tracer_width(std::int32_t kind, float& width);
// A meteor's glow: (1 - its height between 1000 and 10000 m) x (n + 1) x 10 with the flicker n.
[[nodiscard]] float meteor_brightness(double height, std::int32_t ticks);
// A smoke puff's colour: (255, 180, 180) in its first tenth, then start blended to end by age.
[[nodiscard]] render_rgba8 smoke_puff_colour(float age, float lifetime, std::uint32_t start,
                                             std::uint32_t end);

void collect_projectiles(render_collect_context& ctx);
void collect_meteors(render_collect_context& ctx);
// Water effects, the under-water field, timed lights and exhaust flames.
void collect_water_and_lights(render_collect_context& ctx);
void collect_smoke_objects(render_collect_context& ctx);
void collect_smoke_sources(render_collect_context& ctx);
void collect_weather(render_collect_context& ctx);
// Explosions, volcanoes and tornadoes.
void collect_explosions(render_collect_context& ctx);
void collect_particle_systems(render_collect_context& ctx);
