// Doors: the sliding and hinged leaves, the open fraction and the opening's open byte, power,
// damage, noise, the manual doors' labels and lock, the custom lock piece and the records.

#include "definitions/text_table.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;
using slider_power = vx_physics_scene::event_set_constraint_slider_power;

// One node list and one size serve all five door classes in these tests, and only the type number
// tells the definitions apart. Tests that need something else change fields on the returned copy,
// such as custom_door_type or the connector axes.
c_component_definition door_definition(std::int32_t type, bool flipped = false)
{
    component_definition_builder builder(type, 1);
    builder.file_name("door_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Open")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Attract")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Docked")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    c_component_definition definition = builder.take();
    definition.door_size = {4.0f, 4.0f, 1.0f};
    definition.door_lower_limit = 0.0f;
    // Limits are in quarter metres while the slider's position is in metres: 4 * 0.25 = 1 m of
    // travel from a lower limit of 0. A slider position of 0.5 is therefore also an open fraction
    // of 0.5, which the expected values below rely on.
    definition.door_upper_limit = 4.0f;
    definition.door_flipped = flipped;
    return definition;
}

// A door on a box body of a real scene, its leaf made, an opening of its own.
template <typename Door>
struct door_rig
{
    // The order matters: the body has to exist before the leaf can be joined to it, and the door
    // needs its definition, ports and opening in place before create_physics and the first tick.
    explicit door_rig(std::int32_t type, bool flipped = false) : definition(door_definition(type, flipped))
    {
        scene.init_world();
        body = scene.create_box({0.0, 10.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 0, 0, false, false);
        scene.execute_events();
        // The door keeps this pointer instead of a copy, so a test can edit rig.definition later
        // and the door sees the change at its next use. The definition must therefore outlive the
        // door.
        door.set_definition(&definition);
        door.bind_ports();
        door.register_ports();
        door.opening = &opening;
        door.create_physics(scene, body, {});
        // Carry out what create_physics queued before a test reads the leaf or sets a joint
        // position by hand.
        scene.execute_events();
        // Power is endless by default, so a test about something else need not charge the port.
        // The power cases switch this off again.
        services.settings.infinite_batteries = true;
    }
    // Members are destroyed in reverse order of declaration, so the scene goes before the door.
    // The leaf and its joint have to be released here, while the scene still exists, and the
    // events run once more to carry the release out.
    ~door_rig()
    {
        door.release_physics(scene);
        scene.execute_events();
    }
    // Ticks only the component, not the physics scene. A position written into a slider or hinge
    // stays as set, and the commands the door issues stay queued for the test to inspect.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        door.simulate_tick(context);
    }
    // The newest queued slider command, which holds the outcome of the latest tick when several
    // have run. The count is unsigned, so the zero check also keeps n - 1 from wrapping round;
    // with nothing queued the result is null.
    const slider_power* last_power() const
    {
        const std::uint32_t n = queued_command_count<slider_power>(scene);
        return n > 0 ? queued_command<slider_power>(scene, n - 1) : nullptr;
    }

    // Declared ahead of the door, as is the opening, because the door points at both and members
    // declared earlier are destroyed later.
    c_component_definition definition;
    c_vehicle_opening_rect opening;
    Door door;
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    recording_vehicle_services services;
};

} // namespace

