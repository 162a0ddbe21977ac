#pragma once
// Small vehicles made in code for the load steps' tests: definitions of our own (the game's set has
// no coupling points) and components placed on bodies of one vehicle record.

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/file/c_vehicle_record.h"

#include <deque>
#include <initializer_list>
#include <memory>
#include <stdexcept>

class fixture_vehicle
{
public:
    // A definition of the component kind with voxels (default: one at the origin); kept for the
    // life of the fixture.
    c_component_definition& define(e_vehicle_component_type type,
                                   std::initializer_list<vx_vec3i> voxels = {{}}, std::uint32_t flags = 0,
                                   float mass = 1.0f)
    {
        component_definition_builder builder(static_cast<std::int32_t>(type), flags);
        builder.mass(mass).file_name(("fixture_" + std::to_string(definitions.size())).c_str());
        c_component_definition& definition = definitions.emplace_back(builder.take());
        for (const vx_vec3i& position : voxels)
        {
            c_definition_voxel voxel;
            voxel.position = position;
            voxel.flags = 1;
            definition.voxels.push_back(voxel);
        }
        return definition;
    }

    c_scene_vehicle_body& body(std::uint32_t index)
    {
        while (vehicle.bodies.size() <= index)
        {
            vehicle.add_body(static_cast<std::int32_t>(vehicle.bodies.size() + 1));
        }
        return *vehicle.bodies.at(index);
    }

    // Places a component of the definition; throws when its voxels are taken.
    template <typename T = c_scene_vehicle_component_base>
    T& place(std::uint32_t body_index, c_component_definition& definition, const vx_vec3i& position,
             const vx_mat3i& orientation = vx_mat3i())
    {
        c_scene_vehicle_body& target = body(body_index);
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definition, {position, &target}, static_cast<std::uint32_t>(target.unique_id));
        if (component == nullptr)
        {
            throw std::runtime_error("no class for the definition");
        }
        component->orientation = orientation;
        c_scene_vehicle_component_base* placed = component.get();
        if (!target.add_component(component))
        {
            throw std::runtime_error("voxels taken");
        }
        T* typed = dynamic_cast<T*>(placed);
        if (typed == nullptr)
        {
            throw std::runtime_error("another class");
        }
        return *typed;
    }

    // Declared first: the components point into them.
    std::deque<c_component_definition> definitions;
    c_vehicle_record vehicle;
};
