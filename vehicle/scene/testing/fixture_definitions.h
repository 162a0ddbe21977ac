#pragma once
// Component definitions of the tests' own vehicle texts, made in code: "01_block" (one voxel, also
// mirrored in x) and "02_long" (two voxels along x). Also a load of such a text as the container's
// worker does it.

#include "definitions/c_component_definition_library.h"
#include "engine/core/vx_owned_ptr.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <initializer_list>
#include <memory>
#include <string_view>

namespace fixture_vehicles
{

inline void add_definition(c_component_definition_library& library, const char* name, std::uint8_t mirror,
                           std::initializer_list<vx_vec3i> voxels, float mass = 1.0f, std::int32_t type = 0)
{
    component_definition_builder builder(type);
    builder.file_name(name).mirror(mirror).mass(mass);
    for (const vx_vec3i& position : voxels)
    {
        c_definition_voxel voxel;
        voxel.position = position;
        voxel.flags = 1;
        builder.get().voxels.push_back(voxel);
    }
    c_component_definition* definition =
        library.all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take())).get();
    if (mirror == 0)
        library.definitions.push_back(definition);
    library.build_definition_index();
}

// One library for the whole test program; only read once made.
inline c_component_definition_library& definitions()
{
    static const std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        add_definition(*made, "01_block", 0, {vx_vec3i(0, 0, 0)});
        add_definition(*made, "01_block", 1, {vx_vec3i(0, 0, 0)});
        add_definition(*made, "02_long", 0, {vx_vec3i(0, 0, 0), vx_vec3i(1, 0, 0)});
        // Parts capped per vehicle: a road wheel, a connector and a rope hook.
        add_definition(*made, "fixture_wheel", 0, {vx_vec3i(0, 0, 0)}, 1.0f, 4);
        add_definition(*made, "fixture_connector", 0, {vx_vec3i(0, 0, 0)}, 1.0f, 17);
        add_definition(*made, "fixture_rope_hook", 0, {vx_vec3i(0, 0, 0)}, 1.0f, 48);
        return made;
    }();
    return *library;
}

// load_from_data of the XML text with the fixture definitions.
inline void load_text(c_scene_vehicle& vehicle, std::string_view text, vx_log_output* log = nullptr)
{
    vehicle_load_inputs inputs;
    inputs.definitions = &definitions();
    inputs.data =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    inputs.log = log;
    vehicle.load_from_data(inputs);
}

} // namespace fixture_vehicles
