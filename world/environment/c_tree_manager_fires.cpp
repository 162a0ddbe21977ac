// Forest fires: lighting and putting out trees, the fire steps of the authority and of clients,
// spreading downwind, water jets, fire exposure, the fire effects, the burning-group list, the
// wind the fires follow, and the client's application of events 60 and 61.
//
// A tree's level rises by one a fire step to 255 (burnt through), then falls to 0. Only the
// authority spreads fire, fells burnt trees and floods fires; it announces every change of a tree's
// fire to the remote peers. Everything runs on the tick thread.
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "engine/core/math/vx_vec.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_climate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A null particle manager gives an empty handle, which the callers store as it is. The tree still
// burns and steps its level, and emit_fire_effects passes over entries without an effect.
vx_shared_ptr<c_particle_effect_forest_fire_object> make_forest_fire_effect(c_particle_manager* particles)
{
    if (particles == nullptr)
        return {};
    vx_shared_ptr<c_particle_effect_forest_fire_object> effect =
        vx_make_shared<c_particle_effect_forest_fire_object>();
    // The effect holds the address of the manager's list and no share in it.
    effect->effect_list = &particles->forest_fire_effects;
    return effect;
}

namespace
{

std::uint8_t fire_level_of(tree_state state)
{
    return static_cast<std::uint8_t>(state & tree_state_fire_mask);
}

// Replaces the low byte and keeps the flags in the high byte: 0x0164 set to level 25 becomes
// 0x0119, still burnt.
void set_fire_level(tree_state& state, std::uint8_t level)
{
    state = static_cast<tree_state>((state & ~tree_state_fire_mask) | level);
}

// One fire step of a level: burnt trees burn down, others burn up and are burnt through at 255.
// True when the step set the burnt flag.
bool step_fire_level(tree_state& state)
{
    const std::uint8_t level = fire_level_of(state);
    // The burnt flag gives the direction. A tree lit at level 1 needs 254 steps to reach 255,
    // where the flag turns it round, and 255 more steps to come down to 0.
    if ((state & tree_state_burnt) != 0 && level > 0)
    {
        set_fire_level(state, static_cast<std::uint8_t>(level - 1));
        return false;
    }
    if (level >= 255)
        return false;
    set_fire_level(state, static_cast<std::uint8_t>(level + 1));
    // Only the step from 254 to 255 gets past this test, so a fire reports true once on its way
    // through. Callers use that to mark the instance lists dirty or to announce the change.
    // Ordinary level steps return false and are not sent, as clients run the same steps themselves
    // in update_fires_mirror.
    if (level + 1 < 255)
        return false;
    state = static_cast<tree_state>(state | tree_state_burnt);
    return true;
}

std::int32_t fire_threshold_at(const world_climate* climate, const vx_vec3d& position)
{
    // Without a climate the weather counts as dry, which gives the lowest threshold, 100.
    if (climate == nullptr)
        return tree_fire_spread_threshold(0.0f);
    weather_sample sample;
    climate->weather_at(position, sample);
    return tree_fire_spread_threshold(sample.rain);
}

// The fallback of -1.0e30 lies far below the world, so the "sea above the tree" tests of the fire
// steps fail without a climate or with a height that is not finite, and nothing is flooded.
float fire_sea_height_at(const world_climate* climate, const vx_vec3d& position)
{
    if (climate == nullptr)
        return -1.0e30f;
    const float h = climate->ocean_height_at(position);
    return std::isfinite(h) ? h : -1.0e30f;
}

bool fire_position_is_finite(const vx_vec3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Boxes that merely touch count as overlapping. Callers pass the same point as both corners to ask
// whether a point lies in a box. A NaN in a corner makes a comparison fail, so the answer is then
// false.
bool fire_boxes_overlap(const vx_vec3d& a_min, const vx_vec3d& a_max, const vx_vec3d& b_min,
                        const vx_vec3d& b_max)
{
    return a_min.x <= b_max.x && b_min.x <= a_max.x && a_min.y <= b_max.y && b_min.y <= a_max.y &&
           a_min.z <= b_max.z && b_min.z <= a_max.z;
}

// The radius of a fire grows with its level, and the strength falls in a straight line from 1 at
// the foot to 0 at that radius. With reach 8, level 255 gives radius 8 and a point 4 m away gets 1
// - 4/8 = 0.5; at level 51 the radius is 1.6 and the same point gets 0.
float exposure_term(float level, float reach, float distance_squared)
{
    const float r = level / 255.0f * reach;
    const float r2 = r * r;
    // Written as a negation so that NaN ends here too. Level 0 gives radius 0 and also returns,
    // which keeps the division below from dividing by zero.
    if (!(r2 > distance_squared))
        return 0.0f;
    return 1.0f - std::sqrt(distance_squared / r2);
}

// One burning tree's exposure at the group-local point `q`: 0 beyond `reach` (a fire reaches at
// most that far, at level 255).
float tree_exposure(const tree_group& group, const burning_tree_entry& entry, const vx_vec3& q, float reach)
{
    if (entry.tree_index >= group.positions.size())
        return 0.0f;
    const vx_vec4& t = group.positions.at(entry.tree_index);
    const float dx = t.x - q.x;
    const float dy = t.y - q.y;
    const float dz = t.z - q.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The radius in exposure_term is at most `reach`, so this early return changes no result and
    // saves reading the state and the square root.
    if (!(d2 < reach * reach))
        return 0.0f;
    return exposure_term(fire_level_of(group.state_of(entry.tree_index)), reach, d2);
}

} // namespace

std::int32_t tree_fire_spread_threshold(float rain)
{
    // Clamped first, so the conversion always fits.
    const float r = std::isfinite(rain) ? std::clamp(rain, 0.0f, 1.0f) : 0.0f;
    // The fraction is cut off, not rounded: rain 0 gives 100, 0.5 gives 150 and 1 gives 200. The
    // fire steps compare with "level > threshold", so in dry weather a fire first tries to jump at
    // level 101.
    return static_cast<std::int32_t>(100.0f + 100.0f * r);
}

// ---- the burning-group list

void c_tree_manager::note_burning_group(tree_group& group)
{
    // A group must be listed once, since each entry of the list gets its own fire step and a
    // repeat would burn its trees at double speed. The search is linear over the burning groups.
    if (std::find(m_burning_groups.begin(), m_burning_groups.end(), &group) == m_burning_groups.end())
        m_burning_groups.push_back(&group);
}

void c_tree_manager::drop_if_not_burning(tree_group& group)
{
    // While a fire step walks the list by index, an erase would slide the next group into the
    // current place and the walk would miss it. The flag keeps emptied groups listed until a later
    // prune.
    if (m_walking_burning || !group.burning.empty())
        return;
    for (std::uint32_t k = 0; k < m_burning_groups.size(); ++k)
    {
        if (m_burning_groups.at(k) == &group)
        {
            m_burning_groups.erase_at(k);
            return;
        }
    }
}

// Compacts the list in place and keeps its order: groups A, B, C, A with B empty become A, C. The
// write place `kept` is at most `i`, so no unread entry is overwritten.
void c_tree_manager::prune_burning_groups()
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_burning_groups.size(); ++i)
    {
        tree_group* group = m_burning_groups.at(i);
        if (group->burning.empty())
            continue;
        bool repeat = false;
        // Repeats are looked for among the entries already kept, by cell key, so the first one
        // stays.
        for (std::uint32_t k = 0; k < kept && !repeat; ++k)
            repeat = m_burning_groups.at(k)->key == group->key;
        if (!repeat)
            m_burning_groups.at(kept++) = group;
    }
    // What remains past `kept` are leftovers of the compaction. The storage stays for the next
    // fires.
    while (m_burning_groups.size() > kept)
        m_burning_groups.pop_back_keeping_storage();
}