TEST(DoorComponent, OpenFractionPowerDamageAndNoise)
{
    // Inputs come first, then the expected results. The damaged row shows that two things are
    // separate: is_on and the motor go to open at once, while the opening's byte follows the
    // leaf's real position and stays shut at 0.
    struct door_case
    {
        const char* name;
        // A flipped door measures its fraction from the other end and runs its motor the other
        // way. At position 0.2 the fraction is 1 - 0.2 = 0.8, so it counts as open, and with the
        // input off the motor's velocity is +1 instead of -1.
        bool flipped;
        float position;
        bool input;
        float charge;
        std::uint32_t damage;
        bool open;
        bool moving;
        // Lack of charge shows only in the force: the target velocity stays at 1 with a maximum of
        // 0, so the motor has a direction but nothing to push with.
        float force;
        float velocity;
    };
    // Travel 0 to 1 m: the position is the fraction.
    const door_case cases[] = {
        {"e 0.1 exactly is shut", false, 0.1f, true, 1.0f, 0, false, false, 10000.0f, 1.0f},
        {"e 0.5 is open and travelling", false, 0.5f, true, 1.0f, 0, true, true, 10000.0f, 1.0f},
        {"flipped at 0.9 is shut", true, 0.9f, true, 1.0f, 0, false, false, 10000.0f, -1.0f},
        {"flipped at 0.2 is open", true, 0.2f, false, 1.0f, 0, true, true, 10000.0f, 1.0f},
        {"no power holds the motor at force 0", false, 0.5f, true, 0.0f, 0, true, true, 0.0f, 1.0f},
        {"damaged stands open", false, 0.0f, false, 1.0f, 2, false, false, 10000.0f, 1.0f},
    };
    for (const door_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        door_rig<c_scene_vehicle_component_door> rig(13, c.flipped);
        ASSERT_NE(rig.door.leaf, nullptr);
        ASSERT_NE(rig.door.slider, nullptr);
        // With endless batteries on, the charge set on the next line would not decide the outcome,
        // and the case without power could not be told from the others.
        rig.services.settings.infinite_batteries = false;
        rig.door.input_electric.charge_fraction = c.charge;
        rig.door.damage = c.damage;
        rig.door.input_bool.value = c.input;
        // Written straight into the joint, as no physics step runs here that would move the leaf
        // there.
        rig.door.slider->position = c.position;
        rig.services.noise_sources.destroy();
        rig.tick();
        EXPECT_EQ(rig.opening.open, c.open);
        // Damage overrides the input: the last case has its input off and still ends up switched
        // on.
        EXPECT_EQ(rig.door.is_on, c.damage > 0 ? true : c.input);
        const slider_power* power = rig.last_power();
        ASSERT_NE(power, nullptr);
        EXPECT_FLOAT_EQ(power->maximum, c.force);
        EXPECT_FLOAT_EQ(power->target_velocity, c.velocity);
        // Noise only in ticks in which the sound plays (the sound entry is unbound here, so none).
        EXPECT_TRUE(rig.services.noise_sources.empty());
        (void)c.moving;
    }
}

// With both limits at 2 the travel is 2 - 2 = 0, and a plain division by it would give infinity or
// NaN. The fraction has to be exactly 0 in that case, which leaves the opening shut.
TEST(DoorComponent, AnEmptyTravelHasFractionZeroAndTheLeafStartsAtItsLimit)
{
    door_rig<c_scene_vehicle_component_door> rig(13);
    rig.definition.door_lower_limit = 2.0f;
    rig.definition.door_upper_limit = 2.0f;
    // NaN spreads through arithmetic, so a result of 0 shows that the position did not leak into
    // the fraction.
    rig.door.slider->position = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(rig.door.sliding_open_fraction(), 0.0f);
    rig.tick();
    EXPECT_FALSE(rig.opening.open);
}

