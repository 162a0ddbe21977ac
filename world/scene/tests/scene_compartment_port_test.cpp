// A fluid port inside a closed compartment exchanges with it while the body task runs on the real
// "vehicle_tick" workers (run under ThreadSanitizer): for 600 ticks a pump draws the water of a
// hollow hull's room through the port into a tank.
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{

// A vehicle is written as XML text, one component at a time, and loaded through the fixture held
// in place, so the only thing that changes is the fluid. The test then finds the port and the tank
// among the body's components, reaches the room through the port, seeds it with sea water and
// ticks. Contents are read between ticks, and the closing checks compare what the room lost with
// what the tank gained.
std::string compartment_port_part(const char* definition, int x, int y, int z, const std::string& extra = {},
                                  const char* turn = "1,0,0,0,1,0,0,0,1")
{
    std::ostringstream out;
    out << "<c";
    // A null definition leaves the attribute out, as the hull's blocks do; streaming a null char
    // pointer would be undefined behaviour.
    if (definition != nullptr)
        out << " d=\"" << definition << "\"";
    // The extra text lands verbatim inside the "o" tag, so it must start with a space and hold
    // whole attributes.
    out << "><o r=\"" << turn << "\" sc=\"6\"" << extra << "><vp x=\"" << x << "\" y=\"" << y << "\" z=\""
        << z << "\"/></o></c>\n";
    return out.str();
}

// A hollow 7 x 5 x 5 hull of blocks around a 5 x 3 x 3 room. In the room a port feeds a pump,
// switched on, whose outlet meets an empty tank (two blocks a side).
std::string compartment_port_vehicle()
{
    std::string parts;
    // Only cells on an outer face get a block: 175 cells less the 45 inside leaves 130 blocks, and
    // the room stays closed.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 5; ++z)
                if (x == 0 || x == 6 || y == 0 || y == 4 || z == 0 || z == 4)
                    parts += compartment_port_part(nullptr, x, y, z);
    // Port, pump and tank stand in a row along x at y 2, z 1, each beginning one voxel after the
    // last.
    parts += compartment_port_part("water_inlet", 1, 2, 1, " fluid_filter=\"1023\"");
    parts += compartment_port_part("water_pump", 2, 2, 1, " max_force_scale=\"1\"");
    parts += compartment_port_part("fluid_tank_small", 3, 2, 1,
                                   " fluid_type=\"6\" fluid_filter=\"1023\" fluid_fill=\"0\"");
    // The button starts on, so the pump needs no one to press it. The logic link below names both
    // by voxel, so moving either part means changing the link too.
    parts += compartment_port_part("button_toggle", 2, 3, 1, " default_state=\"true\"");
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
)") + parts +
           R"(			</components>
		</body>
	</bodies>
	<logic_node_links>
		<logic_node_link>
			<voxel_pos_0 x="2" y="3" z="1"/>
			<voxel_pos_1 x="2" y="2" z="1"/>
		</logic_node_link>
	</logic_node_links>
</vehicle>
)";
}

class SceneCompartmentPorts : public scene_vehicle_pipeline_fixture
{
protected:
    // The vehicle stands still.
    c_scene_vehicle& add(std::uint32_t id, const std::string& text, const vx_vec3d& at)
    {
        // This add hides the base one, so the call must be qualified; the last argument fixes the
        // vehicle in place.
        return scene_vehicle_pipeline_fixture::add(id, text, at, true);
    }
};

// One NaN or infinity in the total, the temperature or a single fluid's volume makes this false;
// negative amounts pass.
bool compartment_port_finite(const c_fluid_contents& contents)
{
    bool finite = std::isfinite(contents.vol_total) && std::isfinite(contents.temp);
    for (const float v : contents.volumes)
        finite = finite && std::isfinite(v);
    return finite;
}

TEST_F(SceneCompartmentPorts, PumpedPortFillsItsRoomWhileTheBodyTaskRuns)
{
    c_scene_vehicle& vehicle = add(1, compartment_port_vehicle(), {0.0, 40.0, 0.0});
    ASSERT_FALSE(vehicle.bodies.empty());
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    c_scene_vehicle_component_water* port = nullptr;
    c_scene_vehicle_component_water* tank = nullptr;
    // Components of other kinds give a null cast and are skipped.
    for (const auto& owned : body.components)
    {
        if (auto* water = dynamic_cast<c_scene_vehicle_component_water*>(owned.get()))
        {
            const auto kind = static_cast<e_water_component_type>(water->sub_type());
            if (kind == e_water_component_type::port)
                port = water;
            if (kind == e_water_component_type::tank)
                tank = water;
        }
    }
    ASSERT_NE(port, nullptr) << load_log.lines;
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(port->compartment, nullptr) << "the port stands in no compartment";
    const c_vehicle_compartment& room = *port->compartment;
    const auto water = [](const c_fluid_contents& contents) { return contents.vol(e_fluid_type::sea_water); };
    // The change must take effect within the call, since the amount is read back right after it
    // and has to be 30.
    body.compartments.change_contents({static_cast<std::uint32_t>(port->compartment_index),
                                       e_compartment_change::add_fluid, e_fluid_type::sea_water, 30.0f,
                                       15.0f});
    const float room_start = water(room.contents);
    ASSERT_FLOAT_EQ(room_start, 30.0f);

    for (int i = 0; i < 600; ++i)
    {
        tick();
        // Asserting inside the loop stops at the first bad tick and names it.
        ASSERT_TRUE(compartment_port_finite(room.contents)) << "tick " << i;
        ASSERT_TRUE(compartment_port_finite(tank->contained_volume)) << "tick " << i;
    }
    const float room_loss = room_start - water(room.contents);
    const float tank_gain = water(tank->contained_volume);
    // The port's pipe took water from the room; none is made on the way.
    EXPECT_GT(room_loss, 0.1f);
    // A loss above the start would mean the room's water went below zero.
    EXPECT_LE(room_loss, room_start);
    // The tank may hold less than the room lost, but at most 0.3 more, one hundredth of the
    // starting 30: a loss of 10 allows a gain of 10.3, not 10.4.
    EXPECT_GE(room_loss, tank_gain - 0.01f * room_start);
    EXPECT_TRUE(std::isfinite(room.fill));
    EXPECT_GE(room.fill, 0.0f);
    EXPECT_LE(room.fill, 1.0f);
}

} // namespace