// ---- lighting and putting out

void c_tree_manager::notify_tree(std::int32_t kind, const tree_group& group, std::uint32_t tree_index,
                                 tree_peers* peers) const
{
    // This check lets the same lighting and dousing code run in both roles: on a client, or with
    // no peers, the call ends here.
    if (m_not_authority != 0 || peers == nullptr)
        return;
    // The state is read at the time of the call, so a caller must write the new level first. The
    // mask takes off the water mark, which can be set while a water pass is under way.
    peers->announce_tree_update(kind, group.key, tree_index,
                                static_cast<tree_state>(group.state_of(tree_index) & tree_state_stream_mask));
}

void c_tree_manager::notify_dynamic_tree(std::int32_t kind, std::uint32_t fallen_position,
                                         tree_peers* peers) const
{
    // The position is an index into m_fallen, not the dynamic id that goes to the peers.
    if (m_not_authority != 0 || peers == nullptr || fallen_position >= m_fallen.size())
        return;
    const dynamic_tree_record& tree = m_fallen.at(fallen_position);
    peers->announce_dynamic_tree_update(kind, tree.dynamic_id,
                                        static_cast<tree_state>(tree.state & tree_state_stream_mask));
}

bool c_tree_manager::ignite_tree(std::uint64_t cell_key, std::uint32_t tree_index, std::uint8_t level,
                                 c_particle_manager* particles, tree_peers* peers)
{
    tree_group* group = find_group(cell_key);
    return group != nullptr && ignite_tree(*group, tree_index, level, particles, peers);
}

bool c_tree_manager::ignite_tree(tree_group& group, std::uint32_t tree_index, std::uint8_t level,
                                 c_particle_manager* particles, tree_peers* peers)
{
    // A missing state array reads as state 0, so a tree whose states are not fitted can still be
    // lit.
    if (tree_index >= group.positions.size() || level == 0 ||
        (group.state_of(tree_index) & tree_state_fallen) != 0)
        return false;
    // One entry per tree is the rule the water pass and the fire steps rest on: a second entry
    // would step the same level twice in one fire step.
    for (const burning_tree_entry& entry : group.burning)
    {
        if (entry.tree_index == tree_index)
            return false;
    }
    // The group joins the list before it gets its entry. A group with burning trees that is
    // missing from the list would get no fire steps, no emitted effects and no buckets from
    // prepare_fire_queries.
    note_burning_group(group);
    // Only the level changes and the flags stay. With unfitted states there is nowhere to store
    // the level; the entry is still added, and the fire step leaves it alone until a state exists.
    if (tree_index < group.states.size())
        set_fire_level(group.states.at(tree_index), level);
    // add_burning is used rather than a direct push_back because it also advances burning_changes,
    // which tells the fire buckets that they are out of date.
    group.add_burning({tree_index, make_forest_fire_effect(particles)});
    notify_tree(tree_update_ignited, group, tree_index, peers);
    return true;
}

void c_tree_manager::ignite_dynamic_tree(dynamic_tree_record& tree, std::uint8_t level,
                                         c_particle_manager* particles)
{
    if (level == 0)
        return;
    set_fire_level(tree.state, level);
    // An effect already there is kept, so lighting a burning tree again only sets its level.
    if (!tree.effect)
        tree.effect = make_forest_fire_effect(particles);
}

