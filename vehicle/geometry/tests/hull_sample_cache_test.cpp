// The flat copy of the hull's sample trees: its walks give the tree walks' sums and records bit
// for bit, and simulate_water remakes it when the trees change.

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/hull_sample_cache.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Waves along x and z with a current: a sloped, moving sea under the hull.
class wavy_ocean final : public vehicle_ocean
{
public:
    // The two wave terms keep the height within 0.5 of zero, so a hull placed near zero is cut by
    // the surface. The result depends on the position alone, which lets the two compared walks see
    // the same sea.
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        const double h = 0.3 * std::sin(position.x * 0.7) + 0.2 * std::cos(position.z * 0.45);
        return {{position.x, h, position.z},
                vx_vec3(static_cast<float>(0.4 * std::cos(position.x)), 0.3f, -0.2f),
                static_cast<float>(h)};
    }
};

// A hull that is not a box: an L of cells with faces on odd entries (diagonal pieces among
// them), some areas below the walks' floor, and some cells holding no air.
void fill_odd_hull(c_vehicle_compartment_set& set)
{
    // Counts just the cells that are kept, in loop order, so the pattern of weights, entries and
    // areas is the same on each call. Two sets filled by this function can therefore be compared
    // record by record.
    std::uint32_t n = 0;
    for (std::int32_t x = -6; x <= 9; ++x)
        for (std::int32_t y = -2; y <= 5; ++y)
            for (std::int32_t z = -4; z <= 13; ++z)
            {
                // Cuts away one corner block of the box, which leaves the L.
                if (x > 2 && z > 4)
                    continue;
                const vx_vec3i cell(x, y, z);
                ++n;
                // Each seventh kept cell gets weight 0; the others get the volume of a cell, 0.25
                // cubed = 0.015625.
                set.volume_tree.insert(cell, n % 7 == 0 ? 0.0f : 0.015625f);
                // The last two terms are the inner walls of the L, where the cut exposes cells
                // that are not on the outer box.
                const bool shell = x == -6 || x == 9 || y == -2 || y == 5 || z == -4 || z == 13 ||
                                   (x == 2 && z > 4) || (z == 4 && x > 2);
                if (!shell)
                    continue;
                set.surface_tree.insert(cell);
                // The leaf has to be inserted before it can be found; its areas and centroids are
                // then written straight into the node.
                hull_surface_node* leaf = set.surface_tree.find(cell);
                for (std::uint32_t k = 0; k < 3; ++k)
                {
                    // Steps of 19 spread a cell's three faces over distant entries. The first
                    // cell, n = 1, takes entries 7, 26 and 45 with the areas 2e-6, 0.03 and
                    // 1.1e-5.
                    const auto entry =
                        static_cast<std::size_t>((n * 7 + k * 19) % voxel_orientation_entry_count);
                    const float areas[] = {0.0625f, 2e-6f, 0.03f, 1.1e-5f, 0.0442f};
                    leaf->area.at(entry) = areas[(n + k) % 5];
                    leaf->centroid.at(entry) =
                        vx_vec3(static_cast<float>(x) * 0.25f + 0.05f * static_cast<float>(k),
                                static_cast<float>(y) * 0.25f - 0.1f, static_cast<float>(z) * 0.25f + 0.125f);
                }
            }
    // Finalising comes after the last leaf is written, because the nodes above get their sums from
    // the leaves at that moment.
    set.volume_tree.finalise();
    set.surface_tree.finalise();
    // The cells went straight into the trees, so the set's summary values are given by hand. The
    // two areas are plain inputs, not sums of the face areas above.
    set.has_first_down = true;
    set.first_down_cell = {-6, -2, -4};
    set.bounds_min = {-6, -2, -4};
    set.bounds_max = {9, 5, 13};
    set.outer_area = 40.0f;
    set.reference_area = 30.0f;
}

// One hull, sea and motion to compare the walks under.
struct pin_case
{
    const char* name;
    bool odd_hull;
    bool wavy;
    // Height of the centre of mass over the sea, the roll about z, and the motion.
    double height;
    double roll;
    vx_vec3 velocity;
    vx_vec3 spin;
};

