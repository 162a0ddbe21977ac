// An add-on script's saved data: the text of g_savedata, reading it back into a new state, and the
// limits that refuse a table or a file without a hang, a crash or a lost script.

#include "scripting/playlist_script_list.h"
#include "scripting/script_data.h"
#include "scripting/tests/addon_test_support.h"
#include "world/scene/tests/archive_helpers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// A script host over a pool of its own, started from a text.
class data_host
{
public:
    // A smaller state_bytes gives a state that runs out of room, as ScriptDataBuild does with 512
    // KiB; the other tests here take the normal limit.
    explicit data_host(const char* text, std::size_t state_bytes = addon_limits::state_bytes)
        : pool(addon_limits::pool_bytes, state_bytes)
    {
        host.host.path = vx_string("data/missions/keeper");
        // ran stays false when the state can't be made or the script fails, so a test can tell a
        // broken script from a wrong result.
        if (host.create_state(pool))
            ran = host.run_script(vx_string(text));
    }

    // The value of a Lua expression, as Lua's text form.
    std::string eval(const std::string& expression)
    {
        lua_State* state = host.state();
        // tostring turns whatever the expression gives into a string: nil reads as "nil", a
        // comparison as "true" or "false". An expression that fails to compile or run comes back
        // as "error: ..." and so shows up in the failed comparison.
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
        {
            // Copied before the stack is cleared: the pointer belongs to the Lua string, which may
            // be collected once it is popped.
            std::string error = lua_tostring(state, -1);
            lua_settop(state, 0);
            return "error: " + error;
        }
        std::string text = lua_tostring(state, -1);
        lua_settop(state, 0);
        return text;
    }

    // A refusal comes back as text that starts with "refused: ", so a caller that needs a document
    // first checks for that word at position 0. A match further in would be the script's own data.
    std::string saved_text()
    {
        vx_array<std::uint8_t> bytes;
        std::string failure;
        if (!host.save_data_text(bytes, failure))
            return "refused: " + failure;
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Declared before the host because members are destroyed in reverse order: the host, whose
    // state was created from this pool, has to go first.
    lua_memory_pool pool;
    c_playlist_lua_script host;
    bool ran = false;
};

// put_data and load have to name the same place: both use the save "test" and script 0, so what
// one writes the other reads.
class ScriptDataFiles : public addon_folder_fixture
{
protected:
    // Writes the data file of script 0 in the save "test".
    void put_data(const std::string& text) { put(user("saves/test/script_data/0.xml"), text); }

