// Hostile numbers written into every kind of component with a number or composite input, as a
// chip's wire delivers them: each kind of the game's set is loaded alone, fed the table of values
// for a few ticks each, and its saved state holds only finite numbers, none of them put right by
// the writer.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A chip's 1e300 reaches a wire as an infinity: the float has no room for it.
constexpr float hostile_values[] = {
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    3e38f,
    -3e38f,
    1e30f,
};

// A vehicle of the one component, by its file name.
std::string vehicle_of(const std::string& definition)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" bodies_id=\"1\"><bodies>"
           "<body unique_id=\"1\"><components><c d=\"" +
           definition + "\"><o r=\"1,0,0,0,1,0,0,0,1\" sc=\"1\"/></c></components></body></bodies></vehicle>";
}

bool takes_numbers(const c_component_definition& definition)
{
    for (const c_definition_logic_node& node : definition.logic_nodes)
    {
        if (node.mode == e_logic_node_mode::input &&
            (node.type == e_logic_node_type::number || node.type == e_logic_node_type::composite))
            return true;
    }
    return false;
}

// Every number and composite input of the component set to the value.
void feed(c_scene_vehicle_component_base& component, float value)
{
    auto* dynamic = dynamic_cast<c_scene_vehicle_component_dynamic_base*>(&component);
    if (dynamic == nullptr)
        return;
    c_vehicle_logic_data_composite composite;
    composite.bools = 0xFFFFFFFFu;
    composite.channels.fill(value);
    for (std::uint32_t i = 0; i < dynamic->get_logic_slot_count(); ++i)
    {
        c_vehicle_logic_slot* slot = dynamic->get_logic_slot(i);
        if (slot == nullptr)
            continue;
        slot->set_f32(value);
        slot->set_composite(composite);
        slot->set_bool(true);
        // What a wire delivers is finite before the component reads it.
        if (c_vehicle_logic_slot_input_f32* number = slot->as_input_f32())
            EXPECT_TRUE(std::isfinite(number->value)) << value;
        if (c_vehicle_logic_slot_input_composite* channels = slot->as_input_composite())
            EXPECT_TRUE(std::isfinite(channels->value.channels[31])) << value;
    }
}

class SceneHostileLogicInputs : public scene_vehicle_pipeline_fixture
{
};

// Every definition that takes numbers alone on a vehicle, then every vehicle of the game's debris
// set (pivots, rails and the other parts that only build as pairs or with their hull).
TEST_F(SceneHostileLogicInputs, NoComponentKindSavesANumberThatIsNotFinite)
{
    std::vector<std::pair<std::string, std::string>> vehicles;
    for (const vx_owned_ptr<c_component_definition>& definition : library->all_definitions)
    {
        if (definition->mirror_flags != 0 || !takes_numbers(*definition))
            continue;
        std::string name(definition->file_name.view());
        if (name.ends_with(".xml"))
            name.resize(name.size() - 4);
        vehicles.emplace_back(name, vehicle_of(name));
    }
    const std::size_t alone = vehicles.size();
    ASSERT_GT(alone, 25u);
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(MV_SOURCE_DIR) + "/rom/data/debris"))
    {
        std::ifstream in(file.path(), std::ios::binary);
        vehicles.emplace_back(file.path().filename().string(), std::string(std::istreambuf_iterator<char>(in),
                                                                           std::istreambuf_iterator<char>()));
    }
    ASSERT_GT(vehicles.size(), alone + 20);

    const std::regex not_finite("=\"-?(nan|inf)");
    std::uint32_t id = 100;
    std::uint32_t fed = 0;
    for (const auto& [name, text] : vehicles)
    {
        ++id;
        c_scene_vehicle& vehicle = add(id, text, {30.0 * (id - 100), 0.0, 0.0});
        // A part that builds only with its pair is fed on the debris vehicles that hold it.
        if (vehicle.bodies.empty())
            continue;
        ++fed;
        for (const float value : hostile_values)
        {
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
            {
                for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
                    feed(*component, value);
            }
            for (int i = 0; i < 3; ++i)
                tick();
        }
        vx_array<std::uint8_t> bytes;
        std::uint32_t put_right = 0;
        ASSERT_TRUE(vehicle.write_state_text(library.get(), bytes, &put_right)) << name;
        const std::string saved(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(put_right, 0u) << name;
        EXPECT_FALSE(std::regex_search(saved, not_finite)) << name;
        scene.vehicles.remove_vehicle(id, scene.physics);
        scene.physics.execute_events();
    }
    EXPECT_GT(fed, alone);
}

