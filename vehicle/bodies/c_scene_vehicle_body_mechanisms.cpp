// The body set-up steps when the vehicle enters the scene: rails, piston travel limits,
// ladder segments, tread loops, jet engine chains and weapon barrels. Each kind they look for is a
// dynamic component, so they walk the dynamic list (in component order), not every block.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <vector>

namespace
{

constexpr std::int32_t mech_connector_type = 17;
constexpr std::int32_t mech_multibody_type = 7;
constexpr std::int32_t mech_ladder_type = 19;
constexpr std::int32_t mech_slider_track = 6;
// Single-bit masks, so one definition can be mirrored on several axes at once: flags of 5 mean x
// and z. They are tested with &, never compared for equality.
constexpr std::uint8_t mech_mirror_x = 1;
constexpr std::uint8_t mech_mirror_y = 2;
constexpr std::uint8_t mech_mirror_z = 4;

// A component without a definition counts as unmirrored. That lets the match tests below ask for
// an axis before they have checked the definition.
std::uint8_t mech_mirror(const c_scene_vehicle_component_base& component)
{
    return component.definition != nullptr ? component.definition->mirror_flags : 0;
}

// Column `axis` of the orientation, negated when the definition is mirrored on that axis.
vx_vec3i mech_axis(const c_scene_vehicle_component_base& component, int axis)
{
    const vx_vec3i column = component.orientation.column(axis);
    // Any axis other than 0 or 1 is treated as z. With flags of 4, asking for axis 2 of a column
    // (0, 0, 1) gives (0, 0, -1), while axes 0 and 1 come back unchanged.
    const std::uint8_t bit = axis == 0 ? mech_mirror_x : (axis == 1 ? mech_mirror_y : mech_mirror_z);
    return (mech_mirror(component) & bit) != 0 ? vx_vec3i{-column.x, -column.y, -column.z} : column;
}

vx_vec3i mech_negate(const vx_vec3i& v)
{
    return {-v.x, -v.y, -v.z};
}

vx_vec3i mech_scale(const vx_vec3i& v, std::int32_t s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Two definitions are the same when they share their table of mirror variants (whatever the
// variant); a definition without such a table is only itself.
bool mech_same_definition(const c_component_definition* a, const c_component_definition* b)
{
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    if (a == b)
    {
        return true;
    }
    // The first entry is tested so that two different definitions with empty tables do not pass as
    // equal just because both tables are empty.
    return a->mirror_variants[0] != nullptr && a->mirror_variants == b->mirror_variants;
}

// Both ends are inclusive: a coordinate of exactly voxel_limit or -voxel_limit is still inside.
bool mech_in_grid(const vx_vec3i& cell)
{
    constexpr std::int32_t limit = c_scene_vehicle_body::voxel_limit;
    return std::abs(cell.x) <= limit && std::abs(cell.y) <= limit && std::abs(cell.z) <= limit;
}

// Counts the pieces in line from `start` (exclusive) stepping by `step` while `matches` holds;
// calls `on_match` for each. The grid is bounded, so the walk is too.
template <typename Match, typename OnMatch>
std::int32_t mech_walk(const c_scene_vehicle_body& body, const vx_vec3i& start, const vx_vec3i& step,
                       Match matches, OnMatch on_match)
{
    std::int32_t count = 0;
    // The step must not be zero, or the cell would never leave the grid and a matching piece would
    // be met forever.
    vx_vec3i cell = start + step;
    while (mech_in_grid(cell))
    {
        // The lookup is by cell, so the count is of cells: a component that fills two cells in
        // line is met, and counted, twice.
        c_scene_vehicle_component_base* component = body.get_component_at_voxel(cell);
        if (component == nullptr || !matches(*component))
        {
            break;
        }
        on_match(*component);
        ++count;
        cell = cell + step;
    }
    return count;
}

} // namespace

// Works in two passes. The first clears each connector's owner; the second takes the first unowned
// slider track in component order as head, walks both ways along its z axis and marks the pieces
// it meets as owned. Owned pieces are skipped later, so each run gets one head. It needs
// centre_of_mass to be settled, since the rail ends are stored relative to it.
void c_scene_vehicle_body::link_rails()
{
    // Every build starts the rails afresh.
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        if (c_scene_vehicle_component_connector* piece = owned->as_connector(); piece != nullptr)
            piece->rail_owner = nullptr;
    }
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_connector* head = owned->as_connector();
        // A non-null owner here means an earlier head in this pass already claimed the piece,
        // which is why the clearing has to finish for the whole body before this loop starts.
        if (head == nullptr || head->definition == nullptr || head->definition->type != mech_connector_type ||
            head->definition->connector_type != mech_slider_track || head->rail_owner != nullptr)
        {
            continue;
        }
        const vx_vec3i a = mech_axis(*head, 2);
        const vx_vec3i k = mech_axis(*head, 1);
        // A piece belongs to the run when it has the same definition or a mirror variant of it,
        // its y axis points the same way, and its z axis lies along the head's in either
        // direction. A track turned end for end therefore still joins, but one rolled about the
        // rail does not.
        const auto matches = [&](c_scene_vehicle_component_base& c)
        {
            const vx_vec3i axis = mech_axis(c, 2);
            return c.as_connector() != nullptr && mech_same_definition(c.definition, head->definition) &&
                   mech_axis(c, 1) == k && (axis == a || axis == mech_negate(a));
        };
        // The unchecked as_connector() relies on the match test, which has already refused
        // anything that is not a connector.
        const auto join = [&](c_scene_vehicle_component_base& c) { c.as_connector()->rail_owner = head; };
        const std::int32_t forward = mech_walk(*this, head->voxel_position, a, matches, join);
        const std::int32_t backward = mech_walk(*this, head->voxel_position, mech_negate(a), matches, join);

        // The head owns itself, so rail_owner leads to the rail's figures from each piece of the
        // run, head included. The limits, ends and length are written on the head only.
        head->rail_owner = head;
        // Positive travel runs against the axis a, so the backward pieces set the maximum and the
        // forward ones the minimum. The 0.125 is half a cell, from the centre of the last piece to
        // its outer edge. With 2 pieces forward and 1 backward, rail_max is 0.375 and rail_min is
        // -0.625.
        head->rail_max = 0.125f + 0.25f * static_cast<float>(backward);
        head->rail_min = -(0.25f * static_cast<float>(forward) + 0.125f);
        const vx_vec3 axis = a.to_vec3();
        // The ends are the outer edges of the last pieces, in body space about the centre of mass.
        // For the same run of 4 pieces they lie 3 * 0.25 + 2 * 0.125 = 1.0 apart, which equals
        // rail_max - rail_min.
        head->rail_start = (head->voxel_position - mech_scale(a, backward)).to_vec3() * 0.25f -
                           axis * 0.125f - centre_of_mass;
        head->rail_end = (head->voxel_position + mech_scale(a, forward)).to_vec3() * 0.25f + axis * 0.125f -
                         centre_of_mass;
        head->rail_length = (head->rail_end - head->rail_start).length();
    }
}

