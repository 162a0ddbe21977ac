/*
 * Turns a component variant into render-list items or builder vertices. first_variant picks whose
 * geometry and surfaces are used, while the part matrix and mirror parity come from the variant
 * passed in; mixing up the two would misplace a mirrored component. The single-mesh functions
 * share add_mesh_items and add_mesh_layer, which apply the part matrix to the current and the
 * previous world transform. component_definition_render combines the data mesh, the parts from
 * component_rest_pose_of, the wheel parts for type 41 and the block surfaces.
 */
#include "render/definitions/component_definition_drawing.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "render/definitions/component_definition_rest_pose.h"

namespace
{
// Flag bit of an advanced wheel drawn without its suspension parts.
constexpr std::uint32_t wheel_flag_no_suspension = 1u << 23;
// Surface mesh ids the block set holds.
constexpr std::uint32_t surface_mesh_id_end = 67;

// A null first entry means that the variant serves as its own variant 0.
const c_component_definition& first_variant(const c_component_definition& variant)
{
    return variant.mirror_variants[0] != nullptr ? *variant.mirror_variants[0] : variant;
}

vx_mat4d placed(const vx_mat4d& world, const c_component_definition& variant)
{
    return world * vx_mat4d_from_mat4(variant.part_matrix);
}

// The lowest byte is the first channel: 0xff2020ff becomes 255, 32, 32, 255.
vx_color slot_color(render_rgba8 word)
{
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

// The same part matrix goes onto both world transforms, so the two placements differ by the
// component's movement alone. A nonzero parity asks for reversed winding, because mirroring on an
// odd number of axes turns the faces inside out.
void add_mesh_items(const c_component_definition& variant, const c_component_mesh& mesh, render_list& list,
                    const vx_mat4d& world, const vx_mat4d& world_prev, const render_override_colors& colors,
                    bool is_preview, bool damaged)
{
    mesh_add_render_items(mesh, list, placed(world, variant), placed(world_prev, variant),
                          variant.mirror_parity != 0, colors, is_preview, damaged);
}

void add_mesh_layer(const c_component_definition& variant, const c_component_mesh& mesh, render_list& list,
                    const vx_mat4d& world, const vx_mat4d& world_prev, std::size_t layer,
                    const render_override_colors& colors, bool is_preview, float intensity, bool damaged)
{
    mesh_add_render_layer(mesh, list, placed(world, variant), placed(world_prev, variant),
                          variant.mirror_parity != 0, layer, colors, is_preview, intensity, damaged);
}

// The shared base at "constraint_pos_parent" and, unless flag bit 23 is set, the wishbone, plate,
// suspension base and spring at the part matrix.
void add_wheel_parts(const c_component_definition& variant, const c_component_definition& first,
                     render_list& list, const vx_mat4d& world, const render_override_colors& colors)
{
    const bool reverse = variant.mirror_parity != 0;
    vx_mat4d base_offset;
    base_offset.set_translation(vx_vec3d_from_vec3(first.constraint_pos_parent));
    // The offset is multiplied on the right so that it is taken in the part's own space. The
    // result serves as both current and previous transform, so the base carries no movement.
    const vx_mat4d base = placed(world, variant) * base_offset;
    render_list_add_item(list, base, base, first.wheel_meshes[0].get(), colors, reverse, true, false);
    // The flag is read from the drawn variant although the meshes come from variant 0. Flags of
    // 0x800000 stop here with the base alone; flags of 0 go on to add four more meshes.
    if ((variant.flags & wheel_flag_no_suspension) != 0)
    {
        return;
    }
    const vx_mat4d at_part = placed(world, variant);
    for (std::size_t part = 3; part <= 6; ++part)
    {
        render_list_add_item(list, at_part, at_part, first.wheel_meshes[part].get(), colors, reverse, true,
                             false);
    }
}
} // namespace

void component_definition_add_mesh_0(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged)
{
    add_mesh_items(variant, first_variant(variant).mesh_0, list, world, world_prev, colors, is_preview,
                   damaged);
}

void component_definition_add_mesh_1(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged)
{
    add_mesh_items(variant, first_variant(variant).mesh_1, list, world, world_prev, colors, is_preview,
                   damaged);
}

void component_definition_add_mesh_2(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged)
{
    add_mesh_items(variant, first_variant(variant).mesh_2, list, world, world_prev, colors, is_preview,
                   damaged);
}

void component_definition_add_mesh_0_layer(const c_component_definition& variant, render_list& list,
                                           const vx_mat4d& world, const vx_mat4d& world_prev,
                                           std::size_t layer, const render_override_colors& colors,
                                           bool is_preview, float intensity, bool damaged)
{
    add_mesh_layer(variant, first_variant(variant).mesh_0, list, world, world_prev, layer, colors, is_preview,
                   intensity, damaged);
}

void component_definition_add_mesh_1_layer(const c_component_definition& variant, render_list& list,
                                           const vx_mat4d& world, const vx_mat4d& world_prev,
                                           std::size_t layer, const render_override_colors& colors,
                                           bool is_preview, float intensity, bool damaged)
{
    add_mesh_layer(variant, first_variant(variant).mesh_1, list, world, world_prev, layer, colors, is_preview,
                   intensity, damaged);
}

void component_definition_add_editor_mesh(const c_component_definition& variant, render_list& list,
                                          const vx_mat4d& world)
{
    const c_component_definition& first = first_variant(variant);
    vx_mat4d m = vx_mat4d_from_mat4(variant.part_matrix);
    bool reverse = variant.mirror_parity != 0;
    vx_mat4d t;
    if (variant.type == 41 && first.wheel_type != 0)
    {
        t.set_translation(vx_vec3d_from_vec3(first.constraint_pos_parent));
    }
    else if (variant.type == 42)
    {
        // The part matrix is dropped here, and the winding must follow the matrix actually used. A
        // variant mirrored on x and y has even parity, yet this matrix flips y alone, so reverse
        // is taken from the sign of y.
        const std::int32_t y_sign = variant.get_mirror_scale().y;
        m = vx_mat4d();
        m.at(1, 1) = y_sign;
        reverse = y_sign < 0;
    }
    const vx_mat4d at = world * m * t;
    mesh_add_render_items(first.mesh_editor_only, list, at, at, reverse, render_no_colors, false, false);
}

void component_definition_add_mesh_item(const c_component_definition& variant, const render_block_set& blocks,
                                        render_list& list, const vx_mat4d& world, bool alternative,
                                        const render_override_colors& colors, bool buoyancy)
{
    const c_component_definition& first = first_variant(variant);
    const auto& surfaces = buoyancy ? first.buoyancy_surfaces : first.surfaces;
    const vx_mat4d at_part = placed(world, variant);
    // A surface's cell, for its box.
    const vx_aabbd cell({-0.125, -0.125, -0.125}, {0.125, 0.125, 0.125});
    for (const auto& surface : surfaces)
    {
        // A surface without vertices in its second mesh falls back to the first, and without
        // buoyancy also to the plain table, so that id and geometry belong together. With buoyancy
        // the table is fixed, but alternative still chooses which mesh supplies the id and
        // transform.
        const bool second = alternative && !surface->meshes[1].vertices.empty();
        const block_mesh_buffers& buffers = surface->meshes[second ? 1 : 0];
        const std::uint32_t id = buffers.shape;
        // Skipping before emplace_back leaves no half-filled item in the list. Ids 1 and 66 pass;
        // 0 and 67 do not.
        if (id == 0 || id >= surface_mesh_id_end)
        {
            continue;
        }
        const std::size_t table =
            buoyancy ? block_set_buoyancy : (second ? block_set_alternative : block_set_plain);
        c_render_mesh_item& item = list.emplace_back();
        // The item points into blocks, which must therefore stay alive and in place until the list
        // has been used.
        item.geometry_handle = &blocks[table][id];
        item.transform = at_part * vx_mat4d_from_mat4(buffers.transform);
        item.transform_prev = item.transform;
        item.override_color = colors;
        item.allow_force_color = 1;
        item.is_preview = 1;
        item.cull_front = variant.mirror_parity;
        item.is_block_shape = 1;
        item.force_color = 1;
        // The bounds are derived from the finished transform, so this has to follow its
        // assignment. The cell is a cube of side 0.25 centred on the surface's origin.
        vx_aabbd_transform_into(item.bounds, item.transform, cell);
    }
}

void mesh_append_recoloured_layers(component_mesh_builder& builder, const c_component_mesh& mesh,
                                   const vx_mat4& transform, bool reverse,
                                   const render_override_colors& colors)
{
    // Source layer k goes to the builder's lists k, so the layer count must not exceed the
    // builder's three. Nothing is cleared here, and the 16-bit indices can address at most 65536
    // vertices per layer.
    for (std::size_t layer = 0; layer < component_mesh_layer_count; ++layer)
    {
        mesh.append_recoloured(layer, transform, reverse, slot_color(colors[0]), slot_color(colors[1]),
                               slot_color(colors[2]), builder.vertices[layer], builder.indices[layer]);
    }
}

void component_definition_draw_main_mesh_preview(const c_component_definition& variant,
                                                 component_mesh_builder& builder, const vx_mat4& transform,
                                                 const render_override_colors& colors, bool alternative)
{
    const c_component_definition& first = first_variant(variant);
    // Here the type decides: type 0 takes the alternative mesh on request, other types keep the
    // data mesh. component_definition_render instead looks at whether the alternative mesh has
    // indices.
    const c_component_mesh& mesh =
        alternative && variant.type == 0 ? first.mesh_data_alternative : first.mesh_data;
    mesh_append_recoloured_layers(builder, mesh, transform * variant.part_matrix, variant.mirror_parity != 0,
                                  colors);
}

void component_definition_render(const c_component_definition& variant, render_list& list,
                                 const render_block_set& blocks, const vx_mat4d& world, bool alternative,
                                 const render_override_colors& colors)
{
    const c_component_definition& first = first_variant(variant);
    const bool reverse = variant.mirror_parity != 0;
    const vx_mat4d at_part = placed(world, variant);
    const c_component_mesh& data = alternative && !first.mesh_data_alternative.indices.empty()
                                       ? first.mesh_data_alternative
                                       : first.mesh_data;
    mesh_add_render_items(data, list, at_part, at_part, reverse, colors, false, false);

    // The pose holds pointers to the meshes of first, and its transforms are relative to the part,
    // hence at_part on the left of part.local below.
    const component_rest_pose rest = component_rest_pose_of(variant, first);
    for (std::uint32_t i = 0; i < rest.count; ++i)
    {
        const component_rest_pose::part& part = rest.parts[i];
        // A part with its own colour gets it in all three slots, so the caller's colours do not
        // reach that part.
        const render_override_colors part_colors =
            part.color ? render_override_colors{*part.color, *part.color, *part.color} : colors;
        const vx_mat4d at = at_part * part.local;
        for (std::size_t layer = 0; layer < component_mesh_layer_count; ++layer)
        {
            mesh_add_render_layer(*part.mesh, list, at, at, reverse, layer, part_colors, true, 5.0f, false);
        }
    }
    // Type 41 has no case of its own in the rest pose, so its three part meshes sit at the part
    // matrix and the wheel parts come in addition.
    if (variant.type == 41)
    {
        add_wheel_parts(variant, first, list, world, colors);
    }
    component_definition_add_mesh_item(variant, blocks, list, world, alternative, colors, false);
}

bool flash_pattern_on(std::uint32_t counter)
{
    // Up to 99 the divisor is at most 5, so the remainder stays below 5 and the result is steadily
    // true. At 101 the divisor is 6 and the remainder 5, which gives false. Towards 300 the
    // divisor reaches 15, so about a third of the counts are on.
    return counter == 0 || (counter < 301 && counter % (counter / 20 + 1) < 5);
}
