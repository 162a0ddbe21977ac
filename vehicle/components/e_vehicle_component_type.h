#pragma once
// The component class ids: the value of `get_type`, and the type id stored in body records.
// Ids 15 and 23 have no class; the factories create nothing for them or for any id above 59.

#include <cstdint>

enum class e_vehicle_component_type : std::uint32_t
{
    block = 0,
    seat = 1,
    force_emitter = 2,
    buoyancy = 3,
    wheel = 4,
    engine = 5,
    transmission_line = 6,
    multibody = 7,
    button = 8,
    basic = 9,
    light = 10,
    light_dynamic = 11,
    basic_dynamic = 12,
    door = 13,
    gyro = 14,
    unassigned_15 = 15,
    logic_gate = 16,
    connector = 17,
    rudder = 18,
    ladder = 19,
    winch = 20,
    indicator = 21,
    handle = 22,
    unassigned_23 = 23,
    water = 24,
    pump = 25,
    fire = 26,
    magall = 27,
    sign = 28,
    door_dock = 29,
    door_custom = 30,
    electric = 31,
    inventory = 32,
    torque = 33,
    jet_engine = 34,
    parachute = 35,
    train = 36,
    microprocessor = 37,
    composite = 38,
    heater = 39,
    ski = 40,
    wheel_advanced = 41,
    camera = 42,
    monitor = 43,
    weapon = 44,
    rx = 45,
    no_sleep = 46,
    solid_rocket = 47,
    rope_hook = 48,
    flare_launcher = 49,
    door_manual = 50,
    door_manual_sliding = 51,
    modular_engine = 52,
    steam = 53,
    nuclear = 54,
    friction_block = 55,
    radar = 56,
    sonar = 57,
    tool = 58,
    oil_rig = 59,
};

inline constexpr std::uint32_t vehicle_component_type_count = 60;

// True for the ids that have a class (0-59 but 15 and 23).
[[nodiscard]] constexpr bool vehicle_component_type_has_class(std::uint32_t id)
{
    return id < vehicle_component_type_count && id != 15 && id != 23;
}