// For each multibody that names an extender, counts the matching cells in line on both sides and
// turns the counts into slider limits. The joints have to exist already: a multibody whose joint
// is still null is passed over and keeps whatever limits it has.
void c_scene_vehicle_body::set_piston_travel_limits(vx_physics_scene& scene)
{
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_base& piston = *owned;
        const c_component_definition* definition = piston.definition;
        if (definition == nullptr || definition->type != mech_multibody_type ||
            definition->extender_name.is_empty())
        {
            continue;
        }
        const vx_vec3i k = mech_axis(piston, 1);
        // The slide axis is the plain column, without the mirror sign that the rails use. The
        // match accepts both directions anyway, so the sign only decides which side counts as
        // forward.
        const vx_vec3i a = piston.orientation.column(2);
        const auto matches = [&](c_scene_vehicle_component_base& c)
        {
            if (c.definition == nullptr)
            {
                return false;
            }
            const std::string_view name = c.definition->file_name.view();
            const vx_vec3i axis = c.orientation.column(2);
            // Pieces are compared by file name, either the piston's own or that of its extender,
            // so a second piston of the same kind in line counts as travel too.
            return (name == definition->file_name.view() || name == definition->extender_name.view()) &&
                   mech_axis(c, 1) == k && (axis == a || axis == mech_negate(a));
        };
        const auto ignore = [](c_scene_vehicle_component_base&) {};
        const std::int32_t forward = mech_walk(*this, piston.voxel_position, a, matches, ignore);
        const std::int32_t backward =
            mech_walk(*this, piston.voxel_position, mech_negate(a), matches, ignore);
        c_scene_vehicle_component_multibody* multibody = piston.as_multibody();
        if (multibody != nullptr && multibody->joint != nullptr &&
            multibody->constraint_kind() == c_scene_vehicle_component_multibody::e_constraint::slider)
        {
            // One cell of travel is 0.25, with the forward cells on the negative side. 3 pieces
            // forward and none backward give limits of -0.75 and 0; with no pieces at all both
            // limits are 0.
            scene.set_constraint_slider_linear_limits(multibody->joint, -0.25f * static_cast<float>(forward),
                                                      0.25f * static_cast<float>(backward));
        }
    }
}

