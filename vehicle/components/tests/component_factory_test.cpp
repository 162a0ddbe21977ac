/*
 * Checks the component factory: which ids it builds, that building by type and building from a
 * definition give the same class, and how a new component is filled in. Definitions come from a
 * builder and must outlive the component, which keeps their address. The last group of tests reads
 * the starting values of single classes made by type id alone, before any update has run.
 */
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

namespace
{

c_scene_vehicle_body* fake_body()
{
    // Never dereferenced by the factory: only stored.
    static int storage = 0;
    // The static gives the same non-null address on every call, so a test can pass it in and later
    // compare the stored body with a second call.
    return reinterpret_cast<c_scene_vehicle_body*>(&storage);
}

TEST(ComponentFactory, BothEntryPointsBuildTheSameClass)
{
    for (std::uint32_t id = 0; id < 60; ++id)
    {
        SCOPED_TRACE(id);
        std::unique_ptr<c_scene_vehicle_component_base> by_type = create_component_by_type(id);
        // Declared before the component made from it, so it is destroyed after it. The component
        // holds a pointer to this very object, as the last check of the loop shows.
        c_component_definition definition =
            component_definition_builder(static_cast<std::int32_t>(id)).take();
        std::unique_ptr<c_scene_vehicle_component_base> by_definition =
            create_component(definition, {{0, 0, 0}, nullptr}, 0);
        // The two ids without a class must give null from both entry points, and the loop then
        // moves on before anything is dereferenced.
        if (id == 15 || id == 23)
        {
            EXPECT_EQ(by_type, nullptr);
            EXPECT_EQ(by_definition, nullptr);
            continue;
        }
        ASSERT_NE(by_type, nullptr);
        ASSERT_NE(by_definition, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(by_type->get_type()), id);
        // On a reference to a polymorphic object typeid gives the class of the object itself.
        // Applied to the two owning pointers it would give one and the same type, whatever they
        // hold.
        const auto& made_by_type = *by_type;
        const auto& made_by_definition = *by_definition;
        EXPECT_EQ(typeid(made_by_type), typeid(made_by_definition));
        EXPECT_EQ(by_definition->definition, &definition);
    }
}

TEST(ComponentFactory, UnknownTypesBuildNothing)
{
    // The definition takes a signed type, so the large values turn negative on the way in:
    // 0x80000000 becomes the lowest 32-bit integer and 0xFFFFFFFF becomes -1. Neither may pass as
    // a small valid id.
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
    // Three surfaces, so that the per-surface colour list has a length worth checking.
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1).surface({0, 0, 0}, 4);
    c_component_definition& definition = builder.get();
    std::unique_ptr<c_scene_vehicle_component_base> block =
        create_component(definition, {{-3, 7, 255}, fake_body()}, 42);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->as_block(), nullptr);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(block->voxel_position, (vx_vec3i{-3, 7, 255}));
    EXPECT_EQ(block->body, fake_body());
    EXPECT_EQ(block->body_id, 42u);
    EXPECT_EQ(block->orientation, vx_mat3i());
    EXPECT_TRUE(block->has_valid_orientation());
    for (std::uint32_t colour :
         {block->color_base, block->color_base_2, block->color_base_3, block->color_additive})
    {
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    // One colour per surface is the rule to keep. The three surfaces added above must give three
    // entries, each with all bits set like the four colours of the component.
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
    // The electric node is counted apart from the others. Of the three nodes, the on/off input
    // becomes logic slot 0, the number output becomes logic slot 1, and the third ends up as the
    // single electric slot.
    builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::number)
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric);
    std::unique_ptr<c_scene_vehicle_component_base> handle = create_component(builder.get(), {}, 1);
    ASSERT_NE(handle, nullptr);
    c_scene_vehicle_component_dynamic_base* dynamic = handle->as_dynamic_base();
    ASSERT_NE(dynamic, nullptr);
    // Fatal, because the next lines fetch slots 0 and 1 and use the result directly.
    ASSERT_EQ(dynamic->get_logic_slot_count(), 2u);
    EXPECT_NE(dynamic->get_logic_slot(0)->as_input_bool(), nullptr);
    EXPECT_NE(dynamic->get_logic_slot(1)->as_output_f32(), nullptr);
    EXPECT_EQ(dynamic->get_electric_slot_count(), 1u);
}

