// The viewpoint's enclosure factor and underwater state over a fake world.

#include "game/logic/view_surroundings.h"

#include "game/logic/tests/logic_test_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The queries answer from fields that a test sets directly, and the setters record what they were
// told. `enclosure` starts at -1, outside the factors expected below, so a missed set_enclosure
// call would show.
class fake_view_world final : public view_world
{
public:
    bool tile_enclosure_zones(const vx_vec3d&, std::vector<enclosure_zone>& out) override
    {
        out = zones;
        return has_tile;
    }
    void set_enclosure(float factor) override { enclosure = factor; }
    std::optional<float> compartment_water_level(const vx_vec3d&) override { return compartment; }
    double sea_surface(const vx_vec3d&) override { return sea; }
    void set_underwater(bool underwater, float depth) override { sky_calls.push_back({underwater, depth}); }

    struct sky_call
    {
        bool underwater;
        float depth;
    };
    bool has_tile = true;
    std::vector<enclosure_zone> zones;
    float enclosure = -1.0f;
    std::optional<float> compartment;
    double sea = 0.0;
    std::vector<sky_call> sky_calls;
};

// A zone at `centre`: inner box +-1, outer box +-3.
enclosure_zone zone_at(const vx_vec3d& centre)
{
    enclosure_zone z;
    vx_mat4d placed;
    placed.set_translation(centre);
    // The inverse placement carries a world point into the zone's own frame, where both boxes are
    // centred on 0. With the zone at x = 4, the world point x = 2.5 becomes -1.5.
    z.world_to_zone = placed.inverse();
    z.inner_min = {-1.0, -1.0, -1.0};
    z.inner_max = {1.0, 1.0, 1.0};
    z.outer_min = {-3.0, -3.0, -3.0};
    z.outer_max = {3.0, 3.0, 3.0};
    return z;
}

TEST(ViewSurroundings, EnclosureFactorAcrossZones)
{
    struct enclosure_case
    {
        const char* name;
        std::vector<enclosure_zone> zones;
        vx_vec3d point;
        float factor;
    };
    enclosure_zone disabled = zone_at({0.0, 0.0, 0.0});
    disabled.disabled = true;
    enclosure_zone inverted = zone_at({0.0, 0.0, 0.0});
    // The outer box now starts at x = -0.5, inside the inner box's -1. The centre point still lies
    // in both boxes and would otherwise give 1, so the expected 0 comes from this rule alone.
    inverted.outer_min = {-0.5, -3.0, -3.0};
    enclosure_zone flat = zone_at({0.0, 0.0, 0.0});
    // On x the outer faces coincide with the inner ones, so the band there has no width to divide
    // by. At {1, 2, 0} x counts as 1 and y gives (3 - 2) / 2 = 0.5, the smaller.
    flat.outer_min.x = -1.0;
    flat.outer_max.x = 1.0;
    // Across the band an axis falls from 1 to 0 as (3 - |d|) / 2. The smallest axis decides within
    // a zone, and the largest zone wins: at x = 2.5 the first zone gives 0.25 and the second, 1.5
    // from its centre, 0.75.
    const enclosure_case cases[] = {
        {"on a face of the inner box", {zone_at({0.0, 0.0, 0.0})}, {1.0, 0.0, 0.0}, 1.0f},
        {"halfway through the band", {zone_at({0.0, 0.0, 0.0})}, {2.0, 0.0, 0.0}, 0.5f},
        {"on the outer face", {zone_at({0.0, 0.0, 0.0})}, {0.0, -3.0, 0.0}, 0.0f},
        {"outside every outer box", {zone_at({0.0, 0.0, 0.0})}, {10.0, 0.0, 0.0}, 0.0f},
        {"two zones give the larger",
         {zone_at({0.0, 0.0, 0.0}), zone_at({4.0, 0.0, 0.0})},
         {2.5, 0.0, 0.0},
         0.75f},
        {"the worst axis counts", {zone_at({0.0, 0.0, 0.0})}, {2.0, 2.5, 0.0}, 0.25f},
        {"a disabled zone counts for nothing", {disabled}, {0.0, 0.0, 0.0}, 0.0f},
        {"an outer box not holding the inner one is disabled", {inverted}, {0.0, 0.0, 0.0}, 0.0f},
        {"an axis without a band: 1 inside", {flat}, {1.0, 2.0, 0.0}, 0.5f},
        {"an axis without a band: outside beyond it", {flat}, {1.5, 0.0, 0.0}, 0.0f},
    };
    for (const enclosure_case& c : cases)
    {
        const float f = enclosure_factor(c.zones, c.point);
        EXPECT_NEAR(f, c.factor, 1e-6f) << c.name;
        EXPECT_TRUE(std::isfinite(f)) << c.name;
    }
    fake_view_world world;
    world.zones = {zone_at({0.0, 0.0, 0.0})};
    logic_update_enclosure_factor(world, {0.5, 0.0, 0.0});
    EXPECT_FLOAT_EQ(world.enclosure, 1.0f);
    // The zone list stays filled, so the 0 comes from the absent tile, and it must replace the 1
    // stored before.
    world.has_tile = false;
    logic_update_enclosure_factor(world, {0.5, 0.0, 0.0});
    EXPECT_FLOAT_EQ(world.enclosure, 0.0f);
}

