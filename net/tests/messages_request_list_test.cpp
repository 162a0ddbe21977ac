// The request-list block: its bytes, short and hostile input, the queue helpers and the names.

#include "net/messages/client_to_server_requests.h"

#include "net/tests/byte_block_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;
using request_holder = vx_owned_ptr<c_client_to_server_request>;

bytes write_request_list(c_client_to_server_request_queue& queue)
{
    bytes out;
    vx_binary_stream writer(vx_binary_output{out});
    serialise_request_list(queue, writer);
    EXPECT_FALSE(writer.overrun());
    return out;
}

std::vector<request_holder> read_request_list(const bytes& block)
{
    c_client_to_server_request_queue queue;
    vx_binary_stream reader(block);
    serialise_request_list(queue, reader);
    std::vector<request_holder> requests;
    request_holder holder;
    while (queue.pop(holder))
    {
        requests.push_back(std::move(holder));
    }
    return requests;
}

template <typename Kind>
Kind& as(const request_holder& request)
{
    auto* kind = dynamic_cast<Kind*>(request.get());
    EXPECT_NE(kind, nullptr);
    return *kind;
}

TEST(RequestList, WrittenBytes)
{
    {
        c_client_to_server_request_queue queue;
        EXPECT_EQ(write_request_list(queue), (bytes{0, 0, 0, 0}));
    }
    {
        c_client_to_server_request_queue queue;
        auto throwing = vx_make_owned<c_client_to_server_request_set_throwing>();
        throwing->is_throwing = true;
        queue.push(std::move(throwing));
        EXPECT_EQ(write_request_list(queue), (bytes{0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x01}));
    }
    {
        c_client_to_server_request_queue queue;
        auto axis = vx_make_owned<c_client_to_server_request_set_input_axis>();
        axis->axis_index = 3;
        axis->value = 0.5f;
        queue.push(std::move(axis));
        EXPECT_EQ(write_request_list(queue), (bytes{0x01, 0, 0, 0, 0x62, 0, 0, 0, 0x03, 0, 0, 0, 0x3F}));
    }
    {
        c_client_to_server_request_queue queue;
        auto ban = vx_make_owned<c_client_to_server_request_ban_steam_id>();
        ban->steam_id = 0x0102030405060708u;
        ban->add_to_ban_list = true;
        queue.push(std::move(ban));
        EXPECT_EQ(write_request_list(queue),
                  (bytes{0x01, 0, 0, 0, 0x45, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0x01}));
    }
}

TEST(RequestList, UnknownTypeMakesNothingAndSkipsNothing)
{
    const bytes block = {0x02, 0, 0, 0, 0x00, 0, 0, 0, 0x19, 0, 0, 0, 0x2A, 0, 0, 0};
    const auto requests = read_request_list(block);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->type, 25u);
    EXPECT_EQ(as<c_client_to_server_request_get_vehicle_data>(requests[0]).vehicle_id, 42u);
}

TEST(RequestList, BoolReadsTrueOnlyForOneWhileAByteKeepsItsValue)
{
    // unweld_drill_rods: object id, flag (bool), two bytes; then set_input_axis with axis byte 2.
    bytes block = {0x02, 0, 0, 0, 0x67, 0, 0, 0, 9, 0, 0, 0, 0x02, 0x02, 0x02, 0x62, 0, 0, 0, 0x02};
    add_u32(block, 0x3F800000); // 1.0f
    const auto requests = read_request_list(block);
    ASSERT_EQ(requests.size(), 2u);
    auto& unweld = as<c_client_to_server_request_unweld_drill_rods>(requests[0]);
    EXPECT_EQ(unweld.object_id, 9u);
    EXPECT_FALSE(unweld.flag);
    EXPECT_EQ(unweld.value_a, 2u);
    EXPECT_EQ(unweld.value_b, 2u);
    auto& axis = as<c_client_to_server_request_set_input_axis>(requests[1]);
    EXPECT_EQ(axis.axis_index, 2u);
    EXPECT_EQ(axis.value, 1.0f);
}

