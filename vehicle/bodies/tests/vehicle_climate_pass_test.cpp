// The compartment climate spread over ticks: a budgeted pass ends in the state the whole step
// gives after as many steps, goes on where it stopped in index order, and begins again after the
// body was rebuilt.

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_climate_pass.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/testing/component_of_type.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{

// A body of `count` compartments, each starting from its own temperature and oil, and one
// refinery tank (kind 8) holding hot crude.
struct climate_body
{
    // No two compartments start alike: number 5, for example, begins at a temperature of 300 with
    // 0.25 of crude oil, while number 0 has no crude at all. A step that is skipped, repeated or
    // applied to the wrong index therefore shows up in the comparison.
    explicit climate_body(std::uint32_t count)
    {
        tank_definition.type = 24;
        tank_definition.water_component_type = 8;
        c_definition_voxel voxel;
        voxel.flags = 1;
        tank_definition.voxels.push_back(voxel);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            c_vehicle_compartment& compartment = body.compartments.add_compartment();
            compartment.centroid = vx_vec3(static_cast<float>(i), 0.0f, 0.0f);
            compartment.contents.temp = 250.0f + 10.0f * static_cast<float>(i);
            compartment.contents.vol(e_fluid_type::crude_oil) = 0.05f * static_cast<float>(i);
            compartment.contents.vol(e_fluid_type::diesel) = 0.03f;
            compartment.contents.vol(e_fluid_type::jet_fuel) = 0.03f;
        }
        std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(24);
        component->voxel_position = {40, 0, 0};
        component->set_definition(&tank_definition);
        // The plain pointer is taken before add_component is handed the owning one, and the tests
        // reach the tank through it afterwards.
        tank = component->as_water();
        EXPECT_TRUE(body.add_component(component));
        tank->contained_volume.temp = 400.0f;
        tank->contained_volume.vol(e_fluid_type::crude_oil) = 0.5f;
    }

    // Units of one whole pass: the compartments and the dynamic components.
    [[nodiscard]] std::uint32_t units() const
    {
        // The tests size their budgets and expected tick counts from this sum, so one compartment
        // and one component must each cost exactly one unit of budget.
        return body.compartments.compartments.size() + body.dynamic_components.size();
    }

    // The tank component is given the address of this member, so it has to be declared before the
    // body: members are destroyed in reverse order, and the body goes while the definition still
    // exists. For the same reason the fixture must stay where it was built.
    c_component_definition tank_definition;
    c_scene_vehicle_body body{1};
    c_scene_vehicle_component_water* tank = nullptr;
};

// The same with components the pass does not convert around the tank and a second converting
// kind (20): [plain, tank, plain, plain, kind 20, plain].
struct mixed_climate_body : climate_body
{
    // The base adds the tank first and four more components follow, so after the swap the list
    // reads plain, tank, plain, kind 20, plain. With three compartments that makes 8 units.
    mixed_climate_body() : climate_body(3)
    {
        for (c_component_definition* definition : {&plain_definition, &second_definition})
        {
            definition->type = 24;
            c_definition_voxel voxel;
            voxel.flags = 1;
            definition->voxels.push_back(voxel);
        }
        plain_definition.water_component_type = 1;
        second_definition.water_component_type = 20;
        add(plain_definition, 44);
        add(plain_definition, 46);
        second = add(second_definition, 48);
        second->contained_volume.temp = 420.0f;
        second->contained_volume.vol(e_fluid_type::crude_oil) = 0.4f;
        add(plain_definition, 50);
        // The plain one first in the list.
        std::swap(body.dynamic_components.at(0), body.dynamic_components.at(1));
        // The swap changes the order without going through the body's own methods, so the revision
        // is raised by hand to mark the list as changed.
        ++body.dynamic_revision;
    }

    // Every added component starts with 0.3 of crude at 390, whatever its kind. The caller may
    // overwrite that through the returned pointer, as the constructor does for the kind 20 one.
    c_scene_vehicle_component_water* add(c_component_definition& definition, std::int32_t x)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(24);
        component->voxel_position = {x, 0, 0};
        component->set_definition(&definition);
        c_scene_vehicle_component_water* water = component->as_water();
        EXPECT_TRUE(body.add_component(component));
        water->contained_volume.vol(e_fluid_type::crude_oil) = 0.3f;
        water->contained_volume.temp = 390.0f;
        return water;
    }

    c_component_definition plain_definition;
    c_component_definition second_definition;
    c_scene_vehicle_component_water* second = nullptr;
};

