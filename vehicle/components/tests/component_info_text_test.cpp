/*
 * Tests the text shown for a component's ports, the lookups of node names, colours and link
 * widths, and the rule that places an error icon. Port lines come from a bound engine or from slot
 * lists filled by hand, and a line packs label, value and type number between "###" marks. Tests
 * that expect catalogue words first load the shared text table. The icon test calls a plain
 * decision function that is told which screen elements exist already.
 */
#include "definitions/text_table.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{

// Loads the catalogue into the shared text table. The static inside is initialised on the first
// call alone, so every test that needs the words can call this, whichever runs first.
void info_texts_registered()
{
    static const bool done = []
    {
        for (const text_catalogue_entry& entry : text_catalogue())
            text_table_set(text_table_get_instance(), entry.id, entry.text);
        return true;
    }();
    (void)done;
}

struct info_label_case
{
    const char* label;
    const char* shown;
};

TEST(component_info_text, labels_lose_their_key_hint)
{
    // A hint is cut from one character before "$[" through "]", or to the end when it is not
    // closed. At index 0 there is no character before it, so "$[key] Starter" stays whole. Cutting
    // " $[g]" from "Gear $[g] two" leaves "Gear" and " two".
    const info_label_case cases[] = {
        {"Throttle", "Throttle"},
        {"Throttle $[up]", "Throttle"},
        {"$[key] Starter", "$[key] Starter"},
        {"Fuel $[f", "Fuel"},
        // The character before the hint goes with it, blank or not.
        {"Throttle$[up]", "Throttl"},
        {"Gear $[g] two", "Gear two"},
        {"Speed  ", "Speed"},
    };
    for (const info_label_case& c : cases)
    {
        const vx_string line = format_tooltip_line(c.label, "1.5", 1);
        // With the plain label this is "###0Throttle###11.5###11": the value 1.5 follows its
        // "###1" directly, and the last digit is the type passed in.
        EXPECT_EQ(line.view(), std::string("###0") + c.shown + "###1" + "1.5" + "###1" + "1") << c.label;
    }
}

// An engine definition with one labelled node of each port the engine binds.
c_component_definition info_engine_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(5);
    // The two number outputs share voxel, mode and type, so only their order and label tell "RPS"
    // from "Temperature".
    builder.logic_node({0, 0, 0}, m::input, t::number, 0, "Throttle")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Starter")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "RPS")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Temperature")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "Fuel")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    return builder.take();
}

TEST(component_info_text, port_lines_follow_the_port_kinds)
{
    info_texts_registered();
    // The engine is given a pointer to this definition, so the definition is declared first and
    // outlives it.
    c_component_definition definition = info_engine_definition();
    c_scene_vehicle_component_engine engine;
    engine.set_definition(&definition);
    engine.bind_ports();
    engine.register_ports();
    engine.input_1_axis.value = 0.25f;
    engine.input_on_off.value = true;
    engine.output_rps.value = 12.0f;
    engine.torque.flow = 3.5f;
    c_vehicle_fluid_network fuel;
    fuel.contents.vol_total = 0.5f;
    fuel.add_slot(&engine.fuel_port);
    // The line scales both fluid figures: 0.05 transferred shows as 30.0L/s (times 600) and 0.5 in
    // the network as 5L (times 10).
    engine.fuel_port.transferred = 0.05f;
    engine.electric.charge_fraction = 0.5f;

    vehicle_game_settings settings;
    const std::string lines(engine.get_info_lines(settings).view());
    // Lines are grouped by port kind, not by definition order: Shaft was added before Fuel but
    // comes after it. The last digit is the node type, so fluid ends in 3 and power in 2.
    // Temperature was never set and shows zero.
    EXPECT_EQ(lines, "###0Throttle###10.250000###11"
                     "###0Starter###1True###10"
                     "###0RPS###112.000000###11"
                     "###0Temperature###10.000000###11"
                     "###0Fuel###130.0L/s / 5L###13"
                     "###0Shaft###13.500000###12"
                     "###0Power###10.500000###14");

    // Without a network the fluid port shows "-"; infinite batteries give full supply.
    engine.fuel_port.network = nullptr;
    engine.input_on_off.value = false;
    settings.infinite_batteries = true;
    const std::string again(engine.get_info_lines(settings).view());
    EXPECT_NE(again.find("###0Starter###1False###10"), std::string::npos);
    EXPECT_NE(again.find("###0Fuel###1-###13"), std::string::npos);
    EXPECT_NE(again.find("###0Power###11.000000###14"), std::string::npos);

    // The hover text: the name alone at detail 1, then the lines at 2.
    const std::string name(engine.get_display_name_copy().view());
    EXPECT_EQ(engine.format_value(0.0f, 1, settings).view(), name);
    // Name and lines join without a separator. The ports and settings are still as changed above,
    // so the second text is the one to compare with.
    EXPECT_EQ(engine.format_value(0.0f, 2, settings).view(), name + again);
}

