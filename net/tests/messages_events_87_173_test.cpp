// Server-to-client event kinds with type ids 87 to 173: body sizes, wire bytes, short reads and
// traffic labels.

#include "net/messages/server_to_client_events.h"
#include "net/tests/message_kind_rows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Rows for this range of kinds only. They are built once and shared by the size test and the label
// test.
const std::vector<message_kind_row<c_server_to_client_event>>& kind_rows()
{
    static const auto rows = message_kind_rows<c_server_to_client_event>(server_to_client_events_87_173{});
    return rows;
}

// The width on the wire is that of T, so callers have to give the exact type: 1.5f adds 4 bytes
// and 0.1 adds 8. The bytes are copied in host order, which matches the stream on a little-endian
// machine.
template <typename T>
void add(bytes& out, T value)
{
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
}

// Four floats, 16 bytes, with w last.
void add_quat(bytes& out, const vx_quat& q)
{
    add(out, q.x);
    add(out, q.y);
    add(out, q.z);
    add(out, q.w);
}

// The bytes of each body with its defaults, counted by hand from each field type: a
// string or list adds its 2-byte count, a byte array its 4-byte length, a transform 40 bytes.
const std::map<std::uint32_t, std::size_t> events_default_body_sizes = {
    {87, 16},  {88, 16},  {89, 0},   {90, 1},   {91, 25},  {92, 6},   {93, 2},   {94, 6},   {95, 8},
    {96, 26},  {97, 4},   {98, 9},   {99, 35},  {100, 21}, {101, 44}, {102, 4},  {103, 34}, {104, 33},
    {105, 44}, {106, 9},  {107, 32}, {108, 24}, {109, 0},  {110, 41}, {111, 29}, {112, 8},  {113, 36},
    {114, 32}, {115, 28}, {116, 8},  {117, 24}, {118, 4},  {119, 2},  {120, 8},  {121, 3},  {122, 14},
    {123, 10}, {124, 10}, {125, 2},  {126, 10}, {127, 48}, {128, 68}, {129, 48}, {130, 14}, {131, 25},
    {132, 20}, {133, 33}, {134, 4},  {135, 1},  {136, 12}, {137, 34}, {138, 4},  {139, 34}, {140, 4},
    {141, 4},  {142, 24}, {143, 40}, {144, 4},  {145, 4},  {146, 6},  {147, 9},  {148, 8},  {149, 8},
    {150, 6},  {151, 4},  {152, 58}, {153, 62}, {154, 8},  {155, 0},  {156, 53}, {157, 4},  {158, 48},
    {159, 36}, {160, 1},  {161, 20}, {162, 18}, {163, 7},  {164, 18}, {165, 24}, {166, 52}, {167, 6},
    {168, 6},  {169, 16}, {170, 4},  {171, 44}, {172, 29}, {173, 4},
};

TEST(Events87To173, EveryKindHasItsDefaultBodySize)
{
    // The type list and the size table are checked against each other from both sides: a kind
    // without a size fails inside the loop, and a size without a kind leaves the final count too
    // low.
    EXPECT_EQ(server_to_client_events_87_173::size, 87u);
    std::size_t checked = 0;
    for (const auto& row : kind_rows())
    {
        const auto event = row.make();
        const auto expected = events_default_body_sizes.find(row.kind_id);
        if (expected == events_default_body_sizes.end())
        {
            // The failure is recorded and the row skipped, because expected is the end iterator
            // here and must not be dereferenced. The remaining kinds are still checked.
            ADD_FAILURE() << row.kind_id;
            continue;
        }
        EXPECT_EQ(row.body(*event).size(), expected->second) << row.kind_id << " " << row.label;
        ++checked;
    }
    EXPECT_EQ(checked, events_default_body_sizes.size());
}

// The class name of a kind, from its type name ("<length><name>" for a class at namespace
// scope).
std::string class_name(const std::type_info& type)
{
    const char* name = type.name();
    // isdigit is undefined for negative values other than EOF, hence the cast to unsigned char.
    // The terminating zero is not a digit, so the loop stops even on a name made of digits alone.
    while (std::isdigit(static_cast<unsigned char>(*name)))
    {
        ++name;
    }
    return name;
}

