#pragma once
// The texts one definition file gives the text table, taken from its parsed "definition" element.

#include "definitions/text_table.h"
#include "engine/serialise/xml_library.h"

// Appends, for the file named `base` (without ".xml"), "def_<base>_name" when the element has a
// "name", "_desc" and "_s_desc" when it has "tooltip_properties", and "_node_<n>_label" and
// "_node_<n>_desc" for each "logic_node" of "logic_nodes"; each entry is {key, text, text}.
void definition_texts_append(const vx_string& base, const vx_xml_node* definition,
                             vx_ring_array<definition_text>& out);
