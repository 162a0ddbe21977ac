// Compartment flooding: heights and water weight of every compartment, the water flow through
// the openings (between compartments, and between a compartment and the sea), the tick
// transforms, and the water-level query over the snapshot.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

constexpr std::uint32_t sea_water_index = static_cast<std::uint32_t>(e_fluid_type::sea_water);
constexpr std::uint32_t oil_index = static_cast<std::uint32_t>(e_fluid_type::crude_oil);

float level_of(const c_vehicle_compartment& compartment)
{
    return compartment.bottom_height +
           (compartment.top_height - compartment.bottom_height) * compartment.fill;
}

// Height span and volume that can hold water: both above 0 and finite.
bool holds_water(const c_vehicle_compartment& compartment)
{
    const float span = compartment.top_height - compartment.bottom_height;
    return span > 0.0f && std::isfinite(span) && compartment.volume > 0.0f &&
           std::isfinite(compartment.volume);
}

float fill_of(const c_vehicle_compartment& compartment)
{
    if (!(compartment.volume > 0.0f) || !std::isfinite(compartment.contents.vol_total))
    {
        return 0.0f;
    }
    return std::clamp(compartment.contents.vol_total / compartment.volume, 0.0f, 1.0f);
}

float clamp01(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// Pollutants that flow out into the oil map: diesel, jet fuel and oil.
float pollutants(const c_fluid_contents& contents)
{
    return contents.vol(e_fluid_type::diesel) + contents.vol(e_fluid_type::jet_fuel) +
           contents.vol(e_fluid_type::crude_oil);
}

// Moves m from source to destination: temperature and radiation mix by the share that arrives,
// every fluid type leaves in proportion.
void move_between(c_vehicle_compartment& source, c_vehicle_compartment& destination, float m)
{
    const float before = source.contents.vol_total;
    source.contents.vol_total -= m;
    destination.contents.vol_total += m;
    const float arriving = m / destination.contents.vol_total;
    destination.contents.temp += (source.contents.temp - destination.contents.temp) * arriving;
    destination.contents.rad += (source.contents.rad - destination.contents.rad) * arriving;
    const float share = m / before;
    for (std::uint32_t k = 0; k < fluid_type_count; ++k)
    {
        const float part = source.contents.volumes.at(k) * share;
        source.contents.volumes.at(k) -= part;
        destination.contents.volumes.at(k) += part;
    }
    source.fill = fill_of(source);
    destination.fill = fill_of(destination);
}

// The world height range of body boxes through one transform: the lowest (highest) corner's y is
// the sum, in the corners' own order, of the smaller (larger) product of each axis, since rounded
// products and sums keep the order of their operands. So it equals the y range of the eight
// transformed corners exactly. A transform whose height row could overflow takes the corners.
class box_height_range
{
public:
    explicit box_height_range(const vx_mat4d& transform) : m_transform(transform)
    {
        const double* m = transform.m;
        for (const double value : {m[1], m[5], m[9], m[13]})
            m_by_corners = m_by_corners || !(std::fabs(value) < 1e100);
    }

    void operator()(const vx_aabbd& box, double& low, double& high) const
    {
        if (m_by_corners)
        {
            const vx_aabbd world = vx_aabbd_transform(m_transform, box);
            low = world.min.y;
            high = world.max.y;
            return;
        }
        const double* m = m_transform.m;
        const double x0 = m[1] * box.min.x;
        const double x1 = m[1] * box.max.x;
        const double y0 = m[5] * box.min.y;
        const double y1 = m[5] * box.max.y;
        const double z0 = m[9] * box.min.z;
        const double z1 = m[9] * box.max.z;
        low = std::min(x0, x1) + std::min(y0, y1) + std::min(z0, z1) + m[13];
        high = std::max(x0, x1) + std::max(y0, y1) + std::max(z0, z1) + m[13];
    }

private:
    const vx_mat4d& m_transform;
    bool m_by_corners = false;
};

// How many compartments ahead the walks over every compartment ask for its record: each lies in
// its own allocation, so the walks wait on memory rather than on their arithmetic.
constexpr std::size_t compartment_prefetch_ahead = 16;

void prefetch_compartment(const vx_ring_array<vx_owned_ptr<c_vehicle_compartment>>& compartments,
                          std::uint32_t index)
{
    if (index < compartments.size())
    {
        // The fields the walks read, from the bounds to the fill (up to three cache lines).
        const c_vehicle_compartment* record = compartments.at(index).get();
        __builtin_prefetch(record);
        __builtin_prefetch(&record->contents);
        __builtin_prefetch(&record->fill);
    }
}

compartment_level_snapshot level_snapshot_of(const c_vehicle_compartment& compartment)
{
    return {compartment.bottom_height, compartment.top_height, compartment.fill, compartment.volume,
            compartment.contents};
}

// Heights of every compartment in the world; one holding water adds the weight of its water at
// its centroid to the force list. Each compartment's level goes to `levels` as it stands now
// (the flow changes only the sides of passing openings, `flow_sides`, sorted: their indices go to
// `flow_side_indices`).
void weigh_compartments(c_vehicle_compartment_set& set, std::vector<compartment_level_snapshot>& levels,
                        const std::vector<const c_vehicle_compartment*>& flow_sides,
                        std::vector<std::uint32_t>& flow_side_indices)
{
    const float divisor = hull_buoyancy_divisor(set.mass);
    const vx_vec3d centre_of_mass = set.physics_transform.translation();
    const box_height_range height_range(set.world_transform);
    for (std::uint32_t i = 0; i < set.compartments.size(); ++i)
    {
        prefetch_compartment(set.compartments, i + compartment_prefetch_ahead);
        c_vehicle_compartment& compartment = *set.compartments.at(i);
        const vx_aabbd cells(
            vx_vec3d(compartment.bounds_min.x, compartment.bounds_min.y, compartment.bounds_min.z) * 0.25,
            vx_vec3d(compartment.bounds_max.x, compartment.bounds_max.y, compartment.bounds_max.z) * 0.25);
        double low = 0.0;
        double high = 0.0;
        height_range(cells, low, high);
        compartment.bottom_height = static_cast<float>(low);
        compartment.top_height = static_cast<float>(high);
        if (!flow_sides.empty() && std::binary_search(flow_sides.begin(), flow_sides.end(), &compartment))
            flow_side_indices.push_back(i);
        if (!holds_water(compartment))
        {
            compartment.fill = 0.0f;
            levels.push_back(level_snapshot_of(compartment));
            continue;
        }
        if (compartment.fill > 0.0f)
        {
            const vx_vec3d at = set.world_transform.transform_point(
                vx_vec3d(compartment.centroid.x, compartment.centroid.y, compartment.centroid.z));
            const double weight = -static_cast<double>(set.gravity) * 1000.0 * compartment.fill *
                                  (compartment.volume * 0.01 / divisor) * 2.0;
            set.force_list.push_back({at - centre_of_mass, vx_vec3d(0.0, weight, 0.0)});
        }
        levels.push_back(level_snapshot_of(compartment));
    }
}

// Compartment to compartment through an opening, from the higher level down.
void opening_flow_between(const prepared_opening& opening, c_vehicle_compartment& a_side,
                          c_vehicle_compartment& b_side)
{
    if (!holds_water(a_side) || !holds_water(b_side))
    {
        return;
    }
    const float u = opening.rate;
    const float b = opening.bottom;
    const float t = opening.top;
    const float level_a = level_of(a_side);
    const float level_b = level_of(b_side);
    c_vehicle_compartment* source = nullptr;
    c_vehicle_compartment* destination = nullptr;
    if (level_a > b && level_a > level_b)
    {
        source = &a_side;
        destination = &b_side;
    }
    else if (level_b > b && level_b > level_a)
    {
        source = &b_side;
        destination = &a_side;
    }
    else
    {
        return;
    }
    const float source_level = level_of(*source);
    const float destination_level = level_of(*destination);
    const float drop = source_level - destination_level;
    const float k = clamp01((source_level - b) / (t - b));
    const float m = std::min(
        {k * u, 0.5f * drop / (destination->top_height - destination->bottom_height) * destination->volume,
         0.5f * drop / (source->top_height - source->bottom_height) * source->volume,
         source->contents.vol_total, destination->volume - destination->contents.vol_total});
    if (m > 0.0f && std::isfinite(m))
    {
        move_between(*source, *destination, m);
    }
}

// The sea, above the compartment's level, flows in through the opening with oil from the oil map;
// the water's temperature blends toward the opening's.
void opening_flow_in(c_vehicle_compartment_set& set, const prepared_opening& opening,
                     c_vehicle_compartment& compartment, float sea, float k, vehicle_oil_map* oil_map)
{
    c_fluid_contents& contents = compartment.contents;
    const float span = compartment.top_height - compartment.bottom_height;
    const float level = level_of(compartment);
    const float m =
        std::min(k * opening.rate, 0.5f * std::min((sea - level) / span * compartment.volume,
                                                   (1.0f - compartment.fill) * compartment.volume));
    if (!(m > 0.0f) || !std::isfinite(m))
    {
        return;
    }
    contents.vol_total += m;
    contents.volumes.at(sea_water_index) += m;
    if (oil_map != nullptr)
    {
        const float oil = oil_map->get_at(opening.centre);
        // Never more oil than water, never a negative amount.
        const float o = std::isfinite(oil) ? std::clamp(oil * m / 20.0f, 0.0f, m) : 0.0f;
        if (o != 0.0f)
        {
            contents.vol_total += o;
            contents.volumes.at(oil_index) += o;
            oil_map->add_at(opening.centre, -o, static_cast<std::int32_t>(set.vehicle_id));
        }
    }
    c_math_blend_value<float>& blend = compartment.temperature_blend;
    if (opening.temperature_due)
    {
        blend.set_target(opening.temperature);
    }
    blend.update();
    contents.temp += (blend.get() - contents.temp) * (m / contents.vol_total);
    compartment.fill = fill_of(compartment);
}

// The compartment, above the sea, drains through the opening: its pollutants go to the oil map,
// its radiation to the contamination queue.
void opening_flow_out(c_vehicle_compartment_set& set, const prepared_opening& opening,
                      c_vehicle_compartment& compartment, float sea, vehicle_oil_map* oil_map)
{
    c_fluid_contents& contents = compartment.contents;
    const float b = opening.bottom;
    const float span = compartment.top_height - compartment.bottom_height;
    const float level = level_of(compartment);
    const float k_out = clamp01((level - b) / (opening.top - b));
    const float m =
        std::min({k_out * opening.rate, 0.5f * (level - std::max(sea, b)) / span * compartment.volume,
                  contents.vol_total});
    if (!(m > 0.0f) || !std::isfinite(m) || !(contents.vol_total > 0.0f))
    {
        return;
    }
    const float carried = pollutants(contents);
    const float before = contents.vol_total;
    contents.vol_total -= m;
    const float scale = contents.vol_total / before;
    for (float& volume : contents.volumes)
    {
        volume *= scale;
    }
    if (carried != 0.0f && oil_map != nullptr)
    {
        oil_map->add_at(opening.centre, carried - pollutants(contents),
                        static_cast<std::int32_t>(set.vehicle_id));
    }
    if (contents.rad > 1e-4f)
    {
        set.pending_contamination.push_back({opening.centre, contents.rad * contents.vol_total});
    }
    compartment.fill = fill_of(compartment);
}

// One passing opening's flow: between its two compartments, or between its one and the sea.
void flow_through_opening(c_vehicle_compartment_set& set, const prepared_opening& opening,
                          vehicle_oil_map* oil_map)
{
    if (opening.side_a != nullptr && opening.side_b != nullptr)
    {
        opening_flow_between(opening, *opening.side_a, *opening.side_b);
        return;
    }
    c_vehicle_compartment* compartment = opening.side_a != nullptr ? opening.side_a : opening.side_b;
    if (compartment == nullptr || !holds_water(*compartment))
    {
        return;
    }
    float sea = 0.0f;
    if (!set.sea_grid.height_at(opening.centre, sea))
    {
        sea = set.fallback_sea_height;
    }
    const float level = level_of(*compartment);
    const float k = clamp01((sea - opening.bottom) / (opening.top - opening.bottom));
    if (sea > level && k > 0.0f)
    {
        opening_flow_in(set, opening, *compartment, sea, k, oil_map);
    }
    else if (sea <= level)
    {
        opening_flow_out(set, opening, *compartment, sea, oil_map);
    }
}

} // namespace

