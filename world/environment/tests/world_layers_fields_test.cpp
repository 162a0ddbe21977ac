// The temperature, radiation and point-source fields of the world layers over a fixed sea and
// weather: one table of what each input adds, and one of inputs that are not finite.
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_tree_manager_base.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_climate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

// Checks what the layers answer for temperature, radiation and point-source strength at a point,
// given a sea, air and water that hold still. Each table row sets up a fresh world through
// field_world, reads it, and compares with a number worked out by hand. The first table covers
// ordinary inputs one at a time; the second feeds in NaN, infinity and huge values and reads all
// three fields, so a bad input in one cannot leak into another. No test ticks the layers, which
// lets records added through a dropped handle stay in effect.
constexpr float field_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float field_inf = std::numeric_limits<float>::infinity();
constexpr double field_nan_d = std::numeric_limits<double>::quiet_NaN();

// The same answer everywhere, so that a change between two points can come only from the layers.
// The tests set the public values directly.
class field_climate final : public world_climate
{
public:
    float ocean_height_at(const vx_vec3d&) const override { return sea; }
    // Leaves the sample as the caller made it.
    void weather_at(const vx_vec3d&, weather_sample&) const override {}
    float air_temperature_at(const vx_vec3d&, bool) const override { return air; }
    float water_temperature_at(const vx_vec3d&) const override { return water; }

    float sea = 0.0f;
    float air = 20.0f;
    float water = 10.0f;
};

// Stands in for the forest: one exposure for every point, passed on unchecked so that NaN and 7
// reach the layers.
class field_fire final : public c_tree_manager_base
{
public:
    float fire_exposure_at(const vx_vec3d&) const override { return exposure; }
    float exposure = 0.0f;
};

// One world per case. The particles are declared before the layers because the layers are given a
// pointer to them; members are destroyed in reverse order, so the pointer stays valid for as long
// as the layers exist.
struct field_world
{
    c_particle_manager particles;
    c_world_layers layers;
    field_climate climate;
    field_fire trees;
    // Only its address matters, as the identity of a radiation source's owner.
    int owner = 0;

    float temperature(const vx_vec3d& at)
    {
        // Everything that can warm a point goes in here: the climate, the flares in the particle
        // manager and the forest fire, besides the layers' own sources and fire nodes.
        return layers.temperature_at(at, climate, &particles, &trees, false);
    }
    // The handle ends with this function and the layers' list alone keeps the source, which holds
    // only until a tick. A test that ticks would have to keep the handle.
    void heat(const vx_vec3d& at, float radius, float intensity, float falloff)
    {
        vx_shared_ptr<world_heat_source> source = layers.add_heat_source();
        source->position = at;
        source->radius = radius;
        source->intensity = intensity;
        // The record has no separate falloff field: this one value sets both the degrees added and
        // whether there is a fade.
        source->temperature = falloff;
    }
    // As with heat, the node lives on in the list only while nothing ticks.
    void fire(const vx_vec3d& at, float radius, float intensity)
    {
        vx_shared_ptr<world_fire_node> node = layers.add_fire(radius);
        node->position = at;
        node->intensity = intensity;
    }
};

