#pragma once
// component_definition_builder: a real component definition made in code for tests: kind, flags,
// mirror flags, surfaces, buoyancy surfaces, logic nodes and couplings, without any file.

#include "definitions/c_component_definition.h"

#include <cstdint>

class component_definition_builder
{
public:
    explicit component_definition_builder(std::int32_t type = 0, std::uint32_t flags = 0);

    component_definition_builder& file_name(const char* name);
    component_definition_builder& mirror(std::uint8_t mirror_flags);
    component_definition_builder& mass(float value);
    component_definition_builder& compartment_sample(const vx_vec3i& position);
    // Face code 0..5; shape 1 is a whole face.
    component_definition_builder& surface(const vx_vec3i& position, std::int32_t face, std::int32_t shape = 1,
                                          std::int32_t trans_type = 0);
    component_definition_builder& buoyancy_surface(const vx_vec3i& position, std::int32_t face,
                                                   std::int32_t shape = 1);
    component_definition_builder& logic_node(const vx_vec3i& position, e_logic_node_mode mode,
                                             e_logic_node_type type, std::int32_t face = 0,
                                             const char* label = "");
    component_definition_builder& coupling(const vx_vec3i& position, std::int32_t face,
                                           const char* coupling_type, const char* coupling_name,
                                           std::int32_t gender = 0);

    // Append a logic node or a coupling to a definition that exists already.
    static void add_logic_node(c_component_definition& definition, const vx_vec3i& position,
                               e_logic_node_mode mode, e_logic_node_type type, std::int32_t face = 0,
                               const char* label = "");
    static void add_coupling(c_component_definition& definition, const vx_vec3i& position, std::int32_t face,
                             const char* coupling_type, const char* coupling_name, std::int32_t gender = 0);

    // The definition built so far; the builder keeps it.
    [[nodiscard]] c_component_definition& get() { return m_definition; }
    // Hands the definition over.
    [[nodiscard]] c_component_definition take() { return std::move(m_definition); }

private:
    c_component_definition m_definition;
};
