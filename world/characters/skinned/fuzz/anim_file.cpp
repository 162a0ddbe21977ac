// Fuzz target: any bytes as a ".anim" file. The reader either refuses them with a reason and an
// empty record, or accepts a record that writes back to bytes reading the same, and that the
// instance builds from (every child, track and index in range) and poses without reaching past
// its arrays.

#include "cmake/fuzz_require.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cmath>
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
    const std::vector<std::uint8_t> written = anim_file_write(anim_description_of(record));
    c_skinned_mesh_data again;
    fuzz_require(again.serialise(written, reason));
    fuzz_require(anim_file_write(anim_description_of(again)) == written);

    c_skinned_mesh_instance instance;
    instance.build(nullptr, record);
    fuzz_require(instance.is_loaded());
    const std::uint32_t bones = instance.bones().size();
    fuzz_require(bones == again.bones.size());
    for (const c_skinned_mesh_instance::animation& clip : instance.animations())
    {
        for (std::uint32_t b = 0; b < clip.tracks.size(); ++b)
            fuzz_require(clip.tracks.at(b).bone == b);
    }
    std::vector<vx_mat4> pose(bones);
    std::vector<vx_mat4> skin(bones);
    std::vector<vx_mat4> world(bones);
    const c_skinned_mesh_instance::animation* first = instance.animation_at(0);
    const c_skinned_mesh_instance::animation* last = instance.animation_at(instance.animations().size() - 1);
    fuzz_require(instance.blend_pose(first, last, 0.5f, 100, 60000, pose));
    std::uint32_t count = 0;
    fuzz_require(instance.get_bone_matrices(pose, skin, world, count));
    fuzz_require(count == bones);
    if (bones > 1)
        fuzz_require(
            !instance.blend_pose(first, last, 0.5f, 0, 0, std::span<vx_mat4>(pose).first(bones - 1)));
    return 0;
}
