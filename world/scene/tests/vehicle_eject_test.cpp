// Everything lets go before it goes: a vehicle's seats, ladder, handles and oil rig on the real
// physics scene, a character freed of a seat, two handles and a carried creature, and a creature
// unloaded with and without force.

#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/tests/attachment_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using e_mode = e_character_attach_mode;

vx_mat4d eject_placed_at(const vx_vec3d& position)
{
    vx_mat4d at;
    at.set_translation(position);
    return at;
}

// A second vehicle over the rig's body, whose components the eject walks.
struct eject_vehicle
{
    // Fills a vehicle with one component of each kind that the eject has to release. The body
    // shares the rig's physics object, so constraints made through these components land in the
    // rig's scene.
    explicit eject_vehicle(attachment_rig& rig) : owner(rig)
    {
        body = &vehicle.add_body(1);
        body->vehicle = &vehicle;
        body->physics_object = rig.body->physics_object;
        seat = &add<c_scene_vehicle_component_seat>();
        seat->set_definition(&rig.seat_definition);
        creature_seat = &add<c_scene_vehicle_component_seat>();
        creature_seat->set_definition(&rig.seat_definition);
        // Gives the two seats different voxel positions, so that they are told apart by place as
        // well.
        creature_seat->voxel_position = {0, 0, 2};
        ladder = &add<c_scene_vehicle_component_ladder>();
        // The ladder component uses the rig's segment, so characters put on the rig's ladder
        // appear among this vehicle's climbers.
        ladder->segment = &rig.segment;
        handle = &add<c_scene_vehicle_component_handle>();
        oil_rig = &add<c_scene_vehicle_component_oil_rig>();
    }
    // The physics object belongs to the rig. The pointer is cleared before the vehicle member is
    // destroyed, so the body does not go down still holding it.
    ~eject_vehicle() { body->physics_object = nullptr; }
    // A copy would point into the first vehicle's body and components, so copying is ruled out.
    eject_vehicle(const eject_vehicle&) = delete;
    eject_vehicle& operator=(const eject_vehicle&) = delete;

    // Makes a component, ties it to the body and hands it to the body's list. The reference is
    // taken before the move and stays good, since only the ownership moves and not the component.
    template <typename T>
    T& add()
    {
        auto component = vx_make_owned<T>();
        component->body = body;
        T& made = *component;
        body->components.push_back(std::move(component));
        return made;
    }

    attachment_rig& owner;
    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_body* body = nullptr;
    c_scene_vehicle_component_seat* seat = nullptr;
    c_scene_vehicle_component_seat* creature_seat = nullptr;
    c_scene_vehicle_component_ladder* ladder = nullptr;
    c_scene_vehicle_component_handle* handle = nullptr;
    c_scene_vehicle_component_oil_rig* oil_rig = nullptr;
};

