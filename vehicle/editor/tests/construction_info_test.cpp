// The editor's construction infos: from a component, copies, secondary parts, the configuration
// bytes read back, and a merge of bodies.

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/editor/c_scene_object_construction_info_merge_bodies.h"
#include "vehicle/editor/c_scene_object_construction_info_vehicle_component.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A null component counts as success and yields the same values as a default-constructed info.
TEST(VehicleComponentInfo, FromNullComponentIsEmpty)
{
    c_scene_object_construction_info_vehicle_component info;
    // Non-default values put in beforehand, so the checks on body id and links fail if the call
    // doesn't reset the info.
    info.body_id = 5;
    info.links.push_back({{1, 2, 3}, {4, 5, 6}, 1});
    EXPECT_TRUE(info.construct_from_component(nullptr));
    EXPECT_EQ(info.orientation, vx_mat3i());
    EXPECT_EQ(info.configuration.size(), 0u);
    EXPECT_TRUE(info.links.empty());
    EXPECT_EQ(info.definition, nullptr);
    EXPECT_EQ(info.secondary_info, nullptr);
    EXPECT_EQ(info.body_id, 0);
    EXPECT_EQ(info.secondary_body_id, 0);
    EXPECT_EQ(info.placement.voxel_position, vx_vec3i());
}

// Supplies a component whose secondary part is attached by hand. The fixture owns the definitions
// and the part, because the component and the infos made from it refer to them by pointer; as
// members they outlive the locals of a test body.
class MultibodyInfo : public ::testing::Test
{
protected:
    // The flags go into the main component's definition, which lets a test vary them while the
    // linked part stays the same.
    std::unique_ptr<c_scene_vehicle_component_base> multibody_with_part(std::uint32_t flags)
    {
        definition = component_definition_builder(7, flags).take();
        // Body id 4 here and 9 for the part, so that mixing up the two ids shows.
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definition, {{1, 2, 3}, nullptr}, 4);
        secondary = create_component(part_definition, {{0, 0, 0}, nullptr}, 9);
        // Three different values, so that a swap between the base colours is noticed.
        secondary->color_base = 0x11111111;
        secondary->color_base_2 = 0x22222222;
        secondary->color_base_3 = 0x33333333;
        // Links the part without handing it over: the fixture's pointer still owns it.
        component->as_multibody()->secondary_part = secondary->as_multibody();
        return component;
    }

    c_component_definition definition;
    // The two surfaces give the part two surface colours, the count the copy test expects.
    c_component_definition part_definition =
        component_definition_builder(7).surface({0, 0, 0}, 0).surface({0, 0, 0}, 2).take();
    std::unique_ptr<c_scene_vehicle_component_base> secondary;
};

// Checks first what is captured from both parts, then which members a copy shares and which it
// owns.
TEST_F(MultibodyInfo, CopySharesTheSecondaryInfo)
{
    // 0x40 is secondary_part_flag with no other bit set.
    std::unique_ptr<c_scene_vehicle_component_base> component = multibody_with_part(0x40);
    // Only the second colour changes; the first keeps its default, which shows that each entry
    // lands at its own index.
    secondary->surface_colors.at(1) = 0xABCDEF01;
    c_scene_object_construction_info_vehicle_component info;
    ASSERT_TRUE(info.construct_from_component(component.get()));
    // Asserted because the lines below read through the pointer.
    ASSERT_NE(info.secondary_info, nullptr);
    EXPECT_EQ(info.secondary_body_id, 9);
    EXPECT_EQ(info.body_id, 4);
    EXPECT_EQ(info.placement.voxel_position, (vx_vec3i{1, 2, 3}));
    EXPECT_EQ(info.secondary_info->color_base, 0x11111111u);
    EXPECT_EQ(info.secondary_info->color_base_2, 0x22222222u);
    EXPECT_EQ(info.secondary_info->color_base_3, 0x33333333u);
    ASSERT_EQ(info.secondary_info->surface_colors.size(), 2u);
    EXPECT_EQ(info.secondary_info->surface_colors.at(0), 0xFFFFFFFFu);
    EXPECT_EQ(info.secondary_info->surface_colors.at(1), 0xABCDEF01u);

    // Added after the capture, which would have cleared it.
    info.links.push_back({{1, 0, 0}, {2, 0, 0}, 3});
    const c_scene_object_construction_info_vehicle_component copy(info);
    // The same address proves sharing; equal colours alone would also fit a separate copy.
    EXPECT_EQ(copy.secondary_info.get(), info.secondary_info.get());
    ASSERT_EQ(copy.configuration.size(), info.configuration.size());
    // Different addresses show that the copy has its own buffer, and the loop then shows that its
    // bytes are equal.
    EXPECT_NE(copy.configuration.data(), info.configuration.data());
    for (std::uint32_t i = 0; i < copy.configuration.size(); ++i)
    {
        EXPECT_EQ(copy.configuration.at(i), info.configuration.at(i));
    }
    ASSERT_EQ(copy.links.size(), 1u);
    EXPECT_EQ(copy.links.at(0).type, 3);
    EXPECT_EQ(copy.definition, &definition);
}