bool c_tree_manager::ignite_dynamic_tree(std::int32_t dynamic_id, std::uint8_t level, tree_peers* peers,
                                         c_particle_manager* particles)
{
    for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
    {
        if (m_fallen.at(i).dynamic_id != dynamic_id)
            continue;
        if (level == 0)
            return false;
        ignite_dynamic_tree(m_fallen.at(i), level, particles);
        notify_dynamic_tree(tree_update_ignited, i, peers);
        return true;
    }
    return false;
}

bool c_tree_manager::extinguish_tree(std::uint64_t cell_key, std::uint32_t tree_index, tree_peers* peers)
{
    tree_group* group = find_group(cell_key);
    return group != nullptr && extinguish_tree(*group, tree_index, -1, peers);
}

// `entry` is a hint. It is used when it is in range and really holds this tree, which spares the
// search for callers that walk the list; otherwise, and for -1, the list is searched from the
// front.
bool c_tree_manager::extinguish_tree(tree_group& group, std::uint32_t tree_index, std::int32_t entry,
                                     tree_peers* peers)
{
    if (tree_index >= group.positions.size())
        return false;
    std::int32_t at = -1;
    if (entry >= 0 && static_cast<std::uint32_t>(entry) < group.burning.size() &&
        group.burning.at(static_cast<std::uint32_t>(entry)).tree_index == tree_index)
        at = entry;
    for (std::uint32_t i = 0; at < 0 && i < group.burning.size(); ++i)
    {
        if (group.burning.at(i).tree_index == tree_index)
            at = static_cast<std::int32_t>(i);
    }
    if (at < 0)
        return false;
    // The order matters: the level goes to 0 before notify_tree reads the state, and the group is
    // looked at for removal only after its entry is gone. Erasing the entry also drops its hold on
    // the effect.
    if (tree_index < group.states.size())
        set_fire_level(group.states.at(tree_index), 0);
    group.erase_burning(static_cast<std::uint32_t>(at));
    notify_tree(tree_update_extinguished, group, tree_index, peers);
    drop_if_not_burning(group);
    return true;
}

// The position must be below m_fallen.size(). The record itself stays, so callers can go on
// walking the list by index.
void c_tree_manager::extinguish_dynamic_at(std::uint32_t position, tree_peers* peers)
{
    dynamic_tree_record& tree = m_fallen.at(position);
    set_fire_level(tree.state, 0);
    tree.effect = {};
    notify_dynamic_tree(tree_update_extinguished, position, peers);
}

bool c_tree_manager::extinguish_dynamic_tree(std::int32_t dynamic_id, tree_peers* peers)
{
    for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
    {
        if (m_fallen.at(i).dynamic_id == dynamic_id)
        {
            extinguish_dynamic_at(i, peers);
            return true;
        }
    }
    return false;
}

void c_tree_manager::extinguish_all(tree_peers* peers)
{
    for (tree_group* group : m_burning_groups)
    {
        // Entries are taken from the back, so no other entry has to move. The group list is not
        // changed inside the loop; the emptied groups are removed by the prune at the end.
        while (!group->burning.empty())
        {
            const std::uint32_t last = group->burning.size() - 1;
            const std::uint32_t n = group->burning.at(last).tree_index;
            if (n < group->states.size())
                set_fire_level(group->states.at(n), 0);
            group->erase_burning(last);
            notify_tree(tree_update_extinguished, *group, n, peers);
        }
    }
    // This covers the fallen trees that are not burning as well, so on the authority each of them
    // is announced with level 0.
    for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
        extinguish_dynamic_at(i, peers);
    prune_burning_groups();
}

bool c_tree_manager::ignite_nearest_tree(const vx_vec3d& position, float radius, tree_peers* peers,
                                         c_particle_manager* particles)
{
    if (!fire_position_is_finite(position) || !(radius > 0.0f) || !std::isfinite(radius))
        return false;
    std::int32_t cell_x = 0;
    std::int32_t cell_z = 0;
    // Only the group of this one cell is searched. A point at x = 249 lies in cell 0, so a tree at
    // x = 251 in cell 1 is not found, however near it is.
    if (!tree_cell_of(position.x, cell_x) || !tree_cell_of(position.z, cell_z))
        return false;
    tree_group* group = find_group(tree_cell_key(cell_x, cell_z));
    if (group == nullptr)
        return false;
    const vx_vec3d o = group->origin();
    // The origin is subtracted in double before the change to float. Far from the world's centre a
    // float holds a coordinate only to several millimetres, while within the cell it stays fine.
    const float qx = static_cast<float>(position.x - o.x);
    const float qy = static_cast<float>(position.y - o.y);
    const float qz = static_cast<float>(position.z - o.z);
    // The search starts at the squared radius and asks for strictly less, so a tree exactly at the
    // radius is not lit, and of two equally near trees the one with the lower index is taken.
    float best = radius * radius;
    std::int32_t chosen = -1;
    for (std::uint32_t i = 0; i < group->positions.size(); ++i)
    {
        const tree_state state = group->state_of(i);
        // Any level above 0 rules a tree out, along with burnt and fallen ones.
        if ((state & (tree_state_burnt | tree_state_fallen | tree_state_fire_mask)) != 0)
            continue;
        const vx_vec4& p = group->positions.at(i);
        const float dx = p.x - qx;
        const float dy = p.y - qy;
        const float dz = p.z - qz;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best)
        {
            best = d2;
            chosen = static_cast<std::int32_t>(i);
        }
    }
    return chosen >= 0 && ignite_tree(*group, static_cast<std::uint32_t>(chosen), 1, particles, peers);
}

// ---- spreading

