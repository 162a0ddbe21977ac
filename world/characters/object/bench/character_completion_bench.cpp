// Completing and releasing characters as a server does (no resources, no target), with a 20-bone
// body built in memory in place of the mesh files: time per character, heap allocations and the
// bytes one live character holds.

#include "bench_allocation_counter.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/character_sound_names.h"
#include "world/characters/object/c_character_part_mesh.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_completion.h"
#include "world/characters/object/character_mesh_library.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/objects/c_object_record.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Also the divisor for both per-character figures.
constexpr int character_count = 100;

// Builds the same skeleton afresh at each load, so the cost of building an instance is part of
// what is measured, while file reading is not.
class memory_meshes final : public character_mesh_library
{
public:
    bool load(c_character_part_mesh& part, c_resource_manager_deferred*, const vx_string& name) override
    {
        c_skinned_mesh_data data;
        constexpr std::uint32_t count = 20;
        data.bones.set_count(count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            data.bones.at(i).name = vx_string(std::string_view("bone_" + std::to_string(i)));
            // Bone i holds the index i + 1, so the bones link into one chain from 0 to 19; the
            // last gets none, as index 20 would lie past the end.
            if (i + 1 < count)
            {
                data.bones.at(i).values.set_count(1);
                data.bones.at(i).values.at(0) = i + 1;
            }
        }
        // Set after the loop, which would overwrite them. A bone reference by a name the skeleton
        // lacks resolves to bone 0.
        data.bones.at(2).name = vx_string("head");
        data.bones.at(3).name = vx_string("right_hand");
        part.instance.build(nullptr, data);
        part.mark_loaded(name);
        return true;
    }
};

void complete_and_release(benchmark::State& state)
{
    std::vector<std::unique_ptr<c_object_record>> records;
    // The records are made once, outside the timed loop, so their allocations are not counted. Ids
    // run from 1 to 100, and x from 0 to 99.
    for (int i = 0; i < character_count; ++i)
    {
        vx_mat4d at;
        at.set_translation(vx_vec3d(i, 0.0, 0.0));
        records.push_back(std::make_unique<c_object_record>(static_cast<std::uint32_t>(i + 1), at,
                                                            dynamic_object_type_character));
        records.back()->visual_data.hair_mesh = 1;
        records.back()->visual_data.is_male = true;
    }
    memory_meshes meshes;
    vx_ring_array<link_endpoint*> links;
    character_sound_names sounds;
    character_completion_services services;
    services.meshes = &meshes;
    services.radio_link_list = &links;
    services.sounds = &sounds;
    std::uint64_t held_bytes = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<c_scene_object_character>> live;
        // Reserved before the counters are read, so the vector's own buffer is not charged to the
        // characters.
        live.reserve(character_count);
        const std::uint64_t bytes_before = bench_allocation_bytes();
        const std::uint64_t count_before = bench_allocation_count();
        for (auto& record : records)
        {
            live.push_back(std::make_unique<c_scene_object_character>(
                record.get(), record->transform.translation(), record->char_type));
            complete_character(*live.back(), *record, record->visual_data, services);
        }
        // Read while all the characters are alive and before any release. Each iteration
        // overwrites both figures, so the counters report the last one.
        held_bytes = bench_allocation_bytes() - bytes_before;
        allocations = bench_allocation_count() - count_before;
        // Needed before clear: it takes each radio link out of links, which outlives the
        // characters and would otherwise keep pointers into freed objects.
        for (auto& character : live)
            character->release_runtime(nullptr, nullptr, &links);
        live.clear();
    }
    state.SetItemsProcessed(state.iterations() * character_count);
    state.counters["bytes_per_character"] = static_cast<double>(held_bytes) / character_count;
    state.counters["allocations_per_character"] = static_cast<double>(allocations) / character_count;
}
BENCHMARK(complete_and_release)->Unit(benchmark::kMillisecond);

} // namespace
