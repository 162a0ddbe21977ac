// The logic over a real world container: the world tick runs from the logic tick, and the
// currency and clock reach the presentation.

#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "game/states/c_event_logic_to_game.h"
#include "net/messages/network_roles.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

namespace
{

class LogicSceneWorldTest : public ::testing::Test
{
protected:
    LogicSceneWorldTest()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
        scene.game_data.currency = 4321;
        scene.game_data.research_points = 12;
    }
    ~LogicSceneWorldTest() override { network_roles_reset_for_tests(); }

    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    logic_to_game_queue events;
    c_game_logic logic{world, {true, true}};
};

TEST_F(LogicSceneWorldTest, LogicTickRunsTheWorldTickAndReportsCurrencyAndTime)
{
    for (int i = 0; i < 3; ++i)
    {
        ++session.tick;
        logic.tick(session, events, {});
    }
    EXPECT_NE(scene.last_tick_steps, 0u);
    // Without a "physics" worker nothing is posted.
    EXPECT_EQ(scene.physics_pending, 0);

    bool saw_currency = false;
    bool saw_time = false;
    vx_owned_ptr<c_event_logic_to_game> event;
    while (events.pop(event))
    {
        if (event->get_type() == c_event_logic_to_game_set_currency_display::type_id)
        {
            const auto& currency = static_cast<const c_event_logic_to_game_set_currency_display&>(*event);
            EXPECT_EQ(currency.money, 4321);
            EXPECT_EQ(currency.research_points, 12);
            saw_currency = true;
        }
        if (event->get_type() == c_event_logic_to_game_set_time_and_date::type_id)
        {
            const auto& time = static_cast<const c_event_logic_to_game_set_time_and_date&>(*event);
            EXPECT_EQ(time.year, scene.clock.year);
            saw_time = true;
        }
    }
    EXPECT_TRUE(saw_currency);
    EXPECT_TRUE(saw_time);
}

} // namespace
