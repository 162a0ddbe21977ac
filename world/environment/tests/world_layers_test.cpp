#include "world/environment/c_world_layers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(WorldLayers, ContaminationMergesWithTheNearestPointWithin100Metres)
{
    c_world_layers layers;
    layers.add_contamination({0.0, 0.0, 0.0}, 1.0f);
    layers.add_contamination({60.0, 0.0, 0.0}, 2.0f);
    layers.add_contamination({100.0, 0.0, 0.0}, 0.5f);
    layers.add_contamination({250.0, 0.0, 0.0}, 4.0f);
    ASSERT_EQ(layers.contamination.size(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination.at(0).strength, 3.5f);
    EXPECT_EQ(layers.contamination.at(1).position, (vx_vec3d{250.0, 0.0, 0.0}));

    // Amounts and places that are not finite or not positive are dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    layers.add_contamination({0.0, 0.0, 0.0}, nan);
    layers.add_contamination({0.0, 0.0, 0.0}, -1.0f);
    layers.add_contamination({std::numeric_limits<double>::infinity(), 0.0, 0.0}, 1.0f);
    ASSERT_EQ(layers.contamination.size(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination.at(0).strength, 3.5f);
}

TEST(WorldLayers, RadiationSourcesLeaveOnceTheirHolderLetsGo)
{
    c_world_layers layers;
    auto held = layers.add_radiation_source();
    auto released = layers.add_radiation_source();
    held->strength = 2.0f;
    released.reset();
    ASSERT_EQ(layers.held_radiation_sources.size(), 2u);
    layers.drop_released_radiation();
    ASSERT_EQ(layers.held_radiation_sources.size(), 1u);
    EXPECT_EQ(layers.held_radiation_sources.front(), held);
    held.reset();
    layers.drop_released_radiation();
    EXPECT_TRUE(layers.held_radiation_sources.empty());
}

} // namespace