void c_vehicle_compartment_set::simulate_flow(vehicle_oil_map* oil_map)
{
    build_sea_grid();
    // The levels for the snapshot are taken in the same walk as the heights; the flow then
    // changes only the sides of the openings that pass, taken again after it.
    flow_sides.clear();
    for (std::uint32_t i = 0; i < prepared_openings.size(); ++i)
    {
        const prepared_opening& opening = prepared_openings.at(i);
        if (opening.passes && opening.rate > 0.0f)
        {
            for (const c_vehicle_compartment* side : {opening.side_a, opening.side_b})
                if (side != nullptr)
                    flow_sides.push_back(side);
        }
    }
    std::sort(flow_sides.begin(), flow_sides.end());
    flow_sides.erase(std::unique(flow_sides.begin(), flow_sides.end()), flow_sides.end());
    flow_side_indices.clear();
    water_list_empty(flow_levels);
    flow_levels.reserve(compartments.size());
    weigh_compartments(*this, flow_levels, flow_sides, flow_side_indices);
    for (std::uint32_t i = 0; i < prepared_openings.size(); ++i)
    {
        const prepared_opening& opening = prepared_openings.at(i);
        if (opening.passes && opening.rate > 0.0f)
        {
            flow_through_opening(*this, opening, oil_map);
        }
    }
    for (const std::uint32_t index : flow_side_indices)
        flow_levels[index] = level_snapshot_of(*compartments.at(index));
    flow_levels_ready = true;
    tick_transform = world_transform;
    tick_inverse_transform = world_transform.inverse();
}

