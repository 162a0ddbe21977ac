// Rogue waves and whirlpools: the life of a record, the start and cancel rules, the drift, the
// saved and sent forms and the checks on records from outside.

#include "engine/serialise/vx_archive.h"
#include "net/messages/server_to_client_events.h"
#include "world/environment/c_scene_ocean.h"
#include "world/environment/ocean_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Takes ocean_event records through their life and checks every form they travel in. A record
// begins with start_event, and ocean_event_tick then moves it from rising to holding to fading,
// while can_start_event and cancel_event decide what may interrupt it. The later tests pass
// records through the outside check, the XML and binary archives and the network message, and
// compare what comes back. Each test builds its own records, so order doesn't matter. The states
// are cast to integers here because the record stores its state as a plain number.
constexpr auto rising = static_cast<std::int32_t>(e_ocean_event_state::rising);
constexpr auto holding = static_cast<std::int32_t>(e_ocean_event_state::holding);
constexpr auto fading = static_cast<std::int32_t>(e_ocean_event_state::fading);

ocean_event started(e_ocean_event_type type, float scale)
{
    ocean_event event;
    // Starts at magnitude 0 with base time 7, so a test sees the whole rise from nothing.
    start_event(event, {100.0f, -20.0f}, type, scale, 0.0f, 7);
    return event;
}

// Ticks until the state changes (at most `limit`), giving the ticks taken.
std::uint32_t ticks_in_state(ocean_event& event, float floor_height, std::uint32_t limit = 40000)
{
    // The state is remembered once, so the count includes the tick that changed it. If the state
    // never changes, the loop ends at the limit and the caller's comparison fails instead of the
    // test hanging.
    const std::int32_t state = event.state;
    std::uint32_t ticks = 0;
    while (event.state == state && ticks < limit)
    {
        ocean_event_tick(event, ticks, floor_height);
        ++ticks;
    }
    return ticks;
}

