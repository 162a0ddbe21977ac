/*
 * Brings a loaded vehicle into a consistent state in separate passes: overlapping components and
 * broken links are removed, two-part components and door panels are paired across bodies, bodies
 * are sorted into groups, and tanks, weapons and rocket fuel are filled. validate_logic_node_links
 * and pair_multibody_parts each build a voxel index to find components by cell in whichever body
 * holds them. group_bodies follows the partner pointers that pair_multibody_parts sets, so pairing
 * has to run first. The filling functions work on one body at a time and take the spawn conditions
 * from their caller.
 */
#include "vehicle/file/vehicle_load_fixups.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_no_sleep.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "vehicle/components/weapon_ammunition.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_voxel_index.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

// Marks a body that group_bodies has not reached yet. Group numbers count up from 0 and stay below
// the number of bodies, so they do not meet this value.
constexpr std::uint32_t no_group = 0xFFFFFFFFu;

vx_vec3i turned(const vx_mat3i& r, const vx_vec3i& v)
{
    return vx_mat3i_transform(r, v);
}

// Rᵀ·d: a body direction in the component's frame.
vx_vec3i turned_back(const vx_mat3i& r, const vx_vec3i& d)
{
    // The transpose undoes turned() because an orientation is a signed permutation, whose inverse
    // is its transpose. If r sends (2,1,0) to (0,1,2), this sends (0,1,2) back to (2,1,0).
    auto dot = [&](int column)
    {
        const vx_vec3i c = r.column(column);
        return c.x * d.x + c.y * d.y + c.z * d.z;
    };
    return {dot(0), dot(1), dot(2)};
}

// The overlap check of one component against every other body; true when it lies on one. The
// cell is placed once per group of bodies sharing a translation.
bool overlaps_other_body(const vehicle_voxel_index& index, const c_scene_vehicle_body& own,
                         const c_scene_vehicle_component_base& component)
{
    // Voxel cells are 0.25 units wide. The component's cell becomes a point in its body, then goes
    // through the body's transform into the frame that the group translations are given in.
    const vx_vec3 cell(static_cast<float>(component.voxel_position.x) * 0.25f,
                       static_cast<float>(component.voxel_position.y) * 0.25f,
                       static_cast<float>(component.voxel_position.z) * 0.25f);
    const vx_vec3 p = vx_mat4_transform_point(own.local_transform, cell);
    const vx_ring_array<c_definition_voxel>& voxels = component_voxel_source(component);
    const std::vector<vx_vec3>& groups = index.group_translations();
    for (std::uint32_t group = 0; group < groups.size(); ++group)
    {
        const vx_vec3 d = p - groups[group];
        const auto cell_of = [](float x)
        {
            // Rounds to the nearest cell. A coordinate that float arithmetic left at 0.7499 gives
            // 2.9996, and floor(3.4996) is still 3, where truncation would give 2. A NaN fails the
            // comparison below and so takes the far cell as well.
            const double k = std::floor(static_cast<double>(x) * 4.0 + 0.5);
            // Far outside the grid: no cell there can be occupied.
            return std::fabs(k) < 1.0e6 ? static_cast<std::int32_t>(k) : 1 << 20;
        };
        const vx_vec3i k(cell_of(d.x), cell_of(d.y), cell_of(d.z));
        for (const c_definition_voxel& v : voxels)
        {
            // The component's own body is passed along so that the component does not count as
            // overlapping itself.
            if (index.other_in_group_at(k + turned(component.orientation, v.position), group, &own))
            {
                return true;
            }
        }
    }
    return false;
}

