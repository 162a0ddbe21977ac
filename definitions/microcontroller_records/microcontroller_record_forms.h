#pragma once
// The child elements and lists through which a microcontroller design stores its components,
// groups, pin nodes, node types and selector options. Each is one of the archive's generic forms
// around the record's own serialise routine; the records themselves belong to the microcontroller
// classes, so these take any record with the matching routine.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>
#include <utility>

// A whole design as child `name`; the empty name reads and writes it on the parent itself.
template <vx_archive_record Design>
void serialise_child_microprocessor(vx_archive& archive, vx_xml_node* parent, const char* name,
                                    Design& design)
{
    if (name == nullptr || name[0] == '\0')
    {
        design.serialise(archive, parent);
        return;
    }
    archive.serialise_child(parent, name, design);
}

// The design's root group as "group".
template <vx_context_record Group>
void serialise_child_component_group(vx_archive& archive, const vx_serialise_context& context,
                                     vx_xml_node* parent, Group& group)
{
    archive.serialise_child(context, parent, "group", group);
}

// Owned groups as "groups" with entries "g": XML reading appends, binary replaces.
template <vx_context_record Group>
void serialise_group_list(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                          vx_ring_array<vx_owned_ptr<Group>>& list)
{
    archive.serialise_list(context, parent, "groups", "g", list);
}

// Owned components of one family as a polymorphic list ("c" entries with "type" and "object");
// the factory gives null for a type it does not know, and that entry is skipped.
template <vx_typed_record Base, typename Factory>
void serialise_component_list(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                              const char* list_name, vx_ring_array<vx_owned_ptr<Base>>& list,
                              Factory&& factory)
{
    archive.serialise_polymorphic_list(context, parent, list_name, list, std::forward<Factory>(factory));
}

// One component through its own (virtual) routine.
template <vx_context_record Component>
void serialise_child_microprocessor_component(vx_archive& archive, const vx_serialise_context& context,
                                              vx_xml_node* parent, const char* name, Component& component)
{
    archive.serialise_child(context, parent, name, component);
}

// Owned pin nodes as "nodes" with entries "n".
template <vx_context_record Node>
void serialise_node_list(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                         vx_ring_array<vx_owned_ptr<Node>>& list)
{
    archive.serialise_list(context, parent, "nodes", "n", list);
}

// A pin's logic node definition as "node".
inline void serialise_child_node_definition(vx_archive& archive, vx_xml_node* parent,
                                            c_definition_logic_node& node)
{
    archive.serialise_child(parent, "node", node);
}

// A group's node-type record as "data".
template <vx_archive_record Data>
void serialise_child_node_type_data(vx_archive& archive, vx_xml_node* parent, Data& data)
{
    archive.serialise_child(parent, "data", data);
}

// Port records held by value ("inputs"/"i", "outputs"/"o").
template <vx_archive_record Port>
void serialise_port_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                         const char* entry_name, vx_ring_array<Port>& list)
{
    archive.serialise_list(parent, list_name, entry_name, list);
}

// Selector options as "items" with entries "i".
template <vx_archive_record Item>
void serialise_selector_item_list(vx_archive& archive, vx_xml_node* parent, vx_ring_array<Item>& list)
{
    archive.serialise_list(parent, "items", "i", list);
}

// Input nodes: the empty element is removed only when the caller asks.
template <vx_context_record Input>
void serialise_child_node_input(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                const char* name, Input& node, bool drop_if_empty)
{
    archive.serialise_child(context, parent, name, node, drop_if_empty);
}

// The second input kind: an empty element is always removed.
template <vx_context_record Input>
void serialise_child_node_input_nodrop(vx_archive& archive, const vx_serialise_context& context,
                                       vx_xml_node* parent, const char* name, Input& node)
{
    archive.serialise_child(context, parent, name, node, true);
}

template <vx_context_record Output>
void serialise_child_node_output(vx_archive& archive, const vx_serialise_context& context,
                                 vx_xml_node* parent, const char* name, Output& node)
{
    archive.serialise_child(context, parent, name, node, true);
}

template <vx_context_record Output>
void serialise_child_node_output_out1(vx_archive& archive, const vx_serialise_context& context,
                                      vx_xml_node* parent, Output& node)
{
    archive.serialise_child(context, parent, "out1", node, true);
}
