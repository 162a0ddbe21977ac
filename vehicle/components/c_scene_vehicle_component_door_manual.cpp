/*
 * Swings a hinged leaf to the side set by `is_open`, lets a logic input lock it, and builds the
 * label text that the sliding manual door uses too. Each tick settles the lock, then drives the
 * hinge by `is_open`, and last reads the hinge angle to decide whether the opening counts as open
 * and whether the leaf is between its ends. `is_open` is thus the wish and the angle the fact, and
 * the two differ while the leaf swings.
 */
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"

#include "definitions/c_component_definition.h"
#include "definitions/text_table.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/component_slot_forms.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr text_id text_locked = 713;
constexpr text_id text_open = 714;
constexpr text_id text_close = 715;

} // namespace

// The word names what the player would do next, so an open door reads Close; a custom name
// replaces the word. The lock tag is tied to detail 1 exactly: a door locked while open gives "
// Close [Locked]" there, and from detail 2 up the info lines take the tag's place.
vx_string manual_door_label(const c_scene_vehicle_component_dynamic_base& door, bool is_open, bool is_on,
                            std::int32_t detail, const vehicle_game_settings& settings)
{
    // 1.
    vx_string text;
    if (door.has_custom_name())
    {
        text = door.get_display_name();
    }
    else
    {
        vx_string word;
        text = vx_string(" ");
        text.append(text_table_get(word, is_open ? text_close : text_open));
    }
    // 2.
    if (detail == 1 && is_on)
    {
        vx_string word;
        text.append(" [");
        text.append(text_table_get(word, text_locked));
        text.append("]");
    }
    // 3.
    if (detail > 1)
        text.append(door.get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_door_manual::bind_ports()
{
    input_bool.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::on_off)
            : nullptr;
    opening = nullptr;
}

e_vehicle_component_type c_scene_vehicle_component_door_manual::get_type() const
{
    return e_vehicle_component_type::door_manual;
}

bool c_scene_vehicle_component_door_manual::has_error() const
{
    return false;
}

bool c_scene_vehicle_component_door_manual::can_interact() const
{
    return true;
}

void c_scene_vehicle_component_door_manual::register_ports()
{
    register_manual_ports();
}

void c_scene_vehicle_component_door_manual::serialise(std::uint32_t flags, vx_archive& archive,
                                                      vx_xml_node* element)
{
    serialise_manual(flags, archive, element, is_open);
}

void c_scene_vehicle_component_door_manual::create_physics(vx_physics_scene& scene,
                                                           vx_physics_scene_object* body_object,
                                                           const vx_vec3& body_centre)
{
    create_hinged_leaf(scene, body_object, body_centre, hinge);
}

void c_scene_vehicle_component_door_manual::release_physics(vx_physics_scene& scene)
{
    release_leaf(scene, hinge, true);
}

float c_scene_vehicle_component_door_manual::hinged_open_fraction() const
{
    if (hinge == nullptr)
        return 0.0f;
    // Not clamped: an angle of pi/4 gives 0.5, and a leaf beyond either end reads below 0 or above
    // 1. A non-finite angle becomes 0, so the opening then counts as closed.
    const float e = hinge->get_position() / (std::numbers::pi_v<float> / 2.0f);
    return std::isfinite(e) ? e : 0.0f;
}

vx_string c_scene_vehicle_component_door_manual::format_value(float, std::int32_t detail,
                                                              const vehicle_game_settings& settings) const
{
    return manual_door_label(*this, is_open, is_on, detail, settings);
}

void c_scene_vehicle_component_door_manual::simulate_tick(c_vehicle_tick_context& context)
{
    if (context.body_object != nullptr)
        world_centre = world_centre_of(context);
    // A damaged door is unlocked.
    const bool a = damage > 0 ? false : input_bool.value;
    // Has to come before `is_on` takes the new value, so that the leaf is activated just on a tick
    // where the lock changes.
    if (a != is_on && context.physics_scene != nullptr && leaf != nullptr)
        context.physics_scene->set_activate(leaf);
    is_on = a;
    // The lock does not enter here: a door locked while open is still driven toward open until
    // `is_open` changes.
    if (hinge != nullptr && context.physics_scene != nullptr)
        context.physics_scene->set_constraint_hinge_power(hinge, true, 100.0f, is_open ? 1.0f : -1.0f);
    const float e = hinged_open_fraction();
    set_opening_open(e > open_threshold);
    sound_and_noise(context, e > open_threshold && e < 1.0f - open_threshold, 1.0f, 1.0f, false);
}
