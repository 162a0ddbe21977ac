// Reading and writing whole vehicle files, the definition index, and author de-duplication.
//
// BM_VehicleRead/<vehicle>/<form>, BM_VehicleWrite/<vehicle>/<form>: vehicle 0 the game's skiff,
// 1 a generated vehicle of 1,000 bodies and 10,000 components (blocks, with an indicator and a
// push button in every body); form 0 XML (text parsed or printed), 1 binary. Bytes per second are
// those of the file.
// BM_DefinitionFind/<library>/<way>: one look-up by name and mirror flags, cycling through every
// definition of the library; library 0 the game's definitions, 1 600 generated files of eight
// variants; way 0 the index, 1 the walk over every definition.
// BM_DuplicateAuthors/<form>: a vehicle of 30,000 authors over 1,000 ids read and de-duplicated.

#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/text_table.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_component_list.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

c_component_definition_library& game_library()
{
    return shared_source_definitions(MV_SOURCE_DIR);
}

std::string skiff_text()
{
    // Opened as binary so that the platform doesn't translate line ends. A file that can't be
    // opened gives an empty string.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/skiff.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ten components per body on a row: eight blocks, an indicator and a push button.
std::string generated_text()
{
    std::string text = "<vehicle data_version=\"3\" bodies_id=\"1000\"><authors/><bodies>";
    for (int b = 0; b < 1000; ++b)
    {
        // Ids count from 1 while the offset counts from 0: body 0 has id 1 and offset 0, body 999
        // has id 1000 and offset 999.
        text += "<body unique_id=\"" + std::to_string(b + 1) + "\"><local_transform 30=\"" +
                std::to_string(b) + "\"/><components>";
        for (int c = 0; c < 10; ++c)
        {
            // Components 0 to 7 leave the name attribute out; 8 is the indicator and 9 the push
            // button.
            const char* name = c == 8 ? " d=\"indicator\"" : c == 9 ? " d=\"button_push\"" : "";
            // The x position is the component's number, so the ten of a body don't overlap.
            text += std::string("<c") + name + "><o r=\"1,0,0,0,1,0,0,0,1\" bc=\"2F5D8C\" sc=\"" +
                    (c < 8 ? "6" : "1") + "\"><vp x=\"" + std::to_string(c) + "\"/></o></c>";
        }
        text += "</components></body>";
    }
    text += "</bodies><logic_node_links/></vehicle>";
    return text;
}

// One vehicle written in both forms from the same record, so their timings compare like with like.
struct vehicle_forms
{
    vx_array<std::uint8_t> xml;
    vx_array<std::uint8_t> binary;
};

vx_serialise_context file_context()
{
    return {&game_library(), nullptr, serialise_flags_full};
}

// Returns an empty array when the output can't be copied out.
vx_array<std::uint8_t> write_form(c_vehicle_record& vehicle, e_archive_mode mode)
{
    vx_archive archive(mode, true);
    serialise_child_vehicle(file_context(), archive, archive.root(), vehicle);
    vx_array<std::uint8_t> out;
    if (!archive.copy_output(out))
    {
        out.destroy();
    }
    return out;
}

// Success is read from the record's own flag, because the serialise call's result isn't used here.
bool read_form(c_vehicle_record& vehicle, e_archive_mode mode, const vx_array<std::uint8_t>& bytes)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(bytes))
    {
        return false;
    }
    serialise_child_vehicle(file_context(), archive, archive.root(), vehicle);
    return !vehicle.load_failed;
}

// Builds the forms of a vehicle on first use and keeps them for later runs, so preparation stays
// out of the timed loops. The index must be 0 or 1. The source text is read once and written
// again, so the XML measured is the writer's own output and not the text it came from.
const vehicle_forms& forms_of(std::int64_t which)
{
    static vehicle_forms forms[2];
    static bool made[2] = {false, false};
    vehicle_forms& f = forms[which];
    if (!made[which])
    {
        made[which] = true;
        const std::string text = which == 0 ? skiff_text() : generated_text();
        vx_array<std::uint8_t> bytes;
        bytes.set_count(static_cast<std::uint32_t>(text.size()));
        std::copy(text.begin(), text.end(), bytes.begin());
        c_vehicle_record vehicle;
        read_form(vehicle, e_archive_mode::xml, bytes);
        f.xml = write_form(vehicle, e_archive_mode::xml);
        f.binary = write_form(vehicle, e_archive_mode::binary);
    }
    return f;
}

e_archive_mode mode_of(std::int64_t form)
{
    return form == 0 ? e_archive_mode::xml : e_archive_mode::binary;
}

