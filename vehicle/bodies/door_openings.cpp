/*
 * Builds a body's lists of openings and door seals. One pass over the components collects custom
 * door corners, doors and turret rings; frame corners are then walked piece by piece into closed
 * rings that become openings, doors and turret rings take their rectangle from the definition, and
 * panel corners are walked into seals. A walk joins pieces through their two ends, each a cell and
 * the direction leading out of the piece there. Corners passed on a walk leave the pending list,
 * so one ring gives one result. The body owns the rectangles, while doors, turrets and controllers
 * hold plain pointers to them.
 */
#include "vehicle/bodies/door_openings.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

// Flags of a hinge part's definition: the first lets it join a frame loop, the second a panel
// loop.
constexpr std::uint32_t multibody_first_part = 0x40;
constexpr std::uint32_t multibody_second_part = 0x80;

vx_vec3i opening_negated(const vx_vec3i& v)
{
    return vx_vec3i() - v;
}

vx_vec3i scaled(const vx_vec3i& v, std::int32_t k)
{
    return vx_vec3i_mul(v, vx_vec3i(k, k, k));
}

// The piece's axes with its definition's mirror flags applied.
struct piece_axes
{
    vx_vec3i p;
    vx_vec3i a0;
    vx_vec3i b1;
    vx_vec3i n2;
    vx_vec3i n0;
};

piece_axes axes_of(const c_scene_vehicle_component_base& piece)
{
    // a0 is minus column 0, or plus column 0 when mirror bit 0 is set, and n0 is its opposite; b1
    // and n2 are columns 1 and 2, negated when mirrored. The definition must not be null, which
    // both callers test first.
    const std::uint8_t mirror = piece.definition->mirror_flags;
    const vx_vec3i c0 = piece.orientation.column(0);
    const vx_vec3i c1 = piece.orientation.column(1);
    const vx_vec3i c2 = piece.orientation.column(2);
    const bool mx = (mirror & 1) != 0;
    const bool my = (mirror & 2) != 0;
    const bool mz = (mirror & 4) != 0;
    return {piece.voxel_position, mx ? c0 : opening_negated(c0), my ? opening_negated(c1) : c1,
            mz ? opening_negated(c2) : c2, mx ? opening_negated(c0) : c0};
}

// A definition vector turned by the component: mirrored axes negated, then the orientation.
vx_vec3i turned(const c_scene_vehicle_component_base& component, const vx_vec3i& v)
{
    // With column 0 = (0,1,0) and mirror bit 0 set, (1,0,0) becomes (0,-1,0). The definition must
    // not be null.
    const std::uint8_t mirror = component.definition->mirror_flags;
    const std::int32_t x = (mirror & 1) != 0 ? -v.x : v.x;
    const std::int32_t y = (mirror & 2) != 0 ? -v.y : v.y;
    const std::int32_t z = (mirror & 4) != 0 ? -v.z : v.z;
    return scaled(component.orientation.column(0), x) + scaled(component.orientation.column(1), y) +
           scaled(component.orientation.column(2), z);
}

std::int32_t door_type_of(const c_scene_vehicle_component_base& piece)
{
    return piece.definition != nullptr ? piece.definition->custom_door_type : -1;
}

bool is_custom_piece_of_type(c_scene_vehicle_component_base& component, std::int32_t type)
{
    return component.as_door_custom() != nullptr && door_type_of(component) == type;
}

// A multibody hinge part: "custom_door_type" 5 and the part's flag.
bool is_hinge_part(c_scene_vehicle_component_base& component, std::uint32_t part_flag)
{
    return component.as_multibody() != nullptr && component.definition != nullptr &&
           component.definition->custom_door_type == 5 && (component.definition->flags & part_flag) != 0;
}

std::int64_t opening_dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return std::int64_t{a.x} * b.x + std::int64_t{a.y} * b.y + std::int64_t{a.z} * b.z;
}

