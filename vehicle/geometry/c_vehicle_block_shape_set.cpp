/*
 * Keeps one collision shape per voxel and covers the shapes greedily with convex pieces, each a
 * box that cut planes may trim. Shapes have to be added before the build that should cover them:
 * each unclaimed one, in list order, seeds a piece, which is pushed outward layer by layer in six
 * directions and then claims what it holds. Claimed shapes block later pieces, so the order of the
 * list decides how the body is divided. A layer is checked in full before the piece changes, so a
 * refused layer leaves box and planes as they were.
 */
#include "vehicle/geometry/c_vehicle_block_shape_set.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::int32_t grid_low = -block_shape_grid_half;
constexpr std::int32_t grid_high = block_shape_grid_half - 1;

std::int32_t& axis_ref(vx_vec3i& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

std::int32_t shape_set_axis_of(const vx_vec3i& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

bool in_grid(const vx_vec3i& v)
{
    return v.x >= grid_low && v.x <= grid_high && v.y >= grid_low && v.y <= grid_high && v.z >= grid_low &&
           v.z <= grid_high;
}

// The largest voxel_classify_plane over the planes; -1 without planes.
std::int32_t classify_against(const vx_vec3i& v, const vx_ring_array<c_vehicle_shape_plane>& planes)
{
    std::int32_t m = -1;
    for (const c_vehicle_shape_plane& plane : planes)
    {
        m = std::max(m, voxel_classify_plane(v, plane));
        // One plane with the voxel in front is enough to put it outside the piece, so the rest
        // need no test.
        if (m == 1)
        {
            break;
        }
    }
    return m;
}

// Calls f(voxel) over the box, x outer, then y, then z; f returns false to stop. The box is
// clamped to the grid, so no loop runs past it whatever the piece holds.
template <typename F>
bool for_each_in_box(const vx_vec3i& lo, const vx_vec3i& hi, F&& f)
{
    // A box wholly outside the grid has its low end above its high end after the clamp; f is then
    // not called and the result is true.
    const vx_vec3i a(std::max(lo.x, grid_low), std::max(lo.y, grid_low), std::max(lo.z, grid_low));
    const vx_vec3i b(std::min(hi.x, grid_high), std::min(hi.y, grid_high), std::min(hi.z, grid_high));
    for (std::int32_t x = a.x; x <= b.x; ++x)
    {
        for (std::int32_t y = a.y; y <= b.y; ++y)
        {
            for (std::int32_t z = a.z; z <= b.z; ++z)
            {
                if (!f(vx_vec3i(x, y, z)))
                {
                    return false;
                }
            }
        }
    }
    return true;
}
} // namespace

c_vehicle_block_shape* c_vehicle_block_shape_set::insert(vx_owned_ptr<c_vehicle_block_shape> shape)
{
    const vx_vec3i position = shape->position;
    if (!in_grid(position) || shape_map.contains(position))
    {
        return nullptr;
    }
    // Taken before the move below, which hands ownership to the map; the list and the caller get
    // this plain pointer.
    c_vehicle_block_shape* record = shape.get();
    if (shape_map.insert(std::move(shape), position) == nullptr)
    {
        return nullptr;
    }
    shape_list.push_back(record);
    // Widened only once the map holds the shape, so refused positions leave the bounds alone. The
    // inverted start values make the first shape set both ends.
    voxel_min = vx_vec3i(std::min(voxel_min.x, position.x), std::min(voxel_min.y, position.y),
                         std::min(voxel_min.z, position.z));
    voxel_max = vx_vec3i(std::max(voxel_max.x, position.x), std::max(voxel_max.y, position.y),
                         std::max(voxel_max.z, position.z));
    return record;
}

c_vehicle_block_shape* c_vehicle_block_shape_set::add_shape(std::int32_t kind, const vx_vec3i& position,
                                                            std::uint8_t mirror_flags,
                                                            const vx_mat3i& orientation,
                                                            const vx_mat3i& shape_rotation)
{
    auto shape = vx_make_owned<c_vehicle_block_shape>();
    shape->construct(kind, position, mirror_flags, orientation, shape_rotation);
    return insert(std::move(shape));
}

c_vehicle_block_shape* c_vehicle_block_shape_set::set_full_block(const vx_vec3i& position)
{
    if (c_vehicle_block_shape* existing = shape_map.find(position))
    {
        // Rebuilding in place keeps the pointer in shape_list valid and the record's place in the
        // order. The matrices are not read for kind 0.
        existing->construct(0, position, 0, vx_mat3i(), vx_mat3i());
        return existing;
    }
    return add_shape(0, position, 0, vx_mat3i(), vx_mat3i());
}

// Tests a candidate plane against everything already in the piece's box. Voxels behind it or
// without a shape do not matter; a full block the plane cuts or leaves in front refuses it, as
// does a cut shape with a conflict. The piece's own planes are not consulted, so shapes they
// already exclude still count.
bool c_vehicle_block_shape_set::new_plane_fits(const c_vehicle_convex_piece& piece,
                                               const c_vehicle_shape_plane& plane)
{
    ++counters.new_plane_scans;
    return for_each_in_box(piece.min, piece.max,
                           [&](const vx_vec3i& w)
                           {
                               ++counters.new_plane_scan_visits;
                               if (voxel_classify_plane(w, plane) < 0)
                               {
                                   return true;
                               }
                               const c_vehicle_block_shape* shape = shape_map.find(w);
                               if (shape == nullptr)
                               {
                                   return true;
                               }
                               return shape->cut && shape->classify_plane(plane) != 1;
                           });
}

bool c_vehicle_block_shape_set::layer_voxel_open(const c_vehicle_convex_piece& piece, const vx_vec3i& v,
                                                 bool& accepted,
                                                 vx_ring_array<c_vehicle_shape_plane>& new_planes)
{
    ++counters.layer_visits;
    // -1 means inside all planes, 0 cut by at least one, 1 outside the piece.
    const std::int32_t m = !piece.planes.empty() ? classify_against(v, piece.planes) : -1;
    if (m == 1)
    {
        // Passes without setting accepted, so a layer made only of such voxels ends up empty and
        // not taken.
        return true;
    }
    const c_vehicle_block_shape* shape = shape_map.find(v);
    // A gap or another piece's shape within the planes would make the piece cover space it must
    // not, so the whole layer is refused.
    if (shape == nullptr || shape->claimed)
    {
        return false;
    }
    if (!shape->cut)
    {
        // A full block cut by a piece plane (m is 0) would stick out of it, so it fits only when
        // wholly behind every plane.
        accepted = accepted || m == -1;
        return m == -1;
    }
    // A shape cut by a plane the piece already has continues the same slope and needs no further
    // check.
    for (const c_vehicle_shape_plane& plane : piece.planes)
    {
        if (shape_planes_coincide(shape->plane, plane))
        {
            accepted = true;
            return true;
        }
    }
    bool on_plane = false;
    for (const c_vehicle_shape_plane& plane : piece.planes)
    {
        // Only planes that pass through this voxel can conflict with its shape or lie on its face.
        if (voxel_classify_plane(v, plane) != 0)
        {
            continue;
        }
        const std::int32_t r = shape->classify_plane(plane);
        if (r == 1)
        {
            return false;
        }
        on_plane = on_plane || r == 0;
    }
    if (on_plane)
    {
        accepted = true;
        return true;
    }
    // No existing plane accounts for the shape's cut, so its own plane has to join. It is tested
    // here against the box as it stands, without this layer; new_planes_fit_layer covers the layer
    // afterwards.
    if (!new_plane_fits(piece, shape->plane))
    {
        return false;
    }
    // Only collected, not added to the piece, because a later voxel may still block the layer. Two
    // shapes on one slope both add their plane; take_layer drops the repeat.
    new_planes.push_back(shape->plane);
    accepted = true;
    return true;
}

bool c_vehicle_block_shape_set::new_planes_fit_layer(const c_vehicle_convex_piece& piece, const vx_vec3i& lo,
                                                     const vx_vec3i& hi,
                                                     const vx_ring_array<c_vehicle_shape_plane>& new_planes)
{
    // Needed as a second pass because a plane found late in the first one was unknown when the
    // earlier voxels were checked.
    const bool has_planes = !piece.planes.empty();
    return for_each_in_box(lo, hi,
                           [&](const vx_vec3i& v)
                           {
                               ++counters.layer_visits;
                               if (has_planes && classify_against(v, piece.planes) == 1)
                               {
                                   return true;
                               }
                               const c_vehicle_block_shape* shape = shape_map.find(v);
                               if (shape == nullptr)
                               {
                                   return true;
                               }
                               bool touched = false;
                               bool face = false;
                               for (const c_vehicle_shape_plane& plane : new_planes)
                               {
                                   // A voxel wholly in front of a new plane is not touched: it
                                   // falls outside the piece, and claim will skip it. One wholly
                                   // behind keeps its shape uncut.
                                   if (voxel_classify_plane(v, plane) == 0)
                                   {
                                       touched = true;
                                       face = face || (shape->cut && shape->classify_plane(plane) == 0);
                                   }
                               }
                               if (!touched)
                               {
                                   return true;
                               }
                               for (const c_vehicle_shape_plane& plane : piece.planes)
                               {
                                   if (voxel_classify_plane(v, plane) == 0)
                                   {
                                       face = face || (shape->cut && shape->classify_plane(plane) == 0);
                                   }
                               }
                               // A full block cut by a new plane has no face to match and fails
                               // here. A cut shape passes if its face lies on a new plane or on
                               // one the piece already had.
                               return face;
                           });
}

c_vehicle_block_shape_set::layer_result c_vehicle_block_shape_set::take_layer(c_vehicle_convex_piece& piece,
                                                                              int direction)
{
    // Directions 0 to 2 are +x, +y, +z and 3 to 5 are -x, -y, -z. Direction 4 gives axis 1,
    // negative, so the layer is y = min.y - 1 across the box's full x and z extent.
    const int axis = direction % 3;
    const bool positive = direction < 3;
    vx_vec3i lo = piece.min;
    vx_vec3i hi = piece.max;
    const std::int32_t layer =
        positive ? shape_set_axis_of(piece.max, axis) + 1 : shape_set_axis_of(piece.min, axis) - 1;
    axis_ref(lo, axis) = layer;
    axis_ref(hi, axis) = layer;

    // First pass.
    vx_ring_array<c_vehicle_shape_plane> new_planes;
    bool accepted = false;
    const bool open = for_each_in_box(
        lo, hi, [&](const vx_vec3i& v) { return layer_voxel_open(piece, v, accepted, new_planes); });
    if (!open)
    {
        return layer_result::blocked;
    }
    if (!accepted)
    {
        // Nothing here: the layer is not taken, and the direction stays open.
        return layer_result::empty;
    }

    // Second pass, then the new planes join the piece's.
    if (!new_planes.empty())
    {
        if (!new_planes_fit_layer(piece, lo, hi, new_planes))
        {
            return layer_result::blocked;
        }
        for (const c_vehicle_shape_plane& plane : new_planes)
        {
            bool known = false;
            // piece.planes grows during the outer loop, so this also catches repeats within
            // new_planes.
            for (const c_vehicle_shape_plane& kept : piece.planes)
            {
                if (shape_planes_coincide(plane, kept))
                {
                    known = true;
                    break;
                }
            }
            if (!known)
            {
                piece.planes.push_back(plane);
            }
        }
    }

    // The box moves last, after every check, as both passes and new_plane_fits rely on its old
    // extent.
    if (positive)
    {
        axis_ref(piece.max, axis) = layer;
    }
    else
    {
        axis_ref(piece.min, axis) = layer;
    }
    return layer_result::taken;
}

// Runs after growth because planes added late can cut off voxels taken earlier. Those stay
// unclaimed inside the box and can seed or join other pieces.
void c_vehicle_block_shape_set::claim(const c_vehicle_convex_piece& piece)
{
    for_each_in_box(piece.min, piece.max,
                    [&](const vx_vec3i& v)
                    {
                        ++counters.claim_visits;
                        if (!piece.planes.empty() && classify_against(v, piece.planes) == 1)
                        {
                            return true;
                        }
                        if (c_vehicle_block_shape* shape = shape_map.find(v))
                        {
                            shape->claimed = true;
                        }
                        return true;
                    });
}

// For full blocks at x = 0, 1, 2 seeded at 0, the first sweep takes x = 1 and finds the other five
// directions blocked, the second takes x = 2, and the third is blocked at x = 3 and ends the loop.
// The result is one box for three shapes.
void c_vehicle_block_shape_set::grow_piece(c_vehicle_convex_piece& piece)
{
    std::array<bool, 6> blocked{};
    bool grew = true;
    while (grew)
    {
        grew = false;
        for (int direction = 0; direction < 6; ++direction)
        {
            // Blocked is final for this piece, even if a plane added later would exclude the voxel
            // that blocked it.
            if (blocked[static_cast<std::size_t>(direction)])
            {
                continue;
            }
            const int axis = direction % 3;
            // The next layer must still lie in the grid: max may be at most 254 and min at least
            // -255 before the step.
            const bool in_range = direction < 3 ? shape_set_axis_of(piece.max, axis) < grid_high
                                                : shape_set_axis_of(piece.min, axis) >= grid_low + 1;
            if (!in_range)
            {
                blocked[static_cast<std::size_t>(direction)] = true;
                continue;
            }
            const layer_result result = take_layer(piece, direction);
            // One layer per direction and sweep, so the box spreads on all sides instead of
            // running out along x first. An empty result leaves the direction open, since growth
            // elsewhere may bring shapes into its layer. Each sweep that repeats has enlarged the
            // box, and the grid limits that, so the loop ends.
            if (result == layer_result::taken)
            {
                grew = true;
            }
            else if (result == layer_result::blocked)
            {
                blocked[static_cast<std::size_t>(direction)] = true;
            }
        }
    }
    claim(piece);
}

void c_vehicle_block_shape_set::build_convex_pieces()
{
    // Pieces seeded while this runs are appended; the list grows but its records are read by
    // index only.
    for (std::uint32_t i = 0; i < shape_list.size(); ++i)
    {
        const c_vehicle_block_shape* seed = shape_list.at(i);
        // Already part of an earlier piece.
        if (seed->claimed)
        {
            continue;
        }
        c_vehicle_convex_piece& piece = pieces.emplace_back();
        piece.min = seed->position;
        piece.max = seed->position;
        if (seed->cut)
        {
            // The seed's plane goes in before growth, so that the first layers are already tested
            // against it.
            piece.planes.push_back(seed->plane);
        }
        grow_piece(piece);
        // Without planes the piece is exactly its box, and no hull is built.
        if (piece.planes.empty())
        {
            continue;
        }
        // A cut record without a plane (a kind outside 0..41) collides nowhere.
        bool degenerate = false;
        for (const c_vehicle_shape_plane& plane : piece.planes)
        {
            degenerate = degenerate || plane.normal == vx_vec3i();
        }
        if (degenerate)
        {
            continue;
        }
        // Built only after growth, when the box and the list of planes are final.
        convex_hull_from_planes(convex_piece_hull_planes(piece, seed->kind), piece.hull);
    }
}
