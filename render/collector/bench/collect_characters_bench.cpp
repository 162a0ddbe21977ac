// The characters of a busy frame against the 16.7 ms frame: 32 characters of 32 bones with all 19
// worn parts loaded, full inventories (a large item, eight small ones, a flashlight in hand) and
// lamps on. Goal: a small share of the 3 % the whole collection may take. Reports the frame share
// and the heap allocations per frame (the skinned entries' palettes are the queue's own copies).

#include "bench_allocation_counter.h"
#include "definitions/inventory_item_table.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_characters.h"
#include "render/collector/mesh_batch_submission.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

using character = c_scene_object_character;
// Indices 0 to 31 are split by add into 4 rows of 8, so a larger count lengthens the grid along z
// and leaves its width alone.
constexpr std::uint32_t character_count = 32;
constexpr std::uint32_t bone_count = 32;

// The index here is the index into named_bones that add fills, so the order must follow the
// character's own numbering. right_hand is listed twice, at 1 and 7, which gives 14 entries for
// the 13 bones of chain_names.
const std::array<const char*, character::named_bone_count> bone_names{
    "root",           "right_hand",  "head",       "chest",         "stomach",
    "right_shoulder", "right_elbow", "right_hand", "right_fingers", "right_fingers_2",
    "left_shoulder",  "left_elbow",  "left_hand",  "left_fingers"};

// The body's named bones, each once, in the chain's order.
const std::array<const char*, 13> chain_names{
    "root",        "stomach",       "chest",           "head",          "right_shoulder", "right_elbow",
    "right_hand",  "right_fingers", "right_fingers_2", "left_shoulder", "left_elbow",     "left_hand",
    "left_fingers"};

// A chain of 32 bones, the first of them named as the body's, with one part of 300 triangles.
std::vector<std::uint8_t> body_file()
{
    anim_mesh_description mesh;
    // Bones 0 to 12 take the body's names and the other 19 are called extra_13 to extra_31. The
    // names in bone_names have to occur among them, since add asks for the bones by name.
    for (std::uint32_t i = 0; i < bone_count; ++i)
    {
        auto& bone = mesh.bones.emplace_back();
        bone.name = i < chain_names.size() ? chain_names[i] : "extra_" + std::to_string(i);
        bone.translation = vx_vec3(0.0f, 0.1f, 0.0f);
        // Each bone has the next one as its single child. The last gets none, as index 32 would
        // lie past the array.
        if (i + 1 < bone_count)
            bone.children.push_back(i + 1);
    }
    auto& part = mesh.parts.emplace_back();
    part.name = "part";
    for (int v = 0; v < 300; ++v)
        anim_put_vertex(part.vertex_bytes, {float(v), 0, 0}, {255, 255, 255, 255}, {0, 1, 0}, {1, 0, 0, 0});
    // The indices wrap around, so 300 vertices are enough for 300 triangles: t = 299 gives 299, 0,
    // 1.
    for (std::uint32_t t = 0; t < 300; ++t)
        part.indices.insert(part.indices.end(), {t, (t + 1) % 300, (t + 2) % 300});
    mesh.clips.emplace_back().name = "idle";
    return anim_file_write(mesh);
}

// Two parts, the second on layer 1 and the first left on its default layer. Each call makes a new
// mesh, so the held and stowed forms of a type do not share one.
render_mesh_batch_handle item_mesh()
{
    render_mesh_batch_handle mesh = vx_make_shared<c_resource_mesh>(vx_string("meshes/item.mesh"));
    mesh->parts.set_count(2);
    mesh->parts.at(1).layer = 1;
    return mesh;
}