// False when the link goes; may move one end. `ends` receives the components found at the ends.
bool repair_link(const vehicle_voxel_index& index, c_vehicle_logic_node_link& link,
                 std::array<const c_scene_vehicle_component_base*, 2>& ends)
{
    c_scene_vehicle_component_base* c0 = index.component_at(link.voxel_pos_0);
    c_scene_vehicle_component_base* c1 = index.component_at(link.voxel_pos_1);
    // Set before the first return, so the caller has the components found even when the link is
    // refused.
    ends = {c0, c1};
    if (c0 == nullptr || c1 == nullptr)
    {
        return false;
    }
    // Port entries are stored in the component's frame, so the link's end is made relative to the
    // component and turned back before the search.
    c_definition_logic_node* n0 =
        c0->find_port_entry(turned_back(c0->orientation, link.voxel_pos_0 - c0->voxel_position));
    c_definition_logic_node* n1 =
        c1->find_port_entry(turned_back(c1->orientation, link.voxel_pos_1 - c1->voxel_position));
    if (n0 != nullptr && n1 != nullptr)
    {
        return true;
    }
    // With no port at either end, nothing tells which port the link was meant for, so a repair is
    // not attempted.
    if (n0 == nullptr && n1 == nullptr)
    {
        return false;
    }
    const auto type_value = static_cast<std::int32_t>(link.type);
    // The type is file data and steers the search below, so a value outside 0 to 8 ends the
    // repair.
    if (type_value < 0 || type_value > 8)
    {
        return false;
    }
    c_definition_logic_node* intact = n0 != nullptr ? n0 : n1;
    c_scene_vehicle_component_base* broken = n0 != nullptr ? c1 : c0;
    const bool resource = type_value == 2 || type_value == 3 || type_value == 4 || type_value == 8;
    // The mode wanted at the broken end. For types 2, 3, 4 and 8 it is input whatever the intact
    // port is. For the others it is the counterpart of the intact port: an input there asks for an
    // output here, and another mode asks for an input.
    const e_logic_node_mode mode = resource || intact->mode != e_logic_node_mode::input
                                       ? e_logic_node_mode::input
                                       : e_logic_node_mode::output;
    c_definition_logic_node* found = broken->find_port_entry_by_key(0, mode, link.type);
    // A search that comes back with the intact entry would tie a port to itself.
    if (found == nullptr || found == intact)
    {
        return false;
    }
    // From the component's frame to the body's grid: an unturned component at (4,0,0) with the
    // port at (0,1,0) moves the end to (4,1,0). The intact end keeps its place.
    const vx_vec3i end = turned(broken->orientation, found->position) + broken->voxel_position;
    (n0 != nullptr ? link.voxel_pos_1 : link.voxel_pos_0) = end;
    return true;
}

// A part without a definition yields false, and callers then treat it as a second part.
bool is_first_part(const c_scene_vehicle_component_base& component)
{
    return component.definition != nullptr &&
           (component.definition->flags & definition_flag_multibody_first_part) != 0;
}

// u32 arithmetic from files: products and sums in 64 bits, saturating at the u32 maximum.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    // Zero is handled first because the overflow test divides by b. For 70000 * 70000 the test
    // compares 70000 with 4294967295 / 70000 = 61356 and returns the limit without multiplying.
    if (a == 0 || b == 0)
    {
        return 0;
    }
    return a > limit / b ? limit : std::min(a * b, limit);
}

std::uint64_t rocket_capacity(const c_component_definition& definition)
{
    std::uint64_t per_voxel = 0;
    if (definition.rocket_type == 0)
    {
        per_voxel = 5000;
    }
    else if (definition.rocket_type == 1)
    {
        per_voxel = 20000;
    }
    // The capacity is side * side * up * per_voxel, capped after each multiplication. Side 3 and
    // up 2 give 18 * 5000 = 90000 for type 0 and 18 * 20000 = 360000 for type 1; other types hold
    // nothing.
    const std::uint64_t s = definition.door_side_dist;
    const std::uint64_t u = definition.door_up_dist;
    return saturating_product(saturating_product(saturating_product(s, s), u), per_voxel);
}

} // namespace

