// The ocean's triangle buckets.

#include "world/environment/ocean_triangle_bucket.h"

#include <gtest/gtest.h>

// Calling construct on a used bucket resets its counter from 9 to 0, returns the same bucket and
// leaves 256 default triangles.
TEST(OceanTriangleBucket, ConstructGives256DefaultTrianglesAndAZeroCounter)
{
    ocean_triangle_bucket bucket;
    bucket.counter = 9;
    EXPECT_EQ(&bucket.construct(), &bucket);
    EXPECT_EQ(bucket.counter, 0u);
    ASSERT_EQ(bucket.triangles.size(), 256u);
    EXPECT_EQ(bucket.triangles.begin()[255].v[2].normal.z, -1.0f);
}