bool c_tree_manager::spread_fire_from(tree_peers* peers, c_particle_manager* particles, const vx_vec3d& point)
{
    // The point is carried five times the wind offset: an offset of {1.5, 0, 0} moves it 7.5 m
    // along x, and the 10 m reach is measured from there.
    const vx_vec3d p = point + wind_offset * 5.0;
    if (!fire_position_is_finite(p))
        return false;
    // m_fire_query is shared by this method and apply_water_particles. Code that runs while one of
    // them walks it must not call the other, or the list would change under the walk.
    m_fire_query.clear_keeping_storage();
    // The square reaches 10 m to each side, so a fire near a cell border can jump into the next
    // cell.
    query_groups(p.x - 10.0, p.z - 10.0, p.x + 10.0, p.z + 10.0, m_fire_query);
    const float px = static_cast<float>(p.x);
    const float pz = static_cast<float>(p.z);
    float best = 100.0f;
    tree_group* chosen_group = nullptr;
    std::uint32_t chosen = 0;
    for (tree_group* group : m_fire_query)
    {
        // Height is checked here for the whole group, with 10 m to spare at both ends. The
        // distance to the single trees below is taken in x and z only.
        if (!(group->bounds_min.y - 10.0 < p.y && p.y < group->bounds_max.y + 10.0))
            continue;
        const vx_vec3d o = group->origin();
        for (std::uint32_t i = 0; i < group->positions.size(); ++i)
        {
            // The tree the fire comes from is ruled out as well, since its own level is above 0.
            if ((group->state_of(i) & (tree_state_burnt | tree_state_fallen | tree_state_fire_mask)) != 0)
                continue;
            const vx_vec4& t = group->positions.at(i);
            const float dx = static_cast<float>(o.x + t.x) - px;
            const float dz = static_cast<float>(o.z + t.z) - pz;
            const float d2 = dx * dx + dz * dz;
            if (d2 < best)
            {
                best = d2;
                chosen_group = group;
                chosen = i;
                break;
            }
        }
    }
    m_fire_query.clear_keeping_storage();
    if (chosen_group != nullptr)
        return ignite_tree(*chosen_group, chosen, 1, particles, peers);
    // Fallen trees get their turn when no standing tree was chosen. The first one in the list
    // within 10 m, here measured in all three axes, is lit and ends the search.
    for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
    {
        dynamic_tree_record& tree = m_fallen.at(i);
        if ((tree.state & (tree_state_burnt | tree_state_fire_mask)) != 0)
            continue;
        const vx_vec3d at = tree.render_transform.translation();
        const vx_vec3d d = at - p;
        if (d.x * d.x + d.y * d.y + d.z * d.z < 100.0)
        {
            ignite_dynamic_tree(tree, 1, particles);
            notify_dynamic_tree(tree_update_ignited, i, peers);
            return true;
        }
    }
    return false;
}

// ---- the fire steps

void c_tree_manager::fire_step_group(tree_group& group, const tree_world& world)
{
    const std::int32_t threshold = fire_threshold_at(world.climate, group.origin());
    if (group.burning.empty())
        return;
    const double corners[4][2] = {{group.bounds_min.x, group.bounds_min.z},
                                  {group.bounds_min.x, group.bounds_max.z},
                                  {group.bounds_max.x, group.bounds_min.z},
                                  {group.bounds_max.x, group.bounds_max.z}};
    float highest = -1.0e30f;
    for (const auto& c : corners)
        highest = std::max(highest, fire_sea_height_at(world.climate, {c[0], group.bounds_min.y, c[1]}));
    // A rough test for the whole group from the sea height at the four corners of its box: only
    // when the highest of them stands more than 2 m above the lowest foot is the sea asked for
    // again at each tree.
    const bool flooded = static_cast<double>(highest) > group.bounds_min.y + 2.0;
    std::uint32_t j = 0;
    // The size is read anew on each turn because the list changes inside the loop. Each removal
    // leaves `j` where it is, as the next entry moves into that slot. A tree of this group lit by
    // a spread is appended and gets its first step in the same pass.
    while (j < group.burning.size())
    {
        const std::uint32_t n = group.burning.at(j).tree_index;
        // A tree whose states are not fitted yet has no level to step.
        if (n >= group.states.size())
        {
            ++j;
            continue;
        }
        const vx_vec3d foot = group.foot(n);
        const double s = group.positions.at(n).w;
        // The state is tested before the dice are rolled, so only burnt trees use up a random
        // number. Each has a chance of 1 in 750 per fire step to fall.
        if ((group.states.at(n) & tree_state_burnt) != 0 && fire_random() % 750 == 0)
        {
            const std::int32_t id = m_next_dynamic_id;
            if (fell_tree(&group, n, id, world))
            {
                // The id is used up only when the tree really fell; a refused fall leaves
                // m_next_dynamic_id as it was, and the tree goes on with its normal step.
                notify_tree_fall(group, n, id, world);
                ++m_next_dynamic_id;
                continue;
            }
        }
        // Water must stand above a point twice the scale over the foot. With the foot at y = 10
        // and scale 1.5 the fire goes out once the sea is higher than 13.
        if (flooded &&
            fire_sea_height_at(world.climate, foot + vx_vec3d{0.0, 2.0 * s, 0.0}) > foot.y + 2.0 * s)
        {
            extinguish_tree(group, n, static_cast<std::int32_t>(j), world.peers);
            continue;
        }
        tree_state& state = group.states.at(n);
        if (step_fire_level(state))
        {
            // A tree that burns through moves from the standing to the burnt instances, so both
            // lists have to be built again.
            group.standing.dirty = true;
            group.burnt.dirty = true;
            notify_tree(tree_update_changed, group, n, world.peers);
        }
        // Reached when a burnt tree has come down from level 1 to 0, and for a fallen tree that
        // still has an entry here.
        if (fire_level_of(state) == 0 || (state & tree_state_fallen) != 0)
        {
            extinguish_tree(group, n, static_cast<std::int32_t>(j), world.peers);
            continue;
        }
        // Three conditions in order, with the dice last: hot enough for the weather, not barred,
        // then 1 chance in 25 per step.
        if (fire_level_of(state) > threshold && (state & tree_state_no_spread) == 0 &&
            fire_random() % 25 == 0)
        {
            const bool spread = spread_fire_from(world.peers, world.particles, foot);
            tree_state& after = group.states.at(n);
            // A try that finds nothing to light sets the flag, and the test above then ends this
            // tree's tries. That saves a search of the surroundings on each later step.
            after = static_cast<tree_state>(spread ? after & ~tree_state_no_spread
                                                   : after | tree_state_no_spread);
        }
        ++j;
    }
}

