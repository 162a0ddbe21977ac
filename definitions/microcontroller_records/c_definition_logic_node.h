#pragma once
// One logic node (port) of a component: where on the component it sits, which way it faces,
// whether it is an input or an output, what kind of value it carries, and its label and
// description. Component definitions hold a list of them; microcontroller designs use the same
// record as the first part of each of their nodes.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"

#include <cstdint>

// Direction of a logic node; any value other than input counts as output.
enum class e_logic_node_mode : std::int32_t
{
    output = 0,
    input = 1,
};

// Kind of value a logic node carries.
enum class e_logic_node_type : std::int32_t
{
    on_off = 0,
    number = 1,
    power = 2,
    fluid = 3,
    electric = 4,
    composite = 5,
    video = 6,
    audio = 7,
    rope = 8,
};

class c_definition_logic_node
{
public:
    vx_string label{"logic node"};
    vx_string description;
    // Voxel of the component (in its own frame) that carries the node.
    vx_vec3i position;
    // Face code the node faces.
    std::int32_t orientation = 0;
    e_logic_node_mode mode = e_logic_node_mode::output;
    e_logic_node_type type = e_logic_node_type::on_off;
    // Meaning given by the component that owns the definition.
    std::uint32_t flags = 0;

    // Label "logic node", everything else empty or 0.
    c_definition_logic_node() = default;

    void copy_from(const c_definition_logic_node& other);
    [[nodiscard]] vx_string get_label() const { return label; }
    [[nodiscard]] vx_string get_description() const { return description; }
    [[nodiscard]] bool is_input() const { return mode == e_logic_node_mode::input; }

    // Both archive modes: "position", "orientation", "label", "mode", "type", "description",
    // "flags". A node read without "label" gets an empty label.
    void serialise(vx_archive& archive, vx_xml_node* element);
    // The same keys on an XML document directly.
    void serialise_xml(vx_xml_document& document, vx_xml_node* element);
};
