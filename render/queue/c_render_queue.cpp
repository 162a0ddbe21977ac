/*
 * Holds the queue's life cycle, its coordinate shift, the sort of its transparent lists and the
 * checks on bone and instance arguments. Construction, reset and destruction walk the same tuple
 * of lists and differ in whether the storage survives. The origin is read at the moment of each
 * conversion and zeroed by construct() and reset(), so an owner sets it before adding entries, and
 * sorts once the transparent lists are filled.
 */
#include "render/queue/c_render_queue.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <algorithm>
#include <string>

namespace
{
rate_limited_log& queue_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// Visits every element of a tuple of references, last first.
template <typename Tuple, typename F, std::size_t... I>
void visit_reversed(Tuple&& lists, F&& f, std::index_sequence<I...>)
{
    // With 48 lists, I = 0 picks element 47 and I = 47 picks element 0. The comma fold runs left
    // to right, which fixes the order.
    constexpr std::size_t n = sizeof...(I);
    (f(std::get<n - 1 - I>(lists)), ...);
}
} // namespace

void render_entry_init(render_queue_entries::mesh_entry& entry)
{
    entry = render_queue_entries::mesh_entry{};
}

void render_depth_entry_init(render_queue_entries::depth_entry& entry)
{
    entry = render_queue_entries::depth_entry{};
}

c_render_queue::c_render_queue()
{
    construct();
}

c_render_queue::~c_render_queue()
{
    // An owner may already have called destroy() itself, so the lists have to accept being
    // destroyed a second time while empty.
    destroy();
}

void c_render_queue::construct()
{
    destroy();
    origin = {};
    render_camera_record_init(camera);
    // Assigning through the base reference replaces the frame parameters alone and leaves the
    // lists, origin and camera record untouched.
    static_cast<render_frame_parameters&>(*this) = render_frame_parameters{};
}

void c_render_queue::destroy()
{
    // A list's destroy runs its entries' destructors, which free the skinned palettes.
    visit_reversed(
        lists(), [](auto& list) { list.destroy(); }, std::make_index_sequence<list_count>{});
}

void c_render_queue::reset()
{
    visit_reversed(
        lists(), [](auto& list) { list.clear_keeping_storage(); }, std::make_index_sequence<list_count>{});
    origin = {};
    render_camera_record_init(camera);
    static_cast<render_frame_parameters&>(*this) = render_frame_parameters{};
}

vx_vec3d& c_render_queue::get_origin(vx_vec3d& out) const
{
    out = origin;
    return out;
}

void c_render_queue::sort_transparent()
{
    // The size is unsigned: for an empty list, size() - 1 would wrap to 4294967295 and be taken as
    // the last position.
    if (glass_meshes.size() > 1)
    {
        render_queue_sort(glass_meshes, 0, glass_meshes.size() - 1);
    }
    if (additive_meshes.size() > 1)
    {
        render_queue_sort(additive_meshes, 0, additive_meshes.size() - 1);
    }
}

vx_aabbd c_render_queue::relative_box(const vx_aabbd& box) const
{
    return {box.min + origin, box.max + origin};
}

vx_vec3 c_render_queue::relative_point(const vx_vec3d& point) const
{
    // The sum is made in double precision before narrowing. Near 2,000,000 a float only steps by
    // 0.125, while a point at 2,000,400.03 with origin -2,000,000 becomes about 400.03 and keeps
    // its fraction.
    return vx_vec3_from_vec3d(point + origin);
}

// The root is left out because squaring keeps the order: offsets of 3 and 4 give 25. Both
// arguments have to be in world coordinates, since shifting only one would falsify the distance.
float c_render_queue::sort_distance(const vx_vec3d& view_point, const vx_mat4d& transform)
{
    const double dx = view_point.x - transform.m[12];
    const double dy = view_point.y - transform.m[13];
    const double dz = view_point.z - transform.m[14];
    return static_cast<float>(dy * dy + dx * dx + dz * dz);
}