void validate_logic_node_links(c_vehicle_record& vehicle, name_count_list& tally)
{
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        // Done for the whole vehicle before the first overlap check, since overlaps_other_body
        // carries cells through local_transform and would otherwise measure from a different pose.
        body->local_transform = body->initial_local_transform;
        body->centre_of_mass = vx_vec3();
    }
    const vehicle_voxel_index index(vehicle.bodies);
    // The link pass runs after each body's overlap check. A pass over unchanged components that
    // changed no link would change none again, so such a pass is skipped: the result is the same
    // without a pass over every link per body. For the same reason a pass repairs again only the
    // links that it moved last time or whose end components were removed since: for the others it
    // would find what it found before.
    struct link_check
    {
        // The components found at the link's ends by its last repair. They may have been removed
        // since, so these addresses are compared with the removed set and not followed.
        std::array<const c_scene_vehicle_component_base*, 2> ends{};
        // True at the start, so that the first pass repairs the link whatever its ends are.
        bool dirty = true;
    };
    std::vector<link_check> checks(vehicle.logic_node_links.size());
    // Addresses of components taken out since the last link pass. A removal also sets changed, so
    // the pass that uses the set and clears it follows within the same body's turn.
    std::unordered_set<const c_scene_vehicle_component_base*> removed;
    // True at the start, so the first body's link pass runs even if no component was removed.
    bool changed = true;
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        // The index moves on only when the component stays: after a removal the next component
        // sits in slot i, and stepping on would skip it.
        for (std::uint32_t i = 0; i < body->components.size();)
        {
            c_scene_vehicle_component_base* component = body->components.at(i).get();
            // Components of a single voxel and components without a definition are exempt from the
            // overlap check.
            if (component->definition != nullptr && component_voxel_source(*component).size() >= 2 &&
                overlaps_other_body(index, *body, *component))
            {
                // The name is tallied before the removal; afterwards the pointer serves for
                // comparison alone.
                tally.add(component->definition->get_display_name(), 1);
                removed.insert(component);
                body->remove_component(component);
                changed = true;
                continue;
            }
            ++i;
        }
        if (!changed)
        {
            continue;
        }
        changed = false;
        vx_ring_array<c_vehicle_logic_node_link> kept;
        std::vector<link_check> kept_checks;
        kept_checks.reserve(checks.size());
        for (std::uint32_t i = 0; i < vehicle.logic_node_links.size(); ++i)
        {
            c_vehicle_logic_node_link& link = vehicle.logic_node_links.at(i);
            link_check check = checks[i];
            if (!check.dirty && !removed.contains(check.ends[0]) && !removed.contains(check.ends[1]))
            {
                kept.push_back(link);
                kept_checks.push_back(check);
                continue;
            }
            const vx_vec3i end_0 = link.voxel_pos_0;
            const vx_vec3i end_1 = link.voxel_pos_1;
            if (repair_link(index, link, check.ends))
            {
                // A link that was repaired by moving an end stays dirty, so the next pass looks at
                // its new place. One that was left where it was rests until a component at one of
                // its ends is removed.
                check.dirty = !(link.voxel_pos_0 == end_0) || !(link.voxel_pos_1 == end_1);
                changed = changed || check.dirty;
                kept.push_back(link);
                kept_checks.push_back(check);
            }
            else
            {
                // A dropped link counts as a change as well, so the next body gets a link pass.
                changed = true;
            }
        }
        // checks[i] belongs to link i. Both lists are rebuilt in the same order and swapped
        // together; changing one without the other would pair links with foreign results.
        vehicle.logic_node_links.swap(kept);
        checks.swap(kept_checks);
        removed.clear();
    }
}

c_scene_vehicle_component_multibody* find_multibody_partner(const vehicle_voxel_index& index,
                                                            c_scene_vehicle_component_multibody& first)
{
    if (first.definition == nullptr)
    {
        return nullptr;
    }
    // The definition gives the partner's cell relative to the first part. With
    // voxel_location_child (0,1,0), an unturned part at (3,2,0) looks for its partner at (3,3,0),
    // in whichever body holds that cell.
    const vx_vec3i cell =
        turned(first.orientation, first.definition->voxel_location_child) + first.voxel_position;
    c_scene_vehicle_component_base* component = index.component_at(cell);
    return component != nullptr ? component->as_multibody() : nullptr;
}