// 0x3F sets the six bits below 0x40. The part is linked as before, so the missing flag alone must
// keep it out of the info.
TEST_F(MultibodyInfo, WithoutTheSecondaryFlagThereIsNoSecondaryInfo)
{
    std::unique_ptr<c_scene_vehicle_component_base> component = multibody_with_part(0x3F);
    c_scene_object_construction_info_vehicle_component info;
    ASSERT_TRUE(info.construct_from_component(component.get()));
    EXPECT_EQ(info.secondary_info, nullptr);
    EXPECT_EQ(info.secondary_body_id, 0);
}

// A full round trip: capture, create from the recorded definition and placement, apply, then
// capture again.
TEST(VehicleComponentInfo, ConfigurationReadsBackIntoANewComponent)
{
    c_component_definition definition = component_definition_builder(22).surface({0, 0, 0}, 0).take();
    std::unique_ptr<c_scene_vehicle_component_base> source =
        create_component(definition, {{3, 4, 5}, nullptr}, 1);
    source->as_dynamic_base()->custom_name = vx_string("Bilge pump");
    // The record keeps colours opaque.
    source->color_base = 0xFF223344;
    source->surface_colors.at(0) = 0xFF667788;
    c_scene_object_construction_info_vehicle_component info;
    ASSERT_TRUE(info.construct_from_component(source.get()));
    // Rules out a round trip that passes only because nothing was written.
    ASSERT_GT(info.configuration.size(), 0u);

    // The info holds the body id signed while the factory takes it unsigned, hence the cast back.
    std::unique_ptr<c_scene_vehicle_component_base> rebuilt =
        create_component(*info.definition, info.placement, static_cast<std::uint32_t>(info.body_id));
    // Set by hand, since applying the configuration doesn't use the recorded orientation.
    rebuilt->orientation = info.orientation;
    ASSERT_TRUE(info.apply_configuration(*rebuilt));
    EXPECT_EQ(rebuilt->as_dynamic_base()->custom_name, vx_string("Bilge pump"));
    EXPECT_EQ(rebuilt->color_base, 0xFF223344u);
    EXPECT_EQ(rebuilt->surface_colors.at(0), 0xFF667788u);
    EXPECT_EQ(rebuilt->voxel_position, (vx_vec3i{3, 4, 5}));

    // Written again, the rebuilt component gives the same bytes.
    c_scene_object_construction_info_vehicle_component again;
    // Comparing the second capture byte for byte covers everything the configuration writes,
    // beyond the three values checked above.
    ASSERT_TRUE(again.construct_from_component(rebuilt.get()));
    ASSERT_EQ(again.configuration.size(), info.configuration.size());
    for (std::uint32_t i = 0; i < info.configuration.size(); ++i)
    {
        ASSERT_EQ(again.configuration.at(i), info.configuration.at(i)) << i;
    }
}

// Bytes that end too early must be reported by the return value.
TEST(VehicleComponentInfo, TruncatedConfigurationDoesNotReadWhole)
{
    c_component_definition definition = component_definition_builder(22).take();
    std::unique_ptr<c_scene_vehicle_component_base> source = create_component(definition, {}, 1);
    // The long name makes the configuration larger, so that halving it removes real content.
    source->as_dynamic_base()->custom_name = vx_string("A long enough name");
    c_scene_object_construction_info_vehicle_component info;
    ASSERT_TRUE(info.construct_from_component(source.get()));
    // Keeps the first half, rounded down: 41 bytes would leave 20.
    vx_array<std::uint8_t> cut(info.configuration.size() / 2);
    for (std::uint32_t i = 0; i < cut.size(); ++i)
    {
        cut.at(i) = info.configuration.at(i);
    }
    info.configuration = std::move(cut);
    std::unique_ptr<c_scene_vehicle_component_base> target = create_component(definition, {}, 1);
    // False may come from loading the input or from the overrun check after reading; the test
    // accepts either.
    EXPECT_FALSE(info.apply_configuration(*target));
}

TEST(MergeBodiesInfo, KeepsTheIdsAndPositionsInOrder)
{
    vx_ring_array<vx_vec3i> positions;
    positions.push_back({1, 2, 3});
    // The negative coordinate shows that signs are kept, and checking the second entry shows that
    // order is.
    positions.push_back({-4, 5, 6});
    const c_scene_object_construction_info_merge_bodies info(7, 8, positions);
    EXPECT_EQ(info.kept_body_id, 7);
    EXPECT_EQ(info.merged_body_id, 8);
    ASSERT_EQ(info.voxel_positions.size(), 2u);
    EXPECT_EQ(info.voxel_positions.at(1), (vx_vec3i{-4, 5, 6}));
    // Holds a copy through the base type. When the pointer goes out of scope, the base's virtual
    // destructor lets the derived record free its positions.
    std::unique_ptr<c_scene_object_construction_info> base =
        std::make_unique<c_scene_object_construction_info_merge_bodies>(info);
    EXPECT_NE(base, nullptr);
}

} // namespace
