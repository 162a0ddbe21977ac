// Fuzz target: a whole vehicle read from its binary form (configuration and run-time state). No
// input may crash, leak or size memory beyond itself; a vehicle that reads without failing writes
// out and reads back without failing, with the same bodies, components, authors and links. (The
// components' own records normalise some values on reading, so bytes are not compared.)

#include "cmake/fuzz_require.h"
#include "game/definitions/c_component_definition_library.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/file/c_vehicle_record.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{

// Blocks (plain, mirrored in x, two voxels long), a basic component and a logic gate.
c_component_definition_library& fuzz_library()
{
    static c_component_definition_library library;
    static bool built = false;
    if (!built)
    {
        built = true;
        struct entry
        {
            const char* name;
            std::uint8_t mirror;
            std::int32_t type;
            std::int32_t length;
        };
        for (const entry& spec :
             {entry{"01_block", 0, 0, 1}, entry{"01_block", 1, 0, 1}, entry{"02_long", 0, 0, 2},
              entry{"basic", 0, 9, 1}, entry{"gate", 0, 16, 1}})
        {
            component_definition_builder builder(spec.type);
            builder.file_name(spec.name).mirror(spec.mirror);
            for (std::int32_t x = 0; x < spec.length; ++x)
            {
                c_definition_voxel voxel;
                voxel.position = vx_vec3i(x, 0, 0);
                voxel.flags = 1;
                builder.get().voxels.push_back(voxel);
            }
            library.all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take()));
        }
    }
    return library;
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
