// Microcontrollers on vehicles through the real container with its "vehicle_tick" workers: our own
// signal buoy counts ticks through its design and script, saves its state and continues from it.

#include "engine/serialise/vx_xml_document.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/file/vehicle_state.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::string read_debris(const char* name)
{
    // Binary mode keeps the bytes as they are on disk. A file that does not open gives an empty
    // string and no error here, so it shows up in the asserts of the calling test.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneMicrocontroller : public scene_vehicle_pipeline_fixture
{
protected:
    // The buoy's counter, read straight from its block.
    static float counter_of(c_scene_vehicle_component_microprocessor& chip)
    {
        // Walks the blocks of the design's root for the first of type 37 and reads its first
        // output. The result is -1 when there is no such block or its output is not a number,
        // which no real count can be.
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : chip.design.root.components)
        {
            if (block->get_type() == 37)
            {
                return block->outputs.at(0)->as_f32() != nullptr ? block->outputs.at(0)->as_f32()->value
                                                                 : -1.0f;
            }
        }
        return -1.0f;
    }

    // The lamp value expected for a count: on for 0 to 59, off for 60 to 119, on again from 120.
    // For example 59 / 60 floors to 0, which is even, and 60 / 60 gives 1, which is odd.
    static bool lamp_rule(float ticks)
    {
        return static_cast<std::int64_t>(std::floor(ticks / 60.0f)) % 2 == 0;
    }
};

TEST_F(SceneMicrocontroller, TheSignalBuoyCountsTicksThroughItsScript)
{
    c_scene_vehicle& buoy = add(31, read_debris("signal_buoy.xml"), {40.0, 0.0, 40.0}, true);
    auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(buoy);
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(chip->design.name, "Signal Buoy");
    ASSERT_EQ(chip->on_off_outputs.size(), 1u);
    ASSERT_EQ(chip->number_outputs.size(), 1u);
    // Slot numbers run across both kinds of output here: slot 0 is the on/off lamp and slot 1 the
    // number.
    EXPECT_EQ(chip->get_logic_slot(0)->node->label, "Lamp");
    EXPECT_EQ(chip->get_logic_slot(1)->node->label, "Ticks");
    EXPECT_TRUE(chip->shows_interaction_hint());

    std::vector<float> counts;
    for (int i = 0; i < 120; ++i)
    {
        tick();
        // Pushed after each tick, so counts[i] is the counter as tick i left it.
        counts.push_back(counter_of(*chip));
        const float ticks = chip->number_outputs.at(0)->value;
        // The comparison looks four entries back from the end, so it needs at least four: at i = 3
        // the output is held against counts[0], and at i = 119 against counts[116].
        if (counts.size() > 3)
        {
            // One tick per link: counter -> write -> script -> read, then out in the same tick.
            ASSERT_EQ(ticks, counts[counts.size() - 4]) << "tick " << i;
            // The lamp comes from the same script output, once the script has run.
            ASSERT_EQ(chip->on_off_outputs.at(0)->value, lamp_rule(ticks))
                << "tick " << i << " count " << ticks;
        }
    }
    // Guards against a chip that stands still, since an output and a counter both stuck at 0 would
    // satisfy the comparisons in the loop.
    EXPECT_GT(chip->number_outputs.at(0)->value, 100.0f);
    for (const vx_owned_ptr<c_microprocessor_component_base>& block : chip->design.root.components)
    {
        if (block->get_type() == 56)
        {
            EXPECT_EQ(chip->format_value(0.0f, 0, vehicle_game_settings{}).view().find("error"),
                      std::string::npos);
        }
    }
    // The hover text shows the count with four decimals.
    EXPECT_NE(std::string(chip->format_value(0.0f, 0, vehicle_game_settings{}).c_str()).find("<0>ticks: <2>"),
              std::string::npos);
}

TEST_F(SceneMicrocontroller, TheCountContinuesFromASavedState)
{
    std::string state_text;
    float saved_count = 0.0f;
    {
        c_scene_vehicle& buoy = add(32, read_debris("signal_buoy.xml"), {40.0, 0.0, 40.0}, true);
        auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(buoy);
        ASSERT_NE(chip, nullptr);
        for (int i = 0; i < 90; ++i)
        {
            tick();
        }
        // The chip's output is saved, not the counter block, which runs three ticks ahead; 90
        // ticks therefore leave a value a little under 90.
        saved_count = chip->number_outputs.at(0)->value;
        ASSERT_GT(saved_count, 80.0f);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(buoy.write_state_text(library.get(), bytes));
        // The length is passed along because the byte array carries its own count and need not end
        // in a zero.
        state_text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_NE(state_text.find("<of0"), std::string::npos) << state_text.substr(0, 2000);
        EXPECT_EQ(state_text.find("nan"), std::string::npos);
        // The first buoy goes completely, its queued physics events included, before a second one
        // is put at the same place. The references to it are dead from here on, and the block ends
        // their scope.
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }

    // A new vehicle from the same file under another id: it owes nothing to the first, so a high
    // count can only come from the saved text.
    c_scene_vehicle& again = add(33, read_debris("signal_buoy.xml"), {40.0, 0.0, 40.0}, true);
    auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(again);
    ASSERT_NE(chip, nullptr);
    vx_archive archive(e_archive_mode::xml, false);
    vx_array<std::uint8_t> bytes;
    // The array gets its full size first, as memcpy writes straight into its storage.
    bytes.set_count(static_cast<std::uint32_t>(state_text.size()));
    std::memcpy(bytes.data(), state_text.data(), state_text.size());
    ASSERT_TRUE(archive.load_input(bytes));
    ASSERT_NE(vx_xml_document::first_child(archive.root(), "vehicle_state"), nullptr);
    ASSERT_TRUE(serialise_vehicle_state(again, {nullptr, &scene.physics, 6}, archive, archive.root()));
    // Compared before any tick: reading the state restores the output itself, so the value does
    // not wait for the script to run again.
    EXPECT_EQ(chip->number_outputs.at(0)->value, saved_count);

    for (int i = 0; i < 10; ++i)
    {
        tick();
    }
    // The blocks kept their state: the count goes on from the saved value, not from 0.
    EXPECT_GE(chip->number_outputs.at(0)->value, saved_count + 9.0f);
    // Ten ticks may add 9 to 11, one either way. From a saved 87 that allows 96 to 98, while a
    // count restarted at 0 would be near 10.
    EXPECT_LE(chip->number_outputs.at(0)->value, saved_count + 11.0f);
}

TEST_F(SceneMicrocontroller, ARunawayScriptIsStoppedAndTheTickGoesOn)
{
    c_scene_vehicle& runaway = add(34, read_debris("runaway_chip.xml"), {60.0, 0.0, 60.0}, true);
    auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(runaway);
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(chip->design.root.components.size(), 1u);
    // Reaching the end of this loop is part of the test: a script that never gave control back
    // would hang the first tick.
    for (int i = 0; i < 3; ++i)
    {
        tick();
    }
    // Copied into a std::string, so the text can still be searched and printed after this
    // statement.
    const std::string hover = chip->format_value(0.0f, 0, vehicle_game_settings{}).c_str();
    // The stop is reported through the chip's hover text, the same call that shows the tick count
    // on the buoy.
    EXPECT_NE(hover.find("max execution time exceeded"), std::string::npos) << hover;
}

} // namespace
