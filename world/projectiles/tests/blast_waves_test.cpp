/*
 * Drives blast waves tick by tick against a fake world that records calls, and checks how the
 * front grows, pushes, feeds fires and ends. Each rig owns its store, world and wave list, so
 * cases share no state. A tick moves the front about 5.714 m (343 x 0.01666) and leaves its
 * effects in the fake's vectors. The explosion record of the first tick stays in the store's
 * queue, which is not drained here, so it can be inspected.
 */
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "world/environment/c_world_layers.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/explosions/blast_waves.h"
#include "world/projectiles/explosions/explosion_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Registered objects by position and mass; records what the waves do.
struct wave_world final : explosion_world
{
    struct object
    {
        vx_vec3d position;
        float mass = 1.0f;
    };
    // Sized once: handles point at these elements, and growing the vector would move them. Eight
    // is therefore the most objects a test can add.
    std::vector<object> objects = std::vector<object>(8);
    std::uint32_t live = 0;
    std::vector<std::pair<std::uint32_t, vx_vec3>> impulses;
    std::vector<float> tree_radii;
    std::vector<float> scares;
    std::vector<float> light_ranges;

    vx_physics_scene_object* add(const vx_vec3d& position, float mass)
    {
        objects[live] = {position, mass};
        return handle(live++);
    }
    vx_physics_scene_object* handle(std::uint32_t i)
    {
        return reinterpret_cast<vx_physics_scene_object*>(&objects[i]);
    }
    std::uint32_t index(vx_physics_scene_object* o)
    {
        return static_cast<std::uint32_t>(reinterpret_cast<object*>(o) - objects.data());
    }

    bool resolve(vx_physics_scene_object*, const vx_vec3d&, explosion_target&) override { return false; }
    void overlap_sphere(const vx_vec3d&, float, vx_ring_array<vx_physics_scene_object*>& out) override
    {
        out.clear_keeping_storage();
    }
    void apply_impulse(vx_physics_scene_object* o, const vx_vec3& impulse, const vx_vec3&) override
    {
        impulses.emplace_back(index(o), impulse);
    }
    bool vehicle_engulfed(std::uint32_t, const vx_vec3d&, float) override { return false; }
    void remove_vehicle(std::uint32_t) override {}
    bool bomb_may_detonate(std::uint32_t) override { return false; }
    void send_vehicle_contact(const explosion_vehicle_contact&) override {}
    void send_damage_character(std::uint32_t, float, bool, bool, const vx_vec3&) override {}
    void send_damage_fish(std::uint32_t, float, bool, const vx_vec3&, const vx_vec3&) override {}
    void send_detonate_bomb(std::uint32_t, std::uint16_t) override {}
    double surface_height(const vx_vec3d&) override { return -1000.0; }
    void emit(std::uint32_t, const vx_vec3d&, const vx_vec3&, float) override {}
    void add_light(const vx_vec3d&, const vx_vec3&, float range, std::uint32_t) override
    {
        light_ranges.push_back(range);
    }
    void add_scare(const vx_vec3d&, float radius) override { scares.push_back(radius); }
    void registered_objects(vx_ring_array<vx_physics_scene_object*>& out) override
    {
        for (std::uint32_t i = 0; i < live; ++i)
            out.push_back(handle(i));
    }
    bool object_state(vx_physics_scene_object* o, vx_vec3d& position, float& mass) override
    {
        position = objects[index(o)].position;
        mass = objects[index(o)].mass;
        return true;
    }
    void trees_explosion(const vx_vec3d&, float radius, float) override { tree_radii.push_back(radius); }
};

// The context points at members of the same rig, so a rig must stay where it was built; a copy
// would still use the first one's store and world.
struct wave_rig
{
    c_projectile_list store;
    wave_world world;
    blast_waves list;
    blast_waves_context context;
    std::uint32_t ticks = 0;

    wave_rig()
    {
        context.store = &store;
        context.world = &world;
    }
    void tick()
    {
        blast_waves_tick(list, context);
        ++ticks;
    }
};

} // namespace

