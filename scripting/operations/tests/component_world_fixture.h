/*
 * Builds a small world in memory and joins it to script operations and a session of two peers, so
 * a test can call an operation and read what was sent. The parts of the raft are members of the
 * fixture, and the raft's lists only point at them, so a test can set a part's state directly and
 * the operations see it. Construction wires the pointers first and then builds the raft, which is
 * marked ready without any loading. Between steps a test empties the peers' records, so that each
 * count covers one step.
 */
#pragma once
// A world holding one loaded raft with a component of each script-visible kind, made in code, and a
// session whose peers record the events the operations send them.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <deque>
#include <memory>

// Members are destroyed in reverse order, so the scene with its vehicle goes before the
// definitions and components it points at. Keep the scene declared after them.
class component_world
{
public:
    component_world()
    {
        // The scene and the operations hold addresses of members, so a component_world must not be
        // copied or moved.
        scene->addons = &addons;
        ops.world = scene.get();
        ops.session = &session;
        // The ids are 0 and 3 while the places are 0 and 1, so a mix-up of id and index shows in a
        // test.
        session.add(0, "host");
        session.add(3, "player");
        make_raft();
    }

    // The raft's parts: voxel x is the part's place in this list.
    c_scene_vehicle_component_seat helm;
    c_scene_vehicle_component_button horn;
    c_scene_vehicle_component_button code;
    c_scene_vehicle_component_button lamp;
    c_scene_vehicle_component_indicator gauge;
    c_scene_vehicle_component_sign plate;
    // Has the same name as `plate`, so a lookup of "Plate" meets two signs, at voxels 5 and 6.
    c_scene_vehicle_component_sign plate_copy;
    c_scene_vehicle_component_water fuel;
    c_scene_vehicle_component_electric cell;
    c_scene_vehicle_component_steam coal;
    c_scene_vehicle_component_weapon gun;
    c_scene_vehicle_component_rope_hook bow;
    c_scene_vehicle_component_rope_hook stern;
    // Each component keeps a pointer to its definition. A deque leaves its elements in place when
    // it grows at the end, where a vector could move them.
    std::deque<c_component_definition> definitions;

    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    fake_session session;
    c_script_operators ops;
    std::uint32_t raft_id = 0;

    // Takes the place in the session, not the peer's id: peer(1) is the player with id 3.
    fake_peer& peer(std::uint32_t index) { return session.peers[index]; }
    void clear_events()
    {
        for (fake_peer& p : session.peers)
            p.events.clear();
    }

private:
    // Gives a component its own definition, voxel and name, and enters it in one of the raft's
    // lists. The tank, battery and hopper types are set on every definition, whatever the
    // component is.
    void place(vx_ring_array<c_vehicle_registry_entry>& list, c_scene_vehicle_component_base& component,
               std::int32_t x, const char* name, std::int32_t button_type = 0)
    {
        component_definition_builder builder(0, definition_flag_custom_name);
        c_component_definition& definition = definitions.emplace_back(builder.take());
        definition.name = vx_string(name);
        definition.button_type = button_type;
        definition.water_component_type = 8; // a tank
        definition.electric_type = 2;        // a battery
        definition.steam_component_type = 5; // a hopper
        // 64 voxels: a tank of 100 units.
        for (int i = 0; i < 64; ++i)
            (void)definition.voxels.push_back(c_definition_voxel{});
        component.set_definition(&definition);
        component.voxel_position = {x, 0, 0};
        // Components with a dynamic base get the name a second time, as their custom name. For
        // others it stands in the definition only.
        if (c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base())
            dynamic->custom_name = vx_string(name);
        c_vehicle_registry_entry entry;
        entry.body_index = 0;
        // A borrowed pointer: the component stays owned by the fixture.
        entry.component = &component;
        (void)list.push_back(entry);
    }

    void make_raft()
    {
        // The registry record comes first, because its id and transform are needed to make and add
        // the vehicle.
        vehicle_registry_record& record = scene->vehicle_registry.add_record(vx_mat4d());
        raft_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(record.transform);
        c_scene_vehicle& raft = *vehicle;
        place(raft.seats, helm, 0, "Helm");
        place(raft.buttons, horn, 1, "Horn", c_scene_vehicle_component_button::push_button);
        place(raft.buttons, code, 2, "Code", c_scene_vehicle_component_button::keypad_two_values);
        place(raft.buttons, lamp, 3, "Lamp", c_scene_vehicle_component_button::toggle_button);
        place(raft.indicators, gauge, 4, "Gauge");
        place(raft.signs, plate, 5, "Plate");
        place(raft.signs, plate_copy, 6, "Plate");
        place(raft.water_components, fuel, 7, "Fuel");
        place(raft.electric_components, cell, 8, "Cell");
        place(raft.steam_components, coal, 9, "Coal");
        place(raft.weapons, gun, 10, "Gun");
        place(raft.rope_hooks, bow, 11, "Bow");
        place(raft.rope_hooks, stern, 12, "Stern");
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        // The scene takes the vehicle over here, after the parts are placed, and the record gets
        // the entry through which the vehicle is reached.
        record.entry = scene->vehicles.add_vehicle(arguments, std::move(vehicle));
        record.entry->state = vehicle_state_ready;
    }
};