void c_vehicle_compartment_set::upload_meshes(
    c_resource_manager_deferred& resources,
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& body_openings)
{
    assert_idle();
    if (!with_meshes)
    {
        return;
    }
    const auto renew = [&resources](face_mesh_rows& rows)
    {
        for (vx_owned_ptr<face_mesh_row>& row : rows)
        {
            // Empties the handle; nothing for an empty one.
            resources.queue_destroy_object(row->geometry);
        }
        for (vx_owned_ptr<face_mesh_row>& row : rows)
        {
            row->upload(resources);
        }
    };
    renew(outer_mesh);
    for (vx_owned_ptr<c_vehicle_compartment>& compartment : compartments)
    {
        renew(compartment->mesh);
    }
    for (vx_owned_ptr<c_vehicle_opening_rect>& rect : body_openings)
    {
        renew(rect->mesh_rows);
    }
}

// ---- update thread: snapshot and query ---------------------------------------------------

namespace
{

// The body's pose of the tick and the surface tree's bounding sphere.
void set_snapshot_pose(compartment_water_snapshot& snapshot, const vx_mat4d& transform,
                       const vx_mat4d& inverse, const auto& root)
{
    snapshot.tick_transform = transform;
    snapshot.tick_inverse_transform = inverse;
    snapshot.root_centre = root.centre;
    snapshot.root_radius = root.count > 0 ? root.extent : 0.0f;
}

} // namespace