void c_tree_manager::fire_step_fallen(const tree_world& world)
{
    // The list keeps its length in this loop, as a spread only lights trees. A fallen tree further
    // down that is lit here gets its first step in the same pass.
    for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
    {
        if (fire_level_of(m_fallen.at(i).state) == 0)
            continue;
        const dynamic_tree_record& tree = m_fallen.at(i);
        const vx_vec3d p = tree.render_transform.transform_point(vx_vec3d{0.0, 2.0 * tree.scale, 0.0});
        if (fire_sea_height_at(world.climate, p) > p.y)
        {
            extinguish_dynamic_at(i, world.peers);
            continue;
        }
        const std::int32_t threshold = fire_threshold_at(world.climate, p);
        // Only burning through is announced. The plain level steps run on the clients by
        // themselves.
        if (step_fire_level(m_fallen.at(i).state))
            notify_dynamic_tree(tree_update_changed, i, world.peers);
        const tree_state state = m_fallen.at(i).state;
        if (fire_level_of(state) > threshold && (state & tree_state_no_spread) == 0 &&
            fire_random() % 25 == 0)
        {
            const bool spread =
                spread_fire_from(world.peers, world.particles, m_fallen.at(i).render_transform.translation());
            tree_state& after = m_fallen.at(i).state;
            after = static_cast<tree_state>(spread ? after & ~tree_state_no_spread
                                                   : after | tree_state_no_spread);
        }
    }
}

void c_tree_manager::update_fires(const tree_world& world)
{
    // Both flag changes must enclose the walk: with the flag left set, drop_if_not_burning would
    // remove nothing later on.
    m_walking_burning = true;
    // Walked by index with the size read each time, because a spread can append a group to the
    // list, which could invalidate iterators. Such a group is stepped in the same call.
    for (std::uint32_t g = 0; g < m_burning_groups.size(); ++g)
        fire_step_group(*m_burning_groups.at(g), world);
    m_walking_burning = false;
    fire_step_fallen(world);
    if (world.layers != nullptr)
    {
        for (const vx_shared_ptr<world_fire_node>& handle : world.layers->fires)
        {
            const world_fire_node* node = handle.get();
            // The negated comparison turns away NaN, and the finite test turns away infinity,
            // which would pass as more than 0.8.
            if (node == nullptr || !(node->intensity > 0.8f) || !std::isfinite(node->intensity) ||
                !fire_position_is_finite(node->position))
                continue;
            // Each strong fire node has 1 chance in 50 per fire step to light a tree. The result
            // does not matter here, as a node has no flag that bars further tries.
            if (fire_random() % 50 == 0)
                (void)spread_fire_from(world.peers, world.particles, node->position);
        }
    }
}

// The client's step moves levels and nothing else: no dice, no falls, no sea and no spreading,
// which all come as events. It also takes out fires that reach 0, without waiting for an event.
void c_tree_manager::update_fires_mirror(tree_peers* peers)
{
    m_walking_burning = true;
    for (tree_group* group : m_burning_groups)
    {
        std::uint32_t j = 0;
        while (j < group->burning.size())
        {
            const std::uint32_t n = group->burning.at(j).tree_index;
            if (n >= group->states.size())
            {
                ++j;
                continue;
            }
            tree_state& state = group->states.at(n);
            if (step_fire_level(state))
            {
                group->standing.dirty = true;
                group->burnt.dirty = true;
            }
            if (fire_level_of(state) != 0)
            {
                ++j;
                continue;
            }
            // The entry is erased directly and not through extinguish_tree: the level is already 0
            // and the slot is known. `j` stays, as the next entry moves into it.
            group->erase_burning(j);
            notify_tree(tree_update_extinguished, *group, n, peers);
        }
    }
    m_walking_burning = false;
    for (dynamic_tree_record& tree : m_fallen)
    {
        // Level 0 has to be passed over, since step_fire_level would raise it to 1 and start a
        // fire.
        if (fire_level_of(tree.state) != 0)
            (void)step_fire_level(tree.state);
    }
    // The groups emptied in the walk leave the list here, after the loop over it has ended.
    prune_burning_groups();
}

// ---- water

