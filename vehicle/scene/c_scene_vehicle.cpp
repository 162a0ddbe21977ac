/*
 * Saves and restores a vehicle's transforms and answers geometric queries about it: bounds, water
 * level at a point, and where the vehicle or a body stands. Bounds are built by turning each
 * body's inclusive voxel box into a centre and half extents in metres and merging the boxes. Most
 * queries prefer the body's physics object and fall back to the stored vehicle transform when
 * there is none. The water queries read the body's compartment data instead, and an out-of-range
 * body index gives false or the vehicle transform rather than an error.
 */
#include "vehicle/scene/c_scene_vehicle.h"
#include "engine/core/math/vx_mat.h"

#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <cmath>

namespace
{

// A voxel is 0.25 m.
constexpr double voxel_size = 0.25;

// The body's voxel bounds centre in vehicle space, in metres.
vx_vec3d local_centre(const c_scene_vehicle_body& body)
{
    // Voxel indices name cell centres, so voxel 0 is centred on the origin: indices 0 to 3 give
    // 1.5 * 0.25 = 0.375 m.
    return {(body.voxel_min.x + body.voxel_max.x) * 0.5 * voxel_size,
            (body.voxel_min.y + body.voxel_max.y) * 0.5 * voxel_size,
            (body.voxel_min.z + body.voxel_max.z) * 0.5 * voxel_size};
}

// Both corner voxels belong to the box, hence the + 1: indices 0 to 3 span four cells, 1 m, so the
// half extent is 0.5 m. Around the centre 0.375 that covers -0.125 to 0.875.
vx_vec3 half_extents(const c_scene_vehicle_body& body)
{
    return {static_cast<float>((body.voxel_max.x - body.voxel_min.x + 1) * voxel_size * 0.5),
            static_cast<float>((body.voxel_max.y - body.voxel_min.y + 1) * voxel_size * 0.5),
            static_cast<float>((body.voxel_max.z - body.voxel_min.z + 1) * voxel_size * 0.5)};
}

// Grows `bounds` by the box of half extents `half` around `centre`; the first box sets it.
void add_box(vx_aabbd& bounds, bool& any, const vx_vec3d& centre, const vx_vec3& half)
{
    const vx_vec3d low(centre.x - half.x, centre.y - half.y, centre.z - half.z);
    const vx_vec3d high(centre.x + half.x, centre.y + half.y, centre.z + half.z);
    // The caller's `bounds` may hold anything before the first box, so it is overwritten here; the
    // min and max below then change nothing for that box.
    if (!any)
        bounds = {low, high};
    bounds.min = {std::min(bounds.min.x, low.x), std::min(bounds.min.y, low.y),
                  std::min(bounds.min.z, low.z)};
    bounds.max = {std::max(bounds.max.x, high.x), std::max(bounds.max.y, high.y),
                  std::max(bounds.max.z, high.z)};
    any = true;
}

// A read transform that is not finite or not invertible is not taken: the last good one stays.
void serialise_kept_transform(vx_archive& archive, vx_xml_node* node, vx_mat4d& value)
{
    // Starts from the present value because the same call also writes: when writing, this copy is
    // what goes out, without the usability check.
    vx_mat4d read = value;
    archive.serialise_mat4d(node, "transform", read, vx_mat4d());
    if (archive.is_writing() || transform_is_usable(read))
        value = read;
}

} // namespace

c_scene_vehicle::c_scene_vehicle(const vx_mat4d& transform_)
{
    transform = transform_;
}

// The physics objects belong to the physics scene; a vehicle destroyed while attached (the scene
// going without a release) leaves them to it.
c_scene_vehicle::~c_scene_vehicle()
{
    if (m_attached)
    {
        for (vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        {
            // Cleared here because the bodies are destroyed only after this destructor's body has
            // run, and by then they must no longer point at objects they do not own.
            body->physics_object = nullptr;
        }
    }
}

void c_scene_vehicle::serialise_state(vx_archive& archive, vx_xml_node* node, std::uint32_t flags)
{
    if ((flags & vehicle_state_transform) != 0)
        serialise_kept_transform(archive, node, transform);
    vx_xml_node* list = archive.child_node(node, "bodies");
    vx_xml_node* body_node = nullptr;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        // XML bodies are matched by position, not by id. Other archives look up no element, so
        // their transforms pair with the bodies by order alone.
        if (archive.is_xml())
        {
            if (archive.is_writing())
                body_node = archive.child_node(list, "body");
            else
                body_node = body_node == nullptr ? vx_xml_document::first_child(list, "body")
                                                 : vx_xml_document::next_sibling(body_node, "body");
            // Fewer elements than bodies: the remaining bodies keep their transforms. Going on
            // with a null node would start again at the first element.
            if (body_node == nullptr && !archive.is_writing())
                break;
        }
        serialise_kept_transform(archive, body_node, body->motion.transform);
    }
}

