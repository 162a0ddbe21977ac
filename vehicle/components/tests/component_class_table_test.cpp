/*
 * Checks which class each component type id builds, which as_ casts that class answers, and that
 * component_cast agrees with dynamic_cast. A hand-written table gives the expected casts per id,
 * while a second list pairs each cast of the base with the answer dynamic_cast gives for the same
 * target type. The first test makes a component per row and compares it with both, so neither a
 * wrong row nor a wrong override passes on its own. The other tests walk the id range, covering
 * the templated cast and the ids that make nothing. A new class needs a table row, an entry in the
 * type list and new totals.
 */
#include "vehicle/components/c_scene_vehicle_component_basic.h"
#include "vehicle/components/c_scene_vehicle_component_basic_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_buoyancy.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_scene_vehicle_component_fire.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_heater.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_no_sleep.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_parachute.h"
#include "vehicle/components/c_scene_vehicle_component_pump.h"
#include "vehicle/components/c_scene_vehicle_component_radar.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_scene_vehicle_component_sonar.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_tool.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_transmission_line.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/components/testing/component_of_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

// How far up the shared hierarchy a class reaches. The values exclude each other: an extended
// component also answers as_dynamic_base, but it is listed as extended and not as dynamic.
enum class e_base_kind
{
    base,
    dynamic,
    extended,
};

// The expectation for one type id. The list is complete, so a cast that is not named in it must
// return null, and an empty list means that every named cast returns null.
struct class_row
{
    std::uint32_t id;
    e_base_kind base;
    // The casts that answer, besides as_dynamic_base.
    std::vector<std::string> casts;
};

// Pairs a cast with its reference answer. Both are plain function pointers with one signature, so
// casts with different return types can sit in one vector and be compared as untyped addresses.
struct cast_entry
{
    // The key that ties this entry to the strings in class_row::casts. A spelling that differs
    // between the two shows up as a mismatch in the first test.
    const char* name;
    const void* (*call)(c_scene_vehicle_component_base&);
    // What the language's own cast answers for the class.
    const void* (*truth)(c_scene_vehicle_component_base&);
};

// Builds an entry from a pointer to a member cast. The target class is not passed in: it is read
// from the return type of the cast with the pointer removed, so as_door, for example, is compared
// with a dynamic_cast to whatever class as_door returns.
template <auto cast>
cast_entry cast_of(const char* name)
{
    using result = std::remove_pointer_t<decltype((std::declval<c_scene_vehicle_component_base&>().*cast)())>;
    // The lambdas capture nothing, since the member pointer is a template argument, and only such
    // lambdas convert to plain function pointers. The dynamic_cast needs the complete target
    // class, which is why the header of each class has to be included.
    return {name, [](c_scene_vehicle_component_base& c) -> const void* { return (c.*cast)(); },
            [](c_scene_vehicle_component_base& c) -> const void* { return dynamic_cast<result*>(&c); }};
}