void pair_multibody_parts(c_vehicle_record& vehicle)
{
    vehicle.has_no_sleep_component = false;
    const vehicle_voxel_index index(vehicle.bodies);
    // Pairing covers the whole vehicle before anything is removed: a second part may sit in a body
    // that comes before its first part's, and removing body by body would delete it while its
    // pointer is still unset.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
        {
            c_scene_vehicle_component_multibody* multibody = component->as_multibody();
            if (multibody != nullptr && is_first_part(*multibody))
            {
                c_scene_vehicle_component_multibody* second = find_multibody_partner(index, *multibody);
                multibody->secondary_part = second;
                if (second != nullptr)
                {
                    second->primary_part = multibody;
                }
            }
            if (component->as_no_sleep() != nullptr)
            {
                vehicle.has_no_sleep_component = true;
            }
        }
    }
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (std::uint32_t i = 0; i < body->dynamic_components.size();)
        {
            c_scene_vehicle_component_multibody* multibody = body->dynamic_components.at(i)->as_multibody();
            // A first part is judged by its secondary and a second part by its primary. One that
            // lacks its counterpart is removed, and i stays put because the next component takes
            // its slot.
            const bool unpaired =
                multibody != nullptr && (is_first_part(*multibody) ? multibody->secondary_part == nullptr
                                                                   : multibody->primary_part == nullptr);
            if (unpaired)
            {
                body->remove_component(multibody);
                continue;
            }
            ++i;
        }
    }
    // Both parts exist now: the primaries join their torque ports.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
        {
            c_scene_vehicle_component_multibody* multibody = component->as_multibody();
            if (multibody != nullptr && is_first_part(*multibody))
            {
                multibody->link_torque_ports();
            }
        }
    }
}

void pair_door_openings(c_vehicle_record& vehicle)
{
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (vx_owned_ptr<c_vehicle_opening_rect>& opening : body->openings)
        {
            for (vx_owned_ptr<c_scene_vehicle_body>& other : vehicle.bodies)
            {
                if (other.get() == body.get())
                {
                    continue;
                }
                for (vx_owned_ptr<c_vehicle_opening_seal>& seal : other->door_seals)
                {
                    // A seal goes to the first opening it fits and is passed over from then on.
                    // Cell and normal must match exactly before the two spans are compared.
                    if (seal->opening != nullptr || seal->min_cell != opening->base ||
                        seal->normal != opening->normal)
                    {
                        continue;
                    }
                    const bool same = seal->side == opening->side && seal->up == opening->up &&
                                      seal->side_extent == opening->side_extent &&
                                      seal->up_extent == opening->up_extent;
                    // The same rectangle described with its axes exchanged: a seal with side x, up
                    // y and extents 2 and 4 fits an opening with side y, up x and extents 4 and 2.
                    const bool turned_over = seal->side == opening->up && seal->up == opening->side &&
                                             seal->side_extent == opening->up_extent &&
                                             seal->up_extent == opening->side_extent;
                    if (!same && !turned_over)
                    {
                        continue;
                    }
                    if (!same)
                    {
                        // The seal is rewritten in the opening's axis order because the record
                        // built below holds one size_a and one size_b, which then fit the
                        // partner's axes as well as its own.
                        std::swap(seal->side, seal->up);
                        std::swap(seal->side_extent, seal->up_extent);
                    }
                    opening->panel = seal.get();
                    opening->open = false;
                    seal->opening = opening.get();
                }
            }
        }
    }
    // One seal record per frame paired with a panel of another body; its lock piece links to it.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        body->sealing_doors.destroy();
        for (vx_owned_ptr<c_vehicle_opening_rect>& opening : body->openings)
        {
            const c_vehicle_opening_seal* panel = opening->panel;
            // Records follow the order of the openings that pass this test. The linking loop below
            // counts with the same test, so a change to one has to be made in both or pieces link
            // to the wrong record.
            if (!opening->check_blocking || panel == nullptr || panel->body == nullptr ||
                panel->body == body.get())
            {
                continue;
            }
            vehicle_door_seal& record = body->sealing_doors.emplace_back();
            record.partner.body = panel->body;
            record.partner.position = panel->min_cell;
            record.partner.axis_a = panel->side;
            record.partner.axis_b = panel->up;
            record.position = opening->base;
            record.axis_a = opening->side;
            record.axis_b = opening->up;
            record.size_a = opening->side_extent;
            record.size_b = opening->up_extent;
            record.seal_value = opening->vehicle_id;
        }
        // Linked once the list no longer grows.
        for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
        {
            c_scene_vehicle_component_door_custom* piece = component->as_door_custom();
            if (piece == nullptr || piece->opening == nullptr)
            {
                continue;
            }
            // The records have just been rebuilt, so the former link is dropped first. It stays
            // null when the piece's opening has no record.
            piece->seal_link = nullptr;
            std::uint32_t index = 0;
            for (vx_owned_ptr<c_vehicle_opening_rect>& opening : body->openings)
            {
                const c_vehicle_opening_seal* panel = opening->panel;
                if (!opening->check_blocking || panel == nullptr || panel->body == nullptr ||
                    panel->body == body.get())
                {
                    continue;
                }
                if (opening.get() == piece->opening)
                {
                    // index counts records and not openings. If the first of three openings fails
                    // the test and the other two pass, the third opening's piece gets record 1.
                    piece->seal_link = &body->sealing_doors.at(index);
                }
                ++index;
            }
        }
    }
}

