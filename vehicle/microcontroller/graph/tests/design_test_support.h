/*
 * Puts components into a group without going through a design file. Factory-made blocks and
 * bridges get their id from the caller and are wired by id through link, while the property
 * fixture is created directly. The group owns what is added, and the helpers return references for
 * the test to adjust.
 */
#pragma once
// Shared by the design tests: hand-built designs and a property block fixture.

#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_group.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace design_test
{

// Block of the type with the id, appended to the group's blocks.
template <typename Block = c_microprocessor_component_base>
Block& add_block(c_microprocessor_component_group& group, std::uint32_t type, std::uint32_t id)
{
    vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(type);
    EXPECT_TRUE(block) << type;
    block->id = id;
    c_microprocessor_component_base& held = *group.components.push_back(std::move(block));
    // Casting to a reference throws std::bad_cast when the factory's type is not the one the test
    // asked for, so a wrong type number shows up here.
    return dynamic_cast<Block&>(held);
}

template <typename Bridge = c_microprocessor_component_base>
Bridge& add_bridge(c_microprocessor_component_group& group, std::uint32_t bridge_type, std::uint32_t id)
{
    vx_owned_ptr<c_microprocessor_component_base> bridge = microprocessor_bridge_create(bridge_type);
    EXPECT_TRUE(bridge) << bridge_type;
    bridge->id = id;
    c_microprocessor_component_base& held = *group.bridges.push_back(std::move(bridge));
    return dynamic_cast<Bridge&>(held);
}

// Records only the source's id and output index, so the source may be added to the group later.
// Input and output both count from 0.
inline void link(c_microprocessor_component_base& block, std::uint32_t input, std::uint32_t source_id,
                 std::uint32_t output = 0)
{
    block.inputs.at(input)->link_component_id = source_id;
    block.inputs.at(input)->link_node_index = output;
}

// A block that answers a property name, as the property blocks do.
class fixture_property_block final : public c_microprocessor_component_base
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 34; }
    [[nodiscard]] vx_string get_property_name() const override { return property_name; }
    [[nodiscard]] float get_property_number() const override { return number; }
    [[nodiscard]] vx_string get_property_text() const override { return text; }
    [[nodiscard]] bool get_toggle_state() const override { return toggle; }

    // Public, so a test can change an answer after the block has joined a group.
    vx_string property_name;
    float number = 0.0f;
    vx_string text;
    bool toggle = false;
};

inline fixture_property_block& add_property_block(c_microprocessor_component_group& group, const char* name,
                                                  float number)
{
    auto block = vx_make_owned<fixture_property_block>();
    block->property_name = vx_string(name);
    block->number = number;
    block->text = vx_string(name);
    block->toggle = true;
    // Taken before the move, which leaves the local pointer empty; the block itself stays where it
    // is.
    fixture_property_block& held = *block;
    group.components.push_back(std::move(block));
    return held;
}

} // namespace design_test