TEST(component_info_text, rope_composite_and_unbound_ports)
{
    info_texts_registered();
    c_component_slot_lists lists;
    c_definition_logic_node rope_node;
    rope_node.label = vx_string("Rope");
    rope_node.type = e_logic_node_type::rope;
    c_vehicle_rope_slot rope;
    rope.node = &rope_node;
    rope.editor_connected = 1;
    c_vehicle_rope_slot unbound_rope;
    c_definition_logic_node composite_node;
    composite_node.type = e_logic_node_type::composite;
    c_vehicle_logic_slot_input_composite composite;
    composite.node = &composite_node;
    c_vehicle_sail_slot sail;
    // The sail borrows the labelled rope node, so a sail that gave a line would add a second
    // "Rope". The composite and the rope without a node add none either.
    sail.node = &rope_node;
    lists.rope.push_back(&rope);
    lists.rope.push_back(&unbound_rope);
    lists.logic.push_back(&composite);
    lists.sail.push_back(&sail);
    EXPECT_EQ(component_port_info_lines(lists, {}).view(), "###0Rope###1True###18");
}

TEST(component_info_text, node_type_names_colours_and_widths)
{
    info_texts_registered();
    const char* names[] = {"on/off",    "number", "power", "fluid", "electric",
                           "composite", "video",  "audio", "rope"};
    logic_node_palette palette{};
    for (std::uint32_t i = 0; i < palette.size(); ++i)
        palette[i] = 0x11000000u + i;
    for (std::int32_t type = 0; type < 9; ++type)
    {
        EXPECT_EQ(e_logic_node_type_name(type).view(), names[type]);
        EXPECT_EQ(e_logic_node_type_colour(type, palette), 0x11000000u + static_cast<std::uint32_t>(type));
    }
    // 9 is one past the last type and -1 lies below the first. Both give an empty name and opaque
    // black, a colour the palette does not hold.
    for (std::int32_t type : {9, -1})
    {
        EXPECT_TRUE(e_logic_node_type_name(type).is_empty());
        EXPECT_EQ(e_logic_node_type_colour(type, palette), 0xFF000000u);
    }
    EXPECT_FLOAT_EQ(c_vehicle_logic_node_link::line_width(e_logic_node_type::rope, true), 4.0f);
    EXPECT_FLOAT_EQ(c_vehicle_logic_node_link::line_width(e_logic_node_type::rope, false), 3.0f);
    EXPECT_FLOAT_EQ(c_vehicle_logic_node_link::line_width(e_logic_node_type::number, true), 1.0f);
    EXPECT_FLOAT_EQ(c_vehicle_logic_node_link::line_width(e_logic_node_type::on_off, false), 0.4f);
}

TEST(component_error_icon, placement_and_visibility)
{
    // A camera at the origin looking down -z with an identity projection but w = -z.
    component_icon_camera camera;
    vx_mat4d projection;
    // Row 3 now yields w = -z, so the point at z = -1 has w = 1 and its x and y pass through the
    // division unchanged.
    projection.at(3, 3) = 0.0;
    projection.at(3, 2) = -1.0;
    camera.view_projection = projection;
    const vx_vec3d ahead{0.5, 0.25, -1.0};
    const component_icon_elements made{true, true};

    // An aspect above 1 stretches x: 0.5 * 1.5 = 0.75. Below 1, as in the next call, y is divided
    // instead: 0.25 / 0.75.
    const component_icon_decision wide = decide_error_icon(ahead, camera, 1.5f, true, true, true, {});
    EXPECT_TRUE(wide.create_icon);
    EXPECT_TRUE(wide.icon_shown);
    EXPECT_FLOAT_EQ(wide.screen.x, 0.75f);
    EXPECT_FLOAT_EQ(wide.screen.y, 0.25f);

    const component_icon_decision tall = decide_error_icon(ahead, camera, 0.75f, true, true, true, made);
    EXPECT_FALSE(tall.create_icon);
    EXPECT_FLOAT_EQ(tall.screen.x, 0.5f);
    EXPECT_FLOAT_EQ(tall.screen.y, 0.25f / 0.75f);
    EXPECT_TRUE(tall.tooltip_shown);
    EXPECT_TRUE(tall.text_visible);

    // A closed tooltip hides with its text; the icon stays.
    const component_icon_decision closed = decide_error_icon(ahead, camera, 1.0f, true, false, true, made);
    EXPECT_TRUE(closed.icon_shown);
    EXPECT_FALSE(closed.tooltip_shown);
    EXPECT_FALSE(closed.text_visible);

    // Here w is -1, and dividing by it would still give an on-screen point, (-0.5, -0.25), so the
    // sign of w has to be checked.
    const component_icon_decision behind =
        decide_error_icon({0.5, 0.25, 1.0}, camera, 1.0f, true, true, true, made);
    EXPECT_FALSE(behind.icon_shown);
    EXPECT_FALSE(behind.tooltip_shown);

    // An error that clears hides the icon on the next call, and none is ever made without one.
    const component_icon_decision cleared = decide_error_icon(ahead, camera, 1.0f, false, true, true, made);
    EXPECT_FALSE(cleared.icon_shown);
    EXPECT_FALSE(cleared.tooltip_shown);
    EXPECT_FALSE(decide_error_icon(ahead, camera, 1.0f, false, true, true, {}).create_icon);
}

} // namespace
