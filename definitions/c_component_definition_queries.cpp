/*
 * Answers questions about a definition from its own fields: its texts, logic nodes, couplings,
 * sounds and mirroring, along with a few free helpers for names and events. Texts are looked up by
 * keys built from the file name, and the single-node searches share one counting loop. Face codes
 * run +x, -x, +y, -y, +z, -z, and bits 0 to 2 of the mirror flags stand for the x, y and z axes;
 * the functions here rely on both orders. The find methods return pointers into the definition's
 * own lists, or null, so a result is good only while that list stays unchanged.
 */
#include "definitions/c_component_definition.h"
#include "definitions/geometry/block_orientation.h"
#include "definitions/text_key_hints.h"
#include "definitions/text_table.h"

#include <array>

namespace
{

vx_string text_of_key(const vx_string& file_name, const char* suffix)
{
    // For the file name "microprocessor" and the suffix "_name" the key is
    // "def_microprocessor_name".
    vx_string key("def_");
    key.append(file_name);
    key.append(vx_string(suffix));
    vx_string text;
    text_table_get_by_key(text, key);
    return text;
}

// The face code as seen through the mirroring: a mirrored axis swaps + and -.
std::int32_t mirrored_face(std::int32_t face, std::uint8_t mirror_flags)
{
    if (face < 0 || face > 5)
    {
        face = 0;
    }
    // Halving the code gives the axis and flipping its lowest bit gives the opposite face. Face 3
    // (-y) with mirror flags 2 has axis 1, whose bit is set, so it becomes 2 (+y). With flags 1 it
    // stays 3.
    const std::int32_t axis = face / 2;
    return (mirror_flags & (1u << axis)) != 0 ? (face ^ 1) : face;
}

bool is_port_of_any_mode(e_logic_node_type type)
{
    // For these types find_logic_node ignores the mode the caller asks for.
    return type == e_logic_node_type::power || type == e_logic_node_type::fluid ||
           type == e_logic_node_type::electric;
}

} // namespace

vx_string c_component_definition::get_display_name() const
{
    return text_of_key(file_name, "_name");
}

vx_string c_component_definition::get_short_description() const
{
    return text_expand_key_hints(text_of_key(file_name, "_s_desc"));
}

vx_string c_component_definition::get_full_description() const
{
    // Both texts are joined before the key hints are expanded, so one expansion covers the whole
    // description.
    vx_string joined = text_of_key(file_name, "_s_desc");
    joined.append(vx_string(" "));
    joined.append(text_of_key(file_name, "_desc"));
    return text_expand_key_hints(joined);
}

c_definition_logic_node* c_component_definition::find_logic_node(std::uint32_t n, e_logic_node_mode mode,
                                                                 e_logic_node_type type, bool face_test,
                                                                 std::int32_t face)
{
    // The face counts only for power and fluid. For other types, electric included, a face search
    // returns the first node that passes the type and mode tests, wherever it sits.
    const bool test_face =
        face_test && (type == e_logic_node_type::power || type == e_logic_node_type::fluid);
    std::uint32_t matches = 0;
    for (c_definition_logic_node& node : logic_nodes)
    {
        if (node.type != type || (!is_port_of_any_mode(type) && node.mode != mode))
        {
            continue;
        }
        // The stored orientation is that of the unmirrored part, so it is mirrored before the
        // comparison; the caller passes the face as it appears on the mirrored definition.
        if (test_face && mirrored_face(node.orientation, mirror_flags) != face)
        {
            continue;
        }
        // The count rises only on nodes that passed the tests above, so n is a zero-based position
        // among matches and not an index into the list. For n = 1 the first match compares 0 and
        // moves on, and the second compares 1 and is returned.
        if (matches++ == n)
        {
            return &node;
        }
    }
    return nullptr;
}

c_definition_logic_node* c_component_definition::find_logic_node_by_index(std::uint32_t n,
                                                                          e_logic_node_mode mode,
                                                                          e_logic_node_type type)
{
    return find_logic_node(n, mode, type, false, 0);
}

c_definition_logic_node* c_component_definition::find_logic_node_on_face(e_logic_node_mode mode,
                                                                         e_logic_node_type type,
                                                                         std::int32_t face)
{
    return find_logic_node(0, mode, type, true, face);
}

void c_component_definition::collect_signal_nodes(vx_ring_array<c_definition_logic_node>& out,
                                                  e_logic_node_mode mode) const
{
    // Appends copies in list order and leaves what the output already holds, so a caller that
    // wants only these nodes passes an empty list. Power, fluid and electric nodes are left out
    // whatever their mode.
    for (const c_definition_logic_node& node : logic_nodes)
    {
        switch (node.type)
        {
        case e_logic_node_type::on_off:
        case e_logic_node_type::number:
        case e_logic_node_type::composite:
        case e_logic_node_type::video:
        case e_logic_node_type::audio:
            if (node.mode == mode)
            {
                out.emplace_back().copy_from(node);
            }
            break;
        default:
            break;
        }
    }
}