// Every cast of the base, in slot order.
const std::vector<cast_entry>& all_casts()
{
    // Built once, on the first call, and then shared by reference. The entry for as_unassigned is
    // written out by hand because its reference answer is a fixed null and not a dynamic_cast to
    // some class.
    static const std::vector<cast_entry> casts = {
        cast_of<&c_scene_vehicle_component_base::as_block>("block"),
        cast_of<&c_scene_vehicle_component_base::as_buoyancy>("buoyancy"),
        cast_of<&c_scene_vehicle_component_base::as_seat>("seat"),
        cast_of<&c_scene_vehicle_component_base::as_force_emitter>("force_emitter"),
        cast_of<&c_scene_vehicle_component_base::as_multibody>("multibody"),
        cast_of<&c_scene_vehicle_component_base::as_winch>("winch"),
        cast_of<&c_scene_vehicle_component_base::as_button>("button"),
        cast_of<&c_scene_vehicle_component_base::as_inventory>("inventory"),
        cast_of<&c_scene_vehicle_component_base::as_light>("light"),
        cast_of<&c_scene_vehicle_component_base::as_connector>("connector"),
        cast_of<&c_scene_vehicle_component_base::as_magall>("magall"),
        cast_of<&c_scene_vehicle_component_base::as_ladder>("ladder"),
        cast_of<&c_scene_vehicle_component_base::as_handle>("handle"),
        cast_of<&c_scene_vehicle_component_base::as_engine>("engine"),
        cast_of<&c_scene_vehicle_component_base::as_jet_engine>("jet_engine"),
        cast_of<&c_scene_vehicle_component_base::as_door>("door"),
        cast_of<&c_scene_vehicle_component_base::as_water>("water"),
        cast_of<&c_scene_vehicle_component_base::as_torque>("torque"),
        cast_of<&c_scene_vehicle_component_base::as_pump>("pump"),
        cast_of<&c_scene_vehicle_component_base::as_fire>("fire"),
        cast_of<&c_scene_vehicle_component_base::as_sign>("sign"),
        cast_of<&c_scene_vehicle_component_base::as_radar>("radar"),
        cast_of<&c_scene_vehicle_component_base::as_sonar>("sonar"),
        cast_of<&c_scene_vehicle_component_base::as_door_dock>("door_dock"),
        cast_of<&c_scene_vehicle_component_base::as_door_custom>("door_custom"),
        cast_of<&c_scene_vehicle_component_base::as_electric>("electric"),
        cast_of<&c_scene_vehicle_component_base::as_parachute>("parachute"),
        cast_of<&c_scene_vehicle_component_base::as_logic_gate>("logic_gate"),
        cast_of<&c_scene_vehicle_component_base::as_microprocessor>("microprocessor"),
        cast_of<&c_scene_vehicle_component_base::as_train>("train"),
        cast_of<&c_scene_vehicle_component_base::as_weapon>("weapon"),
        cast_of<&c_scene_vehicle_component_base::as_composite>("composite"),
        cast_of<&c_scene_vehicle_component_base::as_wheel_advanced>("wheel_advanced"),
        cast_of<&c_scene_vehicle_component_base::as_camera>("camera"),
        cast_of<&c_scene_vehicle_component_base::as_monitor>("monitor"),
        cast_of<&c_scene_vehicle_component_base::as_rx>("rx"),
        cast_of<&c_scene_vehicle_component_base::as_no_sleep>("no_sleep"),
        cast_of<&c_scene_vehicle_component_base::as_solid_rocket>("solid_rocket"),
        cast_of<&c_scene_vehicle_component_base::as_rope_hook>("rope_hook"),
        cast_of<&c_scene_vehicle_component_base::as_flare_launcher>("flare_launcher"),
        cast_of<&c_scene_vehicle_component_base::as_door_manual>("door_manual"),
        cast_of<&c_scene_vehicle_component_base::as_door_manual_sliding>("door_manual_sliding"),
        cast_of<&c_scene_vehicle_component_base::as_modular_engine>("modular_engine"),
        cast_of<&c_scene_vehicle_component_base::as_indicator>("indicator"),
        cast_of<&c_scene_vehicle_component_base::as_steam>("steam"),
        cast_of<&c_scene_vehicle_component_base::as_nuclear>("nuclear"),
        {"unassigned", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_unassigned(); },
         [](c_scene_vehicle_component_base&) -> const void* { return nullptr; }},
        cast_of<&c_scene_vehicle_component_base::as_tool>("tool"),
        cast_of<&c_scene_vehicle_component_base::as_oil_rig>("oil_rig"),
    };
    return casts;
}

// Sorts a live component into one of the three kinds, using the virtual cast for the first split
// and the language cast for the second.
e_base_kind base_kind_of(c_scene_vehicle_component_base& component)
{
    // This has to be asked first. A class that derives from the extended base but fails to answer
    // as_dynamic_base is then reported as base, which disagrees with its row.
    if (component.as_dynamic_base() == nullptr)
    {
        return e_base_kind::base;
    }
    // Tells the two dynamic kinds apart by real inheritance, so the result does not depend on any
    // further virtual of the component. Id 3 ends as dynamic here and id 1 as extended.
    return dynamic_cast<c_scene_vehicle_component_extended_base*>(&component) != nullptr
               ? e_base_kind::extended
               : e_base_kind::dynamic;
}

