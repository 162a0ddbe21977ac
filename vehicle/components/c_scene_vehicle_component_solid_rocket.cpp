/*
 * Sets up a rocket part and keeps its state between ticks: ports, saved record, burn arithmetic
 * and the box probe that finds what the exhaust touches. bind_ports resolves the ports and derives
 * the fin signs from the definition; has_fins and the error text rely on those ports afterwards.
 * create_physics builds the probe for motors, step_physics_effects copies its contacts out and
 * moves it along with the body, and release_physics removes it. The fuel itself lives in the
 * shared fuel network, so is_burning combines that network's counters with this part's own latch
 * and root flag.
 */
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace
{

// A configuration factor from a file: non-finite reads 1, then 0.01..1.
float rocket_factor(const char* key, float value)
{
    return read_bounded(key, value, 1.0f, 0.01f, 1.0f);
}

} // namespace

c_scene_vehicle_component_solid_rocket::c_scene_vehicle_component_solid_rocket()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_solid_rocket::~c_scene_vehicle_component_solid_rocket()
{
    effect_record_handle_reset(flame);
    timed_light_handle_reset(exhaust_light);
}

e_vehicle_component_type c_scene_vehicle_component_solid_rocket::get_type() const
{
    return e_vehicle_component_type::solid_rocket;
}

bool c_scene_vehicle_component_solid_rocket::is_motor() const
{
    // False without a definition, so a true result also proves the pointer non-null;
    // create_physics relies on that when it reads door_up_dist unchecked.
    return definition != nullptr && definition->rocket_type == 0;
}

bool c_scene_vehicle_component_solid_rocket::has_fins() const
{
    // Answers from the bound port, so it stays false until bind_ports has found a composite input.
    return input_composite.node != nullptr;
}

bool c_scene_vehicle_component_solid_rocket::query_definition_flag() const
{
    return is_motor() || has_fins();
}

bool c_scene_vehicle_component_solid_rocket::shows_interaction_hint() const
{
    return definition == nullptr || definition->rocket_type != 1;
}

void c_scene_vehicle_component_solid_rocket::bind_ports()
{
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    const auto find = [this](mode m, type t)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, m, t) : nullptr; };
    input_bool.node = find(mode::input, type::on_off);
    output_float_1.node = find(mode::output, type::number);
    input_composite.node = find(mode::input, type::composite);
    electric.node = find(mode::input, type::electric);
    const std::uint8_t m = definition != nullptr ? definition->mirror_flags : 0;
    const auto bit = [m](int n) { return ((m >> n) & 1u) != 0; };
    // A fin's sign flips when exactly one of its two mirror bits is set. Flags 2 (bit 1 alone)
    // flips both fins; flags 3 (bits 0 and 1) cancels for fin 1 and flips fin 2.
    fin_sign_1 = bit(0) != bit(1) ? 1 : 0;
    fin_sign_2 = bit(1) != bit(2) ? 1 : 0;
    // Each part draws its own sequence.
    random_state = static_cast<std::uint32_t>(voxel_position.x) * 73856093u ^
                   static_cast<std::uint32_t>(voxel_position.y) * 19349663u ^
                   static_cast<std::uint32_t>(voxel_position.z) * 83492791u;
}

void c_scene_vehicle_component_solid_rocket::register_ports()
{
    // Clearing first keeps a repeated call from listing the same ports twice. The lists hold
    // addresses of members, so the part must not move in memory while they are in use.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool);
    slot_lists.logic.push_back(&output_float_1);
    slot_lists.logic.push_back(&input_composite);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_solid_rocket::on_connection_changed(const vx_vec3i& node_position,
                                                                   std::int32_t node_type, std::int32_t flags)
{
    component_mark_logic_links(*this, {&input_bool}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_solid_rocket::error_lines() const
{
    return component_error_lines().add(component_port_unwired(input_bool), "Missing On/Off").text();
}

bool c_scene_vehicle_component_solid_rocket::has_error() const
{
    return component_port_unwired(input_bool);
}

void c_scene_vehicle_component_solid_rocket::serialise(std::uint32_t flags, vx_archive& archive,
                                                       vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "burn_rate", burn_rate, 1.0f);
        archive.serialise_float(element, "fuel_factor", fuel_factor, 1.0f);
        archive.serialise_float(element, "fin_factor", fin_factor, 1.0f);
        // Values are bounded on reading alone; writing stores them as they stand.
        if (!archive.is_writing())
        {
            burn_rate = rocket_factor("burn_rate", burn_rate);
            fuel_factor = rocket_factor("fuel_factor", fuel_factor);
            fin_factor = rocket_factor("fin_factor", fin_factor);
        }
    }
    if ((flags & 4u) != 0)
    {
        const vx_serialise_context context(nullptr, nullptr, flags);
        serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
        serialise_child_logic_slot(archive, context, element, "output_float_1", output_float_1);
        serialise_child_composite_or_video_slot(archive, context, element, "input_composite",
                                                input_composite);
        serialise_child_electric_slot(archive, element, "electric", electric);
        // The latch is saved with the state, so a lit motor stays lit after loading even if its
        // input has since gone off.
        archive.serialise_bool(element, "triggered", triggered, false);
    }
}

void c_scene_vehicle_component_solid_rocket::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                              const vehicle_compartment_list& list,
                                                              std::uint32_t)
{
    // Null here means no compartment holds the sample position, and that leaves ignition and fin
    // force enabled.
    sample_compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_solid_rocket::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
    lists.physics_effect.push_back(this);
    lists.rocket.push_back(this);
}

