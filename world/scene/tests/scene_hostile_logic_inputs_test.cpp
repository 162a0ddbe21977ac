// Hostile numbers written into every kind of component with a number or composite input, as a
// chip's wire delivers them: each kind of the game's set is loaded alone, fed the table of values
// for a few ticks each, and its saved state holds only finite numbers, none of them put right by
// the writer.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

// A chip's 1e300 reaches a wire as an infinity: the float has no room for it.
constexpr float hostile_values[] = {
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e30f,
};

// A vehicle of the one component, by its file name.
std::string vehicle_of(const std::string& definition)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" bodies_id=\"1\"><bodies>"
           "<body unique_id=\"1\"><components><c d=\"" +
           definition +
           "\"><o r=\"1,0,0,0,1,0,0,0,1\" sc=\"1\"/></c></components></body></bodies></vehicle>";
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
    }
}

class SceneHostileLogicInputs : public scene_vehicle_pipeline_fixture
{
};

TEST_F(SceneHostileLogicInputs, NoComponentKindSavesANumberThatIsNotFinite)
{
    // One definition of each component type that takes numbers.
    std::set<std::int32_t> types;
    std::vector<std::string> names;
    for (const vx_owned_ptr<c_component_definition>& definition : library->all_definitions)
    {
        if (definition->mirror_flags != 0 || !takes_numbers(*definition) || !types.insert(definition->type).second)
            continue;
        std::string name(definition->file_name.view());
        if (name.ends_with(".xml"))
            name.resize(name.size() - 4);
        names.push_back(name);
    }
    ASSERT_GT(names.size(), 20u);

    const std::regex not_finite("=\"-?(nan|inf)");
    std::uint32_t id = 100;
    for (const std::string& name : names)
    {
        c_scene_vehicle& vehicle = add(++id, vehicle_of(name), {20.0 * (id - 100), 0.0, 0.0});
        if (vehicle.bodies.empty() || vehicle.bodies.at(0)->components.empty())
            continue;
        c_scene_vehicle_component_base& component = *vehicle.bodies.at(0)->components.at(0);
        for (const float value : hostile_values)
        {
            feed(component, value);
            for (int i = 0; i < 3; ++i)
                tick();
        }
        vx_array<std::uint8_t> bytes;
        std::uint32_t put_right = 0;
        ASSERT_TRUE(vehicle.write_state_text(library.get(), bytes, &put_right)) << name;
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(put_right, 0u) << name;
        EXPECT_FALSE(std::regex_search(text, not_finite)) << name;
    }
}

} // namespace