// Nine kinds have a label other than their class name and eleven have an empty one. Every other
// kind in the range must be labelled with its class name without the prefix.
const std::map<std::uint32_t, std::string> label_exceptions = {
    {121, "give_reward"},
    {131, "update_magall_connect_state"},
    {139, "update_tutorial_popup"},
    {140, "remove_tutorial_popup"},
    {141, "create_tutorial_popup"},
    {148, "extinguish_body_fire"},
    {165, "set_workbench_inv"},
    {168, "sync_deposit"},
    {169, "sync_tree_vel"},
    {108, ""},
    {109, ""},
    {110, ""},
    {111, ""},
    {112, ""},
    {119, ""},
    {122, ""},
    {123, ""},
    {124, ""},
    {125, ""},
    {155, ""},
};

TEST(Events87To173, LabelIsTheClassNameSaveTheExceptionsAndTheEmptyOnes)
{
    const std::string prefix = "c_server_to_client_event_";
    std::size_t exceptions_seen = 0;
    for (const auto& row : kind_rows())
    {
        const std::string label = server_to_client_event_label(row.kind_id);
        const auto exception = label_exceptions.find(row.kind_id);
        if (exception != label_exceptions.end())
        {
            EXPECT_EQ(label, exception->second) << row.kind_id;
            // Counting the matches catches an entry whose id is no longer among the kinds. The
            // loop alone would never look at such an entry.
            ++exceptions_seen;
            continue;
        }
        const std::string name = class_name(*row.type);
        // The name must start with the prefix before it is cut off. A name shorter than the prefix
        // would make substr throw and end the test early.
        if (name.rfind(prefix, 0) != 0)
        {
            ADD_FAILURE() << name;
            continue;
        }
        EXPECT_EQ(label, name.substr(prefix.size())) << row.kind_id;
    }
    EXPECT_EQ(exceptions_seen, label_exceptions.size());
}

TEST(Events87To173, GiveRewardsWritesItsFlagThenTheRewardCount)
{
    c_server_to_client_event_give_rewards event;
    event.flag = true;
    // With no rewards the list is still sent as its 2-byte count of zero after the flag.
    EXPECT_EQ(body_bytes(event), (bytes{0x01, 0x00, 0x00}));

    c_reward_entry reward;
    reward.name = "hull";
    reward.amount = 5;
    reward.type = 1;
    event.rewards.push_back(std::move(reward));
    // The flag, a count of 1 as 01 00, then the name with its length 4 as 04 00. Amount and type
    // follow as 4 bytes each, so the body is 17 bytes long.
    bytes expected{0x01, 0x01, 0x00, 0x04, 0x00, 'h', 'u', 'l', 'l'};
    add(expected, std::uint32_t{5});
    add(expected, std::uint32_t{1});
    EXPECT_EQ(body_bytes(event), expected);
}

TEST(Events87To173, MagnetStateSendsHeldFlagBeforeTheForceIn25Bytes)
{
    c_server_to_client_event_update_magall_state event;
    event.voxel = {1, -2, 3};
    event.vehicle_id = 0x11223344;
    event.body_id = 6;
    event.flag = true;
    // The value is held as 32 raw bits. The test stores a signed integer and must ask for the same
    // type when it reads the value back.
    event.value = vx_x32::of(std::int32_t{-7});

    bytes expected;
    add(expected, std::int32_t{1});
    add(expected, std::int32_t{-2});
    add(expected, std::int32_t{3});
    add(expected, std::uint32_t{0x11223344});
    add(expected, std::uint32_t{6});
    // The flag is at offset 20, after three voxel coordinates and two ids. The value after it
    // therefore starts at offset 21, with no padding to align it.
    expected.push_back(0x01);
    add(expected, std::int32_t{-7});
    // 12 for the voxel, 4 + 4 for the ids, 1 for the flag and 4 for the value.
    ASSERT_EQ(expected.size(), 25u);
    EXPECT_EQ(body_bytes(event), expected);

    c_server_to_client_event_update_magall_state back;
    // Reading the hand-made bytes, not the event's own output, checks the reader independently of
    // the writer.
    read_body(back, expected);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.value.as<std::int32_t>(), -7);
    EXPECT_EQ(back.voxel, event.voxel);
}

