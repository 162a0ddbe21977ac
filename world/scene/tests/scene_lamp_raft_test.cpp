// The lamp raft of our own through the real load and the scene's vehicle steps, batteries spent for
// real: lamps on their gates light, the damaged one flickers, the unwired one stays dark, the swivel
// lamp turns to its end, the microcontroller's composite wire colours the colour lamp and feeds the
// panel, and a press on the panel's flip switch reaches its output.
#include "engine/core/math/vx_vec.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/file/vehicle_state.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string lamp_raft_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/lamp_raft.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <typename T>
T* part_at(c_scene_vehicle& vehicle, const vx_vec3i& voxel)
{
    return dynamic_cast<T*>(vehicle.bodies.at(0)->get_component_at_voxel(voxel));
}

std::string state_text(c_scene_vehicle& vehicle)
{
    vx_archive archive(e_archive_mode::xml, true);
    EXPECT_TRUE(
        serialise_vehicle_state(vehicle, {nullptr, nullptr, serialise_flags_full}, archive, archive.root()));
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

class SceneLampRaft : public scene_spent_supplies_fixture
{
};

TEST_F(SceneLampRaft, LampsSwivelColourAndPanelOverSixHundredTicks)
{
    c_scene_vehicle& raft = add(1, lamp_raft_text(), {30.0, 0.5, 0.0}, false, 1);
    using light = c_scene_vehicle_component_light;
    using composite = c_scene_vehicle_component_composite;
    light* lamp_a = part_at<light>(raft, {2, 1, 0});
    light* lamp_b = part_at<light>(raft, {2, 1, 1});
    light* lamp_c = part_at<light>(raft, {2, 1, 2});
    auto* swivel = part_at<c_scene_vehicle_component_light_dynamic>(raft, {5, 1, 0});
    composite* colour = part_at<composite>(raft, {3, 1, 4});
    composite* panel = part_at<composite>(raft, {4, 1, 4});
    auto* battery = part_at<c_scene_vehicle_component_electric>(raft, {0, 1, 0});
    ASSERT_TRUE(lamp_a && lamp_b && lamp_c && swivel && colour && panel && battery) << load_log.lines;
    ASSERT_EQ(lamp_b->damage, 1u);
    ASSERT_EQ(lamp_b->flicker_phase, 12u);

    const float charge_at_start = battery->electric_a.p_charge;
    std::uint32_t b_lit = 0;
    for (int t = 0; t < 600; ++t)
    {
        tick();
        b_lit += lamp_b->is_on ? 1u : 0u;
        EXPECT_LE(lamp_b->damage_counter, 12u + 5u * 2u + 10u);
    }
    EXPECT_TRUE(lamp_a->is_on);
    EXPECT_FALSE(lamp_c->is_on);
    // Phase 12: lit 17 ticks of every 33.
    EXPECT_NEAR(b_lit, 600 * 17 / 33, 17);
    EXPECT_NEAR(swivel->rotation, 1.5707964f, 0.01f);
    EXPECT_FALSE(swivel->is_moving);
    EXPECT_TRUE(colour->backlight_on);
    EXPECT_EQ(colour->lamp_color, vx_color_from_hsv(0.25f, 1.0f, 0.5f));
    EXPECT_TRUE(panel->backlight_on);
    EXPECT_FLOAT_EQ(panel->instruments[0].val_float, 0.75f);
    EXPECT_EQ(panel->instruments[1].val_bits, 102u);
    EXPECT_FALSE(panel->output_composite.value.get_bool(3));
    EXPECT_LT(battery->electric_a.p_charge, charge_at_start);

    // A press on quarter 3 flips the switch on channel 4; one on the dial's quarter does nothing.
    const vx_vec3 switch_point{-0.06f, 0.0f, -0.06f};
    const vx_vec3 dial_point{0.06f, 0.0f, 0.06f};
    EXPECT_FALSE(panel->accepts_press_at(dial_point));
    ASSERT_TRUE(panel->accepts_press_at(switch_point));
    panel->press(true, switch_point);
    panel->press(false, switch_point);
    tick();
    EXPECT_TRUE(panel->instruments[3].val_bool);
    EXPECT_TRUE(panel->output_composite.value.get_bool(3));
    EXPECT_FLOAT_EQ(panel->output_composite.value.channels[3], 0.75f);

    const std::string state = state_text(raft);
    EXPECT_EQ(state.find("nan"), std::string::npos);
    EXPECT_EQ(state.find("inf"), std::string::npos);
}

} // namespace