TEST(ManualDoorComponent, LabelsAndTheLock)
{
    // The table is a single shared instance, so these entries remain set after the test ends.
    // Setting them here makes the labels independent of any language file.
    text_table& table = text_table_get_instance();
    text_table_set(table, 713, "Locked");
    text_table_set(table, 714, "Open");
    text_table_set(table, 715, "Close");
    door_rig<c_scene_vehicle_component_door_manual> hinged(50);
    ASSERT_NE(hinged.door.hinge, nullptr) << "the hinged leaf";
    EXPECT_EQ(hinged.door.slider, nullptr);
    EXPECT_TRUE(hinged.door.can_interact());
    EXPECT_FALSE(hinged.door.has_error());
    const vehicle_game_settings settings;
    // The label names the action on offer, not the state: a shut door reads "Open" and an open one
    // "Close". The lock changes the label only while the door is shut; an open locked door still
    // offers "Close", in line with the toggle rule checked further down.
    struct label_case
    {
        bool open;
        bool locked;
        std::int32_t detail;
        std::string ending;
    };
    const label_case labels[] = {{false, false, 0, "Open"},
                                 {true, false, 0, "Close"},
                                 {false, true, 1, "]"},
                                 {true, true, 0, "Close"}};
    for (const label_case& c : labels)
    {
        hinged.door.is_open = c.open;
        hinged.door.is_on = c.locked;
        // The view comes from a temporary, so its text is copied into a string within the same
        // expression.
        const std::string text(hinged.door.format_value(0.0f, c.detail, settings).view());
        // Guards the substr below: with a text shorter than the ending, the unsigned subtraction
        // would wrap round and substr would throw.
        ASSERT_GE(text.size(), c.ending.size());
        EXPECT_EQ(text.front(), ' ') << text;
        EXPECT_EQ(text.substr(text.size() - c.ending.size()), c.ending) << text;
    }
    // Toggling: a locked open door closes; a locked closed one does not open.
    EXPECT_TRUE(manual_door_may_toggle(true, true));
    // Of the three combinations tried, this is the only one refused: the lock stops a shut door
    // from opening, but never keeps an open one from being closed.
    EXPECT_FALSE(manual_door_may_toggle(false, true));
    EXPECT_TRUE(manual_door_may_toggle(false, false));
    // The input locks; damage unlocks; the hinge follows is_open.
    hinged.door.is_open = true;
    hinged.door.input_bool.value = true;
    hinged.tick();
    EXPECT_TRUE(hinged.door.is_on);
    // The input is still on, so this shows that damage wins over it. The effect is the reverse of
    // the powered door's: there damage switches is_on on, here it clears is_on, which means
    // unlocked.
    hinged.door.damage = 1;
    hinged.tick();
    EXPECT_FALSE(hinged.door.is_on);
    // Two ticks have run by now, so the last command in the queue is taken, the one from the
    // damaged tick. The door is still meant to be open, hence a velocity of +1.
    const auto* hinge_power = queued_command<vx_physics_scene::event_set_constraint_hinge_power>(
        hinged.scene,
        queued_command_count<vx_physics_scene::event_set_constraint_hinge_power>(hinged.scene) - 1);
    ASSERT_NE(hinge_power, nullptr);
    EXPECT_FLOAT_EQ(hinge_power->target_velocity, 1.0f);
    // A leaf turned 60 degrees counts as open.
    hinged.door.hinge->position = std::numbers::pi_v<float> / 3.0f;
    hinged.tick();
    EXPECT_TRUE(hinged.opening.open);

    door_rig<c_scene_vehicle_component_door_manual_sliding> sliding(51);
    sliding.door.is_open = true;
    sliding.door.slider->position = 0.5f;
    sliding.tick();
    ASSERT_NE(sliding.last_power(), nullptr);
    EXPECT_FLOAT_EQ(sliding.last_power()->maximum, 10000.0f) << "full force without power";
    EXPECT_FLOAT_EQ(sliding.last_power()->target_velocity, 1.0f);
    EXPECT_TRUE(sliding.opening.open);
}

// The piece gets by without a scene or a body: its tick works only on the seal and the opening it
// is linked to. The input asks for the seal, and the seal's alignment then drives both the output
// and the frame's open byte, in opposite directions.
TEST(CustomDoorComponent, TheLockPieceAsksItsSealAndShowsAlignment)
{
    c_component_definition definition = door_definition(30);
    definition.custom_door_type = 4;
    c_scene_vehicle_component_door_custom piece;
    piece.set_definition(&definition);
    piece.bind_ports();
    piece.register_ports();
    vehicle_door_seal seal;
    c_vehicle_opening_rect frame;
    piece.seal_link = &seal;
    piece.opening = &frame;
    recording_vehicle_services services;
    c_vehicle_tick_context context = services.context();
    piece.input_bool_1.value = true;
    // A new seal starts out misaligned, so this first tick passes the request on but reports no
    // alignment and leaves the frame open.
    piece.simulate_tick(context);
    EXPECT_TRUE(seal.seal_wanted);
    EXPECT_FALSE(piece.output_bool_1.value) << "misaligned";
    EXPECT_TRUE(frame.open);
    seal.misaligned = false;
    piece.simulate_tick(context);
    EXPECT_TRUE(piece.output_bool_1.value);
    EXPECT_FALSE(frame.open) << "the frame's opening is shut while a panel lines up";
    // Another type does nothing.
    definition.custom_door_type = 2;
    // The input is dropped so that a tick which still copied it to the seal would clear
    // seal_wanted. The flag staying true shows that the seal was left alone.
    piece.input_bool_1.value = false;
    piece.simulate_tick(context);
    EXPECT_TRUE(seal.seal_wanted);
}