TEST(RequestList, ReservedWordsAreWrittenAsZeroAndSteppedOver)
{
    // set_net_stats with the reserved word set by some sender: the fields after it still read.
    bytes block = {0x02, 0, 0, 0, 0x32, 0, 0, 0};
    for (std::uint32_t word : {11u, 0xDEADBEEFu, 33u, 44u, 55u})
    {
        add_u32(block, word);
    }
    add_u32(block, 0x08);
    block.push_back(0x01);
    const auto requests = read_request_list(block);
    ASSERT_EQ(requests.size(), 2u);
    auto& stats = as<c_client_to_server_request_set_net_stats>(requests[0]);
    EXPECT_EQ(stats.network_tick, 11u);
    EXPECT_EQ(stats.update_rate, 33u);
    EXPECT_EQ(stats.pending_updates, 44u);
    EXPECT_EQ(stats.value, 55u);
    EXPECT_TRUE(as<c_client_to_server_request_set_throwing>(requests[1]).is_throwing);

    // set_input: the 65-byte block, then a zero word.
    c_client_to_server_request_queue queue;
    auto input = vx_make_owned<c_client_to_server_request_set_input>();
    input->input.buttons = {~0ull, ~0ull};
    queue.push(std::move(input));
    const bytes written = write_request_list(queue);
    ASSERT_EQ(written.size(), 4u + 4u + 69u);
    EXPECT_EQ(bytes(written.end() - 4, written.end()), (bytes{0, 0, 0, 0}));
}

TEST(RequestList, ShortBodiesKeepTheirDefaults)
{
    // launch_flare ending after its velocity.
    bytes block = {0x01, 0, 0, 0, 0x54, 0, 0, 0};
    block.resize(block.size() + 24 + 12, 0x11);
    const auto requests = read_request_list(block);
    ASSERT_EQ(requests.size(), 1u);
    auto& flare = as<c_client_to_server_request_launch_flare>(requests[0]);
    EXPECT_EQ(flare.velocity.x, flare.velocity.z);
    EXPECT_NE(flare.velocity.x, 0.0f);
    EXPECT_EQ(flare.value, 0.0f);
    EXPECT_EQ(flare.color, (vx_color{255, 255, 255, 255}));
    for (bool flag : {flare.flag_a, flare.flag_b, flare.flag_c, flare.flag_d, flare.flag_e, flare.flag_f})
    {
        EXPECT_FALSE(flag);
    }
}

TEST(RequestList, CountIsBoundedByTheInputAndTheLimit)
{
    // A count of 0xFFFFFFFF over two empty requests and a stray byte: two requests, at once.
    bytes block;
    add_u32(block, 0xFFFFFFFFu);
    add_u32(block, 20);
    add_u32(block, 24);
    block.push_back(0x07);
    const auto requests = read_request_list(block);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->type, 20u);
    EXPECT_EQ(requests[1]->type, 24u);

    bytes five;
    add_u32(five, 5);
    for (int i = 0; i < 5; ++i)
    {
        add_u32(five, 31);
    }
    struct limit_case
    {
        std::uint32_t limit;
        bool whole;
        std::uint32_t kept;
    };
    for (const limit_case& c :
         {limit_case{5, true, 5}, limit_case{6, true, 5}, limit_case{3, false, 3}, limit_case{0, false, 0}})
    {
        c_client_to_server_request_queue queue;
        vx_binary_stream reader(five);
        EXPECT_EQ(read_request_list(queue, reader, c.limit), c.whole) << c.limit;
        EXPECT_EQ(queue.size(), c.kept) << c.limit;
    }
}