TEST(WorldLayersFields, EachInputAddsWhatItShould)
{
    struct field_case
    {
        const char* name;
        std::function<void(field_world&)> setup;
        std::function<float(field_world&)> read;
        float expected;
    };
    // 5 m above the sea, so the water has no part unless a case goes down. The lambdas capture it
    // by reference, so it has to outlive the table.
    const vx_vec3d o{100.0, 5.0, 100.0};
    const field_case cases[] = {
        {"above the sea: the air", [](field_world&) {}, [&](field_world& w) { return w.temperature(o); },
         20.0f},
        {"24 m down: the water", [](field_world&) {},
         [&](field_world& w) {
             // The depths in the names count from 0.25 m above the sea: -23.75 is 24 m down, where
             // the water counts in full.
             return w.temperature({o.x, -23.75, o.z});
         },
         10.0f},
        {"deeper still", [](field_world&) {},
         [&](field_world& w) {
             // The mix stops at pure water. Carried on in a straight line, 80.25 / 24 of the 10
             // degree difference would give about -13.
             return w.temperature({o.x, -80.0, o.z});
         },
         10.0f},
        {"12 m down: halfway", [](field_world&) {},
         [&](field_world& w) {
             // 11.75 + 0.25 = 12 m, half of 24, so 20 and 10 mix to 15.
             return w.temperature({o.x, -11.75, o.z});
         },
         15.0f},
        {"power 0 adds nothing", [&](field_world& w) { w.heat(o, 2.0f, 0.0f, 40.0f); },
         [&](field_world& w) { return w.temperature(o); }, 20.0f},
        {"inside a heat source", [&](field_world& w) { w.heat(o, 2.0f, 1.0f, 40.0f); },
         [&](field_world& w) { return w.temperature(o); }, 60.0f},
        {"2.5 m beyond its 5 m falloff", [&](field_world& w) { w.heat(o, 2.0f, 1.0f, 40.0f); },
         [&](field_world& w) {
             // 4.5 m less the radius of 2 leaves 2.5 m of a 5 m fade: half of 40 on top of the
             // air's 20.
             return w.temperature(o + vx_vec3d{4.5, 0.0, 0.0});
         },
         40.0f},
        {"the strongest source, not the sum",
         [&](field_world& w)
         {
             // The terms are 40 and 20. The larger gives 20 + 40 = 60, a sum would give 80.
             w.heat(o, 2.0f, 1.0f, 40.0f);
             w.heat(o, 2.0f, 0.5f, 40.0f);
         },
         [&](field_world& w) { return w.temperature(o); }, 60.0f},
        {"a burning flare",
         [&](field_world& w)
         {
             // The flare does not go through the layers' source list; it is found through the
             // particle manager. At 2.5 m it adds 20 degrees.
             auto* flare = new c_particle_effect_flare;
             flare->active = true;
             flare->intensity = 1.0f;
             flare->position = o + vx_vec3d{2.5, 0.0, 0.0};
             w.particles.flare_effects.push_back(flare);
         },
         [&](field_world& w) { return w.temperature(o); }, 40.0f},
        {"full fire exposure at 20", [&](field_world& w) { w.fire(o, 2.0f, 1.0f); },
         [&](field_world& w) {
             // 1 m from the centre of a 2 m node is still full exposure. Fire pulls the
             // temperature towards 500 and is not added to it: 20 + 1 x (500 - 20) = 500, and at
             // half exposure 20 + 0.5 x 480 = 260.
             return w.temperature(o + vx_vec3d{0.0, 1.0, 0.0});
         },
         500.0f},
        {"half a forest fire", [](field_world& w) { w.trees.exposure = 0.5f; },
         [&](field_world& w) { return w.temperature(o); }, 260.0f},
        {"fire below freezing raises by 500",
         [](field_world& w)
         {
             // Below 0 the rule changes to a plain addition: -30 + 500 = 470, where a pull towards
             // 500 would have ended at 500.
             w.climate.air = -30.0f;
             w.trees.exposure = 1.0f;
         },
         [&](field_world& w) { return w.temperature(o); }, 470.0f},
        {"strength 20: nothing for others",
         [](field_world& w) { (void)w.layers.add_radiation_source({}, 20.0f, &w.owner); },
         [](field_world& w) {
             // The asker is a different address from the owner, and even half a metre away it gets
             // nothing.
             return w.layers.radiation_at({0.5, 0.0, 0.0}, &w, 0.0f);
         },
         0.0f},
        {"strength 20: 200 m for its owner",
         [](field_world& w) { (void)w.layers.add_radiation_source({}, 20.0f, &w.owner); },
         [](field_world& w) {
             // A straight fall over 200 m: 20 x (1 - 100 / 200) = 10.
             return w.layers.radiation_at({100.0, 0.0, 0.0}, &w.owner, 0.0f);
         },
         10.0f},
        {"the asker's own contamination, not fallout",
         [](field_world& w) { w.layers.add_contamination({}, 4.0f); },
         [](field_world& w) { return w.layers.radiation_at({}, &w.owner, 1.5f); }, 1.5f},
        {"fallout halfway out", [](field_world& w) { w.layers.add_contamination({}, 4.0f); },
         [](field_world& w) {
             // Contamination reaches 200 m: 4 x (1 - 100 / 200) = 2. No asker is given, so the
             // fallout counts; in the case above an asker's own 1.5 took its place.
             return w.layers.radiation_at({100.0, 0.0, 0.0});
         },
         2.0f},
        {"fallout box corner adds nothing", [](field_world& w) { w.layers.add_contamination({}, 4.0f); },
         [](field_world& w) {
             // Within 200 m on each axis, but about 269 m away in a straight line, so the reach
             // has to be a sphere and not the box around it.
             return w.layers.radiation_at({190.0, 190.0, 0.0});
         },
         0.0f},
        {"contamination 99 m away merges",
         [](field_world& w)
         {
             w.layers.add_contamination({}, 4.0f);
             w.layers.add_contamination({99.0, 0.0, 0.0}, 2.0f);
         },
         [](field_world& w) {
             // Packs two results into one number: hundreds for the count, the rest for the dose.
             // One point with 4 + 2 gives 106.
             return static_cast<float>(w.layers.contamination_count()) * 100.0f +
                    w.layers.contamination_at(0).rad;
         },
         106.0f},
        {"contamination 101 m away is a new point",
         [](field_world& w)
         {
             w.layers.add_contamination({}, 4.0f);
             w.layers.add_contamination({101.0, 0.0, 0.0}, 2.0f);
         },
         [](field_world& w) {
             // Two points give 200, and the second one's own radius of 200 makes 400.
             return static_cast<float>(w.layers.contamination_count()) * 100.0f +
                    w.layers.contamination_at(1).radius;
         },
         400.0f},
        {"strength 1 at a source's own position",
         [&](field_world& w) { (void)w.layers.add_point_source(o, 0.2f, 0.0f); },
         [&](field_world& w) { return w.layers.source_strength_at(o); }, 1.0f},
        {"strength x radius / distance",
         [&](field_world& w) { (void)w.layers.add_point_source(o, 0.5f, 10.0f); },
         [&](field_world& w) {
             // 0.5 x 10 / 20 = 0.25. At distance 0 this would divide by zero, which is why the
             // case above has its own answer of 1.
             return w.layers.source_strength_at(o + vx_vec3d{0.0, 0.0, 20.0});
         },
         0.25f},
        {"limited to 1", [&](field_world& w) { (void)w.layers.add_point_source(o, 5.0f, 10.0f); },
         [&](field_world& w) {
             // 5 x 10 / 20 = 2.5 before the limit.
             return w.layers.source_strength_at(o + vx_vec3d{0.0, 0.0, 20.0});
         },
         1.0f},
    };
    for (const field_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no source carries over into the next.
        field_world w;
        w.layers.particles = &w.particles;
        c.setup(w);
        EXPECT_NEAR(c.read(w), c.expected, 1e-4f);
    }
}

