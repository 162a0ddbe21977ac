/*
 * Gives a placed vehicle component its default behaviour: it answers queries from the definition
 * it points to, reads and writes its record, and translates vehicle-frame directions into its own
 * frame. Nearly everything depends on the definition pointer, and the queries here return zero,
 * null or an empty value while it is unset. The surface lookups share one search, whose index
 * serves both the definition's surface list and the colour array. That array therefore has to be
 * refitted after a definition change or a record read. Settings are copied between components by
 * sending one's record through a memory archive into the other.
 */
#include "vehicle/components/c_scene_vehicle_component_base.h"

#include "vehicle/components/component_record.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace
{

// Indexed by direction code: code / 2 is the axis and an odd code is the negative side, so code 3
// is -y. local_direction_code builds its result by the same rule, so the order here must not
// change.
constexpr std::array<vx_vec3i, 6> direction_vectors{{
    {1, 0, 0},
    {-1, 0, 0},
    {0, 1, 0},
    {0, -1, 0},
    {0, 0, 1},
    {0, 0, -1},
}};

std::int32_t dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Surface colours a read keeps: those of the definition's surfaces (the list is fitted to them
// after the read), any number up to the list limit without a definition.
std::uint32_t surface_colour_read_cap(const c_scene_vehicle_component_base& component)
{
    // A definition with no surfaces gives a cap of 0, which differs from having no definition at
    // all.
    return component.definition != nullptr ? component.get_surface_count()
                                           : component_record_surface_colour_limit;
}

} // namespace

c_scene_vehicle_component_base::~c_scene_vehicle_component_base() = default;

void c_scene_vehicle_component_base::set_definition(c_component_definition* new_definition)
{
    // The surface colours are left as they were, so their number may disagree with the new
    // definition until resize_surface_colours or set_all_colours runs.
    definition = new_definition;
}

void c_scene_vehicle_component_base::set_all_colours(std::uint32_t colour)
{
    color_base = colour;
    color_base_2 = colour;
    color_base_3 = colour;
    color_additive = colour;
    const std::uint32_t count = get_surface_count();
    // After resize_surface_colours the lengths already agree, and just the last fill does any
    // work.
    if (surface_colors.size() != count)
    {
        surface_colors.set_count(count);
        std::fill(surface_colors.begin(), surface_colors.end(), 0xFFFFFFFFu);
    }
    std::fill(surface_colors.begin(), surface_colors.end(), colour);
}

void c_scene_vehicle_component_base::bind_ports() {}

std::uint32_t c_scene_vehicle_component_base::set_damage(std::uint32_t value)
{
    // The value is unsigned, so an upper bound is enough: 70 is stored as 50, and 50 is what the
    // caller gets back.
    damage = std::min(value, vehicle_component_max_damage);
    return damage;
}

bool c_scene_vehicle_component_base::query_definition_flag() const
{
    return false;
}

void c_scene_vehicle_component_base::on_connection_changed(const vx_vec3i&, std::int32_t, std::int32_t) {}

std::uint32_t c_scene_vehicle_component_base::get_definition_value(bool alternative) const
{
    if (definition == nullptr)
    {
        return 0;
    }
    // An empty alternative mesh gives 0 here; there is no fallback to the main mesh as in
    // append_chunk_mesh.
    return alternative ? definition->mesh_data_alternative.indices.size()
                       : definition->mesh_data.indices.size();
}

void c_scene_vehicle_component_base::append_chunk_mesh(c_vehicle_chunk_mesh_set& out, bool alternative) const
{
    if (definition == nullptr)
        return;
    // Falls back to the main mesh, so a component without an alternative still appears in the
    // alternative chunk.
    const c_component_mesh& mesh = alternative && !definition->mesh_data_alternative.indices.empty()
                                       ? definition->mesh_data_alternative
                                       : definition->mesh_data;
    // Takes mesh points from the component's frame to the body's: rotation by the orientation,
    // then a shift of 0.25 m per voxel. Voxel (4, -2, 1) lands at (1.0, -0.5, 0.25).
    vx_mat4 transform;
    transform.set_rotation(orientation.to_mat3());
    transform.set_translation({0.25f * static_cast<float>(voxel_position.x),
                               0.25f * static_cast<float>(voxel_position.y),
                               0.25f * static_cast<float>(voxel_position.z)});
    // Red is the lowest byte: 0x80402010 gives red 0x10, green 0x20, blue 0x40 and alpha 0x80.
    const auto colour = [](std::uint32_t word)
    {
        return vx_color(static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                        static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24));
    };
    // The layer number picks both the source layer and the output part, so different layers never
    // share a buffer. The additive colour and the surface colours are not passed on.
    for (std::size_t layer = 0; layer < vehicle_chunk_mesh_parts; ++layer)
        mesh.append_recoloured(layer, transform, definition->mirror_parity != 0, colour(color_base),
                               colour(color_base_2), colour(color_base_3), out.parts[layer].vertices,
                               out.parts[layer].indices);
}

