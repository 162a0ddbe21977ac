/*
 * Makes the events that pass from the game side to the logic side, in two ways. The factory maps a
 * raw type number to a new event object of the matching class, for callers that know the type only
 * at run time. The queue helpers serve callers that know the event at compile time: they name the
 * class, fill its fields in a callback and push it. The factory leaves the fields at their initial
 * values, so whoever calls it has to fill them.
 */
#include "world/events/c_event_game_to_logic.h"

#include <utility>

// Stops the build when the list of event types changes length, as a reminder to bring the switch
// below into line; it has 46 cases to match. Only the count is checked: a swapped entry, or a case
// removed from the switch, would still get past it.
static_assert(game_to_logic_event_types.size() == 46);

// Returns an owning pointer to the base class, so the caller holds the event alone and has to find
// its concrete type again from the type number. Nothing is queued here.
vx_owned_ptr<c_event_game_to_logic> create_game_to_logic_event(std::uint32_t type)
{
    // The raw number is cast without a range check, since one that matches no case simply leaves
    // the switch. There is no default label, which lets compilers that warn about unhandled
    // enumerators point out a forgotten case.
    switch (static_cast<e_game_to_logic_event>(type))
    {
    // Each case pairs an enumerator with the class of the same name. Keep the pairs exact: every
    // class converts to the same base pointer, so a mismatched pair would still compile and hand
    // the receiver an object of the wrong type.
    case e_game_to_logic_event::set_is_simulation_paused:
        return vx_make_owned<c_event_game_to_logic_set_is_simulation_paused>();
    case e_game_to_logic_event::save_scene:
        return vx_make_owned<c_event_game_to_logic_save_scene>();
    case e_game_to_logic_event::map_hover_request:
        return vx_make_owned<c_event_game_to_logic_map_hover_request>();
    case e_game_to_logic_event::set_is_photo_mode:
        return vx_make_owned<c_event_game_to_logic_set_is_photo_mode>();
    case e_game_to_logic_event::set_photo_mode_camera_parameters:
        return vx_make_owned<c_event_game_to_logic_set_photo_mode_camera_parameters>();
    case e_game_to_logic_event::reset_photo_mode:
        return vx_make_owned<c_event_game_to_logic_reset_photo_mode>();
    case e_game_to_logic_event::toggle_photo_mode_paused:
        return vx_make_owned<c_event_game_to_logic_toggle_photo_mode_paused>();
    case e_game_to_logic_event::set_is_roll_with_player:
        return vx_make_owned<c_event_game_to_logic_set_is_roll_with_player>();
    case e_game_to_logic_event::set_is_render_player:
        return vx_make_owned<c_event_game_to_logic_set_is_render_player>();
    case e_game_to_logic_event::toggle_cinematic_camera:
        return vx_make_owned<c_event_game_to_logic_toggle_cinematic_camera>();
    case e_game_to_logic_event::spawn_rogue_wave:
        return vx_make_owned<c_event_game_to_logic_spawn_rogue_wave>();
    case e_game_to_logic_event::spawn_whirlpool:
        return vx_make_owned<c_event_game_to_logic_spawn_whirlpool>();
    case e_game_to_logic_event::spawn_tornado:
        return vx_make_owned<c_event_game_to_logic_spawn_tornado>();
    case e_game_to_logic_event::spawn_meteor:
        return vx_make_owned<c_event_game_to_logic_spawn_meteor>();
    case e_game_to_logic_event::spawn_volcanic_eruption:
        return vx_make_owned<c_event_game_to_logic_spawn_volcanic_eruption>();
    case e_game_to_logic_event::spawn_megalodon:
        return vx_make_owned<c_event_game_to_logic_spawn_megalodon>();
    case e_game_to_logic_event::spawn_kraken:
        return vx_make_owned<c_event_game_to_logic_spawn_kraken>();
    case e_game_to_logic_event::key_action:
        return vx_make_owned<c_event_game_to_logic_key_action>();
    case e_game_to_logic_event::clear_keypad_button:
        return vx_make_owned<c_event_game_to_logic_clear_keypad_button>();
    case e_game_to_logic_event::set_map_minimised:
        return vx_make_owned<c_event_game_to_logic_set_map_minimised>();
    case e_game_to_logic_event::set_audio_volumes:
        return vx_make_owned<c_event_game_to_logic_set_audio_volumes>();
    case e_game_to_logic_event::set_camera_controller_status:
        return vx_make_owned<c_event_game_to_logic_set_camera_controller_status>();
    case e_game_to_logic_event::refresh_dev_network_ui:
        return vx_make_owned<c_event_game_to_logic_refresh_dev_network_ui>();
    case e_game_to_logic_event::unlock_islands:
        return vx_make_owned<c_event_game_to_logic_unlock_islands>();
    case e_game_to_logic_event::unlock_components:
        return vx_make_owned<c_event_game_to_logic_unlock_components>();
    case e_game_to_logic_event::debug_set_vehicle_render_mode:
        return vx_make_owned<c_event_game_to_logic_debug_set_vehicle_render_mode>();
    // A separate event from set_is_simulation_paused above, with its own number and class; the two
    // cannot stand in for each other.
    case e_game_to_logic_event::debug_set_is_scene_paused:
        return vx_make_owned<c_event_game_to_logic_debug_set_is_scene_paused>();
    case e_game_to_logic_event::debug_scene_step:
        return vx_make_owned<c_event_game_to_logic_debug_scene_step>();
    case e_game_to_logic_event::debug_reload_particles:
        return vx_make_owned<c_event_game_to_logic_debug_reload_particles>();
    case e_game_to_logic_event::debug_add_damage_raycast:
        return vx_make_owned<c_event_game_to_logic_debug_add_damage_raycast>();
    case e_game_to_logic_event::debug_ignite_tree:
        return vx_make_owned<c_event_game_to_logic_debug_ignite_tree>();
    case e_game_to_logic_event::debug_extinguish_all_trees:
        return vx_make_owned<c_event_game_to_logic_debug_extinguish_all_trees>();
    case e_game_to_logic_event::debug_spawn_vehicle:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_vehicle>();
    case e_game_to_logic_event::debug_spawn_character:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_character>();
    case e_game_to_logic_event::debug_spawn_dynamic_object:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_dynamic_object>();
    case e_game_to_logic_event::debug_spawn_animal:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_animal>();
    case e_game_to_logic_event::debug_spawn_creature:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_creature>();
    case e_game_to_logic_event::debug_spawn_fish:
        return vx_make_owned<c_event_game_to_logic_debug_spawn_fish>();
    // Cases are matched by enumerator value, so their order here carries no meaning and a new one
    // can go anywhere in the switch.
    case e_game_to_logic_event::spawn_emp:
        return vx_make_owned<c_event_game_to_logic_spawn_emp>();
    case e_game_to_logic_event::debug_toggle_flying:
        return vx_make_owned<c_event_game_to_logic_debug_toggle_flying>();
    case e_game_to_logic_event::debug_physics_snapshot:
        return vx_make_owned<c_event_game_to_logic_debug_physics_snapshot>();
    case e_game_to_logic_event::spawn_addon_location:
        return vx_make_owned<c_event_game_to_logic_spawn_addon_location>();
    case e_game_to_logic_event::clear_radiation:
        return vx_make_owned<c_event_game_to_logic_clear_radiation>();
    // One of three events here that also have a queue helper below; a field added to its class
    // must be set there as well, or it keeps its initial value when sent that way.
    case e_game_to_logic_event::give_equipment:
        return vx_make_owned<c_event_game_to_logic_give_equipment>();
    case e_game_to_logic_event::set_drill_speed:
        return vx_make_owned<c_event_game_to_logic_set_drill_speed>();
    case e_game_to_logic_event::oil_spill:
        return vx_make_owned<c_event_game_to_logic_oil_spill>();
    }
    // An unknown type number gives an empty pointer and not an error, so callers must test the
    // result before using it.
    return {};
}

