// Fuzz target: component records in binary, read by the three component bases (a block, a ladder, a
// handle with stand-in ports), by the steam component, by the weapon, the multibody and the winch, the wheel,
// the rudder and the gyro, the indicator, the sign and the logic block. The first byte picks the class and
// the layout version (0x40-0x43: a fuel assembly, a fuel rod or a control rod by the low bits; 0x44-0x4B: a
// radar and a sonar; 0x4C-0x53: a pivoting laser gimbal camera and a
// monitor; 0x54-0x5F: a flare launcher, a vehicle locker, a basic dynamic part; 0x60-0x7F: a weapon of one
// of eight kinds, from stores to a shell rack; 0x80-0x8F: a multibody, hinge or powered slider, then a winch;
// 0x90-0x9F: a wheel, a rudder, a gyro, a wheel; 0xA0-0xAF: an indicator of one of 4 sub-types; 0xB0-0xB7: a
// sign with or without glow; 0xB8-0xBB: an oil rig grabber, rack, swivel or well head by the low bits;
// 0xBC-0xBF: a lamp, a swivel lamp, a colour lamp or an instrument panel by the low bits, of the present
// layout; from 0xC0 on: a logic block of one of 16 sub-types), the second the record flags (the two-part
// mechanisms also read their owned physics state). Kinds 3 to 15 are a steam part of kind 0 to 12. Any input
// must read without crashing or letting a count size memory beyond the limits; what was read must write out
// and read back whole, and after one more round the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/components/c_scene_vehicle_component_basic_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_radar.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_sonar.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/components/component_record.h"
#include "vehicle/components/fuzz/component_record_round_trip.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace
{

c_component_definition& fuzz_definition()
{
    static c_component_definition definition = []
    {
        component_definition_builder builder(22);
        builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1);
        builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
        builder.logic_node({1, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number);
        builder.logic_node({2, 0, 0}, e_logic_node_mode::input, e_logic_node_type::composite);
        builder.logic_node({3, 0, 0}, e_logic_node_mode::output, e_logic_node_type::video);
        builder.logic_node({4, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
        return builder.take();
    }();
    return definition;
}

// Kinds from this one up to the weapons are a flare launcher, a vehicle locker and a basic dynamic
// part, in that order.
constexpr std::uint32_t fuzz_small_part_kind = 21;

c_component_definition& fuzz_small_part_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 3> definitions = []
    {
        std::array<c_component_definition, 3> made;
        component_definition_builder launcher(49);
        launcher.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
        launcher.logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::on_off);
        made[0] = launcher.take();
        component_definition_builder locker(32);
        locker.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
        made[1] = locker.take();
        made[1].inventory_default_item = 9;
        component_definition_builder part(12);
        part.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
        made[2] = part.take();
        return made;
    }();
    return definitions[index];
}

// Kinds from this one on are logic blocks.
constexpr std::uint32_t fuzz_logic_kind = 48;

// Logic block sub-types with keys of their own; 23 also has the gimbal.
c_component_definition& fuzz_logic_definition(std::uint32_t index)
{
    static constexpr std::int32_t sub_types[16] = {0,  4,  11, 23, 29, 32, 45, 46,
                                                   47, 48, 50, 51, 53, 57, 58, 61};
    static std::array<c_component_definition, 16> definitions = []
    {
        std::array<c_component_definition, 16> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(16, sub_types[i] == 23 ? logic_gate_flag_gimbal : 0u);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
            made[i] = builder.take();
            made[i].logic_gate_type = sub_types[i];
        }
        return made;
    }();
    return definitions[index % 16];
}

// Kinds from this one on (below the multibody parts) are weapons.
constexpr std::uint32_t fuzz_weapon_kind = 24;