void c_vehicle_compartment_set::take_water_snapshot()
{
    assert_idle();
    set_snapshot_pose(water_snapshot, tick_transform, tick_inverse_transform, surface_tree.root());
    water_list_empty(water_snapshot.compartments);
    for (const vx_owned_ptr<c_vehicle_compartment>& compartment : compartments)
    {
        water_snapshot.compartments.push_back(level_snapshot_of(*compartment));
    }
    levels_prepared = false;
    changed_after_task.clear();
}

void c_vehicle_compartment_set::take_water_snapshot_after_task()
{
    assert_idle();
    if (!levels_prepared || prepared_levels.size() != compartments.size())
    {
        take_water_snapshot();
        return;
    }
    set_snapshot_pose(water_snapshot, tick_transform, tick_inverse_transform, surface_tree.root());
    // The last snapshot's storage becomes the next task's.
    water_snapshot.compartments.swap(prepared_levels);
    for (const std::uint32_t index : changed_after_task)
    {
        water_snapshot.compartments[index] = level_snapshot_of(*compartments.at(index));
    }
    levels_prepared = false;
    changed_after_task.clear();
}

void c_vehicle_compartment_set::prepare_snapshot_levels()
{
    if (flow_levels_ready && flow_levels.size() == compartments.size())
    {
        // Nothing has changed the compartments since the flow took their levels.
        prepared_levels.swap(flow_levels);
        flow_levels_ready = false;
        levels_prepared = true;
        return;
    }
    flow_levels_ready = false;
    water_list_empty(prepared_levels);
    prepared_levels.reserve(compartments.size());
    for (std::uint32_t i = 0; i < compartments.size(); ++i)
    {
        prefetch_compartment(compartments, i + compartment_prefetch_ahead);
        prepared_levels.push_back(level_snapshot_of(*compartments.at(i)));
    }
    levels_prepared = true;
}