namespace
{

// One ladder component reduced to what the grouping needs: the cell where it is climbed, the
// direction to the next cell along it, and whether a run has already taken it.
struct mech_ladder_record
{
    c_scene_vehicle_component_ladder* ladder = nullptr;
    vx_vec3i anchor;
    vx_vec3i step;
    bool visited = false;
};

} // namespace

// Reduces each ladder to an anchor cell, indexes the anchors, then grows a run up and down from
// each ladder not yet taken. A run that covers more than one anchor becomes a single segment,
// registered in ladder_list and in this body's ladder_segments, and its ladders point to it.
// centre_of_mass and physics_object are read here, so both must be set first.
void c_scene_vehicle_body::build_ladder_segments(vx_ring_array<ladder_segment*>& ladder_list)
{
    std::vector<mech_ladder_record> records;
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_ladder* ladder = owned->as_ladder();
        if (ladder == nullptr || ladder->definition == nullptr ||
            ladder->definition->type != mech_ladder_type)
        {
            continue;
        }
        const std::uint8_t mirror = mech_mirror(*ladder);
        // The anchor is two cells from the ladder's own voxel along its local y, and on the other
        // side when mirrored on y. An unrotated ladder at (0, 0, 0) has its anchor at (0, 2, 0),
        // or (0, -2, 0) when mirrored.
        const vx_vec3i offset{0, (mirror & mech_mirror_y) != 0 ? -2 : 2, 0};
        const vx_vec3i climb{0, 0, (mirror & mech_mirror_z) != 0 ? -1 : 1};
        records.push_back({ladder, vx_mat3i_transform(ladder->orientation, offset) + ladder->voxel_position,
                           vx_mat3i_transform(ladder->orientation, climb), false});
    }

    // A gap cell is free to climb through when no solid voxel lies in the 3 x 3 cells around it
    // across the ladder.
    const auto gap_is_clear = [&](const mech_ladder_record& first, const vx_vec3i& gap)
    {
        const vx_vec3i across_a = first.ladder->orientation.column(1);
        const vx_vec3i across_b = first.ladder->orientation.column(2);
        for (std::int32_t j = -1; j <= 1; ++j)
        {
            for (std::int32_t l = -1; l <= 1; ++l)
            {
                const c_vehicle_voxel* voxel =
                    find_component_at_voxel(gap + mech_scale(across_a, j) + mech_scale(across_b, l));
                // An empty cell, or a voxel whose lowest flag bit is not set, does not block the
                // gap.
                if (voxel != nullptr && (voxel->flags & 1u) != 0)
                {
                    return false;
                }
            }
        }
        return true;
    };

    // The records by anchor cell, in order, each list with the first place not yet looked past.
    struct anchored
    {
        std::vector<std::size_t> records;
        std::size_t next = 0;
    };
    std::map<std::array<std::int32_t, 3>, anchored> by_anchor;
    for (std::size_t j = 0; j < records.size(); ++j)
    {
        // Indices go in ascending, so within one cell the ladders are taken in component order.
        // Several ladders can share an anchor, which is why each cell holds a list.
        by_anchor[{records[j].anchor.x, records[j].anchor.y, records[j].anchor.z}].records.push_back(j);
    }

    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].visited)
        {
            continue;
        }
        // Marked before the run grows, so the starting ladder cannot be added to its own run
        // again.
        records[i].visited = true;
        std::vector<c_scene_vehicle_component_ladder*> run{records[i].ladder};
        vx_vec3i top = records[i].anchor;
        vx_vec3i bottom = records[i].anchor;
        const vx_vec3i step = records[i].step;
        // Adds the first unvisited later record anchored at the cell; false when none is. Every
        // record up to i is visited, and a visited one stays so: each list is passed over once.
        const auto take_at = [&](const vx_vec3i& cell)
        {
            // Uses find, not the index operator, so that probing an empty cell does not add an
            // entry to the map. A ladder joins by its anchor cell alone; its own step and
            // orientation are not compared.
            const auto found = by_anchor.find({cell.x, cell.y, cell.z});
            if (found == by_anchor.end())
            {
                return false;
            }
            anchored& list = found->second;
            // The cursor may skip visited entries for good because the visited mark is never
            // cleared during the build.
            while (list.next < list.records.size() && records[list.records[list.next]].visited)
            {
                ++list.next;
            }
            if (list.next == list.records.size())
            {
                return false;
            }
            mech_ladder_record& taken = records[list.records[list.next]];
            taken.visited = true;
            run.push_back(taken.ladder);
            return true;
        };
        // Each success starts again from the first test, so touching ladders are taken before a
        // gap is bridged, and a gap is one cell at most. With anchors at 0, 1 and 3 along the
        // step, the run starting at 0 takes 1, finds nothing at 2 or -1, then crosses the clear
        // cell 2 to reach 3. It ends when all four tests fail.
        for (;;)
        {
            if (take_at(top + step))
            {
                top = top + step;
                continue;
            }
            if (take_at(bottom - step))
            {
                bottom = bottom - step;
                continue;
            }
            if (gap_is_clear(records[i], top + step) && take_at(top + mech_scale(step, 2)))
            {
                top = top + mech_scale(step, 2);
                continue;
            }
            if (gap_is_clear(records[i], bottom - step) && take_at(bottom - mech_scale(step, 2)))
            {
                bottom = bottom - mech_scale(step, 2);
                continue;
            }
            break;
        }
        // Nothing joined the starting ladder, so no segment is made and its segment pointer is
        // left as it was.
        if (top == bottom)
        {
            continue;
        }
        vx_mat3 orientation = records[i].ladder->orientation.to_mat3();
        // A ladder mirrored on y has its anchor on the negative y side. Half a turn in the
        // ladder's own frame, hence the multiplication on the right, reverses local x and y, so
        // the anchor again lies on the positive y side of the segment's orientation.
        if ((mech_mirror(*records[i].ladder) & mech_mirror_y) != 0)
        {
            const float c = std::cos(std::numbers::pi_v<float>);
            const float s = std::sin(std::numbers::pi_v<float>);
            vx_mat3 half_turn;
            half_turn.at(0, 0) = c;
            half_turn.at(0, 1) = -s;
            half_turn.at(1, 0) = s;
            half_turn.at(1, 1) = c;
            orientation = vx_mat3_multiply(orientation, half_turn);
        }
        // The end points are the centres of the lowest and highest anchor cells, at 0.25 per cell
        // from the centre of mass. Anchors 0 to 3 give a segment 0.75 long.
        ladder_segment* added = ladder_list_add(
            ladder_list, physics_object, vx_vec3d_from_vec3(bottom.to_vec3() * 0.25f - centre_of_mass),
            vx_vec3d_from_vec3(top.to_vec3() * 0.25f - centre_of_mass), orientation);
        added->source = this;
        // The same pointer now sits in both lists and in each ladder of the run, so deleting the
        // segment means clearing all of them, as release_ladder_segments does.
        ladder_segments.push_back(added);
        for (c_scene_vehicle_component_ladder* ladder : run)
        {
            ladder->segment = added;
        }
    }
}

