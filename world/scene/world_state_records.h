#pragma once
// World-state records whose layout the save fixes: the snapshot of a script's saved Lua data (the
// mineral rock is in world/objects, the add-on path node in world/tiles, a vehicle's transponder
// in world/environment). Each has one serialise routine for both directions and both archive modes; a
// default-constructed record is the one a list makes before reading it.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/transponder_record.h"
#include "world/objects/c_mineral_rock.h"
#include "world/tiles/addon_node.h"

#include <cstdint>

// One value of a saved Lua table.
struct script_value_snapshot
{
    std::int32_t key_type = 2;
    std::int32_t type = 0;
    vx_string name;
    vx_string value;

    // "key_type" (default 2), "type", "name", "value".
    void serialise(vx_archive& archive, vx_xml_node* node);
};

struct script_table_snapshot;
// Its copy is declared below; its list of child tables must not ask for it before it is complete.
template <>
inline constexpr bool vx_ring_array_copyable<script_table_snapshot> = true;

// A saved Lua table: its values and its child tables, nested to any depth.
struct script_table_snapshot
{
    // Declared here and defaulted in the source: the member lists hold this type, so its copy
    // must not be deduced from theirs.
    script_table_snapshot();
    ~script_table_snapshot();
    script_table_snapshot(const script_table_snapshot& other);
    script_table_snapshot(script_table_snapshot&& other) noexcept;
    script_table_snapshot& operator=(const script_table_snapshot& other);
    script_table_snapshot& operator=(script_table_snapshot&& other) noexcept;

    vx_ring_array<script_value_snapshot> values;
    vx_ring_array<script_table_snapshot> tables;
    std::int32_t key_type = 2;
    vx_string name;

    // "key_type", "name", then "var" (items "v") and "table" (items "t", each a table again).
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
};

// The root table of an add-on script's data file, in "g_savedata".
void serialise_child_g_savedata(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                script_table_snapshot& root);