// Owns a body, a sea and a filled compartment set, and leaves the set prepared, so that a test can
// call simulate_water at once. The preparation is handed raw pointers to the body and the sea;
// both are declared before the set and so are destroyed after it.
struct pin_rig
{
    explicit pin_rig(const pin_case& c)
        : object(std::make_unique<vx_physics_scene_object_box>(vx_vec3d(), vx_vec3(1, 1, 1), 6000.0f, 0, 0,
                                                               false, false))
    {
        vx_vec3i lo(0, 0, 0);
        vx_vec3i hi(11, 7, 23);
        if (c.odd_hull)
        {
            fill_odd_hull(set);
            lo = set.bounds_min;
            hi = set.bounds_max;
        }
        else
        {
            fill_box_hull(set, lo, hi, 1500);
        }
        // The middle of the cell range in metres: half the sum of the limits times the cell size
        // 0.25, hence 0.125. The box hull gives (1.375, 0.875, 2.875).
        centre = vx_vec3(static_cast<float>(lo.x + hi.x) * 0.125f, static_cast<float>(lo.y + hi.y) * 0.125f,
                         static_cast<float>(lo.z + hi.z) * 0.125f);
        object->transform.set_rotation_z(c.roll);
        object->transform.set_translation({3.0, c.height, -2.0});
        object->linear_velocity = c.velocity;
        object->angular_velocity = c.spin;
        compartment_water_prepare in;
        in.physics_object = object.get();
        // A null ocean stands for the still sea of the cases that are not wavy.
        in.ocean = c.wavy ? &ocean : nullptr;
        // The hull's own placement, built from the centre, is applied first and the body's pose
        // after it, so the roll and height act on the hull as part of the body.
        in.world_transform = vx_mat4d::product(object->transform, hull_world_transform(vx_vec3d(), centre));
        // Cell coordinates mark cell centres, so the box is widened by half a cell on each side.
        // Cells 0 to 23 along z give -0.125 to 5.875, a length of 6.
        in.local_bounds = vx_aabbd(vx_vec3d(lo.x * 0.25 - 0.125, lo.y * 0.25 - 0.125, lo.z * 0.25 - 0.125),
                                   vx_vec3d(hi.x * 0.25 + 0.125, hi.y * 0.25 + 0.125, hi.z * 0.25 + 0.125));
        in.mass_centre_offset = centre;
        in.is_authority = true;
        set.prepare_tick(in);
    }

    wavy_ocean ocean;
    std::unique_ptr<vx_physics_scene_object_box> object;
    c_vehicle_compartment_set set;
    vx_vec3 centre;
};

// What one pair of walks produced: the volume sums and the four record lists.
struct walk_output
{
    double volume = 0.0;
    vx_vec3d weighted;
    std::vector<water_force_record> forces;
    std::vector<water_effect_point> splashes;
    std::vector<water_effect_point> wakes;
    std::vector<water_effect_point> sprays;
};

// Swapping moves the records out and leaves the set's list empty, so nothing carries over into the
// next walk.
template <typename T>
std::vector<T> taken(std::vector<T>& list)
{
    std::vector<T> out;
    out.swap(list);
    return out;
}

// Both walks of one path, at the depth limits simulate_water used.
walk_output walk(c_vehicle_compartment_set& set, bool cached)
{
    // The limits follow from the longest side of the local bounds: 6 for the box hull, 4.5 for the
    // odd one. Both kinds of walk must get the same limits, or they would stop at different depths
    // and differ for that reason alone.
    const vx_vec3d size = set.local_bounds.max - set.local_bounds.min;
    const hull_depth_limits limits = hull_depth_limits_for(std::max({size.x, size.y, size.z}));
    walk_output out;
    // simulate_water has already filled these lists, and the walks append to them.
    water_list_empty(set.force_list);
    water_list_empty(set.splash_points);
    water_list_empty(set.wake_points);
    water_list_empty(set.spray_points);
    if (cached)
    {
        // The flat walks name their start by index 0 where the tree walks take the root node;
        // edge, depth and limits are the same. The volume walk adds into the output directly,
        // while the surface walk leaves its records in the set's lists.
        set.accumulate_cached_volume(0, set.volume_tree.edge(), 0, limits.volume, out.volume, out.weighted);
        set.walk_cached_surface(0, set.surface_tree.edge(), 0, limits.whole_node, limits.surface);
    }
    else
    {
        set.accumulate_submerged_volume(set.volume_tree.root(), set.volume_tree.edge(), 0, limits.volume,
                                        out.volume, out.weighted);
        set.walk_surface(set.surface_tree.root(), set.surface_tree.edge(), 0, limits.whole_node,
                         limits.surface);
    }
    out.forces = taken(set.force_list);
    out.splashes = taken(set.splash_points);
    out.wakes = taken(set.wake_points);
    out.sprays = taken(set.spray_points);
    return out;
}

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals another with the same bits. It
// suits only types without padding, whose bytes are all value.
template <typename T>
bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Field by field: the records have padding.
bool same_bits(const water_force_record& a, const water_force_record& b)
{
    return same_bits(a.r, b.r) && same_bits(a.f, b.f);
}

