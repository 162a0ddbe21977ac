// The activation boxes' grid against a walk over every box: bodies merged into the first box they
// touch give the same boxes, in the same order, over scenes of crowded, scattered, wide and far
// bodies.

#include "world/environment/tree_box_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// Merges random bodies into boxes twice, once finding the first touched box by a linear walk and
// once through tree_box_grid, and demands identical lists. Both runs go through collect and differ
// only in the find function and in telling the grid of new and grown boxes. A body is tested at
// its own size but stored grown by 10 on each side, and boxes that share only a face count as
// touching. The box found decides which one grows, so one different answer can change later ones.
bool box_touches(const vx_aabbd& a, const vx_aabbd& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

vx_aabbd merged(const vx_aabbd& box, const vx_aabbd& grown)
{
    return {{std::min(box.min.x, grown.min.x), std::min(box.min.y, grown.min.y),
             std::min(box.min.z, grown.min.z)},
            {std::max(box.max.x, grown.max.x), std::max(box.max.y, grown.max.y),
             std::max(box.max.z, grown.max.z)}};
}

vx_aabbd grown_of(const vx_aabbd& body)
{
    const vx_vec3d grow{10.0, 10.0, 10.0};
    return {body.min - grow, body.max + grow};
}

// Merges each body as the collector does, finding the box by `find`.
template <typename find_type>
std::vector<vx_aabbd> collect(const std::vector<vx_aabbd>& bodies, vx_ring_array<vx_aabbd>& boxes,
                              find_type find, tree_box_grid* grid)
{
    boxes.clear_keeping_storage();
    for (const vx_aabbd& body : bodies)
    {
        const std::uint32_t first = find(body);
        if (first != tree_box_grid::none)
        {
            // A merged box may reach cells it did not cover before, so the grid is told of it
            // again under the same index. Otherwise a later body that touches only the new part
            // could be missed.
            boxes.at(first) = merged(boxes.at(first), grown_of(body));
            if (grid != nullptr)
                grid->add(first, boxes.at(first));
            continue;
        }
        // Must come before the push: boxes.size() is still the slot the new box is about to get.
        if (grid != nullptr)
            grid->add(boxes.size(), grown_of(body));
        boxes.push_back(grown_of(body));
    }
    std::vector<vx_aabbd> out;
    for (std::uint32_t i = 0; i < boxes.size(); ++i)
        out.push_back(boxes.at(i));
    return out;
}

struct scene_case
{
    const char* what;
    double spread;
    double size;
    double far;
};

TEST(TreeBoxGrid, BodiesMergeIntoTheBoxesAWalkOverEveryBoxGives)
{
    const scene_case cases[] = {
        {"a crowd", 300.0, 4.0, 0.0},
        {"a scattered fleet", 6000.0, 12.0, 0.0},
        {"long bodies over many cells", 3000.0, 900.0, 0.0},
        {"far out on both sides", 400.0, 4.0, 1e9},
    };
    vx_ring_array<vx_aabbd> walked_boxes;
    vx_ring_array<vx_aabbd> grid_boxes;
    tree_box_grid grid;
    int merges = 0;
    for (const scene_case& c : cases)
    {
        for (std::uint32_t seed = 1; seed <= 6; ++seed)
        {
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> place(-c.spread, c.spread);
            std::uniform_real_distribution<double> size(0.5, c.size);
            std::vector<vx_aabbd> bodies;
            for (int i = 0; i < 600; ++i)
            {
                // Every seventh body is moved far out, with x and z in opposite directions: i = 0
                // goes towards (-far, +far), i = 7 towards (+far, -far).
                const double offset = (i % 7 == 0) ? c.far * ((i % 2) != 0 ? 1.0 : -1.0) : 0.0;
                const vx_vec3d at{place(random) + offset, place(random) * 0.01, place(random) - offset};
                const vx_vec3d half{size(random), 1.0, size(random)};
                bodies.push_back({at - half, at + half});
            }
            const auto walk = [&](const vx_aabbd& body)
            {
                for (std::uint32_t k = 0; k < walked_boxes.size(); ++k)
                {
                    if (box_touches(walked_boxes.at(k), body))
                        return k;
                }
                return tree_box_grid::none;
            };
            const std::vector<vx_aabbd> walked = collect(bodies, walked_boxes, walk, nullptr);
            // The grid is shared by all scenes, while collect empties the boxes. Indices left from
            // the last seed would refer to boxes that are gone.
            grid.clear();
            const auto search = [&](const vx_aabbd& body) { return grid.first_touching(grid_boxes, body); };
            const std::vector<vx_aabbd> found = collect(bodies, grid_boxes, search, &grid);
            ASSERT_EQ(found.size(), walked.size()) << c.what << " seed " << seed;
            for (std::size_t k = 0; k < found.size(); ++k)
            {
                // Both runs do the same arithmetic in the same order, so the corners must agree to
                // the bit and need no tolerance.
                ASSERT_EQ(std::memcmp(&found[k], &walked[k], sizeof(vx_aabbd)), 0)
                    << c.what << " seed " << seed << " box " << k;
            }
            // Each body either opens a box or is merged, so 600 bodies that end in 450 boxes add
            // 150.
            merges += static_cast<int>(bodies.size() - walked.size());
        }
    }
    // The scenes merge bodies, so the first box touched is what they test.
    EXPECT_GT(merges, 1000);
}

} // namespace
