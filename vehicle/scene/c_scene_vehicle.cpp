#include "vehicle/scene/c_scene_vehicle.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_xml_document.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{

// A voxel is 0.25 m.
constexpr double voxel_size = 0.25;

std::string_view attribute_text(const vx_xml_node* node, const char* name)
{
    const vx_xml_attribute* attribute = vx_xml_document::first_attribute(node, name);
    return attribute != nullptr ? vx_xml_document::value_of(attribute) : std::string_view();
}

std::int32_t attribute_int(const vx_xml_node* node, const char* name)
{
    const std::string_view text = attribute_text(node, name);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

// The body's voxel bounds centre in vehicle space, in metres.
vx_vec3d local_centre(const c_scene_vehicle_body& body)
{
    return {(body.voxel_min.x + body.voxel_max.x) * 0.5 * voxel_size,
            (body.voxel_min.y + body.voxel_max.y) * 0.5 * voxel_size,
            (body.voxel_min.z + body.voxel_max.z) * 0.5 * voxel_size};
}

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
    if (!any)
        bounds = {low, high};
    bounds.min = {std::min(bounds.min.x, low.x), std::min(bounds.min.y, low.y),
                  std::min(bounds.min.z, low.z)};
    bounds.max = {std::max(bounds.max.x, high.x), std::max(bounds.max.y, high.y),
                  std::max(bounds.max.z, high.z)};
    any = true;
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
            body->physics_object = nullptr;
        }
    }
}

void c_scene_vehicle::load_from_text(std::string_view text)
{
    m_text.set_count(static_cast<std::uint32_t>(text.size()));
    if (!text.empty())
        std::memcpy(m_text.data(), text.data(), text.size());
    bodies.destroy();

    vx_xml_document document(false);
    const vx_xml_node* root =
        document.parse_text(text) ? vx_xml_document::first_child(document.root(), "vehicle") : nullptr;
    if (root == nullptr)
    {
        load_failed = true;
        return;
    }
    const std::string_view is_static_text = attribute_text(root, "is_static");
    is_static = is_static_text == "true" || is_static_text == "1";
    const vx_xml_node* list = vx_xml_document::first_child(root, "bodies");
    for (const vx_xml_node* body_node = vx_xml_document::first_child(list, "body"); body_node != nullptr;
         body_node = vx_xml_document::next_sibling(body_node, "body"))
    {
        auto body = vx_make_owned<c_scene_vehicle_body>();
        const vx_xml_node* components = vx_xml_document::first_child(body_node, "components");
        for (const vx_xml_node* component = vx_xml_document::first_child(components, "c");
             component != nullptr; component = vx_xml_document::next_sibling(component, "c"))
        {
            const vx_xml_node* voxel =
                vx_xml_document::first_child(vx_xml_document::first_child(component, "o"), "vp");
            const vx_vec3i position(attribute_int(voxel, "x"), attribute_int(voxel, "y"),
                                    attribute_int(voxel, "z"));
            if (body->voxel_count == 0)
            {
                body->voxel_min = position;
                body->voxel_max = position;
            }
            body->voxel_min = {std::min(body->voxel_min.x, position.x),
                               std::min(body->voxel_min.y, position.y),
                               std::min(body->voxel_min.z, position.z)};
            body->voxel_max = {std::max(body->voxel_max.x, position.x),
                               std::max(body->voxel_max.y, position.y),
                               std::max(body->voxel_max.z, position.z)};
            ++body->voxel_count;
        }
        body->motion.transform = transform;
        bodies.push_back(std::move(body));
    }
}

void c_scene_vehicle::serialise_state(vx_archive& archive, vx_xml_node* node, std::uint32_t flags)
{
    if ((flags & vehicle_state_transform) != 0)
        archive.serialise_mat4d(node, "transform", transform, vx_mat4d());
    vx_xml_node* list = archive.child_node(node, "bodies");
    vx_xml_node* body_node = nullptr;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (archive.is_xml())
        {
            if (archive.is_writing())
                body_node = archive.child_node(list, "body");
            else
                body_node = body_node == nullptr ? vx_xml_document::first_child(list, "body")
                                                 : vx_xml_document::next_sibling(body_node, "body");
            if (body_node == nullptr && !archive.is_writing())
                break;
        }
        archive.serialise_mat4d(body_node, "transform", body->motion.transform, vx_mat4d());
    }
}

void c_scene_vehicle::write_definition_text(vx_array<std::uint8_t>& out) const
{
    out.set_count(m_text.size());
    if (m_text.size() != 0)
        std::memcpy(out.data(), m_text.data(), m_text.size());
}

bool c_scene_vehicle::write_state_text(vx_array<std::uint8_t>& out)
{
    vx_archive archive(e_archive_mode::xml, true);
    vx_xml_node* node = archive.child_node(archive.root(), "state");
    serialise_state(archive, node, vehicle_state_transform);
    return archive.copy_output(out);
}

bool c_scene_vehicle::compute_world_bounds(vx_aabbd& bounds) const
{
    bool any = false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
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
    compartment = body.compartments.compartments.at(found.compartment_index).get();
    level = found.level;
    return true;
}

vx_mat4d c_scene_vehicle::body_world_transform(std::uint32_t body_index) const
{
    if (body_index >= bodies.size() || bodies.at(body_index)->physics_object == nullptr)
        return transform;
    return bodies.at(body_index)->physics_object->get_transform();
}
