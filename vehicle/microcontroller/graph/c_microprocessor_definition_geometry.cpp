// The chip as a physical object: its voxels, surfaces and logic nodes derived from the design,
// their mirroring, the symbol picture and the editor labels of blocks and bridges.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/block_orientation.h"
#include "definitions/surface_mirror.h"
#include "definitions/text_table.h"
#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include <algorithm>
#include <cstring>

namespace
{

// These numbers are stored as a surface's orientation and passed to voxel_orientation_to_matrix,
// so they must keep to the numbering used there.
constexpr std::int32_t face_pos_x = 0;
constexpr std::int32_t face_neg_x = 1;
constexpr std::int32_t face_pos_y = 2;
constexpr std::int32_t face_neg_y = 3;
constexpr std::int32_t face_pos_z = 4;
constexpr std::int32_t face_neg_z = 5;
constexpr std::int32_t shape_open = 0;
constexpr std::int32_t shape_whole = 1;
constexpr text_id text_input = 824;
constexpr text_id text_output = 825;

// A side as the geometry uses it: 0 to 32.
std::int32_t built_side(std::int32_t side)
{
    // Width and length come unchecked from the record. The clamp bounds the loops and keeps cell
    // indices inside the 32 x 32 map: 40 becomes 32 and -3 becomes 0.
    return std::clamp(side, 0, microprocessor_max_side);
}

void add_surface(vx_ring_array<vx_owned_ptr<c_definition_surface>>& list, std::int32_t x, std::int32_t z,
                 std::int32_t face, std::int32_t shape)
{
    vx_owned_ptr<c_definition_surface> surface = vx_make_owned<c_definition_surface>();
    surface->position = vx_vec3i(x, 0, z);
    surface->orientation = face;
    surface->rotation = 0;
    surface->shape = shape;
    // The matrix is derived from the same face and rotation as stored above, so they have to
    // change together.
    voxel_orientation_to_matrix(face, 0, surface->matrix);
    list.push_back(std::move(surface));
}

// Index of the cell in the node cell map, or -1 off the plate.
std::int32_t cell_index(const vx_vec3i& position, std::int32_t width, std::int32_t length)
{
    if (position.y != 0 || position.x < 0 || position.z < 0 || position.x >= width || position.z >= length)
    {
        return -1;
    }
    // The stride is 32 whatever the plate's length, so cell (2, 0, 5) is entry 69 and the largest
    // index, 31 * 32 + 31, is 1023, the last entry of the map.
    return position.x * microprocessor_max_side + position.z;
}

} // namespace

vx_geometry_data<28>
microprocessor_symbol_mesh_data(const std::array<std::uint32_t, microprocessor_symbol_rows>& symbol)
{
    constexpr std::uint32_t side = microprocessor_symbol_quads_per_side;
    // Quads share no vertices, so that each can have its own colour: 324 quads take 1296 vertices
    // and 1944 indices.
    vx_geometry_data<28> data(side * side * 4, side * side * 6);
    const float step = 1.0f / static_cast<float>(side);
    std::uint32_t quad = 0;
    for (std::uint32_t i = 0; i < side; ++i)
    {
        for (std::uint32_t j = 0; j < side; ++j, ++quad)
        {
            // Subtracting a half centres the picture on the origin, from -0.5 to 0.5 on both axes.
            const float x0 = static_cast<float>(i) / static_cast<float>(side) - 0.5f;
            const float y0 = static_cast<float>(j) / static_cast<float>(side) - 0.5f;
            data.set_quad_position(quad, x0, x0 + step, y0, y0 + step);
            data.set_quad_normal(quad, 0.0f, 1.0f, 0.0f);
            const bool inside = i >= 1 && i <= 16 && j >= 1 && j <= 16;
            // The outer ring shifts the symbol by one quad: i = 1, j = 1 shows bit 0 of row 0, and
            // i = 16, j = 3 shows bit 15 of row 2. Testing inside first keeps j - 1 from wrapping
            // at 0 or running past row 15.
            const bool lit = inside && ((symbol[j - 1] >> (i - 1)) & 1u) != 0;
            const std::uint32_t colour =
                lit ? microprocessor_symbol_lit_colour : microprocessor_symbol_dark_colour;
            for (std::uint32_t c = 0; c < 4; ++c)
            {
                // A vertex is 28 bytes, with the colour after the 12 bytes of position. Corner 1
                // of quad 2 is vertex 9, so its colour starts at byte 9 * 28 + 12 = 264.
                std::memcpy(data.vertex_bytes.data() + (std::size_t{quad} * 4 + c) * 28 + 12, &colour, 4);
            }
        }
    }
    data.fill_quad_indices(side * side);
    return data;
}

