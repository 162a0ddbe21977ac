/*
 * Checks how adding one entry number changes a face piece node's 64-bit mask of present pieces,
 * and which entry numbers count as downward. The first test sets the mask directly, adds an entry
 * and compares the whole mask, so a stray extra bit fails as surely as a missing one. The second
 * sweeps entry numbers and rebuilds a mask from the answers.
 */
#include "vehicle/geometry/c_vehicle_face_piece_node.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

std::uint64_t face_mask(std::initializer_list<std::int32_t> entries)
{
    std::uint64_t m = 0;
    for (const std::int32_t entry : entries)
    {
        // An entry must lie in 0 to 63, or the shift is undefined.
        m |= std::uint64_t{1} << entry;
    }
    return m;
}

TEST(FacePieceNormalise, FullSideGivesWayToItsQuarters)
{
    struct normalise_case
    {
        const char* name;
        std::uint64_t before;
        std::int32_t added;
        std::uint64_t after;
    };
    // Entries 0 to 5 are full sides, and the quarters of side s are s + 6, s + 12, s + 18 and s +
    // 24, so side 5 owns 11, 17, 23 and 29.
    const normalise_case cases[] = {
        {"quarter onto full side", face_mask({0}), 12, face_mask({6, 12, 18, 24})},
        {"full side onto quarter", face_mask({18}), 0, face_mask({6, 12, 18, 24})},
        {"full side beside slope", face_mask({30}), 0, face_mask({0, 30})},
        {"quarter of another side", face_mask({3}), 6, face_mask({3, 6})},
        {"full side, quarters of another side", face_mask({7, 13}), 2, face_mask({2, 7, 13})},
        {"last side's last quarter", face_mask({5, 40}), 29, face_mask({11, 17, 23, 29, 40})},
        {"corner beside full side and quarter", face_mask({1, 7}), 57, face_mask({1, 7, 57})},
        {"same full side again", face_mask({4}), 4, face_mask({4})},
        {"number past the table", face_mask({2}), 60, face_mask({2})},
        {"negative number", face_mask({2}), -1, face_mask({2})},
    };
    for (const normalise_case& c : cases)
    {
        c_vehicle_face_piece_node node;
        node.present = c.before;
        node.add(c.added);
        EXPECT_EQ(node.present, c.after) << c.name;
        EXPECT_EQ(node.claimed, 0u) << c.name;
    }
}

TEST(FacePieceNormalise, DownwardEntries)
{
    const std::int32_t downward[] = {5, 11, 17, 23, 29, 30, 34, 35, 38, 42, 43, 48, 49, 52, 53, 54, 55};
    std::uint64_t expected = 0;
    for (const std::int32_t entry : downward)
    {
        expected |= piece_mask_bit(entry);
    }
    std::uint64_t found = 0;
    // The sweep starts below zero and runs past the table's end, where the answer must be false.
    for (std::int32_t entry = -2; entry < 64; ++entry)
    {
        found |= piece_entry_is_downward(entry) ? piece_mask_bit(entry) : 0;
    }
    EXPECT_EQ(found, expected);
}

} // namespace
