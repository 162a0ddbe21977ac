/*
 * Copies a logic node and moves its fields to or from storage by two routes, a generic archive and
 * an XML document, which use the same keys and defaults; a new field therefore has to be added to
 * the copy and to both routes.
 */
#include "definitions/microcontroller_records/c_definition_logic_node.h"

#include "engine/serialise/formats/definition_enum_binders.h"

void c_definition_logic_node::copy_from(const c_definition_logic_node& other)
{
    label = other.label;
    description = other.description;
    position = other.position;
    orientation = other.orientation;
    mode = other.mode;
    type = other.type;
    flags = other.flags;
}

void c_definition_logic_node::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "position", position, {});
    archive.serialise_s32(element, "orientation", orientation, 0);
    archive.serialise_string(element, "label", label, "");
    serialise_attr_mode(archive, element, mode);
    serialise_attr_type(archive, element, type);
    archive.serialise_string(element, "description", description, "");
    archive.serialise_u32(element, "flags", flags, 0);
}

void c_definition_logic_node::serialise_xml(vx_xml_document& document, vx_xml_node* element)
{
    // Writing leaves the element out for a default position, while reading always makes the call,
    // so a missing element can fall back to the default {}.
    if (!document.is_writing() || position != vx_vec3i())
    {
        document.serialise_elem_vec3i(element, "position", position, {});
    }
    document.serialise_attr_s32(element, "orientation", orientation, 0);
    document.serialise_attr_string(element, "label", label, "");
    serialise_attr_mode(document, element, mode);
    serialise_attr_type(document, element, type);
    document.serialise_attr_string(element, "description", description, "");
    document.serialise_attr_u32(element, "flags", flags, 0);
}