std::string text_of(const vx_array<std::uint8_t>& bytes)
{
    // The length is passed along because the bytes need not end in a zero.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(OceanEvent, LifeOfAnEvent)
{
    struct life_case
    {
        const char* what;
        e_ocean_event_type type;
        float floor_height;
        std::uint32_t rising_ticks;
        // In the whirlpool rows this is -0.009 times the floor height: -50 gives 0.45, and 20,
        // which is above the water, gives -0.18. The rogue wave reaches its full scale over the
        // same floor.
        float held_magnitude;
    };
    const life_case cases[] = {
        {"rogue wave of scale 1", e_ocean_event_type::rogue_wave, -50.0f, 1800, 1.0f},
        {"whirlpool over 50 m of water stops at 0.45", e_ocean_event_type::whirlpool, -50.0f, 809, 0.45f},
        // A cap of 0 or less: the whirlpool never acts but still holds for its lifetime.
        {"whirlpool over a floor at 0", e_ocean_event_type::whirlpool, 0.0f, 1, 0.0f},
        {"whirlpool over land", e_ocean_event_type::whirlpool, 20.0f, 1, -0.18f},
    };
    for (const life_case& c : cases)
    {
        ocean_event event = started(c.type, 1.0f);
        // A rise gains about 1/1800 a tick, so 0.45 takes about 810. One tick of slack covers
        // float rounding, which can bring the limit a tick early or late.
        EXPECT_NEAR(static_cast<double>(ticks_in_state(event, c.floor_height)), c.rising_ticks, 1.0)
            << c.what;
        EXPECT_EQ(event.state, holding) << c.what;
        EXPECT_NEAR(event.magnitude, c.held_magnitude, 1e-4f) << c.what;
        // 18000 ticks down to 0, one more to turn to fading.
        EXPECT_EQ(ticks_in_state(event, c.floor_height), ocean_event_lifetime + 1) << c.what;
        EXPECT_EQ(event.state, fading) << c.what;
        std::uint32_t fade = 0;
        // Fading is the last state, so ticks_in_state could not see its end; this loop watches the
        // magnitude instead. The limit of 4000 is over twice the longest fade expected here.
        while (event.magnitude > 0.0f && fade < 4000)
        {
            ocean_event_tick(event, fade, c.floor_height);
            ++fade;
        }
        // A held 0.45 fades in about 810 ticks. A held -0.18 never enters the loop, so 0 is
        // expected, and the extra tick below is what brings it to 0.
        EXPECT_NEAR(static_cast<double>(fade), std::max(0.0f, c.held_magnitude) * 1800.0, 2.0) << c.what;
        // Over: it rests, fading with M 0, and a new one may start.
        ocean_event_tick(event, 0, c.floor_height);
        EXPECT_EQ(event.magnitude, 0.0f) << c.what;
        EXPECT_TRUE(can_start_event(event, 0.01f)) << c.what;
    }
}

TEST(OceanEvent, AWhirlpoolDriftsFiveCentimetresATickAlongTheTurningTime)
{
    ocean_event event = started(e_ocean_event_type::whirlpool, 1.0f);
    // A copy, because the tick moves the origin in place.
    const vx_vec2 before = event.origin;
    ocean_event_tick(event, 0, -200.0f);
    EXPECT_NEAR(event.origin.x - before.x, 0.0f, 1e-5f);
    EXPECT_NEAR(event.origin.y - before.y, 0.05f, 1e-5f);
    // At T = pi / 2 / 0.0005 the drift points along -x.
    const vx_vec2 mid = event.origin;
    // 3142 * 0.0005 = 1.571, a hair over a quarter turn, so the step is (-0.05, 0) only to within
    // the tolerance.
    ocean_event_tick(event, 3142, -200.0f);
    EXPECT_NEAR(event.origin.x - mid.x, -0.05f, 1e-4f);
    EXPECT_NEAR(event.origin.y - mid.y, 0.0f, 1e-4f);
    // A rogue wave stays where it started.
    ocean_event wave = started(e_ocean_event_type::rogue_wave, 1.0f);
    ocean_event_tick(wave, 5, -200.0f);
    EXPECT_EQ(wave.origin.x, 100.0f);
    EXPECT_EQ(wave.origin.y, -20.0f);
}

TEST(OceanEvent, StartAndCancelRules)
{
    struct rule_case
    {
        const char* what;
        float magnitude;
        float scale;
        std::int32_t state;
        float requested;
        // As the rows show, a request has to be strictly above the running scale, unless the
        // record is fading with magnitude 0, when even 0.1 is enough against a scale of 1. A
        // cancel takes effect only with a magnitude above 0 and a state other than fading.
        bool can_start;
        bool cancels;
    };
    const rule_case cases[] = {
        {"nothing runs", 0.0f, 1.0f, fading, 0.1f, true, false},
        {"a stronger request over a running wave", 0.3f, 0.5f, rising, 0.6f, true, true},
        {"an equal request", 0.3f, 0.5f, rising, 0.5f, false, true},
        {"a weaker request", 0.3f, 0.5f, holding, 0.2f, false, true},
        // The request is compared before its clamp: 3 restarts a wave of scale 1.
        {"an unclamped request over scale 1", 0.9f, 1.0f, holding, 3.0f, true, true},
        {"a fading wave still runs", 0.2f, 0.5f, fading, 0.4f, false, false},
        {"a start that has not risen yet", 0.0f, 0.5f, rising, 0.4f, false, false},
    };
    for (const rule_case& c : cases)
    {
        ocean_event event;
        event.magnitude = c.magnitude;
        event.scale = c.scale;
        event.state = c.state;
        // Not zero, so that a cancel clearing the lifetime can be told from one that leaves it
        // alone.
        event.lifetime = 500;
        // Asked before the cancel below, which changes the state this answer depends on.
        EXPECT_EQ(can_start_event(event, c.requested), c.can_start) << c.what;
        const ocean_event before = event;
        EXPECT_EQ(cancel_event(event), c.cancels) << c.what;
        if (c.cancels)
        {
            EXPECT_EQ(event.state, fading) << c.what;
            EXPECT_EQ(event.lifetime, 0u) << c.what;
            // A cancelled wave keeps its height and fades down from there instead of vanishing:
            // from 0.3 that is about 540 ticks.
            EXPECT_EQ(event.magnitude, c.magnitude) << c.what;
        }
        else
        {
            EXPECT_EQ(event, before) << c.what;
        }
    }
}

TEST(OceanEvent, RecordsFromOutsideAreCheckedAndClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct check_case
    {
        const char* what;
        ocean_event event;
        bool usable;
        float magnitude;
        float scale;
    };
    // Builds a usable record and then applies one change, so a refused row has a single cause.
    const auto with = [](auto change)
    {
        ocean_event e;
        e.magnitude = 0.5f;
        e.scale = 0.5f;
        e.lifetime = 100;
        e.state = rising;
        change(e);
        return e;
    };
    // Finite magnitudes and scales are pulled into 0 to 1, while infinite or not-a-number values
    // refuse the whole record. So do a lifetime one past the limit, a state outside 0 to 2 and a
    // type of 2. The last two numbers of a refused row are not looked at.
    const check_case cases[] = {
        {"usable", with([](ocean_event&) {}), true, 0.5f, 0.5f},
        {"magnitude and scale clamped", with([](ocean_event& e) { e.magnitude = 4.0f, e.scale = -2.0f; }),
         true, 1.0f, 0.0f},
        {"magnitude not a number", with([&](ocean_event& e) { e.magnitude = nan; }), false, 0, 0},
        {"scale infinite", with([&](ocean_event& e) { e.scale = inf; }), false, 0, 0},
        {"origin infinite", with([&](ocean_event& e) { e.origin.y = -inf; }), false, 0, 0},
        {"lifetime above 18000", with([](ocean_event& e) { e.lifetime = 18001; }), false, 0, 0},
        {"state 3", with([](ocean_event& e) { e.state = 3; }), false, 0, 0},
        {"state -1", with([](ocean_event& e) { e.state = -1; }), false, 0, 0},
        {"type 2", with([](ocean_event& e) { e.type = 2; }), false, 0, 0},
    };
    for (const check_case& c : cases)
    {
        // Starts null, so the check on a refused record proves that the call itself filled in a
        // reason.
        const char* reason = nullptr;
        const std::optional<ocean_event> checked = ocean_event_checked(c.event, &reason);
        ASSERT_EQ(checked.has_value(), c.usable) << c.what;
        if (checked)
        {
            EXPECT_EQ(checked->magnitude, c.magnitude) << c.what;
            EXPECT_EQ(checked->scale, c.scale) << c.what;
        }
        else
        {
            EXPECT_NE(reason, nullptr) << c.what;
        }
    }
}

TEST(OceanEvent, XmlLeavesDefaultsOutAndReadsThemBack)
{
    // A record still at its defaults, with time 0: not even the "ocean" element may appear in the
    // output.
    ocean_event event;
    std::uint32_t time = 0;
    {
        vx_archive writer(e_archive_mode::xml, true);
        writer.serialise_child(writer.root(), "ocean",
                               [&](vx_xml_node* node) { ocean_event_serialise(writer, node, event, time); });
        vx_array<std::uint8_t> output;
        ASSERT_TRUE(writer.copy_output(output));
        EXPECT_EQ(text_of(output).find("ocean"), std::string::npos) << text_of(output);
    }
    start_event(event, {12.5f, -3.0f}, e_ocean_event_type::whirlpool, 0.75f, 0.25f, 4000);
    // Differs from the base time of 4000, so the two can't be swapped unnoticed.
    time = 4900;
    vx_array<std::uint8_t> output;
    {
        vx_archive writer(e_archive_mode::xml, true);
        writer.serialise_child(writer.root(), "ocean",
                               [&](vx_xml_node* node) { ocean_event_serialise(writer, node, event, time); });
        ASSERT_TRUE(writer.copy_output(output));
    }
    const std::string text = text_of(output);
    // Values are matched with their closing quote, so a longer number such as 0.255 would not pass
    // for 0.25.
    for (const char* key : {"tsunami_origin", "tsunami_magnitude=\"0.25\"", "tsunami_scale=\"0.75\"",
                            "tsunami_lifetime=\"18000\"", "tsunami_base_time=\"4000\"", "tsunami_type=\"1\"",
                            "ocean_time=\"4900\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    // Rising is state 0, not the default 2; the offset is at its default.
    EXPECT_NE(text.find("tsunami_state=\"0\""), std::string::npos) << text;
    EXPECT_EQ(text.find("tsunami_offset"), std::string::npos) << text;

    // Left at its defaults, which is how the offset missing from the text still comes back equal.
    ocean_event read;
    std::uint32_t read_time = 0;
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(output));
    reader.serialise_child(reader.root(), "ocean",
                           [&](vx_xml_node* node) { ocean_event_serialise(reader, node, read, read_time); });
    EXPECT_EQ(read, event);
    EXPECT_EQ(read_time, 4900u);
}

TEST(OceanEvent, BinaryIsFortyBytesAndAShortReadLeavesTheTypeZero)
{
    ocean_event event;
    start_event(event, {1.0f, 2.0f}, e_ocean_event_type::whirlpool, 0.5f, 0.125f, 77);
    std::uint32_t time = 99;
    vx_archive writer(e_archive_mode::binary, true);
    ocean_event_serialise(writer, writer.root(), event, time);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(writer.copy_output(bytes));
    // The last twelve bytes are the base time, the type and the ocean time, four bytes each, and
    // the short reads below cut them off from the end.
    ASSERT_EQ(bytes.size(), 40u);

    struct read_case
    {
        std::uint32_t size;
        std::int32_t type;
        std::uint32_t time;
        std::uint32_t base_time;
    };
    // The record read over one that holds type 1 and time 5.
    for (const read_case& c :
         {read_case{40, 1, 99, 77}, read_case{36, 1, 5, 77}, read_case{32, 0, 5, 77}, read_case{28, 0, 5, 0}})
    {
        ocean_event read;
        // Type and time start at values the full record doesn't both share, so a field left alone
        // can be told from one reset to 0.
        read.type = 1;
        std::uint32_t read_time = 5;
        vx_archive reader(e_archive_mode::binary, false);
        ASSERT_TRUE(reader.load_input(std::span<const std::uint8_t>(bytes.data(), c.size)));
        ocean_event_serialise(reader, reader.root(), read, read_time);
        EXPECT_EQ(read.type, c.type) << c.size;
        EXPECT_EQ(read_time, c.time) << c.size;
        EXPECT_EQ(read.base_time, c.base_time) << c.size;
        EXPECT_EQ(read.origin.y, 2.0f) << c.size;
    }
}

TEST(OceanEvent, Event107CarriesTheRecordAndKeepsTheOffset)
{
    ocean_event event;
    start_event(event, {-5.5f, 8.0f}, e_ocean_event_type::whirlpool, 0.6f, 0.1f, 4242);
    // The sender's offset of 3 and the receiver's 9 differ on purpose: the message must not carry
    // the first over the second.
    event.offset = 3.0f;
    c_server_to_client_event_spawn_rogue_wave message;
    ocean_event_to_message(event, message);
    ocean_event other;
    other.offset = 9.0f;
    // The receiver's own record goes in as the first argument and supplies the offset; everything
    // else must equal what was sent, exactly.
    const ocean_event received = ocean_event_from_message(other, message);
    ocean_event expected = event;
    expected.offset = 9.0f;
    EXPECT_EQ(received, expected);
}

} // namespace
