/*
 * Reads and writes a body's components in XML or binary form, and puts the components it reads
 * onto the body's voxel grid. In both forms an entry takes the same path: its key is looked up in
 * the definition library, make_loaded_component builds the object, the component reads its own
 * record, and finish_loaded_component checks and places it. The readers differ on failure: XML
 * passes over an entry it cannot resolve, while binary gives up on the rest of the list.
 * Components refused after their record was read are counted in body.refused_components and do not
 * fail the read.
 */
#include "vehicle/file/vehicle_component_list.h"

#include "definitions/c_component_definition.h"
#include "definitions/c_component_definition_library.h"
#include "engine/core/vx_log_output.h"
#include "engine/serialise/vehicle_read_limits.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/component_factory.h"

#include <limits>
#include <string>

namespace
{

// One complete set of XML names. serialise_components_xml takes the element names from a set and
// component_class_key::serialise the attribute names, so both have to settle on the same one; the
// short_names argument carries that choice across.
struct list_names
{
    const char* component_class;
    const char* component;
    const char* definition;
    const char* mirror;
};

constexpr list_names short_list_names{"c", "o", "d", "t"};
constexpr list_names long_list_names{"component_class", "component", "definition", "trans_index"};

void component_list_log_line(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
    {
        log->write((line + "\n").c_str());
    }
}

// A new component of the definition's class, ready for its record; null for a class-less id.
std::unique_ptr<c_scene_vehicle_component_base> make_loaded_component(c_component_definition& definition,
                                                                      const c_scene_vehicle_body& body,
                                                                      std::uint32_t data_version)
{
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component_by_type(static_cast<std::uint32_t>(definition.type));
    if (component)
    {
        // Version, body id and definition go in ahead of the record, so they are already in place
        // when the caller runs component->serialise.
        component->data_version = data_version;
        component->body_id = static_cast<std::uint32_t>(body.unique_id);
        component->set_definition(&definition);
    }
    return component;
}

// After the record: ports bound, surface colours sized, then placed unless its turn is not a
// signed permutation.
void finish_loaded_component(c_scene_vehicle_body& body,
                             std::unique_ptr<c_scene_vehicle_component_base> component,
                             const c_component_definition& definition, vx_log_output* log)
{
    component->bind_ports();
    component->resize_surface_colours();
    // The orientation is file data, and place_loaded_component multiplies by it as a signed axis
    // permutation, so another matrix is turned away before it reaches the grid. The component is
    // deleted with its unique_ptr on return; the log line takes the name from the definition.
    if (!component->has_valid_orientation())
    {
        component_list_log_line(log, "vehicle: component \"" + std::string(definition.file_name.view()) +
                                         "\" dropped: its rotation is not a turn");
        ++body.refused_components;
        return;
    }
    // Ownership moves into the call, so component is empty afterwards whichever way the placement
    // went.
    if (!place_loaded_component(body, std::move(component), definition))
    {
        ++body.refused_components;
    }
}

} // namespace

void component_class_key::serialise(vx_archive& archive, vx_xml_node* element, bool short_names)
{
    vx_xml_document* document = archive.get_document();
    if (document == nullptr || element == nullptr)
    {
        return;
    }
    // The long names serve reading alone: a version 0 vehicle that is loaded and saved again comes
    // out with the short ones.
    const list_names& names = (archive.is_writing() || short_names) ? short_list_names : long_list_names;
    // Writer and reader have to agree on this default. A component of the default definition is
    // stored without a name, so changing the default would turn such entries in existing files
    // into another component.
    document->serialise_attr_string(element, names.definition, definition,
                                    short_names || archive.is_writing() ? component_default_definition : "");
    document->serialise_attr_u8(element, names.mirror, mirror_flags, 0);
}

