/*
 * Drives the particle manager through emission, ageing, its caps and its effect records, and
 * checks the outcome against worked numbers. Table rows pair a label with a function, and the loop
 * after each table builds a fresh rig or manager per row, so no row sees another's particles.
 * Emitters are fed through feed or emit_once and aged by manager.tick; the checks then read their
 * fields directly. The random generator is shared state that the rig's constructor reseeds, and
 * the undrawn test relies on this: it records the same run twice, drawing on and off, and wants
 * equal traces.
 */
#include "effects_audio/effects/c_particle_manager.h"

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr vx_vec3 zero{0.0f, 0.0f, 0.0f};
constexpr vx_vec3 unit_x{1.0f, 0.0f, 0.0f};
constexpr vx_vec3 unit_y{0.0f, 1.0f, 0.0f};
constexpr vx_vec3 unit_z{0.0f, 0.0f, 1.0f};
// Both constants are indices into manager.definitions; the rig sets is_strip for index 1 alone.
constexpr std::uint32_t billboard = 0;
constexpr std::uint32_t strip = 1;

// A manager whose slot 0 is a still billboard and slot 1 a still strip, both without spread;
// the cases change what they need.
struct particle_rig
{
    // Reseeding makes the draws of each rig start from the same state, whatever ran before.
    // Without it two particle_run_trace calls could not be compared.
    particle_rig()
    {
        random_seed(1);
        for (std::uint32_t n = 0; n < c_particle_manager::definition_count; ++n)
        {
            // With base velocity and wind cleared, a particle starts with the emitter's velocity
            // until a case adds a variation.
            manager.definitions[n].index = n;
            manager.definitions[n].velocity_base = zero;
            manager.definitions[n].wind_factor = 0.0f;
        }
        manager.definitions[strip].is_strip = true;
    }

    particle_definition& definition(std::uint32_t n) { return manager.definitions[n]; }

    // Creates through the rig's one handle and returns the emitter behind it. A second call
    // replaces that handle, so a case with two emitters needs its own handle for the second. The
    // index must be valid and the list not full, since a refused creation gives nothing to
    // dereference.
    c_particle_emitter& make(std::uint32_t n)
    {
        manager.create_emitter(handle, n);
        return *handle;
    }

    // One call with the identity frame.
    static void feed(c_particle_emitter& emitter, float rate, const vx_vec3d& position = {0, 0, 0},
                     const vx_vec3& velocity = zero, const vx_vec3& box = zero)
    {
        // For a billboard, a call adds rate * 100 / 60 to the accumulator and whole units become
        // particles, so rate 1 means 100 particles a second at 60 calls a second.
        emitter.emit(position, velocity, box, rate, 1.0f, unit_y, unit_x, unit_z, 1.0f);
    }

    // Declared before handle, so the handle is destroyed first and lets go of its emitter while
    // the manager still exists.
    c_particle_manager manager;
    vx_shared_ptr<c_particle_emitter> handle;
};

class ParticleManagerTest : public testing::Test, public particle_rig
{
};

// The function takes the rig and its manager as arguments because the table is built before either
// exists.
struct emission_case
{
    const char* what;
    std::function<void(particle_rig&, c_particle_manager&)> run;
};