void c_tree_manager::water_on_group(tree_group& group, particle_strip_set& strips)
{
    // Only points within 4 m of the group's box can reach a foot.
    const vx_vec3d reach_min = group.bounds_min - vx_vec3d{4.0, 4.0, 4.0};
    const vx_vec3d reach_max = group.bounds_max + vx_vec3d{4.0, 4.0, 4.0};
    const vx_vec3d o = group.origin();
    for (const vx_shared_ptr<particle_strip>& strip : strips.strips)
    {
        if (!strip || !fire_boxes_overlap(strip->bounds_min, strip->bounds_max, reach_min, reach_max))
            continue;
        for (particle_strip_point& point : strip->points)
        {
            const vx_vec3d& q = point.position;
            // A point works in one group only: once it has doused something there, it is passed
            // over for the groups that follow and for the fallen trees.
            if (point.doused != 0 || !fire_boxes_overlap(q, q, reach_min, reach_max))
                continue;
            const vx_vec3 local{static_cast<float>(q.x - o.x), static_cast<float>(q.y - o.y),
                                static_cast<float>(q.z - o.z)};
            // Asked for each point, because a tree put out by the point before changes the burning
            // list and with it the slots the buckets hold.
            if (group.prepare_fire_buckets())
                water_on_near_trees(group, point, local);
            else
                water_on_burning_list(group, point, local);
        }
    }
}

// The tree index must lie within the group's positions. Reach is less than 4 m in all three axes
// (16 squared), and a tree without a state is refused because water_on_tree writes to it.
bool c_tree_manager::water_reaches(const tree_group& group, std::uint32_t tree_index, const vx_vec3& q)
{
    const vx_vec4& t = group.positions.at(tree_index);
    const float dx = t.x - q.x;
    const float dy = t.y - q.y;
    const float dz = t.z - q.z;
    return dx * dx + dy * dy + dz * dz < 16.0f && tree_index < group.states.size();
}

void c_tree_manager::water_on_burning_list(tree_group& group, particle_strip_point& point, const vx_vec3& q)
{
    std::uint32_t j = 0;
    while (j < group.burning.size())
    {
        if (!water_reaches(group, group.burning.at(j).tree_index, q))
        {
            ++j;
            continue;
        }
        point.doused = 1;
        // When the tree goes out its entry is erased, and slot `j` then holds the next one, so the
        // index moves on only for a tree still burning.
        if (!water_on_tree(group, j))
            ++j;
    }
}

void c_tree_manager::water_on_near_trees(tree_group& group, particle_strip_point& point, const vx_vec3& q)
{
    // The burning trees the water reaches, in list order, as the walk over the list takes them.
    m_water_slots.clear();
    // The slots are collected first and worked on afterwards, as putting out a tree would change
    // the list while the buckets are being read.
    group.fire_buckets.for_each_near(q.x, q.z, 4.0f,
                                     [&](std::uint32_t slot)
                                     {
                                         if (water_reaches(group, group.burning.at(slot).tree_index, q))
                                             m_water_slots.push_back(slot);
                                     });
    if (m_water_slots.empty())
        return;
    // The buckets give the slots by place. The correction by `removed` below holds only when they
    // are taken in rising order.
    std::sort(m_water_slots.begin(), m_water_slots.end());
    point.doused = 1;
    // A tree put out leaves the list, and those after it move up a slot.
    std::uint32_t removed = 0;
    for (const std::uint32_t slot : m_water_slots)
    {
        // With slots 2, 5 and 6, and the tree in 2 put out, the tree from 5 is now in 4 and the
        // one from 6 in 5, which is what `slot - removed` gives.
        if (water_on_tree(group, slot - removed))
            ++removed;
    }
}

bool c_tree_manager::water_on_tree(tree_group& group, std::uint32_t slot)
{
    const std::uint32_t n = group.burning.at(slot).tree_index;
    tree_state& state = group.states.at(n);
    // The mark puts each tree on the change list once, however many points hit it. The list stores
    // the tree index and not the burning slot, so it still holds when entries are erased later in
    // the pass.
    if ((state & tree_state_water_mark) == 0)
    {
        state = static_cast<tree_state>(state | tree_state_water_mark);
        m_water_changes.push_back({&group, n});
    }
    const std::uint8_t level = fire_level_of(state);
    // Levels up to 25 go straight to 0, which also keeps the subtraction below from wrapping. A
    // tree at 60 goes to 35, 10 and then 0, so three points put it out.
    if (level <= 25)
    {
        set_fire_level(state, 0);
        group.erase_burning(slot);
        return true;
    }
    set_fire_level(state, static_cast<std::uint8_t>(level - 25));
    return false;
}

void c_tree_manager::water_on_fallen(particle_strip_set& strips)
{
    // Only points within 4 m of the burning fallen trees' box can reach one (without the box when
    // a tree's place is not finite).
    bool burning = false;
    bool boxed = true;
    vx_vec3d reach_min{};
    vx_vec3d reach_max{};
    for (const dynamic_tree_record& tree : m_fallen)
    {
        if (fire_level_of(tree.state) == 0)
            continue;
        const vx_vec3d at = tree.render_transform.translation();
        boxed = boxed && fire_position_is_finite(at);
        // The first burning tree sets both corners of the box, and the later ones widen it.
        reach_min = burning ? vx_vec3d{std::min(reach_min.x, at.x), std::min(reach_min.y, at.y),
                                       std::min(reach_min.z, at.z)}
                            : at;
        reach_max = burning ? vx_vec3d{std::max(reach_max.x, at.x), std::max(reach_max.y, at.y),
                                       std::max(reach_max.z, at.z)}
                            : at;
        burning = true;
    }
    if (!burning)
        return;
    reach_min = reach_min - vx_vec3d{4.0, 4.0, 4.0};
    reach_max = reach_max + vx_vec3d{4.0, 4.0, 4.0};
    for (const vx_shared_ptr<particle_strip>& strip : strips.strips)
    {
        if (!strip)
            continue;
        for (particle_strip_point& point : strip->points)
        {
            if (point.doused != 0 ||
                (boxed && !fire_boxes_overlap(point.position, point.position, reach_min, reach_max)))
                continue;
            // The walk goes on after a hit, so one point douses all the burning fallen trees
            // within 4 m of it.
            for (std::uint32_t i = 0; i < m_fallen.size(); ++i)
            {
                dynamic_tree_record& tree = m_fallen.at(i);
                const std::uint8_t level = fire_level_of(tree.state);
                if (level == 0)
                    continue;
                const vx_vec3d d = tree.render_transform.translation() - point.position;
                if (!(d.x * d.x + d.y * d.y + d.z * d.z < 16.0))
                    continue;
                point.doused = 1;
                if ((tree.state & tree_state_water_mark) == 0)
                {
                    tree.state = static_cast<tree_state>(tree.state | tree_state_water_mark);
                    // A null group marks a fallen tree, with its place in m_fallen as the index.
                    // That place holds until send_water_changes, because nothing is added to or
                    // taken from m_fallen in between.
                    m_water_changes.push_back({nullptr, i});
                }
                set_fire_level(tree.state,
                               level <= 25 ? std::uint8_t{0} : static_cast<std::uint8_t>(level - 25));
            }
        }
    }
}