// The weapon kinds the record reads differently: two stores, a gun, a link, a feeder, a splitter,
// a launcher and a shell rack.
c_component_definition& fuzz_weapon_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 8> definitions = []
    {
        struct weapon_kind
        {
            e_weapon_type type;
            std::int32_t weapon_class;
            std::int32_t belt_type;
            std::uint32_t capacity;
        };
        static constexpr weapon_kind kinds[8] = {
            {e_weapon_type::ammo_store, 0, 0, 200}, {e_weapon_type::ammo_store, 1, 0, 1000},
            {e_weapon_type::gun, 0, 0, 0},          {e_weapon_type::ammo_feed, 0, 0, 0},
            {e_weapon_type::ammo_feed, 0, 1, 0},    {e_weapon_type::ammo_feed, 0, 3, 0},
            {e_weapon_type::launcher, 0, 0, 8},     {e_weapon_type::ammo_feed, 4, 0, 0},
        };
        std::array<c_component_definition, 8> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(44);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
            made[i] = builder.take();
            made[i].weapon_type = static_cast<std::int32_t>(kinds[i].type);
            made[i].weapon_class = kinds[i].weapon_class;
            made[i].weapon_belt_type = kinds[i].belt_type;
            made[i].weapon_ammo_capacity = kinds[i].capacity;
        }
        return made;
    }();
    return definitions[index];
}

// Kinds from this one on (below the wheels) are multibody parts, then winches.
constexpr std::uint32_t fuzz_multibody_kind = 32;

// A powered hinge, a two-button slider, a winch: each with the nodes its ports bind to.
c_component_definition& fuzz_mechanism_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 3> definitions = []
    {
        static constexpr std::int32_t types[3] = {7, 7, 20};
        static constexpr std::uint32_t flags[3] = {0x340u, 0x1140u, 0x40u};
        std::array<c_component_definition, 3> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(types[i], flags[i]);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
            builder.logic_node({1, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::fluid);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
            made[i] = builder.take();
            made[i].constraint_type = i == 1 ? 1 : 0;
            made[i].constraint_range_of_motion = 1.0f;
            made[i].cable_length = 8.0f;
        }
        return made;
    }();
    return definitions[index];
}

// Kinds from this one on (below the logic blocks) are indicators, then signs.
constexpr std::uint32_t fuzz_indicator_kind = 40;
constexpr std::uint32_t fuzz_sign_kind = 44;

// Indicators of four sub-types (a dial, the speaker, the laser pointer, the siren) and signs with
// and without glow, each with the ports of its kind.
c_component_definition& fuzz_display_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 6> definitions = []
    {
        static constexpr std::int32_t indicator_types[4] = {0, 6, 10, 11};
        std::array<c_component_definition, 6> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            const bool sign = i >= 4;
            component_definition_builder builder(sign ? 28 : 21, i == 5 ? sign_flag_no_glow : 0u);
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
            if (!sign)
            {
                builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
                builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number);
            }
            builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
            made[i] = builder.take();
            if (!sign)
                made[i].indicator_type = indicator_types[i];
        }
        return made;
    }();
    return definitions[index];
}

// The lamps and the composite blocks share this kind; the low bits of the first byte pick a lamp
// that can be aimed, a swivel lamp, a colour lamp or an instrument panel (records of the present
// layout).
constexpr std::uint32_t fuzz_lamp_kind = 47;

// Each with every port its class binds, as the rom's own definitions give them.
c_component_definition& fuzz_lamp_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 4> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 4> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            const bool composite = i >= 2;
            component_definition_builder builder(composite ? 38 : (i == 0 ? 10 : 11),
                                                 i == 0 ? c_scene_vehicle_component_light::flag_aim : 0u);
            if (composite)
                builder.logic_node({0, 0, 0}, m::input, t::composite)
                    .logic_node({0, 0, 0}, m::output, t::composite)
                    .logic_node({0, 0, 0}, m::input, t::on_off)
                    .logic_node({0, 0, 0}, m::input, t::electric);
            else
                builder.logic_node({0, 0, 0}, m::input, t::on_off)
                    .logic_node({0, 0, 0}, m::input, t::composite)
                    .logic_node({0, 0, 0}, m::input, t::electric);
            if (i == 1)
                builder.logic_node({0, 0, 0}, m::input, t::number);
            made[i] = builder.take();
            made[i].dynamic_min_rotation = -1.5707964f;
            made[i].dynamic_max_rotation = 1.5707964f;
            made[i].composite_type = i == 2 ? 0 : 2;
        }
        return made;
    }();
    return definitions[index];
}