// Undoes build_ladder_segments. It has to be given the ladder_list the segments were added to, as
// that list decides who deletes them.
void c_scene_vehicle_body::release_ladder_segments(vx_ring_array<ladder_segment*>& ladder_list,
                                                   vx_physics_scene* physics)
{
    for (ladder_segment* segment : ladder_segments)
    {
        // The list deletes what it holds; a segment it no longer holds is this body's alone.
        if (!ladder_list_remove(ladder_list, segment, physics))
        {
            segment->release_occupants(physics);
            delete segment;
        }
    }
    // The segments are gone by now, so each ladder's pointer is cleared, including ladders that
    // never joined a run, for which this changes nothing.
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        if (c_scene_vehicle_component_ladder* ladder = owned->as_ladder())
        {
            ladder->segment = nullptr;
        }
    }
    ladder_segments.destroy();
}

// Describes each advanced wheel that has a non-zero wheel type as a plain record, has the free
// function of the same name form the loops, then copies each loop's wheels into a wheel group. The
// leading :: in that call is needed, because inside the class the bare name finds this method.
void c_scene_vehicle_body::build_tread_loops()
{
    vx_ring_array<vehicle_tread_wheel> wheels;
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_base& component = *owned;
        if (component.as_wheel_advanced() == nullptr || component.definition == nullptr ||
            component.definition->wheel_type == 0)
        {
            continue;
        }
        vehicle_tread_wheel wheel;
        wheel.wheel = &component;
        wheel.position = component.voxel_position;
        // The axle is the local y column, and the wheel's plane is spanned by local x and local z:
        // y_axis holds column 2, not column 1. All three carry the mirror sign, while the
        // orientation copied below does not.
        wheel.axle = mech_axis(component, 1);
        wheel.x_axis = mech_axis(component, 0);
        wheel.y_axis = mech_axis(component, 2);
        wheel.orientation = component.orientation.to_mat3();
        wheel.wheel_type = component.definition->wheel_type;
        wheel.link_length = component.definition->wheel_wishbone_length;
        wheels.push_back(wheel);
    }
    ::build_tread_loops(wheels, centre_of_mass, tread_loops);
    // Each loop's wheels turn together.
    wheel_groups.destroy();
    for (const vx_owned_ptr<c_vehicle_tread_loop>& loop : tread_loops)
    {
        // Groups are added in loop order, so group i holds the wheels of tread_loops[i]. The
        // pointers refer to the body's own components.
        vx_ring_array<c_scene_vehicle_component_base*>& group = wheel_groups.emplace_back();
        for (c_scene_vehicle_component_base* wheel : loop->wheels)
        {
            group.push_back(wheel);
        }
    }
}

