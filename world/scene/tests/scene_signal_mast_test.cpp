// Indicators and a sign on a vehicle through the real container: our own signal mast winds its
// siren up, shows a constant number, shines its laser pointer and keeps its sign's colours
// through a save.

#include "engine/serialise/vx_xml_document.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/file/vehicle_state.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Reads the mast's definition from the source tree. Binary mode keeps the bytes as they are, and a
// file that cannot be opened gives an empty string.
std::string mast_debris_text()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/signal_mast.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mast's indicator of the sub-type.
c_scene_vehicle_component_indicator* mast_indicator(c_scene_vehicle& vehicle, e_indicator_type kind)
{
    // Looks at the first body alone and returns the first match, or null when none fits; the body
    // keeps the ownership.
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        auto* found = dynamic_cast<c_scene_vehicle_component_indicator*>(owned.get());
        if (found != nullptr && found->sub_type() == static_cast<std::int32_t>(kind))
            return found;
    }
    return nullptr;
}

// The attribute's value in the element that first follows `after` in the text.
std::string mast_attribute(const std::string& text, const std::string& after, const std::string& name)
{
    const std::size_t from = text.find(after);
    if (from == std::string::npos)
        return {};
    // The leading space rejects a longer name that merely ends the same way, and the equals sign
    // keeps gc from matching gca.
    const std::size_t at = text.find(" " + name + "=\"", from);
    if (at == std::string::npos)
        return {};
    // 3 counts the space, the equals sign and the opening quote: for gc the value starts 5
    // characters after the match.
    const std::size_t start = at + name.size() + 3;
    return text.substr(start, text.find('"', start) - start);
}

class SceneSignalMast : public scene_vehicle_pipeline_fixture
{
};

TEST_F(SceneSignalMast, SirenLaserAndSoundPointsRunWithTheTicks)
{
    c_scene_vehicle& mast = add(41, mast_debris_text(), {60.0, 0.0, 60.0}, true);
    c_scene_vehicle_component_indicator* siren = mast_indicator(mast, e_indicator_type::siren);
    c_scene_vehicle_component_indicator* digits = mast_indicator(mast, e_indicator_type::digit_display);
    c_scene_vehicle_component_indicator* laser = mast_indicator(mast, e_indicator_type::laser_pointer);
    auto* sign = pipeline_find_component<c_scene_vehicle_component_sign>(mast);
    ASSERT_NE(siren, nullptr) << load_log.lines;
    ASSERT_NE(digits, nullptr);
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(siren->sound.is_bound()) << "the siren's definition has its horn";
    EXPECT_TRUE(sign->glow_colours[0] == (vx_color{0, 0, 0, 0}));
    EXPECT_TRUE(sign->glow_colours[40] == (vx_color{255, 176, 0, 255}));

    std::vector<float> intensities;
    std::uint32_t reports = 0;
    std::uint32_t reports_off_cycle = 0;
    std::uint32_t shining = 0;
    for (int i = 0; i < 320; ++i)
    {
        // The layers go first, so the points the mast adds in tick() are still there to be
        // counted.
        tick_world_layers();
        const std::uint32_t counter = scene.layers.noise_counter;
        const std::uint32_t before = scene.layers.noise_points.size();
        tick();
        // The min keeps the unsigned difference from wrapping when the list is shorter after the
        // tick: 3 before and 1 after gives 0, 3 before and 4 after gives 1.
        const std::uint32_t added =
            scene.layers.noise_points.size() - std::min(before, scene.layers.noise_points.size());
        if (added > 0)
            (counter == 0 ? reports : reports_off_cycle) += 1;
        intensities.push_back(siren->siren_intensity);
        if (laser->value_bool)
        {
            ++shining;
            // One point and not a growing number: the pointer adds itself anew each tick to a list
            // that starts empty.
            ASSERT_EQ(scene.layers.laser_points.size(), 1u) << "tick " << i;
            EXPECT_EQ(scene.layers.laser_points.at(0).channel, 43);
            EXPECT_FALSE(scene.layers.laser_points.at(0).infrared);
        }
    }
    EXPECT_GT(shining, 310u) << "the pointer shines every tick once switched on";
    EXPECT_GE(reports, 4u);
    EXPECT_EQ(reports_off_cycle, 0u) << "sound points come only on the reporting tick";

    // Once switched on, the siren rises by one step per tick until it is full.
    std::size_t first = 0;
    // Skips the ticks before the siren starts. If it never starts, first ends at 320 and the
    // assertion stops the test before the vector is indexed.
    while (first < intensities.size() && intensities[first] == 0.0f)
        ++first;
    ASSERT_LT(first, 10u);
    EXPECT_FLOAT_EQ(intensities[first], 0.0035f);
    // The last step is cut to what is missing: 285 steps of 0.0035 give 0.9975, so step 286 adds
    // only 0.0025. With a start before tick 10 the siren is full by about tick 296, inside the
    // 320.
    for (std::size_t i = first + 1; i < intensities.size() && intensities[i - 1] < 1.0f; ++i)
        EXPECT_NEAR(intensities[i] - intensities[i - 1], std::min(0.0035f, 1.0f - intensities[i - 1]), 1e-5f)
            << i;
    EXPECT_EQ(intensities.back(), 1.0f);
    EXPECT_EQ(digits->value_f32, 42.5f);
    EXPECT_TRUE(sign->value_bool);
}

