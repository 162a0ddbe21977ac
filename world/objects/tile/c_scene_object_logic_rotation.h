#pragma once
// c_scene_object_logic_rotation: a rotation logic node of a tile ("rotation_logic_nodes").

#include "engine/core/math/vx_mat_types.h"
#include "world/objects/tile/c_scene_object_keyed.h"

#include <cmath>

class c_scene_object_logic_rotation final : public c_scene_object_keyed<c_scene_object_logic_rotation>
{
public:
    c_scene_object_logic_rotation* as_logic_rotation() override { return this; }

    static std::span<const tile_key<c_scene_object_logic_rotation>> tile_keys();

    vx_string target;
    vx_vec3 delta_rotation;
    bool is_on = false;
    bool is_use_wind_speed = false;

    // Not in the file: the angles turned so far (radians about x, y, z), the horizontal wind speed
    // / 60 written by the tile before each update, the object it turns and that object's own
    // rotation when linked.
    vx_vec3 angles;
    float wind_factor = 0.0f;
    c_scene_object* target_object = nullptr;
    vx_mat3 base_rotation;

    void trigger() override { is_on = !is_on; }
    void set_logic_state(std::uint8_t on) override { is_on = on != 0; }

    // Without a target nothing happens, not even the base step. Otherwise the base step, then
    // (while on) the angles advance by the step and the target takes the turned rotation.
    void update(vx_physics_scene& physics) override;

    // State record: angles (12 bytes), delta rotation (12 bytes), is_on, is_use_wind_speed.
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override
    {
        stream.serialise_value(angles);
        stream.serialise_value(delta_rotation);
        stream.serialise_bool(is_on);
        stream.serialise_bool(is_use_wind_speed);
    }
};