void c_microprocessor_definition::rebuild_geometry()
{
    const std::int32_t w = built_side(width);
    const std::int32_t l = built_side(length);

    surfaces.delete_all();
    buoyancy_surfaces.delete_all();
    for (std::int32_t x = 0; x < w; ++x)
    {
        for (std::int32_t z = 0; z < l; ++z)
        {
            add_surface(surfaces, x, z, face_neg_y, shape_whole);
            add_surface(surfaces, x, z, face_pos_y, shape_open);
        }
    }
    // Only the rim gets side faces. A 2 x 2 plate has 8 faces from the loop above, 4 from this one
    // and 4 from the next, 16 in all.
    for (std::int32_t x = 0; x < w; ++x)
    {
        add_surface(surfaces, x, 0, face_neg_z, shape_open);
        add_surface(surfaces, x, l - 1, face_pos_z, shape_open);
    }
    for (std::int32_t z = 0; z < l; ++z)
    {
        add_surface(surfaces, 0, z, face_neg_x, shape_open);
        add_surface(surfaces, w - 1, z, face_pos_x, shape_open);
    }
    for (std::int32_t x = 0; x < w; ++x)
    {
        for (std::int32_t z = 0; z < l; ++z)
        {
            add_surface(buoyancy_surfaces, x, z, face_neg_y, shape_whole);
        }
    }

    // One pass over the nodes counts them per cell; a design may hold many nodes.
    node_cell_counts.fill(0);
    for (const vx_owned_ptr<c_microprocessor_node>& node : nodes)
    {
        const std::int32_t cell = cell_index(node->position, w, l);
        // Only none, one or several matters, so counting stops at 2 and the byte cannot wrap
        // however many nodes share a cell.
        if (cell >= 0 && node_cell_counts[static_cast<std::size_t>(cell)] < 2)
        {
            ++node_cell_counts[static_cast<std::size_t>(cell)];
        }
    }
    logic_nodes.destroy();
    for (const vx_owned_ptr<c_microprocessor_node>& node : nodes)
    {
        // Needs the finished counts, hence the second loop: during counting, the first of two
        // nodes on a cell would still look alone. Both are left out here. Skipped nodes also shift
        // the indices: if node 1 of three is invalid, logic node 1 comes from node 2.
        if (!node_is_valid(*node))
        {
            continue;
        }
        c_definition_logic_node entry;
        entry.position = node->position;
        entry.mode = node->mode;
        entry.type = node->type;
        entry.label = node->label;
        entry.description = node->description;
        entry.orientation = 0;
        entry.flags = 0;
        logic_nodes.push_back(std::move(entry));
    }

    voxels.destroy();
    for (std::int32_t x = 0; x < w; ++x)
    {
        for (std::int32_t z = 0; z < l; ++z)
        {
            c_definition_voxel voxel;
            voxel.position = vx_vec3i(x, 0, z);
            voxel.flags = 1;
            voxels.push_back(voxel);
        }
    }

    // The fresh geometry is unmirrored; the stored flags are applied again.
    mirror_axes((mirror_flags & 1u) != 0, (mirror_flags & 2u) != 0, (mirror_flags & 4u) != 0);
}

bool c_microprocessor_definition::node_is_valid(const c_microprocessor_node& node) const
{
    const std::int32_t cell = cell_index(node.position, built_side(width), built_side(length));
    // The node itself is in the count, so 1 means it stands alone. After a node is added or moved
    // the answer holds only once rebuild_geometry has run again.
    return cell >= 0 && node_cell_counts[static_cast<std::size_t>(cell)] == 1;
}

void c_microprocessor_definition::set_mirror_flags(std::uint8_t flags)
{
    // Mirroring an axis twice restores it, so only the differing bits are applied. Going from 1 to
    // 6 changes all three: x is mirrored back, y and z are mirrored anew.
    const std::uint32_t changed = static_cast<std::uint32_t>(flags ^ mirror_flags);
    for (std::uint32_t bit = 0; bit < 3; ++bit)
    {
        if ((changed & (1u << bit)) != 0)
        {
            mirror_axes(bit == 0, bit == 1, bit == 2);
        }
    }
    // mirror_axes leaves this field alone, so it is stored here for the next rebuild_geometry to
    // apply to its unmirrored result.
    mirror_flags = flags;
}