TEST(RequestList, HelpersFillTheirFieldsAndLeaveTheRestAtDefaults)
{
    c_client_to_server_request_queue queue;
    vx_mat4d transform;
    transform.m[12] = 5.0;
    c_inventory_slot slot = c_inventory_slot::construct_item(12);
    std::array<bool, 33> settings{};
    settings[32] = true;

    queue_request_send_chat_message(queue, "hello");
    queue_request_get_vehicle_data(queue, 42);
    queue_request_debug_spawn_animal(queue, transform, 3, 1.5f);
    queue_request_sync_character_health(queue, 7, true, 50.0f, 2, 0.25f, 0.75f);
    queue_request_sync_creative_menu_settings(queue, settings);
    queue_request_sync_item_slot(queue, 4, slot);
    queue_request_play_equipment_sfx(queue, 9, "click", true, 1.0f, 2.0f);
    queue_request_place_bomb(queue, -1, 3, transform);
    queue_request_spawn_coal(queue, {1.0, 2.0, 3.0}, {4.0f, 5.0f, 6.0f}, 8);
    queue_request_sync_tree_velocity(queue, 77);
    queue_request_weld_drill_rods(queue, transform, 10, 11, 200, 201);
    queue_request_unweld_drill_rods(queue, 12, true, 5, 6);

    std::vector<request_holder> requests;
    request_holder holder;
    while (queue.pop(holder))
    {
        requests.push_back(std::move(holder));
    }
    std::vector<std::uint32_t> types;
    for (const request_holder& request : requests)
    {
        types.push_back(request->type);
    }
    ASSERT_EQ(types, (std::vector<std::uint32_t>{2, 25, 35, 55, 70, 74, 79, 89, 93, 101, 102, 103}));

    EXPECT_EQ(as<c_client_to_server_request_send_chat_message>(requests[0]).text, "hello");
    EXPECT_EQ(as<c_client_to_server_request_get_vehicle_data>(requests[1]).vehicle_id, 42u);
    auto& animal = as<c_client_to_server_request_debug_spawn_animal>(requests[2]);
    EXPECT_EQ(animal.transform.m[12], 5.0);
    EXPECT_EQ(animal.kind, 3u);
    EXPECT_EQ(animal.size, 1.5f);
    auto& health = as<c_client_to_server_request_sync_character_health>(requests[3]);
    EXPECT_EQ(health.character_id, 7u);
    EXPECT_TRUE(health.flag);
    EXPECT_EQ(health.health, 50.0f);
    EXPECT_EQ(health.value, 2u);
    EXPECT_EQ(health.value_a, 0.25f);
    EXPECT_EQ(health.value_b, 0.75f);
    EXPECT_EQ(as<c_client_to_server_request_sync_creative_menu_settings>(requests[4]).settings, settings);
    auto& item = as<c_client_to_server_request_sync_item_slot>(requests[5]);
    EXPECT_EQ(item.slot_index, 4u);
    EXPECT_EQ(item.item, slot);
    auto& sfx = as<c_client_to_server_request_play_equipment_sfx>(requests[6]);
    EXPECT_EQ(sfx.item_type, 9u);
    EXPECT_EQ(sfx.sound_name, "click");
    EXPECT_TRUE(sfx.flag);
    EXPECT_EQ(sfx.value_b, 2.0f);

    auto& bomb = as<c_client_to_server_request_place_bomb>(requests[7]);
    EXPECT_EQ(bomb.vehicle_id, -1);
    EXPECT_EQ(bomb.body_index, 3);
    EXPECT_EQ(bomb.local_position, (vx_vec3i{0, 0, 0}));
    EXPECT_FALSE(bomb.is_attached);
    EXPECT_EQ(bomb.value, -1);
    EXPECT_EQ(bomb.transform.m[12], 5.0);

    auto& coal = as<c_client_to_server_request_spawn_coal>(requests[8]);
    EXPECT_EQ(coal.position.y, 2.0);
    EXPECT_EQ(coal.velocity.z, 6.0f);
    EXPECT_EQ(coal.amount, 8u);
    EXPECT_EQ(as<c_client_to_server_request_sync_tree_velocity>(requests[9]).tree_id, 77u);
    auto& weld = as<c_client_to_server_request_weld_drill_rods>(requests[10]);
    EXPECT_EQ(weld.transform.m[12], 5.0);
    EXPECT_EQ(weld.object_id_b, 11u);
    EXPECT_EQ(weld.value_a, 200u);
    EXPECT_EQ(weld.value_b, 201u);
    auto& unweld = as<c_client_to_server_request_unweld_drill_rods>(requests[11]);
    EXPECT_EQ(unweld.object_id, 12u);
    EXPECT_TRUE(unweld.flag);
    EXPECT_EQ(unweld.value_b, 6u);
}

TEST(RequestList, NameTexts)
{
    EXPECT_STREQ(client_to_server_request_name(2), "end_chat_message");
    EXPECT_STREQ(client_to_server_request_name(68), "");
    EXPECT_STREQ(client_to_server_request_name(101), "");
    EXPECT_STREQ(client_to_server_request_name(88), "extinguish_body_fire");
    EXPECT_STREQ(client_to_server_request_name(104), "spawn_drill_rod_storage");
}

} // namespace