    bool load(data_host& target) { return target.host.load_data_file(lock, 0, vx_string("test"), &log); }
};

struct round_trip_case
{
    const char* name;
    // Run in a new state. Most cases index g_savedata without creating it, so they also rely on
    // the host having made it a table before the script starts.
    const char* script;
    // Lua expression that is true in the state that read the data back.
    const char* check;
};

// The folder fixture is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ScriptDataRoundTrip : public ScriptDataFiles, public ::testing::WithParamInterface<round_trip_case>
{
};

// The data goes from the source state to text, from the text to the save's file, and from the file
// into a second state with its own Lua tables. Nothing can pass by reference, so the check sees
// what the file alone carries.
TEST_P(ScriptDataRoundTrip, ComesBackAsWritten)
{
    data_host source(GetParam().script);
    ASSERT_TRUE(source.ran);
    const std::string text = source.saved_text();
    ASSERT_EQ(text.rfind("refused", 0), std::string::npos) << text;
    put_data(text);
    // The target starts with a key the file doesn't have. It must be gone after the load, which
    // shows that the file's table replaces g_savedata and isn't merged into it.
    data_host target("g_savedata = {own = 1}");
    ASSERT_TRUE(load(target));
    EXPECT_EQ(target.eval(GetParam().check), "true") << text;
    EXPECT_EQ(target.eval("g_savedata.own"), "nil");
}

// What changes on the way is part of the format. The key 1.5 is read as an integer and lands on 1,
// so a script that held both 1 and 1.5 would have them meet there. A table shared by two places
// comes back as two separate tables. The nesting case builds exactly 100 levels below the root,
// the deepest that is accepted. The case names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, ScriptDataRoundTrip,
    ::testing::Values(
        round_trip_case{"IntegerComesBackAsFloatAndDigitStringAsString",
                        "g_savedata.n = 5 g_savedata.s = '5'",
                        "math.type(g_savedata.n) == 'float' and g_savedata.n == 5 and g_savedata.s == '5'"},
        round_trip_case{
            "NumberKeysBecomeIntegersAndStringKeysStay",
            "g_savedata[3] = 'a' g_savedata[1.5] = 'b' g_savedata['3'] = 'c' g_savedata[-4] = 'd'",
            "g_savedata[3] == 'a' and g_savedata[1] == 'b' and g_savedata['3'] == 'c' and "
            "g_savedata[-4] == 'd' and g_savedata[1.5] == nil"},
        round_trip_case{"FunctionComesBackAsZero", "g_savedata.f = function() end", "g_savedata.f == 0"},
        round_trip_case{
            "NestingKeptAndSharedTableSplits",
            "local t = {x = 1} g_savedata.a = {b = {c = t}} g_savedata.d = t",
            "g_savedata.a.b.c.x == 1 and g_savedata.d.x == 1 and g_savedata.a.b.c ~= g_savedata.d"},
        round_trip_case{"FourteenDigitsSurvive",
                        "g_savedata.v = 12345.678901234 g_savedata.w = -0.00012345678901234",
                        "g_savedata.v == 12345.678901234 and g_savedata.w == -0.00012345678901234"},
        round_trip_case{"BooleansAndTextUpToAZeroByte",
                        "g_savedata.t = true g_savedata.f = false g_savedata.z = 'a\\0b'",
                        "g_savedata.t == true and g_savedata.f == false and g_savedata.z == 'a'"},
        round_trip_case{
            "HundredLevelsOfNestingAreKept",
            "local t = g_savedata for i = 1, 100 do t.n = {} t = t.n end t.deep = 'yes'",
            "(function() local t = g_savedata for i = 1, 100 do t = t.n end return t.deep == 'yes' end)()"},
        round_trip_case{"NotATableSavesAsEmpty", "g_savedata = 7", "next(g_savedata) == nil"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptDataText, FourValuesAreTheElementsOfTheFileForm)
{
    data_host source("g_savedata = {n = 5, s = 'x', b = true, [2] = 1.5}");
    ASSERT_TRUE(source.ran);
    const std::string text = source.saved_text();
    // The elements are looked for one by one because Lua gives no fixed order for the keys of a
    // table. Defaults are left out: a number value has no type and a string key no key_type, so n
    // = 5 carries neither, while the number key 2 carries key_type 0.
    for (const char* element :
         {"<v name=\"n\" value=\"5\"/>", "<v type=\"2\" name=\"s\" value=\"x\"/>",
          "<v type=\"3\" name=\"b\" value=\"true\"/>", "<v key_type=\"0\" name=\"2\" value=\"1.5\"/>"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    EXPECT_NE(text.find("<g_savedata>"), std::string::npos) << text;
    // Nested tables go into this element, apart from the plain values; with none it is still
    // written, but empty.
    EXPECT_NE(text.find("<table/>"), std::string::npos) << text;
}

TEST(ScriptDataText, WithoutAStateTheDocumentHasNoRoot)
{
    // create_state isn't called. Saving still succeeds, so a script that has no state doesn't
    // count as a refusal.
    c_playlist_lua_script host;
    vx_array<std::uint8_t> bytes;
    std::string failure;
    ASSERT_TRUE(host.save_data_text(bytes, failure));
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(text.find("g_savedata"), std::string::npos) << text;
}

// The key path of the 101st level, cut after 200 bytes.
const std::string& deep_failure()
{
    // Built on first use and kept until the program ends. The case list stores the c_str()
    // pointer, which would dangle if the string were a temporary.
    static const std::string text = []
    {
        std::string path;
        for (int i = 0; i < 100; ++i)
            path += "n.";
        // The full path of level 101 is 101 times "n" with 100 dots between, 201 bytes. The cut at
        // 200 drops the last "n", so the text ends in a dot followed by the three dots of the cut.
        return "tables nested deeper than 100 levels at '" + path + "...'";
    }();
    return text;
}

// Sixty levels of "m", then the second place of a table sixty levels deep.
const std::string& shared_deep_failure()
{
    static const std::string text = []
    {
        std::string path;
        for (int i = 0; i < 60; ++i)
            path += "m.";
        // 60 times "m." and "b" make 121 bytes, under the cut, so the path is whole. It ends at
        // the second place of the shared table and not at a level inside it, because that table
        // isn't walked again there.
        return "tables nested deeper than 100 levels at '" + path + "b'";
    }();
    return text;
}

struct refused_case
{
    const char* name;
    const char* script;
    // Compared as a whole, so a change to a limit or to the wording of a message has to be made
    // here too. The pointer must outlive the test run.
    const char* failure;
};

class ScriptDataRefused : public ::testing::TestWithParam<refused_case>
{
};

TEST_P(ScriptDataRefused, TheWalkStopsWithTheCause)
{
    data_host source(GetParam().script);
    ASSERT_TRUE(source.ran);
    vx_array<std::uint8_t> bytes;
    // One byte is put in beforehand, so that a walk which cleared or filled the output before
    // refusing would change the size checked below.
    bytes.set_count(1);
    bytes.data()[0] = 42;
    std::string failure;
    EXPECT_FALSE(source.host.save_data_text(bytes, failure));
    EXPECT_EQ(failure, GetParam().failure);
    // The text given is untouched, and the state is usable afterwards.
    ASSERT_EQ(bytes.size(), 1u);
    // The walk can stop many tables deep with keys and values still on the stack; it has to drop
    // them all, or later calls would start from a shifted stack.
    EXPECT_EQ(lua_gettop(source.host.state()), 0);
    EXPECT_EQ(source.eval("1 + 1"), "2");
}

// Each script is cheap to run but huge when written out. Forty doublings need 41 small tables, yet
// their count of 3 * 2^i - 2 entries passes 1000000 at the 19th doubling (1572862). The 70 entries
// of 1 MiB share one Lua string. With keys of 64 KiB the text passes 64 MiB at about the tenth
// doubling, when there are only 3070 entries, so text is the cause reported and not entries. The 4
// MiB key stays within 100 levels, but about 16 levels of it fill the limit.
INSTANTIATE_TEST_SUITE_P(
    Limits, ScriptDataRefused,
    ::testing::Values(
        refused_case{"HoldsItself", "g_savedata.me = g_savedata", "table 'me' holds itself"},
        refused_case{"HoldsItselfThroughAChild", "g_savedata.a = {b = {}} g_savedata.a.b.c = g_savedata.a",
                     "table 'a.b.c' holds itself"},
        refused_case{"FortyLevelsOfDoubling",
                     "local t = {v = 1} for i = 1, 40 do t = {l = t, r = t} end g_savedata.t = t",
                     "more than 1000000 entries"},
        refused_case{"HundredAndFiftyLevels", "local t = g_savedata for i = 1, 150 do t.n = {} t = t.n end",
                     deep_failure().c_str()},
        refused_case{"SixtyFourMegabytesOfText",
                     "local s = string.rep('x', 1024 * 1024) for i = 1, 70 do g_savedata[i] = s end",
                     "more than 64 MiB of text"},
        // Measured before any copy: one shared table, each level twice, its keys long.
        refused_case{"SharedTableTwentyTwoLevelsWithLongKeys",
                     "local k = string.rep('k', 65536) local t = {v = 1} "
                     "for i = 1, 22 do t = {[k .. 'l'] = t, [k .. 'r'] = t} end g_savedata.t = t",
                     "more than 64 MiB of text"},
        refused_case{"HundredLevelsKeyedByOneLongString",
                     "local k = string.rep('x', 4 * 1024 * 1024) local t = g_savedata "
                     "for i = 1, 100 do t[k] = {} t = t[k] end",
                     "more than 64 MiB of text"},
        // Its first place is in the root's array part, which the walk meets first.
        refused_case{
            "SharedTableTooDeepBelowItsSecondPlace",
            "local deep = {} local t = deep for i = 1, 60 do t.n = {} t = t.n end "
            "g_savedata[1] = deep local u = g_savedata for i = 1, 60 do u.m = {} u = u.m end u.b = deep",
            shared_deep_failure().c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

struct measure_case
{
    const char* name;
    const char* script;
    // Counted at each place: SharedTwice has x and y in the root and the two values of s under
    // both, 2 + 2 + 2 = 6.
    std::uint64_t entries;
    // Levels below the root, which is itself at 0. In DoublingTenLevels the outermost t is at 1
    // and the innermost at 11.
    std::uint32_t depth;
    // Different tables, the root included, however many places hold them. Ten doublings make 11
    // tables, and the root is the twelfth.
    std::uint64_t tables;
};

class ScriptDataMeasure : public ::testing::TestWithParam<measure_case>
{
};

// A table shared by several places is walked once and counted at each; the text written has it at
// each place.
TEST_P(ScriptDataMeasure, CountsSharedTablesAtEachPlaceAndWalksThemOnce)
{
    data_host source(GetParam().script);
    ASSERT_TRUE(source.ran);
    lua_State* state = source.host.state();
    lua_getglobal(state, "g_savedata");
    script_data_size size;
    std::string failure;
    ASSERT_TRUE(script_data_measure(state, -1, size, failure)) << failure;
    lua_settop(state, 0);
    EXPECT_EQ(size.entries, GetParam().entries);
    EXPECT_EQ(size.depth, GetParam().depth);
    EXPECT_EQ(size.tables, GetParam().tables);
    // The exact size isn't fixed here; the test just asks that an entry counts for at least one
    // byte.
    EXPECT_GE(size.bytes, size.entries);
    // What the measure accepts the save must accept as well, or a table could pass the check and
    // still be refused.
    const std::string text = source.saved_text();
    ASSERT_EQ(text.rfind("refused", 0), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ScriptDataMeasure,
    ::testing::Values(
        measure_case{"Empty", "", 0, 0, 1},
        measure_case{"Flat", "g_savedata.a = 1 g_savedata.b = 'two' g_savedata[3] = true", 3, 0, 1},
        measure_case{"SharedTwice", "local s = {a = 1, b = 2} g_savedata.x = s g_savedata.y = s", 6, 1, 2},
        measure_case{"DoublingTenLevels",
                     "local t = {v = 1} for i = 1, 10 do t = {l = t, r = t} end g_savedata.t = t",
                     // A level of i doublings holds 3 * 2^i - 2 entries; the root adds one.
                     3071, 11, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptDataMeasureText, ASharedTableIsWrittenAtEachPlace)
{
    data_host source("local s = {word = 'shared'} g_savedata.x = s g_savedata.y = s");
    ASSERT_TRUE(source.ran);
    const std::string text = source.saved_text();
    // The word occurs once in the script's table, so a second find from first + 1 succeeds only if
    // the table was written out again under the other key.
    const std::size_t first = text.find("shared");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("shared", first + 1), std::string::npos) << text;
}

TEST_F(ScriptDataFiles, RootOtherThanSavedataEmptiesAndMissingFileKeepsTheScriptsOwn)
{
    data_host target("g_savedata = {own = 1}");
    // No file exists yet. The load gives false and leaves the script's own table in place, which
    // is how a script keeps its starting values in a new save.
    EXPECT_FALSE(load(target));
    EXPECT_EQ(target.eval("g_savedata.own"), "1");
    put_data("<?xml version=\"1.0\"?><other><var><v name=\"a\" value=\"1\"/></var></other>");
    // A readable document with another root counts as loaded: the result is true and g_savedata
    // becomes an empty table. The entry a = 1 under the foreign root isn't taken over.
    EXPECT_TRUE(load(target));
    EXPECT_EQ(target.eval("next(g_savedata) == nil"), "true");
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(ScriptDataFiles, AFileOverTheCapIsNotReadAndSaysSo)
{
    data_host target("g_savedata = {own = 1}");
    const std::string path = user("saves/test/script_data/0.xml");
    // The file has to exist before resize_file can grow it. Growing it to 100000000 bytes passes
    // the cap of 67108864 without building that much text in memory.
    put_data("<g_savedata/>");
    std::filesystem::resize_file(path, 100u * 1000u * 1000u);
    EXPECT_FALSE(load(target));
    EXPECT_EQ(target.eval("g_savedata.own"), "1");
    EXPECT_TRUE(console.any_contains("larger than 64 MiB"))
        << (console.lines.empty() ? "" : console.lines[0]);
}

TEST_F(ScriptDataFiles, ThreeHundredLevelsReadAsEmptyAndALongKeySaturates)
{
    std::string deep = "<g_savedata><table>";
    // Each round opens two elements, t and table, so 150 rounds nest 300 elements for 150 levels
    // of tables. The load still succeeds, but with an empty table, so the target's own value is
    // lost.
    for (int i = 0; i < 150; ++i)
        deep += "<t name=\"n\"><table>";
    for (int i = 0; i < 150; ++i)
        deep += "</table></t>";
    deep += "</table></g_savedata>";
    put_data(deep);
    data_host target("g_savedata = {own = 1}");
    EXPECT_TRUE(load(target));
    EXPECT_EQ(target.eval("next(g_savedata) == nil"), "true");

    // Thirty digits are far beyond 64 bits. The keys end at the largest and smallest integer
    // instead of wrapping round to some other key. The same target is loaded a second time, which
    // again replaces its table.
    put_data("<g_savedata><var><v key_type=\"0\" name=\"123456789012345678901234567890\" type=\"2\" "
             "value=\"big\"/>"
             "<v key_type=\"0\" name=\"-123456789012345678901234567890\" type=\"2\" value=\"small\"/></var>"
             "</g_savedata>");
    EXPECT_TRUE(load(target));
    EXPECT_EQ(target.eval("g_savedata[math.maxinteger]"), "big");
    EXPECT_EQ(target.eval("g_savedata[math.mininteger]"), "small");
}

TEST(ScriptDataBuild, AStateWithoutRoomKeepsItsTable)
{
    data_host target("g_savedata = {own = 1}", 512u * 1024u);
    ASSERT_TRUE(target.ran);
    script_table_snapshot root;
    // 512 KiB over 50000 entries leaves about 10 bytes for each, less than a table slot and its
    // key take, so the build must fail partway.
    for (int i = 0; i < 50000; ++i)
    {
        script_value_snapshot& entry = root.values.emplace_back();
        entry.type = 2;
        entry.name = vx_string(std::string_view("key" + std::to_string(i)));
        entry.value = "a value long enough to fill the state";
    }
    std::string failure;
    EXPECT_FALSE(script_data_set_global(target.host.state(), root, failure));
    // Running out of memory comes back as an ordinary failure. The old table is still there
    // because the new one takes its place only once it is complete, and eval shows that the state
    // can still run code.
    EXPECT_EQ(failure, "not enough memory");
    EXPECT_EQ(target.eval("g_savedata.own"), "1");
}

TEST(ScriptDataKeys, IntegerTextReadsLikeAtoiAndSaturates)
{
    // Reading stops at the first character that isn't part of the integer: "1.5" gives 1, and "x3"
    // or an empty text, with no leading digits, gives 0. Unlike atoi, whose result is undefined
    // out of range, the 20 digit texts give the nearest limit.
    const struct
    {
        const char* text;
        std::int64_t value;
    } cases[] = {{"3", 3},
                 {"1.5", 1},
                 {"-4", -4},
                 {"", 0},
                 {"x3", 0},
                 {"99999999999999999999", INT64_MAX},
                 {"-99999999999999999999", INT64_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(script_data_key_integer(c.text), c.value) << c.text;
}

} // namespace

TEST(ScriptDataTables, ThreeDeepRoundTripInBothArchiveModes)
{
    script_table_snapshot root;
    // Each list gets a single element, so these references stay good; a second emplace_back on the
    // same list could move the element they refer to.
    script_table_snapshot& one = root.tables.emplace_back();
    one.name = "one";
    script_table_snapshot& two = one.tables.emplace_back();
    two.name = "two";
    script_table_snapshot& three = two.tables.emplace_back();
    three.name = "three";
    script_value_snapshot& value = three.values.emplace_back();
    // Type 3 is the boolean kind, yet the text is "3". The archive carries type and text without
    // interpreting them, so the text must come back as it is.
    value.type = 3;
    value.name = "depth";
    value.value = "3";
    const vx_serialise_context context;
    const std::string text = write_xml([&](vx_archive& a, vx_xml_node* root_node)
                                       { serialise_child_g_savedata(a, context, root_node, root); });
    EXPECT_NE(text.find("<g_savedata>"), std::string::npos) << text;
    // One serialise function serves both modes and both directions, so a field it treats
    // differently when writing and reading would show in at least one of the passes.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const auto bytes = write_archive(mode, [&](vx_archive& a, vx_xml_node* node)
                                         { serialise_child_g_savedata(a, context, node, root); });
        script_table_snapshot back;
        read_archive(mode, bytes,
                     [&](vx_archive& a, vx_xml_node* node)
                     { serialise_child_g_savedata(a, context, node, back); });
        ASSERT_EQ(back.tables.size(), 1u);
        ASSERT_EQ(back.tables.at(0).tables.size(), 1u);
        ASSERT_EQ(back.tables.at(0).tables.at(0).tables.size(), 1u);
        const script_table_snapshot& deep = back.tables.at(0).tables.at(0).tables.at(0);
        EXPECT_EQ(deep.name.view(), "three");
        ASSERT_EQ(deep.values.size(), 1u);
        EXPECT_EQ(deep.values.at(0).value.view(), "3");
        // key_type was never set above, so this is the default for a string key. It must hold
        // after reading as well, since the XML form leaves it out.
        EXPECT_EQ(deep.values.at(0).key_type, 2);
    }
}
