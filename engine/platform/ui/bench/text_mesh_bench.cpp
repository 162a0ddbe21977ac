// vx_text_mesh::build_into of a 2000-character paragraph with word wrapping and colour tags, in the
// regular font. Goal: at most 1 % of a 16.7 ms frame (167 us), and no allocation besides the two
// arrays of the geometry (reported as allocations per build). Measured (bench preset, this
// machine, 8 cores shared): 91 us per build of 1598 glyphs, 0.54 % of the frame, 2 allocations.

#include "bench_allocation_counter.h"
#include "engine/core/data_file.h"
#include "engine/platform/ui/vx_text_mesh.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{

std::string paragraph()
{
    const char* words[] = {"the", "<1>tide<0>", "turns",  "over", "<2>reefs<0>", "and",      "hulls",
                           "of",  "sixty",      "blocks", "sail", "north",       "<3>at<0>", "dawn,"};
    std::string text;
    for (std::size_t i = 0; text.size() < 2000; ++i)
    {
        text += words[i % std::size(words)];
        text += ' ';
    }
    text.resize(2000);
    return text;
}

void BM_TextMeshBuildIntoParagraph(benchmark::State& state)
{
    std::filesystem::current_path(MV_SOURCE_DIR);
    vx_fair_mutex lock;
    vx_font font;
    font.read_xml(lock, data_location_rom, "graphics/fonts/regular.xml");
    vx_text_mesh mesh;
    mesh.font = &font;
    mesh.max_width = 600.0f;
    mesh.box_height = 400.0f;
    mesh.set_slot(1, 0xFF3080FFu);
    mesh.set_slot(2, 0xFF30FF80u);
    mesh.set_slot(3, 0xFFFF8030u);
    const std::string text = paragraph();
    vx_geometry_data<24> data;
    mesh.build_into(text, data);
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        mesh.build_into(text, data);
        benchmark::DoNotOptimize(data.vertex_bytes.data());
    }
    state.counters["allocations_per_build"] = benchmark::Counter(
        static_cast<double>(bench_allocation_count() - before) / static_cast<double>(state.iterations()));
    state.counters["glyphs"] = static_cast<double>(data.vertex_count / 4);
}

} // namespace

BENCHMARK(BM_TextMeshBuildIntoParagraph)->Unit(benchmark::kMicrosecond);