TEST_F(SceneSignalMast, SavedMastKeepsItsSirenAndSign)
{
    const std::string source = mast_debris_text();
    std::string state_text;
    std::string design_text;
    {
        c_scene_vehicle& mast = add(42, source, {60.0, 0.0, 60.0}, true);
        for (int i = 0; i < 100; ++i)
            tick();
        // 100 ticks at 0.0035 give at most 0.35, and a start up to ten ticks late still leaves
        // more than 0.31, so the siren is caught partway up.
        const float halfway = mast_indicator(mast, e_indicator_type::siren)->siren_intensity;
        EXPECT_GT(halfway, 0.3f);
        EXPECT_LT(halfway, 0.4f);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(mast.write_state_text(library.get(), bytes));
        state_text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(mast.write_definition_text(library.get(), bytes));
        design_text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The first mast has to be gone before the second takes the same place; the reference to
        // it must not be used from here on.
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
    EXPECT_NE(state_text.find("siren_intensity=\"0.3"), std::string::npos) << state_text.substr(0, 3000);
    EXPECT_EQ(mast_attribute(design_text, "d=\"sign\"", "gc"), mast_attribute(source, "d=\"sign\"", "gc"));
    EXPECT_EQ(mast_attribute(design_text, "d=\"sign\"", "gca"), mast_attribute(source, "d=\"sign\"", "gca"));
    // An empty result means that the written design has no such attribute from the digital display
    // onward.
    EXPECT_EQ(mast_attribute(design_text, "d=\"digital_display\"", "decimal_point_pos"), "");

    // Built from the written design and not from the source file, so the checks below test that
    // output too; the saved state is laid over it as a separate step.
    c_scene_vehicle& again = add(43, design_text, {60.0, 0.0, 60.0}, true);
    vx_archive archive(e_archive_mode::xml, false);
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(state_text.size()));
    std::memcpy(bytes.data(), state_text.data(), state_text.size());
    ASSERT_TRUE(archive.load_input(bytes));
    ASSERT_TRUE(serialise_vehicle_state(again, {nullptr, &scene.physics, 6}, archive, archive.root()));
    c_scene_vehicle_component_indicator* siren = mast_indicator(again, e_indicator_type::siren);
    ASSERT_NE(siren, nullptr);
    // Read before the first tick, so the value can only come from the saved state.
    const float restored = siren->siren_intensity;
    EXPECT_GT(restored, 0.3f);
    tick();
    EXPECT_GT(siren->siren_intensity, restored) << "the siren winds on from its saved intensity";
    auto* sign = pipeline_find_component<c_scene_vehicle_component_sign>(again);
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->glow_colours[0] == (vx_color{0, 0, 0, 0}));
    EXPECT_TRUE(sign->face_colours[0] == (vx_color{192, 32, 32, 255}));
}

} // namespace