namespace
{

// Says which way a walk looks for parts, and so which connections of the neighbour have to face
// it: its next ones for upstream, its prev ones for downstream.
enum class e_mech_jet_mode
{
    upstream,
    downstream,
};

constexpr std::int32_t mech_jet_junction = 5;

struct mech_jet_point
{
    vx_vec3i cell;
    vx_vec3i direction;
};

// Moves a connection from the part's own frame to body cells. The normal is only rotated, while
// the position is rotated and then shifted by the part's voxel.
mech_jet_point mech_jet_world(const c_scene_vehicle_component_base& part,
                              const jet_engine_connection& connection)
{
    return {vx_mat3i_transform(part.orientation, connection.pos) + part.voxel_position,
            vx_mat3i_transform(part.orientation, connection.normal)};
}

// Reads the definition unchecked, so the caller must already know it is not null.
bool mech_jet_is_junction(const c_scene_vehicle_component_base& part)
{
    return part.definition->jet_engine_component_type == mech_jet_junction;
}

// Finds the parts joined to one connection. It looks in the cell the connection faces and requires
// a connection there that faces straight back. Junctions are passed through by recursion, from the
// next connection entered to all the others. Only junctions go into visited, so a plain part
// joined through two connections is listed twice.
void mech_gather_jet_neighbours(const c_scene_vehicle_body& body, const mech_jet_point& from,
                                e_mech_jet_mode mode,
                                vx_ring_array<c_scene_vehicle_component_jet_engine*>& visited,
                                vx_ring_array<c_scene_vehicle_component_jet_engine*>& result)
{
    const vx_vec3i probe = from.cell + from.direction;
    c_scene_vehicle_component_base* found = body.get_component_at_voxel(probe);
    c_scene_vehicle_component_jet_engine* part = found != nullptr ? found->as_jet_engine() : nullptr;
    if (part == nullptr || part->definition == nullptr || visited.contains(part))
    {
        return;
    }
    const vx_vec3i back = mech_negate(from.direction);
    const bool junction = mech_jet_is_junction(*part);
    if (mode == e_mech_jet_mode::downstream)
    {
        for (const jet_engine_connection& connection : part->definition->jet_engine_connections_prev)
        {
            const mech_jet_point point = mech_jet_world(*part, connection);
            // Both the cell and the direction must agree. From cell (0, 0, 0) facing (0, 0, 1),
            // the neighbour needs a connection at (0, 0, 1) facing (0, 0, -1); merely being
            // adjacent is not enough.
            if (point.cell == probe && point.direction == back)
            {
                result.push_back(part);
            }
        }
        // Going downstream, a plain part can be entered only by its prev connections, so the
        // search ends here. A junction can be a result through a prev connection and can also be
        // passed through by its next ones.
        if (!junction)
        {
            return;
        }
    }
    const auto& next = part->definition->jet_engine_connections_next;
    for (std::uint32_t i = 0; i < next.size(); ++i)
    {
        const mech_jet_point point = mech_jet_world(*part, next.at(i));
        if (point.cell != probe || point.direction != back)
        {
            continue;
        }
        if (!junction)
        {
            result.push_back(part);
            continue;
        }
        // A junction is entered once per walk: the visited list ends every cycle.
        visited.push_back(part);
        // Leaves by each next connection except the one it came in by. Entering a junction with
        // three of them by the first continues the walk from the second and third, in the same
        // mode.
        for (std::uint32_t j = 0; j < next.size(); ++j)
        {
            if (j != i)
            {
                mech_gather_jet_neighbours(body, mech_jet_world(*part, next.at(j)), mode, visited, result);
            }
        }
    }
}

} // namespace

