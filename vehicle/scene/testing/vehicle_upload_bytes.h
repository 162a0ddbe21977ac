#pragma once
// The bytes a player's client uploads for a vehicle (message 14): a vehicle file of the checkout
// read with the given definitions and written as the wire snapshot, compressed; and the bill an
// editor sends with it (each counted definition by lower-case file name, with its count).

#include "definitions/c_component_definition_library.h"
#include "engine/core/vx_array.h"
#include "net/messages/byte_array_compression.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vehicle_upload_testing
{

struct vehicle_upload_bytes
{
    // Empty when the file did not read or write.
    vx_array<std::uint8_t> data;
    std::vector<std::pair<std::string, std::uint32_t>> bill;
};

// The editor's tally: definitions flagged 0x800, 0x80 or hidden are not listed.
inline std::vector<std::pair<std::string, std::uint32_t>> editor_bill(const c_scene_vehicle& vehicle)
{
    std::map<std::string, std::uint32_t> counts;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_component_definition* definition = component->definition;
            if (definition == nullptr || (definition->flags & (0x800u | 0x80u | definition_flag_hidden)) != 0)
                continue;
            std::string name(definition->file_name.view());
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            ++counts[name];
        }
    }
    return {counts.begin(), counts.end()};
}

inline vehicle_upload_bytes make_vehicle_upload_bytes(c_component_definition_library& definitions,
                                                      const std::string& file)
{
    vehicle_upload_bytes upload;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.empty())
        return upload;
    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle_load_inputs inputs;
    inputs.definitions = &definitions;
    inputs.data = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    vehicle.load_from_data(inputs);
    vx_array<std::uint8_t> snapshot;
    if (vehicle.load_failed || !vehicle.write_binary_snapshot(&definitions, snapshot) ||
        !byte_array_compress(snapshot, upload.data))
    {
        upload.data.destroy();
        return upload;
    }
    upload.bill = editor_bill(vehicle);
    return upload;
}

} // namespace vehicle_upload_testing
