/*
 * Evens out body masses within groups of joined bodies, then derives the vehicle's centre of mass.
 * Each group is gathered by walking from body to body through multibody partners, collecting
 * pointers to the masses of separately simulated parts on the way. Body masses are then summed
 * afresh from their components, light members are raised to a floor, and one factor scales the
 * whole group back to its former sum. Part masses are rewritten in place through the collected
 * pointers, so the components must outlive the groups. Asking for the centre of mass runs the
 * balancing first and therefore changes the vehicle.
 */
#include "vehicle/file/vehicle_mass_group.h"
#include "engine/core/math/vx_mat.h"

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/file/c_vehicle_record.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{

float usable(float mass)
{
    // The comparison alone would turn away NaN but let infinity through, and one infinite mass
    // would make the floors of its whole group infinite.
    return std::isfinite(mass) && mass > 0.0f ? mass : 0.0f;
}

// The other part of a multibody pair that is not a winch, or null.
c_scene_vehicle_component_base* multibody_partner(c_scene_vehicle_component_dynamic_base& component)
{
    c_scene_vehicle_component_multibody* multibody = component.as_multibody();
    if (multibody == nullptr || multibody->as_winch() != nullptr)
    {
        return nullptr;
    }
    // Taking whichever end is set lets the link be followed from either half of a pair.
    c_scene_vehicle_component_base* partner =
        multibody->secondary_part != nullptr ? multibody->secondary_part : multibody->primary_part;
    // The partner is tested too, so a winch at either end keeps the two bodies in separate groups.
    return partner != nullptr && partner->as_winch() == nullptr ? partner : nullptr;
}

// New mass max(k x floor, k x old); its ratio old / new x 10 (10 for a new mass of 0).
void scale(float& mass, float& ratio, float floor, float k)
{
    const float old = mass;
    mass = std::max(k * floor, k * old);
    ratio = mass > 0.0f ? old / mass * 10.0f : 10.0f;
}

} // namespace

void vehicle_mass_group::collect(c_scene_vehicle_body& body, vx_ring_array<c_scene_vehicle_body*>& next)
{
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (component->has_sub_body())
        {
            float* mass = component->get_sub_body_mass();
            float* ratio = component->get_sub_body_gravity();
            if (mass != nullptr && ratio != nullptr)
            {
                *mass = usable(*mass);
                parts.push_back({mass, ratio});
            }
        }
        c_scene_vehicle_component_base* partner = multibody_partner(*component);
        std::uint32_t index = 0;
        // Only success matters here; the index found is not used. The same body may be appended
        // several times, and add_body drops the repeats.
        if (partner != nullptr && partner->body != nullptr && vehicle->find_body_index(partner->body, index))
        {
            next.push_back(partner->body);
        }
    }
}

void vehicle_mass_group::add_body(c_scene_vehicle_body& body)
{
    if (!m_members.insert(&body).second)
    {
        return;
    }
    bodies.push_back(&body);
    // Frames of (partner bodies found in a body, next one to visit): the order of a recursion.
    struct frame
    {
        vx_ring_array<c_scene_vehicle_body*> partners;
        std::uint32_t next = 0;
    };
    std::vector<frame> stack;
    stack.emplace_back();
    collect(body, stack.back().partners);
    while (!stack.empty())
    {
        // This reference dies when a push below reallocates the stack, so the child frame is
        // filled as a local and top is not touched after the push.
        frame& top = stack.back();
        if (top.next >= top.partners.size())
        {
            stack.pop_back();
            continue;
        }
        // The position advances before descending, so the walk resumes at the following partner.
        // If A joins B and C, and B joins D, the order is A, B, D, C.
        c_scene_vehicle_body* partner = top.partners.at(top.next++);
        if (!m_members.insert(partner).second)
        {
            continue;
        }
        bodies.push_back(partner);
        frame child;
        collect(*partner, child.partners);
        stack.push_back(std::move(child));
    }
}