// Fills the upstream and downstream lists of each jet engine part. Results are appended and
// nothing is cleared here, so the lists must be empty on entry or the neighbours would be listed
// again.
void c_scene_vehicle_body::link_jet_engine_chains()
{
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_jet_engine* engine = owned->as_jet_engine();
        if (engine == nullptr || engine->definition == nullptr)
        {
            continue;
        }
        const std::int32_t kind = engine->definition->jet_engine_component_type;
        // Kind 0 gets only downstream parts, kind 4 only upstream ones, and kinds 1 to 3 both. A
        // junction, kind 5, gets neither list and serves only as a passage for the others' walks.
        const bool upstream = kind >= 1 && kind <= 4;
        const bool downstream = kind >= 0 && kind <= 3;
        if (upstream)
        {
            // One visited list serves all connections of this engine in this direction, so a
            // junction reached from two of them is expanded once. The downstream search needs its
            // own list, or junctions met upstream would be closed to it.
            vx_ring_array<c_scene_vehicle_component_jet_engine*> visited;
            for (const jet_engine_connection& connection : engine->definition->jet_engine_connections_prev)
            {
                mech_gather_jet_neighbours(*this, mech_jet_world(*engine, connection),
                                           e_mech_jet_mode::upstream, visited, engine->upstream_parts);
            }
        }
        if (downstream)
        {
            vx_ring_array<c_scene_vehicle_component_jet_engine*> visited;
            for (const jet_engine_connection& connection : engine->definition->jet_engine_connections_next)
            {
                mech_gather_jet_neighbours(*this, mech_jet_world(*engine, connection),
                                           e_mech_jet_mode::downstream, visited, engine->downstream_parts);
            }
        }
    }
}

