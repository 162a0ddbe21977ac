// A vehicle's microcontrollers within their caps and their share of the tick: a load over a cap is
// refused with a line (its files kept), and a vehicle whose chips hold more blocks than its share
// steps them less often while the others keep stepping every tick.

#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::string signal_buoy()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/signal_buoy.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The buoy with `extra` more blocks in its chip, none of them wired: 9 + extra blocks and bridges.
std::string heavier_buoy(std::uint32_t extra)
{
    std::string text = signal_buoy();
    std::string blocks;
    for (std::uint32_t i = 0; i < extra; ++i)
        blocks += "<c type=\"16\"><object id=\"" + std::to_string(100 + i) + "\"/></c>";
    const std::string anchor = "<c type=\"16\">";
    text.insert(text.find(anchor), blocks);
    const std::string counter = "id_counter=\"9\"";
    text.replace(text.find(counter), counter.size(), "id_counter=\"" + std::to_string(100 + extra) + "\"");
    return text;
}

float counter_of(c_scene_vehicle& vehicle)
{
    auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(vehicle);
    if (chip == nullptr)
        return -1.0f;
    for (const vx_owned_ptr<c_microprocessor_component_base>& block : chip->design.root.components)
    {
        if (block->get_type() == 37 && block->outputs.at(0)->as_f32() != nullptr)
            return block->outputs.at(0)->as_f32()->value;
    }
    return -1.0f;
}

class SceneLogicShare : public scene_vehicle_pipeline_fixture
{
protected:
    // The vehicle's load on this thread, with the limits; its lines in `log`.
    bool load(const std::string& text, const vehicle_logic_limits& limits)
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle.vehicle_id = 7;
        vehicle_load_inputs inputs;
        inputs.definitions = library.get();
        inputs.data = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        inputs.log = &log;
        inputs.logic = limits;
        inputs.file_name = "vehicles/7.xml";
        vehicle.load_from_data(inputs);
        interval = vehicle.logic_step_interval;
        return !vehicle.load_failed && vehicle.body_count() > 0;
    }

    scene_pipeline_log log;
    std::uint32_t interval = 0;
};

struct cap_case
{
    vehicle_logic_limits limits;
    bool loads;
    const char* line;
};

TEST_F(SceneLogicShare, ALoadPastABlockCapIsRefusedWithALine)
{
    // The buoy's chip: 7 blocks and 2 bridges.
    const cap_case cases[] = {
        {{9, 9, 9}, true, nullptr},
        {{8, 100, 100},
         false,
         "[ERROR] Vehicle 7 cannot be loaded: the microcontroller \"Signal Buoy\" holds 9 blocks, over the "
         "limit of 8 per microcontroller (vehicles/7.xml, kept as it is)\n"},
        {{100, 8, 100},
         false,
         "[ERROR] Vehicle 7 cannot be loaded: its microcontrollers hold 9 blocks, over the limit of 8 per "
         "vehicle (vehicles/7.xml, kept as it is)\n"},
    };
    for (const cap_case& c : cases)
    {
        log.lines.clear();
        EXPECT_EQ(load(signal_buoy(), c.limits), c.loads) << log.lines;
        EXPECT_EQ(log.lines, c.line != nullptr ? c.line : "");
    }
}

TEST_F(SceneLogicShare, AVehicleOverItsShareStepsItsLogicLessOftenWithALine)
{
    ASSERT_TRUE(load(heavier_buoy(31), {16384, 32768, 10}));
    EXPECT_EQ(interval, 4u);
    EXPECT_EQ(log.lines,
              "[WARNING] Vehicle 7: its microcontrollers hold 40 blocks, over its logic share of 10 "
              "a tick: they step once every 4 ticks\n");
}

// Through the container and the world tick: the heavy buoy counts a quarter as fast, the light
// one every tick.
TEST_F(SceneLogicShare, TheOthersKeepTheirRate)
{
    scene.vehicles.logic_limits = {16384, 32768, 10};
    c_scene_vehicle& light = add(41, signal_buoy(), {40.0, 0.0, 40.0}, true);
    c_scene_vehicle& heavy = add(42, heavier_buoy(31), {80.0, 0.0, 40.0}, true);
    ASSERT_EQ(light.logic_step_interval, 1u);
    ASSERT_EQ(heavy.logic_step_interval, 4u);
    const float light_start = counter_of(light);
    const float heavy_start = counter_of(heavy);
    for (int i = 0; i < 120; ++i)
        tick();
    EXPECT_EQ(counter_of(light) - light_start, 120.0f);
    // The counter is read a tick behind its evaluation: 29 or 30 steps, by the phase.
    EXPECT_NEAR(counter_of(heavy) - heavy_start, 30.0f, 1.0f);
}

// Two heavy chips on one vehicle take turns: each steps once every 8 ticks, never on the same tick.
TEST_F(SceneLogicShare, TheChipsOfAVehicleTakeTurns)
{
    std::string text = heavier_buoy(31);
    const std::size_t from = text.find("<c d=\"microprocessor\">");
    const std::size_t to = text.find("<c d=\"small_light\">");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string second = text.substr(from, to - from);
    const std::string place = "<vp y=\"1\"/>";
    ASSERT_NE(second.find(place), std::string::npos);
    second.replace(second.find(place), place.size(), "<vp y=\"1\" z=\"2\"/>");
    text.insert(to, second);
    scene.vehicles.logic_limits = {16384, 32768, 10};
    c_scene_vehicle& vehicle = add(43, text, {40.0, 0.0, 40.0}, true);
    ASSERT_EQ(vehicle.logic_step_interval, 8u);
    std::vector<c_scene_vehicle_component_microprocessor*> chips;
    for (const auto& component : vehicle.bodies.at(0)->components)
    {
        if (auto* chip = component->as_microprocessor())
            chips.push_back(chip);
    }
    ASSERT_EQ(chips.size(), 2u);
    const auto count = [](c_scene_vehicle_component_microprocessor* chip)
    {
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : chip->design.root.components)
        {
            if (block->get_type() == 37)
                return block->outputs.at(0)->as_f32()->value;
        }
        return -1.0f;
    };
    float last[2] = {count(chips[0]), count(chips[1])};
    const float start[2] = {last[0], last[1]};
    for (int i = 0; i < 160; ++i)
    {
        tick();
        const float now[2] = {count(chips[0]), count(chips[1])};
        EXPECT_FALSE(now[0] != last[0] && now[1] != last[1]) << "tick " << i;
        last[0] = now[0];
        last[1] = now[1];
    }
    EXPECT_NEAR(last[0] - start[0], 20.0f, 1.0f);
    EXPECT_NEAR(last[1] - start[1], 20.0f, 1.0f);
}

} // namespace
