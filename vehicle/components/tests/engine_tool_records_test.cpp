// Engine piece and tool records: their run-time keys round trip in binary, a read engagement is
// kept within 0..1, and the binary forms seed the record fuzz target (written afresh with
// MV_WRITE_FUZZ_SEEDS set).
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_tool.h"
#include "vehicle/components/fuzz/engine_tool_fuzz_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace
{

constexpr std::uint32_t run_time_flags = 5;

template <typename T>
std::unique_ptr<T> made(std::uint32_t index)
{
    auto part = std::make_unique<T>();
    part->set_definition(&engine_tool_fuzz::definition(index));
    part->bind_ports();
    part->register_ports();
    return part;
}

vx_array<std::uint8_t> wire_bytes(c_scene_vehicle_component_base& part)
{
    vx_archive writer(e_archive_mode::binary, true, e_binary_format::wire);
    part.serialise(run_time_flags, writer, writer.root());
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(writer.copy_output(bytes));
    return bytes;
}

void read_bytes(c_scene_vehicle_component_base& part, const vx_array<std::uint8_t>& bytes)
{
    vx_archive reader(e_archive_mode::binary, false, e_binary_format::wire);
    ASSERT_TRUE(reader.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    part.serialise(run_time_flags, reader, reader.root());
}

void keep_seed(const char* name, std::uint32_t index, const vx_array<std::uint8_t>& bytes)
{
    if (std::getenv("MV_WRITE_FUZZ_SEEDS") == nullptr)
        return;
    std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/engine_tool_records/" + name +
                           ".bin",
                       std::ios::binary);
    seed.put(static_cast<char>(index | (3u << 5)));
    seed.put(static_cast<char>(run_time_flags));
    seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(EngineToolRecords, PiecesKeepFireAndEngagementAndANonFiniteEngagementReadsZero)
{
    const std::pair<const char*, e_engine_module_type> kinds[] = {
        {"crankshaft", e_engine_module_type::crankshaft}, {"cylinder", e_engine_module_type::cylinder},
        {"clutch", e_engine_module_type::clutch},         {"alternator", e_engine_module_type::alternator},
        {"starter", e_engine_module_type::starter},       {"fuel_intake", e_engine_module_type::fuel_intake}};
    for (const auto& [name, kind] : kinds)
    {
        SCOPED_TRACE(name);
        const auto index = static_cast<std::uint32_t>(kind);
        auto written = made<c_scene_vehicle_component_modular_engine>(index);
        written->fire = true;
        written->input_state = 0.25f;
        written->input_f32.value = 0.5f;
        const vx_array<std::uint8_t> bytes = wire_bytes(*written);
        auto read = made<c_scene_vehicle_component_modular_engine>(index);
        read_bytes(*read, bytes);
        EXPECT_TRUE(read->fire);
        EXPECT_EQ(read->input_state, 0.25f);
        keep_seed(name, index, bytes);
    }
    auto bad = made<c_scene_vehicle_component_modular_engine>(3);
    bad->input_state = std::numeric_limits<float>::quiet_NaN();
    auto read = made<c_scene_vehicle_component_modular_engine>(3);
    read_bytes(*read, wire_bytes(*bad));
    EXPECT_EQ(read->input_state, 0.0f);
}

TEST(EngineToolRecords, ToolsKeepTheirSwitchAndTheirPort)
{
    for (const std::uint32_t index : {engine_tool_fuzz::first_tool, engine_tool_fuzz::first_tool + 1})
    {
        auto written = made<c_scene_vehicle_component_tool>(index);
        written->input_on_off.value = true;
        written->electric.emp = 7;
        const vx_array<std::uint8_t> bytes = wire_bytes(*written);
        auto read = made<c_scene_vehicle_component_tool>(index);
        read_bytes(*read, bytes);
        EXPECT_TRUE(read->input_on_off.value);
        EXPECT_EQ(read->electric.emp, 7u);
        keep_seed(index == engine_tool_fuzz::first_tool ? "tool_repair" : "tool_interact", index, bytes);
    }
}

} // namespace