// Compares component_cast with dynamic_cast for one target type, whether the component is of that
// type or not. A null from both sides counts as agreement, so wrong targets are tested as well as
// right ones.
template <typename T>
void expect_component_cast_agrees(c_scene_vehicle_component_base& component)
{
    // A const view of the same object, so that the next checks also cover the cast from a pointer
    // to const, whose result must stay a pointer to const.
    const c_scene_vehicle_component_base& held = component;
    // The type name is added to the message because every instantiation fails at the same source
    // line and could not be told apart otherwise.
    EXPECT_EQ(component_cast<T>(&component), dynamic_cast<T*>(&component)) << typeid(T).name();
    EXPECT_EQ(component_cast<T>(&held), dynamic_cast<const T*>(&held)) << typeid(T).name();
    // A null input must come back as null. The static_cast gives the null pointer a component
    // pointer type, which a bare nullptr does not have.
    EXPECT_EQ(component_cast<T>(static_cast<c_scene_vehicle_component_base*>(nullptr)), nullptr);
}

// The fold over the comma operator runs the check once per listed type, from left to right. The
// checks inside are EXPECT and not ASSERT, so a mismatch for one type does not hide the results
// for those after it.
template <typename... T>
void expect_component_casts_agree(c_scene_vehicle_component_base& component)
{
    (expect_component_cast_agrees<T>(component), ...);
}

} // namespace

