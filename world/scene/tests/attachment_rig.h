/*
 * Builds one vehicle body as a box at (100, 10, 0), hangs three seats, a handle and a ladder on
 * it, and hands out characters whose bodies live in the same scene. The components refer to the
 * body and to members of the rig, so the rig has to outlive whatever uses them. It is itself the
 * character_finder that the operations can ask, answering from the characters it made. Physics
 * work is queued in the scene and takes effect at execute_events, which construction,
 * add_character and destruction call themselves. Destruction lets the characters go first, then
 * removes their bodies, the swing and the box.
 */
#pragma once
// A vehicle body of our own on the real physics scene, with seats, a ladder run and a handle, and
// characters with their bodies, for the seat and ladder operations.

#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/ladder_segment.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/character_ladder_ops.h"
#include "world/scene/character_seat_ops.h"

#include <map>
#include <memory>
#include <vector>

// A seat definition of a name and pose; its seat point lies 0.55 above the voxel.
inline c_component_definition rig_seat_definition(const char* name, std::int32_t pose)
{
    component_definition_builder builder(1);
    builder.file_name(name);
    c_component_definition definition = builder.take();
    definition.seat_pose = pose;
    definition.seat_offset = {0.0f, 0.1f, 0.0f};
    definition.seat_render = {0.0f, 0.05f, 0.0f};
    return definition;
}

class attachment_rig : public character_finder
{
public:
    static constexpr std::uint32_t vehicle_id = 9;

    explicit attachment_rig(bool authority = true)
    {
        // The network roles are global, so they are reset here and again in the destructor; a test
        // neither inherits nor leaves any.
        network_roles_reset_for_tests();
        (void)set_network_roles(authority, authority);
        scene.init_world();
        vehicle.vehicle_id = vehicle_id;
        body = &vehicle.add_body(1);
        body->vehicle = &vehicle;
        body->physics_object = scene.create_box(origin, {1.0f, 0.25f, 2.0f}, 500.0f, 0, 0, false, true);
        // The seats lie four voxels apart along z, and the handle and the ladder three voxels to
        // either side in x, so no two components share a voxel.
        add_seat(seat, seat_definition, {0, 0, 0});
        add_seat(bed, bed_definition, {0, 0, 4});
        add_seat(swing, swing_definition, {0, 0, -4});
        swing.is_authority = authority;
        // Needs the body's box, so it comes after create_box. Only the swing gets physics of its
        // own, which is why the destructor releases only this seat.
        swing.create_physics(scene, body->physics_object, vx_vec3());
        handle.body = body;
        handle.voxel_position = {3, 0, 0};
        ladder.body = body;
        ladder.voxel_position = {-3, 0, 0};
        ladder.segment = &segment;
        // Up the body's y: the climbing axis (third column) is +y.
        segment.orientation.set_column(0, {1.0f, 0.0f, 0.0f});
        // Minus z keeps the frame right-handed: (1, 0, 0) x (0, 0, -1) = (0, 1, 0), the third
        // column.
        segment.orientation.set_column(1, {0.0f, 0.0f, -1.0f});
        segment.orientation.set_column(2, {0.0f, 1.0f, 0.0f});
        set_ladder(3.0);
        segment.owner = body->physics_object;
        scene.execute_events();
    }
    ~attachment_rig()
    {
        for (auto& character : characters)
        {
            // All four calls run whatever the character was attached to, and before its bodies go,
            // while the seats, the ladder and the handle still exist.
            character_leave_seat(scene, *character);
            character_detach_from_ladder(scene, *character, {}, nullptr);
            character_release_handle_right(*character);
            character_release_handle_left(*character);
            character->destroy_physics(scene);
            character->release_runtime(nullptr, &scene, nullptr);
        }
        swing.release_physics(scene);
        // The box goes after the characters and the swing that may be joined to it.
        scene.destroy_box(static_cast<vx_physics_scene_object_box*>(body->physics_object));
        body->physics_object = nullptr;
        scene.execute_events();
        network_roles_reset_for_tests();
    }
    // body->vehicle and ladder.segment point at members of this very object, so a copy would refer
    // to the original's.
    attachment_rig(const attachment_rig&) = delete;
    attachment_rig& operator=(const attachment_rig&) = delete;