TEST(BlastWaves, Rules)
{
    struct row
    {
        const char* name;
        float magnitude;
        float peak;
        float stored;
        float queued;
        // The last tick that touches trees and fires (magnitude 2: 40.0007 m on tick 7).
        std::uint32_t tree_ticks;
    };
    // The tree ticks fit a limit of 20 m per stored magnitude. At magnitude 1 the front is at
    // 17.14 m on tick 3 and 22.86 m on tick 4, so three ticks count; at magnitude 10 it is at
    // 194.29 m on tick 34 and just past 200 m on tick 35.
    const row rows[] = {
        {"magnitude 1", 1.0f, 1.0f, 1.0f, 3.0f, 3},
        {"magnitude 10", 10.0f, 1.0f, 10.0f, 30.0f, 34},
        {"magnitude 25 is stored as 10", 25.0f, 1.0f, 10.0f, 30.0f, 34},
        {"peak 0", 2.0f, 0.0f, 2.0f, 6.0f, 6},
        {"peak not finite reads 0", 2.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 6.0f, 6},
    };
    for (const row& r : rows)
    {
        wave_rig rig;
        // One object at the centre, one 20 m out.
        rig.world.add({100, 0, 100}, 5.0f);
        rig.world.add({120, 0, 100}, 5.0f);
        ASSERT_TRUE(blast_wave_add(rig.list, {100, 0, 100}, r.magnitude, r.peak, nullptr)) << r.name;
        EXPECT_FLOAT_EQ(rig.list.waves.at(0).magnitude, r.stored) << r.name;
        rig.tick();
        ASSERT_EQ(rig.store.impact_queue.size(), 1u) << r.name;
        const explosion_record& record = rig.store.impact_queue.at(0);
        EXPECT_EQ(record.kind, 14u);
        EXPECT_EQ(record.mode, 1u);
        // Three times the stored magnitude, not the requested one: 25 is stored as 10 and queues
        // 30, not 75.
        EXPECT_FLOAT_EQ(record.magnitude, r.queued) << r.name;
        EXPECT_FLOAT_EQ(record.normal.x, 1.0f);
        EXPECT_EQ(rig.world.light_ranges.size(), 2u);
        std::uint32_t last_tree_tick = 0;
        std::size_t trees = 0;
        while (!rig.list.waves.empty())
        {
            // From the second tick on, intensity is zero exactly when the peak is zero or not
            // finite, or the front has reached 250 m per stored magnitude. Magnitude 1 gets there
            // on tick 44 (251.4 m); magnitude 10 would need 2500 m, and the wave ends before that.
            if (rig.ticks > 1)
                EXPECT_EQ(rig.list.waves.at(0).intensity == 0.0f,
                          r.peak == 0.0f || !std::isfinite(r.peak) ||
                              rig.list.waves.at(0).radius >= 250.0f * r.stored);
            // Growth is looked for before the next tick runs, so it is credited to the tick that
            // caused it; the last tick needs the same look after the loop.
            if (rig.world.tree_radii.size() != trees)
            {
                trees = rig.world.tree_radii.size();
                last_tree_tick = rig.ticks;
            }
            rig.tick();
        }
        if (rig.world.tree_radii.size() != trees)
            last_tree_tick = rig.ticks;
        // The lifetime does not depend on magnitude or peak: in every row the wave leaves the list
        // on tick 271, with the front at about 1548.6 m.
        EXPECT_EQ(rig.ticks, 271u) << r.name;
        EXPECT_EQ(rig.world.tree_radii.size(), r.tree_ticks) << r.name;
        EXPECT_EQ(last_tree_tick, r.tree_ticks) << r.name;
        EXPECT_EQ(rig.world.scares.size(), 271u);
        // Only the object 20 m out is pushed, once, outwards; the one at the centre never.
        ASSERT_EQ(rig.world.impulses.size(), 1u) << r.name;
        EXPECT_EQ(rig.world.impulses[0].first, 1u);
        EXPECT_GT(rig.world.impulses[0].second.x, 0.0f);
        // The push is 500000 times the magnitude over the front's radius on tick 4, 22.86 m, the
        // first beyond 20 m. Magnitude 1 gives about 21875; magnitude 10 would give about 218746
        // and is capped at 30000 per unit of mass, here 150000.
        EXPECT_FLOAT_EQ(rig.world.impulses[0].second.x,
                        std::min(500000.0f * r.stored / (343.0f * 0.01666f * 4.0f), 30000.0f * 5.0f))
            << r.name;
    }
}

TEST(BlastWaves, FiresWithinTheFrontAreFed)
{
    wave_rig rig;
    c_world_layers layers;
    rig.context.layers = &layers;
    vx_shared_ptr<world_fire_node> near = layers.add_fire(1.0f);
    vx_shared_ptr<world_fire_node> far = layers.add_fire(1.0f);
    near.get()->position = {3, 0, 0};
    near.get()->ignited = false;
    far.get()->position = {30, 0, 0};
    far.get()->ignited = false;
    ASSERT_TRUE(blast_wave_add(rig.list, {0, 0, 0}, 1.0f, 1.0f, nullptr));
    // Five ticks bring the front to 28.6 m, short of the far fire at 30 m, while the near one at 3
    // m is inside it from the first tick. Feeding ends after tick 3 because tick 4 is past the 20
    // m reach of magnitude 1.
    for (int i = 0; i < 5; ++i)
        rig.tick();
    EXPECT_TRUE(near.get()->ignited);
    EXPECT_FLOAT_EQ(near.get()->ignition, 1.0f);
    // Fed on ticks 1-3: three gains of 0.4 to 0.6.
    EXPECT_GE(near.get()->intensity, 1.2f);
    EXPECT_LE(near.get()->intensity, 1.8f);
    EXPECT_FALSE(far.get()->ignited);
    EXPECT_FLOAT_EQ(far.get()->intensity, 0.0f);
}

TEST(BlastWaves, ListIsBoundedAndBadValuesDropped)
{
    blast_waves list;
    for (int i = 0; i < 1000; ++i)
        (void)blast_wave_add(list, {0, 0, 0}, 1.0f, 1.0f, nullptr);
    EXPECT_EQ(list.waves.size(), blast_wave_limit);
    EXPECT_EQ(list.dropped, 1000u - blast_wave_limit);

    blast_waves bad;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(blast_wave_add(bad, {0, 0, 0}, nan, 1.0f, nullptr));
    EXPECT_FALSE(blast_wave_add(bad, {0, std::numeric_limits<double>::infinity(), 0}, 1.0f, 1.0f, nullptr));
    EXPECT_TRUE(bad.waves.empty());
}