void c_scene_vehicle_component_base::on_frame(c_draw_context&, const vx_mat4&, bool) {}

void c_scene_vehicle_component_base::build_property_panel(c_property_panel_builder&,
                                                          c_property_panel_context&)
{
}

void c_scene_vehicle_component_base::update_visuals() {}

bool c_scene_vehicle_component_base::is_interaction_target() const
{
    return true;
}

bool c_scene_vehicle_component_base::spare_query() const
{
    return true;
}

c_definition_logic_node* c_scene_vehicle_component_base::find_port_entry(const vx_vec3i& position)
{
    if (definition == nullptr)
    {
        return nullptr;
    }
    // Positions are compared as they stand, without applying the orientation, so the caller must
    // pass a component-local one. The result points into the definition's own list: a change made
    // through it is seen by other components using that definition.
    for (c_definition_logic_node& node : definition->logic_nodes)
    {
        if (node.position == position)
        {
            return &node;
        }
    }
    return nullptr;
}

c_definition_logic_node* c_scene_vehicle_component_base::find_port_entry_by_key(std::uint32_t index,
                                                                                e_logic_node_mode mode,
                                                                                e_logic_node_type type)
{
    return definition != nullptr ? definition->find_logic_node(index, mode, type, false, 0) : nullptr;
}

void c_scene_vehicle_component_base::draw_icon(c_draw_context&) {}

void c_scene_vehicle_component_base::build_error_tooltip(c_ui_element*) {}

bool c_scene_vehicle_component_base::has_error() const
{
    return false;
}

void c_scene_vehicle_component_base::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    // The base record comes first in both directions, and the kept keys follow whatever the flags
    // select. A binary record depends on this order.
    serialise_base_record(flags, archive, element);
    if (keeps_record_keys)
    {
        serialise_component_kept_keys(archive, element, kept_record, e_component_record_base::base);
    }
}

void c_scene_vehicle_component_base::serialise_base_record(std::uint32_t flags, vx_archive& archive,
                                                           vx_xml_node* element)
{
    if ((flags & 1u) != 0)
    {
        // The version 0 layout is for reading alone. Writing takes the short layout whatever
        // data_version holds, which is why copy_settings_from sets the version before it reads
        // back.
        if (!archive.is_writing() && data_version == 0)
        {
            std::uint32_t colours[4];
            read_component_record_v0(archive, element, orientation, voxel_position, colours, surface_colors);
            color_base = colours[0];
            color_base_2 = colours[1];
            color_base_3 = colours[2];
            color_additive = colours[3];
        }
        else
        {
            serialise_short_configuration(archive, element);
        }
    }
    if ((flags & 4u) != 0)
    {
        archive.serialise_u32(element, "damage", damage, 0);
    }
}

