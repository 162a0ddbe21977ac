/*
 * Records a component and later puts its configuration into another one. Capturing copies plain
 * fields and lets the component serialise itself into bytes; applying runs the same serialise call
 * on an archive opened for reading. Both sides must use the same flags and snapshot format, or the
 * bytes would be read differently from how they were written. Applying uses the bytes alone, so
 * placement, orientation and body ids are left to the caller.
 */
#include "vehicle/editor/c_scene_object_construction_info_vehicle_component.h"

#include "definitions/c_component_definition.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"

c_scene_object_construction_info_vehicle_component::c_scene_object_construction_info_vehicle_component(
    const c_scene_object_construction_info_vehicle_component& other)
    : c_scene_object_construction_info(other), definition(other.definition), placement(other.placement),
      orientation(other.orientation), configuration(other.configuration.size()), body_id(other.body_id),
      secondary_body_id(other.secondary_body_id), links(other.links)
{
    for (std::uint32_t i = 0; i < configuration.size(); ++i)
    {
        configuration.at(i) = other.configuration.at(i);
    }
    // Copies the pointer, so a change to the colours made through one info shows in the other.
    secondary_info = other.secondary_info;
}

// Starting from a fresh info lets a used one be filled again without leftovers. Links are cleared
// too and not collected here, so they have to be added after this call.
bool c_scene_object_construction_info_vehicle_component::construct_from_component(
    c_scene_vehicle_component_base* component)
{
    *this = c_scene_object_construction_info_vehicle_component();
    if (component == nullptr)
    {
        return true;
    }
    definition = component->definition;
    placement = {component->voxel_position, component->body};
    orientation = component->orientation;
    body_id = static_cast<std::int32_t>(component->body_id);
    c_scene_vehicle_component_multibody* multibody = component->as_multibody();
    // The definition is checked before its flags are read. A flagged component with no linked part
    // keeps a null secondary info and body id 0.
    if (multibody != nullptr && definition != nullptr && (definition->flags & secondary_part_flag) != 0 &&
        multibody->get_linked_part() != nullptr)
    {
        const c_scene_vehicle_component_base& secondary = *multibody->get_linked_part();
        secondary_body_id = static_cast<std::int32_t>(secondary.body_id);
        secondary_info =
            vx_make_shared<c_scene_object_construction_info_reconstruct_secondary_component>(secondary);
    }
    // The snapshot format grows with what is written.
    vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
    archive.serialise_child(
        archive.root(), "",
        [&](vx_xml_node* element) { component->serialise(configuration_flags, archive, element); }, false);
    // On failure the fields taken above stay set, so the return value, not the definition, tells
    // whether the info is complete.
    if (archive.overrun() || !archive.copy_output(configuration))
    {
        configuration = vx_array<std::uint8_t>();
        return false;
    }
    return true;
}

bool c_scene_object_construction_info_vehicle_component::apply_configuration(
    c_scene_vehicle_component_base& component) const
{
    vx_archive archive(e_archive_mode::binary, false, e_binary_format::snapshot);
    if (!archive.load_input(configuration))
    {
        return false;
    }
    archive.serialise_child(archive.root(), "",
                            [&](vx_xml_node* element)
                            { component.serialise(configuration_flags, archive, element); });
    // An overrun is known only once the component has read, so on false it can't be assumed
    // unchanged.
    return !archive.overrun();
}
