// Fuzz target: a whole vehicle read from its binary form (configuration and run-time state), with
// the game's definitions; seeded with the binary forms of the game's vehicle files. No
// input may crash, leak or size memory beyond itself; a vehicle that reads without failing writes
// out and reads back without failing, with the same bodies, components, authors and links. (The
// components' own records normalise some values on reading, so bytes are not compared.)

#include "cmake/fuzz_require.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/text_table.h"
#include "vehicle/file/c_vehicle_record.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace
{

// The game's own definitions, as the server loads them.
c_component_definition_library& fuzz_library()
{
    return shared_source_definitions(MV_SOURCE_DIR);
}

bool read_vehicle(c_vehicle_record& vehicle, std::span<const std::uint8_t> bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
    {
        return false;
    }
    serialise_child_vehicle({&fuzz_library(), nullptr, serialise_flags_full}, archive, archive.root(),
                            vehicle);
    return !vehicle.load_failed;
}

std::vector<std::uint8_t> write_vehicle(c_vehicle_record& vehicle)
{
    vx_archive archive(e_archive_mode::binary, true);
    serialise_child_vehicle({&fuzz_library(), nullptr, serialise_flags_full}, archive, archive.root(),
                            vehicle);
    vx_array<std::uint8_t> out;
    fuzz_require(archive.copy_output(out));
    return {out.data(), out.data() + out.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_vehicle_record vehicle;
    if (!read_vehicle(vehicle, std::span<const std::uint8_t>(data, size)))
    {
        return 0;
    }
    const std::vector<std::uint8_t> first = write_vehicle(vehicle);
    c_vehicle_record again;
    fuzz_require(read_vehicle(again, first));
    fuzz_require(again.bodies.size() == vehicle.bodies.size());
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        const c_scene_vehicle_body& a = *vehicle.bodies.at(i);
        const c_scene_vehicle_body& b = *again.bodies.at(i);
        fuzz_require(a.unique_id == b.unique_id && a.components.size() == b.components.size() &&
                     a.occupied_voxel_count() == b.occupied_voxel_count());
    }
    fuzz_require(again.authors.size() == vehicle.authors.size());
    fuzz_require(again.logic_node_links.size() == vehicle.logic_node_links.size());
    fuzz_require(again.is_static == vehicle.is_static && again.bodies_id == vehicle.bodies_id);
    return 0;
}