TEST(ParticleEmission, EdgeCasesOfBillboardsAndStrips)
{
    const std::vector<emission_case> cases = {
        {"rate 0 releases one particle at position + v / 60, then none",
         [](particle_rig& c, c_particle_manager&)
         {
             // A new accumulator starts at 1, so even rate 0 has one particle to release; that
             // spends it and the second call finds nothing. The velocity of 60 per second becomes
             // 1 per tick, and the particle has already moved one tick at release: 10 + 60 / 60 =
             // 11.
             c_particle_emitter& e = c.make(billboard);
             particle_rig::feed(e, 0.0f, {10, 0, 0}, {60.0f, 0.0f, 0.0f});
             ASSERT_EQ(e.particles.size(), 1u);
             EXPECT_EQ(e.particles.at(0).position, (vx_vec3d{11, 0, 0}));
             EXPECT_EQ(e.particles.at(0).velocity, unit_x);
             EXPECT_EQ(e.particles.at(0).life, 1.0f);
             particle_rig::feed(e, 0.0f);
             EXPECT_EQ(e.particles.size(), 1u);
         }},
        {"a negative rate releases nothing and lowers the accumulator",
         [](particle_rig& c, c_particle_manager&)
         {
             // The accumulator goes from 1 to about -0.67. It is not clamped at 0, so later calls
             // have to make up the debt before a particle comes out.
             c_particle_emitter& e = c.make(billboard);
             particle_rig::feed(e, -1.0f);
             EXPECT_TRUE(e.particles.empty());
             EXPECT_FLOAT_EQ(e.accumulator, 1.0f - 100.0f / 60.0f);
         }},
        {"60 calls at rate 1 release 100",
         [](particle_rig& c, c_particle_manager&)
         {
             // Sixty additions of 100 / 60 to the starting 1 come to 101 on paper. In float the
             // sum ends just short of that, so the 101st particle is held back and the accumulator
             // rests between 0.99 and 1.
             c_particle_emitter& e = c.make(billboard);
             for (int i = 0; i < 60; ++i)
                 particle_rig::feed(e, 1.0f);
             EXPECT_EQ(e.particles.size(), 100u);
             EXPECT_LT(e.accumulator, 1.0f);
             EXPECT_GT(e.accumulator, 0.99f);
         }},
        {"a still strip: first point, second, 15 moves, third",
         [](particle_rig& c, c_particle_manager&)
         {
             // A strip fed at one place does not gain a point per call: calls 3 to 17 move the
             // newest point and call 18 adds the third. The position is the same throughout, so
             // distance alone cannot be what ends the moves.
             c_particle_emitter& e = c.make(strip);
             particle_rig::feed(e, 1.0f);
             EXPECT_EQ(e.particles.size(), 1u);
             EXPECT_EQ(e.particles.at(0).strip_start, 1u);
             particle_rig::feed(e, 1.0f);
             EXPECT_EQ(e.particles.size(), 2u);
             EXPECT_EQ(e.particles.at(1).strip_start, 0u);
             for (int i = 0; i < 15; ++i)
             {
                 // Lowering the life by hand makes the renewal visible: it would stay at 0.5 if
                 // the call had passed the point over.
                 e.particles.at(1).life = 0.5f;
                 particle_rig::feed(e, 1.0f);
                 ASSERT_EQ(e.particles.size(), 2u) << "move " << i;
                 EXPECT_EQ(e.particles.at(1).life, 1.0f) << "a moved point lives anew";
             }
             particle_rig::feed(e, 1.0f);
             EXPECT_EQ(e.particles.size(), 3u);
         }},
        {"rate 0 ends a strip; the next point starts a new one",
         [](particle_rig& c, c_particle_manager&)
         {
             // On a strip, rate 0 releases nothing and marks the newest point with strip_end. The
             // next call must append although the position is unchanged, because moving an ended
             // point would join two separate strips; hence 2 + 1 = 3 points.
             c_particle_emitter& e = c.make(strip);
             particle_rig::feed(e, 1.0f);
             particle_rig::feed(e, 1.0f);
             particle_rig::feed(e, 0.0f);
             EXPECT_EQ(e.particles.back().strip_end, 1u);
             particle_rig::feed(e, 1.0f);
             ASSERT_EQ(e.particles.size(), 3u) << "an ended point is never moved";
             EXPECT_EQ(e.particles.back().strip_start, 1u);
             EXPECT_EQ(e.particles.back().strip_end, 0u);
         }},
        {"a strip faster than its threshold appends every call",
         [](particle_rig& c, c_particle_manager&)
         {
             c_particle_emitter& e = c.make(strip);
             for (int i = 0; i < 10; ++i)
                 particle_rig::feed(e, 1.0f, {2.0 * i, 0, 0});
             EXPECT_EQ(e.particles.size(), 10u);
         }},
        {"billboard velocities lie in the ellipsoid, strip and single ones in the box",
         [](particle_rig& c, c_particle_manager& m)
         {
             // With a threshold of 0, the strip's steps of 3 units append instead of moving a
             // point, which gives the box check many separate draws.
             for (std::uint32_t n : {billboard, strip})
             {
                 c.definition(n).velocity_variation = {1.0f, 2.0f, 3.0f};
                 c.definition(n).strip_threshold = 0.0f;
             }
             c_particle_emitter& b = c.make(billboard);
             for (int i = 0; i < 30; ++i)
                 particle_rig::feed(b, 1.0f);
             float outside_ellipsoid = 0.0f;
             for (const emitter_particle& p : b.particles)
             {
                 const vx_vec3 v = p.velocity;
                 // Inside an ellipsoid with half axes 1, 2 and 3 this sum is at most 1; the extra
                 // 0.0001 allows for float rounding.
                 EXPECT_LE(v.x * v.x + v.y * v.y / 4.0f + v.z * v.z / 9.0f, 1.0001f);
             }
             // A second handle, because make would overwrite the one through which b is held.
             vx_shared_ptr<c_particle_emitter> s;
             m.create_emitter(s, strip);
             for (int i = 0; i < 200; ++i)
             {
                 particle_rig::feed(*s, 1.0f, {3.0 * i, 0, 0});
                 s->emit_single({0, 0, 0}, zero, zero, 1.0f, unit_y, unit_x, unit_z, 1.0f);
             }
             for (const emitter_particle& p : s->particles)
             {
                 const vx_vec3 v = p.velocity;
                 EXPECT_TRUE(std::abs(v.x) <= 1.0f && std::abs(v.y) <= 2.0f && std::abs(v.z) <= 3.0f);
                 // At a corner of the box, such as (1, 2, 3), the sum reaches 1 + 1 + 1 = 3. One
                 // value above 1 tells box draws from ellipsoid draws; the component check above
                 // would pass for both.
                 outside_ellipsoid =
                     std::max(outside_ellipsoid, v.x * v.x + v.y * v.y / 4.0f + v.z * v.z / 9.0f);
             }
             EXPECT_GT(outside_ellipsoid, 1.0f) << "the box reaches past the ellipsoid";
         }},
        {"colours have alpha 255; a shared offset moves green and blue together",
         [](particle_rig& c, c_particle_manager&)
         {
             // Green and blue have no variation of their own, so their spread comes from the
             // fourth value, 5, applied as one shared offset: 95 to 104. Red takes both, so its
             // lowest value is 250 - 10 - 5 = 235; a sum that wrapped past 255 would fail the same
             // bound. The start alpha of 0 shows that 255 is set regardless.
             c.definition(billboard).color_start = {250, 100, 100, 0};
             c.definition(billboard).color_variation = {10, 0, 0, 5};
             c_particle_emitter& e = c.make(billboard);
             for (int i = 0; i < 30; ++i)
                 particle_rig::feed(e, 1.0f);
             for (const emitter_particle& p : e.particles)
             {
                 EXPECT_EQ(p.start_colour.a, 255u);
                 EXPECT_EQ(p.end_colour.a, 255u);
                 EXPECT_GE(p.start_colour.r, 235u);
                 EXPECT_EQ(p.start_colour.g, p.start_colour.b);
                 EXPECT_GE(p.start_colour.g, 95u);
                 EXPECT_LE(p.start_colour.g, 104u);
             }
         }},
        {"a dead particle behind a live one stays until it reaches the front",
         [](particle_rig& c, c_particle_manager& m)
         {
             // The first particle lives 1 s, the second the 0.1 s set between the two calls, about
             // 6 ticks. After 10 ticks the second has life 0 but still counts in size, since
             // removal works from the front and the front one is alive. Code that walks the
             // particles has to expect entries with life 0.
             c_particle_emitter& e = c.make(billboard);
             particle_rig::feed(e, 0.0f);
             c.definition(billboard).lifetime = 0.1f;
             e.emit_single({0, 0, 0}, zero, zero, 1.0f, unit_y, unit_x, unit_z, 1.0f);
             for (int i = 0; i < 10; ++i)
                 m.tick(zero);
             ASSERT_EQ(e.particles.size(), 2u);
             EXPECT_EQ(e.particles.at(1).life, 0.0f);
             // The older one dies at its 60th step or, rounded, its 61st; both leave at the next.
             for (int i = 0; i < 52; ++i)
                 m.tick(zero);
             EXPECT_TRUE(e.particles.empty());
             EXPECT_EQ(m.live_particles(), 0u);
         }},
        {"an unfed emitter leaves the list while its owner keeps it",
         [](particle_rig& c, c_particle_manager& m)
         {
             c.make(billboard);
             // The owner's handle and the manager's list hold one reference each. The emitter was
             // not fed and has no particles, so the tick drops the list's reference and the handle
             // alone keeps the object alive.
             EXPECT_EQ(m.emitters.size(), 1u);
             EXPECT_EQ(c.handle.count(), 2u);
             m.tick(zero);
             EXPECT_TRUE(m.emitters.empty());
             ASSERT_NE(c.handle.get(), nullptr);
             EXPECT_EQ(c.handle.count(), 1u);
         }},
        {"lifetime 0: life 0 after the first step, gone at the next",
         [](particle_rig& c, c_particle_manager& m)
         {
             // The exact comparison with 0 would also catch a NaN from dividing by the lifetime.
             // The particle outlasts its first step because the dead are removed on the step after
             // the one that ends them.
             c.definition(billboard).lifetime = 0.0f;
             c_particle_emitter& e = c.make(billboard);
             particle_rig::feed(e, 0.0f);
             m.tick(zero);
             ASSERT_EQ(e.particles.size(), 1u);
             EXPECT_EQ(e.particles.at(0).life, 0.0f);
             m.tick(zero);
             EXPECT_TRUE(e.particles.empty());
         }},
        {"wind, acceleration and damping act each step",
         [](particle_rig& c, c_particle_manager& m)
         {
             // Order matters: wind 2 * 0.5 = 1 and acceleration -1 are added first, then damping
             // halves the result to (0.5, -0.5, 0). Damping first would give (1, -1, 0). With one
             // particle the bounds shrink to its position after the step.
             c.definition(billboard).wind_factor = 0.5f;
             c.definition(billboard).velocity_acceleration = {0.0f, -1.0f, 0.0f};
             c.definition(billboard).velocity_damping = 0.5f;
             c_particle_emitter& e = c.make(billboard);
             particle_rig::feed(e, 0.0f);
             m.tick({2.0f, 0.0f, 0.0f});
             EXPECT_EQ(e.particles.at(0).velocity, (vx_vec3{0.5f, -0.5f, 0.0f}));
             EXPECT_EQ(e.bounds_min, e.particles.at(0).position);
         }},
    };
    for (const emission_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        particle_rig rig;
        c.run(rig, rig.manager);
    }
}

