/*
 * Answers tag and name queries from two maps of list positions, which refresh must bring up to
 * date first. A rebuild drops both maps and the kept inverses together, since all three refer to
 * zones by list position; local_point then fills the inverses one by one on demand.
 */
#include "scripting/operations/addon_zone_index.h"

#include "world/scene/addon_zone_edits.h"

#include <cstring>

namespace
{

// Checking the last entry is enough because rebuild visits positions in ascending order: tags a,
// b, a on zone 3 leave 3 once under a.
void add_position(std::vector<std::uint32_t>& positions, std::uint32_t position)
{
    // A tag repeated in one zone's list names the zone once.
    if (positions.empty() || positions.back() != position)
        positions.push_back(position);
}

} // namespace

void addon_zone_index::refresh(const zone_list& zones)
{
    // Read before the rebuild, so an edit counted while it runs makes the next refresh rebuild
    // again.
    const std::uint64_t edits = addon_zone_edit_count();
    if (m_built && m_list == &zones && m_size == zones.size() && m_edits == edits)
        return;
    rebuild(zones);
    m_list = &zones;
    m_size = zones.size();
    m_edits = edits;
    m_built = true;
    ++m_generation;
}

void addon_zone_index::rebuild(const zone_list& zones)
{
    m_tags.clear();
    m_names.clear();
    m_inverses.assign(zones.size(), kept_inverse());
    for (std::uint32_t position = 0; position < zones.size(); ++position)
    {
        const addon_zone_record* zone = zones.at(position).get();
        // An empty slot still uses up its position, so later zones keep their list index.
        if (zone == nullptr)
            continue;
        for (const vx_string& tag : zone->tag_list)
        {
            auto found = m_tags.find(tag.view());
            if (found == m_tags.end())
                found = m_tags.emplace(std::string(tag.view()), std::vector<std::uint32_t>()).first;
            add_position(found->second, position);
        }
        auto named = m_names.find(zone->display_name.view());
        if (named == m_names.end())
            named =
                m_names.emplace(std::string(zone->display_name.view()), std::vector<std::uint32_t>()).first;
        add_position(named->second, position);
    }
}

// The result points into the map and dangles once a rebuild clears it.
const std::vector<std::uint32_t>* addon_zone_index::find(const position_map& map, std::string_view key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

const std::vector<std::uint32_t>* addon_zone_index::zones_with_tag(std::string_view tag) const
{
    return find(m_tags, tag);
}

const std::vector<std::uint32_t>* addon_zone_index::zones_named(std::string_view name) const
{
    return find(m_names, name);
}

vx_vec3d addon_zone_index::local_point(std::uint32_t position, const vx_mat4d& world, const vx_vec3d& point)
{
    // A position beyond the list size at the last rebuild has no slot, so its inverse is worked
    // out without being kept.
    if (position >= m_inverses.size())
        return vx_mat4d::inverse_transformed_point(world, point);
    kept_inverse& kept = m_inverses[position];
    // Bit for bit, so a transform that reads equal but differs (-0, NaN) is inverted again.
    if (!kept.set || std::memcmp(kept.of.m, world.m, sizeof(world.m)) != 0)
    {
        kept.of = world;
        kept.inverse = world.inverse();
        kept.set = true;
    }
    return vx_mat4d::transformed_point(kept.inverse, point);
}