struct character_world
{
    character_world()
    {
        inputs.assets = assets.get();
        inputs.camera_position = {0.0, 2.0, 0.0};
        std::int32_t small = 0;
        std::int32_t large = 0;
        // Starts at 1 because type 0 marks an empty slot. The test against 0 keeps the first match
        // of each category and ignores later ones. 15 is left out because it goes in the hand, and
        // 28 because collect_character_items does not draw it when stowed.
        for (std::int32_t t = 1; t < inventory_item_count; ++t)
        {
            const std::uint32_t category = inventory_item_get_definition(t).category;
            small = small == 0 && category == item_category_small && t != 15 && t != 28 ? t : small;
            large = large == 0 && category == item_category_large ? t : large;
        }
        // These are the three types that add hands out. Another type put in a slot there needs its
        // meshes set here as well.
        for (const std::int32_t t : {small, large, 15})
        {
            assets->meshes_item_stowed[static_cast<std::size_t>(t)] = item_mesh();
            assets->meshes_item_held[static_cast<std::size_t>(t)] = item_mesh();
        }
        const std::vector<std::uint8_t> bytes = body_file();
        std::string reason;
        (void)assets->anims_hands_male[15].build(nullptr, bytes, reason);
        for (std::uint32_t i = 0; i < character_count; ++i)
            add(i, bytes, small, large);
    }

    void add(std::uint32_t i, const std::vector<std::uint8_t>& bytes, std::int32_t small, std::int32_t large)
    {
        vx_mat4d at;
        // Rows of eight, 3 m apart: i = 10 stands at x = 6, z = 3.
        at.set_translation({static_cast<double>(i % 8) * 3.0, 0.0, static_cast<double>(i / 8) * 3.0});
        c_object_record& record = scene->objects.create_character_record(at, {}, 0);
        record.live_object = vx_make_owned<character>(&record, at.translation(), 0);
        record.state = 4;
        record.is_flashlight = true;
        // Slot 1 holds the large item, slots 3 to 9 seven small ones and slot 2 type 15. With
        // active_index 2, slot 2 is the item in hand and the other eight are carried on the body.
        record.inventory_data.slots[1] = c_inventory_slot::construct_item(large);
        for (std::uint32_t n = 3; n <= 9; ++n)
            record.inventory_data.slots[n] = c_inventory_slot::construct_item(small);
        record.inventory_data.slots[2] = c_inventory_slot::construct_item(15);
        record.inventory_data.active_index = 2;
        scene->objects.add_live(record);
        character& c = *record.live_object->as_character();
        // All characters point at the one look of this world, so the world has to stay in place
        // once built.
        c.visual_data = &look;
        std::string reason;
        for (c_character_part_mesh& part : c.part_meshes)
        {
            (void)part.instance.build(nullptr, bytes, reason);
            part.mark_loaded(vx_string("part"));
        }
        // Comes after the parts are built, so the body already has its bones when they are asked
        // for by name.
        for (std::uint32_t b = 0; b < character::named_bone_count; ++b)
            c.named_bones[b] = c.part_meshes[character::part_body].add_bone_reference(bone_names[b]);
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    render_collect_inputs inputs;
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
};

void collect_32_characters(benchmark::State& state)
{
    character_world world;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // The reset and the context are timed with the rest, while the allocation count covers
        // collect_characters alone.
        world.queue->reset();
        world.queue->view_flags = view_flag_world;
        render_collect_context ctx(world.inputs, *world.scene, *world.queue);
        const std::uint64_t before = bench_allocation_count();
        collect_characters(ctx, {});
        allocations += bench_allocation_count() - before;
        benchmark::DoNotOptimize(world.queue->opaque_anim_meshes.size());
    }
    const double frames = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    // The queue is reset at the start of each frame, so these two sizes are those of the last
    // frame, not sums.
    state.counters["skinned"] = static_cast<double>(world.queue->opaque_anim_meshes.size());
    state.counters["items"] = static_cast<double>(world.queue->opaque_meshes_late.size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // Seconds per call as a share of the 16.7 ms frame, in percent.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// As an example for frame_%, 100 microseconds per call is 0.0001 s times 6000, which reports 0.6.
BENCHMARK(collect_32_characters)->Unit(benchmark::kMicrosecond);

} // namespace