void group_bodies(c_vehicle_record& vehicle)
{
    const std::uint32_t count = vehicle.bodies.size();
    vehicle.body_group_count = 0;
    // The arrays are replaced when the number of bodies has changed; the loop below resets their
    // contents in either case.
    if (vehicle.body_group_index.size() != count)
    {
        vehicle.body_group_index = vx_array<std::uint32_t>(count);
        vehicle.body_group_factor = vx_array<float>(count);
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        vehicle.body_group_index.at(i) = no_group;
        vehicle.body_group_factor.at(i) = 1.0f;
    }
    std::deque<std::uint32_t> queue;
    for (std::uint32_t start = 0; start < count; ++start)
    {
        if (vehicle.body_group_index.at(start) != no_group)
        {
            continue;
        }
        // A breadth-first walk along paired parts. If body 0 is joined to body 2 and body 1 stands
        // alone, the indices become 0, 1, 0 and the group count 2.
        queue.push_back(start);
        while (!queue.empty())
        {
            const std::uint32_t index = queue.front();
            queue.pop_front();
            // A body joined by several pairs can be queued more than once before it gets its
            // number; the later turns end here.
            if (vehicle.body_group_index.at(index) != no_group)
            {
                continue;
            }
            vehicle.body_group_index.at(index) = vehicle.body_group_count;
            for (c_scene_vehicle_component_dynamic_base* component :
                 vehicle.bodies.at(index)->dynamic_components)
            {
                c_scene_vehicle_component_multibody* multibody = component->as_multibody();
                if (multibody == nullptr)
                {
                    continue;
                }
                // The edge is followed from either part, so a group comes out whole whichever of
                // its bodies the walk starts from.
                c_scene_vehicle_component_base* partner =
                    is_first_part(*multibody) ? multibody->secondary_part : multibody->primary_part;
                std::uint32_t partner_index = 0;
                // A partner in another vehicle's body is no edge.
                if (partner != nullptr && vehicle.find_body_index(partner->body, partner_index) &&
                    vehicle.body_group_index.at(partner_index) == no_group)
                {
                    queue.push_back(partner_index);
                }
            }
        }
        ++vehicle.body_group_count;
    }
}

