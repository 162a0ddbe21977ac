// Script operations on object records: characters, animals, creatures, equipment and fires, items and seats.
// Until its domain is built, an operation does nothing and gives its not-found value.

#include "scripting/operations/c_script_operators.h"

#include "world/scene/c_scene.h"

c_object_record* c_script_operators::spawn_object(const vx_mat4d& /*transform*/, std::int32_t /*kind*/)
{
    return nullptr;
}

void c_script_operators::despawn_object(std::uint32_t /*object_id*/, bool /*is_instant*/) {}

c_object_record* c_script_operators::spawn_character(const vx_mat4d& /*transform*/, std::int32_t /*outfit*/)
{
    return nullptr;
}

c_object_record* c_script_operators::spawn_animal(const vx_mat4d& /*transform*/, std::int32_t /*kind*/,
                                                  float /*size*/)
{
    return nullptr;
}

c_object_record* c_script_operators::spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size)
{
    // The creator refuses a kind outside the table and a size that is not a number.
    if (world == nullptr || !transform_is_finite(transform))
        return nullptr;
    return world->objects.create_creature_record(transform, kind, size);
}

c_object_record* c_script_operators::spawn_equipment(const vx_mat4d& /*transform*/,
                                                     std::int32_t /*item_type*/,
                                                     std::int32_t /*integer_value*/, float /*float_value*/)
{
    return nullptr;
}

c_object_record* c_script_operators::find_object(std::uint32_t /*object_id*/)
{
    return nullptr;
}

bool c_script_operators::set_character_item(std::uint32_t /*object_id*/, std::uint32_t /*slot*/,
                                            std::uint32_t /*item_type*/, bool /*is_active*/,
                                            vx_network_api* /*peers*/, std::int32_t /*integer_value*/,
                                            float /*float_value*/)
{
    return false;
}

c_inventory_slot* c_script_operators::get_character_item(std::uint32_t /*object_id*/, std::uint32_t /*slot*/)
{
    return nullptr;
}

bool c_script_operators::set_creature_move_target(std::uint32_t /*object_id*/, const vx_vec3d& /*position*/)
{
    return false;
}

c_object_record* c_script_operators::spawn_fire(const vx_mat4d& /*transform*/, float /*size*/,
                                                float /*magnitude*/, bool /*is_lit*/, bool /*is_explosive*/,
                                                std::uint32_t /*parent_vehicle_id*/, float /*random_factor*/,
                                                float /*explosion_magnitude*/)
{
    return nullptr;
}

void c_script_operators::set_fire_data(std::uint32_t /*object_id*/, bool /*is_lit*/, bool /*is_explosive*/,
                                       vx_network_api* /*peers*/)
{
}

bool c_script_operators::get_fire_data(std::uint32_t /*object_id*/, bool& out_is_lit)
{
    out_is_lit = false;
    return false;
}

bool c_script_operators::get_character_vehicle(std::uint32_t /*object_id*/, std::uint32_t& out_vehicle_id)
{
    out_vehicle_id = 0;
    return false;
}

vx_string c_script_operators::set_seated_at_voxel(vx_string& out_message, script_request_queue& /*requests*/,
                                                  std::uint32_t /*object_id*/, std::uint32_t /*vehicle_id*/,
                                                  const vx_vec3i& /*voxel*/)
{
    out_message = vx_string("object or vehicle is null");
    return out_message;
}

vx_string c_script_operators::set_seated_by_name(vx_string& out_message, script_request_queue& /*requests*/,
                                                 std::uint32_t /*object_id*/, std::uint32_t /*vehicle_id*/,
                                                 const vx_string& /*seat_name*/)
{
    out_message = vx_string("object or vehicle is null");
    return out_message;
}

void c_script_operators::set_object_transform(vx_network_api* /*peers*/, std::uint32_t /*object_id*/,
                                              const vx_vec3d& /*position*/, bool /*teleport*/)
{
}

bool c_script_operators::object_exists(std::uint32_t /*object_id*/)
{
    return false;
}
