#include "scripting/missions/c_mission_location_descriptor.h"

#include "scripting/addon_playlist_elements.h"

void c_mission_location_descriptor::init()
{
    *this = c_mission_location_descriptor();
}

void c_mission_location_descriptor::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "id", id, 0);
    archive.serialise_string(node, "tile", tile, "");
    archive.serialise_string(node, "name", name, "");
    archive.serialise_bool(node, "is_env_mod", is_env_mod, false);
    archive.serialise_u32(node, "env_mod_spawn_num", env_mod_spawn_num, 0);
    serialise_addon_component_list(archive, node, components);
    // The retired kind survives neither direction; the others keep their order.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < components.size(); ++i)
    {
        vx_owned_ptr<addon_component_record>& component = components.at(i);
        if (component && component->component_type == addon_component_ice)
            continue;
        if (kept != i)
            components.at(kept) = std::move(component);
        ++kept;
    }
    while (components.size() > kept)
        components.pop_back();
}