// Comparing bytes is stricter than ==: it tells 0.0 from -0.0 and accepts two identical NaNs. The
// spread pass has to do the same arithmetic in the same order, not merely come close.
bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_contents(const c_fluid_contents& a, const c_fluid_contents& b)
{
    EXPECT_TRUE(same_bits(a.temp, b.temp)) << a.temp << " " << b.temp;
    for (std::uint32_t k = 0; k < fluid_type_count; ++k)
        EXPECT_TRUE(same_bits(a.volumes[k], b.volumes[k])) << "fluid " << k;
}

TEST(VehicleClimatePass, BudgetedPassesEndInTheWholeStepsState)
{
    constexpr std::uint32_t steps = 40;
    recording_vehicle_services world;
    world.temperature = 330.0f;
    // This body is the reference: it takes 40 unbudgeted steps once, and each budget below is then
    // compared with it on a fresh body.
    climate_body whole(13);
    for (std::uint32_t tick = 0; tick < steps; ++tick)
        whole.body.update_compartment_climate(&world, tick);

    // Budgets below, at and above the units of one pass (13 compartments and the tank).
    for (const std::uint32_t units : {1u, 5u, 13u, 14u, 1000u})
    {
        SCOPED_TRACE(units);
        climate_body spread(13);
        ASSERT_EQ(spread.units(), 14u);
        std::uint32_t ticks = 0;
        // The loop counts finished passes, not ticks. The limit of 10000 only keeps a pass that
        // never ends from hanging the test; the slowest budget, one unit, needs 40 * 14 = 560
        // ticks.
        while (spread.body.climate_pass.passes() < steps && ticks < 10000)
        {
            // Each tick gets a new budget, so unspent units are not carried over. With 5 units a
            // pass of 14 spends 5, 5 and 4, which is 3 ticks, and 40 passes take 120.
            vehicle_tick_budget budget(units);
            (void)spread.body.step_compartment_climate(&world, budget);
            ++ticks;
        }
        // At most one pass per tick, and no tick left unused while the pass goes on.
        EXPECT_EQ(ticks, steps * ((14 + units - 1) / units));
        for (std::uint32_t i = 0; i < 13; ++i)
        {
            SCOPED_TRACE(i);
            const c_vehicle_compartment& a = *whole.body.compartments.compartments.at(i);
            const c_vehicle_compartment& b = *spread.body.compartments.compartments.at(i);
            expect_same_contents(a.contents, b.contents);
            // The blend carries its value from one step to the next, so a difference here could
            // spoil later steps even while the contents still agree.
            EXPECT_TRUE(same_bits(a.temperature_blend.get(), b.temperature_blend.get()));
            EXPECT_TRUE(same_bits(a.temperature_blend.target, b.temperature_blend.target));
        }
        expect_same_contents(whole.tank->contained_volume, spread.tank->contained_volume);
    }
    // The world's temperature reached every compartment's target and the tank converted.
    EXPECT_EQ(whole.body.compartments.compartments.at(5)->temperature_blend.target, 330.0f);
    // Without this check the comparisons above would also hold if neither body had converted
    // anything.
    EXPECT_LT(whole.tank->contained_volume.vol(e_fluid_type::crude_oil), 0.5f);
}

TEST(VehicleClimatePass, ComponentsItDoesNotConvertCostTheirUnitsAllTheSame)
{
    constexpr std::uint32_t steps = 30;
    mixed_climate_body whole;
    ASSERT_EQ(whole.units(), 8u);
    // Both ways of stepping run without a world here, so this test covers the null case as well.
    for (std::uint32_t tick = 0; tick < steps; ++tick)
        whole.body.update_compartment_climate(nullptr, tick);
    for (const std::uint32_t units : {1u, 2u, 3u, 5u, 7u, 8u, 100u})
    {
        SCOPED_TRACE(units);
        mixed_climate_body spread;
        std::uint32_t ticks = 0;
        std::uint32_t spent = 0;
        while (spread.body.climate_pass.passes() < steps && ticks < 10000)
        {
            vehicle_tick_budget budget(units);
            (void)spread.body.step_compartment_climate(nullptr, budget);
            // What the pass took is the budget given less what is left. With 5 units a pass takes
            // 5 and then 3, and the 2 left over are not counted.
            spent += units - budget.left();
            ++ticks;
        }
        // The division rounds up: 3 units need 3 ticks for a pass of 8, 7 units need 2, and 8 or
        // 100 need one.
        EXPECT_EQ(ticks, steps * ((8 + units - 1) / units));
        // The total is 30 * 8 = 240 for every budget. It would be lower if the plain components
        // were passed over for free, and higher if stopping in mid-pass charged a unit twice.
        EXPECT_EQ(spent, steps * 8);
        expect_same_contents(whole.tank->contained_volume, spread.tank->contained_volume);
        expect_same_contents(whole.second->contained_volume, spread.second->contained_volume);
        for (std::uint32_t c = 0; c < spread.body.dynamic_components.size(); ++c)
            expect_same_contents(whole.body.dynamic_components.at(c)->as_water()->contained_volume,
                                 spread.body.dynamic_components.at(c)->as_water()->contained_volume);
    }
    // Both converting kinds converted; the plain ones kept their crude.
    EXPECT_LT(whole.second->contained_volume.vol(e_fluid_type::crude_oil), 0.4f);
    // Index 0 is a plain component because of the swap in the constructor. Exact equality is right
    // here, since the value must still be the very 0.3f that add stored.
    EXPECT_EQ(whole.body.dynamic_components.at(0)->as_water()->contained_volume.vol(e_fluid_type::crude_oil),
              0.3f);
}