vx_vec3i min_of(const vx_vec3i& a, const vx_vec3i& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

vx_vec3i max_of(const vx_vec3i& a, const vx_vec3i& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Corners waiting to start a loop, first in first out; a corner met on another loop's walk leaves
// the list in constant time.
class pending_corners
{
public:
    void push(c_scene_vehicle_component_base* corner)
    {
        if (slots_.emplace(corner, list_.size()).second)
        {
            list_.push_back(corner);
        }
    }
    void remove(c_scene_vehicle_component_base* corner)
    {
        const auto found = slots_.find(corner);
        if (found != slots_.end())
        {
            // The slot is blanked, not erased, so the indices held for other corners stay right.
            list_[found->second] = nullptr;
            slots_.erase(found);
        }
    }
    // The first corner still waiting, or null.
    c_scene_vehicle_component_base* first()
    {
        // The head only moves forward, so blank slots are skipped once. The corner returned stays
        // in the list until remove is called.
        while (head_ < list_.size() && list_[head_] == nullptr)
        {
            ++head_;
        }
        return head_ < list_.size() ? list_[head_] : nullptr;
    }

private:
    std::vector<c_scene_vehicle_component_base*> list_;
    std::unordered_map<c_scene_vehicle_component_base*, std::size_t> slots_;
    std::size_t head_ = 0;
};

// Selects the piece types and the end rules for a walk: types 0, 1 and 4 for frames, 2 and 3 for
// panels, with hinge parts in both.
enum class loop_kind
{
    frame,
    panel,
};

struct loop_walk
{
    bool closed = false;
    custom_door_piece_ends start;
    vx_vec3i box_min;
    vx_vec3i box_max;
    // The last type 4 piece met on a frame walk; null on panel walks.
    c_scene_vehicle_component_door_custom* controller = nullptr;
};

bool piece_ends(loop_kind kind, const c_scene_vehicle_component_base& piece, custom_door_piece_ends& out)
{
    return kind == loop_kind::frame ? custom_door_frame_piece_ends(piece, out)
                                    : custom_door_panel_piece_ends(piece, out);
}

// Whether a component may continue a loop of this kind.
bool accepts(loop_kind kind, c_scene_vehicle_component_base& component)
{
    if (component.as_door_custom() != nullptr)
    {
        const std::int32_t type = door_type_of(component);
        return kind == loop_kind::frame ? (type == 0 || type == 1 || type == 4) : (type == 2 || type == 3);
    }
    return is_hinge_part(component, kind == loop_kind::frame ? multibody_first_part : multibody_second_part);
}

// Walks from the start corner's end A until the walk steps onto its end B (closed) or breaks.
// Each step takes another piece, so a walk longer than the component list is going round a ring
// that misses the start: it is abandoned.
loop_walk walk_loop(const c_scene_vehicle_body& body, c_scene_vehicle_component_base& start, loop_kind kind,
                    pending_corners& pending)
{
    loop_walk walk;
    if (!piece_ends(kind, start, walk.start))
    {
        return walk;
    }
    const custom_door_piece_ends& s = walk.start;
    walk.box_min = min_of(min_of(start.voxel_position, s.a), s.b);
    walk.box_max = max_of(max_of(start.voxel_position, s.a), s.b);
    vx_vec3i current = s.a;
    vx_vec3i direction = s.da;
    const std::uint32_t step_limit = body.components.size() + 1;
    const std::int32_t corner_type = kind == loop_kind::frame ? 1 : 3;
    for (std::uint32_t steps = 0; steps <= step_limit; ++steps)
    {
        const vx_vec3i next = current + direction;
        // Tested before the lookup, because end B is part of the start piece's own outline and
        // would otherwise be taken for one more step.
        if (next == s.b)
        {
            walk.closed = true;
            return walk;
        }
        c_scene_vehicle_component_base* piece = body.get_component_at_voxel(next);
        if (piece == nullptr || !accepts(kind, *piece))
        {
            return walk;
        }
        if (kind == loop_kind::frame && is_custom_piece_of_type(*piece, 4))
        {
            walk.controller = piece->as_door_custom();
        }
        custom_door_piece_ends c;
        if (!piece_ends(kind, *piece, c))
        {
            return walk;
        }
        // A piece may have been placed either way round, so its ends are swapped when the walk
        // comes in at B. A straight piece with da = (1,0,0), entered heading (1,0,0), is swapped
        // and left again along (1,0,0).
        if (next == c.b && direction == opening_negated(c.db))
        {
            std::swap(c.a, c.b);
            std::swap(c.da, c.db);
        }
        // Ends point outwards, so a proper joint is entered against da. The normal must match the
        // start's too, which keeps differently facing pieces out of the ring.
        if (!(next == c.a) || !(direction == opening_negated(c.da)) || !(c.n == s.n))
        {
            return walk;
        }
        walk.box_min = min_of(min_of(walk.box_min, c.a), c.b);
        walk.box_max = max_of(max_of(walk.box_max, c.a), c.b);
        current = c.b;
        direction = c.db;
        // Taken off the list as soon as it is passed, so this ring is not started again from
        // another of its corners.
        if (is_custom_piece_of_type(*piece, corner_type))
        {
            pending.remove(piece);
        }
    }
    return walk;
}

// The rectangle's axes and extents from the start's directions and the outline's box; an axis
// whose extent comes out negative is turned round. Extents never pass `limit`.
void rectangle_of(const loop_walk& walk, std::int32_t limit, vx_vec3i& side, vx_vec3i& up,
                  std::int32_t& side_extent, std::int32_t& up_extent)
{
    // e has no negative part, so a negative product means the axis points from the high corner to
    // the low one: da (-1,0,0) with e (5,0,4) gives -5, turned into side (1,0,0) and length 5.
    // Afterwards both axes lead away from box_min.
    const vx_vec3i e = walk.box_max - walk.box_min;
    side = walk.start.da;
    up = walk.start.db;
    std::int64_t side_length = opening_dot(side, e);
    std::int64_t up_length = opening_dot(up, e);
    if (side_length < 0)
    {
        side = opening_negated(side);
        side_length = -side_length;
    }
    if (up_length < 0)
    {
        up = opening_negated(up);
        up_length = -up_length;
    }
    side_extent = static_cast<std::int32_t>(std::min<std::int64_t>(side_length, limit));
    up_extent = static_cast<std::int32_t>(std::min<std::int64_t>(up_length, limit));
}

// "door_side_dist" and "door_up_dist" as extents: at most the body grid.
std::int32_t door_extent(std::uint32_t distance)
{
    // Clamped while unsigned; a huge distance would turn negative if cast first.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(distance, door_opening_extent_limit));
}

// A door's or turret ring's rectangle from its definition.
vx_owned_ptr<c_vehicle_opening_rect> definition_opening(const c_scene_vehicle_component_base& component,
                                                        std::uint32_t vehicle_id)
{
    const c_component_definition& definition = *component.definition;
    auto rect = vx_make_owned<c_vehicle_opening_rect>();
    // The base is a place and gets the component's voxel added; the three vectors after it are
    // directions and are only turned.
    rect->base = turned(component, definition.door_base_pos) + component.voxel_position;
    rect->normal = turned(component, definition.door_normal);
    rect->side = turned(component, definition.door_side);
    rect->up = turned(component, definition.door_up);
    rect->side_extent = door_extent(definition.door_side_dist);
    rect->up_extent = door_extent(definition.door_up_dist);
    rect->check_blocking = false;
    rect->vehicle_id = vehicle_id;
    return rect;
}

} // namespace

// When the result is false, out is left as it was.
bool custom_door_frame_piece_ends(const c_scene_vehicle_component_base& piece, custom_door_piece_ends& out)
{
    if (piece.definition == nullptr)
    {
        return false;
    }
    const piece_axes x = axes_of(piece);
    switch (piece.definition->custom_door_type)
    {
    // Straight piece: both ends are its own cell, left in opposite directions.
    case 0:
        out = {x.p, x.p, x.a0, opening_negated(x.a0), x.n2};
        return true;
    // Corner: it reaches one cell along each arm, so neighbours join beyond p + a0 and p + b1, at
    // right angles.
    case 1:
        out = {x.p + x.a0, x.p + x.b1, x.a0, x.b1, x.n2};
        return true;
    // Two cells long: p and the one beside it, with the ways out at the far sides.
    case 4:
        out = {x.p, x.p + x.a0, opening_negated(x.a0), x.a0, x.n2};
        return true;
    // Hinge: the ends lie two cells apart along n2, one step along b1 from the part, and the
    // normal compared with the start's is n0, not n2.
    case 5:
        out = {x.p + x.b1 - x.n2, x.p + x.b1 + x.n2, opening_negated(x.n2), x.n2, x.n0};
        return true;
    default:
        return false;
    }
}

bool custom_door_panel_piece_ends(const c_scene_vehicle_component_base& piece, custom_door_piece_ends& out)
{
    if (piece.definition == nullptr)
    {
        return false;
    }
    const piece_axes x = axes_of(piece);
    switch (piece.definition->custom_door_type)
    {
    case 2:
        out = {x.p, x.p, x.a0, opening_negated(x.a0), x.n2};
        return true;
    // A panel corner stays within its own cell, unlike a frame corner, so both ends are p.
    case 3:
        out = {x.p, x.p, x.a0, x.b1, x.n2};
        return true;
    case 5:
        out = {x.p - x.n2, x.p + x.n2, opening_negated(x.n2), x.n2, x.n0};
        return true;
    default:
        return false;
    }
}

void c_scene_vehicle_body::build_door_openings(std::uint32_t vehicle_id)
{
    openings.delete_all();
    door_seals.delete_all();

    pending_corners frame_corners;
    pending_corners panel_corners;
    std::vector<c_scene_vehicle_component_door*> doors;
    std::vector<c_scene_vehicle_component_multibody*> turrets;
    // Corners are queued in component order, which decides where a walk starts and so which axis
    // becomes side and which up.
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& owned : components)
    {
        c_scene_vehicle_component_base& component = *owned;
        if (is_custom_piece_of_type(component, 1))
        {
            frame_corners.push(&component);
        }
        if (is_custom_piece_of_type(component, 3))
        {
            panel_corners.push(&component);
        }
        // Without a definition a door or ring has no rectangle to give.
        if (component.definition == nullptr)
        {
            continue;
        }
        if (c_scene_vehicle_component_door* door = component.as_door())
        {
            doors.push_back(door);
        }
        c_scene_vehicle_component_multibody* multibody = component.as_multibody();
        // Turret rings are told apart from other multibodies by their definition's file name
        // alone.
        if (multibody != nullptr &&
            std::strstr(component.definition->file_name.c_str(), "multibody_turret") != nullptr)
        {
            turrets.push_back(multibody);
        }
    }

    while (c_scene_vehicle_component_base* start = frame_corners.first())
    {
        const loop_walk walk = walk_loop(*this, *start, loop_kind::frame, frame_corners);
        // Removed even when the walk fails; otherwise first would return this corner again and the
        // loop would not end.
        frame_corners.remove(start);
        if (!walk.closed)
        {
            continue;
        }
        auto rect = vx_make_owned<c_vehicle_opening_rect>();
        rect->normal = walk.start.n;
        // The limit is two larger here since two cells come off below.
        rectangle_of(walk, door_opening_extent_limit + 2, rect->side, rect->up, rect->side_extent,
                     rect->up_extent);
        // The frame takes one cell on each side.
        rect->base = walk.box_min + rect->side + rect->up;
        // A box from 0 to 5 has frame cells at 0 and 5; the base moves to 1 and the extent drops
        // from 5 to 3, reaching cell 4.
        rect->side_extent -= 2;
        rect->up_extent -= 2;
        rect->check_blocking = true;
        rect->open = true;
        rect->vehicle_id = vehicle_id;
        // Must come before the move, which hands rect over to the list. A ring without a type 4
        // piece still gives an opening, but no component is pointed at it here.
        if (walk.controller != nullptr)
        {
            walk.controller->opening = rect.get();
        }
        openings.push_back(std::move(rect));
    }

    for (c_scene_vehicle_component_door* door : doors)
    {
        auto rect = definition_opening(*door, vehicle_id);
        rect->dock_or_turret = door->as_door_dock() != nullptr;
        rect->open = false;
        door->opening = rect.get();
        openings.push_back(std::move(rect));
    }

    for (c_scene_vehicle_component_multibody* turret : turrets)
    {
        auto rect = definition_opening(*turret, vehicle_id);
        rect->dock_or_turret = true;
        rect->open = true;
        turret->opening = rect.get();
        openings.push_back(std::move(rect));
    }

    while (c_scene_vehicle_component_base* start = panel_corners.first())
    {
        const loop_walk walk = walk_loop(*this, *start, loop_kind::panel, panel_corners);
        panel_corners.remove(start);
        if (!walk.closed)
        {
            continue;
        }
        auto seal = vx_make_owned<c_vehicle_opening_seal>();
        seal->body = this;
        seal->normal = walk.start.n;
        // No cells are taken off here, unlike for a frame, so the plain limit applies and min_cell
        // is the box corner itself.
        rectangle_of(walk, door_opening_extent_limit, seal->side, seal->up, seal->side_extent,
                     seal->up_extent);
        seal->min_cell = walk.box_min;
        door_seals.push_back(std::move(seal));
    }
}