void c_scene_vehicle_component_solid_rocket::reset_runtime()
{
    if (fuel_network != nullptr)
    {
        // With both counters at zero, burned is no longer below capacity, so is_burning turns
        // false at once. The network pointer and the `triggered` latch are left as they are.
        fuel_network->fuel_capacity = 0;
        fuel_network->fuel_burned = 0;
    }
    flame_level = 0.0f;
}

float c_scene_vehicle_component_solid_rocket::next_random()
{
    // A linear congruential step whose unsigned overflow wraps by design. A zero seed works too:
    // the state becomes 2531011, its upper bits give 38, and the result is 38 / 32767, about
    // 0.0012.
    random_state = random_state * 214013u + 2531011u;
    return static_cast<float>((random_state >> 16) & 0x7FFFu) / 32767.0f;
}

std::uint64_t c_scene_vehicle_component_solid_rocket::burn_per_tick() const
{
    // In single precision, as the rate is stored: 0.01 x 400 is 4.
    const float d = definition != nullptr ? static_cast<float>(definition->door_side_dist) : 1.0f;
    // Width 3 at rate 0.5 gives 9 x 0.5 x 400 = 1800, so 1801 units with the extra one. That extra
    // unit means a lit motor uses fuel at any rate, however small.
    const float units = std::trunc(d * d * burn_rate * burn_units_per_width);
    // NaN gives 0; out of range saturates.
    if (!(units >= 0.0f))
        return 1;
    // Caught before the cast, because converting an infinite or too large float to an integer is
    // undefined.
    if (units >= 4294967296.0f)
        return 4294967297ull;
    return static_cast<std::uint64_t>(units) + 1;
}

bool c_scene_vehicle_component_solid_rocket::is_burning() const
{
    // The root test leaves one thrusting motor per network. Since step_thrust spends fuel before
    // step_exhaust asks, the tick that burns the last unit already counts as not burning for the
    // effects.
    return is_motor() && island_root && fuel_network != nullptr && triggered &&
           fuel_network->fuel_burned < fuel_network->fuel_capacity;
}

vx_mat4d c_scene_vehicle_component_solid_rocket::probe_transform(const vx_mat4d& body_transform,
                                                                 const vx_vec3& body_centre) const
{
    // The probe's centre lies 1.9 x h from the part's voxel along the exhaust axis, equal to the
    // box's half length. With h = 1 the box therefore reaches from 0 to 3.8 behind the nozzle.
    // Mirroring flips the offset alone, as the box is symmetric and needs no mirrored rotation.
    const float h = definition != nullptr ? static_cast<float>(definition->door_up_dist) : 1.0f;
    const float mirror_y = definition != nullptr && (definition->mirror_flags & 2u) != 0 ? -1.0f : 1.0f;
    const vx_mat3 rotation = orientation.to_mat3();
    const vx_vec3 axis = orientation.column(1).to_vec3() * mirror_y;
    const vx_vec3 point =
        vx_vec3(static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f) -
        body_centre + axis * (1.9f * h);
    vx_mat4d local;
    local.set_rotation(rotation);
    local.set_translation(vx_vec3d_from_vec3(point));
    return vx_mat4d::product(body_transform, local);
}

void c_scene_vehicle_component_solid_rocket::create_physics(vx_physics_scene& scene,
                                                            vx_physics_scene_object* body_object,
                                                            const vx_vec3& body_centre)
{
    // Any earlier probe goes first, so calling this again replaces it instead of leaving a second
    // one in the scene.
    release_physics(scene);
    if (!is_motor() || body_object == nullptr)
        return;
    const float h = static_cast<float>(definition->door_up_dist);
    probe_owner = body_object->user_data.load();
    // Bullet takes half extents: h = 2 makes a box 2 wide, 7.6 long and 2 deep.
    vx_owned_ptr<btConvexShape> shape = vx_make_owned<btBoxShape>(btVector3(h * 0.5f, h * 1.9f, h * 0.5f));
    wash_probe = scene.create_ghost(std::move(shape), 256, 1);
    if (wash_probe == nullptr)
        return;
    wash_probe->user_data.store(probe_owner);
    // Without this the motor's own body, which the box starts against, could show up among its
    // wash contacts.
    scene.set_ghost_ignore_collisions(wash_probe, body_object, true);
    scene.set_transform_ghost(wash_probe, probe_transform(body_object->get_transform(), body_centre));
}

void c_scene_vehicle_component_solid_rocket::release_physics(vx_physics_scene& scene)
{
    if (wash_probe != nullptr)
    {
        scene.destroy_ghost(wash_probe);
        // Cleared so that a second release, or the one at the start of create_physics, does not
        // destroy the same ghost twice.
        wash_probe = nullptr;
    }
    wash_contacts.destroy();
}

void c_scene_vehicle_component_solid_rocket::step_physics_effects(vx_physics_scene& scene,
                                                                  const vx_mat4d& body_transform,
                                                                  const vx_vec3& body_centre)
{
    // Emptied before any early exit, so contacts last for one update and a motor that has gone out
    // reports none.
    wash_contacts.clear_keeping_storage();
    if (wash_probe == nullptr)
        return;
    if (is_burning())
    {
        // Strength follows the configured rate, from 0.5 at 0.01 up to 50 at 1, and does not fall
        // as fuel runs low.
        const float strength = burn_rate * 50.0f;
        for (const vx_physics_contact& contact : wash_probe->contacts)
        {
            if (wash_contacts.size() >= wash_contact_limit)
                break;
            void* owner = contact.other != nullptr ? contact.other->user_data.load() : nullptr;
            wash_contacts.push_back({contact.point, owner, contact.other, strength});
        }
    }
    // Moved after the contacts are read, so those belong to the probe's previous placement. It
    // also follows the body while the motor is unlit, ready for ignition.
    scene.set_transform_ghost(wash_probe, probe_transform(body_transform, body_centre));
}