// The oil rig parts share this kind (inside the signs' range); the low bits of the first byte pick
// a grabber, a rack, a swivel or a well head, each with every port a rig binds.
constexpr std::uint32_t fuzz_oil_rig_kind = 46;

c_component_definition& fuzz_oil_rig_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 4> definitions = []
    {
        static constexpr std::int32_t rig_types[4] = {1, 2, 4, 5};
        std::array<c_component_definition, 4> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(59);
            using mode = e_logic_node_mode;
            using type = e_logic_node_type;
            for (const auto& [m, t] :
                 {std::pair{mode::input, type::on_off}, std::pair{mode::input, type::on_off},
                  std::pair{mode::output, type::on_off}, std::pair{mode::output, type::on_off},
                  std::pair{mode::input, type::number}, std::pair{mode::output, type::number},
                  std::pair{mode::output, type::number}, std::pair{mode::input, type::fluid},
                  std::pair{mode::input, type::fluid}, std::pair{mode::input, type::power}})
                builder.logic_node({0, 0, 0}, m, t);
            made[i] = builder.take();
            made[i].oil_component_type = rig_types[i];
        }
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<c_scene_vehicle_component_base> make_lamp(std::uint32_t index)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (index == 0)
        component = std::make_unique<c_scene_vehicle_component_light>();
    else if (index == 1)
        component = std::make_unique<c_scene_vehicle_component_light_dynamic>();
    else
        component = std::make_unique<c_scene_vehicle_component_composite>();
    component->set_definition(&fuzz_lamp_definition(index));
    component->bind_ports();
    component->as_dynamic_base()->register_ports();
    return component;
}

// What a lamp or a composite block read from any record holds: finite values in their ranges and
// the colour lists their instruments take.
void require_lamp_values(c_scene_vehicle_component_base& component)
{
    if (c_scene_vehicle_component_light* lamp = component.as_light())
    {
        fuzz_require(lamp->get_logic_slot_count() <= 4);
        fuzz_require(lamp->pivot.x >= -1.0f && lamp->pivot.x <= 1.0f && lamp->pivot.y >= -1.0f &&
                     lamp->pivot.y <= 1.0f);
    }
    if (auto* swivel = dynamic_cast<c_scene_vehicle_component_light_dynamic*>(&component))
    {
        fuzz_require(swivel->rotation >= swivel->min_rotation() &&
                     swivel->rotation <= swivel->max_rotation());
        fuzz_require(swivel->input_rotation >= -1.0f && swivel->input_rotation <= 1.0f);
        fuzz_require(std::isfinite(swivel->number_input.value));
    }
    if (c_scene_vehicle_component_composite* block = component.as_composite())
    {
        using e_type = c_scene_vehicle_component_composite::e_instrument_type;
        fuzz_require(block->get_logic_slot_count() == 3);
        for (const c_scene_vehicle_component_composite::instrument_data& instrument : block->instruments)
        {
            fuzz_require(std::isfinite(instrument.val_float));
            const bool segments =
                instrument.type == e_type::radial_segment || instrument.type == e_type::bar_segment;
            fuzz_require(instrument.col_extra.size() == (segments ? 8u : 0u) || block->composite_type() != 2);
        }
    }
}

// Kinds from this one on (below the indicators) are wheels, rudders and gyros.
constexpr std::uint32_t fuzz_machine_kind = 36;