TEST(VehicleClimatePass, EachTickGoesOnWhereTheLastStoppedInIndexOrder)
{
    climate_body world(10);
    std::array<float, 10> before{};
    for (std::uint32_t i = 0; i < 10; ++i)
        before[i] = world.body.compartments.compartments.at(i)->contents.temp;
    // A compartment counts as stepped once its temperature differs from the one recorded before
    // the first tick. This shows that it was reached, not how often.
    const auto stepped = [&](std::uint32_t i)
    { return world.body.compartments.compartments.at(i)->contents.temp != before[i]; };

    vehicle_tick_budget first(4);
    // The return value tells whether this call finished the pass: false for the first two ticks,
    // true for the third.
    EXPECT_FALSE(world.body.step_compartment_climate(nullptr, first));
    EXPECT_FALSE(first.has_left());
    EXPECT_EQ(world.body.climate_pass.next_compartment(), 4u);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(stepped(i), i < 4) << i;

    vehicle_tick_budget second(4);
    EXPECT_FALSE(world.body.step_compartment_climate(nullptr, second));
    EXPECT_EQ(world.body.climate_pass.next_compartment(), 8u);
    EXPECT_TRUE(stepped(7));
    EXPECT_FALSE(stepped(8));
    // All 8 units so far went to compartments 0 to 7. The tank comes after the last compartment,
    // so its crude is still exactly what it started with.
    EXPECT_EQ(world.tank->contained_volume.vol(e_fluid_type::crude_oil), 0.5f);

    // The last two compartments and the tank end the pass; the rest of the budget is left over.
    vehicle_tick_budget third(4);
    EXPECT_TRUE(world.body.step_compartment_climate(nullptr, third));
    // Compartments 8 and 9 and the tank cost 3 of the 4 units. The fourth is left alone and does
    // not start the next pass, which is why the next compartment is 0 again.
    EXPECT_EQ(third.left(), 1u);
    EXPECT_EQ(world.body.climate_pass.passes(), 1u);
    EXPECT_EQ(world.body.climate_pass.next_compartment(), 0u);
    EXPECT_TRUE(stepped(9));
    // One step turns 0.02 of the crude into other contents, from 0.5 to 0.48. The subtraction may
    // round, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(world.tank->contained_volume.vol(e_fluid_type::crude_oil), 0.48f);
}

TEST(VehicleClimatePass, ABodyRebuiltMidPassBeginsAgain)
{
    climate_body world(10);
    vehicle_tick_budget part(8);
    (void)world.body.step_compartment_climate(nullptr, part);
    ASSERT_EQ(world.body.climate_pass.next_compartment(), 8u);
    // The rebuild left fewer compartments than the pass had reached.
    world.body.compartments.compartments.erase_at(9);
    // Erasing from the highest index down keeps the remaining indices valid. Seven compartments
    // are left while the pass stands at 8, and nothing else tells the pass about the change.
    world.body.compartments.compartments.erase_at(8);
    world.body.compartments.compartments.erase_at(7);
    // Compartment 0 was already stepped by the first call, so its present temperature is recorded;
    // a further change proves that the pass went back to the start.
    const float first = world.body.compartments.compartments.at(0)->contents.temp;
    vehicle_tick_budget next(3);
    EXPECT_FALSE(world.body.step_compartment_climate(nullptr, next));
    EXPECT_NE(world.body.compartments.compartments.at(0)->contents.temp, first);
    EXPECT_EQ(world.body.climate_pass.next_compartment(), 3u);
    // The pass that was broken off is not counted as finished, so code waiting on passes() does
    // not take half a pass for a whole one.
    EXPECT_EQ(world.body.climate_pass.passes(), 0u);
}

} // namespace