TEST(ComponentClassTable, EachIdMakesItsClassWithExactlyItsCasts)
{
    // Order inside a cast list does not matter, as it is only searched. Two names in a row mean
    // that the object answers both: id 29 must answer door_dock and door, and id 20 both winch and
    // multibody. Ids 15 and 23 have no row because they make no component.
    const std::vector<class_row> rows = {
        {0, e_base_kind::base, {"block"}},
        {1, e_base_kind::extended, {"seat"}},
        {2, e_base_kind::extended, {"force_emitter"}},
        {3, e_base_kind::dynamic, {"buoyancy"}},
        {4, e_base_kind::extended, {}},
        {5, e_base_kind::extended, {"engine"}},
        {6, e_base_kind::dynamic, {}},
        {7, e_base_kind::extended, {"multibody"}},
        {8, e_base_kind::extended, {"button"}},
        {9, e_base_kind::base, {}},
        {10, e_base_kind::extended, {"light"}},
        {11, e_base_kind::extended, {"light"}},
        {12, e_base_kind::extended, {}},
        {13, e_base_kind::extended, {"door"}},
        {14, e_base_kind::extended, {}},
        {16, e_base_kind::extended, {"logic_gate"}},
        {17, e_base_kind::extended, {"connector", "handle"}},
        {18, e_base_kind::extended, {}},
        {19, e_base_kind::dynamic, {"ladder"}},
        {20, e_base_kind::extended, {"winch", "multibody"}},
        {21, e_base_kind::extended, {"indicator"}},
        {22, e_base_kind::extended, {"handle"}},
        {24, e_base_kind::extended, {"water"}},
        {25, e_base_kind::extended, {"pump"}},
        {26, e_base_kind::extended, {"fire"}},
        {27, e_base_kind::extended, {"magall", "handle"}},
        {28, e_base_kind::extended, {"sign"}},
        {29, e_base_kind::extended, {"door_dock", "door"}},
        {30, e_base_kind::extended, {"door_custom"}},
        {31, e_base_kind::extended, {"electric"}},
        {32, e_base_kind::extended, {"inventory"}},
        {33, e_base_kind::extended, {"torque"}},
        {34, e_base_kind::extended, {"jet_engine"}},
        {35, e_base_kind::extended, {"parachute"}},
        {36, e_base_kind::extended, {"train"}},
        {37, e_base_kind::extended, {"microprocessor"}},
        {38, e_base_kind::extended, {"composite"}},
        {39, e_base_kind::extended, {}},
        {40, e_base_kind::extended, {}},
        {41, e_base_kind::extended, {"wheel_advanced"}},
        {42, e_base_kind::extended, {"camera"}},
        {43, e_base_kind::extended, {"monitor"}},
        {44, e_base_kind::extended, {"weapon"}},
        {45, e_base_kind::extended, {"rx"}},
        {46, e_base_kind::extended, {"no_sleep"}},
        {47, e_base_kind::extended, {"solid_rocket"}},
        {48, e_base_kind::extended, {"rope_hook"}},
        {49, e_base_kind::extended, {"flare_launcher"}},
        {50, e_base_kind::extended, {"door_manual", "door"}},
        {51, e_base_kind::extended, {"door_manual_sliding", "door"}},
        {52, e_base_kind::extended, {"modular_engine"}},
        {53, e_base_kind::extended, {"steam"}},
        {54, e_base_kind::extended, {"nuclear"}},
        {55, e_base_kind::extended, {}},
        {56, e_base_kind::extended, {"radar"}},
        {57, e_base_kind::extended, {"sonar"}},
        {58, e_base_kind::extended, {"tool"}},
        {59, e_base_kind::extended, {"oil_rig"}},
    };
    // Guards the loops below, which would quietly test less if a row or a cast were dropped. Ids 0
    // to 59 without 15 and 23 give 58 rows.
    ASSERT_EQ(rows.size(), 58u);
    ASSERT_EQ(all_casts().size(), 49u);
    // Collects the names of casts that really returned an object, over all rows. Being a set, it
    // counts a name once: ids 10 and 11 both answer light and add one entry.
    std::set<std::string> answered_somewhere;
    for (const class_row& row : rows)
    {
        // Adds the id to each failure message raised in this pass of the loop, as the checks
        // themselves are the same for every row.
        SCOPED_TRACE(row.id);
        std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(row.id);
        // Fatal, because the lines below dereference the pointer. A null here ends the whole test,
        // so the later rows are not looked at.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(component->get_type()), row.id);
        // Id 0 must come out as base, id 3 as dynamic and id 1 as extended, whatever named casts
        // they answer.
        EXPECT_EQ(base_kind_of(*component), row.base);
        const void* self = component.get();
        EXPECT_EQ(component->as_dynamic_base() != nullptr, row.base != e_base_kind::base);
        if (row.base != e_base_kind::base)
        {
            // Going back up from the dynamic base must land on the pointer that was started from,
            // so the cast returned this object and not another one. If the cast wrongly gave null,
            // the comparison would fail without a dereference.
            EXPECT_EQ(static_cast<c_scene_vehicle_component_base*>(component->as_dynamic_base()),
                      component.get());
        }
        // Runs every cast against every row, 58 times 49 or 2842 calls, so a cast answered by a
        // class that should not answer it is found too.
        for (const cast_entry& cast : all_casts())
        {
            // The comparison is by text, since the elements are std::string, and not by the
            // address of the name.
            const bool expected = std::find(row.casts.begin(), row.casts.end(), cast.name) != row.casts.end();
            const void* result = cast.call(*component);
            // Two independent checks follow: this one against the hand-written row, the next
            // against the inheritance of the class. For id 29 the row expects two casts to answer
            // and the other 47 to return null.
            EXPECT_EQ(result != nullptr, expected) << cast.name;
            EXPECT_EQ(result, cast.truth(*component)) << cast.name;
            if (result != nullptr)
            {
                // Each cast gives the object itself, as the base the caller holds.
                EXPECT_EQ(result, self) << cast.name;
                // Recorded from the actual result and not from the row, so the totals after the
                // loop describe what the classes did.
                answered_somewhere.insert(cast.name);
            }
        }
    }
    // Only the unassigned cast is answered by no class.
    EXPECT_EQ(answered_somewhere.size(), 48u);
    // With 49 entries, 48 names answered and this one absent, each of the other casts was answered
    // by at least one class. A cast that no row mentions would leave the total short.
    EXPECT_EQ(answered_somewhere.count("unassigned"), 0u);
}