bool c_scene_vehicle::compute_world_bounds(vx_aabbd& bounds) const
{
    bool any = false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        // A body without voxels must be skipped, since even a box with equal corners would add a
        // 0.25 m cube.
        if (body->voxel_count == 0)
            continue;
        const vx_mat4d world =
            body->physics_object != nullptr ? body->physics_object->get_transform() : transform;
        const vx_vec3d centre = body->physics_object != nullptr ? world.translation()
                                                                : world.transform_point(local_centre(*body));
        add_box(bounds, any, centre, half_extents(*body));
    }
    return any;
}

bool c_scene_vehicle::compute_local_bounds(vx_aabbd& bounds) const
{
    bool any = false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->voxel_count == 0)
            continue;
        add_box(bounds, any, local_centre(*body), half_extents(*body));
    }
    return any;
}

bool c_scene_vehicle::query_water_level(std::uint32_t body_index, const vx_vec3d& point,
                                        const void*& compartment, float& level) const
{
    if (body_index >= bodies.size())
        return false;
    const c_scene_vehicle_body& body = *bodies.at(body_index);
    const water_level_result found = body.query_water_level(point);
    // The list itself changes only in a rebuild, never while the body's task is in flight.
    if (!found.found || found.compartment_index >= body.compartments.compartments.size())
        return false;
    // Outputs are written only once every check has passed, so a false result leaves the caller's
    // values alone. The pointer is borrowed; the body keeps the compartment.
    compartment = body.compartments.compartments.at(found.compartment_index).get();
    level = found.level;
    return true;
}

bool c_scene_vehicle::carrier_reach(std::uint32_t body_index, vx_vec3d& centre, double& reach) const
{
    if (body_index >= bodies.size())
        return false;
    const c_scene_vehicle_body& body = *bodies.at(body_index);
    const compartment_water_snapshot& snapshot = body.compartments.water_snapshot;
    if (body.compartments.compartments.empty() || snapshot.compartments.empty())
        return false;
    // Uses the transform stored in the snapshot, not the object's current one, so the centre
    // matches the moment the water data describes.
    centre = snapshot.tick_transform.transform_point(snapshot.root_centre);
    // Twice the root radius, so a radius of 3 gives a reach of 6.
    reach = 2.0 * static_cast<double>(snapshot.root_radius);
    return true;
}

vx_mat4d c_scene_vehicle::body_world_transform(std::uint32_t body_index) const
{
    if (body_index >= bodies.size() || bodies.at(body_index)->physics_object == nullptr)
        return transform;
    return bodies.at(body_index)->physics_object->get_transform();
}

vx_mat4d c_scene_vehicle::vehicle_transform_of_body(std::uint32_t body_index) const
{
    if (body_index >= bodies.size() || bodies.at(body_index)->physics_object == nullptr)
        return transform;
    const c_scene_vehicle_body& body = *bodies.at(body_index);
    // The object sits at the centre of mass of the body, which sits at its local transform.
    vx_mat4d from_centre;
    from_centre.set_translation(
        vx_vec3d(-body.centre_of_mass.x, -body.centre_of_mass.y, -body.centre_of_mass.z));
    // Undoes object = vehicle * local * centre of mass, so the order of the factors matters.
    // Without rotation, an object at x = 10 with a centre of mass at 1 and a local offset of 2
    // puts the vehicle at 10 - 1 - 2 = 7.
    const vx_mat4d found = body.physics_object->get_transform() * from_centre *
                           vx_mat4d_from_mat4(body.local_transform).inverse();
    // A singular local transform keeps the vehicle where it was.
    for (const double v : found.m)
    {
        // One bad element rejects the whole matrix, which also covers an object transform that is
        // itself not finite.
        if (!std::isfinite(v))
            return transform;
    }
    return found;
}