// The wheel's four ports, the rudder's two and the gyro's ten.
c_component_definition& fuzz_machine_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 3> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 3> made;
        component_definition_builder wheel(4, 1);
        wheel.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::input, t::power);
        wheel.logic_node({0, 0, 0}, m::input, t::number).logic_node({0, 0, 0}, m::input, t::number);
        made[0] = wheel.take();
        component_definition_builder rudder(18);
        rudder.logic_node({0, 0, 0}, m::input, t::number).logic_node({0, 0, 0}, m::input, t::electric);
        made[1] = rudder.take();
        made[1].dynamic_min_rotation = -0.7f;
        made[1].dynamic_max_rotation = 0.7f;
        component_definition_builder gyro(14);
        for (int i = 0; i < 4; ++i)
            gyro.logic_node({i, 0, 0}, m::input, t::number).logic_node({i, 0, 1}, m::output, t::number);
        gyro.logic_node({4, 0, 0}, m::input, t::on_off).logic_node({4, 0, 1}, m::input, t::electric);
        made[2] = gyro.take();
        return made;
    }();
    return definitions[index];
}

// Kinds from this one to 15 are steam parts, one per steam kind.
constexpr std::uint32_t fuzz_steam_kind = 3;
constexpr std::uint32_t fuzz_steam_kind_count = 13;

// Every port a steam part binds, of each kind.
c_component_definition& fuzz_steam_definition(std::uint32_t index)
{
    static std::array<c_component_definition, fuzz_steam_kind_count> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, fuzz_steam_kind_count> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(53);
            for (int k = 0; k < 5; ++k)
                builder.logic_node({k, 0, 0}, m::input, t::fluid, 0);
            for (int k = 0; k < 3; ++k)
                builder.logic_node({k, 1, 0}, m::output, t::number);
            builder.logic_node({0, 2, 0}, m::input, t::on_off).logic_node({1, 2, 0}, m::input, t::electric);
            builder.logic_node({2, 2, 0}, m::input, t::power).logic_node({3, 2, 0}, m::input, t::power);
            builder.coupling({0, 0, 0}, 1, "coal", "in", 2).coupling({0, 0, 0}, 0, "coal", "x+", 0);
            builder.coupling({0, 0, 0}, 2, "steam_piston", "a", 0);
            made[i] = builder.take();
            made[i].steam_component_type = static_cast<std::int32_t>(i);
        }
        return made;
    }();
    return definitions[index];
}

// The three reactor parts share this kind; the low bits of the first byte pick the part.
constexpr std::uint32_t fuzz_nuclear_kind = 16;

// The reactor parts with their two outputs and two inputs.
c_component_definition& fuzz_nuclear_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 3> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 3> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(54);
            builder.logic_node({0, 0, 0}, m::output, t::number).logic_node({0, 0, 0}, m::output, t::number);
            builder.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::input, t::number);
            made[i] = builder.take();
            made[i].nuclear_component_type = static_cast<std::int32_t>(i);
        }
        return made;
    }();
    return definitions[index];
}

constexpr std::uint32_t fuzz_camera_kind = 19;
constexpr std::uint32_t fuzz_monitor_kind = 20;

// A camera with all thirteen nodes and every flag, and a monitor of 3 x 2 voxels.
c_component_definition& fuzz_sensor_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 2> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 2> made;
        component_definition_builder camera(42, 0x100u | 0x40000u | 0x8000000u);
        camera.logic_node({0, 0, 0}, m::input, t::electric).logic_node({0, 0, 0}, m::output, t::video);
        for (int i = 0; i < 4; ++i)
            camera.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::input, t::number);
        camera.logic_node({0, 0, 0}, m::input, t::composite).logic_node({0, 0, 0}, m::output, t::number);
        camera.logic_node({0, 0, 0}, m::output, t::composite);
        made[0] = camera.take();
        component_definition_builder monitor(43);
        monitor.logic_node({0, 0, 0}, m::input, t::electric).logic_node({0, 0, 0}, m::input, t::video);
        monitor.logic_node({0, 0, 0}, m::output, t::composite).logic_node({0, 0, 0}, m::input, t::on_off);
        made[1] = monitor.take();
        made[1].voxel_max = {2, 0, 1};
        return made;
    }();
    return definitions[index];
}

