#pragma once
// The localised label and description of a definition's logic nodes, from the text table with the
// key hints expanded. `definition_name` is the definition's file name without folder and ".xml"
// (`c_component_definition::file_name`), the name the text table files the node texts under; n
// counts the nodes from 0 in file order.

#include "engine/core/vx_string.h"

#include <cstdint>

// "def_" + name + "_node_" + n + "_label"; the key itself when the table has no such text.
[[nodiscard]] vx_string definition_node_label_text(const vx_string& definition_name, std::uint32_t n);
// The same with "_desc".
[[nodiscard]] vx_string definition_node_description_text(const vx_string& definition_name, std::uint32_t n);