// Keeps the water state across calls to at(), so a test can see a change from wet to dry.
// world_fake stands before logic because members are built in declaration order and logic's
// constructor takes it.
struct water_fixture
{
    water_fixture() : logic(world_fake, logic_role{}) {}
    void at(const vx_vec3d& p) { logic_update_view_water_state(logic, view, p); }

    fake_world world_fake;
    c_game_logic logic;
    fake_view_world view;
};

TEST(ViewSurroundings, UnderWaterInTheSeaAndInFloodedCompartments)
{
    // In the sea: the sky follows the depth, and leaving resets it with 0.
    water_fixture sea;
    sea.at({0.0, -2.0, 0.0});
    EXPECT_TRUE(sea.logic.presentation().view().view_underwater);
    EXPECT_TRUE(sea.logic.presentation().view().view_below_sea_surface);
    EXPECT_FALSE(sea.logic.presentation().view().view_in_vehicle_compartment);
    ASSERT_EQ(sea.view.sky_calls.size(), 1u);
    EXPECT_TRUE(sea.view.sky_calls.back().underwater);
    EXPECT_FLOAT_EQ(sea.view.sky_calls.back().depth, 2.0f);
    // Raising the sea to 1 tells the new level from the previous one, 0, which was kept from the
    // call before. The viewpoint at 3 is above both.
    sea.view.sea = 1.0;
    sea.at({0.0, 3.0, 0.0});
    EXPECT_FALSE(sea.logic.presentation().view().view_underwater);
    EXPECT_FLOAT_EQ(sea.logic.presentation().view().view_water_level, 1.0f);
    EXPECT_FLOAT_EQ(sea.logic.presentation().view().view_previous_water_level, 0.0f);
    ASSERT_EQ(sea.view.sky_calls.size(), 2u);
    EXPECT_FALSE(sea.view.sky_calls.back().underwater);
    EXPECT_FLOAT_EQ(sea.view.sky_calls.back().depth, 0.0f);
    // Staying dry tells the sky nothing.
    sea.at({0.0, 3.0, 0.0});
    EXPECT_EQ(sea.view.sky_calls.size(), 2u);

    // A flooded compartment above the sea: under water, the sky left alone.
    water_fixture flooded;
    flooded.view.compartment = 5.0f;
    // The viewpoint at 3 is below the compartment's level of 5 but above the sea at 0, so the two
    // water flags differ.
    flooded.at({0.0, 3.0, 0.0});
    EXPECT_TRUE(flooded.logic.presentation().view().view_underwater);
    EXPECT_FALSE(flooded.logic.presentation().view().view_below_sea_surface);
    EXPECT_TRUE(flooded.logic.presentation().view().view_in_vehicle_compartment);
    EXPECT_FLOAT_EQ(flooded.logic.presentation().view().view_water_level, 5.0f);
    EXPECT_TRUE(flooded.view.sky_calls.empty());
    // With no compartment the sea at 0 decides, and the viewpoint is dry. Leaving the water sends
    // the reset although entering the compartment's water had sent nothing.
    flooded.view.compartment.reset();
    flooded.at({0.0, 3.0, 0.0});
    EXPECT_FALSE(flooded.logic.presentation().view().view_underwater);
    ASSERT_EQ(flooded.view.sky_calls.size(), 1u);
    EXPECT_FALSE(flooded.view.sky_calls.front().underwater);
    EXPECT_FLOAT_EQ(flooded.view.sky_calls.front().depth, 0.0f);

    // A dry compartment of a sunk hull: below the sea, not under water.
    water_fixture dry;
    dry.view.compartment = -10.0f;
    // -5 is above the compartment's -10 and below the sea's 0. The compartment's level decides
    // about being under water, and as the state was dry before too, no reset is sent.
    dry.at({0.0, -5.0, 0.0});
    EXPECT_FALSE(dry.logic.presentation().view().view_underwater);
    EXPECT_TRUE(dry.logic.presentation().view().view_below_sea_surface);
    EXPECT_TRUE(dry.view.sky_calls.empty());
}

TEST(ViewSurroundings, TheDetachedCameraDecidesTheViewpoint)
{
    water_fixture f;
    c_scene_object_character local;
    // Eye and camera stand on opposite sides of the sea at 0, so the water state at the end tells
    // which of them was used.
    local.logic_state.eye_position = {0.0, -3.0, 0.0};
    f.logic.presentation().view().view_position = {0.0, 20.0, 0.0};
    EXPECT_EQ(logic_viewpoint(f.logic, &local), local.logic_state.eye_position);
    f.logic.presentation().view().is_camera_detached = true;
    EXPECT_EQ(logic_viewpoint(f.logic, &local), f.logic.presentation().view().view_position);
    f.logic.presentation().view().is_camera_detached = false;
    local.logic_state.is_third_person = true;
    EXPECT_EQ(logic_viewpoint(f.logic, &local), f.logic.presentation().view().view_position);
    EXPECT_EQ(logic_viewpoint(f.logic, nullptr), f.logic.presentation().view().view_position);
    // The character stands in the sea, the camera decides: not under water.
    f.logic.presentation().view().is_camera_detached = true;
    f.at(logic_viewpoint(f.logic, &local));
    EXPECT_FALSE(f.logic.presentation().view().view_underwater);
}

} // namespace
