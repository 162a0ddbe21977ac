#pragma once
// c_microprocessor_definition: a microcontroller design. Its outside is a plate of width x length
// cells with the nodes through which the chip talks to the vehicle and a 16 x 16 symbol; its
// inside is the logic graph of the root group, with one pin bridge per node. Blocks and bridges
// share one id space: a new id is the id counter plus 1.
//
// Record (`serialise`), design pass: "name", "description" (strings, default empty), "width",
// "length" (u32, default 0), "id_counter" (u32, default 0), "id_counter_node" (u32, default the id
// counter), "transform_index" (u8, default 0), "sym0".."sym15" (u32, default 0), "nodes" (entries
// "n"); then in both passes the root group as child "group". Binary: the same fields in order
// without names. The file defaults differ from a new design's on purpose: a file without a name
// has an empty name.
//
// Reading refuses, in either mode, a design whose groups nest more than 8 deep, that holds more
// than 16384 blocks and bridges or more than 32768 nodes or groups, or (binary) whose bytes end
// early or hold a block of an unknown type: the design is then reset, one line is logged and the
// read reports failure. A read design whose id counter lies below an id it holds has the counter
// raised to that id. A design is read and linked on whichever thread loads it; reading starts no
// script and evaluates nothing.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_group.h"
#include "vehicle/microcontroller/graph/c_microprocessor_node.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;
class c_ui_context;
class vx_log_output;

// One input unlinked by remove_component, kept by the editor to restore it on undo.
struct microprocessor_link_undo_record
{
    // The block or bridge that holds the input.
    std::uint32_t component_id = 0;
    std::uint32_t input_index = 0;
    // The link it had.
    std::uint32_t link_component_id = 0;
    std::uint32_t link_node_index = 0;
};

inline constexpr std::uint32_t microprocessor_symbol_rows = 16;
// Sizes the chip is drawn and built with: the editor offers 1 to 32 cells a side.
inline constexpr std::int32_t microprocessor_max_side = 32;
// The symbol picture: 18 x 18 quads (the 16 x 16 symbol inside a dark ring).
inline constexpr std::uint32_t microprocessor_symbol_quads_per_side = 18;
inline constexpr std::uint32_t microprocessor_symbol_lit_colour = 0xffdcdcdcu;
inline constexpr std::uint32_t microprocessor_symbol_dark_colour = 0xff808080u;

// The symbol picture's vertices (position, colour, normal) and indices, two triangles a quad.
[[nodiscard]] vx_geometry_data<28>
microprocessor_symbol_mesh_data(const std::array<std::uint32_t, microprocessor_symbol_rows>& symbol);

class c_microprocessor_definition
{
public:
    c_microprocessor_definition();
    ~c_microprocessor_definition();
    // Nodes and blocks refer to each other by address; copy_from copies a design.
    c_microprocessor_definition(const c_microprocessor_definition&) = delete;
    c_microprocessor_definition& operator=(const c_microprocessor_definition&) = delete;

    // Name, description and size back to a new design's; no nodes, symbol rows, blocks, bridges
    // or groups; both id counters 0. The file path, mirror flags and geometry stay.
    void reset();
    // Resets, then reads the source's binary form with both passes: a copy of what a save holds,
    // runtime values included. False (and reset) when the source's form could not be read back.
    bool copy_from(c_microprocessor_definition& source);
    // The first block of the root group with the id, else its first bridge with it, else null.
    [[nodiscard]] c_microprocessor_component_base* find_component(std::uint32_t component_id);
    // Gives every node its bridge (a new one for a node without a bridge id), then resolves the
    // links of the root group and its nested groups.
    void link_nodes_to_bridges();
    // Replaces the node's bridge by a new one of its mode and kind (none for a kind without a
    // bridge class, when the node keeps its bridge id). The caller refreshes the links.
    void rebuild_node_bridge(c_microprocessor_node& node);
    // Deletes the first node with the id, its bridge and every link to that bridge.
    void remove_node(std::uint32_t node_id);
    // Deletes every block and bridge of the root group with the id and unlinks every input that
    // named it, recording each in `undo` (when given) in block and pin order.
    void remove_component(std::uint32_t component_id, vx_ring_array<microprocessor_link_undo_record>* undo);