constexpr std::uint32_t fuzz_radar_kind = 17;
constexpr std::uint32_t fuzz_sonar_kind = 18;

// A radar with its six nodes and a sonar with its five.
c_component_definition& fuzz_radar_sonar_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 2> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 2> made;
        component_definition_builder radar(56);
        radar.logic_node({0, 0, 0}, m::input, t::electric).logic_node({0, 0, 0}, m::input, t::on_off);
        radar.logic_node({0, 0, 0}, m::output, t::number).logic_node({0, 0, 0}, m::input, t::number);
        radar.logic_node({0, 0, 0}, m::output, t::composite).logic_node({0, 0, 0}, m::output, t::composite);
        made[0] = radar.take();
        component_definition_builder sonar(57);
        sonar.logic_node({0, 0, 0}, m::input, t::electric).logic_node({0, 0, 0}, m::input, t::on_off);
        sonar.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::output, t::composite);
        sonar.logic_node({0, 0, 0}, m::output, t::composite);
        made[1] = sonar.take();
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<c_scene_vehicle_component_base> make(std::uint32_t kind, std::uint32_t version)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (kind == fuzz_radar_kind || kind == fuzz_sonar_kind)
    {
        if (kind == fuzz_radar_kind)
            component = std::make_unique<c_scene_vehicle_component_radar>();
        else
            component = std::make_unique<c_scene_vehicle_component_sonar>();
        component->set_definition(&fuzz_radar_sonar_definition(kind - fuzz_radar_kind));
        component->as_dynamic_base()->bind_ports();
        component->as_dynamic_base()->register_ports();
        return component;
    }
    if (kind == fuzz_camera_kind || kind == fuzz_monitor_kind)
    {
        if (kind == fuzz_camera_kind)
            component = std::make_unique<c_scene_vehicle_component_camera>();
        else
            component = std::make_unique<c_scene_vehicle_component_monitor>();
        component->set_definition(&fuzz_sensor_definition(kind - fuzz_camera_kind));
        component->as_dynamic_base()->bind_ports();
        component->as_dynamic_base()->register_ports();
        return component;
    }
    if (kind >= fuzz_steam_kind && kind < fuzz_steam_kind + fuzz_steam_kind_count)
    {
        component = std::make_unique<c_scene_vehicle_component_steam>();
        component->set_definition(&fuzz_steam_definition(kind - fuzz_steam_kind));
        return component;
    }
    if (kind == fuzz_nuclear_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_nuclear>();
        component->set_definition(&fuzz_nuclear_definition(version % 3));
        component->as_dynamic_base()->bind_ports();
        component->as_dynamic_base()->register_ports();
        return component;
    }
    if (kind >= fuzz_small_part_kind && kind < fuzz_weapon_kind)
    {
        const std::uint32_t index = kind - fuzz_small_part_kind;
        if (index == 0)
            component = std::make_unique<c_scene_vehicle_component_flare_launcher>();
        else if (index == 1)
            component = std::make_unique<c_scene_vehicle_component_inventory>();
        else
            component = std::make_unique<c_scene_vehicle_component_basic_dynamic>();
        component->set_definition(&fuzz_small_part_definition(index));
        return component;
    }
    if (kind >= fuzz_weapon_kind && kind < fuzz_multibody_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_weapon>();
        component->set_definition(&fuzz_weapon_definition(kind - fuzz_weapon_kind));
        component->bind_ports();
        return component;
    }
    if (kind >= fuzz_multibody_kind && kind < fuzz_machine_kind)
    {
        const std::uint32_t index = kind - fuzz_multibody_kind;
        if (index < 2)
            component = std::make_unique<c_scene_vehicle_component_multibody>();
        else
            component = std::make_unique<c_scene_vehicle_component_winch>();
        component->set_definition(&fuzz_mechanism_definition(index < 2 ? index : 2));
        return component;
    }
    if (kind >= fuzz_machine_kind && kind < fuzz_indicator_kind)
    {
        const std::uint32_t index = (kind - fuzz_machine_kind) % 3;
        if (index == 0)
            component = std::make_unique<c_scene_vehicle_component_wheel>();
        else if (index == 1)
            component = std::make_unique<c_scene_vehicle_component_rudder>();
        else
            component = std::make_unique<c_scene_vehicle_component_gyro>();
        component->set_definition(&fuzz_machine_definition(index));
        return component;
    }
    if (kind >= fuzz_indicator_kind && kind < fuzz_sign_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_indicator>();
        component->set_definition(&fuzz_display_definition(kind - fuzz_indicator_kind));
        return component;
    }
    if (kind == fuzz_lamp_kind)
        return make_lamp(version);
    if (kind == fuzz_oil_rig_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_oil_rig>();
        component->set_definition(&fuzz_oil_rig_definition(version));
        return component;
    }
    if (kind >= fuzz_sign_kind && kind < fuzz_logic_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_sign>();
        component->set_definition(&fuzz_display_definition(4 + kind % 2));
        return component;
    }
    if (kind >= fuzz_logic_kind)
    {
        component = std::make_unique<c_scene_vehicle_component_logic_gate>();
        component->set_definition(&fuzz_logic_definition(kind - fuzz_logic_kind));
        return component;
    }
    switch (kind % 3)
    {
    case 0:
        component = std::make_unique<c_scene_vehicle_component_block>();
        break;
    case 1:
        component = std::make_unique<c_scene_vehicle_component_ladder>();
        break;
    default:
        component = std::make_unique<c_scene_vehicle_component_handle>();
        break;
    }
    component->set_definition(&fuzz_definition());
    return component;
}