std::array<std::uint32_t, c_render_queue::list_count> c_render_queue::list_sizes() const
{
    std::array<std::uint32_t, list_count> sizes{};
    std::apply(
        [&](const auto&... list)
        {
            // The fold evaluates its operands in order, so the running index matches the table
            // order of lists().
            std::size_t i = 0;
            ((sizes[i++] = list.size()), ...);
        },
        lists());
    return sizes;
}

std::uint32_t c_render_queue::palette_length(std::uint32_t bone_count, std::size_t available)
{
    // The smallest of the three wins: 80 bones with 70 matrices available give 64, and 40 bones
    // with 30 available give 30. Both cuts are logged.
    const std::size_t length = std::min<std::size_t>({bone_count, bone_limit, available});
    if (length != bone_count)
    {
        queue_log().write("render_queue_bones", "[WARNING] Render queue: a bone palette of " +
                                                    std::to_string(bone_count) + " matrices is cut to " +
                                                    std::to_string(length));
    }
    return static_cast<std::uint32_t>(length);
}

bool c_render_queue::instance_kind_valid(std::int32_t kind, std::int32_t lod)
{
    // Only the lower end of lod is tested; a level above 2 passes, and the caller has to lower it
    // before using it as a level.
    if (kind >= 0 && kind <= 2 && lod >= 0)
    {
        return true;
    }
    queue_log().write("render_queue_instances", "[WARNING] Render queue: instanced foliage of kind " +
                                                    std::to_string(kind) + " and level " +
                                                    std::to_string(lod) + " is not drawn");
    return false;
}

// Hoare partition around the middle key. The smaller side is sorted by recursion and the larger
// one by the loop, so the recursion stays within log2(n) levels whatever the keys (equal keys and
// not-a-number keys included: no scan passes an element equal to the pivot's bits).
void render_queue_sort(vx_ring_array<c_render_queue::mesh_entry>& list, std::uint32_t first,
                       std::uint32_t last)
{
    using std::swap;
    while (first < last)
    {
        // The key is copied because the swaps below may move the middle entry. Keys 5, 1, 4, 2, 3
        // give pivot 4 and end as 3, 1, 2, 4, 5 with j = 2 and i = 3, so positions 0..2 and 3..4
        // remain.
        const float pivot = list.at(first + (last - first) / 2).sort_distance;
        std::uint32_t i = first;
        std::uint32_t j = last;
        while (i <= j)
        {
            while (list.at(i).sort_distance < pivot)
            {
                ++i;
            }
            // The test on j keeps the unsigned position from wrapping below 0.
            while (list.at(j).sort_distance > pivot && j > 0)
            {
                --j;
            }
            if (i < j)
            {
                swap(list.at(i), list.at(j));
                ++i;
                --j;
            }
            else if (i == j)
            {
                // Both scans met on one entry that belongs to neither side. Moving i past it ends
                // the loop even when j has to stay at 0.
                ++i;
                if (j > 0)
                {
                    --j;
                }
            }
            else
            {
                break;
            }
        }
        // first..j and i..last remain (j may be first - 1, i may be last + 1).
        const std::int64_t left = static_cast<std::int64_t>(j) - first;
        // Signed 64-bit differences let an empty side come out as -1 instead of a huge unsigned
        // number. Each value is one less than the side's entry count, so 0 means a single entry,
        // already in order.
        const std::int64_t right = static_cast<std::int64_t>(last) - i;
        if (left < right)
        {
            if (left > 0)
            {
                render_queue_sort(list, first, j);
            }
            first = i;
        }
        else
        {
            if (right > 0)
            {
                render_queue_sort(list, i, last);
            }
            if (left <= 0)
            {
                // The right side is no larger than the left here, so neither holds more than one
                // entry and the range is done.
                return;
            }
            last = j;
        }
    }
}
