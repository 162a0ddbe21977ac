// Fuzz target: the scene file of a save as a whole ("scene.xml"), and the scene's binary snapshot.
// Whatever the bytes, the read ends cleanly; a scene that was read writes a form that reads back
// whole (version 4, nothing cut short) and writes the same bytes again.

#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"

#include "cmake/fuzz_require.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace
{

const vx_serialise_context full_context(nullptr, nullptr, serialise_flags_full);

bool write_scene(c_scene& scene, e_archive_mode mode, vx_array<std::uint8_t>& out)
{
    vx_archive archive(mode, true, e_binary_format::snapshot);
    serialise_child_scene(archive, full_context, archive.root(), "scene", scene);
    return archive.copy_output(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive reading(mode, false, e_binary_format::snapshot);
        if (!reading.load_input(std::span<const std::uint8_t>(data, size)))
            continue;
        auto scene = std::make_unique<c_scene>(c_scene::without_workers);
        serialise_child_scene(reading, full_context, reading.root(), "scene", *scene);
        if (scene->version != 4 || reading.overrun())
            continue;
        vx_array<std::uint8_t> first;
        if (!write_scene(*scene, mode, first))
            continue;
        vx_archive again(mode, false, e_binary_format::snapshot);
        fuzz_require(again.load_input(first));
        auto copy = std::make_unique<c_scene>(c_scene::without_workers);
        serialise_child_scene(again, full_context, again.root(), "scene", *copy);
        fuzz_require(copy->version == 4 && !again.overrun());
        vx_array<std::uint8_t> second;
        fuzz_require(write_scene(*copy, mode, second));
        fuzz_require(first.size() == second.size() &&
                     (first.size() == 0 || std::memcmp(first.data(), second.data(), first.size()) == 0));
    }
    return 0;
}
