// Server-to-client event kinds 1 to 86: body sizes, byte orders, short reads and labels.

#include "net/messages/server_to_client_events.h"
#include "net/tests/message_kind_rows.h"

#include "net/tests/byte_block_builder.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Writes one body with no type id or count in front. The event is taken by non-const reference
// because serialise is the same routine that fills it when the stream reads.
bytes write_event(c_server_to_client_event& event)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    event.serialise(stream);
    EXPECT_FALSE(stream.overrun());
    return out;
}

// The kind read from the body bytes.
template <typename Kind>
vx_owned_ptr<Kind> read_event(const bytes& body)
{
    // The event starts with its constructor's defaults and the stream then overwrites what the
    // body holds. The short-read tests depend on this: a field the body does not reach still shows
    // its default.
    auto event = vx_make_owned<Kind>();
    vx_binary_stream stream(body);
    event->serialise(stream);
    return event;
}

void add_u16(bytes& out, std::uint16_t value)
{
    // Low byte first: 0x0102 goes out as 02 01. The cast drops the high byte, which the next line
    // adds.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void add_zeros(bytes& out, std::size_t count)
{
    out.insert(out.end(), count, 0);
}

// Body sizes of the default events: empty strings take 2 bytes, empty byte arrays 4, empty lists
// 2; a slot 22, a transform 40, an input block 65.
const std::map<std::uint32_t, std::size_t> default_body_sizes = {
    {1, 4},   {2, 35},  {3, 7},   {4, 2},   {5, 30},  {6, 10},  {7, 67},  {8, 28},  {9, 0},   {10, 1},
    {11, 34}, {12, 10}, {13, 10}, {14, 10}, {15, 30}, {16, 18}, {17, 25}, {18, 26}, {19, 6},  {20, 7},
    {21, 21}, {22, 3},  {23, 50}, {24, 36}, {25, 30}, {26, 30}, {27, 30}, {28, 26}, {29, 26}, {30, 48},
    {31, 3},  {32, 49}, {33, 49}, {34, 49}, {35, 2},  {36, 31}, {37, 8},  {38, 42}, {39, 19}, {40, 10},
    {41, 81}, {42, 4},  {43, 8},  {44, 8},  {45, 8},  {46, 32}, {47, 16}, {48, 53}, {49, 32}, {50, 45},
    {51, 48}, {52, 46}, {53, 4},  {54, 44}, {55, 80}, {56, 4},  {57, 60}, {58, 4},  {59, 4},  {60, 22},
    {61, 10}, {62, 24}, {63, 4},  {64, 2},  {65, 11}, {66, 9},  {67, 8},  {68, 12}, {69, 4},  {70, 8},
    {71, 8},  {72, 2},  {73, 4},  {74, 8},  {75, 8},  {76, 4},  {77, 8},  {78, 5},  {79, 5},  {80, 4},
    {81, 9},  {82, 27}, {83, 29}, {84, 8},  {85, 12}, {86, 1},
};

TEST(Events1To86, DefaultBodiesHaveTheirWireSizes)
{
    // Going by id rather than by the type list means a kind that cannot be made from its id fails
    // here, even if its class exists.
    for (std::uint32_t id = 1; id <= 86; ++id)
    {
        const auto size = default_body_sizes.find(id);
        // This has to stop the test, since size is dereferenced below and must not be the end
        // iterator.
        ASSERT_NE(size, default_body_sizes.end()) << id;
        // The empty input leaves each field at its default, which is the state the table's sizes
        // are for.
        vx_binary_stream empty(std::span<const std::uint8_t>{});
        vx_owned_ptr<c_server_to_client_event> event = make_server_to_client_event(id, empty);
        ASSERT_TRUE(event) << id;
        EXPECT_EQ(write_event(*event).size(), size->second) << id;
    }
    EXPECT_EQ(server_to_client_events_1_86::size, 86u);
}

// List elements at their defaults: island 20 bytes; map island 23 (empty name and lists); full map
// label 34 and map data label 30 (empty text); marker 33; revealed tile 8.
TEST(Events1To86, ListElementsHaveTheirWireSizes)
{
    c_server_to_client_event_initialise_island_positions islands;
    islands.islands.push_back({});
    // The first 2 is the list's element count, which is written whether or not the list has
    // elements. The 20 is the one default island.
    EXPECT_EQ(write_event(islands).size(), 2u + 20u);

    c_server_to_client_event_set_map_label labels;
    labels.labels.push_back({});
    EXPECT_EQ(write_event(labels).size(), 2u + 34u);

    c_server_to_client_event_initialise_map_data map;
    map.islands.push_back({});
    // One island and no revealed tiles: 2 for the island count, 23 for the island and 2 for the
    // count of the empty tile list, 27 in all.
    EXPECT_EQ(write_event(map).size(), 2u + 23u + 2u);

    // The reference stays good because no further island is pushed while it is in use. Pushing one
    // could move the elements.
    c_map_island_entry& island = map.islands.at(0);
    island.points_a.push_back({});
    island.points_b.push_back({});
    island.labels.push_back({});
    island.markers.push_back({});
    map.revealed_tiles.push_back({});
    // The counts of the four inner lists are already part of the 23, so each new element adds just
    // its own size: 24 + 24 + 30 + 33 on top of 23 makes 134. With the two outer counts and one
    // tile of 8 the body is 146 bytes.
    EXPECT_EQ(write_event(map).size(), 2u + (23u + 24u + 24u + 30u + 33u) + 2u + 8u);
}

TEST(Events1To86, AnimationStateSendsStateBFirst)
{
    c_server_to_client_event_set_animation_state event;
    // Each 16-bit value has two different bytes and differs from the others, so a swapped field
    // and a swapped byte order both show in the result.
    event.peer_id = 0x0102;
    event.state_a = 0x0304;
    event.state_b = 0x0506;
    event.flag_a = true;
    event.flag_c = true;
    // The peer id 0x0102 gives 02 01, then state_b gives 06 05 before state_a gives 04 03. The
    // four flags follow with the first and third set.
    EXPECT_EQ(write_event(event), (bytes{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 1, 0, 1, 0}));
}

TEST(Events1To86, HandleFlagsGoSecondThirdFirst)
{
    c_server_to_client_event_attach_to_handle event;
    // Setting one flag out of three shows its place: a 1 in another position would mean the flags
    // are sent in a different order.
    event.flag_1 = true;
    bytes expected;
    // The 22 bytes before the flags are fields left at zero, so the expected body needs no more
    // than their total size.
    add_zeros(expected, 2 + 4 + 4 + 12);
    expected.insert(expected.end(), {0, 0, 1});
    EXPECT_EQ(write_event(event), expected);

    // And back: the first flag byte is the second flag.
    bytes body;
    // The write above places flag_1 last. Reading a 1 from the first flag byte is needed as well,
    // to show that the reader uses the same order for the other two.
    add_zeros(body, 2 + 4 + 4 + 12);
    body.insert(body.end(), {1, 0, 0});
    auto back = read_event<c_server_to_client_event_attach_to_handle>(body);
    EXPECT_TRUE(back->flag_2);
    EXPECT_FALSE(back->flag_3);
    EXPECT_FALSE(back->flag_1);
}

TEST(Events1To86, SeatSendsVehicleBeforePeer)
{
    c_server_to_client_event_attach_character_to_seat event;
    event.vehicle_id = 0x0A0B0C0D;
    event.peer_id = 0x0102;
    event.body_index = 3;
    // Every field gets a value of its own, so exchanging any two of them changes the bytes.
    event.value_a = vx_x32{4};
    event.position = {vx_x32{5}, vx_x32::of(-1.0f), vx_x32{7}};
    bytes expected{0x0D, 0x0C, 0x0B, 0x0A, 0x02, 0x01};
    add_u32(expected, 3);
    add_u32(expected, 4);
    add_u32(expected, 5);
    // 0xBF800000 is the bit pattern of -1.0f. It shows that the middle component is sent as the
    // bits it carries, beside neighbours set from plain integers.
    add_u32(expected, 0xBF800000);
    add_u32(expected, 7);
    EXPECT_EQ(write_event(event), expected);
}

// Bodies cut short keep the non-zero defaults of the fields that did not fit.
struct short_read_case
{
    const char* name;
    std::function<void()> check;
};

template <typename Kind>
vx_owned_ptr<Kind> read_cut(std::size_t length)
{
    // With 0x11 in every byte, a 32-bit field that was read is 0x11111111. That is neither zero
    // nor one of the defaults checked below, so a field that was read can be told from one that
    // kept its default.
    return read_event<Kind>(bytes(length, 0x11));
}

// Exact comparison is right here, because these are defaults that were never calculated.
bool is_identity(const vx_quat& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

bool is_white_and_empty(const c_inventory_slot& slot)
{
    // Comparing with a default slot is not enough by itself: if the default colour changed, both
    // sides would change together. The four channel checks tie it to 255.
    return slot == c_inventory_slot{} && slot.color.r == 255 && slot.color.g == 255 && slot.color.b == 255 &&
           slot.color.a == 255;
}

TEST(Events1To86, ShortReadsKeepNonZeroDefaults)
{
    // The number at the start of each name is the event's type id, and the trace in the loop below
    // prints it when a check fails.
    const short_read_case cases[] = {
        {"8 without its rotation",
         []
         {
             // The position takes three 4-byte values, so 12 bytes end exactly where the rotation
             // starts.
             auto event = read_cut<c_server_to_client_event_set_camera_position>(12);
             EXPECT_EQ(event->position[2].bits, 0x11111111u);
             EXPECT_TRUE(is_identity(event->rotation));
         }},
        {"8 with part of its rotation",
         [] {
             // One byte short of the 16 a rotation takes. It must stay the identity as a whole,
             // not take the three components that did arrive.
             EXPECT_TRUE(
                 is_identity(read_cut<c_server_to_client_event_set_camera_position>(12 + 15)->rotation));
         }},
        {"52 without its rotation",
         []
         {
             // The id takes 4 bytes and the position 24, so the cut falls just before the
             // rotation. The fields after it find no input either, which is why kind is still 0
             // and not made of 0x11 bytes.
             auto event = read_cut<c_server_to_client_event_add_map_vehicle>(4 + 24);
             EXPECT_EQ(event->vehicle_id, 0x11111111u);
             EXPECT_TRUE(is_identity(event->rotation));
             EXPECT_EQ(event->kind, 0u);
         }},
        {"54 without its rotation",
         [] {
             EXPECT_TRUE(
                 is_identity(read_cut<c_server_to_client_event_update_map_vehicle>(4 + 24)->rotation));
         }},
        {"41 empty",
         [] { EXPECT_EQ(read_cut<c_server_to_client_event_add_vehicle>(0)->transform, vx_mat4d{}); }},
        {"41 with only a translation",
         []
         {
             // The translation leads the 40 bytes of a transform, so these 24 bytes fill it and
             // leave nothing for the rest. The doubles are copied in the host's byte order, which
             // has to be little-endian to match the stream.
             bytes body;
             const double position[3] = {1.5, -2.0, 8.0};
             const auto* raw = reinterpret_cast<const std::uint8_t*>(position);
             body.insert(body.end(), raw, raw + sizeof(position));
             auto event = read_event<c_server_to_client_event_add_vehicle>(body);
             // A default matrix with its translation in elements 12 to 14: what was read is kept,
             // and the remaining elements stay at their defaults.
             vx_mat4d expected;
             expected.m[12] = 1.5;
             expected.m[13] = -2.0;
             expected.m[14] = 8.0;
             EXPECT_EQ(event->transform, expected);
         }},
        {"30 before its slot",
         []
         {
             // Two bytes and four bytes reach through slot_index and stop before the slot. The
             // zero vehicle_id shows that no filler byte found its way into a later field.
             auto event = read_cut<c_server_to_client_event_use_vehicle_inventory>(2 + 4);
             EXPECT_EQ(event->slot_index, 0x11111111u);
             EXPECT_TRUE(is_white_and_empty(event->slot));
             EXPECT_EQ(event->vehicle_id, 0u);
         }},
        {"32 to 34 and 36 and 38 empty",
         []
         {
             EXPECT_TRUE(is_white_and_empty(read_cut<c_server_to_client_event_use_rope_hook>(0)->slot));
             EXPECT_TRUE(is_white_and_empty(read_cut<c_server_to_client_event_reload_ammo_belt>(0)->slot));
             EXPECT_TRUE(is_white_and_empty(read_cut<c_server_to_client_event_load_coal>(0)->slot));
             EXPECT_TRUE(is_white_and_empty(read_cut<c_server_to_client_event_set_inventory_item>(0)->slot));
             EXPECT_TRUE(
                 is_white_and_empty(read_cut<c_server_to_client_event_on_use_inventory_equipment>(0)->slot));
         }},
        {"55 before its last fields",
         []
         {
             // With no input at all both non-zero defaults must survive. The second half then
             // moves the cut to just before value_g.
             auto event = read_cut<c_server_to_client_event_add_map_object>(0);
             EXPECT_EQ(event->value_e, 1.0f);
             EXPECT_EQ(event->value_g, -1);
             // Everything up to value_f, with empty texts.
             bytes body;
             // These eight sizes add up to 68. The two values below bring the body to 76 bytes,
             // which is 4 short of the 80 in the size table, and those 4 are value_g.
             add_zeros(body, 4 + 4 + 24 + 24 + 4 + 4 + 2 + 2);
             add_u32(body, 0x40000000); // 2.0f
             add_u32(body, 9);
             event = read_event<c_server_to_client_event_add_map_object>(body);
             EXPECT_EQ(event->value_e, 2.0f);
             EXPECT_EQ(event->value_f, 9u);
             EXPECT_EQ(event->value_g, -1);
         }},
        {"57 before its last fields",
         []
         {
             auto event = read_cut<c_server_to_client_event_add_map_line>(48);
             EXPECT_EQ(event->value_a, 1.0f);
             EXPECT_EQ(event->value_c, -1);
             // The full body is 60 bytes: 48, then value_a, value_b and value_c at 4 each.
             // Stopping at 56 fills the first two and leaves value_c at -1.
             event = read_cut<c_server_to_client_event_add_map_line>(48 + 4 + 4);
             // The filler bits make a very small float, so it is enough to check that value_a is
             // no longer its default.
             EXPECT_NE(event->value_a, 1.0f);
             EXPECT_EQ(event->value_b.bits, 0x11111111u);
             EXPECT_EQ(event->value_c, -1);
         }},
    };
    for (const short_read_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(Events1To86, MapIslandWithNoLabelsGoesOnWithItsMarkers)
{
    // The body is put together by hand instead of with write_event, so a mistake shared by reading
    // and writing cannot hide.
    bytes body;
    add_u16(body, 1); // islands
    add_u16(body, 0); // name
    // The negative tile numbers show that the coordinates are read as signed: -3 is sent as
    // 0xFFFFFFFD.
    add_u32(body, static_cast<std::uint32_t>(-3));
    add_u32(body, 4);
    add_u16(body, 0); // points_a
    add_u16(body, 0); // points_b
    body.push_back(1);
    add_u32(body, 0xABCD);
    // An empty list must take just its two count bytes. If it took more, or ended the island, the
    // marker count on the next line would be read as something else.
    add_u16(body, 0); // labels
    add_u16(body, 1); // markers
    // One marker is 24 zero bytes, a 4-byte value, a flag byte and another 4-byte value, which
    // gives the 33 bytes in the size test.
    add_zeros(body, 24);
    add_u32(body, 7);
    body.push_back(1);
    add_u32(body, 8);
    add_u16(body, 1); // revealed tiles
    add_u32(body, 5);
    add_u32(body, static_cast<std::uint32_t>(-6));

    auto event = read_event<c_server_to_client_event_initialise_map_data>(body);
    ASSERT_EQ(event->islands.size(), 1u);
    const c_map_island_entry& island = event->islands.at(0);
    EXPECT_EQ(island.tile_x, -3);
    EXPECT_EQ(island.tile_z, 4);
    EXPECT_TRUE(island.flag);
    EXPECT_EQ(island.value.bits, 0xABCDu);
    EXPECT_EQ(island.labels.size(), 0u);
    ASSERT_EQ(island.markers.size(), 1u);
    EXPECT_EQ(island.markers.at(0).value_a, 7);
    EXPECT_TRUE(island.markers.at(0).flag);
    EXPECT_EQ(island.markers.at(0).value_b, 8);
    ASSERT_EQ(event->revealed_tiles.size(), 1u);
    EXPECT_EQ(event->revealed_tiles.at(0).tile_x, 5);
    EXPECT_EQ(event->revealed_tiles.at(0).tile_z, -6);
    // Writing the event again must give the same bytes, which covers the fields that are not
    // compared one by one, such as the empty name and point lists.
    EXPECT_EQ(write_event(*event), body);
}

TEST(Events1To86, MapLabelsCarryBothValuesWhereMapDataLabelsCarryOne)
{
    map_label_record label;
    label.text = "bay";
    // The two values differ, so the result shows which of them the shorter form leaves out.
    label.first_value = 3;
    label.second_value = 4;

    c_server_to_client_event_set_map_label full;
    full.labels.push_back(label);
    bytes expected;
    add_u16(expected, 1);
    // The label's position was not set, so it is 24 zero bytes. The text follows as a 2-byte
    // length and its characters without a terminator.
    add_zeros(expected, 24);
    expected.insert(expected.end(), {3, 0, 'b', 'a', 'y'});
    add_u32(expected, 3);
    add_u32(expected, 4);
    EXPECT_EQ(write_event(full), expected);

    c_server_to_client_event_initialise_map_data map;
    map.islands.push_back({});
    map.islands.at(0).labels.push_back(label);
    auto back = read_event<c_server_to_client_event_initialise_map_data>(write_event(map));
    ASSERT_EQ(back->islands.size(), 1u);
    ASSERT_EQ(back->islands.at(0).labels.size(), 1u);
    EXPECT_EQ(back->islands.at(0).labels.at(0).text, "bay");
    EXPECT_EQ(back->islands.at(0).labels.at(0).first_value, 3);
    // The label went in with 4 here. The map data form of a label does not send this value, so the
    // reader's default of 0 comes back.
    EXPECT_EQ(back->islands.at(0).labels.at(0).second_value, 0);
}

std::string demangled(const char* name)
{
    int status = 0;
    // Given a null buffer, __cxa_demangle allocates the text with malloc, and the caller has to
    // release it with free. On failure it returns null and a non-zero status.
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // The text is copied into the string before it is freed. If demangling failed, the raw name is
    // used, and the prefix check in the test below then reports it.
    std::string result = status == 0 ? text : name;
    std::free(text);
    return result;
}

TEST(Events1To86, LabelsAreTheClassNameButForTheExceptions)
{
    // Five of these kinds have an empty label, and kind 83 has a label that differs from its class
    // name. A kind that is not listed must follow the naming rule.
    const std::map<std::uint32_t, std::string> exceptions = {
        {29, ""}, {40, ""}, {57, ""}, {58, ""}, {73, ""}, {83, "teleport_object"},
    };
    for (const auto& row : message_kind_rows<c_server_to_client_event>(server_to_client_events_1_86{}))
    {
        const std::string prefix = "c_server_to_client_event_";
        const std::string name = demangled(row.type->name());
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with the prefix. The check must come before substr, which throws when
        // its start lies past the end of the string.
        if (name.rfind(prefix, 0) != 0)
        {
            ADD_FAILURE() << name;
            continue;
        }
        const auto exception = exceptions.find(row.kind_id);
        const std::string expected =
            exception != exceptions.end() ? exception->second : name.substr(prefix.size());
        EXPECT_EQ(server_to_client_event_label(row.kind_id), expected) << row.kind_id;
    }
}

} // namespace
