#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/testing/component_of_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

enum class e_base_kind
{
    base,
    dynamic,
    extended,
};

struct class_row
{
    std::uint32_t id;
    e_base_kind base;
    // The casts that answer, besides as_dynamic_base.
    std::vector<std::string> casts;
};

struct cast_entry
{
    const char* name;
    const void* (*call)(c_scene_vehicle_component_base&);
};

// Every cast of the base, in slot order.
const std::vector<cast_entry>& all_casts()
{
    static const std::vector<cast_entry> casts = {
        {"block", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_block(); }},
        {"buoyancy", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_buoyancy(); }},
        {"seat", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_seat(); }},
        {"force_emitter",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_force_emitter(); }},
        {"multibody", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_multibody(); }},
        {"winch", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_winch(); }},
        {"button", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_button(); }},
        {"inventory", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_inventory(); }},
        {"light", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_light(); }},
        {"connector", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_connector(); }},
        {"magall", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_magall(); }},
        {"ladder", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_ladder(); }},
        {"handle", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_handle(); }},
        {"engine", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_engine(); }},
        {"jet_engine", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_jet_engine(); }},
        {"door", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_door(); }},
        {"water", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_water(); }},
        {"torque", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_torque(); }},
        {"pump", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_pump(); }},
        {"fire", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_fire(); }},
        {"sign", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_sign(); }},
        {"radar", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_radar(); }},
        {"sonar", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_sonar(); }},
        {"door_dock", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_door_dock(); }},
        {"door_custom", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_door_custom(); }},
        {"electric", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_electric(); }},
        {"parachute", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_parachute(); }},
        {"logic_gate", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_logic_gate(); }},
        {"microprocessor",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_microprocessor(); }},
        {"train", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_train(); }},
        {"weapon", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_weapon(); }},
        {"composite", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_composite(); }},
        {"wheel_advanced",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_wheel_advanced(); }},
        {"camera", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_camera(); }},
        {"monitor", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_monitor(); }},
        {"rx", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_rx(); }},
        {"no_sleep", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_no_sleep(); }},
        {"solid_rocket",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_solid_rocket(); }},
        {"rope_hook", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_rope_hook(); }},
        {"flare_launcher",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_flare_launcher(); }},
        {"door_manual", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_door_manual(); }},
        {"door_manual_sliding",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_door_manual_sliding(); }},
        {"modular_engine",
         [](c_scene_vehicle_component_base& c) -> const void* { return c.as_modular_engine(); }},
        {"indicator", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_indicator(); }},
        {"steam", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_steam(); }},
        {"nuclear", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_nuclear(); }},
        {"unassigned", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_unassigned(); }},
        {"tool", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_tool(); }},
        {"oil_rig", [](c_scene_vehicle_component_base& c) -> const void* { return c.as_oil_rig(); }},
    };
    return casts;
}

e_base_kind base_kind_of(c_scene_vehicle_component_base& component)
{
    if (component.as_dynamic_base() == nullptr)
    {
        return e_base_kind::base;
    }
    return dynamic_cast<c_scene_vehicle_component_extended_base*>(&component) != nullptr
               ? e_base_kind::extended
               : e_base_kind::dynamic;
}

} // namespace

TEST(ComponentClassTable, EachIdMakesItsClassWithExactlyItsCasts)
{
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
    ASSERT_EQ(rows.size(), 58u);
    ASSERT_EQ(all_casts().size(), 49u);
    std::set<std::string> answered_somewhere;
    for (const class_row& row : rows)
    {
        SCOPED_TRACE(row.id);
        std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(row.id);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(component->get_type()), row.id);
        EXPECT_EQ(base_kind_of(*component), row.base);
        const void* self = component.get();
        EXPECT_EQ(component->as_dynamic_base() != nullptr, row.base != e_base_kind::base);
        if (row.base != e_base_kind::base)
        {
            EXPECT_EQ(static_cast<c_scene_vehicle_component_base*>(component->as_dynamic_base()),
                      component.get());
        }
        for (const cast_entry& cast : all_casts())
        {
            const bool expected = std::find(row.casts.begin(), row.casts.end(), cast.name) != row.casts.end();
            const void* result = cast.call(*component);
            EXPECT_EQ(result != nullptr, expected) << cast.name;
            if (result != nullptr)
            {
                // Each cast gives the object itself, as the base the caller holds.
                EXPECT_EQ(result, self) << cast.name;
                answered_somewhere.insert(cast.name);
            }
        }
    }
    // Only the unassigned cast is answered by no class.
    EXPECT_EQ(answered_somewhere.size(), 48u);
    EXPECT_EQ(answered_somewhere.count("unassigned"), 0u);
}

TEST(ComponentClassTable, IdsWithoutAClassMakeNothing)
{
    for (std::uint32_t id : {15u, 23u, 60u, 61u, 255u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE(vehicle_component_type_has_class(id)) << id;
        EXPECT_EQ(make_component_of_type(id), nullptr) << id;
    }
    std::uint32_t with_class = 0;
    for (std::uint32_t id = 0; id < vehicle_component_type_count; ++id)
    {
        with_class += vehicle_component_type_has_class(id) ? 1 : 0;
    }
    EXPECT_EQ(with_class, 58u);
}
