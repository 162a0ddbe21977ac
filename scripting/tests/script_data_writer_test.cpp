// The streaming writer of g_savedata against the document writer it replaced: the same bytes for
// every kind of key and value, and the same refusals.

#include "scripting/script_data.h"
#include "scripting/script_data_writer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace
{

struct writer_lua_closer
{
    void operator()(lua_State* state) const { lua_close(state); }
};

// A bare state with the base and string libraries that ran `script`.
std::unique_ptr<lua_State, writer_lua_closer> writer_state_with(const std::string& script)
{
    // A plain state with the standard allocator and no pool, so a large case is stopped by the
    // limits on the data and not by the memory of the state.
    std::unique_ptr<lua_State, writer_lua_closer> state(luaL_newstate());
    luaL_requiref(state.get(), "_G", luaopen_base, 1);
    luaL_requiref(state.get(), LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(state.get(), LUA_MATHLIBNAME, luaopen_math, 1);
    // luaL_requiref leaves each library on the stack. Clearing them gives the tests an empty stack
    // to start from, and the refused cases count on exactly one value after their getglobal.
    lua_settop(state.get(), 0);
    // There is no host here to provide g_savedata, so the chunk creates it. A case can still put
    // nil or a number in its place.
    const std::string chunk = "g_savedata = {} " + script;
    if (luaL_dostring(state.get(), chunk.c_str()) != LUA_OK)
    {
        // ADD_FAILURE marks the test as failed but doesn't leave it; the caller gets a usable
        // state with an empty stack even when the script was wrong.
        ADD_FAILURE() << lua_tostring(state.get(), -1);
        lua_settop(state.get(), 0);
    }
    return state;
}

std::string writer_text_of(const vx_array<std::uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The document writer: the snapshot walk, then the archive's printed text.
bool writer_document_text(lua_State* state, std::string& text, std::string& failure)
{
    // Stays empty when g_savedata isn't a table: the walk is skipped, that counts as success, and
    // an empty root is written.
    script_table_snapshot root;
    if (state != nullptr)
    {
        lua_getglobal(state, "g_savedata");
        const bool walked = lua_type(state, -1) != LUA_TTABLE || script_data_walk(state, -1, root, failure);
        // Popped before the result is looked at, so a refused walk leaves the stack as balanced as
        // a successful one.
        lua_pop(state, 1);
        if (!walked)
            return false;
    }
    vx_archive archive(e_archive_mode::xml, true);
    // Without a state the root element isn't added at all, which differs from a state whose table
    // is empty: that one still gets its g_savedata element.
    if (state != nullptr)
        serialise_child_g_savedata(archive, vx_serialise_context(), archive.root(), root);
    vx_array<std::uint8_t> bytes;
    if (!archive.copy_output(bytes))
        return false;
    text = writer_text_of(bytes);
    return true;
}

// Passes whatever g_savedata holds straight to the writer, with no type check, so the cases with
// nil and a number test the writer's own handling of them. The stack height is compared before and
// after, on success and on refusal.
bool writer_streamed_text(lua_State* state, std::string& text, std::string& failure)
{
    vx_array<std::uint8_t> bytes;
    bool written = false;
    if (state == nullptr)
    {
        written = script_data_write_text(nullptr, 0, bytes, failure);
    }
    else
    {
        const int top = lua_gettop(state);
        lua_getglobal(state, "g_savedata");
        written = script_data_write_text(state, -1, bytes, failure);
        lua_pop(state, 1);
        EXPECT_EQ(lua_gettop(state), top);
    }
    text = writer_text_of(bytes);
    return written;
}

struct writer_bytes_case
{
    const char* name;
    const char* script;
};

class ScriptDataWriter : public ::testing::TestWithParam<writer_bytes_case>
{
};

TEST_P(ScriptDataWriter, WritesTheDocumentWritersBytes)
{
    // Both writers run on the same state and the same table. Lua may order the keys of an equal
    // table differently in another state, and the comparison covers the order of the entries too.
    const auto state = writer_state_with(GetParam().script);
    std::string expected;
    std::string streamed;
    std::string failure;
    // Runs first, so the document walk must leave the table as it was for the streamed text to
    // match.
    ASSERT_TRUE(writer_document_text(state.get(), expected, failure)) << failure;
    ASSERT_TRUE(writer_streamed_text(state.get(), streamed, failure)) << failure;
    EXPECT_EQ(streamed, expected);
}

// MixedOrder alternates kinds: of 40 keys every third holds a table, 13 in all, among 27 plain
// values. The snapshot keeps values and tables in separate lists, so a writer that streams in the
// order of the keys would give other bytes. ArrayAndHashParts covers a run of 300 integers, 300
// string keys and the lone key 1000. SharedAtManyPlaces puts one table at 30 places, 3 in each of
// 10 tables. LongTexts has a value of 200000 characters before escaping.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDataWriter,
    ::testing::Values(
        writer_bytes_case{"Empty", ""}, writer_bytes_case{"NotATable", "g_savedata = 7"},
        writer_bytes_case{"Nil", "g_savedata = nil"},
        writer_bytes_case{"Numbers",
                          "g_savedata.i = 5 g_savedata.f = 5.0 g_savedata.small = -0.00012345678901234 "
                          "g_savedata.big = 1e300 g_savedata.inf = math.huge g_savedata.ninf = -math.huge "
                          "g_savedata.nan = 0/0 g_savedata.min = math.mininteger g_savedata.z = -0.0"},
        writer_bytes_case{"NumberKeys",
                          "g_savedata[3] = 'a' g_savedata[1.5] = 'b' g_savedata[-4] = 'd' "
                          "g_savedata[math.maxinteger] = 1 g_savedata[2^60] = 2 g_savedata[-0.25] = {}"},
        writer_bytes_case{"Markup",
                          "g_savedata['<a&b>'] = 'x \"q\" <y> & \\'s\\'' g_savedata.sq = \"it's\" "
                          "g_savedata['\"k\"'] = '>' g_savedata.both = '\"\\'' g_savedata.amp = '&amp;'"},
        writer_bytes_case{"ZeroBytes", "g_savedata['a\\0b'] = 'c\\0d' g_savedata['\\0hidden'] = '\\0' "
                                       "g_savedata.t = {['\\0'] = {}}"},
        writer_bytes_case{"EmptyTexts", "g_savedata[''] = '' g_savedata.e = '' g_savedata.sub = {[''] = {}}"},
        writer_bytes_case{"OtherKinds", "g_savedata.b = true g_savedata.c = false g_savedata.f = print "
                                        "g_savedata[true] = 1 g_savedata[{}] = 'tk' g_savedata[print] = {}"},
        writer_bytes_case{"MixedOrder", "for i = 1, 40 do if i % 3 == 0 then g_savedata[i] = {v = i} "
                                        "else g_savedata['k' .. i] = i * 0.5 end end"},
        writer_bytes_case{"HundredLevels", "local t = g_savedata for i = 1, 100 do t.n = {x = i} t = t.n end "
                                           "t.deep = 'yes'"},
        writer_bytes_case{"SharedAtManyPlaces", "local s = {a = 1, b = {c = 'two'}} for i = 1, 10 do "
                                                "g_savedata[i] = {s, s, x = s} end"},
        writer_bytes_case{"ArrayAndHashParts",
                          "for i = 1, 300 do g_savedata[i] = i end for i = 1, 300 do "
                          "g_savedata['h' .. i] = tostring(i) end g_savedata[1000] = true"},
        writer_bytes_case{"LongTexts", "g_savedata[string.rep('k', 100000)] = string.rep('<v\"&', 50000)"}),
    [](const ::testing::TestParamInfo<writer_bytes_case>& info) { return std::string(info.param.name); });

TEST(ScriptDataWriterState, WithoutAStateOnlyTheDeclaration)
{
    std::string expected;
    std::string streamed;
    std::string failure;
    ASSERT_TRUE(writer_document_text(nullptr, expected, failure));
    ASSERT_TRUE(writer_streamed_text(nullptr, streamed, failure));
    // The text is the same as the document writer's; the next check makes sure that they don't
    // agree by both writing an empty root.
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(streamed.find("g_savedata"), std::string::npos);
}

struct writer_refused_case
{
    const char* name;
    const char* script;
};

class ScriptDataWriterRefused : public ::testing::TestWithParam<writer_refused_case>
{
};

// A refused table gives the measure's cause, writes nothing and leaves the Lua stack as it was.
TEST_P(ScriptDataWriterRefused, RefusesAsTheDocumentWriterDid)
{
    // One state serves both writers, so the two causes come from the same table and can be
    // compared word for word, including a key path if the message has one.
    const auto state = writer_state_with(GetParam().script);
    std::string expected_failure;
    std::string unused;
    ASSERT_FALSE(writer_document_text(state.get(), unused, expected_failure));
    vx_array<std::uint8_t> bytes;
    // Three bytes put in beforehand: a writer that emptied the output, or left the part it had
    // written before refusing, would change the size.
    bytes.set_count(3);
    std::string failure;
    lua_getglobal(state.get(), "g_savedata");
    EXPECT_FALSE(script_data_write_text(state.get(), -1, bytes, failure));
    // The one value left is g_savedata itself, pushed above for the call; the writer must neither
    // pop it nor leave anything on top.
    EXPECT_EQ(lua_gettop(state.get()), 1);
    lua_pop(state.get(), 1);
    EXPECT_EQ(failure, expected_failure);
    EXPECT_EQ(bytes.size(), 3u);
}

// TooDeep has 101 levels, one more than the HundredLevels case that is written. SharedTooOften
// holds one string of 1 MiB that would be written 70 times, over the 64 MiB limit.
// ManyLevelsOfOneShared has 23 tables below the root, but its 1000 byte text would be written 2^22
// times, about 4.2 GB, so both writers have to refuse by counting and not by writing until the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDataWriterRefused,
    ::testing::Values(
        writer_refused_case{"Cycle", "g_savedata.me = {} g_savedata.me.again = g_savedata"},
        writer_refused_case{"TooDeep", "local t = g_savedata for i = 1, 101 do t.n = {} t = t.n end"},
        writer_refused_case{"SharedTooOften", "local s = {} s.x = string.rep('a', 1 << 20) for i = 1, 70 do "
                                              "g_savedata[i] = s end"},
        writer_refused_case{"ManyLevelsOfOneShared", "local t = {v = string.rep('b', 1000)} for i = 1, 22 do "
                                                     "t = {a = t, b = t} end g_savedata.t = t"}),
    [](const ::testing::TestParamInfo<writer_refused_case>& info) { return std::string(info.param.name); });

} // namespace