// Overload resolution prefers this to the template for whole records, while its calls on the
// fields go to the template.
bool same_bits(const water_effect_point& a, const water_effect_point& b)
{
    return same_bits(a.position, b.position) && same_bits(a.velocity, b.velocity) &&
           same_bits(a.direction, b.direction) && same_bits(a.strength, b.strength);
}

// Order counts, since records are compared by position. The size check returns from this helper
// before the loop could read past the end of b; the calling test goes on.
template <typename T>
void expect_same_bits(const std::vector<T>& a, const std::vector<T>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(same_bits(a[i], b[i])) << what << " record " << i;
}

TEST(HullSampleCache, WalksMatchTheTreeWalksBitForBit)
{
    const pin_case cases[] = {
        {"box half under, moving and rolling",
         false,
         false,
         0.3,
         0.05,
         {0.5f, -0.3f, 3.0f},
         {0.05f, 0.0f, 0.02f}},
        {"box deep under", false, false, -120.0, 0.0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"box in the air, fast in the wind",
         false,
         false,
         30.0,
         0.3,
         {22.0f, 0.0f, -9.0f},
         {0.0f, 0.4f, 0.0f}},
        {"box on waves, slamming down", false, true, 0.1, -0.2, {1.0f, -6.0f, 4.0f}, {0.3f, 0.1f, -0.2f}},
        {"odd hull on waves, fast", true, true, 0.0, 0.4, {18.0f, -2.0f, 6.0f}, {0.2f, -0.3f, 0.1f}},
        {"odd hull drifting in still water", true, false, 0.4, 0.0, {0.2f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.0f}},
    };
    // Summed over the whole table, because a single case may yield no wakes or sprays and
    // comparing two empty lists proves nothing.
    std::size_t wakes = 0;
    std::size_t sprays = 0;
    for (const pin_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pin_rig rig(c);
        // simulate_water sets the tick's values the walks read and makes the cache.
        rig.set.simulate_water(nullptr);
        // A stale cache would make the flat walk describe other trees than the tree walk does.
        ASSERT_TRUE(rig.set.sample_cache.is_current(rig.set.volume_tree, rig.set.surface_tree));
        const walk_output tree = walk(rig.set, false);
        const walk_output flat = walk(rig.set, true);
        EXPECT_TRUE(same_bits(tree.volume, flat.volume));
        EXPECT_TRUE(same_bits(tree.weighted, flat.weighted));
        // Guards against a pass in which neither walk recorded a force.
        EXPECT_FALSE(tree.forces.empty());
        expect_same_bits(tree.forces, flat.forces, "force");
        expect_same_bits(tree.splashes, flat.splashes, "splash");
        expect_same_bits(tree.wakes, flat.wakes, "wake");
        expect_same_bits(tree.sprays, flat.sprays, "spray");
        wakes += tree.wakes.size();
        sprays += tree.sprays.size();
    }
    // The table reaches the wake and spray branches too.
    EXPECT_GT(wakes, 0u);
    EXPECT_GT(sprays, 0u);
}

TEST(HullSampleCache, LeavesOutWhatTheWalksSkip)
{
    c_vehicle_compartment_set set;
    fill_odd_hull(set);
    // Built directly, without a simulation, since this test looks at the stored nodes and not at a
    // walk.
    set.sample_cache.build(set.volume_tree, set.surface_tree);
    const hull_sample_cache& cache = set.sample_cache;
    ASSERT_FALSE(cache.volume_nodes.empty());
    for (const hull_flat_volume_node& node : cache.volume_nodes)
    {
        // The odd hull has cells of weight 0, so this fails if one of them is copied.
        EXPECT_GT(node.weight, 0.0f);
        EXPECT_GT(node.extent, 0.0f);
    }
    for (const hull_flat_face& face : cache.faces)
        EXPECT_GT(face.area, hull_sample_cache::face_area_floor);
    // Subtrees nest: each child range lies inside its parent's.
    for (std::uint32_t i = 0; i < cache.surface_nodes.size(); ++i)
    {
        // Nodes lie parent first, and `end` is the index just past a node's subtree, so a child's
        // end is also its next sibling's index. With a node 0 ending at 5 and children at 1 (end
        // 3) and 3 (end 5), the loop visits 1 and 3 and stops. A leaf ends at i + 1 and has no
        // pass.
        const std::uint32_t end = cache.surface_nodes[i].end;
        EXPECT_GT(end, i);
        EXPECT_LE(end, cache.surface_nodes.size());
        for (std::uint32_t child = i + 1; child < end; child = cache.surface_nodes[child].end)
            EXPECT_LE(cache.surface_nodes[child].end, end);
    }
}

