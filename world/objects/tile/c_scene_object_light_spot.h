#pragma once
// c_scene_object_light_spot: a spot light of a tile ("lights_spot"): a cone with a range and a
// half-angle, an IES profile texture, a camera looking along the cone and a 256 x 256 render
// target of its own. Its render objects are requested only when a resource manager is given
// (the dedicated server gives none).

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_camera.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_light_spot final : public c_scene_object_keyed<c_scene_object_light_spot>
{
public:
    // Side of the shadow target in pixels.
    static constexpr std::int32_t shadow_target_size = 256;

    c_scene_object_light_spot() = default;
    // Gives back what is still held, each through the manager that made it.
    ~c_scene_object_light_spot() override;

    c_scene_object_light_spot* as_light_spot() override { return this; }

    static std::span<const tile_key<c_scene_object_light_spot>> tile_keys();

    vx_vec3 color;
    float range = 0.0f;
    // Half-angle of the cone, radians.
    float fov = 0.0f;
    // Not in the file: the switched state, on at construction.
    bool is_on = true;
    // The IES profile texture's file.
    vx_string texture;
    // Not in the file: the camera along the cone, the cone's scale, and the render objects.
    vx_camera_perspective shadow_camera;
    vx_mat4 cone_scale;
    c_resource_handle ies_texture;
    c_resource_handle shadow_target;

    // The parent link; then the camera (far plane `range`, field of view 2 x `fov`), the texture
    // and the shadow target when a manager is given, and `cone_scale`. A range or fov that is not
    // a finite number leaves the camera and the scale as they were.
    void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                        c_scene_object_container& container) override;
    // Queues the destroy of both render objects on `resources` (each handle's own manager when
    // null) and empties the handles.
    void release_gpu(c_resource_manager_deferred* resources);
    // The "fov" row: degrees typed, stored in radians clamped to 0.1..pi/2 in `fov` and the
    // camera's field of view; `cone_scale` stays. A value that is not a number is ignored.
    void set_fov_degrees(float degrees);
    // The "IES Map" row: the new file, the old texture destroyed and the new one requested.
    void set_ies_texture(c_resource_manager_deferred* resources, const vx_string& file_name);

    // State record: is_on (one byte).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override { stream.serialise_bool(is_on); }
};