// Numbers beyond the range a component reads an input in are held, and saved, at the range's end.
TEST_F(SceneHostileLogicInputs, InputsWithARangeSaveOnlyValuesInIt)
{
    struct range_case
    {
        const char* definition;
        const char* input;
        float fed;
        const char* saved;
    };
    const range_case cases[] = {
        {"wheel_small", "input_float_2", 40.0f, "1"},
        {"wheel_small", "input_float", -3e38f, "0"},
        {"wheel_small", "input_float", 7.0f, "1"},
        {"rudder", "input_value", -1e30f, "-1"},
        {"ski", "input_float", 2.5f, "1"},
        {"jet_engine_exhaust_rotating", "input_f32_2", -9.0f, "-1"},
        {"rotor_small", "x_axis_value", 1e20f, "1"},
        {"engine", "input_1_axis", -2.0f, "0"},
        {"torque_clutch", "input_float_1", 3.0f, "1"},
    };
    std::uint32_t id = 300;
    for (const range_case& c : cases)
    {
        ++id;
        c_scene_vehicle& vehicle = add(id, vehicle_of(c.definition), {30.0 * (id - 300), 0.0, 0.0});
        ASSERT_FALSE(vehicle.bodies.empty()) << c.definition;
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : vehicle.bodies.at(0)->components)
            feed(*component, c.fed);
        for (int i = 0; i < 3; ++i)
            tick();
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(vehicle.write_state_text(library.get(), bytes)) << c.definition;
        const std::string saved(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The saved value; 0, the default, is written as no value (or no element at all).
        std::smatch found;
        const bool present = std::regex_search(
            saved, found, std::regex(std::string("<") + c.input + "(?: [^>]*)? value=\"([^\"]*)\""));
        EXPECT_EQ(present ? found[1].str() : std::string("0"), c.saved)
            << c.definition << " " << c.input << " " << c.fed << "\n"
            << saved;
        scene.vehicles.remove_vehicle(id, scene.physics);
        scene.physics.execute_events();
    }
}

// A chip whose script writes an infinity and a NaN: what leaves the chip is finite.
TEST_F(SceneHostileLogicInputs, AChipPutsOutOnlyFiniteNumbers)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/signal_buoy.xml", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string writes = "output.setNumber(1, n)";
    ASSERT_NE(text.find(writes), std::string::npos);
    for (const auto& [script, expected] : {std::pair<std::string, float>{"output.setNumber(1, (n + 1) / 0)",
                                                                         std::numeric_limits<float>::max()},
                                           std::pair<std::string, float>{"output.setNumber(1, -(n + 1) / 0)",
                                                                         -std::numeric_limits<float>::max()},
                                           std::pair<std::string, float>{"output.setNumber(1, 0 / 0)", 0.0f}})
    {
        std::string hostile = text;
        hostile.replace(hostile.find(writes), writes.size(), script);
        c_scene_vehicle& buoy = add(60, hostile, {40.0, 0.0, 40.0}, true);
        auto* chip = pipeline_find_component<c_scene_vehicle_component_microprocessor>(buoy);
        ASSERT_NE(chip, nullptr);
        for (int i = 0; i < 6; ++i)
            tick();
        EXPECT_EQ(chip->number_outputs.at(0)->value, expected) << script;
        scene.vehicles.remove_vehicle(60, scene.physics);
        scene.physics.execute_events();
    }
}

} // namespace