void fill_spawner_tanks(c_scene_vehicle_body& body)
{
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (component->definition == nullptr)
        {
            continue;
        }
        // The number of voxels, which serves as the volume measure for the steam parts below.
        const float n = static_cast<float>(component_voxel_source(*component).size());
        if (c_scene_vehicle_component_water* water = component->as_water();
            water != nullptr && water->spawner_pending)
        {
            if (water->definition->water_component_type == 7)
            {
                // The compartment's free room times the fill; a part in no compartment fills
                // nothing, diesel and jet fuel are the first-spawn fill's.
                const std::uint32_t t = water->fluid_type;
                if (water->compartment != nullptr && water->compartment_index >= 0 && t < fluid_type_count &&
                    t != 1 && t != 2)
                {
                    // A compartment of volume 10 that already holds 4 has room for 6, and a fill
                    // of 0.5 adds 3. An overfull compartment gives a negative amount, which the
                    // test below rejects.
                    const float room = water->compartment->volume - water->compartment->contents.vol_total;
                    // finite_or_zero has to come before the clamp, because std::clamp hands a NaN
                    // back unchanged.
                    const float amount = room * std::clamp(finite_or_zero(water->fluid_fill), 0.0f, 1.0f);
                    if (amount > 0.0f)
                        body.compartments.change_contents(
                            {static_cast<std::uint32_t>(water->compartment_index),
                             e_compartment_change::add_fluid, static_cast<e_fluid_type>(t), amount});
                }
                // Cleared even when nothing was added, so a further call does not fill the
                // compartment again.
                water->spawner_pending = false;
            }
            else
            {
                water->fill_spawner();
            }
        }
        if (c_scene_vehicle_component_steam* steam = component->as_steam();
            steam != nullptr && steam->fluid_spawner_pending)
        {
            const std::int32_t kind = steam->definition->steam_component_type;
            if (kind == 0)
            {
                // A tenth of the voxel count times the fill: 20 voxels at a fill of 0.5 give 1.0.
                const float amount = n * 0.1f * finite_or_zero(steam->fluid_fill);
                steam->contained_volume.volumes[0] = amount;
                steam->contained_volume.vol_total = amount;
            }
            if (kind == 0 || kind == 1)
            {
                steam->contained_volume_secondary.volumes[0] = n;
                steam->contained_volume_secondary.vol_total += n;
                steam->fluid_spawner_pending = false;
            }
        }
    }
}

void arm_weapons(c_scene_vehicle_body& body, std::array<std::uint32_t, 8>& shot_counters,
                 vehicle_currency_account& account, bool first_spawn, bool player_created,
                 bool infinite_money)
{
    // Money is taken on a player's first spawn without infinite money. In the other cases
    // launchers and stores are filled without a charge.
    const bool paid = first_spawn && player_created && !infinite_money;
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_weapon* weapon = component->as_weapon();
        if (weapon == nullptr || weapon->definition == nullptr)
            continue;
        const c_component_definition& definition = *weapon->definition;
        // The weapon keeps the address of the caller's array, so the array has to outlive the
        // weapons of this body.
        if (weapon->is_kind(e_weapon_type::gun) || weapon->is_kind(e_weapon_type::launcher))
            weapon->shot_counters = &shot_counters;
        const bool buys =
            weapon->property_ammo_damage != static_cast<std::int32_t>(e_projectile_damage::unloaded);
        if (weapon->is_kind(e_weapon_type::ammo_feed) && definition.weapon_class > 3 && buys)
        {
            // The feed gets a single load. Infinite money is tested first and charges nothing; a
            // paid spawn takes the price; otherwise the balance is compared with the price and
            // left as it is. If the money falls short, ammo_loaded keeps its value, while a cost
            // of 0 or less empties it.
            const std::int64_t u = weapon_ammo_unit_cost(weapon->ammo_type, weapon->property_ammo_damage);
            if (u <= 0)
                weapon->ammo_loaded = 0;
            else if (infinite_money || (paid ? account.try_take(u) : account.balance() >= u))
                weapon->ammo_loaded = 1;
        }
        else if (weapon->is_kind(e_weapon_type::launcher))
        {
            // Without payment the launcher is loaded to its capacity; with it, n becomes what
            // take_up_to grants at a unit price of 50.
            std::uint32_t n = definition.weapon_ammo_capacity;
            if (paid)
                n = account.take_up_to(50, n);
            weapon->ammo_loaded = n;
        }
        else if (weapon->is_kind(e_weapon_type::ammo_store) && buys)
        {
            // A damage type from data outside 0 to 4 has no counter: it buys nothing.
            std::uint32_t* counter = weapon->store_counter(weapon->property_ammo_damage);
            if (counter == nullptr)
                continue;
            // The capacity is the amount wanted, and the property's ammunition and damage types
            // set the unit price. The result replaces the counter for that damage type and is not
            // added to it.
            std::uint32_t n = weapon->store_capacity();
            if (paid)
                n = account.take_up_to(
                    weapon_ammo_unit_cost(weapon->property_ammo_type, weapon->property_ammo_damage), n);
            *counter = n;
        }
    }
}

