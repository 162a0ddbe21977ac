// The bound on characters kept for players who are not connected: the oldest to lose its player
// goes first, those holding something of value only once nothing else is left over the limit.

#include "world/scene/c_scene.h"
#include "world/scene/offline_characters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr std::int32_t pistol = 35;

class OfflineCharacters : public ::testing::Test
{
protected:
    // A player's character whose player left at `since` (0: loaded with the world).
    c_object_record& offline(std::uint64_t since)
    {
        c_object_record& record = scene.objects.create_character_record(vx_mat4d{});
        record.char_type = 0;
        record.without_player = 1;
        record.offline_since = since;
        record.char_steam_id = 1000 + record.id;
        record.inventory_data.reset_to_default();
        return record;
    }

    std::vector<std::uint32_t> bound(std::uint32_t limit)
    {
        std::vector<std::uint32_t> ids;
        for (const offline_character_despawn& gone : bound_offline_characters(scene, limit))
            ids.push_back(gone.object_id);
        return ids;
    }

    c_scene scene{c_scene::without_workers};
};

TEST_F(OfflineCharacters, TheOldestWithoutValueGoFirstAndTheRestOnlyOverTheLimit)
{
    c_object_record& first = offline(1);
    c_object_record& armed = offline(2);
    armed.inventory_data.slots[4].item = pistol;
    c_object_record& seated = offline(3);
    seated.attach_state.vehicle_seat = {9, 0, {0, 2, -4}, true};
    c_object_record& newest = offline(5);
    c_object_record& loaded = offline(0);
    // Neither a connected player's character nor a character of no player counts.
    c_object_record& playing = offline(4);
    playing.without_player = 0;
    c_object_record& crew = offline(1);
    crew.char_type = 1;

    EXPECT_TRUE(bound(5).empty());
    // Over by two: the one loaded with the world (it lost its player before any other), then the
    // oldest departure; the two holding something stay.
    EXPECT_EQ(bound(3), (std::vector<std::uint32_t>{loaded.id, first.id}));
    EXPECT_TRUE(loaded.is_removed && first.is_removed);
    EXPECT_FALSE(armed.is_removed || seated.is_removed || newest.is_removed);
    // Nothing without value left over the limit: the oldest with value go too.
    const std::vector<offline_character_despawn> gone = bound_offline_characters(scene, 1);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].object_id, newest.id);
    EXPECT_FALSE(gone[0].held_value);
    EXPECT_EQ(gone[1].object_id, armed.id);
    EXPECT_TRUE(gone[1].held_value);
    EXPECT_EQ(gone[1].player_id, armed.char_steam_id);
    EXPECT_FALSE(seated.is_removed || playing.is_removed || crew.is_removed);
    EXPECT_NE(offline_despawn_line(gone[1], 1).find("Offline character " + std::to_string(armed.id)),
              std::string::npos);
}

} // namespace
