// Fuzz target: any bytes as a ".anim" file. The reader either refuses them with a reason and an
// empty record, or accepts a record that the instance builds from (every child, track and index in
// range) and that writes back to bytes reading the same.

#include "cmake/fuzz_require.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    c_skinned_mesh_data record;
    std::string reason;
    if (!record.serialise(std::span<const std::uint8_t>(data, size), reason))
    {
        fuzz_require(!reason.empty());
        fuzz_require(record.parts.empty() && record.bones.empty() && record.animations.empty());
        return 0;
    }
    const std::vector<std::uint8_t> written = record.write();
    c_skinned_mesh_data again;
    fuzz_require(again.serialise(written, reason));
    fuzz_require(again.write() == written);
    c_skinned_mesh_instance instance;
    instance.build(record);
    fuzz_require(instance.bones().size() == again.bones.size());
    for (const c_skinned_mesh_instance::clip& clip : instance.clips())
    {
        for (std::size_t b = 0; b < clip.tracks.size(); ++b)
            fuzz_require(clip.tracks[b].bone == b);
    }
    return 0;
}
