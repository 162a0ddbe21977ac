#pragma once
// c_vehicle_logic_node_link: one wire of a vehicle, stored in its "logic_node_links" list, and the
// per-link wiring steps that join the two logic ports it names.
//
// Record:
//   "voxel_pos_0", "voxel_pos_1"  child {x, y, z}, omitted when all 0; binary 3 x i32 each
//   "type"                        e_logic_node_type as an integer, omitted when 0; binary i32
//                                 (fewer than 4 bytes left reads 0)
//   "node_0", "node_1"            omitted when 0; binary: bits 16-23 and 24-31 of the type's i32
//                                 (numbers up to 255; the type is its low 16 bits), so a link
//                                 without them keeps its bytes. The end's logic node by its number in
//                                 the component definition's "logic_nodes" list, from 1. A
//                                 one-voxel part keeps every node at voxel 0, where two nodes of
//                                 one type and mode (a wheel's brake amount and steering) cannot
//                                 be told apart by position; 0 finds the node by position.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

class c_scene_vehicle_component_base;
class c_vehicle_logic_slot;
class c_vehicle_slot_base;

class c_vehicle_logic_node_link
{
public:
    void serialise(vx_archive& archive, vx_xml_node* element);
    // The drawn width of a link of the type: rope 4 highlighted, else 3; the rest 1 and 0.4.
    [[nodiscard]] static float line_width(e_logic_node_type link_type, bool highlighted);

    vx_vec3i voxel_pos_0;
    vx_vec3i voxel_pos_1;
    e_logic_node_type type = e_logic_node_type::on_off;
    std::uint32_t node_0 = 0;
    std::uint32_t node_1 = 0;

    // Found by the wiring, not stored.
    c_vehicle_logic_slot* port_0 = nullptr;
    c_vehicle_logic_slot* port_1 = nullptr;
    // The electric or rope ports the network linking found at the two ends, not stored.
    c_vehicle_slot_base* network_port_0 = nullptr;
    c_vehicle_slot_base* network_port_1 = nullptr;
};

// What the wiring asks of the vehicle.
class vehicle_logic_link_lookup
{
public:
    // The component whose body's voxel index holds the voxel, or null.
    [[nodiscard]] virtual c_scene_vehicle_component_base* component_at(const vx_vec3i& voxel) = 0;
    // False when the bodies of the two voxels both have a group number and the numbers differ.
    [[nodiscard]] virtual bool may_join(const vx_vec3i& voxel_0, const vx_vec3i& voxel_1) = 0;

protected:
    ~vehicle_logic_link_lookup() = default;
};

// True for the signal link types (on/off, number, composite, video, audio).
[[nodiscard]] bool is_signal_link_type(e_logic_node_type type);

// The logic port of the component whose node has the type and sits at the voxel (turned into the
// component frame through its orientation): the first such port of the mode, else the first such
// port of any mode, else null. A link names its ends by voxel and type only, and a one-voxel part
// keeps all its nodes at voxel 0, so the mode tells a button's output from its input.
// With `node_number` (from 1) only the port bound to that node of the definition's list counts,
// wherever the node sits; a number past the list, or a node of another type, finds nothing.
[[nodiscard]] c_vehicle_logic_slot* find_logic_port_at(c_scene_vehicle_component_base& component,
                                                       const vx_vec3i& voxel, e_logic_node_type type,
                                                       e_logic_node_mode mode, std::uint32_t node_number = 0);

// Wires one link: signal types only; both ends' ports are found (an output at the first end, an
// input at the second, where the part has them) and remembered in the link; when both exist the
// first end's port is connected to the second (only an output acts, so a link is stored output
// end first). True when `connect` was called.
bool wire_logic_node_link(c_vehicle_logic_node_link& link, vehicle_logic_link_lookup& lookup);
