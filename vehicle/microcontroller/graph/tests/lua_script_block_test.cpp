/*
 * Tests the Lua script block alone and inside a component group: its pins, the video layers it
 * passes on, saving its script, and what happens when a script fails. A script is given to the
 * block as text, load_script or load_scripts supplies its key, and evaluate runs it. On the video
 * side, a block adds a layer with its own host and key behind those on its input, or raises
 * flags[0] when it cannot. The last test also looks at the console report through the script
 * services.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"
#include "vehicle/microcontroller/graph/tests/lua_script_test_support.h"

#include "engine/serialise/vx_binary_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using lua_block = c_microprocessor_component_lua_script;

// The index order matters beyond this test: links name pins by number, 0 for data and 1 for video.
TEST(MicroprocessorLuaScriptBlock, PinsMatchTheCatalogue)
{
    lua_block block;
    ASSERT_EQ(block.inputs.size(), 2u);
    ASSERT_EQ(block.outputs.size(), 2u);
    EXPECT_EQ(block.inputs.at(0), &block.data_input);
    EXPECT_EQ(block.inputs.at(1), &block.video_input);
    EXPECT_EQ(block.outputs.at(0), &block.data_output);
    EXPECT_EQ(block.outputs.at(1), &block.video_output);
    EXPECT_EQ(block.get_type(), 56u);
    EXPECT_TRUE(block.has_properties());
    EXPECT_TRUE(microprocessor_component_create(56));
}

// One input picture for the block, followed by the layer count and the flag expected on its
// output.
struct layer_case
{
    const char* name;
    // Layers already on the input: 0..n-1 of other hosts, optionally this block's own, the flag.
    std::uint32_t other_layers;
    bool own_layer_on_input;
    bool overflow_on_input;
    std::uint32_t count;
    bool overflow;
};

// Fills the video input by hand and evaluates once. With 31 others the block takes index 31 and
// the count reaches 32. With 32 there is no room, so the count stays and the flag goes on. Finding
// its own layer (2 + 1 = 3) or a flag already set also keeps it from adding another.
TEST(MicroprocessorLuaScriptBlock, VideoLayers)
{
    const layer_case cases[] = {
        {"unlinked input", 0, false, false, 1, false},
        {"after one other", 1, false, false, 2, false},
        {"31 others", 31, false, false, 32, false},
        {"32 others", 32, false, false, 32, true},
        {"a loop through this block", 2, true, false, 3, true},
        {"a flag from upstream", 1, false, true, 1, true},
    };
    for (const layer_case& c : cases)
    {
        lua_block block;
        // The layers point at these hosts, so the vector must outlive the evaluation and must not
        // grow after this.
        std::vector<lua_block> others(c.other_layers);
        c_vehicle_logic_data_video& in = block.video_input.value;
        for (std::uint32_t i = 0; i < c.other_layers; ++i)
            in.layers[i] = {static_cast<std::int32_t>(i), &others[i].host};
        in.count = c.other_layers;
        // Key 7 differs from the 9 loaded below, which tells this layer from one the block adds
        // itself.
        if (c.own_layer_on_input)
            in.layers[in.count++] = {7, &block.host};
        in.flags[0] = c.overflow_on_input ? 1 : 0;
        block.load_script(nullptr, 9);
        microprocessor_tick_args args;
        block.evaluate(args);
        const c_vehicle_logic_data_video& out = block.video_output.value;
        EXPECT_EQ(out.count, c.count) << c.name;
        EXPECT_EQ(out.flags[0] != 0, c.overflow) << c.name;
        // With the flag on, the block has added nothing, so the last layer is not checked.
        if (!c.overflow)
        {
            EXPECT_EQ(out.layers[out.count - 1].script, &block.host) << c.name;
            EXPECT_EQ(out.layers[out.count - 1].script_key, 9) << c.name;
        }
        EXPECT_EQ(block.host.status, 0) << c.name;
    }
}

// Links three blocks in a ring, then opens it. The second half has to remove what the ring left on
// the pins before it can check the order.
TEST(MicroprocessorLuaScriptBlock, ChainedBlocksListTheirLayersInOrder)
{
    c_microprocessor_component_group group;
    auto& first = design_test::add_block<lua_block>(group, 56, 1);
    auto& second = design_test::add_block<lua_block>(group, 56, 2);
    auto& third = design_test::add_block<lua_block>(group, 56, 3);
    design_test::link(second, 1, 1, 1);
    design_test::link(third, 1, 2, 1);
    // The third feeds the first: a loop.
    design_test::link(first, 1, 3, 1);
    group.refresh_links();
    group.load_scripts(&group, 4);
    microprocessor_tick_args args;
    // Even if each link takes a tick, four are enough: the lists hold 1, 2 and 3 layers after the
    // first three ticks, and in the fourth each block meets its own.
    for (int tick = 0; tick < 4; ++tick)
        group.evaluate(args);
    // A reference, so the checks further down see the values of the later ticks.
    const c_vehicle_logic_data_video& out = second.video_output.value;
    // Around the loop every block finds its own layer upstream: the flag is set and stays.
    EXPECT_NE(first.video_output.value.flags[0], 0);
    EXPECT_NE(out.flags[0], 0);
    EXPECT_NE(third.video_output.value.flags[0], 0);

    // Without the loop: the second lists the first's layer, then its own.
    design_test::link(first, 1, 0, 0);
    group.refresh_links();
    // An input without a link keeps its last value, here one with the flag set, which would go on
    // stopping the first block.
    first.video_input.value.clear();
    for (int tick = 0; tick < 2; ++tick)
    {
        // Clears the flagged outputs too, so they cannot travel down the remaining link. The third
        // block feeds nothing now and is left alone.
        first.video_output.value.clear();
        second.video_output.value.clear();
        group.evaluate(args);
    }
    // One tick without clearing, so the second block finds the first's layer even if links deliver
    // the output of the tick before.
    group.evaluate(args);
    ASSERT_EQ(out.count, 2u);
    EXPECT_EQ(out.flags[0], 0);
    EXPECT_EQ(out.layers[0].script, &first.host);
    EXPECT_EQ(out.layers[1].script, &second.host);
    EXPECT_EQ(out.layers[1].script_key, 4);
    group.close_scripts();
}

// Saves a script and reads it into another block. The second text has tabs, a newline, quotes, &
// and <, which XML cannot carry unescaped in every place.
TEST(MicroprocessorLuaScriptBlock, ScriptTextRoundTrips)
{
    const char* texts[] = {"", "function onTick()\n\toutput.setNumber(1, 2) -- \"quoted\" & <tag>\nend"};
    for (const char* text : texts)
    {
        for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
        {
            lua_block written;
            written.script = vx_string(text);
            const vx_array<std::uint8_t> bytes =
                graph_test::write_record(mode, graph_test::design_pass, written);
            if (mode == e_archive_mode::xml && *text == '\0')
            {
                // An empty script leaves no attribute behind, so the reader has to take its
                // absence as empty.
                EXPECT_EQ(graph_test::text_of(bytes).find("script="), std::string::npos);
            }
            lua_block read;
            // Old text in the target shows that reading replaces it, even when the record holds no
            // script.
            read.script = vx_string("stale");
            graph_test::read_record(mode, graph_test::design_pass, bytes, read);
            EXPECT_EQ(read.script.view(), text);
            // The state pass carries no script.
            const vx_array<std::uint8_t> state =
                graph_test::write_record(mode, graph_test::state_pass, written);
            EXPECT_EQ(graph_test::text_of(state).find("output.setNumber"), std::string::npos);
            // XML is first in the mode list, so the empty text is tried in that mode alone.
            if (*text == '\0')
                break;
        }
    }
}

// The script sets output 1 and then fails on arithmetic with nil. What it had set stays on the
// output, and the block still adds its video layer in both ticks.
TEST(MicroprocessorLuaScriptBlock, FailedScriptKeepsEvaluating)
{
    lua_block block;
    block.script = vx_string("function onTick() output.setNumber(1, 5) local x = nil + 1 end");
    block.load_script(nullptr, 1);
    microprocessor_tick_args args;
    block.evaluate(args);
    block.evaluate(args);
    EXPECT_EQ(block.host.status, 2);
    // Lua counts channels from 1 and the array from 0, so setNumber(1, 5) arrives in channels[0].
    EXPECT_EQ(block.data_output.value.channels[0], 5.0f);
    EXPECT_EQ(block.video_output.value.count, 1u);
    block.close_script();
    EXPECT_EQ(block.host.state(), nullptr);
}

TEST(MicroprocessorLuaScriptDesign, ScriptBetweenCompositeBridges)
{
    c_microprocessor_component_group group;
    auto& in = design_test::add_bridge<c_microprocessor_component_bridge_composite_input>(group, 4, 1);
    auto& block = design_test::add_block<lua_block>(group, 56, 2);
    auto& out = design_test::add_bridge<c_microprocessor_component_bridge_composite_output>(group, 5, 3);
    // The script looks this block up by its name, "gain", and multiplies by its value.
    design_test::add_property_block(group, "gain", 2.0f);
    design_test::link(block, 0, 1);
    design_test::link(out, 0, 2);
    block.script =
        vx_string("function onTick() output.setNumber(1, input.getNumber(1) * property.getNumber('gain')) "
                  "output.setBool(1, input.getBool(1)) end");
    group.refresh_links();
    group.load_scripts(&group, 1);
    microprocessor_tick_args args;
    std::vector<float> seen;
    std::vector<bool> on;
    for (int tick = 0; tick < 4; ++tick)
    {
        // Set before evaluate so the tick works on it: inputs 1 to 4 times the gain of 2 give 2,
        // 4, 6, 8. The on/off channel is on in the second tick only.
        in.input.value.channels[0] = static_cast<float>(tick + 1);
        in.input.value.set_bool(0, tick == 1);
        group.evaluate(args);
        seen.push_back(out.output.value.channels[0]);
        on.push_back(out.output.value.get_bool(0));
    }
    EXPECT_EQ(block.host.status, 0) << block.host.last_error.view();
    // Bridges reach the block and the block reaches the bridges within the tick: the first tick
    // loads the script and runs it already.
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 4.0f, 6.0f, 8.0f}));
    EXPECT_EQ(on, (std::vector<bool>{false, true, false, false}));
    group.close_scripts();
}

} // namespace

namespace
{

// A script that must stop, with a piece of the message its console line has to contain.
struct stop_case
{
    const char* name;
    std::string script;
    const char* error;
};

// A script that stops (its time, its memory, a load error, or a text longer than the wire carries)
// says so on the console once, naming its vehicle and component.
TEST(MicroprocessorLuaScriptBlock, AStopIsOneConsoleLineNamingVehicleAndComponent)
{
    // The first two stop while running, the third while loading. The last is 8 characters over
    // binary_string_max; everything after the dashes is a Lua comment, so its length is the only
    // thing that can stop it.
    const stop_case cases[] = {
        {"runaway", "function onTick() while true do end end", "max execution time exceeded"},
        {"memory", "function onTick() local s = string.rep('x', 1e8) end", "not enough memory"},
        {"load error", "function onTick(", "near <eof>"},
        {"too long for the wire", "x = 1 --" + std::string(binary_string_max, 'x'),
         "script longer than 8192 bytes"},
    };
    for (const stop_case& c : cases)
    {
        // Declared before the services, which hold its address, so it is destroyed after them.
        script_test::captured_output report;
        c_microprocessor_script_services services({}, nullptr, nullptr, &report);
        lua_block block;
        block.script = vx_string(std::string_view(c.script));
        block.load_script(nullptr, 4);
        microprocessor_tick_args args;
        args.script_services = &services;
        args.vehicle_id = 77;
        args.component_voxel = {1, 2, 3};
        // Three ticks, each opened with begin_tick, give a stopped script the chance to report
        // again, which it must not do.
        for (int tick = 0; tick < 3; ++tick)
        {
            services.begin_tick();
            block.evaluate(args);
        }
        EXPECT_NE(block.host.status, 0) << c.name;
        std::vector<std::string> stops;
        for (const std::string& line : report.lines)
        {
            // Other console lines are left out, so they cannot upset the count.
            if (line.find("Microcontroller script of vehicle") != std::string::npos)
                stops.push_back(line);
        }
        // Fatal, since the checks below read the first entry.
        ASSERT_EQ(stops.size(), 1u) << c.name;
        // The id and position come from the tick arguments, the 4 from load_script.
        EXPECT_NE(stops[0].find("vehicle 77 (component at 1,2,3, script 4) stopped: "), std::string::npos)
            << stops[0];
        EXPECT_NE(stops[0].find(c.error), std::string::npos) << stops[0];
    }
}

} // namespace