void c_vehicle_compartment_set::flush_contamination(vehicle_water_layers* layers)
{
    assert_idle();
    if (layers != nullptr)
    {
        for (const contamination_point& point : pending_contamination)
        {
            layers->add_contamination(point.position, point.amount);
        }
    }
    water_list_empty(pending_contamination);
}

water_level_result c_vehicle_compartment_set::query_water_level(const vx_vec3d& point) const
{
    const compartment_water_snapshot& snapshot = water_snapshot;
    water_level_result result;
    // 1. Beyond twice the hull's radius.
    const vx_vec3d centre = snapshot.tick_transform.transform_point(snapshot.root_centre);
    const double reach = 2.0 * static_cast<double>(snapshot.root_radius);
    if (!((centre - point).length() <= reach))
    {
        return result;
    }
    // 2. The cell, inside the set's bounds.
    const vx_vec3d local = snapshot.tick_inverse_transform.transform_point(point);
    const vx_vec3d scaled(std::floor(local.x * 4.0 + 0.5), std::floor(local.y * 4.0 + 0.5),
                          std::floor(local.z * 4.0 + 0.5));
    const auto inside = [](double v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; };
    if (!inside(scaled.x, bounds_min.x, bounds_max.x) || !inside(scaled.y, bounds_min.y, bounds_max.y) ||
        !inside(scaled.z, bounds_min.z, bounds_max.z))
    {
        return result;
    }
    const vx_vec3i cell(static_cast<std::int32_t>(scaled.x), static_cast<std::int32_t>(scaled.y),
                        static_cast<std::int32_t>(scaled.z));
    // 3. Its compartment.
    const std::int32_t* stored = voxel_compartment_map.find(cell);
    if (stored == nullptr)
    {
        return result;
    }
    const auto index = static_cast<std::uint32_t>(*stored);
    if (index >= snapshot.compartments.size())
    {
        return result;
    }
    // 4. Its level, or far below its bottom while it is all but dry.
    const compartment_level_snapshot& held = snapshot.compartments.at(index);
    result.found = true;
    result.compartment_index = index;
    result.level = held.fill < 0.001f
                       ? held.bottom_height - 10.0f
                       : held.bottom_height + (held.top_height - held.bottom_height) * held.fill;
    return result;
}