void c_microprocessor_definition::mirror_axes(bool mirror_x, bool mirror_y, bool mirror_z)
{
    // Each coordinate is multiplied by its sign, so mirroring x takes (3, 0, 1) to (-3, 0, 1).
    // With all three false the positions stay as they are. The design's own nodes are not touched,
    // so their validity does not depend on the mirroring.
    const vx_vec3i signs(mirror_x ? -1 : 1, mirror_y ? -1 : 1, mirror_z ? -1 : 1);
    for (c_definition_voxel& voxel : voxels)
    {
        voxel.position = vx_vec3i_mul(voxel.position, signs);
    }
    for (c_definition_logic_node& node : logic_nodes)
    {
        node.position = vx_vec3i_mul(node.position, signs);
    }
    mirror_surfaces(signs);
}

void c_microprocessor_definition::mirror_surfaces(const vx_vec3i& signs)
{
    for (auto* list : {&surfaces, &buoyancy_surfaces})
    {
        for (vx_owned_ptr<c_definition_surface>& surface : *list)
        {
            mirror_surface(*surface, signs);
        }
    }
}

void c_microprocessor_definition::build_symbol_mesh(c_resource_manager_deferred* resources)
{
    if (resources == nullptr)
    {
        return;
    }
    // The old mesh is queued for destruction before create_geometry reuses the same handle; in the
    // other order the new mesh would be the one queued.
    resources->queue_destroy_object(symbol_mesh);
    resources->create_geometry(symbol_mesh);
    vx_geometry_data<28> data = microprocessor_symbol_mesh_data(symbol);
    resources->queue_update_geometry(symbol_mesh, data);
}

void c_microprocessor_definition::build_visuals(c_ui_context* context, c_resource_manager_deferred* resources)
{
    // Kept so that unlink_inputs_naming can rebuild a block's label later when one of its links is
    // cut.
    ui_context = context;
    for (vx_owned_ptr<c_microprocessor_component_base>& block : root.components)
    {
        // A block that has a label keeps it. Bridge labels are always redone below, since their
        // text comes from the node's label and description.
        if (!block->label)
        {
            build_component_label(context, *block);
        }
    }
    rebuild_bridge_labels(context);
    build_symbol_mesh(resources);
}

void c_microprocessor_definition::rebuild_bridge_labels(c_ui_context* context)
{
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : root.bridges)
    {
        build_component_label(context, *bridge);
    }
}

void c_microprocessor_definition::build_component_label(c_ui_context* context,
                                                        c_microprocessor_component_base& component)
{
    (void)context;
    if (!component.is_bridge())
    {
        const vx_ring_array<microprocessor_block_definition>& catalogue =
            microprocessor_block_definitions_get();
        const std::uint32_t type = component.get_type();
        // The type doubles as the catalogue index; one beyond its end gives an empty title instead
        // of a read past the list.
        component.build_label(type < catalogue.size() ? catalogue.at(type).name : vx_string());
        return;
    }
    const c_microprocessor_node* node = nullptr;
    for (const vx_owned_ptr<c_microprocessor_node>& candidate : nodes)
    {
        // The owner is found by id and not through node->bridge, so this also works before
        // link_nodes_to_bridges has run.
        if (candidate->component_id == component.id)
        {
            node = candidate.get();
            break;
        }
    }
    if (node == nullptr)
    {
        return;
    }
    vx_string direction;
    text_table_get(direction, node->mode == e_logic_node_mode::input ? text_input : text_output);
    vx_string kind = logic_node_type_name(node->type);
    kind.append(vx_string(" "));
    kind.append(direction);
    vx_ring_array<microprocessor_property_line> lines;
    lines.push_back({vx_string("type"), kind});
    lines.push_back({vx_string("desc"), node->description});
    // An existing label is refilled in place, so this can be called again after the node's text
    // changes.
    if (!component.label)
    {
        component.label = vx_make_owned<microprocessor_component_label>();
    }
    component.label->title = node->label;
    component.label->title_settings = microprocessor_label_title_settings;
    component.label->detail = format_label_detail(lines);
    component.label->detail_settings = microprocessor_label_detail_settings;
}

void c_microprocessor_definition::release_visuals(c_resource_manager_deferred* resources)
{
    for (vx_owned_ptr<c_microprocessor_component_base>& block : root.components)
    {
        block->release_label(nullptr);
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : root.bridges)
    {
        bridge->release_label(nullptr);
    }
    // Labels are released even without a manager; only the GPU handles need one.
    if (resources != nullptr)
    {
        resources->queue_destroy_object(symbol_mesh);
        resources->queue_destroy_object(icon_target);
    }
}
