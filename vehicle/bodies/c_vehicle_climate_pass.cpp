/*
 * Draws the temperature of a body's compartments towards that of the world and converts fluids by
 * temperature, first in the compartments, then in the water components of two types. The work is
 * one resumable pass: each compartment or component visited costs a unit of the tick budget, and
 * two cursors keep the place between calls. The count of finished passes serves as the clock that
 * staggers the world samples.
 */
#include "vehicle/bodies/c_vehicle_climate_pass.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_vehicle_compartment.h"

#include <algorithm>
#include <cmath>

void vehicle_compartment_climate_step(c_vehicle_compartment& compartment, std::uint32_t index,
                                      std::uint32_t clock, vehicle_world_layers* layers,
                                      const vx_mat4d& body_world, const vx_vec3& centre_of_mass)
{
    // A compartment samples once in 16 passes: at clock 3, indices 13, 29 and 45 do.
    if (layers != nullptr && (index + clock) % 16 == 0)
    {
        // The centroid is in body coordinates but the transform sits at the centre of mass, hence
        // the subtraction.
        const vx_vec3d sample = body_world.transform_point(vx_vec3d_from_vec3(compartment.centroid) -
                                                           vx_vec3d_from_vec3(centre_of_mass));
        const float temperature = layers->temperature_at(sample);
        // A non-finite sample keeps the old target; once blended in, it would stay in the
        // contents' temperature.
        if (std::isfinite(temperature))
            compartment.temperature_blend.set_target(temperature);
    }
    compartment.temperature_blend.update();
    // A gap of 20 degrees closes by 0.0002 in one pass.
    compartment.contents.temp += (compartment.temperature_blend.get() - compartment.contents.temp) * 0.00001f;
    fluid_contents_convert_by_temperature(compartment.contents);
}

bool vehicle_climate_converts(c_scene_vehicle_component_dynamic_base& component)
{
    c_scene_vehicle_component_water* water = component.as_water();
    return water != nullptr && water->definition != nullptr &&
           (water->definition->water_component_type == 8 || water->definition->water_component_type == 20);
}

void c_vehicle_climate_pass::find_converting(const c_scene_vehicle_body& body)
{
    const vx_ring_array<c_scene_vehicle_component_dynamic_base*>& components = body.dynamic_components;
    // The cached values are indices into the component list, so a change that keeps the count must
    // change the revision.
    if (m_converting_revision == body.dynamic_revision && m_converting_count == components.size())
        return;
    m_converting.clear();
    for (std::uint32_t i = 0; i < components.size(); ++i)
    {
        c_scene_vehicle_component_dynamic_base* component = components.at(i);
        if (component != nullptr && vehicle_climate_converts(*component))
            m_converting.push_back(i);
    }
    m_converting_revision = body.dynamic_revision;
    m_converting_count = components.size();
}

void c_vehicle_climate_pass::restart()
{
    m_next_compartment = 0;
    m_next_component = 0;
}

bool c_vehicle_climate_pass::step(c_scene_vehicle_body& body, vehicle_world_layers* layers,
                                  vehicle_tick_budget& budget)
{
    vx_ring_array<vx_owned_ptr<c_vehicle_compartment>>& compartments = body.compartments.compartments;
    vx_ring_array<c_scene_vehicle_component_dynamic_base*>& components = body.dynamic_components;
    // The body was rebuilt since the pass began: it begins again.
    if (m_next_compartment > compartments.size() || m_next_component > components.size())
        restart();
    vx_mat4d body_world;
    if (body.physics_object != nullptr)
        body_world = body.physics_object->get_transform();
    // Changes only when a pass ends, so a pass spread over several calls samples one consistent
    // set of compartments.
    const auto clock = static_cast<std::uint32_t>(m_passes);
    while (m_next_compartment < compartments.size())
    {
        if (!budget.has_left())
            return false;
        vehicle_compartment_climate_step(*compartments.at(m_next_compartment), m_next_compartment, clock,
                                         layers, body_world, body.centre_of_mass);
        ++m_next_compartment;
        budget.spend(1);
    }
    // Water components are dynamic ones: the body's blocks are not walked. Each component visited
    // costs a unit, converting or not; only the converting ones are looked at.
    const std::uint32_t count = components.size();
    if (m_next_component < count)
    {
        if (!budget.has_left())
            return false;
        find_converting(body);
        // With 10 components, the cursor at 4 and 3 units left, this call covers 4 to 6. Capping
        // the budget at the count first keeps a huge budget from overflowing the sum.
        const std::uint32_t end = std::min(count, m_next_component + std::min(budget.left(), count));
        // The binary search relies on find_converting listing indices in ascending order.
        for (auto at = std::lower_bound(m_converting.begin(), m_converting.end(), m_next_component);
             at != m_converting.end() && *at < end; ++at)
            fluid_contents_convert_by_temperature(components.at(*at)->as_water()->contained_volume);
        budget.spend(end - m_next_component);
        m_next_component = end;
        if (end < count)
            return false;
    }
    restart();
    ++m_passes;
    return true;
}
