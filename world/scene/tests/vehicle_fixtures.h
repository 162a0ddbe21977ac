/*
 * Supplies vehicle texts for tests and two helpers that turn such a text into an entry of a
 * vehicle container. A text passes through fixture_vehicles::load_text into a new vehicle, and
 * add_ready_vehicle hands that vehicle to the container and marks it ready, so a test can start
 * without a load worker or an initial state.
 */
#pragma once
// Vehicle files of the tests, over the fixture definitions.

#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/scene/c_vehicle_local_container.h"

#include <string_view>

inline constexpr std::string_view vehicle_one_block = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1">
	<authors/>
	<bodies>
		<body unique_id="1">
			<initial_local_transform>1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1</initial_local_transform>
			<local_transform>1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1</local_transform>
			<components>
				<c d="01_block">
					<o r="1,0,0,0,1,0,0,0,1" sc="6">
						<vp x="0" y="0" z="0"/>
					</o>
				</c>
			</components>
		</body>
	</bodies>
	<logic_node_links/>
</vehicle>
)";

// The first body's block sits at voxel 4,2,0 so tests can tell its bounds from the second body's,
// which is a 2x2x2 cube of eight blocks. An axis left out of vp stands for 0.
inline constexpr std::string_view vehicle_two_bodies = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="01_block"><o><vp x="4" y="2"/></o></c>
			</components>
		</body>
		<body unique_id="2">
			<components>
				<c d="01_block"><o><vp/></o></c>
				<c d="01_block"><o><vp x="1"/></o></c>
				<c d="01_block"><o><vp y="1"/></o></c>
				<c d="01_block"><o><vp x="1" y="1"/></o></c>
				<c d="01_block"><o><vp z="1"/></o></c>
				<c d="01_block"><o><vp x="1" z="1"/></o></c>
				<c d="01_block"><o><vp y="1" z="1"/></o></c>
				<c d="01_block"><o><vp x="1" y="1" z="1"/></o></c>
			</components>
		</body>
	</bodies>
</vehicle>
)";

// Cut off inside the closing tag, so a vehicle loaded from it ends up without bodies.
inline constexpr std::string_view vehicle_not_xml = "<vehicle><bodies><body></vehicle";
// Well-formed XML whose root element is not a vehicle.
inline constexpr std::string_view vehicle_root_ship = R"(<?xml version="1.0" encoding="UTF-8"?>
<ship><bodies><body><components><c d="01_block"><o><vp/></o></c></components></body></bodies></ship>
)";

// A scene's library gains the fixture block unless it holds one of that name already.
inline void add_fixture_block(c_component_definition_library& library)
{
    // The check makes repeated calls on one library harmless.
    if (library.find_variant("01_block", 0) == nullptr)
        fixture_vehicles::add_definition(library, "01_block", 0, {vx_vec3i()});
}

// Adds a ready entry whose vehicle was read from the text, at the position.
inline vehicle_local_entry* add_ready_vehicle(c_vehicle_local_container& vehicles, std::uint32_t id,
                                              const vx_vec3d& position,
                                              std::string_view text = vehicle_one_block)
{
    vehicle_add_arguments arguments;
    arguments.vehicle_id = id;
    arguments.transform.set_translation(position);
    auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
    fixture_vehicles::load_text(*vehicle, text);
    vehicle_local_entry* entry = vehicles.add_vehicle(arguments, std::move(vehicle));
    // A duplicate id gives null, which is passed on to the caller.
    if (entry != nullptr)
        entry->state = vehicle_state_ready;
    return entry;
}