namespace
{

// Two docking doors on separate bodies 1 m apart along z, sharing one definition, so a change to
// it affects both sides. Each has its own opening, 1 by 1 and therefore square until a test widens
// it.
struct dock_pair
{
    dock_pair() : definition(door_definition(29))
    {
        definition.connector_axis = {0.0f, 0.0f, 1.0f};
        definition.connector_up = {0.0f, 1.0f, 0.0f};
        for (auto [door, opening] : {std::pair{&a, &opening_a}, std::pair{&b, &opening_b}})
        {
            door->set_definition(&definition);
            door->bind_ports();
            door->register_ports();
            door->opening = opening;
            opening->side_extent = 1;
            opening->up_extent = 1;
        }
        scene.init_world();
        body_a = scene.create_box({0.0, 10.0, 0.0}, {0.5f, 0.5f, 0.5f}, 50.0f, 0, 0, false, true);
        body_b = scene.create_box({0.0, 10.0, 1.0}, {0.5f, 0.5f, 0.5f}, 50.0f, 0, 0, false, true);
        scene.execute_events();
    }
    // Detaching one side is enough, because it clears the links of both. It also has to cope with
    // no partner, since one case never docks and another test detaches before this runs. The scene
    // is destroyed before the doors, so the joint must go here.
    ~dock_pair()
    {
        a.detach(&scene);
        scene.execute_events();
    }
    // The transform is replaced as a whole, so B's position has to be given again along with the
    // rotation. Running the events puts the new pose in place before the caller attaches the
    // doors.
    void turn_b(const vx_mat3& rotation)
    {
        vx_mat4d transform;
        transform.set_rotation(rotation);
        transform.set_translation({0.0, 10.0, 1.0});
        scene.set_transform(body_b, transform);
        scene.execute_events();
    }

    c_component_definition definition;
    c_vehicle_opening_rect opening_a;
    c_vehicle_opening_rect opening_b;
    c_scene_vehicle_component_door_dock a;
    c_scene_vehicle_component_door_dock b;
    vx_physics_scene scene;
    vx_physics_scene_object* body_a = nullptr;
    vx_physics_scene_object* body_b = nullptr;
};

} // namespace

TEST(DockingDoorComponent, DocksLinksOpeningsAndRefusesQuarterTurnsOfNonSquareOpenings)
{
    // Unequal sizes alone do not prevent docking: in the first case B is 2 wide against A's 1 and
    // still docks when facing. It is the quarter turn that needs a square opening, so 1 by 1
    // passes and 2 by 1 is refused.
    struct dock_case
    {
        const char* name;
        float turn;
        std::int32_t side_extent;
        bool docks;
    };
    const float pi = std::numbers::pi_v<float>;
    const dock_case cases[] = {
        {"facing", pi, 2, true},
        {"a quarter turn, square", pi / 2.0f, 1, true},
        {"a quarter turn, not square", pi / 2.0f, 2, false},
    };
    for (const dock_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dock_pair pair;
        pair.opening_b.side_extent = c.side_extent;
        pair.turn_b(vx_mat3_rotation_y(c.turn));
        pair.a.attach(&pair.scene, pair.body_a, {}, pair.b, pair.body_b, {});
        // A refusal has to leave nothing behind, so the partners, both openings' links and the
        // joint are all compared with the same flag.
        EXPECT_EQ(pair.a.partner == &pair.b, c.docks);
        EXPECT_EQ(pair.b.partner == &pair.a, c.docks);
        EXPECT_EQ(pair.opening_a.partner == &pair.opening_b, c.docks) << "no half-set linked seal";
        EXPECT_EQ(pair.opening_b.partner == &pair.opening_a, c.docks);
        EXPECT_EQ(pair.a.dock_constraint != nullptr, c.docks);
    }
    // Docked: values and power pass every tick; output_connect follows the partner.
    dock_pair pair;
    pair.turn_b(vx_mat3_rotation_y(pi));
    pair.a.attach(&pair.scene, pair.body_a, {}, pair.b, pair.body_b, {});
    recording_vehicle_services services;
    services.settings.infinite_batteries = true;
    c_vehicle_tick_context context = services.context(&pair.scene, pair.body_a);
    pair.a.input_data_bool.value = true;
    pair.a.input_data_float.value = 4.5f;
    // Ticking A alone is enough to carry its data inputs over to B's outputs; B is never ticked
    // here.
    pair.a.simulate_tick(context);
    EXPECT_TRUE(pair.a.output_connect.value);
    EXPECT_TRUE(pair.b.output_data_bool.value);
    EXPECT_FLOAT_EQ(pair.b.output_data_float.value, 4.5f);
    EXPECT_EQ(pair.b.input_electric.linked_port, &pair.a.input_electric);
    pair.a.detach(&pair.scene);
    // B's output is cleared by the detach itself, without a tick in between. A's output_connect is
    // checked only after one more tick of A.
    EXPECT_FALSE(pair.b.output_data_bool.value);
    EXPECT_EQ(pair.opening_a.partner, nullptr);
    EXPECT_EQ(pair.opening_b.partner, nullptr);
    EXPECT_EQ(pair.b.input_electric.linked_port, nullptr);
    pair.a.simulate_tick(context);
    EXPECT_FALSE(pair.a.output_connect.value);
}

