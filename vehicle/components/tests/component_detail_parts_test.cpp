// Which dynamic components are small parts drawn only near the camera.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/component_factory.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

TEST(ComponentDetailParts, OnlyTheSmallPartsAreDrawnOnlyNear)
{
    // These ids must all build dynamic components. The loop skips ids that do not, so a listed id
    // that was skipped would go unnoticed without the count.
    const std::set<std::uint32_t> detail = {10, 11, 21, 8, 31, 38, 49, 17, 45, 32};
    std::uint32_t seen = 0;
    for (std::uint32_t type = 0; type < 60; ++type)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = create_component_by_type(type);
        if (component == nullptr)
            continue;
        c_scene_vehicle_component_dynamic_base* dynamic = component->as_dynamic_base();
        if (dynamic == nullptr)
            continue;
        EXPECT_EQ(dynamic->is_detail_part(), detail.contains(type)) << "type " << type;
        seen += detail.contains(type) ? 1 : 0;
    }
    // Proves that all ten listed ids reached the check and none was dropped by a continue.
    EXPECT_EQ(seen, detail.size());
}

} // namespace