// Fills each place of the vehicle, ejects once, and then checks both ends of each link: the live
// object, the record behind it and the component.
TEST(VehicleEject, SeatsLadderHandlesAndOilRigLetGoAndAListThatDisagreesStillEnds)
{
    attachment_rig rig;
    c_scene_object_character& sitter = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0), 0);
    c_scene_object_character& low = rig.add_character(rig.origin + vx_vec3d(-2.0, 1.0, 0.0));
    c_scene_object_character& high = rig.add_character(rig.origin + vx_vec3d(-2.0, 2.0, 0.0));
    c_scene_object_character& holder = rig.add_character(rig.origin + vx_vec3d(3.0, 2.0, 0.0));
    c_scene_object_character& stray = rig.add_character(rig.origin + vx_vec3d(6.0, 2.0, 0.0));
    c_object_record creature_record(50, vx_mat4d(), dynamic_object_type_creature);
    c_scene_object_creature creature(&creature_record, eject_placed_at(rig.origin + vx_vec3d(0.0, 3.0, 2.0)),
                                     {}, 1.0f, 50);
    creature.create_body(rig.scene, network_is_authority());
    rig.scene.execute_events();
    // Number of fixed constraints before anyone is attached. The eject must bring the count back
    // to exactly this.
    const std::uint32_t loose = rig.fixed_constraints();

    eject_vehicle v(rig);
    ASSERT_TRUE(character_enter_seat(rig.scene, sitter, *v.seat));
    ASSERT_TRUE(creature_enter_seat(rig.scene, creature, *v.creature_seat));
    character_attach_to_ladder(rig.scene, low, &rig.ladder, nullptr, nullptr);
    character_attach_to_ladder(rig.scene, high, &rig.ladder, nullptr, nullptr);
    // Confirms that both climbers are listed before the odd entry is added.
    ASSERT_EQ(rig.segment.occupants.size(), 2u);
    // An entry for a character that is on no ladder.
    rig.segment.occupants.push_back(&stray);
    // One character holds the handle with both hands and another with one, so the handle's list of
    // holders shrinks in more than one way while it is being emptied.
    character_attach_handle_left(rig.scene, holder, *v.handle);
    character_attach_handle_right(rig.scene, holder, *v.handle);
    character_attach_handle_left(rig.scene, stray, *v.handle);
    vehicle_drill_rod_string rod;
    // The rod string and the oil rig point at each other. Both directions are set here, and both
    // must be cleared by the eject.
    rod.vehicle_constraints.push_back({{0, 0, 0}, 1, 1, false, false, v.oil_rig});
    v.oil_rig->held = &rod;
    // Taken after the sitter has sat down, so that the single step expected below comes from the
    // eject.
    const std::uint32_t placement_stamps = rig.record_of(sitter).server_placement_count;
    rig.scene.execute_events();

    // Works on the vehicle's list of bodies. The execute_events after it carries out the queued
    // removals, without which the constraint count would still be the old one.
    vehicle_eject_characters(rig.scene, &v.vehicle.bodies);
    rig.scene.execute_events();

    EXPECT_EQ(sitter.seat, nullptr);
    EXPECT_EQ(sitter.attach_mode, e_mode::attach_none);
    EXPECT_FALSE(rig.record_of(sitter).attach_state.vehicle_seat.is_attached);
    // Exactly one new placement by the server for the character that was put out of its seat.
    EXPECT_EQ(rig.record_of(sitter).server_placement_count, placement_stamps + 1);
    EXPECT_EQ(v.seat->occupant, nullptr);
    EXPECT_EQ(creature.seat, nullptr);
    EXPECT_EQ(v.creature_seat->occupant_creature, nullptr);
    EXPECT_FALSE(creature_record.attach_state.vehicle_seat.is_attached);
    // The stray is checked with the real climbers: it must come out with no ladder, and the list
    // must be empty.
    for (const c_scene_object_character* climber : {&low, &high, &stray})
    {
        EXPECT_EQ(climber->ladder, nullptr);
        EXPECT_EQ(climber->ladder_constraint, nullptr);
    }
    EXPECT_TRUE(rig.segment.occupants.empty());
    for (const c_scene_object_character* hands : {&holder, &stray})
    {
        EXPECT_EQ(hands->handle_left, nullptr);
        EXPECT_EQ(hands->handle_right, nullptr);
        EXPECT_FALSE(hands->owner_record->attach_state.vehicle_handle_left.is_attached);
        EXPECT_FALSE(hands->owner_record->attach_state.vehicle_handle_right.is_attached);
    }
    EXPECT_TRUE(v.handle->holders.empty());
    EXPECT_EQ(v.oil_rig->held, nullptr);
    // The entry in the rod string stays, only its component pointer is cleared; at(0) would throw
    // if the entry were gone.
    EXPECT_EQ(rod.vehicle_constraints.at(0).component, nullptr);
    EXPECT_EQ(rig.fixed_constraints(), loose);

    // The creature's body is taken out of the scene while the rig that owns the scene is still
    // alive.
    creature.destroy_body(rig.scene);
    rig.scene.execute_events();
}

// Loads one character with everything it can hold at once, a seat, two handles and a creature, and
// expects a single call to undo it all on both sides.
TEST(CharacterDetach, ASeatedCharacterWithTwoHandlesAndACreatureEndsWithNothing)
{
    attachment_rig rig;
    c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0), 0);
    c_object_record creature_record(50, vx_mat4d(), dynamic_object_type_creature);
    c_scene_object_creature creature(&creature_record, eject_placed_at(rig.origin + vx_vec3d(1.0, 3.0, 0.0)),
                                     {}, 1.0f, 50);
    creature.create_body(rig.scene, network_is_authority());
    // This handle stands outside the rig's component list and only borrows its body. Its own voxel
    // position sets it apart from the rig's handle.
    c_scene_vehicle_component_handle second_handle;
    second_handle.body = rig.body;
    second_handle.voxel_position = {3, 0, 2};
    rig.scene.execute_events();
    const std::uint32_t loose = rig.fixed_constraints();

    // The creature is picked up before the character sits down, and the asserts below confirm that
    // sitting did not make it let go.
    character_carry_creature(rig.scene, a, creature);
    ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
    // Separate attach events give a seated character both handles.
    character_attach_handle_left(rig.scene, a, rig.handle);
    character_attach_handle_right(rig.scene, a, second_handle);
    rig.scene.execute_events();
    // A reference and not a copy, so the checks after the detach read the record's new values.
    const c_character_attach_state& state = rig.record_of(a).attach_state;
    ASSERT_TRUE(state.vehicle_seat.is_attached);
    ASSERT_TRUE(state.vehicle_handle_left.is_attached);
    ASSERT_TRUE(state.vehicle_handle_right.is_attached);
    ASSERT_TRUE(state.carrying_object.is_attached);
    ASSERT_GT(rig.fixed_constraints(), loose);

    character_detach_all(rig.scene, a);
    rig.scene.execute_events();
    EXPECT_EQ(a.attach_mode, e_mode::attach_none);
    EXPECT_EQ(a.seat, nullptr);
    EXPECT_EQ(a.handle_left, nullptr);
    EXPECT_EQ(a.handle_right, nullptr);
    EXPECT_EQ(a.carried_object, nullptr);
    EXPECT_EQ(a.carry_constraint, nullptr);
    EXPECT_EQ(creature.carrier, nullptr);
    EXPECT_EQ(rig.seat.occupant, nullptr);
    EXPECT_TRUE(rig.handle.holders.empty());
    EXPECT_TRUE(second_handle.holders.empty());
    // Compares with fresh attachments, so ids and positions left in the record would fail as well,
    // not just a flag still set.
    EXPECT_EQ(state.carrying_object, c_object_attachment());
    EXPECT_EQ(state.animal, c_object_attachment());
    EXPECT_EQ(state.vehicle_seat, c_vehicle_attachment());
    EXPECT_EQ(state.vehicle_handle_left, c_vehicle_attachment());
    EXPECT_EQ(state.vehicle_handle_right, c_vehicle_attachment());
    EXPECT_EQ(rig.fixed_constraints(), loose);

    creature.destroy_body(rig.scene);
    rig.scene.execute_events();
}