// Two facing doors joined where they met stay facing: the joint holds the pose it was made in.
TEST(DockingDoorComponent, AFacingPairKeepsItsPose)
{
    const float pi = std::numbers::pi_v<float>;
    dock_pair pair;
    // The anchors half a metre out along each body's +z: they meet between the boxes.
    pair.definition.magnet_offset = {0.0f, 0.0f, 2.0f};
    // After the half turn B's anchor lies at 1.0 - 0.5 = 0.5 along z, the same point as A's at 0 +
    // 0.5. The joint starts with no gap to close, so a later turn of B can only come from the
    // joint's rest pose.
    pair.turn_b(vx_mat3_rotation_y(pi));
    pair.a.attach(&pair.scene, pair.body_a, {}, pair.b, pair.body_b, {});
    ASSERT_EQ(pair.a.partner, &pair.b);
    // Stepping the scene gives a joint with the wrong rest rotation time to swing the bodies
    // round; straight after attach the pose would look right in either case.
    for (int i = 0; i < 120; ++i)
        pair.scene.tick_synchronous(nullptr, 60, true);
    const vx_mat3 a = pair.body_a->get_transform().to_mat3();
    const vx_mat3 b = pair.body_b->get_transform().to_mat3();
    // B's axes in A's frame: x and z reversed, y kept.
    const vx_mat3 a_back = a.inverse();
    // Takes B's axis to world space and then into A's frame, so motion the pair makes together
    // does not count. An exact half turn gives (-1, 0, 0) here and (0, 1, 0) for y; the 0.99
    // limits allow about 8 degrees. With x reversed and y kept, z has to be reversed too.
    const vx_vec3 bx = a_back * (b * vx_vec3{1.0f, 0.0f, 0.0f});
    const vx_vec3 by = a_back * (b * vx_vec3{0.0f, 1.0f, 0.0f});
    EXPECT_LT(bx.x, -0.99f) << bx.x << " " << bx.y << " " << bx.z;
    EXPECT_GT(by.y, 0.99f) << by.x << " " << by.y << " " << by.z;
}

namespace
{

// An unchecked downcast: T must be the class the same record_case creates, otherwise the behaviour
// is undefined.
template <typename T>
T& to(c_scene_vehicle_component_dynamic_base& component)
{
    return static_cast<T&>(component);
}

} // namespace