// From each gun, walks along its y axis over the barrels in line up to a muzzle, adding up the
// muzzle distance, narrowing the spread and linking the pieces back to the gun. The gun's own
// figures are reset first, so a repeated call does not add to old totals.
void c_scene_vehicle_body::link_weapon_barrels()
{
    constexpr std::int32_t gun = 2;
    constexpr std::int32_t barrel = 4;
    constexpr std::int32_t muzzle = 7;
    for (c_scene_vehicle_component_dynamic_base* owned : dynamic_components)
    {
        c_scene_vehicle_component_weapon* weapon = owned->as_weapon();
        if (weapon == nullptr || weapon->definition == nullptr || weapon->definition->weapon_type != gun)
        {
            continue;
        }
        const c_component_definition& definition = *weapon->definition;
        weapon->spread_factor = 1.0f;
        // A gun 3 voxels long starts at 0.75 + 0.175 = 0.925. Two matching barrels of length 2 add
        // 0.5 each and bring it to 1.925.
        weapon->muzzle_distance = 0.25f * static_cast<float>(definition.weapon_barrel_length_voxels) + 0.175f;
        const vx_vec3i a = mech_axis(*weapon, 1);
        const bool weapon_mirrored = (mech_mirror(*weapon) & mech_mirror_y) != 0;
        // 64-bit cursor: a piece length from a file can be any 32-bit value; the walk ends when
        // the cursor leaves the grid.
        const auto advance = [&](std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t cells) {
            return std::array<std::int64_t, 3>{x + cells * a.x, y + cells * a.y, z + cells * a.z};
        };
        // Starts on the first cell past the gun's barrel: for a length of 3, four cells from the
        // gun's voxel.
        std::array<std::int64_t, 3> cursor =
            advance(weapon->voxel_position.x, weapon->voxel_position.y, weapon->voxel_position.z,
                    static_cast<std::int64_t>(definition.weapon_barrel_length_voxels) + 1);
        vx_ring_array<c_scene_vehicle_component_weapon*> met;
        for (;;)
        {
            constexpr std::int64_t limit = voxel_limit;
            if (std::abs(cursor[0]) > limit || std::abs(cursor[1]) > limit || std::abs(cursor[2]) > limit)
            {
                break;
            }
            // Narrowing to 32 bits loses nothing here, because the limit test above has already
            // bounded each coordinate.
            const vx_vec3i cell{static_cast<std::int32_t>(cursor[0]), static_cast<std::int32_t>(cursor[1]),
                                static_cast<std::int32_t>(cursor[2])};
            c_scene_vehicle_component_base* found = get_component_at_voxel(cell);
            c_scene_vehicle_component_weapon* piece = found != nullptr ? found->as_weapon() : nullptr;
            if (piece == nullptr || piece->definition == nullptr ||
                (piece->definition->weapon_type != barrel && piece->definition->weapon_type != muzzle))
            {
                break;
            }
            // A piece met twice would be a loop: the walk ends there.
            if (met.contains(piece))
            {
                break;
            }
            met.push_back(piece);
            const c_component_definition& piece_definition = *piece->definition;
            const vx_vec3i piece_axis = mech_axis(*piece, 1);
            const bool is_barrel = piece_definition.weapon_type == barrel;
            // The weapon class must agree. A barrel may point either way along the line, but a
            // muzzle has to face the same way as the gun.
            const bool matches = piece_definition.weapon_class == definition.weapon_class &&
                                 ((is_barrel && (piece_axis == a || piece_axis == mech_negate(a))) ||
                                  (!is_barrel && piece_axis == a));
            if (matches)
            {
                weapon->muzzle_distance +=
                    0.25f * static_cast<float>(piece_definition.weapon_barrel_length_voxels);
                // Overwrites any earlier link, so a piece reached by two guns belongs to the later
                // one in component order.
                piece->linked_gun = weapon;
                const bool piece_mirrored = (mech_mirror(*piece) & mech_mirror_y) != 0;
                // Both axes already include their mirror sign, and the second comparison takes
                // that back out. The result is true when the unmirrored y columns point in
                // opposite directions. If only the piece is mirrored and the signed axes agree,
                // the raw columns are opposed and the flag is true.
                piece->linked_gun_flipped = (piece_axis != a) != (weapon_mirrored != piece_mirrored);
                if (is_barrel)
                {
                    // Each matching barrel takes 0.2 off, down to a floor of 0.5: one gives 0.8,
                    // two 0.6, and three or more 0.5. A muzzle adds its length but leaves the
                    // spread alone.
                    weapon->spread_factor = std::clamp(weapon->spread_factor - 0.2f, 0.5f, 1.0f);
                }
                else
                {
                    break;
                }
            }
            // A muzzle ends the walk whether or not it matched. A barrel that did not match is
            // stepped over without being linked or counted, and the pieces beyond it are still
            // tried.
            if (!is_barrel)
            {
                break;
            }
            // At least one cell per piece, so a piece of length 0 cannot hold the cursor still.
            const std::int64_t cells = std::max<std::int64_t>(
                static_cast<std::int64_t>(piece_definition.weapon_barrel_length_voxels), 1);
            cursor = advance(cursor[0], cursor[1], cursor[2], cells);
        }
    }
}
