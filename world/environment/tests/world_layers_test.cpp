#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"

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
    ASSERT_EQ(layers.contamination_count(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination_at(0).amount, 3.5f);
    EXPECT_EQ(layers.contamination_at(1).position, (vx_vec3d{250.0, 0.0, 0.0}));

    // Amounts and places that are not finite or not positive are dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    layers.add_contamination({0.0, 0.0, 0.0}, nan);
    layers.add_contamination({0.0, 0.0, 0.0}, -1.0f);
    layers.add_contamination({std::numeric_limits<double>::infinity(), 0.0, 0.0}, 1.0f);
    ASSERT_EQ(layers.contamination_count(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination_at(0).amount, 3.5f);
}

TEST(WorldLayers, RadiationSourcesLeaveOnceTheirHolderLetsGo)
{
    c_world_layers layers;
    world_layers_tick_context context;
    auto held = layers.add_radiation_source();
    auto released = layers.add_radiation_source();
    held->strength = 2.0f;
    released.reset();
    ASSERT_EQ(layers.radiation_sources.size(), 2u);
    layers.tick(context);
    ASSERT_EQ(layers.radiation_sources.size(), 1u);
    EXPECT_EQ(layers.radiation_sources.at(0).get(), held.get());
    held.reset();
    layers.tick(context);
    EXPECT_TRUE(layers.radiation_sources.empty());
}

} // namespace
