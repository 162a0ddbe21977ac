// Mission animal components: the descriptor picks the record's kind and size.

#include "scripting/missions/addon_zone_spawn.h"

#include <gtest/gtest.h>

namespace
{

// Runs a table of descriptors through addon_animal_kind_of and compares kind and size, printing
// the descriptor on a mismatch.
TEST(AddonAnimalComponents, DescriptorsMapToKindsAndSizes)
{
    struct mapping
    {
        std::int32_t descriptor;
        std::int32_t kind;
        float size;
    };
    // Descriptors 0 and 4 differ in size alone; 3, -1 and 99 give the same result as 2.
    const mapping cases[] = {{0, 0, 1.0f}, {4, 0, 11.0f}, {1, 1, 1.0f},  {5, 4, 1.0f},
                             {2, 3, 1.0f}, {3, 3, 1.0f},  {-1, 3, 1.0f}, {99, 3, 1.0f}};
    for (const mapping& m : cases)
    {
        const addon_animal_kind kind = addon_animal_kind_of(m.descriptor);
        EXPECT_EQ(kind.kind, m.kind) << m.descriptor;
        EXPECT_EQ(kind.size, m.size) << m.descriptor;
    }
}

} // namespace
