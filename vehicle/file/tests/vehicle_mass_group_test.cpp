// Body mass balancing and the vehicle's centre of mass.

#include "fixture_vehicle.h"

#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/file/vehicle_mass_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Builds small vehicles from components of known mass, then checks the masses, mass ratios and
// centre that the balancing code derives from them. A test places parts through block and hinge,
// which share the fixture's one vehicle. Where bodies are joined, pair_multibody_parts comes next,
// since hinge places the two parts without linking them, and group_bodies follows it where the
// test needs groups. The last step is balance_body_masses or compute_centre_of_mass, whose results
// are read back from the vehicle.
class MassBalancing : public testing::Test
{
protected:
    c_scene_vehicle_component_base& block(std::uint32_t body, float mass, const vx_vec3i& at = {})
    {
        return f.place(body, f.define(e_vehicle_component_type::block, {{}}, 0, mass), at);
    }
    // A first part on `from` at the origin and its second part on `to` at (0, 0, 1), paired.
    void hinge(std::uint32_t from, std::uint32_t to, float first_mass, float second_mass,
               e_vehicle_component_type type = e_vehicle_component_type::multibody)
    {
        c_component_definition& first =
            f.define(type, {{}}, definition_flag_multibody_first_part, first_mass);
        // The child location equals the step from the first part to the second, (0, 0, 1), so that
        // pairing can match them.
        first.voxel_location_child = {0, 0, 1};
        c_component_definition& second = f.define(type, {{}}, 0, second_mass);
        // Spreads joints by target body: with `to` = 1 the parts sit at (2, 10, 0) and (2, 10, 1),
        // clear of the blocks near the origin.
        const std::int32_t x = 2 * static_cast<std::int32_t>(to);
        f.place(from, first, {x, 10, 0});
        f.body(to);
        f.place(to, second, {x, 10, 1});
    }

    fixture_vehicle f;
};

TEST_F(MassBalancing, ASingleBodyKeepsItsMass)
{
    block(0, 2000.0f);
    block(0, 400.0f, {1, 0, 0});
    balance_body_masses(f.vehicle);
    EXPECT_FLOAT_EQ(f.body(0).mass, 2400.0f);
    EXPECT_FLOAT_EQ(f.body(0).mass_ratio, 10.0f);
    EXPECT_FLOAT_EQ(f.vehicle.total_mass, 2400.0f);
}

// Body 0 weighs 3999 + 1 = 4000 and body 1 weighs 10. Body 1 is raised to 100, which makes the
// group 4100, and k (about 0.978) scales both back to the real 4010. Mass times ratio keeps its
// value: 97.8 * 1.022 is 10 * 10, so a raised body does not become heavier under gravity.
TEST_F(MassBalancing, AHingedLightBodyIsRaisedAndTheGroupKeepsItsTotal)
{
    block(0, 3999.0f);
    hinge(0, 1, 1.0f, 10.0f);
    pair_multibody_parts(f.vehicle);
    group_bodies(f.vehicle);

    balance_body_masses(f.vehicle);

    const float k = 4010.0f / 4100.0f;
    EXPECT_NEAR(f.body(1).mass, 100.0f * k, 1e-3);
    EXPECT_NEAR(f.body(1).mass_ratio, 10.0f / (100.0f * k) * 10.0f, 1e-4);
    EXPECT_NEAR(f.body(0).mass, 4000.0f * k, 1e-2);
    EXPECT_NEAR(f.body(0).mass_ratio, 10.0f / k, 1e-4);
    EXPECT_NEAR(f.body(0).mass + f.body(1).mass, 4010.0f, 1e-2);
    EXPECT_NEAR(f.vehicle.total_mass, 4010.0f, 1e-2);
    ASSERT_EQ(f.vehicle.body_group_factor.size(), 2u);
    EXPECT_NEAR(f.vehicle.body_group_factor.at(0), 4010.0f, 1e-2);
    EXPECT_NEAR(f.vehicle.body_group_factor.at(1), 4010.0f, 1e-2);
}

// The wheel's 5 counts in body 0 (2395 + 5 = 2400) and again as the wheel's own body, giving 2405.
// Raising the wheel to 20 makes 2420, and k brings the sum back to 2405.
TEST_F(MassBalancing, ALightWheelIsRaisedToThePartFloor)
{
    block(0, 2395.0f);
    c_component_definition& wheel_definition = f.define(e_vehicle_component_type::wheel, {{}}, 0, 5.0f);
    auto& wheel = f.place<c_scene_vehicle_component_wheel>(0, wheel_definition, {0, 1, 0});

    balance_body_masses(f.vehicle);

    const float k = 2405.0f / 2420.0f;
    EXPECT_NEAR(wheel.body_mass, 20.0f * k, 1e-3);
    EXPECT_NEAR(wheel.body_gravity, 5.0f / (20.0f * k) * 10.0f, 1e-4);
    EXPECT_NEAR(f.body(0).mass, 2400.0f * k, 1e-2);
    EXPECT_NEAR(f.vehicle.total_mass, 2405.0f, 1e-2);
}