void join_rocket_fuel_island(c_scene_vehicle_component_solid_rocket& rocket,
                             c_vehicle_rocket_fuel_island& island, bool first_spawn)
{
    // Summed in 64 bits and capped at the 32-bit maximum, so that a large island cannot wrap round
    // to a small capacity.
    std::uint64_t capacity = island.fuel_capacity;
    const auto join = [&](c_scene_vehicle_component_solid_rocket& part)
    {
        // Membership doubles as the visited mark: a part that has an island is not entered again,
        // which ends the walk on couplings that form a ring and keeps a part's fuel from being
        // counted twice.
        if (part.fuel_network != nullptr)
        {
            return false;
        }
        part.fuel_network = &island;
        if (first_spawn && part.definition != nullptr)
        {
            // Parts of 90000 and 360000 make an island of 450000. After the first spawn the walk
            // still assigns parts to the island but adds no capacity.
            capacity = std::min<std::uint64_t>(capacity + rocket_capacity(*part.definition),
                                               std::numeric_limits<std::uint32_t>::max());
        }
        return true;
    };
    if (join(rocket))
    {
        // The walk follows the paired coupling entries.
        struct frame
        {
            c_scene_vehicle_component_solid_rocket* rocket;
            std::uint32_t next;
        };
        // A depth-first walk with its own stack, so a long chain of rockets does not use up the
        // call stack. Each frame remembers which coupling comes next.
        std::vector<frame> stack{{&rocket, 0}};
        while (!stack.empty())
        {
            frame& top = stack.back();
            if (top.next >= top.rocket->get_coupling_count())
            {
                stack.pop_back();
                continue;
            }
            // next is advanced before the push below, since growing the vector can invalidate the
            // reference top; after the push it is not used again.
            const vehicle_component_coupling* entry = top.rocket->get_coupling(top.next++);
            c_scene_vehicle_component_base* linked = entry != nullptr ? entry->linked_component : nullptr;
            c_scene_vehicle_component_solid_rocket* next =
                linked != nullptr ? linked->as_solid_rocket() : nullptr;
            if (next != nullptr && join(*next))
            {
                stack.push_back({next, 0});
            }
        }
    }
    island.fuel_capacity = static_cast<std::uint32_t>(capacity);
}

void build_rocket_fuel_islands(c_scene_vehicle_body& body,
                               vx_ring_array<vx_owned_ptr<c_vehicle_rocket_fuel_island>>& islands,
                               bool first_spawn)
{
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_solid_rocket* rocket = component->as_solid_rocket();
        // Type 0 rockets that have no island yet start one. Another type 0 rocket coupled to such
        // a root has joined by the time the loop comes to it, so it does not found a second
        // island.
        if (rocket == nullptr || rocket->definition == nullptr || rocket->definition->rocket_type != 0 ||
            rocket->fuel_network != nullptr)
        {
            continue;
        }
        islands.push_back(vx_make_owned<c_vehicle_rocket_fuel_island>());
        // The parts keep this island's address. The list holds owning pointers, so the island
        // itself stays where it is when more are added.
        c_vehicle_rocket_fuel_island& island = *islands.back();
        rocket->island_root = true;
        join_rocket_fuel_island(*rocket, island, first_spawn);
        // The root's factor applies to the whole island. NaN, infinity, zero and negative values
        // become 0 and leave the island without fuel.
        const float factor = rocket->fuel_factor;
        island.fuel_factor = std::isfinite(factor) && factor > 0.0f ? factor : 0.0f;
        // Scaled after the walk, when the capacity is complete: 450000 at a factor of 0.5 gives
        // 225000. The comparison comes before the cast because converting a double beyond the
        // 32-bit range is undefined; 4000000000 at a factor of 2 stops at the maximum.
        const double scaled = static_cast<double>(island.fuel_capacity) * island.fuel_factor;
        island.fuel_capacity = scaled >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
                                   ? std::numeric_limits<std::uint32_t>::max()
                                   : static_cast<std::uint32_t>(scaled);
    }
}