TEST(WorldLayersFields, InputsThatAreNotFiniteAddNothingAndResultsStayInRange)
{
    // All three fields are read in every case. An input that adds nothing leaves 20, the plain
    // air, and two zeros.
    struct bad_case
    {
        const char* name;
        std::function<void(field_world&)> setup;
        float temperature;
        float radiation;
        float strength;
    };
    const vx_vec3d o{100.0, 5.0, 100.0};
    const bad_case cases[] = {
        {"heat source at NaN",
         [](field_world& w) {
             // The distance to this source is NaN, which must neither pass as inside nor win the
             // maximum.
             w.heat({field_nan_d, 0.0, 0.0}, 1.0f, 1.0f, 40.0f);
         },
         20.0f, 0.0f, 0.0f},
        {"heat power infinite", [&](field_world& w) { w.heat(o, 1.0f, field_inf, 40.0f); }, 20.0f, 0.0f,
         0.0f},
        {"heat power huge", [&](field_world& w) { w.heat(o, 1.0f, 1e30f, 40.0f); }, 500.0f, 0.0f, 0.0f},
        {"NaN falloff: only inside",
         [&](field_world& w)
         {
             // The point is 2 m outside this source, and without a usable falloff it adds nothing
             // there. The second source must still be counted: 0.25 x 40 = 10 over the air's 20.
             w.heat(o + vx_vec3d{3.0, 0.0, 0.0}, 1.0f, 1.0f, field_nan);
             w.heat(o + vx_vec3d{0.5, 0.0, 0.0}, 1.0f, 0.25f, 40.0f);
         },
         30.0f, 0.0f, 0.0f},
        {"fire node at NaN",
         [](field_world& w) {
             // The node is skipped; a NaN exposure would otherwise spread into the mix with the
             // air.
             w.fire({field_nan_d, 0.0, 0.0}, 1.0f, 1.0f);
         },
         20.0f, 0.0f, 0.0f},
        {"fire node intensity NaN", [&](field_world& w) { w.fire(o, 1.0f, field_nan); }, 20.0f, 0.0f, 0.0f},
        {"forest exposure NaN", [](field_world& w) { w.trees.exposure = field_nan; }, 20.0f, 0.0f, 0.0f},
        {"forest exposure 7", [](field_world& w) { w.trees.exposure = 7.0f; }, 500.0f, 0.0f, 0.0f},
        {"air NaN", [](field_world& w) { w.climate.air = field_nan; }, 0.0f, 0.0f, 0.0f},
        {"air far below", [](field_world& w) { w.climate.air = -1e9f; }, -100.0f, 0.0f, 0.0f},
        {"sea NaN", [](field_world& w) { w.climate.sea = field_nan; }, 20.0f, 0.0f, 0.0f},
        {"flare at infinity",
         [](field_world& w)
         {
             auto* flare = new c_particle_effect_flare;
             flare->active = true;
             flare->intensity = 1.0f;
             // An infinite position takes part in no distance, so the flare is as good as absent.
             flare->position = {field_inf, 0.0, 0.0};
             w.particles.flare_effects.push_back(flare);
         },
         20.0f, 0.0f, 0.0f},
        {"radiation strength NaN", [&](field_world& w) { (void)w.layers.add_radiation_source(o, field_nan); },
         20.0f, 0.0f, 0.0f},
        {"radiation strength infinite",
         [&](field_world& w) { (void)w.layers.add_radiation_source(o, field_inf); }, 20.0f, 0.0f, 0.0f},
        {"radiation negative", [&](field_world& w) { (void)w.layers.add_radiation_source(o, -1e30f); }, 20.0f,
         0.0f, 0.0f},
        {"point source NaN",
         [&](field_world& w) {
             (void)w.layers.add_point_source({field_nan_d, 0.0, 0.0}, 1.0f, 1.0f);
         },
         20.0f, 0.0f, 0.0f},
        {"point source infinite strength",
         [&](field_world& w) { (void)w.layers.add_point_source(o, field_inf, 1.0f); }, 20.0f, 0.0f, 0.0f},
        {"point source 0 strength at its place",
         [&](field_world& w) { (void)w.layers.add_point_source(o, 0.0f, 5.0f); }, 20.0f, 0.0f, 0.0f},
    };
    for (const bad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field_world w;
        w.layers.particles = &w.particles;
        c.setup(w);
        // Read at the position that many of the bad inputs also use, where a distance of 0 is the
        // hardest case for the formulas.
        const float t = w.temperature(o);
        const float r = w.layers.radiation_at(o);
        const float s = w.layers.source_strength_at(o);
        EXPECT_NEAR(t, c.temperature, 1e-3f);
        EXPECT_NEAR(r, c.radiation, 1e-6f);
        EXPECT_NEAR(s, c.strength, 1e-6f);
        // The tolerance above would accept a little over 500; here the limits from -100 to 500
        // hold exactly.
        EXPECT_TRUE(std::isfinite(t) && t >= -100.0f && t <= 500.0f);
        EXPECT_TRUE(std::isfinite(r) && r >= 0.0f);
        // A position that is not finite reads nothing at all.
        EXPECT_EQ(w.temperature({field_nan_d, 0.0, 0.0}), 0.0f);
        // The NaN moves to another axis for each field, so x, y and z each get checked once.
        EXPECT_EQ(w.layers.radiation_at({0.0, field_nan_d, 0.0}), 0.0f);
        EXPECT_EQ(w.layers.source_strength_at({0.0, 0.0, field_nan_d}), 0.0f);
    }
}

} // namespace
