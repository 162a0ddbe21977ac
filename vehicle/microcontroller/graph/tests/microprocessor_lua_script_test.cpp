/*
 * Loads small Lua scripts into a rig that owns one script host plus its input and output, runs
 * ticks by hand, and checks the host's status number, last error and the globals the script left
 * behind. Table tests give each row a fresh rig, so no row sees another's state. Tests about time
 * hand a fake clock to the services, and mostly to the host too, so that limits are reached by
 * counted readings instead of real seconds. Where several chips share one services object it is
 * declared before their rigs and therefore destroyed after them, and a begin_tick call opens each
 * new tick's budget.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_group.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"
#include "vehicle/microcontroller/graph/tests/lua_script_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using script_test::captured_output;
using script_test::fake_clock;
using script_test::script_rig;

TEST(MicroprocessorLuaScript, ConstructedState)
{
    c_microprocessor_lua_script host;
    EXPECT_EQ(host.status, 0);
    // There is no Lua state before the first load. script_rig::global passes this pointer straight
    // to Lua, so it may only be called after a load that made a state.
    EXPECT_EQ(host.state(), nullptr);
    EXPECT_EQ(host.screen.width, 0u);
    EXPECT_EQ(host.screen.colour.r, 255);
    EXPECT_EQ(host.screen.colour.a, 255);
    EXPECT_EQ(host.screen.map_colours[0].b, 26);  // ocean
    EXPECT_EQ(host.screen.map_colours[4].r, 200); // snow
    EXPECT_EQ(host.screen.map_colours[5].g, 88);  // sand
    EXPECT_EQ(host.screen.map_colours[7].r, 139); // gravel
    EXPECT_FALSE(host.screen.in_draw);
    EXPECT_EQ(host.io.input, nullptr);
    EXPECT_EQ(host.property_interface, nullptr);
    EXPECT_TRUE(host.last_error.view().empty());
}

// One script and what it must leave behind. Each row is loaded and then ticked three times before
// the comparison, so a global that changes with every tick has to be given as it stands after the
// third.
struct library_case
{
    const char* name;
    const char* script;
    // Global name and its expected text after one tick.
    std::vector<std::pair<const char*, const char*>> expected;
    // A row that leaves out the status and the error expects the script to be still running, with
    // no message, after its ticks.
    std::int32_t status = 0;
    const char* last_error = "";
};

TEST(MicroprocessorLuaScript, LibraryRules)
{
    // Script indices count from 1 and fractions are cut: 1.9 reads channels[0] and gives 10.0,
    // while 0, 33, -1, NaN, infinity and 1e300 read as 0.0. A pixel at the right edge is half a
    // width from the centre, so zoom 0.1 gives 0.5 * 0.1 * 1000 = 50. Zoom 99 gives 25000 = 0.5 *
    // 50 * 1000, so it is held to 50, and NaN gives the same result as 0.1. Lua prints floats as
    // "0.0" and integers as "1", so the expected text also fixes the number's type.
    const library_case cases[] = {
        {"getNumber indices",
         "function onTick() a = input.getNumber(0) b = input.getNumber(33) c = input.getNumber(-1) "
         "d = input.getNumber(1.9) e = input.getNumber('2') f = input.getNumber(0/0) "
         "g = input.getNumber(math.huge) h = input.getNumber(1e300) i = input.getNumber(32) end",
         {{"a", "0.0"},
          {"b", "0.0"},
          {"c", "0.0"},
          {"d", "10.0"},
          {"e", "20.0"},
          {"f", "0.0"},
          {"g", "0.0"},
          {"h", "0.0"},
          {"i", "320.0"}}},
        {"setBool with 0 sets, nil clears",
         "function onTick() output.setBool(1, 0) a = input.getBool(3) output.setBool(3, true) "
         "output.setBool(3, nil) output.setNumber(2, '1.5') end",
         {{"a", "true"}}},
        {"wrong counts do nothing, even outside onTick",
         "output.setNumber(1) function onTick() n = 0 for _ in pairs({input.getBool()}) do n = n + 1 end "
         "output.setNumber(1, 2, 3) end",
         {{"n", "0"}}},
        {"input at top level fails the run",
         "x = input.getBool(1)",
         {},
         3,
         " 1: attempting to use input function outside onTick"},
        {"output at top level fails the run",
         "\noutput.setBool(1, true)",
         {},
         3,
         " 2: attempting to use output function outside onTick"},
        {"no onTick stays running", "x = 1", {{"x", "1"}}},
        {"empty script", "", {}},
        {"screen counts before the phase",
         "function onTick() screen.drawLine(1, 2, 3) screen.setColor(1) screen.drawTextBox(1, 2, 3, 4) "
         "ok = true screen.drawLine(1, 2, 3, 4) end",
         {{"ok", "true"}},
         2,
         " 1: attempting to use screen function outside onDraw"},
        {"screen with no arguments checks the phase",
         "function onTick() screen.getWidth() end",
         {},
         2,
         " 1: attempting to use screen function outside onDraw"},
        {"map conversions",
         "a, b = map.screenToMap(0, 0, 1, 100, 100, 50, 50) c, d = map.mapToScreen(0, 0, 1, 100, 100, 0, 0) "
         "e = map.screenToMap(0, 0, 0/0, 100, 100, 100, 0) f = map.screenToMap(0, 0, 0.1, 100, 100, 100, 0) "
         "g = map.screenToMap(0, 0, 99, 100, 100, 100, 0) h = map.screenToMap(0, 0, 1, 100, 100, 50)",
         {{"a", "0.0"},
          {"b", "0.0"},
          {"c", "50.0"},
          {"d", "50.0"},
          {"e", "50.0"},
          {"f", "50.0"},
          {"g", "25000.0"},
          {"h", "nil"}}},
        {"property without interface",
         "a = property.getNumber('speed') b = property.getBool('speed') c = property.getText('speed')",
         {{"a", "0.0"}, {"b", "false"}, {"c", ""}}},
        {"an error in onTick stops it",
         "n = 0 function onTick() n = n + 1 if n == 2 then local x = nil .. 'a' end end",
         {{"n", "2"}},
         2,
         "1: attempt to concatenate a nil value"},
    };
    for (const library_case& c : cases)
    {
        script_rig rig;
        rig.input.channels[0] = 10.0f;
        rig.input.channels[1] = 20.0f;
        rig.input.channels[31] = 320.0f;
        // Bits count from 0 here and from 1 in scripts, so this is the one input.getBool(3) reads.
        rig.input.set_bool(2, true);
        // Starts as true so that the row ending in setBool(3, nil) has something to clear. From
        // false, that row would pass even if neither call on index 3 wrote anything.
        rig.output.set_bool(2, true);
        // The result is not asserted, because some rows are meant to fail while their top level
        // runs.
        rig.load(c.script);
        // The row that fails in its second onTick needs a third tick: n staying at 2 shows that
        // the stopped script was not called again.
        for (int tick = 0; tick < 3; ++tick)
            rig.tick();
        EXPECT_EQ(rig.host.status, c.status) << c.name;
        // The whole message must match, including the leading space some messages have before the
        // line number.
        EXPECT_EQ(rig.host.last_error.view(), c.last_error) << c.name;
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(rig.global(name), value) << c.name << ": " << name;
        // Outputs belong to the rig of this pass, so they have to be checked before it goes out of
        // scope. The text must equal the row's name exactly, or these checks are passed over.
        if (std::string(c.name) == "setBool with 0 sets, nil clears")
        {
            // Lua counts only nil and false as false, so setBool(1, 0) sets the bit.
            EXPECT_TRUE(rig.output.get_bool(0));
            EXPECT_FALSE(rig.output.get_bool(2));
            // The script passed the string '1.5', which is converted to a number as Lua's own
            // arithmetic would do.
            EXPECT_EQ(rig.output.channels[1], 1.5f);
        }
    }
}

// A load does not reset the status. After the first script fails with 3, the second one's onTick
// is not called, so `ran` is never assigned and reads as nil.
TEST(MicroprocessorLuaScript, StatusStaysAcrossLoads)
{
    script_rig rig;
    rig.load("x = input.getBool(1)");
    EXPECT_EQ(rig.host.status, 3);
    rig.load("function onTick() ran = true end");
    rig.tick();
    EXPECT_EQ(rig.host.status, 3);
    EXPECT_EQ(rig.global("ran"), "nil");
}

TEST(MicroprocessorLuaScript, PropertiesByName)
{
    // Declared before the rig, which is given its address, so that it is destroyed after the rig.
    c_microprocessor_component_group group;
    design_test::add_property_block(group, "speed", 4.5f);
    script_rig rig;
    // The reads stand at the top level and have run when load returns, so no tick is needed. Names
    // that match no block give an empty string and 0.0 and do not stop the script.
    rig.load("a = property.getNumber('speed') b = property.getBool('speed') c = property.getText('speed') "
             "d = property.getText('none') e = property.getNumber('none')",
             nullptr, &group);
    EXPECT_EQ(rig.global("a"), "4.5");
    EXPECT_EQ(rig.global("b"), "true");
    EXPECT_EQ(rig.global("c"), "speed");
    EXPECT_EQ(rig.global("d"), "");
    EXPECT_EQ(rig.global("e"), "0.0");
}

TEST(MicroprocessorLuaScript, DebugLogLines)
{
    // A clock that stands still: the call budget never cuts a script short on a slow machine.
    fake_clock clock;
    captured_output debug;
    captured_output report;
    c_microprocessor_script_services services({}, nullptr, &debug, &report, clock.function());
    script_rig rig(clock.function());
    // Six calls leave three lines: nil, a table and a call with two arguments write nothing. The
    // doubled backslashes let Lua see the escapes, so the text holds byte 1 and a line feed, and
    // each comes out as a question mark. The 300 characters are cut to 256.
    rig.load("debug.log(nil) debug.log({}) debug.log(12) debug.log('a\\1b\\nc') debug.log(1, 2) "
             "debug.log(string.rep('x', 300))",
             &services);
    ASSERT_EQ(debug.lines.size(), 3u);
    EXPECT_EQ(debug.lines[0], "[microcontroller] 12\n");
    EXPECT_EQ(debug.lines[1], "[microcontroller] a?b?c\n");
    EXPECT_EQ(debug.lines[2], "[microcontroller] " + std::string(256, 'x') + "\n");
    // A flood keeps to 20 lines a second over the world; the rest are counted.
    captured_output flooded;
    // New services start with an unused line allowance, so the three lines above do not count
    // against it. The clock stands still, so all 100 calls fall into the same second: 20 are
    // written and 100 - 20 = 80 are counted as dropped.
    c_microprocessor_script_services flood_services({}, nullptr, &flooded, &report, clock.function());
    script_rig flood(clock.function());
    flood.load("for i = 1, 100 do debug.log(i) end", &flood_services);
    EXPECT_EQ(flooded.lines.size(), 20u);
    EXPECT_EQ(flood_services.debug_lines_dropped(), 80u);
}

// An endless script and the limit that must end it. With services the world budget applies, 5 ms
// by default; without them the host's own limit of 1000 ms does.
struct limit_case
{
    const char* name;
    const char* script;
    bool with_services;
    std::int32_t status;
    const char* last_error;
};

TEST(MicroprocessorLuaScript, TimeLimits)
{
    const limit_case cases[] = {
        {"endless onTick", "n = 0 function onTick()\n n = n + 1\n while true do end\nend", false, 2,
         "max execution time exceeded (1000ms). stopped at line 3"},
        {"endless top level", "while true do\nend", false, 3,
         "max execution time exceeded (1000ms). stopped at line 1"},
        {"endless onTick, world budget", "n = 0 function onTick()\n n = n + 1\n while true do end\nend", true,
         2, "max execution time exceeded (5ms). stopped at line 3"},
        {"endless calls",
         "n = 0 local function f() return 1 end\nfunction onTick() n = n + 1 while true do f() end end",
         false, 2, "2: max execution time exceeded (1000ms). stopped at line 2"},
    };
    for (const limit_case& c : cases)
    {
        fake_clock clock;
        // Each reading costs 100 us, so 5 ms are gone after about 50 readings and 1000 ms after
        // about 10,000. The loops end quickly in real time and at the same point on every machine.
        clock.step = 100;
        captured_output debug;
        c_microprocessor_script_services services({}, nullptr, &debug, &debug, clock.function());
        script_rig rig(clock.function());
        rig.load(c.script, c.with_services ? &services : nullptr);
        rig.tick();
        // The second tick would raise n to 2 if a stopped script were still called.
        rig.tick();
        EXPECT_EQ(rig.host.status, c.status) << c.name;
        EXPECT_EQ(rig.host.last_error.view(), c.last_error) << c.name;
        // The top-level row never assigns n, so only scripts stopped in onTick can be asked for
        // it.
        if (c.status == 2)
        {
            EXPECT_EQ(rig.global("n"), "1") << c.name << ": onTick is not called again";
        }
    }
}

// A machine so busy that each look at the clock finds 100 us gone: an honest chip of 64 calls a
// tick takes "more than 5 ms" on that clock, and is never stopped (its work is small; the world's
// share of time may give it turns); an endless one is stopped on the same clock with the same
// words.
TEST(MicroprocessorLuaScript, ASlowClockDoesNotStopAnHonestChip)
{
    fake_clock clock;
    clock.step = 100;
    captured_output debug;
    c_microprocessor_script_services services({}, nullptr, &debug, &debug, clock.function());
    script_rig honest(clock.function());
    // 32 reads and 32 writes make the 64 library calls of one tick.
    ASSERT_TRUE(honest.load("n = 0 function onTick() n = n + 1 for i = 1, 32 do "
                            "output.setNumber(i, input.getNumber(i) + i) end end",
                            &services));
    for (int tick = 0; tick < 60; ++tick)
    {
        services.begin_tick();
        // Takes the field directly, because calling the clock function would move the time on by
        // another step.
        const std::uint64_t before = clock.now;
        honest.tick();
        // Only the first tick is measured. Later ones may be postponed, and a postponed call takes
        // little time on this clock.
        if (tick == 0)
            EXPECT_GT(clock.now - before, 5'000u) << "the clock is not slow enough to show anything";
    }
    EXPECT_EQ(honest.host.status, 0) << honest.host.last_error.view();
    // Postponed ticks are allowed, being stopped is not. At least 15 of the 60 ticks, one in four,
    // must still reach the script.
    EXPECT_GE(std::stoi(honest.global("n")), 15);

    script_rig endless(clock.function());
    ASSERT_TRUE(endless.load("function onTick()\n while true do end\nend", &services));
    // Opens a new tick, so that the endless chip is not held back by what the honest one spent in
    // the last.
    services.begin_tick();
    endless.tick();
    EXPECT_EQ(endless.host.status, 2);
    EXPECT_EQ(endless.host.last_error.view(), "max execution time exceeded (5ms). stopped at line 2");
}

// A safe start pauses the chips: a loaded script's onTick is never called, an endless one included.
TEST(MicroprocessorLuaScript, PausedServicesCallNoScript)
{
    microprocessor_script_settings settings;
    settings.paused = true;
    c_microprocessor_script_services services(settings, nullptr);
    for (const char* script :
         {"n = 0 function onTick() n = n + 1 end", "function onTick() while true do end end"})
    {
        script_rig chip;
        // Pausing does not hold back the top level: it runs during load, which is why n reads "0"
        // below and not "nil".
        ASSERT_TRUE(chip.load(script, &services));
        for (int tick = 0; tick < 10; ++tick)
        {
            services.begin_tick();
            chip.tick();
        }
        EXPECT_EQ(chip.host.status, 0) << script << ": " << chip.host.last_error.view();
        // Only the first script defines n; the endless one passes by keeping status 0.
        if (std::string_view(script).starts_with("n = 0"))
            EXPECT_EQ(chip.global("n"), "0");
    }
}

// The script builds its large inputs once at the top level and then repeats a costly library call
// in onTick. Lua's count hook does not fire inside a C function, so loops written in Lua alone
// would not cover such calls.
struct hostile_chip
{
    const char* name;
    const char* script;
};

// Chips of a few hundred bytes whose single library calls are long: each is stopped within the
// world budget plus one call, and a neighbour on the same services keeps ticking.
TEST(MicroprocessorLuaScript, HostileChipsStopWithinTheirLimit)
{
    // The cost lies in the size of the inputs. For the digits row, each of 3800 starting points
    // takes the remaining digits and gives them back one by one while looking for the dot, about
    // 3800 * 3800 / 2 = 7.2 million tries for a single match.
    const hostile_chip chips[] = {
        {"long literal pattern", "s = string.rep('a', 4000) p = string.rep('a', 3998) .. '.b' "
                                 "function onTick() while true do s:match(p) end end"},
        {"long plain needle", "s = string.rep('a', 2 ^ 20) p = string.rep('a', 2 ^ 17) .. 'b' "
                              "function onTick() while true do s:find(p, 1, true) end end"},
        {"digits without a dot",
         "s = string.rep('1', 3800) function onTick() while true do s:match('(%d+)%.(%d+)') end end"},
        {"zero strings sorted", "z = string.rep('\\0', 2 ^ 20) t = {} for i = 1, 32 do t[i] = z end "
                                "function onTick() while true do table.sort(t) end end"},
        {"upper of large strings",
         "s = string.rep('a', 2 ^ 20) function onTick() while true do local u = s:upper() end end"},
        {"front inserts", "t = {} for i = 1, 2 ^ 15 do t[i] = i end "
                          "function onTick() while true do table.insert(t, 1, 0) table.remove(t, 1) end end"},
        {"gsub with a library function",
         "s = string.rep('a', 2 ^ 18) function onTick() while true do s:gsub('.', string.upper) end end"},
        {"long gmatch searches", "s = string.rep('a', 4000) .. ' ' function onTick() while true do for w in "
                                 "s:gmatch('a+b') do end end end"},
        {"large concats", "t = {} for i = 1, 2 ^ 15 do t[i] = 'x' end function onTick() while true do "
                          "table.concat(t) end end"},
    };
    // A budget that lets the chips build their inputs at the top level on a busy machine.
    microprocessor_script_settings settings;
    settings.budget_ms = 200;
    for (const hostile_chip& chip : chips)
    {
        // New services for each chip, so that time spent by one does not count against the next.
        c_microprocessor_script_services services(settings, nullptr);
        script_rig hostile;
        ASSERT_TRUE(hostile.load(chip.script, &services))
            << chip.name << ": " << hostile.host.last_error.view();
        script_rig neighbour;
        ASSERT_TRUE(neighbour.load("n = 0 function onTick() n = n + 1 end", &services));
        const std::uint64_t started = lua_monotonic_us();
        for (int tick = 0; tick < 30; ++tick)
        {
            services.budget().begin_tick();
            hostile.tick();
            neighbour.tick();
        }
        const std::uint64_t elapsed_ms = (lua_monotonic_us() - started) / 1000u;
        EXPECT_EQ(hostile.host.status, 2) << chip.name;
        const std::string error(hostile.host.last_error.view());
        // Either ending will do: a pattern may be refused as too complex before the time runs out.
        EXPECT_TRUE(error.find("max execution time exceeded (200ms)") != std::string::npos ||
                    error.find("pattern too complex") != std::string::npos)
            << chip.name << ": " << error;
        // The budget and one library call, against the minutes each took unwatched.
        EXPECT_LT(elapsed_ms, 2000u) << chip.name;
        // The safety net may postpone the neighbour in the tick the hostile chip spent; it runs on.
        EXPECT_GE(std::stoi(neighbour.global("n")), 10) << chip.name;
    }
}

TEST(MicroprocessorLuaScript, MemoryHogStopsWithItsOwnState)
{
    microprocessor_script_settings settings;
    // Wide enough that the hog runs into its memory cap before the time limit; the error checked
    // below tells the two apart.
    settings.budget_ms = 1000;
    c_microprocessor_script_services services(settings, nullptr);
    script_rig hog;
    hog.load("t = {} function onTick() for i = 1, 1e6 do t[#t + 1] = i end end", &services);
    script_rig other;
    other.load("n = 0 function onTick() n = n + 1 end", &services);
    for (int tick = 0; tick < 10; ++tick)
    {
        services.budget().begin_tick();
        hog.tick();
        other.tick();
    }
    EXPECT_EQ(hog.host.status, 2);
    // Lua raises this error with a fixed message, so no line number stands in front.
    EXPECT_EQ(hog.host.last_error.view(), "not enough memory");
    EXPECT_EQ(other.host.status, 0);
    // The neighbour gets all ten ticks, so the failed allocations of one state cost the other
    // nothing.
    EXPECT_EQ(other.global("n"), "10");
    EXPECT_LE(hog.host.state_bytes(), lua_limits::state_bytes);
}

TEST(MicroprocessorLuaScript, SafetyNetPostponesCalls)
{
    fake_clock clock;
    c_microprocessor_script_services services({}, nullptr, nullptr, nullptr, clock.function());
    script_rig rig;
    rig.load("n = 0 function onTick() n = n + 1 end", &services);
    services.begin_tick();
    rig.tick();
    // Books twice the tick's budget as if other chips had used it, 10 ms with the default of 5.
    // The next call is then postponed and counted as one skip.
    services.budget().add_spent(2 * services.budget().budget_us());
    rig.tick();
    EXPECT_EQ(rig.global("n"), "1");
    EXPECT_EQ(services.budget().net_skips(), 1u);
    // A new tick gives the script its turn back. Being postponed is not an error, so the status
    // stays 0.
    services.begin_tick();
    rig.tick();
    EXPECT_EQ(rig.global("n"), "2");
    EXPECT_EQ(rig.host.status, 0);
}

TEST(MicroprocessorLuaScript, LoadFailsCleanlyWhenThePoolIsFull)
{
    c_microprocessor_script_services services({}, nullptr);
    // Leaves 2048 bytes in the pool, too few for a Lua state, so load returns false and sets
    // status 3.
    ASSERT_TRUE(services.memory_pool().reserve(services.memory_pool().total_cap() - 2048));
    script_rig rig;
    EXPECT_FALSE(rig.load("function onTick() end", &services));
    EXPECT_EQ(rig.host.status, 3);
    // Nothing ties the reservation to an object, so the same amount has to be given back by hand.
    services.memory_pool().release(services.memory_pool().total_cap() - 2048);
}

} // namespace