TEST(HullSampleCache, SimulateWaterFollowsAHullRebuiltInPlace)
{
    // The two cases share pose and motion, so a difference in the forces can come only from the
    // hull.
    const pin_case box{"box", false, false, 0.3, 0.05, {0.5f, -0.3f, 3.0f}, {0.05f, 0.0f, 0.02f}};
    const pin_case odd{"odd", true, false, 0.3, 0.05, {0.5f, -0.3f, 3.0f}, {0.05f, 0.0f, 0.02f}};
    pin_rig fresh(odd);
    fresh.set.simulate_water(nullptr);
    const std::vector<water_force_record> expected(fresh.set.force_list.begin(), fresh.set.force_list.end());

    // The same set first walks the box, then its trees are emptied and filled with the odd hull.
    pin_rig rig(box);
    // Makes the cache for the box, which must not survive the refill below.
    rig.set.simulate_water(nullptr);
    rig.set.reset();
    fill_odd_hull(rig.set);
    // Serves only as the source of the odd hull's body, transform and bounds. It must live until
    // simulate_water has run, because the set under test is given a pointer to its body.
    pin_rig odd_prepare(odd);
    compartment_water_prepare in;
    in.physics_object = odd_prepare.object.get();
    in.world_transform = odd_prepare.set.world_transform;
    in.local_bounds = odd_prepare.set.local_bounds;
    in.mass_centre_offset = odd_prepare.centre;
    in.is_authority = true;
    rig.set.prepare_tick(in);
    rig.set.simulate_water(nullptr);
    const std::vector<water_force_record> got(rig.set.force_list.begin(), rig.set.force_list.end());
    // Forces from leftover box nodes would change the count or the bits.
    expect_same_bits(expected, got, "force");
}

TEST(HullSampleCache, AnyTreeEditMakesItStaleAndReadsDoNot)
{
    struct edit_case
    {
        const char* name;
        void (*edit)(c_vehicle_compartment_set&);
        bool stale;
    };
    // Finalising counts as an edit even when no cell is added, so leaf values written through find
    // and then finalised reach the cache. A plain find leaves it current, which spares a rebuild
    // after mere lookups.
    const edit_case cases[] = {
        {"volume insert",
         [](c_vehicle_compartment_set& s) {
             // This cell lies outside the 4 by 4 by 8 box, so the insert adds a new leaf.
             s.volume_tree.insert({30, 0, 0}, 0.015625f);
         },
         true},
        {"surface insert",
         [](c_vehicle_compartment_set& s) {
             s.surface_tree.insert({30, 0, 0});
         },
         true},
        {"volume finalise", [](c_vehicle_compartment_set& s) { s.volume_tree.finalise(); }, true},
        {"surface finalise", [](c_vehicle_compartment_set& s) { s.surface_tree.finalise(); }, true},
        {"volume clear", [](c_vehicle_compartment_set& s) { s.volume_tree.clear(); }, true},
        {"surface clear", [](c_vehicle_compartment_set& s) { s.surface_tree.clear(); }, true},
        {"set reset", [](c_vehicle_compartment_set& s) { s.reset(); }, true},
        {"finds",
         [](c_vehicle_compartment_set& s)
         {
             (void)s.volume_tree.find({1, 1, 1});
             (void)s.surface_tree.find({0, 0, 0});
         },
         false},
    };
    for (const edit_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new set for each case, so that one edit cannot hide the effect of the next.
        c_vehicle_compartment_set set;
        fill_box_hull(set, {0, 0, 0}, {3, 3, 7}, 104);
        set.sample_cache.refresh(set.volume_tree, set.surface_tree);
        ASSERT_TRUE(set.sample_cache.is_current(set.volume_tree, set.surface_tree));
        c.edit(set);
        EXPECT_EQ(set.sample_cache.is_current(set.volume_tree, set.surface_tree), !c.stale);
    }
}

} // namespace
