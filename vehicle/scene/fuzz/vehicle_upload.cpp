// Fuzz target: the whole path an uploaded vehicle file takes on the server, as the "vehicle_save"
// worker runs it: the XML text read into the vehicle record, the load steps, every body's build
// with its compartment rebuild; then what a save takes of it (the in-process snapshot, read back
// into a vehicle of its own, and the state text, read back into the vehicle). Seeded with the
// game's vehicle files (rom/data/debris), read with the game's definitions.
//
// No input may crash, leak, take more than 2 s or 2 GB (the ctest run passes --input-seconds 2
// --rss-mb 2048; a libFuzzer run takes -timeout=2 -rss_limit_mb=2048). A vehicle that loads
// holds only finite, invertible transforms, and its snapshot either reads back or is refused
// when taken, never written for a save to fail on.

#include "cmake/fuzz_require.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace
{

// The game's own definitions, as the server loads them.
c_component_definition_library& fuzz_library()
{
    return shared_source_definitions(MV_SOURCE_DIR);
}

void require_usable_transforms(const c_scene_vehicle& vehicle)
{
    fuzz_require(transform_is_usable(vehicle.transform));
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        fuzz_require(transform_is_usable(body->local_transform));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_component_definition_library& library = fuzz_library();
    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle_load_inputs inputs;
    inputs.definitions = &library;
    inputs.data = std::span<const std::uint8_t>(data, size);
    vehicle.load_from_data(inputs);
    if (vehicle.load_failed)
    {
        return 0;
    }
    require_usable_transforms(vehicle);

    vx_array<std::uint8_t> snapshot;
    if (vehicle.write_binary_snapshot(&library, snapshot, e_binary_format::snapshot))
    {
        c_scene_vehicle copy{vx_mat4d()};
        fuzz_require(copy.read_binary_snapshot(
            &library, std::span<const std::uint8_t>(snapshot.data(), snapshot.size()),
            e_binary_format::snapshot));
        fuzz_require(copy.bodies.size() == vehicle.bodies.size());
    }

    vx_array<std::uint8_t> state;
    if (vehicle.write_state_text(&library, state))
    {
        vx_archive archive(e_archive_mode::xml, false);
        fuzz_require(archive.load_input(state));
        fuzz_require(serialise_vehicle_state(vehicle, {&library, nullptr, 6}, archive, archive.root()));
        require_usable_transforms(vehicle);
    }
    return 0;
}
