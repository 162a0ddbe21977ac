// Flare smoke plumes in a world: a flare object with smoke gets one plume when it lights, in its
// colour and at its place, carrying a light; the plume stops emitting when the flare burns out or
// its object lets it go, and is dropped once its puffs are gone. Plumes are capped.

#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

namespace
{

class SceneFlarePlumes : public testing::Test
{
protected:
    SceneFlarePlumes()
    {
        scene.physics.init_world();
        scene.physics.execute_events();
    }

    c_object_record& flare(std::int32_t type, bool smoke, const vx_vec3d& at = {10.0, 20.0, 30.0})
    {
        vx_mat4d transform;
        transform.set_translation(at);
        c_object_record& record =
            scene.objects.create_object_record(transform, static_cast<e_dynamic_object_type>(type));
        record.flare_smoke = smoke;
        record.flare_color = {0, 200, 40, 255};
        scene.objects.spawn_object(record);
        return record;
    }

    // The object upkeep (flares tick), the wildlife step with the plumes, the layers with the
    // flare store's sweep.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            c_scene_tick_state state{arguments, {}, 1, true, true};
            scene.run_tick_step(17, state);
            scene.run_tick_step(18, state);
            scene.run_tick_step(20, state);
        }
    }

    // Ticks until the record's flare burns; false after 600 ticks.
    bool tick_until_lit(c_object_record& record)
    {
        for (int i = 0; i < 600; ++i)
        {
            const flare_record* lit = c_object_live_set(record).flare();
            if (lit != nullptr && lit->state == flare_state_burning)
                return true;
            tick();
        }
        return false;
    }

    c_scene scene{c_scene::without_workers};
    c_scene_tick_arguments arguments;
};

} // namespace

TEST_F(SceneFlarePlumes, FlaresWithSmokeGetOnePlumeWhenTheyLight)
{
    struct row
    {
        std::int32_t type;
        bool smoke;
        bool plume;
    };
    // A hand flare always smokes; a launched one as its record says.
    const row rows[] = {
        {dynamic_object_type_hand_flare, false, true},
        {dynamic_object_type_flare_parachute, true, true},
        {dynamic_object_type_flare_signal, true, true},
        {dynamic_object_type_flare_signal, false, false},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.type);
        SCOPED_TRACE(r.smoke);
        scene.flare_smoke.clear();
        c_object_record& record = flare(r.type, r.smoke);
        EXPECT_TRUE(scene.flare_smoke.empty()) << "none before it lights";
        ASSERT_TRUE(tick_until_lit(record));
        tick(5);
        ASSERT_EQ(scene.flare_smoke.size(), r.plume ? 1u : 0u);
        if (!r.plume)
            continue;
        const c_flare_smoke& plume = *scene.flare_smoke[0];
        EXPECT_TRUE(plume.emitting);
        EXPECT_EQ(plume.colour, (std::array<std::uint8_t, 3>{0, 200, 40}));
        EXPECT_EQ(plume.maximum_puffs, c_flare_smoke::flare_puff_limit);
        EXPECT_FALSE(plume.puffs.empty());
        const vx_vec3d at = c_object_live_set(record).flare()->position;
        EXPECT_EQ(plume.source_position, at);
        EXPECT_EQ(plume.light.position, at);
        EXPECT_FLOAT_EQ(plume.light.colour.y, 200.0f / 255.0f);
        EXPECT_GE(plume.light.radius, 4.5f);
        EXPECT_LE(plume.light.radius, 7.5f);
        // Burning on, it keeps one plume.
        tick(30);
        EXPECT_EQ(scene.flare_smoke.size(), 1u);
        c_object_live_set(record).flare()->state = flare_state_burnt_out;
        scene.flare_smoke.clear();
    }
}

TEST_F(SceneFlarePlumes, APlumeFollowsItsFlareStopsWithItAndGoesWhenItsPuffsAre)
{
    c_object_record& record = flare(dynamic_object_type_flare_signal, true);
    ASSERT_TRUE(tick_until_lit(record));
    tick();
    ASSERT_EQ(scene.flare_smoke.size(), 1u);
    c_flare_smoke& plume = *scene.flare_smoke[0];

    // The flare moves (its object carries it): the source follows.
    c_scene_object_movable& movable = *record.live_object->as_movable();
    movable.transform.set_translation({15.0, 25.0, 35.0});
    tick();
    EXPECT_EQ(plume.source_position, vx_vec3d(15.0, 25.0, 35.0));

    // Its object lets the flare go: emitting stops, the store drops the flare, the puffs finish.
    flare_record_handle_reset(movable.flare);
    tick();
    EXPECT_FALSE(plume.emitting);
    EXPECT_FALSE(plume.flare);
    EXPECT_TRUE(scene.flare_effects.flare_records.empty());
    int ticks = 0;
    while (!scene.flare_smoke.empty() && ticks < 2000)
    {
        tick();
        ++ticks;
    }
    EXPECT_TRUE(scene.flare_smoke.empty());
    EXPECT_GT(ticks, 150) << "the last puffs live out their lifetime";
}

TEST_F(SceneFlarePlumes, ABurntOutFlareStopsItsPlume)
{
    c_object_record& record = flare(dynamic_object_type_hand_flare, true);
    ASSERT_TRUE(tick_until_lit(record));
    tick();
    ASSERT_EQ(scene.flare_smoke.size(), 1u);
    c_object_live_set(record).flare()->burn_time = 0.0f;
    tick(2);
    EXPECT_FALSE(scene.flare_smoke[0]->emitting);
    const std::size_t puffs = scene.flare_smoke[0]->puffs.size();
    tick();
    EXPECT_LE(scene.flare_smoke[0]->puffs.size(), puffs);
}

TEST_F(SceneFlarePlumes, AtMost64Plumes)
{
    std::vector<c_object_record*> records;
    for (int i = 0; i < 70; ++i)
        records.push_back(&flare(dynamic_object_type_hand_flare, true, {i * 5.0, 20.0, 0.0}));
    // Each lights in its own time: the last to light is not the last made.
    for (c_object_record* record : records)
        ASSERT_TRUE(tick_until_lit(*record));
    tick();
    EXPECT_EQ(scene.flare_smoke.size(), c_scene::flare_plume_limit);
}