using component_record_fuzz::read;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const std::uint32_t kind = data[0] >> 2;
    const bool mechanism = kind >= fuzz_multibody_kind && kind < fuzz_machine_kind;
    const std::uint32_t flags = data[1] & (mechanism ? 7u : 5u);
    std::unique_ptr<c_scene_vehicle_component_base> first = make(kind, data[0] & 3u);
    // The lamp kind spends the low bits on its class and reads the present layout.
    first->data_version = kind == fuzz_lamp_kind ? 3u : data[0] & 3u;
    read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags, e_binary_format::wire);
    fuzz_require(first->surface_colors.size() <= component_record_surface_colour_limit);
    if (auto* wheel = dynamic_cast<c_scene_vehicle_component_wheel*>(first.get()))
    {
        fuzz_require(wheel->grip_factor >= 0.01f && wheel->grip_factor <= 1.0f);
        fuzz_require(wheel->steering_rotation >= -1.0f && wheel->steering_rotation <= 1.0f);
        fuzz_require(std::isfinite(wheel->prev_rotation) && std::isfinite(wheel->rotation_speed));
    }
    if (auto* rudder = dynamic_cast<c_scene_vehicle_component_rudder*>(first.get()))
    {
        fuzz_require(rudder->input_rotation >= -1.0f && rudder->input_rotation <= 1.0f);
        fuzz_require(std::isfinite(rudder->rotation));
    }
    if (auto* gyro = dynamic_cast<c_scene_vehicle_component_gyro*>(first.get()))
    {
        fuzz_require(std::isfinite(gyro->throttle_min) && std::isfinite(gyro->throttle_max));
        fuzz_require(vx_vec3_is_finite(gyro->delta_damping) && vx_vec3_is_finite(gyro->vel_value));
        fuzz_require(std::isfinite(gyro->axis_value.x) && std::isfinite(gyro->axis_value.w));
        fuzz_require(gyro->get_logic_slot_count() <= 9);
    }
    if (c_scene_vehicle_component_camera* camera = first->as_camera())
    {
        fuzz_require(std::isfinite(camera->yaw) && std::isfinite(camera->pitch));
        fuzz_require(std::isfinite(camera->pivot.x) && std::isfinite(camera->pivot.y));
        fuzz_require(std::isfinite(camera->distance_output.value));
    }
    if (c_scene_vehicle_component_radar* radar = first->as_radar())
    {
        // What the range and the scan interval are made of stays in the panel's ranges.
        fuzz_require(radar->fov_x >= 0.01f && radar->fov_x <= 0.25f);
        fuzz_require(radar->fov_y >= 0.01f && radar->fov_y <= 0.25f);
        fuzz_require(radar->pitch_angle >= -0.125f && radar->pitch_angle <= 0.125f);
        const auto mode = static_cast<std::int32_t>(radar->sweep_mode);
        fuzz_require(mode >= 0 && mode <= 3);
        fuzz_require(std::isfinite(radar->sweep_angle) && std::isfinite(radar->sweep_limit.value) &&
                     std::isfinite(radar->sweep_speed.value));
    }
    if (const c_scene_vehicle_component_weapon* weapon = first->as_weapon())
    {
        // Counts and damage types from the record stay within what the weapon can hold.
        fuzz_require(weapon->get_logic_slot_count() <= 5);
        fuzz_require(weapon->ammo_loaded <= (weapon->is_kind(e_weapon_type::launcher) ? 8u : 1u));
        fuzz_require(weapon->store_total() <= weapon->store_capacity());
        fuzz_require(weapon->ammo_damage >= 0 && weapon->ammo_damage <= 5);
        fuzz_require(weapon->property_ammo_damage >= 0 && weapon->property_ammo_damage <= 5);
        fuzz_require(vx_vec3_is_finite(weapon->ammo_shift_offset));
    }
    if (const c_scene_vehicle_component_flare_launcher* launcher = first->as_flare_launcher())
    {
        // Both enumerations index tables; the speed is a launch speed.
        const auto type = static_cast<std::int32_t>(launcher->flare_type);
        const auto color = static_cast<std::int32_t>(launcher->flare_color);
        fuzz_require(type >= 0 && type < 5 && color >= 0 && color < 4);
        fuzz_require(launcher->muzzle_velocity >= 10.0f && launcher->muzzle_velocity <= 100.0f);
    }
    if (const c_scene_vehicle_component_inventory* locker = first->as_inventory())
    {
        fuzz_require(inventory_item_is_valid(locker->item.item) && locker->item.uses >= 0);
        fuzz_require(std::isfinite(locker->item.oxygen) && locker->item.oxygen >= 0.0f &&
                     locker->item.oxygen <=
                         std::max(inventory_item_get_definition(locker->item.item).max_charge, 0.0f));
    }
    if (const c_scene_vehicle_component_nuclear* reactor = first->as_nuclear())
    {
        // Levels from the record stay in their ranges and finite.
        fuzz_require(reactor->get_logic_slot_count() == 4);
        fuzz_require(std::isfinite(reactor->temp) && std::isfinite(reactor->react));
        fuzz_require(reactor->react_next >= 0.0f && reactor->react_next <= 50.0f);
        fuzz_require(reactor->insert >= 0.0f && reactor->insert <= 1.0f);
        fuzz_require(reactor->fuel_factor >= 0.0f && reactor->fuel_factor <= 1.0f);
    }
    if (c_scene_vehicle_component_dynamic_base* dynamic = first->as_dynamic_base();
        dynamic != nullptr && kind < fuzz_camera_kind)
    {
        fuzz_require(dynamic->get_logic_slot_count() <= fuzz_definition().logic_nodes.size());
    }
    if (const c_scene_vehicle_component_steam* steam = first->as_steam())
    {
        // Settings and run-time values from the record stay within their ranges and finite.
        fuzz_require(steam->fluid_fill >= 0.0f && steam->fluid_fill <= 1.0f);
        fuzz_require(steam->coal_fill >= 0.0f && steam->coal_fill <= 1.0f);
        fuzz_require(steam->starting_rotation >= -0.5f && steam->starting_rotation <= 0.5f);
        fuzz_require(steam->coal_life >= 0.0f && steam->coal_life <= 1.0f);
        fuzz_require(steam->ignition_counter >= 0 && steam->ignition_counter <= 3600);
        fuzz_require(std::isfinite(steam->temperature) && std::isfinite(steam->coal_render_level));
        for (const c_fluid_contents* contents :
             {&steam->contained_volume, &steam->contained_volume_secondary})
            fuzz_require(std::isfinite(contents->vol_total) && contents->vol_total >= 0.0f &&
                         std::isfinite(contents->temp));
        fuzz_require(steam->get_logic_slot_count() <= 4 && steam->get_coupling_count() <= 6);
    }
    if (c_scene_vehicle_component_logic_gate* block = first->as_logic_gate())
    {
        fuzz_require(block->get_logic_slot_count() <= 15);
        fuzz_require(std::isfinite(block->output_float_val) && std::isfinite(block->pid_controller_error) &&
                     block->radar_fov > 0.0f && std::isfinite(block->radar_fov));
    }

    if (c_scene_vehicle_component_multibody* part = first->as_multibody())
    {
        fuzz_require(part->get_logic_slot_count() <= 4);
        fuzz_require(part->input_velocity >= part->speed_min && part->input_velocity <= part->speed_max);
        fuzz_require(part->max_force_scalar >= 0.0f && part->max_force_scalar <= 1.0f);
        fuzz_require(std::isfinite(part->prev_rotation) && std::isfinite(part->total_rotation) &&
                     std::isfinite(part->axis_value));
        fuzz_require(part->contained_volume.vol_total >= 0.0f &&
                     std::isfinite(part->contained_volume.vol_total));
        // Any stored gear reads a divisor of the table.
        const float divisor = c_scene_vehicle_component_multibody::gear_ratio_divisor(part->gear_ratio);
        fuzz_require(divisor >= 1.0f && divisor <= 32.0f);
    }
    if (const c_scene_vehicle_component_oil_rig* rig = first->as_oil_rig())
    {
        // Saved values read finite, the speed within -5..5, the bore at least 0, the anchor rigid.
        fuzz_require(rig->get_logic_slot_count() == 7);
        fuzz_require(std::isfinite(rig->slider_pos) && rig->rps >= -5.0f && rig->rps <= 5.0f);
        fuzz_require(std::isfinite(rig->bore_depth) && rig->bore_depth >= 0.0f);
        for (double value : rig->anchor_transform.m)
            fuzz_require(std::isfinite(value));
        for (const c_fluid_contents* tank : {&rig->drilling_fluid, &rig->oil})
            fuzz_require(std::isfinite(tank->vol_total) && tank->vol_total >= 0.0f);
    }
    if (c_scene_vehicle_component_winch* winch = first->as_winch())
        fuzz_require(std::isfinite(winch->cable_position) && winch->rope == nullptr);

    if (c_scene_vehicle_component_indicator* indicator = first->as_indicator())
    {
        fuzz_require(indicator->get_logic_slot_count() <= 3);
        fuzz_require(indicator->volume >= 0.0f && indicator->volume <= 1.0f);
        fuzz_require(indicator->pitch >= 0.5f && indicator->pitch <= 2.0f);
        fuzz_require(indicator->siren_intensity >= 0.0f && indicator->siren_intensity <= 1.0f);
    }

    if (kind == fuzz_lamp_kind)
        require_lamp_values(*first);

    component_record_fuzz::check_round_trip(*first, flags, [&] { return make(kind, data[0] & 3u); });
    return 0;
}
