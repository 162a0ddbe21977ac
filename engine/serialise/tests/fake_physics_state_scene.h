#pragma once
// A stand-in for the physics scene in tests of the body-state record: it records the order of
// the setters and applies them as the scene does at push time.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <string>
#include <vector>

struct fake_object
{
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
};

struct fake_scene
{
    std::vector<std::string> calls;

    void set_transform(fake_object* object, const vx_mat4d& t)
    {
        calls.emplace_back("transform");
        object->transform = t;
    }
    void set_linear_velocity(fake_object* object, const vx_vec3& v)
    {
        calls.emplace_back("linear");
        object->linear_velocity = v;
    }
    void set_angular_velocity(fake_object* object, const vx_vec3& v)
    {
        calls.emplace_back("angular");
        object->angular_velocity = v;
    }
};
