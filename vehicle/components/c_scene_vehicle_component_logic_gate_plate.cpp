// The pressure plate of the logic block (sub-type 58): a small sphere on a slider along the block's
// local Y axis, held up by the slider's motor; weight pushes it down.

#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float plate_radius = 0.125f;
constexpr float plate_mass = 1.0f;
constexpr std::int32_t plate_group = 33;
constexpr std::int32_t plate_mask = -1;
constexpr float plate_lift = 0.25f;
constexpr float plate_lowest = -0.2f;
constexpr float plate_motor_force = 10.0f;

// A frame whose X axis is the block's local Y (the slider runs along its frame's X axis), at the
// point.
vx_mat4d plate_frame(const vx_mat3& axes, const vx_vec3& point)
{
    vx_mat4d frame;
    frame.set_rotation(axes);
    frame.set_translation(vx_vec3d_from_vec3(point));
    return frame;
}

} // namespace

void c_scene_vehicle_component_logic_gate::create_physics(vx_physics_scene& scene,
                                                          vx_physics_scene_object* body_object,
                                                          const vx_vec3& body_centre)
{
    if (sub_type() != 58 || body_object == nullptr || plate_body != nullptr)
        return;
    const bool mirrored_y = definition != nullptr && definition->get_mirror_scale().y < 0;
    // The slider's axis (its frame's X) along local Y; turned half a turn when mirrored in y.
    const vx_mat3 to_y = vx_mat3_rotation_z((mirrored_y ? -1.0f : 1.0f) * std::numbers::pi_v<float> / 2.0f);
    const vx_mat3 axes = orientation.to_mat3() * to_y;
    const vx_vec3 centre = voxel_position.to_vec3() * 0.25f - body_centre;
    const vx_vec3 up = axes * vx_vec3{1.0f, 0.0f, 0.0f};
    const vx_mat4d local = plate_frame(axes, centre + up * plate_lift);
    const vx_mat4d world = vx_mat4d::product(body_object->get_transform(), local);
    plate_body =
        scene.create_sphere(world.translation(), plate_radius, plate_mass, plate_group, plate_mask, false);
    if (plate_body == nullptr)
        return;
    plate_owner_record = {};
    if (const void* owner = body_object->user_data.load();
        owner != nullptr &&
        *static_cast<const std::int32_t*>(owner) == physics_owner_record::kind_vehicle_body)
        plate_owner_record = *static_cast<const physics_owner_record*>(owner);
    else
        plate_owner_record.kind = physics_owner_record::kind_vehicle_body;
    plate_owner_record.component = this;
    plate_body->user_data.store(&plate_owner_record);
    scene.set_transform(plate_body, world);
    plate_scene = &scene;
    plate_transform = world;
    previous_plate_transform = world;
    plate_slider = scene.create_constraint_slider(body_object, plate_body,
                                                  plate_frame(axes, centre + up * plate_lift), vx_mat4d{}, 1);
    scene.set_constraint_slider_linear_limits(plate_slider, plate_lowest, 0.0f);
    scene.set_constraint_slider_angular_limits(plate_slider, 0.0f, 0.0f);
    const float resistance =
        std::isfinite(pressure_sensor_resistance.value) ? pressure_sensor_resistance.value : 100.0f;
    scene.set_constraint_slider_power(plate_slider, true, plate_motor_force, resistance);
}

void c_scene_vehicle_component_logic_gate::release_physics(vx_physics_scene& scene)
{
    if (plate_slider != nullptr)
        scene.destroy_constraint_slider(plate_slider);
    plate_slider = nullptr;
    if (plate_body != nullptr)
        scene.destroy_sphere(plate_body);
    plate_body = nullptr;
    plate_scene = nullptr;
    plate_owner_record.component = nullptr;
}