TEST_F(MassBalancing, AStaticVehiclesFirstBodyHasNoMassAndIsNotScaled)
{
    f.vehicle.is_static = true;
    block(0, 5000.0f);
    hinge(0, 1, 1.0f, 10.0f);
    pair_multibody_parts(f.vehicle);
    // A value unlike the usual 10, to show that the pass leaves the ratio of the static body
    // unwritten.
    f.body(0).mass_ratio = 3.0f;

    balance_body_masses(f.vehicle);

    EXPECT_TRUE(f.body(0).is_static);
    EXPECT_FLOAT_EQ(f.body(0).mass, 0.0f);
    EXPECT_FLOAT_EQ(f.body(0).mass_ratio, 3.0f);
    EXPECT_FLOAT_EQ(f.body(1).mass, 10.0f);
    EXPECT_FLOAT_EQ(f.body(1).mass_ratio, 10.0f);
    EXPECT_FLOAT_EQ(f.vehicle.total_mass, 10.0f);
}

// Same masses as the hinged case, but body 1 stays at 10 instead of being raised towards 100.
TEST_F(MassBalancing, BodiesJoinedOnlyByAWinchAreBalancedApart)
{
    block(0, 3999.0f);
    hinge(0, 1, 1.0f, 10.0f, e_vehicle_component_type::winch);
    pair_multibody_parts(f.vehicle);

    balance_body_masses(f.vehicle);

    EXPECT_FLOAT_EQ(f.body(0).mass, 4000.0f);
    EXPECT_FLOAT_EQ(f.body(1).mass, 10.0f);
    EXPECT_FLOAT_EQ(f.body(1).mass_ratio, 10.0f);
}

// The heaviest body is picked from the masses stored before the pass rewrites them. The first pass
// still sees zeros and gives body 0; the second sees what the first one stored.
TEST_F(MassBalancing, TheHeaviestBodyIsTheOneBeforeThePass)
{
    block(0, 10.0f);
    block(1, 4000.0f);
    balance_body_masses(f.vehicle);
    EXPECT_EQ(f.vehicle.heaviest_body_index, 0u);
    EXPECT_FLOAT_EQ(f.vehicle.heaviest_body_mass, 0.0f);
    balance_body_masses(f.vehicle);
    EXPECT_EQ(f.vehicle.heaviest_body_index, 1u);
    EXPECT_FLOAT_EQ(f.vehicle.heaviest_body_mass, 4000.0f);
}

// A weighted mean would divide by zero here, so the result falls back to the vehicle's
// translation.
TEST_F(MassBalancing, WithoutMassTheCentreIsTheVehiclesPosition)
{
    block(0, 0.0f, {4, 0, 0});
    block(1, 0.0f, {0, 8, 0});
    f.vehicle.transform.set_translation({100.0, 20.0, -3.0});
    const vx_vec3d centre = compute_centre_of_mass(f.vehicle);
    EXPECT_DOUBLE_EQ(centre.x, 100.0);
    EXPECT_DOUBLE_EQ(centre.y, 20.0);
    EXPECT_DOUBLE_EQ(centre.z, -3.0);
}

// A voxel step is 0.25, so block 0 lies at x = 1 and x = (1 * 1 + 3 * 0) / 4 = 0.25. The body
// transform is not in voxels: y = 3 * 2 / 4 = 1.5.
TEST_F(MassBalancing, TheCentreWeighsEachBodyInTheVehicleFrame)
{
    block(0, 1.0f, {4, 0, 0});
    block(1, 3.0f, {0, 0, 0});
    f.body(1).local_transform.set_translation({0.0f, 2.0f, 0.0f});
    const vx_vec3d centre = compute_centre_of_mass(f.vehicle);
    EXPECT_NEAR(centre.x, 0.25, 1e-6);
    EXPECT_NEAR(centre.y, 1.5, 1e-6);
}

// One NaN in a sum makes the whole sum NaN, and the group scale would carry it to the other
// bodies. NaN, negative and infinite masses are therefore mixed with one ordinary block of 100.
TEST_F(MassBalancing, ANotANumberMassLeavesNoNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    block(0, nan);
    block(0, 100.0f, {1, 0, 0});
    auto& wheel = f.place<c_scene_vehicle_component_wheel>(
        0, f.define(e_vehicle_component_type::wheel, {{}}, 0, nan), {2, 0, 0});
    hinge(0, 1, -5.0f, std::numeric_limits<float>::infinity());
    pair_multibody_parts(f.vehicle);
    group_bodies(f.vehicle);

    const vx_vec3d centre = compute_centre_of_mass(f.vehicle);

    for (float value :
         {f.body(0).mass, f.body(0).mass_ratio, f.body(1).mass, f.body(1).mass_ratio, wheel.body_mass,
          wheel.body_gravity, f.vehicle.total_mass, f.vehicle.body_group_factor.at(0)})
    {
        EXPECT_TRUE(std::isfinite(value)) << value;
    }
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
}

} // namespace
