// Events 24 and 25 applied to the component at their place, as every machine applies them.

#include "game/logic/c_game_logic.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

// One button component behind a fake world that knows it by vehicle 7 and voxel (1, 0, -2). The
// event makers below address the same place by default, so an event reaches the button unless a
// test asks for another vehicle.
class VehicleControlAppliers : public ::testing::Test
{
protected:
    // Gives the button a fresh definition of the wanted type and registers and binds its ports
    // again, so a test may call it twice to turn the same button into another kind. The type is
    // written before set_definition hands the definition over.
    void make_button(std::int32_t type)
    {
        component_definition_builder builder(8);
        builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off)
            .logic_node({}, e_logic_node_mode::output, e_logic_node_type::on_off)
            .logic_node({}, e_logic_node_mode::output, e_logic_node_type::number);
        definition = builder.take();
        definition.button_type = type;
        // The button gets the address of the fixture's definition, which is declared before it and
        // so is destroyed after it.
        button.set_definition(&definition);
        button.register_ports();
        button.bind_ports();
        world.control = &button;
        world.control_vehicle = 7;
        world.control_voxel = {1, 0, -2};
        context.settings.infinite_batteries = true;
    }

    static vx_owned_ptr<c_server_to_client_event_use_vehicle_button> use(bool pressed, bool release = false,
                                                                         std::uint32_t vehicle = 7)
    {
        auto owned = vx_make_owned<c_server_to_client_event_use_vehicle_button>();
        c_server_to_client_event_use_vehicle_button& event = *owned;
        event.peer_id = 3;
        event.vehicle_id = vehicle;
        event.voxel = {1, 0, -2};
        event.flag_a = pressed;
        event.flag_b = release;
        event.vector = {vx_x32::of(0.5f), vx_x32::of(0.0f), vx_x32::of(0.0f)};
        return owned;
    }
    static vx_owned_ptr<c_server_to_client_event_set_vehicle_button_float_input> value(float number,
                                                                                       std::uint32_t index)
    {
        auto owned = vx_make_owned<c_server_to_client_event_set_vehicle_button_float_input>();
        c_server_to_client_event_set_vehicle_button_float_input& event = *owned;
        event.vehicle_id = 7;
        event.voxel = {1, 0, -2};
        event.value = number;
        event.index = index;
        return owned;
    }

    fake_world world;
    c_game_logic logic{world, logic_role{true, true}};
    c_component_definition definition;
    c_scene_vehicle_component_button button;
    c_vehicle_tick_context context;
};

TEST_F(VehicleControlAppliers, APressTogglesOnceInTheNextTick)
{
    make_button(c_scene_vehicle_component_button::toggle_button);
    logic.components().apply_use_vehicle_button(*use(true));
    // Applying the event leaves the state alone; the change is made in simulate_tick.
    EXPECT_FALSE(button.button_is_on);
    button.simulate_tick(context);
    // A second tick without a new event: a press that counted in every tick would toggle twice and
    // leave the button off.
    button.simulate_tick(context);
    EXPECT_TRUE(button.button_is_on);
    logic.components().apply_use_vehicle_button(*use(false));
    button.simulate_tick(context);
    EXPECT_TRUE(button.button_is_on);
}

TEST_F(VehicleControlAppliers, ReleaseLetsGoAndOtherPlacesAreIgnored)
{
    make_button(c_scene_vehicle_component_button::lever);
    logic.components().apply_use_vehicle_button(*use(true));
    EXPECT_TRUE(button.input_from_world);
    // Pressed and release are both set here, and the release wins.
    logic.components().apply_use_vehicle_button(*use(true, true));
    EXPECT_FALSE(button.input_from_world);
    // The fake world's control belongs to vehicle 7, so a press for vehicle 8 must not raise the
    // input again.
    logic.components().apply_use_vehicle_button(*use(true, false, 8));
    EXPECT_FALSE(button.input_from_world);
}

TEST_F(VehicleControlAppliers, KeypadValuesGoToKeypadsOnly)
{
    make_button(c_scene_vehicle_component_button::keypad);
    logic.components().apply_set_vehicle_keypad_input(*value(42.5f, 0));
    // Index 2 must change neither output: the 42.5 sent to index 0 stays, and the second output
    // keeps its 0.
    logic.components().apply_set_vehicle_keypad_input(*value(9.0f, 2));
    button.simulate_tick(context);
    EXPECT_EQ(button.float_output.value, 42.5f);
    EXPECT_EQ(button.output_value_2, 0.0f);

    // The same button is now a toggle, and a keypad value must leave no trace in it: no output,
    // and no pending value for a later tick to pick up.
    make_button(c_scene_vehicle_component_button::toggle_button);
    logic.components().apply_set_vehicle_keypad_input(*value(5.0f, 0));
    EXPECT_EQ(button.output_value, 0.0f);
    EXPECT_FALSE(button.new_value_pending);
}
