#pragma once
// The fire maps of a body as vehicle data holds them (context flag bit 2): a map per compartment
// and one for the body's outside, each a list of burning cells ("active_fire<i>") whose nodes are
// the burning surface kinds of the cell.
//
// XML: map attribute "count" (left out when 0) and the cells "active_fire0", "active_fire1", ...;
// a cell holds "nodes" (always written, one "f" per node: "type", "timer", "active") and "pos".
// Binary: u32 cell count; per cell a u16 node count, the nodes (i32 type, u32 timer, 1-byte
// active) and the position (3 x i32).
//
// Reading is bounded by the input: a cell is made only for an "active_fire<i>" element that is
// there with i below "count" (in index order, the first of a repeated index kept), and in binary
// only while bytes are left; an entry cut short is dropped.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>

class c_scene_vehicle_body;

// The most compartment maps, cells or nodes a read makes.
inline constexpr std::uint32_t compartment_fire_list_limit = 32768;

struct compartment_fire_node
{
    // The burning surface kind.
    std::int32_t type = 0;
    std::uint32_t timer = 0;
    bool active = false;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// One burning cell.
struct active_fire
{
    vx_ring_array<vx_owned_ptr<compartment_fire_node>> nodes;
    vx_vec3i pos;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// One fire map.
struct compartment_fire
{
    vx_ring_array<vx_owned_ptr<active_fire>> cells;

    [[nodiscard]] bool empty() const { return cells.empty(); }
    void serialise(vx_archive& archive, vx_xml_node* element);
};

// The list "nodes" of "f" entries (XML appends; binary replaces).
void serialise_fire_nodes(vx_archive& archive, vx_xml_node* parent,
                          vx_ring_array<vx_owned_ptr<compartment_fire_node>>& list);

// One map as the child `name` (dropped when empty).
void serialise_child_compartment_fire(vx_archive& archive, vx_xml_node* parent, const char* name,
                                      compartment_fire& map);

// The fixed-count list "compartment_fires". XML: attribute "size" (left out when 0) and one "f"
// per map holding the map in an inner "f" (dropped when empty); reading sizes the array by
// "size" (a missing element changes nothing, a missing "size" empties it, a "size" above the
// limit reads no map) and reads the n-th "f" into map n, ignoring "f" elements beyond "size".
// Binary: the list count, then the maps; reading empties the array first and reads no map for a
// count the bytes left cannot hold.
void serialise_compartment_fires(vx_archive& archive, vx_xml_node* parent, vx_array<compartment_fire>& maps);

// A body's fire maps after its component list (context flag bit 2 only): the outer map, then
// one map per compartment. The body keeps no fire maps yet: every map is written empty, maps
// read are checked and dropped, and reading empties the body's burning list.
void serialise_body_fire_maps(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* node);