TEST(Events87To173, WorkbenchInventoryKeyIsOneLittleEndianWord)
{
    c_server_to_client_event_update_workbench_inventory event;
    // Eight different bytes, so a key sent as two 32-bit halves in the wrong order would show as
    // well as a reversed one.
    event.inventory_key = 0x0102030405060708ull;
    const bytes body = body_bytes(event);
    // The iterator range below takes eight bytes from the start, which is valid only if the body
    // has at least that many.
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(bytes(body.begin(), body.begin() + 8), (bytes{8, 7, 6, 5, 4, 3, 2, 1}));
}

// Event 126 with a mode-2, a mode-3 and a mode-1 element.
struct BodyMotion : testing::Test
{
    // The four components are exact in single precision, and w differs from the identity's 1, so a
    // rotation that was read cannot be taken for a default. The length is not one, so normalising
    // it anywhere on the way would change the bytes.
    const vx_quat turn{0.0f, 0.5f, 0.0f, 0.75f};

    void fill(c_server_to_client_event_set_vehicle_body_motion_state& e)
    {
        e.vehicle_id = 7;
        e.sequence = 9;
        // The mode-2 position uses numbers that a float holds exactly, so it comes back unchanged.
        // The mode-3 element also gets a position, to show that it is not sent.
        e.bodies.push_back({2, turn, {1.5, 2.25, -3.0}});
        e.bodies.push_back({3, turn, {4.0, 5.0, 6.0}});
        e.bodies.push_back({1, turn, {0.1, -0.2, 1e9}});
    }

    // The ten bytes in front of the elements, with the same vehicle id and sequence as fill. The
    // count is a parameter so that a test can claim more or fewer elements than it appends.
    bytes header(std::uint16_t count)
    {
        bytes out;
        add(out, std::uint32_t{7});
        add(out, std::uint32_t{9});
        add(out, count);
        return out;
    }
};

TEST_F(BodyMotion, EachModeWritesItsOwnFields)
{
    c_server_to_client_event_set_vehicle_body_motion_state e;
    fill(e);
    bytes expected = header(3);
    // Mode 2: kind, rotation, three f32.
    expected.push_back(2);
    add_quat(expected, turn);
    add(expected, 1.5f);
    add(expected, 2.25f);
    add(expected, -3.0f);
    // Mode 3: the kind byte alone.
    expected.push_back(3);
    // Mode 1: kind, rotation, three f64.
    expected.push_back(1);
    add_quat(expected, turn);
    add(expected, 0.1);
    add(expected, -0.2);
    add(expected, 1e9);
    // The header is 10 bytes and the elements are 29, 1 and 41, together 81. An element's size
    // depends on its mode, so a reader that misjudged one mode would lose its place in the list.
    ASSERT_EQ(expected.size(), 10u + (1 + 16 + 12) + 1 + (1 + 16 + 24));
    EXPECT_EQ(body_bytes(e), expected);

    c_server_to_client_event_set_vehicle_body_motion_state back;
    read_body(back, expected);
    ASSERT_EQ(back.bodies.size(), 3u);
    EXPECT_EQ(back.bodies.at(0).position, vx_vec3d(1.5, 2.25, -3.0));
    EXPECT_EQ(back.bodies.at(0).rotation.y, 0.5f);
    EXPECT_EQ(back.bodies.at(1).kind, 3);
    // This element was filled with 4, 5, 6. Its single byte carries no position, so the reader's
    // default comes back.
    EXPECT_EQ(back.bodies.at(1).position, vx_vec3d());
    EXPECT_EQ(back.bodies.at(2).position, vx_vec3d(0.1, -0.2, 1e9));
}

TEST_F(BodyMotion, NarrowPositionComesBackRoundedToSinglePrecision)
{
    c_server_to_client_event_set_vehicle_body_motion_state e;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and it rounds to 16777216.
    // Likewise 0.1 comes back as the double value of 0.1f, which is not equal to 0.1.
    e.bodies.push_back({2, turn, {0.1, 1e-3, 16777217.0}});
    e.bodies.push_back({2, turn, {1e300, -1e300, 0.0}});
    c_server_to_client_event_set_vehicle_body_motion_state back;
    read_body(back, body_bytes(e));
    ASSERT_EQ(back.bodies.size(), 2u);
    EXPECT_EQ(back.bodies.at(0).position, vx_vec3d(double(0.1f), double(1e-3f), 16777216.0));
    // Beyond the f32 range: an infinity of the same sign.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(back.bodies.at(1).position, vx_vec3d(inf, -inf, 0.0));
}

