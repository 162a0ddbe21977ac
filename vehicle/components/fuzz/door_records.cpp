// Fuzz target: binary records of the five door classes. The first byte picks the class (its value
// modulo 5) and its layout version (bits 3-4), the second the record flags. Any input must read
// without crashing; what was read must write out and read back whole, and after one more round
// the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/fuzz/component_record_round_trip.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;

// Indexed by the same kind number as the branches in make_door, so the two orders must change
// together: kind 2 takes type 51 here and becomes the sliding manual door there.
constexpr std::array<std::int32_t, 5> door_types{13, 50, 51, 29, 30};

// The index is not checked; callers must keep it below 5, as the modulo in the entry point does.
c_component_definition& door_definition(std::uint32_t index)
{
    // Built once, on the first call, and kept for the whole run, so the addresses make_door passes
    // to set_definition outlive every door.
    static std::array<c_component_definition, 5> definitions = []
    {
        std::array<c_component_definition, 5> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder door(door_types[i]);
            // All five types get the same set of nodes, whichever of them a given class binds.
            door.logic_node({0, 0, 0}, m::input, t::on_off)
                .logic_node({0, 0, 0}, m::input, t::on_off)
                .logic_node({0, 0, 0}, m::input, t::on_off)
                .logic_node({0, 0, 0}, m::output, t::on_off)
                .logic_node({0, 0, 0}, m::output, t::on_off)
                .logic_node({0, 0, 0}, m::input, t::number)
                .logic_node({0, 0, 0}, m::output, t::number)
                .logic_node({0, 0, 0}, m::input, t::electric);
            made[i] = door.take();
            made[i].custom_door_type = 4;
        }
        return made;
    }();
    return definitions[index];
}

// Any kind above 3 becomes a custom door. The definition is set before the ports are bound.
std::unique_ptr<c_scene_vehicle_component_base> make_door(std::uint32_t kind)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (kind == 0)
        component = std::make_unique<c_scene_vehicle_component_door>();
    else if (kind == 1)
        component = std::make_unique<c_scene_vehicle_component_door_manual>();
    else if (kind == 2)
        component = std::make_unique<c_scene_vehicle_component_door_manual_sliding>();
    else if (kind == 3)
        component = std::make_unique<c_scene_vehicle_component_door_dock>();
    else
        component = std::make_unique<c_scene_vehicle_component_door_custom>();
    component->set_definition(&door_definition(kind));
    component->bind_ports();
    return component;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both header bytes must be present, or size - 2 below would wrap around. Exactly two bytes
    // give an empty record.
    if (size < 2)
        return 0;
    // The modulo uses the whole byte, so it overlaps the version bits, yet every pairing can be
    // reached: byte 29 gives kind 4 and version 3, byte 10 gives kind 0 and version 1.
    const std::uint32_t kind = data[0] % 5;
    const std::uint32_t flags = data[1] & 7u;
    std::unique_ptr<c_scene_vehicle_component_base> first = make_door(kind);
    // Set before the read, so that the record is read under the chosen layout version.
    first->data_version = (data[0] >> 3) & 3u;
    (void)component_record_fuzz::read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags,
                                      e_binary_format::wire);
    // Runs whatever the read returned, on the state it left. The callback supplies new doors of
    // the same kind, sharing one definition with the first.
    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_door(kind); });
    return 0;
}