// Covers targets that the first test cannot reach through a named cast. Every component is tried
// against every listed type, so a door dock must convert to the door class and must not convert to
// the manual door class.
TEST(ComponentClassTable, CheckedCastMatchesTheLanguageCastForEveryClass)
{
    // The bases and the classes without a named cast included.
    for (std::uint32_t id = 0; id < vehicle_component_type_count; ++id)
    {
        SCOPED_TRACE(id);
        std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(id);
        // Ids such as 15 and 23 make nothing and are passed over here. Which ids may do so is
        // settled by the next test, so a null is no failure at this point.
        if (component == nullptr)
        {
            continue;
        }
        // The target types must be spelled out because they cannot be deduced from the argument. A
        // class left out of this list is still created by the loop, but is never tried as a
        // target.
        expect_component_casts_agree<
            c_scene_vehicle_component_basic, c_scene_vehicle_component_basic_dynamic,
            c_scene_vehicle_component_block, c_scene_vehicle_component_buoyancy,
            c_scene_vehicle_component_button, c_scene_vehicle_component_camera,
            c_scene_vehicle_component_composite, c_scene_vehicle_component_connector,
            c_scene_vehicle_component_door, c_scene_vehicle_component_door_custom,
            c_scene_vehicle_component_door_dock, c_scene_vehicle_component_door_manual,
            c_scene_vehicle_component_door_manual_sliding, c_scene_vehicle_component_dynamic_base,
            c_scene_vehicle_component_electric, c_scene_vehicle_component_engine,
            c_scene_vehicle_component_extended_base, c_scene_vehicle_component_fire,
            c_scene_vehicle_component_flare_launcher, c_scene_vehicle_component_force_emitter,
            c_scene_vehicle_component_friction_block, c_scene_vehicle_component_gyro,
            c_scene_vehicle_component_handle, c_scene_vehicle_component_heater,
            c_scene_vehicle_component_indicator, c_scene_vehicle_component_inventory,
            c_scene_vehicle_component_jet_engine, c_scene_vehicle_component_ladder,
            c_scene_vehicle_component_light, c_scene_vehicle_component_light_dynamic,
            c_scene_vehicle_component_logic_gate, c_scene_vehicle_component_magall,
            c_scene_vehicle_component_microprocessor, c_scene_vehicle_component_modular_engine,
            c_scene_vehicle_component_monitor, c_scene_vehicle_component_multibody,
            c_scene_vehicle_component_no_sleep, c_scene_vehicle_component_nuclear,
            c_scene_vehicle_component_oil_rig, c_scene_vehicle_component_parachute,
            c_scene_vehicle_component_pump, c_scene_vehicle_component_radar,
            c_scene_vehicle_component_rope_hook, c_scene_vehicle_component_rudder,
            c_scene_vehicle_component_rx, c_scene_vehicle_component_seat, c_scene_vehicle_component_sign,
            c_scene_vehicle_component_ski, c_scene_vehicle_component_solid_rocket,
            c_scene_vehicle_component_sonar, c_scene_vehicle_component_steam, c_scene_vehicle_component_tool,
            c_scene_vehicle_component_torque, c_scene_vehicle_component_train,
            c_scene_vehicle_component_transmission_line, c_scene_vehicle_component_water,
            c_scene_vehicle_component_weapon, c_scene_vehicle_component_wheel,
            c_scene_vehicle_component_wheel_advanced, c_scene_vehicle_component_winch>(*component);
    }
}

// Checks the predicate and the maker side by side, so that an id reported as having no class also
// yields no component.
TEST(ComponentClassTable, IdsWithoutAClassMakeNothing)
{
    // Covers the two gaps inside the range, the first ids past the last row, and far values up to
    // the largest 32-bit one. The u suffix gives all elements one type, which the braced list
    // needs for its type to be deduced.
    for (std::uint32_t id : {15u, 23u, 60u, 61u, 255u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE(vehicle_component_type_has_class(id)) << id;
        EXPECT_EQ(make_component_of_type(id), nullptr) << id;
    }
    // Counts over the whole range instead of naming ids, so a class added or removed anywhere
    // changes the total. It must match the 58 rows of the table test.
    std::uint32_t with_class = 0;
    for (std::uint32_t id = 0; id < vehicle_component_type_count; ++id)
    {
        with_class += vehicle_component_type_has_class(id) ? 1 : 0;
    }
    EXPECT_EQ(with_class, 58u);
}