// Sends the outcome after all points have worked, so a tree hit by ten points makes one message
// with its final level.
void c_tree_manager::send_water_changes(tree_peers* peers)
{
    for (const water_change& change : m_water_changes)
    {
        tree_state& state =
            change.group != nullptr ? change.group->states.at(change.index) : m_fallen.at(change.index).state;
        // The mark must come off here. Left set, it would keep the tree off the change list of the
        // next pass, and its changes would not be sent.
        state = static_cast<tree_state>(state & ~tree_state_water_mark);
        const std::int32_t kind = fire_level_of(state) == 0 ? tree_update_extinguished : tree_update_changed;
        if (change.group != nullptr)
        {
            notify_tree(kind, *change.group, change.index, peers);
            // A group put out completely leaves the burning-group list here. A group with several
            // changes gets here more than once; the later calls find nothing to remove.
            drop_if_not_burning(*change.group);
        }
        else
        {
            // A fallen tree keeps its effect during the pass and gives it up here. A standing
            // tree's effect already went with its burning entry.
            if (kind == tree_update_extinguished)
                m_fallen.at(change.index).effect = {};
            notify_dynamic_tree(kind, change.index, peers);
        }
    }
    m_water_changes.clear_keeping_storage();
}

void c_tree_manager::apply_water_particles(particle_strip_set& strips, tree_peers* peers)
{
    // With no strips or bounds that are not finite, the pass ends before it marks anything.
    if (strips.strips.empty() || !fire_position_is_finite(strips.bounds_min) ||
        !fire_position_is_finite(strips.bounds_max))
        return;
    m_fire_query.clear_keeping_storage();
    query_groups(strips.bounds_min.x, strips.bounds_min.z, strips.bounds_max.x, strips.bounds_max.z,
                 m_fire_query);
    for (tree_group* group : m_fire_query)
    {
        if (!group->burning.empty() &&
            fire_boxes_overlap(group->bounds_min, group->bounds_max, strips.bounds_min, strips.bounds_max))
            water_on_group(*group, strips);
    }
    m_fire_query.clear_keeping_storage();
    // The standing trees come first and use up their points, so the fallen ones get what is left.
    // The changes are sent last, as they clear the marks both passes set.
    water_on_fallen(strips);
    send_water_changes(peers);
}

// ---- exposure

void c_tree_manager::prepare_fire_queries() const
{
    // Only listed groups are prepared, so a burning group missing from the list would still
    // rebuild its buckets inside a query, where several threads may be asking.
    for (const tree_group* group : m_burning_groups)
        group->prepare_fire_buckets();
}

float c_tree_manager::fire_exposure_in_radius(const vx_vec3d& position, float reach) const
{
    if (!fire_position_is_finite(position) || !(reach > 0.0f) || !std::isfinite(reach))
        return 0.0f;
    const double r = reach;
    // The box is a quick filter for groups. A fire reaches at most `reach`, so a group whose box
    // does not touch it adds nothing.
    const vx_vec3d box_min{position.x - r, position.y - r, position.z - r};
    const vx_vec3d box_max{position.x + r, position.y + r, position.z + r};
    // Each asking thread keeps its own list of the groups found.
    thread_local vx_ring_array<tree_group*> found;
    found.clear_keeping_storage();
    query_groups(box_min.x, box_min.z, box_max.x, box_max.z, found);
    float exposure = 0.0f;
    for (const tree_group* group : found)
    {
        if (group->burning.empty() ||
            !fire_boxes_overlap(group->bounds_min, group->bounds_max, box_min, box_max))
            continue;
        const vx_vec3d o = group->origin();
        const vx_vec3 q{static_cast<float>(position.x - o.x), static_cast<float>(position.y - o.y),
                        static_cast<float>(position.z - o.z)};
        // The strongest term does not depend on the order the trees are taken in, and a tree
        // farther than reach x (1 - exposure) gives less than the exposure found (plus a margin for
        // rounding): buckets wholly beyond that are passed over.
        if (group->prepare_fire_buckets())
            group->fire_buckets.for_each_near_within(
                q.x, q.z, reach, [&] { return static_cast<double>(reach) * (1.0 - exposure) * 1.001 + 0.01; },
                [&](std::uint32_t slot)
                { exposure = std::max(exposure, tree_exposure(*group, group->burning.at(slot), q, reach)); });
        else
        {
            for (const burning_tree_entry& entry : group->burning)
                exposure = std::max(exposure, tree_exposure(*group, entry, q, reach));
        }
    }
    found.clear_keeping_storage();
    for (const dynamic_tree_record& tree : m_fallen)
    {
        if (fire_level_of(tree.state) == 0)
            continue;
        const vx_vec3d d = tree.render_transform.translation() - position;
        // The strongest single fire counts and the terms are not added up, so many weak fires
        // together give no more than the strongest of them.
        exposure = std::max(exposure, exposure_term(fire_level_of(tree.state), reach,
                                                    static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z)));
    }
    return std::isfinite(exposure) ? std::clamp(exposure, 0.0f, 1.0f) : 0.0f;
}

