// The logic panel raft of our own data through the real load, the vehicle container's workers
// and the scene's vehicle steps: after two seconds each block shows what its rule gives, and a
// blinker's record taken mid-blink carries on in a fresh load from its counters.
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string logic_panel_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/logic_panel.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

c_scene_vehicle_component_logic_gate* logic_panel_block(c_scene_vehicle& vehicle, const char* name)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* block = owned->as_logic_gate(); block != nullptr && block->custom_name == vx_string(name))
            return block;
    }
    return nullptr;
}

vx_array<std::uint8_t> logic_panel_record(c_scene_vehicle_component_logic_gate& block)
{
    vx_archive archive(e_archive_mode::binary, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { block.serialise(4u, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

using SceneLogicPanel = scene_vehicle_pipeline_fixture;

TEST_F(SceneLogicPanel, OutputsFollowTheRulesAfterTwoSeconds)
{
    c_scene_vehicle& raft = add(1, logic_panel_text(), {0.0, 5.0, 0.0}, true);
    c_scene_vehicle_component_logic_gate* blinker = logic_panel_block(raft, "Blinker");
    c_scene_vehicle_component_logic_gate* inverted = logic_panel_block(raft, "Blink Inverted");
    c_scene_vehicle_component_logic_gate* delayed = logic_panel_block(raft, "Blink Delayed");
    c_scene_vehicle_component_logic_gate* function = logic_panel_block(raft, "Twice Plus One");
    c_scene_vehicle_component_logic_gate* counter = logic_panel_block(raft, "Counter");
    ASSERT_NE(blinker, nullptr);
    ASSERT_NE(inverted, nullptr);
    ASSERT_NE(delayed, nullptr);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(function->expression_valid);
    EXPECT_EQ(blinker->timer_scalar_1, 0.5f);

    std::string blink_pattern;
    int inverted_matches = 0;
    for (int t = 0; t < 120; ++t)
    {
        const bool before = blinker->output_bool.value;
        tick();
        blink_pattern.push_back(blinker->output_bool.value ? '1' : '0');
        // The NOT gate sees the blinker's output of the tick before.
        inverted_matches += inverted->output_bool.value == !before ? 1 : 0;
    }
    EXPECT_EQ(inverted_matches, 120);
    // 30 ticks on, 30 off: two whole cycles show 60 of each.
    EXPECT_EQ(std::count(blink_pattern.begin(), blink_pattern.end(), '1'), 60) << blink_pattern;
    EXPECT_NE(blink_pattern.find(std::string(30, '1')), std::string::npos) << blink_pattern;
    EXPECT_NE(blink_pattern.find(std::string(30, '0')), std::string::npos) << blink_pattern;
    // A 15-tick delay follows a 30-tick pattern.
    EXPECT_EQ(delayed->timer, 15u);
    EXPECT_EQ(function->output_float_1.value, 7.0f);
    // 0.1 of a range of 10 per second for about two seconds.
    EXPECT_NEAR(counter->output_float_1.value, 2.0f, 0.05f);
    EXPECT_EQ(counter->output_float_val, counter->output_float_1.value);
}

TEST_F(SceneLogicPanel, ABlinkerSavedMidBlinkCarriesOn)
{
    c_scene_vehicle& first = add(1, logic_panel_text(), {0.0, 5.0, 0.0}, true);
    c_scene_vehicle_component_logic_gate* blinker = logic_panel_block(first, "Blinker");
    ASSERT_NE(blinker, nullptr);
    for (int t = 0; t < 47; ++t)
        tick();
    const vx_array<std::uint8_t> saved = logic_panel_record(*blinker);
    const std::uint32_t saved_timer = blinker->timer;
    std::string expected;
    for (int t = 0; t < 40; ++t)
    {
        tick();
        expected.push_back(blinker->output_bool.value ? '1' : '0');
    }

    c_scene_vehicle& second = add(2, logic_panel_text(), {40.0, 5.0, 0.0}, true);
    c_scene_vehicle_component_logic_gate* restored = logic_panel_block(second, "Blinker");
    ASSERT_NE(restored, nullptr);
    // The input already shows the constant's on before the record is read.
    tick();
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(saved));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { restored->serialise(4u, archive, element); });
    ASSERT_FALSE(archive.overrun());
    EXPECT_EQ(restored->timer, saved_timer);
    std::string resumed;
    for (int t = 0; t < 40; ++t)
    {
        tick();
        resumed.push_back(restored->output_bool.value ? '1' : '0');
    }
    EXPECT_EQ(resumed, expected);
}

} // namespace