// Gives back a live creature's bodies, as the scene's maker does.
class creature_releaser final : public live_object_maker
{
public:
    // Makes nothing: the test places the live creature in the record itself, and only release is
    // of use here.
    vx_owned_ptr<c_scene_object> make(c_object_record&) override { return {}; }
    // Expects the record to still hold its live object, which it reads unchecked. A record that is
    // no creature, or a call without physics, leaves the bodies alone.
    void release(c_object_record& record, vx_physics_scene* physics) override
    {
        c_scene_object_creature* creature = record.live_object->as_creature();
        if (creature != nullptr && physics != nullptr)
            creature->destroy_body(*physics);
    }
};

// Unloads a creature while it is carried or seated, each with and without force. The live links
// must go in all four cases; what differs is whether the record remembers the attachment.
TEST(CharacterDetach, AnUnloadedCreatureIsForgottenWithoutForceAndFreedWithIt)
{
    struct unload_case
    {
        const char* name;
        bool force;
        bool seated;
    };
    const unload_case cases[] = {
        {"carried, without force", false, false},
        {"seated, without force", false, true},
        {"carried, with force", true, false},
        {"seated, with force", true, true},
    };
    for (const unload_case& u : cases)
    {
        SCOPED_TRACE(u.name);
        // Each case gets a fresh rig, so no seat, character or constraint carries over.
        attachment_rig rig;
        c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(4.0, 2.0, 0.0), 0);
        c_object_registry registry;
        creature_releaser releaser;
        registry.live_objects = &releaser;
        c_object_record& record = registry.create_object_record(vx_mat4d(), dynamic_object_type_creature);
        auto live = vx_make_owned<c_scene_object_creature>(
            &record, eject_placed_at(rig.origin + vx_vec3d(0.0, 3.0, 0.0)),
            c_scene_object_creature::e_creature_type{}, 1.0f, record.id);
        // Taken before the record becomes the owner. It refers to the live object and must not be
        // used after the detach below.
        c_scene_object_creature& creature = *live;
        creature.create_body(rig.scene, network_is_authority());
        record.live_object = std::move(live);
        rig.scene.execute_events();
        const std::uint32_t loose = rig.fixed_constraints();
        if (u.seated)
        {
            ASSERT_TRUE(creature_enter_seat(rig.scene, creature, rig.seat));
        }
        else
            character_carry_creature(rig.scene, a, creature);
        rig.scene.execute_events();

        // The record itself stays in the registry and only its live object goes, so the record can
        // be read afterwards.
        registry.detach_live_object(record, &rig.scene, u.force);
        rig.scene.execute_events();
        EXPECT_FALSE(record.live_object);
        EXPECT_EQ(a.carried_object, nullptr);
        EXPECT_EQ(a.carry_constraint, nullptr);
        EXPECT_EQ(rig.seat.occupant_creature, nullptr);
        EXPECT_EQ(rig.seat.seat_constraint, nullptr);
        EXPECT_EQ(rig.fixed_constraints(), loose);
        // Without force the records keep what was attached, so that it comes back.
        const bool kept = !u.force;
        // For "carried, without force" the character's live pointer is null, while its record
        // still says that something is carried. With force both are empty.
        if (u.seated)
        {
            // The memory sits in different records: a seated creature keeps its seat in its own
            // record, while a carried one is remembered in the carrier's.
            EXPECT_EQ(record.attach_state.vehicle_seat.is_attached, kept);
        }
        else
        {
            EXPECT_EQ(rig.record_of(a).attach_state.carrying_object.is_attached, kept);
        }
        EXPECT_EQ(a.attach_mode, e_mode::attach_none);
    }
}

} // namespace
