// Script operations on object records: characters, animals, creatures, equipment and fires, items and seats.
// Until its domain is built, an operation does nothing and gives its not-found value.

#include "scripting/operations/c_script_operators.h"

#include "engine/core/math/transform_orthonormal.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "scripting/operations/spawn_spreading.h"
#include "settings/c_application_data.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

rate_limited_log& object_spawn_log(rate_limited_log* given)
{
    if (given != nullptr)
        return *given;
    static console_log_output console;
    static rate_limited_log fallback(console);
    return fallback;
}

// A matrix a record can be placed with: finite and invertible. Scaled or skewed axes are made a
// rotation by the record's registry, with a line.
bool placeable(const vx_mat4d& transform, rate_limited_log* log)
{
    if (!transform_is_finite(transform) || !transform_is_usable(transform))
        return false;
    if (!transform_is_orthonormal(transform, 1e-3))
        (void)object_spawn_log(log).write("script_object_axes",
                                          "[WARNING] Object spawned by a script: its axes were scaled or "
                                          "skewed; it keeps only their rotation");
    return true;
}

// Creature and animal sizes a script may give; larger ones are clamped, with a line.
constexpr float object_size_max = 100.0f;

bool positive_size(float& size, rate_limited_log* log)
{
    if (!std::isfinite(size) || size <= 0.0f)
        return false;
    if (size > object_size_max)
    {
        (void)object_spawn_log(log).write(
            "script_object_size", "[WARNING] Object spawned by a script: size " + std::to_string(size) +
                                      " clamped to " + std::to_string(object_size_max));
        size = object_size_max;
    }
    return true;
}

} // namespace

bool c_script_operators::take_object_spawn()
{
    if (object_spawns_this_tick >= object_spawns_per_tick)
    {
        (void)object_spawn_log(links.log).write("script_object_spawns",
                                                "[ERROR] Object not spawned: add-on scripts spawned " +
                                                    std::to_string(object_spawns_per_tick) +
                                                    " objects in this tick already");
        return false;
    }
    ++object_spawns_this_tick;
    return true;
}

void c_script_operators::begin_script_tick()
{
    vehicle_spawns_this_tick = 0;
    object_spawns_this_tick = 0;
    spawn_census.mark_stale();
    if (world != nullptr && !spawn_caps_trimmed)
    {
        if (configuration != nullptr)
            spawn_caps = addon_spawn_caps_of(*configuration);
        static console_log_output console;
        (void)spawn_census.trim(*world, spawn_caps, console);
        spawn_caps_trimmed = true;
    }
}

bool c_script_operators::take_addon_spawn(e_addon_spawn_kind kind)
{
    if (world == nullptr || calling_addon.empty())
        return true;
    return spawn_census.take(*world, spawn_caps, calling_addon, kind, object_spawn_log(links.log));
}

void c_script_operators::mark_addon_spawn(c_object_record& record) const
{
    if (!calling_addon.empty())
        record.parent_mission_path.assign_bytes(calling_addon.data(),
                                                static_cast<std::uint32_t>(calling_addon.size()));
}

bool c_script_operators::spread_addon_spawn(vx_mat4d& transform, float size) const
{
    if (world == nullptr || spread_spawn(world->objects, transform, spawn_spread_spacing(size)))
        return true;
    const std::string name = calling_addon.empty() ? std::string("An add-on script")
                                                   : "Add-on \"" + std::string(calling_addon) + "\"";
    (void)object_spawn_log(links.log).write(
        "script_object_spread " + std::string(calling_addon),
        "[ERROR] " + name + ": no free place near the spawn point, every place within " +
            std::to_string(spawn_spread_rings) + " steps is taken: not spawned");
    return false;
}

c_object_record* c_script_operators::spawn_object(const vx_mat4d& transform, std::int32_t kind)
{
    vx_mat4d placed = transform;
    if (world == nullptr || !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::object) || !spread_addon_spawn(placed, 1.0f))
        return nullptr;
    c_object_record& record =
        world->objects.create_object_record(placed, static_cast<e_dynamic_object_type>(kind));
    mark_addon_spawn(record);
    return &record;
}

void c_script_operators::despawn_object(std::uint32_t object_id, bool is_instant)
{
    if (world == nullptr)
        return;
    c_object_record* record = world->objects.find_record(object_id);
    // A player's character is never flagged.
    if (record == nullptr || (record->is_character() && record->char_type == 0))
        return;
    if (is_instant)
        record->mark_removed();
    else
        record->mark_discard();
    spawn_census.mark_stale();
}

c_object_record* c_script_operators::spawn_character(const vx_mat4d& transform, std::int32_t outfit)
{
    vx_mat4d placed = transform;
    if (world == nullptr || !placeable(transform, links.log) || !take_object_spawn() ||
        !take_addon_spawn(e_addon_spawn_kind::character) || !spread_addon_spawn(placed, 0.5f))
        return nullptr;
    // The colour seed from the process-wide generator.
    c_object_record& record = world->objects.create_character_record(placed, {}, 1, outfit, std::rand());
    mark_addon_spawn(record);
    return &record;
}

c_object_record* c_script_operators::spawn_animal(const vx_mat4d& transform, std::int32_t kind, float size)
{
    vx_mat4d placed = transform;
    if (world == nullptr || !placeable(transform, links.log) || !positive_size(size, links.log) ||
        !take_object_spawn() || !take_addon_spawn(e_addon_spawn_kind::animal) ||
        !spread_addon_spawn(placed, size))
        return nullptr;
    c_object_record* record = world->objects.create_animal_record(placed, kind, size);
    if (record != nullptr)
        mark_addon_spawn(*record);
    return record;
}

c_object_record* c_script_operators::spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size)
{
    // The creator refuses a kind outside the table.
    vx_mat4d placed = transform;
    if (world == nullptr || !placeable(transform, links.log) || !positive_size(size, links.log) ||
        !take_object_spawn() || !take_addon_spawn(e_addon_spawn_kind::creature) ||
        !spread_addon_spawn(placed, size))
        return nullptr;
    c_object_record* record = world->objects.create_creature_record(placed, kind, size);
    if (record != nullptr)
        mark_addon_spawn(*record);
    return record;
}

c_object_record* c_script_operators::spawn_equipment(const vx_mat4d& /*transform*/,
                                                     std::int32_t /*item_type*/,
                                                     std::int32_t /*integer_value*/, float /*float_value*/)
{
    return nullptr;
}

c_object_record* c_script_operators::find_object(std::uint32_t object_id)
{
    return world != nullptr ? world->objects.find_record(object_id) : nullptr;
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

bool c_script_operators::set_creature_move_target(std::uint32_t object_id, const vx_vec3d& position)
{
    if (world == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
        return false;
    c_object_record* record = world->objects.find_record(object_id);
    c_scene_object_creature* creature =
        record != nullptr && record->live_object ? record->live_object->as_creature() : nullptr;
    if (creature == nullptr)
        return false;
    // Scripts run on the authority: the creature walks there and tells the peers with its next tick.
    creature->move_target = position;
    creature->reset_state(creature_state_go_to_target);
    return true;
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

bool c_script_operators::object_exists(std::uint32_t object_id)
{
    return find_object(object_id) != nullptr;
}
