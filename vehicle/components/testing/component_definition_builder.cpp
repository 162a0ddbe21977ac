/*
 * Fills one component definition held by value, a field or a list entry per call, and gives the
 * builder back from each so that calls chain. Calls that set a field replace what was there; calls
 * that add something append, so the order of the calls is the index order in the definition's
 * lists. Both kinds of surface come from one local helper, while logic nodes and couplings go
 * through static functions that work just as well on a definition the builder does not hold.
 */
#include "vehicle/components/testing/component_definition_builder.h"

#include "definitions/geometry/block_orientation.h"

// Type and flags are plain assignments over a default definition; whatever no later call sets
// keeps its default.
component_definition_builder::component_definition_builder(std::int32_t type, std::uint32_t flags)
{
    m_definition.type = type;
    m_definition.flags = flags;
}

component_definition_builder& component_definition_builder::file_name(const char* name)
{
    m_definition.file_name = vx_string(name);
    return *this;
}

component_definition_builder& component_definition_builder::mirror(std::uint8_t mirror_flags)
{
    m_definition.mirror_flags = mirror_flags;
    return *this;
}

component_definition_builder& component_definition_builder::mass(float value)
{
    m_definition.mass = value;
    return *this;
}

component_definition_builder& component_definition_builder::compartment_sample(const vx_vec3i& position)
{
    m_definition.compartment_sample_pos = position;
    return *this;
}

namespace
{

// Shared by the drawn and the buoyancy surfaces. The face code is stored and also turned into the
// matrix, so the two agree; code that changes the orientation afterwards has to rebuild the matrix
// as well.
vx_owned_ptr<c_definition_surface> make_surface(const vx_vec3i& position, std::int32_t face,
                                                std::int32_t shape, std::int32_t trans_type)
{
    vx_owned_ptr<c_definition_surface> surface = vx_make_owned<c_definition_surface>();
    surface->position = position;
    surface->orientation = face;
    surface->shape = shape;
    surface->trans_type = trans_type;
    // Written in place through the last argument. The second argument is 0 for each surface made
    // here, so the face code alone decides the matrix.
    voxel_orientation_to_matrix(face, 0, surface->matrix);
    return surface;
}

} // namespace

component_definition_builder& component_definition_builder::surface(const vx_vec3i& position,
                                                                    std::int32_t face, std::int32_t shape,
                                                                    std::int32_t trans_type)
{
    m_definition.surfaces.push_back(make_surface(position, face, shape, trans_type));
    return *this;
}

component_definition_builder& component_definition_builder::buoyancy_surface(const vx_vec3i& position,
                                                                             std::int32_t face,
                                                                             std::int32_t shape)
{
    // A buoyancy surface takes no trans_type from the caller: it is fixed at 0, which is also the
    // default of surface().
    m_definition.buoyancy_surfaces.push_back(make_surface(position, face, shape, 0));
    return *this;
}

component_definition_builder& component_definition_builder::logic_node(const vx_vec3i& position,
                                                                       e_logic_node_mode mode,
                                                                       e_logic_node_type type,
                                                                       std::int32_t face, const char* label)
{
    // Goes through the static function, so a node added by the builder and one appended to a
    // finished definition are filled alike.
    add_logic_node(m_definition, position, mode, type, face, label);
    return *this;
}

void component_definition_builder::add_logic_node(c_component_definition& definition,
                                                  const vx_vec3i& position, e_logic_node_mode mode,
                                                  e_logic_node_type type, std::int32_t face,
                                                  const char* label)
{
    c_definition_logic_node node;
    node.position = position;
    node.orientation = face;
    node.mode = mode;
    node.type = type;
    node.label = vx_string(label);
    // The local node is not used again, so it is moved and its label need not be copied.
    definition.logic_nodes.push_back(std::move(node));
}

component_definition_builder&
component_definition_builder::coupling(const vx_vec3i& position, std::int32_t face, const char* coupling_type,
                                       const char* coupling_name, std::int32_t gender)
{
    add_coupling(m_definition, position, face, coupling_type, coupling_name, gender);
    return *this;
}

// Takes the definition as an argument and touches no builder, so a test can extend a definition
// after take(). Existing couplings keep their indices, as the new one goes to the end.
void component_definition_builder::add_coupling(c_component_definition& definition, const vx_vec3i& position,
                                                std::int32_t face, const char* coupling_type,
                                                const char* coupling_name, std::int32_t gender)
{
    c_definition_coupling coupling;
    coupling.position = position;
    coupling.orientation = face;
    coupling.coupling_type = vx_string(coupling_type);
    coupling.coupling_name = vx_string(coupling_name);
    coupling.coupling_gender = gender;
    definition.couplings.push_back(std::move(coupling));
}
