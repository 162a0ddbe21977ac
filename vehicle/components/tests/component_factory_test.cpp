#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_logic_slot.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

namespace
{

c_scene_vehicle_body* fake_body()
{
    // Never dereferenced by the factory: only stored.
    static int storage = 0;
    return reinterpret_cast<c_scene_vehicle_body*>(&storage);
}

TEST(ComponentFactory, BothEntryPointsBuildTheSameClass)
{
    for (std::uint32_t id = 0; id < 60; ++id)
    {
        SCOPED_TRACE(id);
        std::unique_ptr<c_scene_vehicle_component_base> by_type = create_component_by_type(id);
        c_component_definition definition = component_definition_builder(static_cast<std::int32_t>(id)).take();
        std::unique_ptr<c_scene_vehicle_component_base> by_definition =
            create_component(definition, {{0, 0, 0}, nullptr}, 0);
        if (id == 15 || id == 23)
        {
            EXPECT_EQ(by_type, nullptr);
            EXPECT_EQ(by_definition, nullptr);
            continue;
        }
        ASSERT_NE(by_type, nullptr);
        ASSERT_NE(by_definition, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(by_type->get_type()), id);
        EXPECT_EQ(typeid(*by_type), typeid(*by_definition));
        EXPECT_EQ(by_definition->definition, &definition);
    }
}

TEST(ComponentFactory, UnknownTypesBuildNothing)
{
    for (std::uint32_t id : {15u, 23u, 60u, 61u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(create_component_by_type(id), nullptr) << id;
        c_component_definition definition =
            component_definition_builder(static_cast<std::int32_t>(id)).take();
        EXPECT_EQ(create_component(definition, {{1, 2, 3}, fake_body()}, 4), nullptr) << id;
    }
}

TEST(ComponentFactory, BlockIsPlacedWithEveryColourUnset)
{
    component_definition_builder builder(0);
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1).surface({0, 0, 0}, 4);
    c_component_definition& definition = builder.get();
    std::unique_ptr<c_scene_vehicle_component_base> block =
        create_component(definition, {{-3, 7, 255}, fake_body()}, 42);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->as_block(), nullptr);
    EXPECT_EQ(block->voxel_position, (vx_vec3i{-3, 7, 255}));
    EXPECT_EQ(block->body, fake_body());
    EXPECT_EQ(block->body_id, 42u);
    EXPECT_EQ(block->orientation, vx_mat3i());
    EXPECT_TRUE(block->has_valid_orientation());
    for (std::uint32_t colour : {block->color_base, block->color_base_2, block->color_base_3, block->color_additive})
    {
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    ASSERT_EQ(block->surface_colors.size(), block->get_surface_count());
    EXPECT_EQ(block->surface_colors.size(), 3u);
    for (std::uint32_t colour : block->surface_colors)
    {
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
}

TEST(ComponentFactory, DynamicComponentHasItsPortsRegistered)
{
    component_definition_builder builder(22);
    builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number)
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
    std::unique_ptr<c_scene_vehicle_component_base> handle = create_component(builder.get(), {}, 1);
    ASSERT_NE(handle, nullptr);
    c_scene_vehicle_component_dynamic_base* dynamic = handle->as_dynamic_base();
    ASSERT_NE(dynamic, nullptr);
    ASSERT_EQ(dynamic->get_logic_slot_count(), 2u);
    EXPECT_NE(dynamic->get_logic_slot(0)->as_input_bool(), nullptr);
    EXPECT_NE(dynamic->get_logic_slot(1)->as_output_f32(), nullptr);
    EXPECT_EQ(dynamic->get_electric_slot_count(), 1u);
}

} // namespace