// Each class is written, read into a fresh object and checked there. The copy starts with default
// values, so a field missing from the record shows up as a failed check. Both objects need their
// definition and ports before the record is handled.
TEST(DoorComponentRecords, RoundTripsOfTheFiveClassesInBothModes)
{
    struct record_case
    {
        const char* name;
        std::int32_t type;
        std::function<std::unique_ptr<c_scene_vehicle_component_dynamic_base>()> make;
        // Sets every saved value away from its default, then checks it on the copy.
        std::function<void(c_scene_vehicle_component_dynamic_base&)> set;
        std::function<void(c_scene_vehicle_component_dynamic_base&)> check;
    };
    using door = c_scene_vehicle_component_door;
    using manual = c_scene_vehicle_component_door_manual;
    using manual_sliding = c_scene_vehicle_component_door_manual_sliding;
    using docking = c_scene_vehicle_component_door_dock;
    using custom = c_scene_vehicle_component_door_custom;
    // The order counts: a row's index is also the class number at the start of its fuzz seed, from
    // 0 for "door" to 4 for "custom". New rows belong at the end if existing seeds are to keep
    // their meaning.
    const record_case cases[] = {
        {"door", 13, [] { return std::make_unique<door>(); },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             to<door>(c).is_on = true;
             to<door>(c).input_bool.value = true;
         },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             EXPECT_TRUE(to<door>(c).is_on);
             EXPECT_TRUE(to<door>(c).input_bool.value);
         }},
        {"hinged_manual", 50, [] { return std::make_unique<manual>(); },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             to<manual>(c).is_on = true;
             to<manual>(c).is_open = true;
         },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             EXPECT_TRUE(to<manual>(c).is_on);
             EXPECT_TRUE(to<manual>(c).is_open);
         }},
        {"sliding_manual", 51, [] { return std::make_unique<manual_sliding>(); },
         [](c_scene_vehicle_component_dynamic_base& c) { to<manual_sliding>(c).is_open = true; },
         [](c_scene_vehicle_component_dynamic_base& c) { EXPECT_TRUE(to<manual_sliding>(c).is_open); }},
        {"docking", 29, [] { return std::make_unique<docking>(); },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             auto& d = to<docking>(c);
             d.is_attract = true;
             d.is_on = true;
             d.output_data_float.value = 2.5f;
             d.output_connect.value = true;
         },
         [](c_scene_vehicle_component_dynamic_base& c)
         {
             auto& d = to<docking>(c);
             EXPECT_TRUE(d.is_attract);
             EXPECT_TRUE(d.is_on);
             EXPECT_FLOAT_EQ(d.output_data_float.value, 2.5f);
             EXPECT_TRUE(d.output_connect.value);
         }},
        {"custom", 30, [] { return std::make_unique<custom>(); },
         [](c_scene_vehicle_component_dynamic_base& c) { to<custom>(c).output_bool_1.value = true; },
         [](c_scene_vehicle_component_dynamic_base& c) { EXPECT_TRUE(to<custom>(c).output_bool_1.value); }},
    };
    // Seeds are written only on request through the environment, so an ordinary run leaves the
    // source tree untouched.
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    std::uint8_t seed_kind = 0;
    for (const record_case& c : cases)
    {
        c_component_definition definition = door_definition(c.type);
        for (const bool xml : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.name << (xml ? " xml" : " binary"));
            auto written = c.make();
            written->set_definition(&definition);
            written->bind_ports();
            c.set(*written);
            auto read = c.make();
            read->set_definition(&definition);
            read->bind_ports();
            const e_archive_mode mode = xml ? e_archive_mode::xml : e_archive_mode::binary;
            const vx_array<std::uint8_t> bytes =
                component_test::write_record(mode, *written, serialise_flags_full);
            EXPECT_TRUE(component_test::read_record(mode, bytes, *read, serialise_flags_full));
            c.check(*read);
            // A record cut short stops at the end of the stream.
            if (!xml && bytes.size() > 1)
            {
                // One byte short is the smallest possible cut and falls at the very end of the
                // record, so reading must report failure even when nearly everything was there.
                // The size check above keeps the shortened buffer from being empty.
                vx_array<std::uint8_t> cut(bytes.size() - 1);
                std::memcpy(cut.data(), bytes.data(), cut.size());
                auto short_read = c.make();
                short_read->set_definition(&definition);
                short_read->bind_ports();
                EXPECT_FALSE(component_test::read_record(mode, cut, *short_read, serialise_flags_full));
            }
            if (write_seeds && !xml)
            {
                // The door records fuzz target's seed: class, flags, then the record.
                vx_archive archive(e_archive_mode::binary, true);
                written->serialise(serialise_flags_full, archive, archive.root());
                vx_array<std::uint8_t> record;
                ASSERT_TRUE(archive.copy_output(record));
                // The path leads into the source tree, and the directory has to exist already,
                // because opening a file does not create it.
                std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/door_records/" +
                                       c.name + ".bin",
                                   std::ios::binary);
                seed.put(static_cast<char>(seed_kind)).put(static_cast<char>(serialise_flags_full));
                seed.write(reinterpret_cast<const char*>(record.data()),
                           static_cast<std::streamsize>(record.size()));
            }
        }
        // Advances once per class, outside the loop over the modes, so the number does not depend
        // on how many modes are run.
        ++seed_kind;
    }
}