// ---- effects and wind

void c_tree_manager::emit_fire_effects()
{
    // The flames start twice the wind offset upwind of the tree.
    const vx_vec3d back = wind_offset * 2.0;
    for (const tree_group* group : m_burning_groups)
    {
        for (const burning_tree_entry& entry : group->burning)
        {
            // An entry has no effect when it was lit without a particle manager.
            if (!entry.effect || entry.tree_index >= group->positions.size())
                continue;
            const double s = group->positions.at(entry.tree_index).w;
            const float level = fire_level_of(group->state_of(entry.tree_index));
            entry.effect->emit(group->foot(entry.tree_index) + vx_vec3d{0.0, 4.0 * s, 0.0} - back,
                               vx_vec3{0.0f, 0.0f, 0.0f}, 4.0f, level / 255.0f);
        }
    }
    for (const dynamic_tree_record& tree : m_fallen)
    {
        if (!tree.effect || fire_level_of(tree.state) == 0)
            continue;
        const vx_vec3d at = tree.render_transform.transform_point(vx_vec3d{0.0, 4.0 * tree.scale, 0.1});
        tree.effect->emit(at - back, vx_vec3{0.0f, 0.0f, 0.0f}, 4.0f, fire_level_of(tree.state) / 255.0f);
    }
}

void c_tree_manager::sample_wind(const world_climate& climate, const vx_vec3d& camera)
{
    weather_sample sample;
    climate.weather_at(fire_position_is_finite(camera) ? camera : vx_vec3d{}, sample);
    float x = sample.wind_x;
    float z = sample.wind_z;
    float strength = sample.wind_strength;
    // One value that is not finite discards the whole sample. The strength of 0 then makes the
    // offset zero, so fires spread around their own place.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(strength))
    {
        x = 1.0f;
        z = 0.0f;
        strength = 0.0f;
    }
    const float length = std::sqrt(x * x + z * z);
    vx_vec2 d{1.0f, 0.0f};
    if (length > 0.0f && std::isfinite(length))
        d = {x / length, z / length};
    // A dot product under 0.99 means a turn of more than about 8 degrees. A new blend starts only
    // when the last one is complete, so a turning wind does not restart it halfway.
    if (d.x * current_wind.x + d.y * current_wind.y < 0.99f && wind_blend >= 1.0f)
    {
        wind_blend = 0.0f;
        previous_wind = current_wind;
        current_wind = d;
    }
    // A blend takes about a hundred calls, and the call that starts it already counts as the
    // first.
    wind_blend = std::clamp(wind_blend + 0.01f, 0.0f, 1.0f);
    // The offset uses the new direction at once and does not wait for the blend.
    wind_offset = {d.x * static_cast<double>(strength), 0.0, d.y * static_cast<double>(strength)};
}

// ---- the client's events

bool c_tree_manager::apply_update_tree(std::int32_t kind, tree_group& group, std::uint32_t tree_index,
                                       tree_state state, c_particle_manager* particles)
{
    if (m_not_authority == 0 || kind < tree_update_ignited || kind > tree_update_changed ||
        tree_index >= group.positions.size() || tree_index >= group.states.size())
        return false;
    const tree_state next = static_cast<tree_state>(state & tree_state_stream_mask);
    const tree_state stored = group.states.at(tree_index);
    // Compares the burnt flag alone: from 0x00FE to 0x01FF it differs and both instance lists are
    // rebuilt, while from 0x0040 to 0x0027 they stay.
    if (((next ^ stored) & tree_state_burnt) != 0)
    {
        group.standing.dirty = true;
        group.burnt.dirty = true;
    }
    // The levels count as well as the kind, so a "changed" event that crosses 0 also adds or
    // removes the burning entry. When both levels are above 0 the entry and its effect stay. Null
    // peers are passed because a client announces nothing.
    if (kind == tree_update_extinguished || (fire_level_of(stored) != 0 && fire_level_of(next) == 0))
        (void)extinguish_tree(group, tree_index, -1, nullptr);
    else if (kind == tree_update_ignited || (fire_level_of(stored) == 0 && fire_level_of(next) != 0))
        (void)ignite_tree(group, tree_index, fire_level_of(next), particles, nullptr);
    // Written last, because the calls above set the level byte only. This brings in the flags too.
    group.states.at(tree_index) = next;
    return true;
}

bool c_tree_manager::apply_update_tree_dynamic(std::int32_t dynamic_id, tree_state state,
                                               c_particle_manager* particles)
{
    if (m_not_authority == 0)
        return false;
    const tree_state next = static_cast<tree_state>(state & tree_state_stream_mask);
    bool found = false;
    // The walk does not stop at the first match, so each record with this id takes the state.
    for (dynamic_tree_record& tree : m_fallen)
    {
        if (tree.dynamic_id != dynamic_id)
            continue;
        found = true;
        tree.state = next;
        // Clients give a burning fallen tree its flames too.
        if (fire_level_of(next) == 0)
            tree.effect = {};
        else if (!tree.effect)
            tree.effect = make_forest_fire_effect(particles);
    }
    return found;
}