// Being noexcept, this ends the program through std::terminate if an exception escapes while the
// event is made or pushed. The same holds for the two helpers below.
void queue_game_event_give_equipment(game_to_logic_queue& queue, std::int32_t item_type, float amount,
                                     std::int32_t uses) noexcept
{
    // The template argument picks the event class and the generic lambda takes that type, so a
    // misspelt field fails to compile. The lambda captures the parameters by reference and must
    // therefore run before this function returns; it must not be stored for later.
    push_new_event<c_event_game_to_logic_give_equipment>(queue,
                                                         [&](auto& event)
                                                         {
                                                             // The three values go in as given, with no range
                                                             // check at this point.
                                                             event.item_type = item_type;
                                                             event.amount = amount;
                                                             event.uses = uses;
                                                         });
}

void queue_game_event_debug_toggle_flying(game_to_logic_queue& queue, bool is_flying) noexcept
{
    // Despite the toggle in its name, the event carries an explicit state: two calls with true
    // send true twice, not true and then false.
    push_new_event<c_event_game_to_logic_debug_toggle_flying>(queue, [&](auto& event)
                                                              { event.is_flying = is_flying; });
}

// The array's length is part of its type, so a caller with more or fewer than audio_volume_count
// volumes does not compile.
void queue_game_event_set_audio_volumes(game_to_logic_queue& queue,
                                        const std::array<float, audio_volume_count>& volumes) noexcept
{
    // All volumes travel together in one event; changing a single one still means passing the
    // whole set, with the others at their current values.
    push_new_event<c_event_game_to_logic_set_audio_volumes>(queue,
                                                            [&](auto& event) { event.volumes = volumes; });
}
