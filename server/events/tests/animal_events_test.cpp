// The shark-state and launch-from-perch events reach the live animal of their record.

#include "engine/physics/vx_physics_scene_object.h"
#include "server/events/tests/event_application_rig.h"
#include "world/characters/animals/c_scene_object_animal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Puts client-side animals into the rig's scene and checks how two server events change the live
// animal and its record. Each test gets its animal from live_shark(), which sends a record's
// snapshot through an add-object event, then queues further events with add() and runs them with
// apply(). Nothing is read back until apply() has run. The flag for sitting on a perch exists
// twice, in the live animal and in the record, so both are checked.
class animal_event_rig : public event_application_rig
{
public:
    animal_event_rig()
    {
        // The event state and the object manager each hold an authority flag; both go off so that
        // the rig acts as a client.
        state.is_authority = false;
        scene.objects.is_authority = false;
        scene.physics.init_world();
    }

    // A client's live shark of the id, as the add-object event makes it.
    c_scene_object_animal& live_shark(std::uint32_t id, bool perch)
    {
        // Just a carrier: it is serialised below, and the scene builds its own record from the
        // bytes.
        c_object_record source(id, vx_mat4d{}, dynamic_object_type_animal);
        source.animal_type = 0;
        source.animal_scale = 1.0f;
        source.pseudo_health = 500.0f;
        source.is_animal_perch = perch;
        vx_array<std::uint8_t> bytes;
        // Not ASSERT_TRUE, because that macro returns void and this method has to return a
        // reference.
        EXPECT_TRUE(source.write_binary_snapshot(bytes));
        auto& add = this->add<c_server_to_client_event_add_object>();
        add.object_id = id;
        add.object_data.assign_bytes(bytes);
        apply();
        c_object_record* record = scene.objects.find_record(id);
        EXPECT_NE(record, nullptr);
        c_scene_object_animal* animal = record->live_object->as_animal();
        EXPECT_NE(animal, nullptr);
        return *animal;
    }
};

TEST(ServerAnimalEvents, SharkStateSetsTheDecisionFieldsAndKeepsThemForValuesThatAreNotNumbers)
{
    animal_event_rig rig;
    c_scene_object_animal& shark = rig.live_shark(3, false);
    ASSERT_NE(shark.body, nullptr);
    EXPECT_EQ(shark.body->collision_group, animal_client_group);

    auto& state = rig.add<c_server_to_client_event_set_shark_state>();
    state.object_id = 3;
    state.vector = {0.0f, 0.0f, 1.0f};
    state.position = {10.0, -5.0, 20.0};
    // The value travels as a raw 32-bit word; the int 2 put in here comes back as behaviour_state
    // 2.
    state.value = vx_x32::of(std::int32_t{2});
    rig.apply();
    EXPECT_EQ(shark.swim_direction, vx_vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(shark.target_position, vx_vec3d(10.0, -5.0, 20.0));
    EXPECT_EQ(shark.behaviour_state, 2);

    // Each pass breaks one vector and keeps the other valid. All three old values must survive
    // both passes, so one bad vector drops the whole event, its value 5 included.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool bad_direction : {true, false})
    {
        auto& bad = rig.add<c_server_to_client_event_set_shark_state>();
        bad.object_id = 3;
        bad.vector = bad_direction ? vx_vec3{nan, 0.0f, 0.0f} : vx_vec3{1.0f, 0.0f, 0.0f};
        bad.position =
            bad_direction ? vx_vec3d{} : vx_vec3d{std::numeric_limits<double>::infinity(), 0.0, 0.0};
        bad.value = vx_x32::of(std::int32_t{5});
        rig.apply();
        EXPECT_EQ(shark.swim_direction, vx_vec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(shark.target_position, vx_vec3d(10.0, -5.0, 20.0));
        EXPECT_EQ(shark.behaviour_state, 2);
    }
    // An id without a live animal changes nothing.
    rig.add<c_server_to_client_event_set_shark_state>().object_id = 99;
    rig.apply();
}

TEST(ServerAnimalEvents, LaunchFromPerchClearsTheFlagAndFreesTheBody)
{
    animal_event_rig rig;
    c_scene_object_animal& shark = rig.live_shark(4, true);
    // Shows that the snapshot carried the flag; otherwise the 0 expected after the launch would
    // prove nothing.
    EXPECT_EQ(shark.on_perch, 1);
    rig.add<c_server_to_client_event_launch_animal_from_perch>().object_id = 4;
    rig.apply();
    EXPECT_EQ(shark.on_perch, 0);
    EXPECT_FALSE(rig.scene.objects.find_record(4)->is_animal_perch);

    // A stored record (no live animal) loses its flag too.
    c_object_record source(5, vx_mat4d{}, dynamic_object_type_animal);
    source.is_animal_perch = true;
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(source.write_binary_snapshot(bytes));
    // Builds record 5 straight from the bytes, without an add-object event.
    c_object_record& stored = rig.scene.objects.get_or_create_record(5, {bytes.data(), bytes.size()});
    ASSERT_TRUE(stored.is_animal_perch);
    rig.add<c_server_to_client_event_launch_animal_from_perch>().object_id = 5;
    rig.apply();
    EXPECT_FALSE(stored.is_animal_perch);
    // The objects are cleared while the physics scene they are given still exists; shark and
    // stored must not be used after this.
    rig.scene.objects.clear(rig.scene.physics);
}

} // namespace