c_component_definition* find_component_definition(const c_component_definition_library* library,
                                                  const component_class_key& key)
{
    // Mirror flags fill three bits, 0 to 7. A stored value of 9, for example, matches no variant
    // and is refused before it gets to the index.
    if (library == nullptr || key.definition.view().empty() || key.mirror_flags > 7)
    {
        return nullptr;
    }
    return library->find_variant(key.definition.view(), key.mirror_flags);
}

c_component_definition* find_component_definition_by_walk(const c_component_definition_library* library,
                                                          const component_class_key& key)
{
    if (library == nullptr || key.definition.view().empty() || key.mirror_flags > 7)
    {
        return nullptr;
    }
    for (const vx_owned_ptr<c_component_definition>& definition : library->all_definitions)
    {
        // Empty slots in the list are passed over, and the first match in list order is returned.
        if (definition && definition->mirror_flags == key.mirror_flags &&
            definition->file_name.view() == key.definition.view())
        {
            return definition.get();
        }
    }
    return nullptr;
}

void serialise_components_xml(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* body_element, std::uint32_t data_version,
                              vx_log_output* log)
{
    vx_xml_document* document = archive.get_document();
    if (document == nullptr || body_element == nullptr)
    {
        return;
    }
    if (archive.is_writing())
    {
        vx_xml_node* list = document->append_element(body_element, "components");
        for (vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
        {
            vx_xml_node* entry = document->append_element(list, short_list_names.component_class);
            component_class_key key;
            if (component->definition != nullptr)
            {
                key.definition = component->definition->file_name;
                key.mirror_flags = component->definition->mirror_flags;
            }
            key.serialise(archive, entry, true);
            vx_xml_node* record = document->append_element(entry, short_list_names.component);
            component->serialise(context.flags, archive, record);
        }
        return;
    }
    const bool short_names = data_version != 0;
    const list_names& names = short_names ? short_list_names : long_list_names;
    vx_xml_node* list = vx_xml_document::first_child(body_element, "components");
    for (vx_xml_node* entry = vx_xml_document::first_child(list, names.component_class); entry != nullptr;
         entry = vx_xml_document::next_sibling(entry, names.component_class))
    {
        // The limit is charged before the definition is looked up, so entries that are skipped
        // further down use it up as well. Without a limits object there is no cap. A refusal ends
        // the list quietly, and the components placed so far stay.
        if (current_vehicle_read_limits() != nullptr && !current_vehicle_read_limits()->take_component())
        {
            return;
        }
        component_class_key key;
        key.serialise(archive, entry, short_names);
        c_component_definition* definition = find_component_definition(context.definition_library, key);
        // An unknown definition costs just this entry: its record is enclosed in its own element,
        // so the next sibling can still be found.
        if (definition == nullptr)
        {
            continue;
        }
        std::unique_ptr<c_scene_vehicle_component_base> component =
            make_loaded_component(*definition, body, data_version);
        if (!component)
        {
            continue;
        }
        // The record supplies the orientation and voxel position, so it has to be read before
        // finish_loaded_component tests and uses them.
        component->serialise(context.flags, archive, vx_xml_document::first_child(entry, names.component));
        finish_loaded_component(body, std::move(component), *definition, log);
    }
}

bool serialise_components_binary(c_scene_vehicle_body& body, const vx_serialise_context& context,
                                 vx_archive& archive, std::uint32_t data_version, vx_log_output* log)
{
    vx_binary_stream* stream = archive.get_stream();
    if (stream == nullptr)
    {
        return false;
    }
    if (archive.is_writing())
    {
        // The count must equal the number of entries written after it, because the format has no
        // end mark for the reader to stop at.
        std::uint32_t count = body.components.size();
        stream->serialise_value(count);
        for (vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
        {
            component_class_key key;
            if (component->definition != nullptr)
            {
                key.definition = component->definition->file_name;
                key.mirror_flags = component->definition->mirror_flags;
            }
            stream->serialise_string(key.definition);
            stream->serialise_value(key.mirror_flags);
            component->serialise(context.flags, archive, nullptr);
        }
        // The stream remembers an overrun, so one test at the end covers the whole list.
        return !stream->overrun();
    }
    std::uint32_t count = 0;
    stream->serialise_value(count);
    if (stream->overrun())
    {
        return false;
    }
    // Each entry holds at least its name length and mirror byte: the input bounds the loop.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A refusal by the read limits is marked as an overrun too, so code that looks at the
        // stream later sees a failed read. A count of 1000 with nothing behind it ends here on the
        // first pass.
        if (stream->bytes_left() == 0 ||
            (current_vehicle_read_limits() != nullptr && !current_vehicle_read_limits()->take_component()))
        {
            stream->mark_overrun();
            return false;
        }
        component_class_key key;
        stream->serialise_string(key.definition);
        stream->serialise_value(key.mirror_flags);
        // Tested before the lookup, since a key that was cut short might otherwise name some other
        // definition.
        if (stream->overrun())
        {
            return false;
        }
        c_component_definition* definition = find_component_definition(context.definition_library, key);
        // Components placed before this entry stay in the body, so a caller that gets false holds
        // a partly filled one.
        if (definition == nullptr)
        {
            component_list_log_line(log, "vehicle: missing component definition \"" +
                                             std::string(key.definition.view()) + "\" (mirror " +
                                             std::to_string(key.mirror_flags) + ")");
            return false;
        }
        std::unique_ptr<c_scene_vehicle_component_base> component =
            make_loaded_component(*definition, body, data_version);
        if (!component)
        {
            // The record's length is not stored: the bytes after it cannot be placed.
            component_list_log_line(log, "vehicle: component definition \"" +
                                             std::string(key.definition.view()) + "\" has no class");
            return false;
        }
        component->serialise(context.flags, archive, nullptr);
        // The component is still owned here and not yet placed, so a half-read record is dropped
        // without reaching the grid.
        if (stream->overrun())
        {
            return false;
        }
        finish_loaded_component(body, std::move(component), *definition, log);
    }
    return true;
}

bool place_loaded_component(c_scene_vehicle_body& body,
                            std::unique_ptr<c_scene_vehicle_component_base> component,
                            const c_component_definition& definition)
{
    const vx_mat3i& turn = component->orientation;
    const vx_vec3i& origin = component->voxel_position;
    for (const c_definition_voxel& voxel : definition.voxels)
    {
        std::int64_t position[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The voxel goes to turn * voxel + origin, with the turn stored column by column. For
            // columns (0,0,1), (0,1,0), (-1,0,0) and origin (10,0,5), voxel (2,1,0) lands on
            // (10,1,7). The sum is in 64 bits because an origin from a file may lie near the
            // 32-bit limits.
            position[axis] = static_cast<std::int64_t>(turn.m[axis]) * voxel.position.x +
                             static_cast<std::int64_t>(turn.m[3 + axis]) * voxel.position.y +
                             static_cast<std::int64_t>(turn.m[6 + axis]) * voxel.position.z +
                             (axis == 0 ? origin.x : (axis == 1 ? origin.y : origin.z));
        }
        bool in_grid = true;
        for (const std::int64_t value : position)
        {
            in_grid = in_grid && value >= -c_scene_vehicle_body::voxel_limit &&
                      value <= c_scene_vehicle_body::voxel_limit;
        }
        // A position beyond voxel_limit skips the lookup, and with it the narrowing casts;
        // refusing such a component is left to add_component below.
        if (in_grid && body.find_component_at_voxel(vx_vec3i(
                           static_cast<std::int32_t>(position[0]), static_cast<std::int32_t>(position[1]),
                           static_cast<std::int32_t>(position[2]))) != nullptr)
        {
            body.overlap_tally.add(component->get_display_name(), 1);
            return false;
        }
    }
    // A refusal here (out of range, or a microcontroller's own voxels) deletes it untallied.
    return body.add_component(component);
}
