// The mesh loading of the definition build.

#include "definitions/c_component_definition.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

namespace
{

constexpr std::int32_t composite_type_instrument_panel = 2;

bool has_weapon_meshes(std::int32_t weapon_type)
{
    return weapon_type == 2 || weapon_type == 3;
}

} // namespace

// Must pair up with mesh_name: load_meshes takes the file name from one and the target from the
// other, so an enumerator added to just one of them would load a file into the wrong slot. Values
// without a case fall to the data mesh in both.
c_component_mesh& c_component_definition::mesh_slot(e_definition_mesh mesh)
{
    switch (mesh)
    {
    case e_definition_mesh::mesh_0:
        return mesh_0;
    case e_definition_mesh::mesh_1:
        return mesh_1;
    case e_definition_mesh::mesh_2:
        return mesh_2;
    case e_definition_mesh::editor_only:
        return mesh_editor_only;
    default:
        return mesh_data;
    }
}

const vx_string& c_component_definition::mesh_name(e_definition_mesh mesh) const
{
    switch (mesh)
    {
    case e_definition_mesh::mesh_0:
        return mesh_0_name;
    case e_definition_mesh::mesh_1:
        return mesh_1_name;
    case e_definition_mesh::mesh_2:
        return mesh_2_name;
    case e_definition_mesh::editor_only:
        return mesh_editor_only_name;
    default:
        return mesh_data_name;
    }
}

// Works in two stages: first the files named by the definition itself, for the mesh kinds its type
// uses, then the additional sets that certain types need. The type, the sub-types and the names
// must be filled in before the call.
void c_component_definition::load_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                         vx_log_output* log)
{
    for (const e_definition_mesh mesh : definition_meshes_of_kind(type))
    {
        const vx_string& name = mesh_name(mesh);
        // Loading releases what the slot held, so skipping an empty name leaves the slot as it was
        // instead of clearing it.
        if (!name.is_empty())
        {
            mesh_slot(mesh).load(file_lock, resources, name, log);
        }
    }
    switch (type)
    {
    case definition_type_inventory:
        load_meshes_inventory(file_lock, resources);
        break;
    case definition_type_microprocessor:
        load_meshes_microprocessor(file_lock, resources, log);
        break;
    case definition_type_composite:
        // Other composite types get no meshes beyond those of the first stage.
        if (composite_type == composite_type_instrument_panel)
        {
            load_meshes_composite(file_lock, resources, log);
        }
        break;
    case definition_type_wheel_advanced:
        load_meshes_wheel_advanced(file_lock, resources);
        break;
    case definition_type_weapon:
        if (has_weapon_meshes(weapon_type))
        {
            load_meshes_weapon(file_lock, resources, log);
        }
        break;
    default:
        break;
    }
}

void c_component_definition::load_meshes_microprocessor(vx_fair_mutex& file_lock,
                                                        c_resource_manager_deferred* resources,
                                                        vx_log_output* log)
{
    // The index picks both the name and the slot, so the name list must follow the slot order and
    // cover the full count. Without a resource manager the vertices and indices are still read;
    // only the GPU geometry is left out.
    for (std::size_t i = 0; i < microprocessor_mesh_count; ++i)
    {
        microprocessor_meshes[i].load(file_lock, resources, microprocessor_mesh_names()[i], log);
    }
}

void c_component_definition::load_meshes_composite(vx_fair_mutex& file_lock,
                                                   c_resource_manager_deferred* resources, vx_log_output* log)
{
    for (std::size_t i = 0; i < instrument_mesh_count; ++i)
    {
        instrument_meshes[i].load(file_lock, resources, instrument_mesh_name(i), log);
    }
}

void c_component_definition::load_meshes_weapon(vx_fair_mutex& file_lock,
                                                c_resource_manager_deferred* resources, vx_log_output* log)
{
    // Reached only for weapon types 2 and 3, as load_meshes tests has_weapon_meshes first. Names
    // and slots are matched by position here as well.
    for (std::size_t i = 0; i < weapon_mesh_count; ++i)
    {
        weapon_meshes[i].load(file_lock, resources, weapon_mesh_names()[i], log);
    }
}

void c_component_definition::load_meshes_inventory(vx_fair_mutex& file_lock,
                                                   c_resource_manager_deferred* resources)
{
    // These meshes are requested from the manager directly and have no CPU-only form, so without
    // one the slots stay untouched.
    if (resources == nullptr)
    {
        return;
    }
    for (const inventory_item_mesh& mesh : inventory_item_mesh_names())
    {
        // The item value chooses the slot, so the table may be in any order, but each item must
        // lie within the array.
        resources->get_mesh(file_lock, mesh.file_name,
                            inventory_item_meshes[static_cast<std::size_t>(mesh.item)]);
    }
    // Belongs to no slot of the item array, so it is requested separately into its own field.
    resources->get_mesh(file_lock, speargun_unloaded_mesh_name, speargun_unloaded_mesh);
}

void c_component_definition::load_meshes_wheel_advanced(vx_fair_mutex& file_lock,
                                                        c_resource_manager_deferred* resources)
{
    if (resources == nullptr)
    {
        return;
    }
    // The names are derived from mesh_0_name, the flags and the wheel type, so these must be final
    // by now; changing them later does not change the meshes already requested.
    const std::array<vx_string, wheel_mesh_count> names = wheel_mesh_names(mesh_0_name, flags, wheel_type);
    for (std::size_t slot = 0; slot < wheel_mesh_count; ++slot)
    {
        // An empty name means that the slot has no mesh for this wheel. The slot is skipped but
        // keeps its index, so the slots after it do not shift.
        if (!names[slot].is_empty())
        {
            resources->get_mesh(file_lock, names[slot], wheel_meshes[slot]);
        }
    }
}