// The block has 8 of the 12 bytes of a narrow position. The result is the origin and not (1, 2,
// 0), so the position is taken whole or not at all, while the rotation read before it is kept.
TEST_F(BodyMotion, NarrowPositionCutShortIsTheOrigin)
{
    bytes block = header(1);
    block.push_back(2);
    add_quat(block, turn);
    add(block, 1.0f);
    add(block, 2.0f);
    c_server_to_client_event_set_vehicle_body_motion_state back;
    read_body(back, block);
    // The element itself stays in the list although its last field was cut off.
    ASSERT_EQ(back.bodies.size(), 1u);
    EXPECT_EQ(back.bodies.at(0).rotation.w, 0.75f);
    EXPECT_EQ(back.bodies.at(0).position, vx_vec3d());
}

TEST_F(BodyMotion, ListHoldsOnlyTheElementsTheInputCarries)
{
    struct count_case
    {
        std::uint16_t count;
        std::size_t elements_on_wire;
        std::size_t expected;
    };
    // Each element on the wire is a mode-3 byte; the list rule reads none for 0 or above 32768.
    const count_case cases[] = {
        {0, 2, 0}, {40000, 8, 0}, {32769, 3, 0}, {2, 2, 2}, {5, 2, 2}, {32768, 3, 3},
    };
    for (const count_case& c : cases)
    {
        bytes block = header(c.count);
        block.insert(block.end(), c.elements_on_wire, 3);
        c_server_to_client_event_set_vehicle_body_motion_state back;
        // The list starts with a mode-1 element so that reading has something to replace. If
        // reading appended, the size would be one too high and the check on kind would meet a 1.
        back.bodies.push_back({1, turn, {1.0, 1.0, 1.0}});
        read_body(back, block);
        EXPECT_EQ(back.bodies.size(), c.expected) << c.count;
        for (const c_body_motion_state& state : back.bodies)
        {
            EXPECT_EQ(state.kind, 3) << c.count;
        }
    }
}

TEST(Events87To173, ShortReadKeepsIdentityRotationsAndTransform)
{
    // Two 32-bit words, 1 and 2. They cover the leading ids of these events and leave too little
    // input for a rotation.
    const bytes ids{1, 0, 0, 0, 2, 0, 0, 0};
    c_server_to_client_event_set_dynamic_motion_state dynamic;
    read_body(dynamic, ids);
    EXPECT_EQ(dynamic.rotation.w, 1.0f);
    c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle grounded;
    read_body(grounded, ids);
    EXPECT_EQ(grounded.rotation.w, 1.0f);
    c_server_to_client_event_set_wildlife_motion_state wildlife;
    read_body(wildlife, ids);
    EXPECT_EQ(wildlife.rotation.w, 1.0f);
    // The second word was read, so the short input was used up to where it ended and the event was
    // not dropped as a whole.
    EXPECT_EQ(wildlife.sequence, 2u);

    c_server_to_client_event_update_drill_rod_constraints rod;
    read_body(rod, ids);
    EXPECT_EQ(rod.object_id, 1u);
    // The diagonal must still be one and the first translation element zero: a cut transform stays
    // an identity, which an all-zero matrix would not be.
    EXPECT_EQ(rod.transform.m[0], 1.0);
    EXPECT_EQ(rod.transform.m[5], 1.0);
    EXPECT_EQ(rod.transform.m[10], 1.0);
    EXPECT_EQ(rod.transform.m[15], 1.0);
    EXPECT_EQ(rod.transform.m[12], 0.0);
}

TEST(Events87To173, SwitchRunsReadTrueOnlyForOne)
{
    bytes block(33, 1);
    // 2 is not zero, so a plain conversion to bool would give true. The switch must read false,
    // and its neighbours must not be affected.
    block[4] = 2;
    c_server_to_client_event_sync_creative_menu_settings settings;
    read_body(settings, block);
    // The first and last of the 33 bytes are checked, to show that the run starts and ends where
    // it should.
    EXPECT_TRUE(settings.settings[0]);
    EXPECT_FALSE(settings.settings[4]);
    EXPECT_TRUE(settings.settings[32]);
}

} // namespace