c_definition_coupling* c_component_definition::find_coupling(const vx_string& coupling_type,
                                                             const vx_string& coupling_name,
                                                             std::int32_t gender)
{
    for (c_definition_coupling& coupling : couplings)
    {
        // Type, name and gender must all be equal; of several equal couplings the first is
        // returned. A caller looking for a mating part has to pass the gender it wants to find.
        if (coupling.coupling_type == coupling_type && coupling.coupling_name == coupling_name &&
            coupling.coupling_gender == gender)
        {
            return &coupling;
        }
    }
    return nullptr;
}

vx_mat4 c_component_definition::get_coupling_transform(const c_definition_coupling& coupling)
{
    static constexpr std::array<vx_vec3, 6> directions{{
        {1.0f, 0.0f, 0.0f},
        {-1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},
        {0.0f, -1.0f, 0.0f},
        {0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, -1.0f},
    }};
    vx_mat4 matrix;
    // The alignment gives the rotation and the orientation gives the face on which the origin
    // sits; the two are independent. The loops below write only the 3x3 part, so the rest of the
    // bottom row, apart from the last element, keeps its default-constructed value.
    const vx_mat3i rotation = face_orientation_to_matrix(coupling.alignment);
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            matrix.at(row, col) = static_cast<float>(rotation.at(row, col));
        }
    }
    const std::int32_t face = coupling.orientation;
    // A face outside 0 to 5 is treated as 0 (+x), the same fallback as in mirrored_face, and keeps
    // the index within the table.
    const vx_vec3 d = directions[static_cast<std::size_t>(face >= 0 && face < 6 ? face : 0)];
    // Moves half a cell from the centre towards the face, then scales cells by 0.25. Position x =
    // 2 on face 0 gives (2 + 0.5) * 0.25 = 0.625; on face 2 it gives 0.5, as that direction has no
    // x part.
    matrix[12] = (static_cast<float>(coupling.position.x) + 0.5f * d.x) * 0.25f;
    matrix[13] = (static_cast<float>(coupling.position.y) + 0.5f * d.y) * 0.25f;
    matrix[14] = (static_cast<float>(coupling.position.z) + 0.5f * d.z) * 0.25f;
    matrix[15] = 1.0f;
    return matrix;
}

sfx_data* c_component_definition::find_sfx_data(const vx_string& sfx_name)
{
    for (sfx_data& sfx : sfx_datas)
    {
        if (sfx.name == sfx_name)
        {
            return &sfx;
        }
    }
    return nullptr;
}

vx_vec3i c_component_definition::get_mirror_scale() const
{
    return mirror_flags_to_scale(mirror_flags);
}

bool c_component_definition::is_microprocessor() const
{
    // A definition with variants is judged by the name of variant 0, so a mirrored variant gives
    // the same answer as the first even if its own file name differs.
    const c_component_definition* first = mirror_variants[0] != nullptr ? mirror_variants[0] : this;
    return first->file_name == "microprocessor";
}

bool c_component_definition::is_multibody_part() const
{
    // True when either bit 6 or bit 7 is set; both are not required.
    return (flags & 0xC0u) != 0;
}

vx_string component_category_name(std::int32_t category)
{
    // Indexed by category number, so the order is fixed: 0 is "Blocks", 5 is "Logic" and 15 is
    // "Windows". A new category needs its name at the matching position, as a missing one would
    // leave a null pointer in the array.
    static constexpr std::array<const char*, component_category_count> names{
        "Blocks",   "Vehicle Control", "Mechanics", "Propulsion",      "Specialist Equipment",
        "Logic",    "Displays",        "Sensors",   "Decorative",      "Fluid",
        "Electric", "Jet Engines",     "Weapons",   "Modular Engines", "Industry",
        "Windows",
    };
    if (category < 0 || category >= component_category_count)
    {
        return vx_string("Uncategorised");
    }
    return vx_string(names[static_cast<std::size_t>(category)]);
}

vx_vec3i mirror_flags_to_scale(std::uint8_t mirror_flags)
{
    // Flags 5 have bits 0 and 2 set and give (-1, 1, -1).
    return {(mirror_flags & 1u) != 0 ? -1 : 1, (mirror_flags & 2u) != 0 ? -1 : 1,
            (mirror_flags & 4u) != 0 ? -1 : 1};
}

vx_string logic_node_type_name(e_logic_node_type type)
{
    // Text ids by enumerator value, 0 to 8, so reordering the enumerators would change the names
    // shown. A value outside the table leaves the name empty.
    static constexpr std::array<text_id, 9> ids{1497, 1498, 1263, 1499, 1500, 1501, 1699, 1701, 1704};
    const auto index = static_cast<std::int32_t>(type);
    vx_string name;
    if (index >= 0 && index < static_cast<std::int32_t>(ids.size()))
    {
        text_table_get(name, ids[static_cast<std::size_t>(index)]);
    }
    return name;
}

void component_event_list_add(vx_ring_array<component_event>& list, c_vehicle_component* component,
                              c_vehicle_body* body, bool suppress, bool vehicle_damage)
{
    // Suppression wins over vehicle damage. Neither pointer is tested for null, and an equal entry
    // already in the list does not prevent another.
    if (vehicle_damage && !suppress)
    {
        list.push_back({component, body});
    }
}