void balance_body_masses(c_vehicle_record& vehicle)
{
    vehicle.heaviest_body_mass = 0.0f;
    vehicle.heaviest_body_index = 0;
    vehicle.total_mass = 0.0f;

    std::vector<vehicle_mass_group> groups;
    std::unordered_set<const c_scene_vehicle_body*> grouped;
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        c_scene_vehicle_body& body = *vehicle.bodies.at(i);
        if (!grouped.contains(&body))
        {
            vehicle_mass_group& group = groups.emplace_back(vehicle);
            group.add_body(body);
            for (c_scene_vehicle_body* member : group.bodies)
            {
                grouped.insert(member);
            }
        }
        if (body.mass > vehicle.heaviest_body_mass)
        {
            vehicle.heaviest_body_mass = body.mass;
            vehicle.heaviest_body_index = i;
        }
    }

    const c_scene_vehicle_body* first = vehicle.bodies.empty() ? nullptr : vehicle.bodies.at(0).get();
    for (vehicle_mass_group& group : groups)
    {
        float greatest = 0.0f;
        float sum = 0.0f;
        for (c_scene_vehicle_body* body : group.bodies)
        {
            if (body == first)
            {
                // Must come before the mass sum below, which leaves a static body at 0.
                body->is_static = vehicle.is_static;
            }
            body->mass = 0.0f;
            if (!body->is_static)
            {
                for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
                {
                    body->mass += usable(component->get_mass());
                }
            }
            greatest = std::max(greatest, body->mass);
            sum += body->mass;
        }
        for (const vehicle_mass_group::part& part : group.parts)
        {
            greatest = std::max(greatest, *part.mass);
            sum += *part.mass;
        }
        // Both floors come from the heaviest member of either kind, so a heavy part also raises
        // light bodies.
        const float body_floor = greatest / 40.0f;
        const float part_floor = greatest / 120.0f;
        // The first body of a static vehicle has mass 0 and stays out of both the total and the
        // scaling, so it takes no share of the group's mass.
        const auto balanced = [&](const c_scene_vehicle_body* body)
        { return !(vehicle.is_static && body == first); };

        float total = 0.0f;
        for (c_scene_vehicle_body* body : group.bodies)
        {
            if (balanced(body))
            {
                total += std::max(body->mass, body_floor);
            }
        }
        for (const vehicle_mass_group::part& part : group.parts)
        {
            total += std::max(*part.mass, part_floor);
        }
        // Written as a negation so that NaN is caught too. A group without mass keeps its values,
        // avoids the division and adds nothing to total_mass.
        if (!(total > 0.0f) || !std::isfinite(total))
        {
            continue;
        }
        // Total is the sum after raising, so k brings the group back to its old mass. Bodies of
        // 400 and 2 give a floor of 10, a total of 410 and k = 402 / 410, about 0.98; they become
        // about 392.2 and 9.8, with ratios of about 10.2 and 2.04.
        const float k = sum / total;
        for (c_scene_vehicle_body* body : group.bodies)
        {
            if (balanced(body))
            {
                scale(body->mass, body->mass_ratio, body_floor, k);
                vehicle.total_mass += body->mass;
            }
        }
        for (const vehicle_mass_group::part& part : group.parts)
        {
            scale(*part.mass, *part.ratio, part_floor, k);
            vehicle.total_mass += *part.mass;
        }
    }

    const std::uint32_t count = vehicle.bodies.size();
    // Factors are written only when both group arrays match the body count; otherwise they keep
    // their values.
    if (count != 0 && vehicle.body_group_index.size() == count && vehicle.body_group_factor.size() == count)
    {
        std::unordered_map<std::uint32_t, float> group_mass;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            group_mass[vehicle.body_group_index.at(i)] += vehicle.bodies.at(i)->mass;
        }
        // A second pass is needed because a group's sum is complete only after every body has been
        // added. Separately simulated parts are not counted in it.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            vehicle.body_group_factor.at(i) = group_mass[vehicle.body_group_index.at(i)];
        }
    }
}

vx_vec3d compute_centre_of_mass(c_vehicle_record& vehicle)
{
    balance_body_masses(vehicle);
    vx_vec3 sum;
    float total = 0.0f;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        vx_vec3 centre;
        float mass = 0.0f;
        body->compute_centre_of_mass(centre, mass);
        mass = usable(mass);
        const vx_vec3 point = vx_mat4_transform_point(body->local_transform, centre);
        sum = sum + point * mass;
        total += mass;
    }
    if (total > 0.0f)
    {
        sum = sum * (1.0f / total);
    }
    return vx_mat4d_transform_point(vehicle.transform, vx_vec3d(sum.x, sum.y, sum.z));
}