TEST(ComponentFactoryDefaults, MicroprocessorHasADefaultDesignAndNoBridges)
{
    std::unique_ptr<c_scene_vehicle_component_base> component = create_component_by_type(37);
    c_scene_vehicle_component_microprocessor* chip = component->as_microprocessor();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->design.name, vx_string("Microcontroller"));
    EXPECT_EQ(chip->design.description, vx_string("No description set."));
    EXPECT_EQ(chip->design.width, 2);
    EXPECT_EQ(chip->design.length, 2);
    EXPECT_FLOAT_EQ(chip->design_mass(), 4.0f);
    EXPECT_TRUE(chip->design.nodes.empty());
    // The sizes are added up so that one comparison covers all ten lists. As no size is negative,
    // a sum of zero means that each list is empty.
    const std::uint32_t bridges = chip->on_off_inputs.size() + chip->on_off_outputs.size() +
                                  chip->number_inputs.size() + chip->number_outputs.size() +
                                  chip->composite_inputs.size() + chip->composite_outputs.size() +
                                  chip->video_inputs.size() + chip->video_outputs.size() +
                                  chip->audio_inputs.size() + chip->audio_outputs.size();
    EXPECT_EQ(bridges, 0u);
    EXPECT_FALSE(chip->has_property_inputs);
    EXPECT_FALSE(chip->has_display_outputs);
    EXPECT_EQ(chip->damage_phase, 0u);
    // The default design's plate: 2 x 2 voxels, 16 surfaces.
    EXPECT_EQ(chip->get_voxels().size(), 4u);
    // A flat plate of 2 x 2 voxels shows 4 faces on top, 4 below and 2 on each of its four sides,
    // which makes 16.
    EXPECT_EQ(chip->get_surface_count(), 16u);
}

TEST(ComponentFactoryDefaults, SteamAndNuclearStartAtTwentyDegrees)
{
    std::unique_ptr<c_scene_vehicle_component_base> steam_component = create_component_by_type(53);
    const c_scene_vehicle_component_steam* steam = steam_component->as_steam();
    ASSERT_NE(steam, nullptr);
    EXPECT_FLOAT_EQ(steam->temperature, 20.0f);
    EXPECT_FLOAT_EQ(steam->fluid_fill, 1.0f);
    EXPECT_FLOAT_EQ(steam->coal_fill, 1.0f);
    EXPECT_EQ(steam->ore_filter, -1);
    EXPECT_TRUE(steam->fluid_spawner_pending);
    EXPECT_FLOAT_EQ(steam->contained_volume.temp, 20.0f);
    EXPECT_FLOAT_EQ(steam->contained_volume_secondary.temp, 20.0f);
    // Read with no update in between, so the smoothed value has to start at 20 and not climb
    // towards it from zero.
    EXPECT_FLOAT_EQ(steam->smoothed_temperature.get(), 20.0f);
    EXPECT_FLOAT_EQ(steam->smoothed_temperature.duration, 16.0f);
    EXPECT_FLOAT_EQ(steam->smoothed_temperature.overshoot, 1.7f);
    EXPECT_EQ(steam->smoothed_temperature.degree, 2);
    // Goes over the addresses of the two slots, so the members themselves are checked and not
    // copies of them.
    for (const c_vehicle_torque_slot* torque : {&steam->torque_value_1, &steam->torque_value_2})
    {
        EXPECT_FLOAT_EQ(torque->factor, 1.0f);
        EXPECT_FLOAT_EQ(torque->ratio, 1.0f);
        EXPECT_FLOAT_EQ(torque->coupling_limit, 1.0f);
    }
    EXPECT_EQ(steam->fire_effect, nullptr);

    std::unique_ptr<c_scene_vehicle_component_base> nuclear_component = create_component_by_type(54);
    const c_scene_vehicle_component_nuclear* nuclear = nuclear_component->as_nuclear();
    ASSERT_NE(nuclear, nullptr);
    EXPECT_FLOAT_EQ(nuclear->temp, 20.0f);
    EXPECT_FLOAT_EQ(nuclear->react, 0.0f);
    EXPECT_FLOAT_EQ(nuclear->fuel_factor, 0.0f);
    EXPECT_TRUE(nuclear->accepts_rod);
    EXPECT_EQ(nuclear->partner, nullptr);
    // As with steam, the smoothed value must already match the starting temperature on the first
    // read.
    EXPECT_FLOAT_EQ(nuclear->ambient_temperature.get(), 20.0f);
    EXPECT_FLOAT_EQ(nuclear->ambient_temperature.duration, 16.0f);
}

TEST(ComponentFactoryDefaults, InventoryHoldsNoItemAndDockIsUndocked)
{
    std::unique_ptr<c_scene_vehicle_component_base> component = create_component_by_type(32);
    const c_scene_vehicle_component_inventory* inventory = component->as_inventory();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->item.item, 0);
    EXPECT_EQ(inventory->item.uses, 0);
    EXPECT_FALSE(inventory->item.is_active);
    // An empty slot still carries a colour, opaque white, so the item number and not the colour
    // tells whether something is held.
    EXPECT_EQ(inventory->item.color, (vx_color{255, 255, 255, 255}));

    std::unique_ptr<c_scene_vehicle_component_base> dock_component = create_component_by_type(29);
    const c_scene_vehicle_component_door_dock* dock = dock_component->as_door_dock();
    ASSERT_NE(dock, nullptr);
    // With no partner, no attraction and no attract points, a new dock starts out unconnected and
    // idle.
    EXPECT_EQ(dock->partner, nullptr);
    EXPECT_FALSE(dock->is_attract);
    EXPECT_FALSE(dock->input_attract.value);
    EXPECT_TRUE(dock->attract_points.empty());
}

} // namespace
