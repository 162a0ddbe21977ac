/*
 * Reads, writes and hit-tests the components of one add-on location. One routine serves loading
 * and saving; it compacts the component list afterwards, so a save also changes the object in
 * memory. Picking tests the segment against an oriented box per component and hands back the hits
 * sorted by distance.
 */
#include "scripting/missions/c_mission_location_descriptor.h"

#include "engine/core/math/geometry.h"
#include "scripting/addon_playlist_elements.h"

#include <algorithm>

// Assigns a default-constructed object, so a field added to the class is reset here through its
// own initialiser.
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
        // Slides survivors down over the dropped slots; the test avoids moving an entry onto
        // itself. With [zone, ice, object] the object moves from slot 2 to slot 1, kept ends at 2
        // and one pop_back drops the tail. Null entries are kept like live ones.
        if (kept != i)
            components.at(kept) = std::move(component);
        ++kept;
    }
    while (components.size() > kept)
        components.pop_back();
}

namespace
{

// The box a component is picked by: its bounds ordered per axis, or ±0.5 m for a zone.
vx_aabbd pick_box(const addon_component_record& component)
{
    if (component.component_type == addon_component_zone)
        return vx_aabbd({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    const vx_aabbd& b = component.spawn_bounds;
    // Stored bounds may have min above max on an axis: x from 2 to -1 becomes -1 to 2 here.
    return vx_aabbd({std::min(b.min.x, b.max.x), std::min(b.min.y, b.max.y), std::min(b.min.z, b.max.z)},
                    {std::max(b.min.x, b.max.x), std::max(b.min.y, b.max.y), std::max(b.min.z, b.max.z)});
}

} // namespace

e_sort_compare_result compare_component_hits(const c_mission_location_descriptor::component_hit_data& a,
                                             const c_mission_location_descriptor::component_hit_data& b)
{
    if (a.distance < b.distance)
        return e_sort_compare_result::before;
    if (a.distance > b.distance)
        return e_sort_compare_result::after;
    return e_sort_compare_result::equal;
}

bool c_mission_location_descriptor::pick_components(const vx_aabbd& segment,
                                                    vx_ring_array<component_hit_data>& hits) const
{
    hits.destroy();
    for (const vx_owned_ptr<addon_component_record>& entry : components)
    {
        // Null entries survive serialise(), so they have to be skipped before anything is
        // dereferenced.
        if (!entry)
            continue;
        const vx_obb box(entry->get_spawn_transform(), pick_box(*entry));
        vx_ray_hit hit;
        if (!box.intersect_segment(segment, hit))
            continue;
        component_hit_data& added = hits.emplace_back();
        added.component_id = entry->id;
        added.distance = hit.distance;
        added.hit_point = hit.point;
        added.hit_normal = hit.normal;
        added.component_type = entry->component_type;
    }
    hits.sort(compare_component_hits);
    return !hits.empty();
}