    // ---- geometry (c_microprocessor_definition_geometry.cpp) ---------------------------------
    // Surfaces, logic nodes and voxels from width, length and nodes, then the stored mirror flags
    // applied. Surfaces: per cell (x outer, z inner) -y shape 1 and +y shape 0; per x the -z and
    // +z edges; per z the -x and +x edges. Buoyancy: -y shape 1 per cell. Logic nodes: one per
    // valid node (on the plate, y = 0, alone on its cell), in node order.
    void rebuild_geometry();
    // Mirrors each axis whose bit differs from the stored flags, then stores the flags.
    void set_mirror_flags(std::uint8_t flags);
    // Negates the chosen coordinates of every voxel and logic node, then mirror_surfaces.
    void mirror_axes(bool mirror_x, bool mirror_y, bool mirror_z);
    // Every surface, then every buoyancy surface, through the definitions' mirror rule.
    void mirror_surfaces(const vx_vec3i& signs);
    // True when the node's position is on the plate (0 <= x < width, y = 0, 0 <= z < length) and
    // no other node shares it. Answers from the cell map of the last rebuild_geometry.
    [[nodiscard]] bool node_is_valid(const c_microprocessor_node& node) const;
    // Replaces the symbol mesh with a new one (no GPU work without a manager).
    void build_symbol_mesh(c_resource_manager_deferred* resources);
    // Editor seams: labels of blocks without one and of every bridge, then the symbol mesh.
    void build_visuals(c_ui_context* context, c_resource_manager_deferred* resources);
    void rebuild_bridge_labels(c_ui_context* context);
    // A block's title is its catalogue name; a bridge's is its node's label with the lines "type"
    // (kind name and "input"/"output") and "desc". A bridge without a node gets no label.
    void build_component_label(c_ui_context* context, c_microprocessor_component_base& component);
    void release_visuals(c_resource_manager_deferred* resources);

    // The design's record in the context's passes. False when a read was refused (above).
    bool serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* element,
                   vx_log_output* log = nullptr);

    // Where the design was loaded from; empty for a new design.
    vx_string file_path;
    std::uint32_t load_status = 0;
    bool loaded = false;
    // The editor's (not owned); null on the server.
    c_ui_context* ui_context = nullptr;
    vx_string name{"Microcontroller"};
    vx_string description{"No description set."};
    // Cells along x and z.
    std::int32_t width = 2;
    std::int32_t length = 2;
    vx_ring_array<vx_owned_ptr<c_microprocessor_node>> nodes;
    // Bit i of row j lights cell (i, j).
    std::array<std::uint32_t, microprocessor_symbol_rows> symbol{};
    // The last id given to a block or bridge.
    std::uint32_t id_counter = 0;
    // The last id given to a node.
    std::uint32_t node_id_counter = 0;
    c_microprocessor_component_group root;

    // Geometry derived from the fields above by the chip's builder.
    vx_ring_array<c_definition_logic_node> logic_nodes;
    vx_ring_array<vx_owned_ptr<c_definition_surface>> surfaces;
    vx_ring_array<vx_owned_ptr<c_definition_surface>> buoyancy_surfaces;
    vx_ring_array<c_definition_voxel> voxels;
    // Bits 0, 1 and 2 mirror the chip along x, y and z.
    std::uint8_t mirror_flags = 0;
    // The editor's symbol mesh and icon target; released by the editor.
    c_resource_handle symbol_mesh;
    c_resource_handle icon_target;
    // One entry per cell of the plate (clamped to 32 x 32): how many nodes stand on it, capped at 2.
    std::array<std::uint8_t, microprocessor_max_side * microprocessor_max_side> node_cell_counts{};

private:
    // Deletes every block, then every bridge, of the root group with the id, and forgets every
    // pointer to them held by nodes and bridge lists.
    void delete_root_components(std::uint32_t component_id);
    // Unlinks every input of the root group's blocks, then bridges, that names the id.
    void unlink_inputs_naming(std::uint32_t component_id,
                              vx_ring_array<microprocessor_link_undo_record>* undo);
    void forget_block(const c_microprocessor_component_base* block);
    bool finish_read(vx_archive& archive, const microprocessor_design_read_limits& limits,
                     vx_log_output* log);
};