// The faults of unbounded emission: a huge or broken rate, lifetimes below 0, and the caps.
TEST_F(ParticleManagerTest, EmissionStaysWithinTheCaps)
{
    c_particle_emitter& e = make(billboard);
    // The emitter fills to its limit, counts the surplus as dropped and keeps just a fraction in
    // the accumulator. If the surplus stayed there, later calls would ask for it again.
    feed(e, 1.0e30f);
    EXPECT_EQ(e.particles.size(), particle_emitter_particle_limit);
    EXPECT_LT(e.accumulator, 1.0f);
    EXPECT_GE(e.accumulator, 0.0f);
    EXPECT_GT(manager.dropped_particles(), 0u);

    vx_shared_ptr<c_particle_emitter> other;
    manager.create_emitter(other, billboard);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A refused call must not touch the accumulator: a NaN added to it would stay for good. The
    // closing call at rate 0 shows that the starting 1 is still there to spend.
    feed(*other, nan);
    feed(*other, 1.0f, {nan, 0, 0});
    feed(*other, 1.0f, {0, 0, 0}, {std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
    EXPECT_TRUE(other->particles.empty());
    EXPECT_EQ(other->accumulator, 1.0f) << "a refused call leaves the emitter as it was";
    feed(*other, 0.0f);
    EXPECT_EQ(other->particles.size(), 1u);

    // All emitters together.
    std::vector<vx_shared_ptr<c_particle_emitter>> held(particle_total_limit /
                                                        particle_emitter_particle_limit);
    // The emitter e already holds a full share and other holds one particle, so the common total
    // is used up before the last of these is full. After that a call adds nothing even on other,
    // which is far below its own limit.
    for (vx_shared_ptr<c_particle_emitter>& h : held)
    {
        manager.create_emitter(h, billboard);
        feed(*h, 1.0e30f);
    }
    EXPECT_EQ(manager.live_particles(), particle_total_limit);
    EXPECT_LT(held.back()->particles.size(), particle_emitter_particle_limit);
    const std::uint32_t before = other->particles.size();
    feed(*other, 1.0f);
    EXPECT_EQ(other->particles.size(), before) << "the 65,537th particle";
    // Every particle lives 1 s: after 62 ticks none is left, and none is counted.
    held.clear();
    // The reference e must not be used from here on. The handle other is still held and yet the
    // list empties, because a place in it depends on feeding and particles, not on an owner.
    handle.reset();
    for (int i = 0; i < 63; ++i)
        manager.tick(zero);
    EXPECT_EQ(manager.live_particles(), 0u);
    EXPECT_TRUE(manager.emitters.empty());
}

TEST_F(ParticleManagerTest, TheEmitterListIsCappedAndBadIndicesGiveNothing)
{
    std::vector<vx_shared_ptr<c_particle_emitter>> held(c_particle_manager::emitter_limit);
    // No tick may run before the refused call: it would take these unfed emitters off the list and
    // make room.
    for (vx_shared_ptr<c_particle_emitter>& h : held)
        manager.create_emitter(h, billboard);
    vx_shared_ptr<c_particle_emitter> refused;
    manager.create_emitter(refused, billboard);
    EXPECT_EQ(refused.get(), nullptr);
    EXPECT_EQ(manager.dropped_emitters, 1u);
    held.clear();
    // Emptying the list ensures that the next refusal comes from the index and not from the cap.
    // The index definition_count is the first past the end; create_emitter and emit_once count one
    // bad index each.
    manager.tick(zero);

    manager.create_emitter(refused, c_particle_manager::definition_count);
    EXPECT_EQ(refused.get(), nullptr);
    manager.emit_once(c_particle_manager::definition_count, {0, 0, 0}, zero, zero, 1.0f, 1.0f, unit_y, unit_x,
                      unit_z, 1.0f);
    EXPECT_TRUE(manager.emitters.empty());
    EXPECT_EQ(manager.bad_definition_indices, 2u);
}

// A variation above the lifetime must not give particles that never die.
TEST_F(ParticleManagerTest, NegativeLifetimesDie)
{
    // Lifetimes spread from 1 - 2 = -1 s to 1 + 2 = 3 s. The longest takes 180 ticks, with one
    // more for rounding and one for the removal after death, hence the 182 below.
    definition(billboard).lifetime = 1.0f;
    definition(billboard).lifetime_variation = 2.0f;
    manager.emit_once(billboard, {0, 0, 0}, zero, zero, 600.0f, 1.0f, unit_y, unit_x, unit_z, 1.0f);
    ASSERT_EQ(manager.emitters.size(), 1u);
    EXPECT_GT(manager.live_particles(), 500u);
    for (int i = 0; i < 182; ++i)
        manager.tick(zero);
    EXPECT_TRUE(manager.emitters.empty());
    EXPECT_EQ(manager.live_particles(), 0u);
}

// What a process that draws nothing keeps of its particles, tick by tick: every emitter's count,
// the live and dropped totals, the generator's next draw and the strip's oldest point.
std::vector<std::uint64_t> particle_run_trace(bool drawn, float lifetime, float variation)
{
    particle_rig rig;
    rig.manager.drawn = drawn;
    rig.definition(billboard).lifetime = lifetime;
    rig.definition(billboard).lifetime_variation = variation;
    // Colours that vary in some channels draw for those alone.
    rig.definition(billboard).color_variation = {12, 0, 3, 40};
    rig.definition(strip).lifetime = lifetime;
    rig.definition(strip).strip_threshold = 100.0f;
    // Emitter 0 gets bursts, 1 a rate that cycles from 0 to 6, 2 stops being fed at tick 120 and
    // can drain, and 3 is the moving strip.
    std::vector<vx_shared_ptr<c_particle_emitter>> held(4);
    for (std::size_t n = 0; n < held.size(); ++n)
        rig.manager.create_emitter(held[n], n == 3 ? strip : billboard);
    std::vector<std::uint64_t> trace;
    for (int tick = 0; tick < 240; ++tick)
    {
        // Bursts fill the caps now and then, so that drops and the draws they skip count too.
        particle_rig::feed(*held[0], tick % 50 == 0 ? 1.0e30f : 3.0f);
        particle_rig::feed(*held[1], static_cast<float>(tick % 7));
        if (tick < 120)
            particle_rig::feed(*held[2], 40.0f);
        particle_rig::feed(*held[3], 1.0f, {static_cast<double>(tick % 3), 0, 0}, unit_y);
        rig.manager.emit_once(billboard, {0, 0, 0}, zero, zero, static_cast<float>(tick % 5), 1.0f, unit_y,
                              unit_x, unit_z, 1.0f);
        rig.manager.tick(unit_x);
        // Each tick appends nine values: four emitter sizes, then the emitter count, live,
        // dropped, the draw and the strip value. The comparing test divides its index by 9 to name
        // the tick and the value, so a new entry here needs the same change there.
        for (const vx_shared_ptr<c_particle_emitter>& e : held)
            trace.push_back(e->particles.size());
        trace.push_back(rig.manager.emitters.size());
        trace.push_back(rig.manager.live_particles());
        trace.push_back(rig.manager.dropped_particles());
        // If the undrawn manager took one draw more or fewer, the sequence would shift and show
        // here. The call uses up a draw itself, in both runs alike.
        trace.push_back(random_next());
        // The strip still moves: its newest points decide whether the next call appends.
        const vx_ring_array<emitter_particle>& points = held[3]->particles;
        // Comparing the bit pattern demands equality to the last bit. An empty strip gives 0, as
        // does a height of 0.0, but the strip's size earlier in the tick tells them apart.
        trace.push_back(points.empty() ? 0 : std::bit_cast<std::uint64_t>(points.at(0).position.y));
    }
    return trace;
}

// An undrawn manager removes and counts particles at the very ticks a drawn one does, whatever
// the lifetimes: none, below zero by the variation, short, long, and one that never ends.
TEST(ParticleManagerUndrawn, ParticlesLeaveAtTheTicksOfADrawnManager)
{
    struct lifetime_case
    {
        float lifetime;
        float variation;
    };
    // A run lasts 240 ticks, 4 s. The pair 0.5 and 1.0 reaches from -0.5 to 1.5 s, so some
    // particles start out dead; 2.7 and 2.0 reach 4.7 s, past the end of the run.
    const lifetime_case cases[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.3f, 0.2f},
                                   {1.0f, 0.0f}, {2.7f, 2.0f}, {1.0e9f, 0.0f}};
    for (const lifetime_case& c : cases)
    {
        const std::vector<std::uint64_t> drawn = particle_run_trace(true, c.lifetime, c.variation);
        const std::vector<std::uint64_t> undrawn = particle_run_trace(false, c.lifetime, c.variation);
        // Equal lengths are required first, as the loop indexes both traces with one i.
        ASSERT_EQ(drawn.size(), undrawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
        {
            ASSERT_EQ(drawn[i], undrawn[i]) << "lifetime " << c.lifetime << " variation " << c.variation
                                            << ": tick " << i / 9 << ", value " << i % 9;
        }
    }
}

// These rows need no emitter, so they get a plain manager instead of a rig.
struct record_case
{
    const char* what;
    std::function<void(c_particle_manager&)> run;
};

TEST(ParticleManagerRecords, SparksLightsFlamesAndQueues)
{
    const std::vector<record_case> cases = {
        {"a 0.5 s spark survives 29 steps and goes in the 30th",
         [](c_particle_manager& m)
         {
             // The result points to a handle and is null when the list is full. Copying the handle
             // keeps the batch readable after the manager drops it; the final count of 1 is this
             // copy. The spark covers 60 / 60 = 1 unit a step, so 29 steps bring it to x = 29.
             vx_shared_ptr<particle_batch> batch = *m.add_particle_batch();
             particle_batch_add(batch, {0, 0, 0}, unit_x, 60.0f, 1.0f, 0.5f);
             for (int i = 0; i < 29; ++i)
                 m.tick(zero);
             ASSERT_EQ(batch->sparks.size(), 1u);
             EXPECT_NEAR(batch->sparks.at(0).position.x, 29.0, 1e-4);
             EXPECT_EQ(m.batches.size(), 1u);
             m.tick(zero);
             EXPECT_TRUE(batch->sparks.empty());
             EXPECT_TRUE(m.batches.empty()) << "an emptied batch leaves in the same tick";
             EXPECT_EQ(batch.count(), 1u);
         }},
        {"a vertical spark's side and up; a zero direction's side",
         [](c_particle_manager& m)
         {
             vx_shared_ptr<particle_batch> batch = *m.add_particle_batch();
             // Vertical and zero directions both get unit_x as side. The expected up equals
             // direction cross side: -z for the first, zero for the second. The add through an
             // empty handle does nothing, so three calls leave two sparks.
             particle_batch_add(batch, {0, 0, 0}, unit_y, 1.0f, 1.0f, 1.0f);
             particle_batch_add(batch, {0, 0, 0}, zero, 1.0f, 1.0f, 1.0f);
             particle_batch_add(vx_shared_ptr<particle_batch>(), {0, 0, 0}, unit_y, 1.0f, 1.0f, 1.0f);
             ASSERT_EQ(batch->sparks.size(), 2u);
             EXPECT_EQ(batch->sparks.at(0).side, unit_x);
             EXPECT_EQ(batch->sparks.at(0).up, (vx_vec3{0.0f, 0.0f, -1.0f}));
             EXPECT_EQ(batch->sparks.at(1).side, unit_x);
             EXPECT_EQ(batch->sparks.at(1).up, zero);
             // Two sparks are already in, so adding as many as the limit overshoots by two.
             for (std::uint32_t i = 0; i < particle_batch_spark_limit; ++i)
                 particle_batch_add(batch, {0, 0, 0}, unit_y, 1.0f, 1.0f, 1.0f);
             EXPECT_EQ(batch->sparks.size(), particle_batch_spark_limit);
             EXPECT_EQ(batch->dropped, 2u);
         }},
        {"a light of 0 ticks goes at the first tick, one of n lives n + 1",
         [](c_particle_manager& m)
         {
             vx_shared_ptr<timed_light> brief;
             vx_shared_ptr<timed_light> longer;
             // With n = 3, three ticks take ticks_left to 0 and the fourth finds 0 and expires the
             // light. With n = 0 the first tick finds 0 at once and does not count below it.
             m.add_timed_light(brief, {1, 2, 3}, {1.0f, 1.0f, 1.0f}, 5.0f, 0);
             m.add_timed_light(longer, {1, 2, 3}, {1.0f, 1.0f, 1.0f}, 5.0f, 3);
             EXPECT_EQ(brief->ticks_total, 0u);
             m.tick(zero);
             EXPECT_TRUE(brief->expired);
             EXPECT_EQ(m.timed_lights.size(), 1u);
             timed_light_handle_reset(brief);
             for (int i = 0; i < 2; ++i)
                 m.tick(zero);
             EXPECT_FALSE(longer->expired);
             EXPECT_EQ(longer->ticks_left, 0u);
             m.tick(zero);
             EXPECT_TRUE(longer->expired);
             EXPECT_TRUE(m.timed_lights.empty());
         }},
        {"an exhaust flame leaves the tick after its owner lets go",
         [](c_particle_manager& m)
         {
             vx_shared_ptr<exhaust_flame_record> flame;
             // No lifetime is given: the record stays listed while the owner's handle exists.
             // Fields are written through that handle, so this has to happen before the reset.
             m.add_exhaust_flame(flame);
             m.tick(zero);
             EXPECT_EQ(m.exhaust_flames.size(), 1u);
             flame->length = 3.0f;
             effect_record_handle_reset(flame);
             m.tick(zero);
             EXPECT_TRUE(m.exhaust_flames.empty());
         }},
        {"full lists refuse and count",
         [](c_particle_manager& m)
         {
             // No tick runs in this case, so the batches stay listed although the test keeps none
             // of their handles. One refusal of each kind makes the final sum 3.
             for (std::uint32_t i = 0; i < c_particle_manager::batch_limit; ++i)
                 ASSERT_NE(m.add_particle_batch(), nullptr);
             EXPECT_EQ(m.add_particle_batch(), nullptr);
             std::vector<vx_shared_ptr<timed_light>> lights(c_particle_manager::timed_light_limit + 1);
             for (vx_shared_ptr<timed_light>& light : lights)
                 m.add_timed_light(light, {0, 0, 0}, unit_x, 1.0f, 10);
             EXPECT_EQ(lights.back().get(), nullptr);
             std::vector<vx_shared_ptr<exhaust_flame_record>> flames(c_particle_manager::exhaust_flame_limit +
                                                                     1);
             for (vx_shared_ptr<exhaust_flame_record>& flame : flames)
                 m.add_exhaust_flame(flame);
             EXPECT_EQ(flames.back().get(), nullptr);
             EXPECT_EQ(m.dropped_batches + m.dropped_lights + m.dropped_flames, 3u);
         }},
        {"explosion requests: authority only, finite, clamped, capped per tick",
         [](c_particle_manager& m)
         {
             m.explosion_queue_add({0, 0, 0}, 1.0f, 0.0f, 0);
             EXPECT_TRUE(m.explosion_queue.empty()) << "off the authority";
             m.authority = true;
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // One value that is not finite, in position, magnitude or radius, discards the whole
             // request.
             m.explosion_queue_add({nan, 0, 0}, 1.0f, 0.0f, 0);
             m.explosion_queue_add({0, 0, 0}, nan, 0.0f, 0);
             m.explosion_queue_add({0, 0, 0}, 1.0f, std::numeric_limits<float>::infinity(), 3);
             EXPECT_TRUE(m.explosion_queue.empty());
             // The magnitude 50 is cut to 10, and the negative magnitude and radius are raised to
             // 0. These two entries take two of the tick's places, so 62 of the next 1000 fit and
             // 938 are dropped, the number the log line must carry.
             m.explosion_queue_add({0, 0, 0}, 50.0f, -4.0f, 2);
             m.explosion_queue_add({0, 0, 0}, -1.0f, 0.0f, 0);
             ASSERT_EQ(m.explosion_queue.size(), 2u);
             EXPECT_EQ(m.explosion_queue.at(0).explosion_magnitude, 10.0f);
             EXPECT_EQ(m.explosion_queue.at(0).emp_radius, 0.0f);
             EXPECT_EQ(m.explosion_queue.at(0).emp_strength, 2u);
             EXPECT_EQ(m.explosion_queue.at(1).explosion_magnitude, 0.0f);
             for (int i = 0; i < 1000; ++i)
                 m.explosion_queue_add({0, 0, 0}, 0.5f, 0.0f, 0);
             EXPECT_EQ(m.explosion_queue.size(), c_particle_manager::explosion_requests_per_tick);
             EXPECT_EQ(m.explosions_dropped_this_tick, 1000u - 62u);

             // Collects the lines in memory. It is declared before log, which writes through it,
             // so it is destroyed after it.
             struct sink final : vx_log_output
             {
                 void write(const char* text) override { lines.emplace_back(text); }
                 [[nodiscard]] const char* name() const override { return "test"; }
                 std::vector<std::string> lines;
             } output;
             rate_limited_log log(output);
             m.report_dropped_explosions(&log);
             m.report_dropped_explosions(&log);
             ASSERT_EQ(output.lines.size(), 1u);
             EXPECT_NE(output.lines[0].find("938 dropped"), std::string::npos) << output.lines[0];
         }},
    };
    for (const record_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c_particle_manager manager;
        c.run(manager);
    }
}

} // namespace