// Reads or writes the short layout in one fixed order: position, rotation, base colour, the two
// further base colours, additive colour, surface colours. The order matters beyond the stream
// layout, because the base colour is the default for the next two and is also handed to the
// surface colour parser.
void c_scene_vehicle_component_base::serialise_short_configuration(vx_archive& archive, vx_xml_node* element)
{
    const bool writing = archive.is_writing();
    vx_binary_stream* stream = archive.get_stream();
    // A text field: XML absent gives the default; binary reads only with a length's bytes left.
    const auto text = [&](const char* name, vx_string& value, const vx_string& default_value)
    {
        if (!writing)
        {
            // A binary record may end early. The field then reports false and the caller leaves
            // the member as it was, whereas an absent XML attribute resets it to the default.
            if (stream != nullptr && stream->bytes_left() < 2)
            {
                return false;
            }
            // Set before the read so that an absent attribute leaves the default text to be
            // parsed.
            value = default_value;
        }
        archive.serialise_string(element, name, value, default_value);
        return true;
    };

    archive.serialise_vec3i(element, "vp", voxel_position, {});

    const vx_string default_rotation(component_record_default_rotation);
    vx_string rotation = writing ? component_rotation_text(orientation) : vx_string();
    // The helper also returns true when writing, so the second test keeps the orientation from
    // being parsed back from its own text.
    if (text("r", rotation, default_rotation) && !writing)
    {
        orientation = component_rotation_from_text(rotation.view());
    }

    // The default is parsed by the same version-dependent function as stored text, so its digit
    // count has to suit the version being read.
    const bool long_colours = !writing && (data_version == 1 || data_version == 2);
    const vx_string white(long_colours ? "FFFFFFFF" : "FFFFFF");
    vx_string base_text = writing ? component_colour_text(color_base) : vx_string();
    if (text("bc", base_text, white) && !writing)
    {
        color_base = component_colour_from_text(base_text.view(), data_version);
    }
    // The second and third colours default to the base colour's text, not to white. A record with
    // "bc" FF0000 and neither "bc2" nor "bc3" reads all three as that colour, while a missing "ac"
    // becomes white. If a stream ends before "bc" this text stays empty, but the same length test
    // then stops the later fields too.
    const vx_string& base_default = base_text;
    for (auto [name, colour, default_text] :
         {std::tuple{"bc2", &color_base_2, &base_default}, std::tuple{"bc3", &color_base_3, &base_default},
          std::tuple{"ac", &color_additive, &white}})
    {
        vx_string value = writing ? component_colour_text(*colour) : vx_string();
        if (text(name, value, *default_text) && !writing)
        {
            *colour = component_colour_from_text(value.view(), data_version);
        }
    }

    if (writing)
    {
        // Encoded relative to the base colour, so a reader needs that colour first.
        vx_string surfaces = component_surface_colours_text(surface_colors, color_base);
        if (stream != nullptr)
        {
            stream->serialise_string(surfaces);
        }
        else
        {
            archive.get_document()->append_attribute(element, "sc", surfaces.view());
        }
        return;
    }
    if (stream != nullptr)
    {
        // With no surface text left, surface_colors keeps its present entries; a missing XML
        // attribute has the same effect.
        if (stream->bytes_left() >= 2)
        {
            vx_string surfaces;
            stream->serialise_string(surfaces);
            component_surface_colours_from_text(surfaces.view(), data_version, color_base, surface_colors,
                                                surface_colour_read_cap(*this));
        }
    }
    else if (const vx_xml_attribute* surfaces = vx_xml_document::first_attribute(element, "sc"))
    {
        component_surface_colours_from_text(vx_xml_document::value_of(surfaces), data_version, color_base,
                                            surface_colors, surface_colour_read_cap(*this));
    }
}

// Both sides go through the virtual serialise, so derived classes' own keys are copied as well.
// The orientation is taken from the source too if the flags include the configuration.
bool c_scene_vehicle_component_base::copy_settings_from(c_scene_vehicle_component_base& source,
                                                        e_archive_mode mode, std::uint32_t flags)
{
    // Declared outside the block so the bytes outlive the writing archive, which is destroyed
    // before reading starts. A failure up to load_input leaves this component untouched.
    vx_array<std::uint8_t> bytes;
    {
        vx_archive writing(mode, true, e_binary_format::snapshot);
        writing.serialise_child(
            writing.root(), "c", [&](vx_xml_node* element) { source.serialise(flags, writing, element); },
            false);
        if (!writing.copy_output(bytes))
        {
            return false;
        }
    }
    vx_archive reading(mode, false, e_binary_format::snapshot);
    if (!reading.load_input(bytes))
    {
        return false;
    }
    // Reading the configuration overwrites the position, so it is saved here and put back
    // afterwards.
    const vx_vec3i own_position = voxel_position;
    const std::uint32_t own_version = data_version;
    // The bytes were just written in the current short layout. Read under this component's own
    // version, 0 would select the old layout and 1 or 2 the longer colour text.
    data_version = 3;
    reading.serialise_child(reading.root(), "c",
                            [&](vx_xml_node* element) { serialise(flags, reading, element); });
    data_version = own_version;
    voxel_position = own_position;
    // Position and version are already restored at this point, even on an overrun, but other
    // fields read before the overrun keep their new values.
    return !reading.overrun();
}

std::int32_t c_scene_vehicle_component_base::local_direction_code(std::int32_t direction) const
{
    if (direction < 0 || direction > 5)
    {
        return 1;
    }
    const vx_vec3i d = direction_vectors[static_cast<std::size_t>(direction)];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Projects the direction onto each local axis. With a valid orientation exactly one axis
        // gives 1 or -1 and the others 0. For a quarter turn about z with columns (0,1,0),
        // (-1,0,0), (0,0,1), direction 0 (+x) gives 0 on axis 0 and -1 on axis 1, so the result is
        // 3, local -y.
        const std::int32_t value = dot(orientation.column(axis), d);
        if (value == 1)
        {
            return axis * 2;
        }
        if (value == -1)
        {
            return axis * 2 + 1;
        }
    }
    return 1;
}

