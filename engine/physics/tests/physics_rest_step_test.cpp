// A world at rest (only static bodies) skips the collision and solver passes of its steps: side by
// side with a world whose every step runs whole, it takes the same substeps with the same lengths
// on every tick, and a body dropped in after the rest moves equal to the bit.

#include "engine/physics/tests/physics_test_util.h"

#include <cstring>
#include <ostream>
#include <vector>

namespace
{

struct rest_log
{
    std::vector<btScalar> substeps;
};

void log_rest_substep(btDynamicsWorld* world, btScalar time_step)
{
    static_cast<rest_log*>(world->getWorldUserInfo())->substeps.push_back(time_step);
}

struct rest_world
{
    explicit rest_world(bool skip_at_rest)
    {
        scene.init_world(&log, &log_rest_substep);
        scene.simulation().world().set_skip_steps_at_rest(skip_at_rest);
        scene.create_box({0, 0, 0}, {10, 1, 10}, 0.0f, 0, 0, false, false);
        scene.create_box({3, 0.5, 0}, {1, 1, 1}, 0.0f, 0, 0, false, false);
        scene.execute_events();
    }

    rest_log log;
    vx_physics_scene scene;
};

// Rates whose substeps do not divide the tick leave Bullet's clock a remainder that decides later
// ticks' substep counts.
struct rest_case
{
    const char* name;
    std::vector<std::uint32_t> rates;
    bool authority;
};

void PrintTo(const rest_case& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsRestStep : public ::testing::TestWithParam<rest_case>
{
};

TEST_P(PhysicsRestStep, KeepsTheSubstepsAndTheLaterMotionOfAWholeStep)
{
    const rest_case& c = GetParam();
    rest_world skipped(true);
    rest_world whole(false);
    const auto tick_both = [&](std::size_t tick)
    {
        const std::uint32_t rate = c.rates[tick % c.rates.size()];
        skipped.scene.tick_synchronous(nullptr, rate, c.authority);
        whole.scene.tick_synchronous(nullptr, rate, c.authority);
        ASSERT_EQ(skipped.scene.last_substeps(), whole.scene.last_substeps()) << "tick " << tick;
    };
    for (std::size_t tick = 0; tick < 301; ++tick)
        tick_both(tick);
    ASSERT_TRUE(skipped.scene.simulation().world().at_rest());
    ASSERT_EQ(skipped.log.substeps.size(), whole.log.substeps.size());
    EXPECT_EQ(std::memcmp(skipped.log.substeps.data(), whole.log.substeps.data(),
                          skipped.log.substeps.size() * sizeof(btScalar)),
              0);

    vx_physics_scene_object_box* dropped_skipped =
        skipped.scene.create_box({2, 4, 0.5}, {0.5, 0.5, 0.5}, 2.0f, 0, 0, false, false);
    vx_physics_scene_object_box* dropped_whole =
        whole.scene.create_box({2, 4, 0.5}, {0.5, 0.5, 0.5}, 2.0f, 0, 0, false, false);
    skipped.scene.execute_events();
    whole.scene.execute_events();
    for (std::size_t tick = 301; tick < 541; ++tick)
        tick_both(tick);
    EXPECT_FALSE(skipped.scene.simulation().world().at_rest());
    EXPECT_EQ(skipped.log.substeps, whole.log.substeps);
    const btTransform a = dropped_skipped->body->getWorldTransform();
    const btTransform b = dropped_whole->body->getWorldTransform();
    EXPECT_LT(a.getOrigin().y(), 3.0) << "the body fell onto the static boxes";
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(btTransform)), 0)
        << a.getOrigin().x() << " " << a.getOrigin().y() << " against " << b.getOrigin().x() << " "
        << b.getOrigin().y();
}

INSTANTIATE_TEST_SUITE_P(Rates, PhysicsRestStep,
                         ::testing::Values(rest_case{"Steady60", {60}, true},
                                           rest_case{"Steady90", {90}, true},
                                           rest_case{"Mixed", {50, 60, 90, 45, 240, 75, 61}, true},
                                           rest_case{"Client", {60, 120}, false}),
                         [](const ::testing::TestParamInfo<rest_case>& info) { return info.param.name; });

} // namespace
