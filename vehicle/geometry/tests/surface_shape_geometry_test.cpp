#include "vehicle/geometry/surface_shape_geometry.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(SurfaceShapeGeometry, CodeZeroStaysEmptyAndEveryOtherShapeIsQueued)
{
    c_resource_manager_deferred manager;
    auto handles = std::make_unique<std::array<c_resource_handle, surface_shape_geometry_count>>();
    surface_shape_geometries_create(*handles, manager);
    std::uint32_t filled = 0;
    for (std::size_t i = 0; i < handles->size(); ++i)
    {
        const bool code_zero = i % 67 == 0;
        EXPECT_EQ((*handles)[i].empty(), code_zero) << i;
        filled += (*handles)[i].empty() ? 0 : 1;
    }
    EXPECT_EQ(filled, 198u);
    // A create, a vertex and an index event per filled handle.
    EXPECT_EQ(manager.queued_count(), 198u * 3);

    // A second call finds the objects in place and only queues the data again.
    surface_shape_geometry_create((*handles)[1], manager, 1, false, false);
    EXPECT_EQ(manager.queued_count(), 198u * 3 + 2);

    for (c_resource_handle& handle : *handles)
    {
        manager.queue_destroy_object(handle);
    }
    manager.destroy();
}

} // namespace