// The position must already be component-local, while the direction is in the vehicle frame and is
// converted here. The 64-bit result holds any 32-bit index and still leaves -1 free for "none".
std::int64_t c_scene_vehicle_component_base::find_surface_in(bool buoyancy, const vx_vec3i& position,
                                                             std::int32_t direction) const
{
    if (definition == nullptr)
    {
        return -1;
    }
    const std::int32_t face = local_direction_code(direction);
    const auto& list = buoyancy ? definition->buoyancy_surfaces : definition->surfaces;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        const c_definition_surface* surface = list.at(i).get();
        // Empty entries are skipped but still counted, which keeps the index in step with
        // surface_colors. When several surfaces match, the lowest index wins.
        if (surface != nullptr && surface->position == position && surface->orientation == face)
        {
            return i;
        }
    }
    return -1;
}

c_definition_surface* c_scene_vehicle_component_base::find_surface(const vx_vec3i& position,
                                                                   std::int32_t direction)
{
    const std::int64_t index = find_surface_in(false, position, direction);
    // An index of 0 or more implies a definition, since the search returns -1 without one. The
    // surface still belongs to the definition.
    return index < 0 ? nullptr : definition->surfaces.at(static_cast<std::uint32_t>(index)).get();
}

bool c_scene_vehicle_component_base::has_buoyancy_surface(const vx_vec3i& position, std::int32_t direction)
{
    return find_surface_in(true, position, direction) >= 0;
}

bool c_scene_vehicle_component_base::find_surface_index(const vx_vec3i& position, std::int32_t direction,
                                                        std::uint32_t& index)
{
    // On failure the caller's index is left unwritten, so it may be used only after a true result.
    const std::int64_t found = find_surface_in(false, position, direction);
    if (found < 0)
    {
        return false;
    }
    index = static_cast<std::uint32_t>(found);
    return true;
}

std::uint32_t c_scene_vehicle_component_base::get_surface_count() const
{
    // Counts list entries, including empty ones, because surface_colors has one colour per entry.
    return definition != nullptr ? definition->surfaces.size() : 0;
}

vx_vec3i c_scene_vehicle_component_base::get_voxel_min() const
{
    return definition != nullptr ? definition->voxel_min : vx_vec3i{};
}

vx_vec3i c_scene_vehicle_component_base::get_voxel_max() const
{
    return definition != nullptr ? definition->voxel_max : vx_vec3i{};
}

float c_scene_vehicle_component_base::get_mass() const
{
    return definition != nullptr ? definition->mass : 0.0f;
}

vx_string c_scene_vehicle_component_base::get_display_name() const
{
    return definition != nullptr ? definition->get_display_name() : vx_string();
}

vx_string c_scene_vehicle_component_base::get_display_name_copy() const
{
    // Goes through the virtual call, so a class that overrides get_display_name changes this
    // result too.
    return get_display_name();
}

bool c_scene_vehicle_component_base::has_custom_name() const
{
    return false;
}

void c_scene_vehicle_component_base::render(c_render_list&, const c_render_view&, const vx_mat4&,
                                            std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
}

// Integers whose absolute values sum to 1 must be a single 1 or -1 among zeros. Rows alone are not
// enough: (1,0,0), (1,0,0), (0,0,1) passes by rows, but column 0 sums to 2. Signs are not checked
// further, so mirrored orientations pass as well.
bool c_scene_vehicle_component_base::has_valid_orientation() const
{
    for (int i = 0; i < 3; ++i)
    {
        // Sums are 64-bit so that large entries cannot overflow them.
        std::int64_t row = 0;
        std::int64_t column = 0;
        for (int j = 0; j < 3; ++j)
        {
            row += std::llabs(orientation.at(i, j));
            column += std::llabs(orientation.at(j, i));
        }
        if (row != 1 || column != 1)
        {
            return false;
        }
    }
    return true;
}

void c_scene_vehicle_component_base::resize_surface_colours()
{
    const std::uint32_t count = get_surface_count();
    const std::uint32_t old_count = surface_colors.size();
    if (old_count == count)
    {
        return;
    }
    // The old colours are moved aside first, so the copy does not depend on what set_count does
    // with existing contents.
    vx_array<std::uint32_t> old = std::move(surface_colors);
    surface_colors.set_count(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Growing from 4 to 6 keeps entries 0 to 3 and paints 4 and 5 with the base colour;
        // shrinking to 2 drops the rest. The base colour must therefore be loaded before this
        // runs.
        surface_colors.at(i) = i < old_count ? old.at(i) : color_base;
    }
}