    // A ladder from the body's centre up `length` (in the body's frame).
    void set_ladder(double length)
    {
        segment.bottom = {-0.75, 0.0, 0.0};
        segment.top = {-0.75, length, 0.0};
        // Two more than the length: the constructor's 3.0 gives a reach of 5.0. Orientation and
        // owner stay as they are, so a test may call this again with another length.
        segment.reach = static_cast<float>(length) + 2.0f;
    }

    // A character with its bodies at the world position; char_type 0 is a player's.
    c_scene_object_character& add_character(const vx_vec3d& position, std::int32_t char_type = 1)
    {
        // The size is read before the insertion, so ids run 1, 2, 3 and 0 is not given out. The
        // pointers in the vector keep records and characters in place when it grows, so returned
        // references stay valid.
        auto& record = records.emplace_back(std::make_unique<c_object_record>(
            static_cast<std::uint32_t>(records.size() + 1), vx_mat4d(), dynamic_object_type_character));
        record->char_type = char_type;
        auto& character = characters.emplace_back(
            std::make_unique<c_scene_object_character>(record.get(), position, char_type));
        // live_character searches by this id, so it has to equal the record's.
        character->logic_state.object_id = record->id;
        character->create_physics(scene, false);
        scene.execute_events();
        return *character;
    }
    c_object_record& record_of(const c_scene_object_character& character) const
    {
        return *character.owner_record;
    }

    c_scene_object_character* live_character(std::uint32_t object_id) const override
    {
        for (const auto& character : characters)
        {
            if (character->logic_state.object_id == object_id)
                return character.get();
        }
        return nullptr;
    }

    // The world seat point of a seat.
    vx_vec3d seat_point(const c_scene_vehicle_component_seat& s) const
    {
        seat_placement placement;
        // A seat without a placement gives a default vector instead of ending the test.
        return s.get_seat_placement(placement) ? placement.position : vx_vec3d();
    }
    std::uint32_t fixed_constraints() const
    {
        // Counts the whole scene, joints of the characters' own bodies included, so compare it
        // with a count taken before the operation.
        return scene.registry().list<e_physics_list::fixed_constraints>().size();
    }
    // Queued impulse commands on an object.
    std::uint32_t queued_impulses(const vx_physics_scene_object* object) const
    {
        // Sees only what still waits in the queue: call it before execute_events or step.
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < scene.events().size(); ++i)
        {
            const auto* impulse =
                dynamic_cast<const vx_physics_scene::event_set_impulse*>(scene.events().at(i));
            count += impulse != nullptr && impulse->object == object ? 1 : 0;
        }
        return count;
    }
    void step(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // The characters are synced after each tick, not once at the end, so the next tick
            // starts from their updated state.
            scene.tick_synchronous(nullptr, 60, true);
            for (auto& character : characters)
                character->sync_after_physics(scene);
        }
    }

    // Not zero, so a position in the body's frame cannot pass for one in the world.
    const vx_vec3d origin{100.0, 10.0, 0.0};
    // Members go in reverse order: the characters before the records they point to, and the scene
    // after them both.
    vx_physics_scene scene;
    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_body* body = nullptr;
    c_component_definition seat_definition = rig_seat_definition("seat", 0);
    c_component_definition bed_definition = rig_seat_definition("seat_bed", 3);
    c_component_definition swing_definition = rig_seat_definition("seat_swing", 4);
    c_scene_vehicle_component_seat seat;
    c_scene_vehicle_component_seat bed;
    c_scene_vehicle_component_seat swing;
    c_scene_vehicle_component_handle handle;
    c_scene_vehicle_component_ladder ladder;
    ladder_segment segment;
    std::vector<std::unique_ptr<c_object_record>> records;
    std::vector<std::unique_ptr<c_scene_object_character>> characters;

private:
    void add_seat(c_scene_vehicle_component_seat& s, c_component_definition& definition,
                  const vx_vec3i& voxel)
    {
        // The definition is handed over by address and has to live as long as the seat. body must
        // already be set when this runs.
        s.set_definition(&definition);
        s.body = body;
        s.voxel_position = voxel;
        s.vehicle_id = vehicle_id;
    }
};