// Times a complete load. The record is created and destroyed inside the loop, so its allocation
// and release count as well.
void BM_VehicleRead(benchmark::State& state)
{
    const vehicle_forms& forms = forms_of(state.range(0));
    const vx_array<std::uint8_t>& bytes = state.range(1) == 0 ? forms.xml : forms.binary;
    for (auto _ : state)
    {
        c_vehicle_record vehicle;
        if (!read_form(vehicle, mode_of(state.range(1)), bytes))
        {
            state.SkipWithError("read failed");
            // SkipWithError doesn't leave the loop by itself, so the break is needed.
            break;
        }
        // Uses the result, so the compiler can't drop the work as unused.
        benchmark::DoNotOptimize(vehicle.bodies.size());
    }
    // Computed after the loop, when the iteration count is final.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_VehicleWrite(benchmark::State& state)
{
    const vehicle_forms& forms = forms_of(state.range(0));
    c_vehicle_record vehicle;
    // Read once before timing, and from the binary form for both output forms, so that only the
    // writing differs between runs.
    read_form(vehicle, e_archive_mode::binary, forms.binary);
    std::size_t size = 0;
    for (auto _ : state)
    {
        const vx_array<std::uint8_t> out = write_form(vehicle, mode_of(state.range(1)));
        // The record doesn't change between iterations, so the last size stands for all of them.
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file_bytes"] = static_cast<double>(size);
}

// 600 files of eight mirror variants each, filled by hand.
c_component_definition_library& large_library()
{
    // Kept for the whole process: 600 names with 8 variants each make 4,800 definitions, built
    // only when a benchmark first asks for them.
    static c_component_definition_library library;
    static bool made = false;
    if (!made)
    {
        made = true;
        for (int file = 0; file < 600; ++file)
        {
            char name[32];
            // Padded to three digits, so file 7 becomes "007_generated_part"; at 18 characters the
            // names fit the buffer.
            std::snprintf(name, sizeof(name), "%03d_generated_part", file);
            // Eight definitions share each name, so a look-up has to compare the mirror flags as
            // well.
            for (std::uint8_t mirror = 0; mirror < 8; ++mirror)
            {
                component_definition_builder builder(0);
                builder.file_name(name).mirror(mirror);
                library.all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take()));
            }
        }
        // Built after the last definition is added, so that the index covers them all.
        library.build_definition_index();
    }
    return library;
}

void BM_DefinitionFind(benchmark::State& state)
{
    c_component_definition_library& library = state.range(0) == 0 ? game_library() : large_library();
    // The keys are collected beforehand, which leaves only the look-up and the step to the next
    // key in the timed loop.
    std::vector<component_class_key> keys;
    for (const vx_owned_ptr<c_component_definition>& definition : library.all_definitions)
    {
        component_class_key& key = keys.emplace_back();
        key.definition = definition->file_name;
        key.mirror_flags = definition->mirror_flags;
    }
    const bool walk = state.range(1) != 0;
    std::size_t next = 0;
    for (auto _ : state)
    {
        const component_class_key& key = keys[next];
        // Wraps with a comparison, which avoids a division in a loop this short: with three keys
        // the order is 0, 1, 2, 0.
        next = next + 1 == keys.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(walk ? find_component_definition_by_walk(&library, key)
                                      : find_component_definition(&library, key));
    }
    state.counters["definitions"] = static_cast<double>(keys.size());
}

// Times reading a vehicle in which each id occurs 30 times, and checks that one author per id
// remains.
void BM_DuplicateAuthors(benchmark::State& state)
{
    static vx_array<std::uint8_t> forms[2];
    const std::int64_t form = state.range(0);
    // The library may call this function several times to settle the iteration count; the static
    // arrays save writing the vehicle again.
    if (forms[form].empty())
    {
        c_vehicle_record vehicle;
        for (std::uint32_t i = 0; i < 30000; ++i)
        {
            c_vehicle_author& author = vehicle.authors.emplace_back();
            // Authors 0, 1000, 2000 and so on get the same id, while their names all differ, so
            // the id is what marks them as duplicates.
            author.steam_id = 76561190000000000ull + i % 1000;
            author.username = vx_string(("author_" + std::to_string(i)).c_str());
        }
        forms[form] = write_form(vehicle, mode_of(form));
    }
    for (auto _ : state)
    {
        c_vehicle_record vehicle;
        read_form(vehicle, mode_of(form), forms[form]);
        // Checked in every iteration, so a run that skipped the de-duplication reports an error
        // instead of a fast time.
        if (vehicle.authors.size() != 1000)
        {
            state.SkipWithError("authors not de-duplicated");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * forms[form].size()));
}

} // namespace

// The product runs all four pairs; the first list is range(0), the vehicle, and the second
// range(1), the form.
BENCHMARK(BM_VehicleRead)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleWrite)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
// No unit is set, so times appear in the default nanoseconds, which suits a single look-up.
BENCHMARK(BM_DefinitionFind)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_DuplicateAuthors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
