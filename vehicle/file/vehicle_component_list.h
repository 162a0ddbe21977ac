#pragma once
// The component list of a body in a vehicle file, in both archive forms, and the placement of each
// loaded component on the body's voxel grid.
//
// XML: "components" holding one "c" per component ("d" definition file name, left out for
// "01_block"; "t" mirror flags, left out for 0) with the component's record in "o". Version 0
// files use "component_class", "component", "definition" and "trans_index".
// Binary: u32 count; per component a u16-length name, a mirror byte and the component's record.

#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>
#include <memory>

class c_component_definition;
class c_component_definition_library;
class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class vx_log_output;

inline constexpr const char* component_default_definition = "01_block";

// How a stored component names its definition.
struct component_class_key
{
    vx_string definition;
    std::uint8_t mirror_flags = 0;

    // Short names when writing or when `short_names`; the long ones otherwise.
    void serialise(vx_archive& archive, vx_xml_node* element, bool short_names);
};

// The variant whose file name has exactly these bytes (case counts) and these mirror flags,
// through the library's index; null without a library or a match.
[[nodiscard]] c_component_definition* find_component_definition(const c_component_definition_library* library,
                                                                const component_class_key& key);
// The same answer by a walk over every definition, without the index (to check and measure it).
[[nodiscard]] c_component_definition*
find_component_definition_by_walk(const c_component_definition_library* library,
                                  const component_class_key& key);

void serialise_components_xml(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* body_element, std::uint32_t data_version,
                              vx_log_output* log = nullptr);
// False when reading met a missing or class-less definition, or a component cut short.
bool serialise_components_binary(c_scene_vehicle_body& body, const vx_serialise_context& context,
                                 vx_archive& archive, std::uint32_t data_version,
                                 vx_log_output* log = nullptr);

// The last step of reading a component: when a voxel of its definition is taken in the body it is
// tallied under its display name and deleted; else added to the body (deleted when that fails).
// True when the body took it.
bool place_loaded_component(c_scene_vehicle_body& body,
                            std::unique_ptr<c_scene_vehicle_component_base> component,
                            const c_component_definition& definition);
