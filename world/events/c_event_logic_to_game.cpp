/*
 * Builds the messages that the game logic sends to the presentation, in two ways.
 * create_logic_to_game_event turns a type id into an empty event of the matching class. The queue
 * functions each pick a class at compile time and hand push_new_event a lambda that copies or
 * moves the arguments into the new event. They keep no state of their own: everything goes from
 * the parameters into the event and from there to the queue passed in. Some event types can be
 * made by id but have no queue function here.
 */
#include "world/events/c_event_logic_to_game.h"

#include "world/events/event_queues.h"
#include "world/events/map_render_data.h"

#include <utility>

// Ties the table of ids to the switch below, which has 59 cases. The check sees only the size of
// the table and does not count the cases, so a new type needs its table entry, its case and a new
// number here.
static_assert(logic_to_game_event_types.size() == 59);

// These four are defaulted here and not in the class because the two events own a map_render_data.
// Destroying one needs its full definition, which this file includes; code that sees only a
// forward declaration could not generate them.
c_event_logic_to_game_set_map_render_data::c_event_logic_to_game_set_map_render_data() = default;
c_event_logic_to_game_set_map_render_data::~c_event_logic_to_game_set_map_render_data() = default;
c_event_logic_to_game_set_map_label_render_data::c_event_logic_to_game_set_map_label_render_data() = default;
c_event_logic_to_game_set_map_label_render_data::~c_event_logic_to_game_set_map_label_render_data() = default;

// Returns an event whose payload still has its default values, so the caller has to fill it in. An
// id that matches no case gives an empty pointer, which the caller must test before use. The
// derived pointer converts to the base pointer on return, so get_type() is the way to find the
// class again.
vx_owned_ptr<c_event_logic_to_game> create_logic_to_game_event(std::uint32_t type)
{
    // The number is cast without a range check, which is why values outside the enumerators have
    // to be expected. With no default label, compilers that warn about unhandled enumerators can
    // point out a type that was added without a case.
    switch (static_cast<e_logic_to_game_event>(type))
    {
    // Each case pairs an enumerator with the class of the same name. A wrong pairing would
    // compile, because every class converts to the same base, and would show up only when
    // get_type() returns another id than the one asked for.
    case e_logic_to_game_event::notification:
        return vx_make_owned<c_event_logic_to_game_notification>();
    case e_logic_to_game_event::remove_peer_name:
        return vx_make_owned<c_event_logic_to_game_remove_peer_name>();
    case e_logic_to_game_event::add_peer_name:
        return vx_make_owned<c_event_logic_to_game_add_peer_name>();
    case e_logic_to_game_event::chat_message:
        return vx_make_owned<c_event_logic_to_game_chat_message>();
    case e_logic_to_game_event::show_currency_display:
        return vx_make_owned<c_event_logic_to_game_show_currency_display>();
    case e_logic_to_game_event::update_wave_data_ui:
        return vx_make_owned<c_event_logic_to_game_update_wave_data_ui>();
    case e_logic_to_game_event::set_override_weather:
        return vx_make_owned<c_event_logic_to_game_set_override_weather>();
    case e_logic_to_game_event::set_override_time:
        return vx_make_owned<c_event_logic_to_game_set_override_time>();
    case e_logic_to_game_event::set_override_wind_direction:
        return vx_make_owned<c_event_logic_to_game_set_override_wind_direction>();
    case e_logic_to_game_event::add_reward_notification:
        return vx_make_owned<c_event_logic_to_game_add_reward_notification>();
    case e_logic_to_game_event::set_multiplayer_sleep_text_visible:
        return vx_make_owned<c_event_logic_to_game_set_multiplayer_sleep_text_visible>();
    case e_logic_to_game_event::set_currency_display:
        return vx_make_owned<c_event_logic_to_game_set_currency_display>();
    case e_logic_to_game_event::set_resume_save_name:
        return vx_make_owned<c_event_logic_to_game_set_resume_save_name>();
    case e_logic_to_game_event::save_persistent_data:
        return vx_make_owned<c_event_logic_to_game_save_persistent_data>();
    case e_logic_to_game_event::set_is_in_bed:
        return vx_make_owned<c_event_logic_to_game_set_is_in_bed>();
    case e_logic_to_game_event::set_is_death_screen:
        return vx_make_owned<c_event_logic_to_game_set_is_death_screen>();
    case e_logic_to_game_event::set_incapacitated_timer:
        return vx_make_owned<c_event_logic_to_game_set_incapacitated_timer>();
    case e_logic_to_game_event::analytics_progress:
        return vx_make_owned<c_event_logic_to_game_analytics_progress>();
    case e_logic_to_game_event::update_health_ui:
        return vx_make_owned<c_event_logic_to_game_update_health_ui>();
    case e_logic_to_game_event::update_pilot_seat_labels:
        return vx_make_owned<c_event_logic_to_game_update_pilot_seat_labels>();
    case e_logic_to_game_event::update_interactable_tooltip:
        return vx_make_owned<c_event_logic_to_game_update_interactable_tooltip>();
    case e_logic_to_game_event::set_is_saving_game:
        return vx_make_owned<c_event_logic_to_game_set_is_saving_game>();
    case e_logic_to_game_event::set_is_face_mask_visible:
        return vx_make_owned<c_event_logic_to_game_set_is_face_mask_visible>();
    case e_logic_to_game_event::set_time_and_date:
        return vx_make_owned<c_event_logic_to_game_set_time_and_date>();
    case e_logic_to_game_event::map_update_hover_data:
        return vx_make_owned<c_event_logic_to_game_map_update_hover_data>();
    case e_logic_to_game_event::set_is_photo_mode:
        return vx_make_owned<c_event_logic_to_game_set_is_photo_mode>();
    case e_logic_to_game_event::reset_photo_mode_ui:
        return vx_make_owned<c_event_logic_to_game_reset_photo_mode_ui>();
    case e_logic_to_game_event::set_camera_to_photo_mode_ui:
        return vx_make_owned<c_event_logic_to_game_set_camera_to_photo_mode_ui>();
    case e_logic_to_game_event::set_camera_orientation:
        return vx_make_owned<c_event_logic_to_game_set_camera_orientation>();
    case e_logic_to_game_event::add_camera_shake:
        return vx_make_owned<c_event_logic_to_game_add_camera_shake>();
    case e_logic_to_game_event::show_keypad_input:
        return vx_make_owned<c_event_logic_to_game_show_keypad_input>();
    case e_logic_to_game_event::hide_keypad_input:
        return vx_make_owned<c_event_logic_to_game_hide_keypad_input>();
    case e_logic_to_game_event::update_keypad_input:
        return vx_make_owned<c_event_logic_to_game_update_keypad_input>();
    case e_logic_to_game_event::show_island_purchase_screen:
        return vx_make_owned<c_event_logic_to_game_show_island_purchase_screen>();
    case e_logic_to_game_event::toggle_map:
        return vx_make_owned<c_event_logic_to_game_toggle_map>();
    case e_logic_to_game_event::hide_map:
        return vx_make_owned<c_event_logic_to_game_hide_map>();
    case e_logic_to_game_event::set_map_camera_transforms:
        return vx_make_owned<c_event_logic_to_game_set_map_camera_transforms>();
    case e_logic_to_game_event::set_fade:
        return vx_make_owned<c_event_logic_to_game_set_fade>();
    case e_logic_to_game_event::rogue_mode_end:
        return vx_make_owned<c_event_logic_to_game_rogue_mode_end>();
    case e_logic_to_game_event::set_weather_ui:
        return vx_make_owned<c_event_logic_to_game_set_weather_ui>();
    case e_logic_to_game_event::set_trim_ui:
        return vx_make_owned<c_event_logic_to_game_set_trim_ui>();
    case e_logic_to_game_event::set_interactable_label:
        return vx_make_owned<c_event_logic_to_game_set_interactable_label>();
    case e_logic_to_game_event::set_handle_visible:
        return vx_make_owned<c_event_logic_to_game_set_handle_visible>();
    case e_logic_to_game_event::set_handle_text:
        return vx_make_owned<c_event_logic_to_game_set_handle_text>();
    case e_logic_to_game_event::set_map_render_data:
        return vx_make_owned<c_event_logic_to_game_set_map_render_data>();
    case e_logic_to_game_event::set_map_label_render_data:
        return vx_make_owned<c_event_logic_to_game_set_map_label_render_data>();
    case e_logic_to_game_event::remove_map_label_render_data:
        return vx_make_owned<c_event_logic_to_game_remove_map_label_render_data>();
    case e_logic_to_game_event::set_active_research:
        return vx_make_owned<c_event_logic_to_game_set_active_research>();
    case e_logic_to_game_event::set_hud_markers:
        return vx_make_owned<c_event_logic_to_game_set_hud_markers>();
    case e_logic_to_game_event::research_complete:
        return vx_make_owned<c_event_logic_to_game_research_complete>();
    case e_logic_to_game_event::refresh_research_ui:
        return vx_make_owned<c_event_logic_to_game_refresh_research_ui>();
    case e_logic_to_game_event::refresh_player_list_ui:
        return vx_make_owned<c_event_logic_to_game_refresh_player_list_ui>();
    case e_logic_to_game_event::refresh_multiplayer_ui:
        return vx_make_owned<c_event_logic_to_game_refresh_multiplayer_ui>();
    case e_logic_to_game_event::update_inventory_ui:
        return vx_make_owned<c_event_logic_to_game_update_inventory_ui>();
    case e_logic_to_game_event::update_inventory_ui_compass:
        return vx_make_owned<c_event_logic_to_game_update_inventory_ui_compass>();
    case e_logic_to_game_event::set_voice_chat:
        return vx_make_owned<c_event_logic_to_game_set_voice_chat>();
    case e_logic_to_game_event::set_popup:
        return vx_make_owned<c_event_logic_to_game_set_popup>();
    case e_logic_to_game_event::remove_popup:
        return vx_make_owned<c_event_logic_to_game_remove_popup>();
    case e_logic_to_game_event::create_popup:
        return vx_make_owned<c_event_logic_to_game_create_popup>();
    }
    // Reached only when no case matched, as each case returns. For example, 0xFFFFFFFF passes the
    // cast, matches nothing and ends here as an empty pointer.
    return {};
}

// The strings come in by value, so a caller can hand over a temporary or keep its own string by
// passing a copy. Like the other queue functions it is noexcept: an exception thrown while
// building or pushing would end the process and never reach the caller.
void queue_logic_event_notification(logic_to_game_queue& queue, vx_string title, vx_string text,
                                    std::int32_t kind) noexcept
{
    // The lambda captures by reference, which works because it is used while this function's
    // parameters are still alive. It must not be stored for later: after the return, title, text
    // and kind no longer exist.
    push_new_event<c_event_logic_to_game_notification>(queue,
                                                       [&](auto& event)
                                                       {
                                                           // Moving empties the parameter and not the caller's
                                                           // variable, since title is already this function's
                                                           // own object. The lambda may therefore run only once
                                                           // per call; a second run would find strings that
                                                           // were already moved from.
                                                           event.title = std::move(title);
                                                           event.text = std::move(text);
                                                           event.kind = kind;
                                                       });
}

// The flag is a byte and follows a 16-bit id. Both are integers, so swapped arguments would
// compile, and an id above 255 would then lose its upper bits.
void queue_logic_event_add_peer_name(logic_to_game_queue& queue, vx_string name, std::uint16_t peer_id,
                                     std::uint8_t show_name_plate) noexcept
{
    push_new_event<c_event_logic_to_game_add_peer_name>(queue,
                                                        [&](auto& event)
                                                        {
                                                            event.name = std::move(name);
                                                            event.peer_id = peer_id;
                                                            event.show_name_plate = show_name_plate;
                                                        });
}

// Sender and text have the same type, so only their order tells them apart: sender first, then
// text.
void queue_logic_event_chat_message(logic_to_game_queue& queue, vx_string sender, vx_string text) noexcept
{
    push_new_event<c_event_logic_to_game_chat_message>(queue,
                                                       [&](auto& event)
                                                       {
                                                           event.sender = std::move(sender);
                                                           event.text = std::move(text);
                                                       });
}

// Sends the full description of a popup, not a change to it. The caller has to pass all the values
// each time, including those that stay the same, because the event has no way to mark a field as
// unchanged.
void queue_logic_event_set_popup(logic_to_game_queue& queue, std::int32_t ui_id, vx_string name,
                                 std::uint8_t is_shown, std::uint8_t is_in_world, vx_string text, float x,
                                 float y, float z, float render_distance, std::int32_t parent_id_1,
                                 std::int32_t parent_id_2) noexcept
{
    push_new_event<c_event_logic_to_game_set_popup>(queue,
                                                    [&](auto& event)
                                                    {
                                                        event.name = std::move(name);
                                                        // is_shown and is_in_world are neighbouring bytes in
                                                        // the parameter list, so exchanging them at a call
                                                        // compiles without a warning.
                                                        event.is_shown = is_shown;
                                                        event.is_in_world = is_in_world;
                                                        event.text = std::move(text);
                                                        // The position arrives as three separate floats
                                                        // followed by the render distance, also a float.
                                                        // Keep that order at the call: a distance passed
                                                        // first would silently become the x coordinate.
                                                        event.x = x;
                                                        event.y = y;
                                                        event.z = z;
                                                        event.render_distance = render_distance;
                                                        // The id is the one value that the set, remove and
                                                        // create events share, so it is what links them to
                                                        // the same popup. A caller has to use the same
                                                        // number in all three.
                                                        event.ui_id = ui_id;
                                                        event.parent_id_1 = parent_id_1;
                                                        event.parent_id_2 = parent_id_2;
                                                    });
}

// Only the id is sent, so the caller needs no other details of the popup to take it away.
void queue_logic_event_remove_popup(logic_to_game_queue& queue, std::int32_t ui_id) noexcept
{
    push_new_event<c_event_logic_to_game_remove_popup>(queue, [&](auto& event) { event.ui_id = ui_id; });
}

// Also carries the id alone. Text, position and visibility are not part of this event; they travel
// in the set event above.
void queue_logic_event_create_popup(logic_to_game_queue& queue, std::int32_t ui_id) noexcept
{
    push_new_event<c_event_logic_to_game_create_popup>(queue, [&](auto& event) { event.ui_id = ui_id; });
}

void queue_logic_event_show_currency_display(logic_to_game_queue& queue) noexcept
{
    // Nothing to fill in, so the lambda is empty and takes its parameter unnamed. The event is
    // pushed with its default contents, and its type is the message.
    push_new_event<c_event_logic_to_game_show_currency_display>(queue, [](auto&) {});
}

// This and the next two functions take a byte and not a bool. A bool argument converts to 0 or 1,
// while a larger number keeps only its low eight bits: 256 would arrive as 0.
void queue_logic_event_set_override_weather(logic_to_game_queue& queue, std::uint8_t value) noexcept
{
    push_new_event<c_event_logic_to_game_set_override_weather>(queue,
                                                               [&](auto& event) { event.value = value; });
}

void queue_logic_event_set_override_time(logic_to_game_queue& queue, std::uint8_t value) noexcept
{
    push_new_event<c_event_logic_to_game_set_override_time>(queue, [&](auto& event) { event.value = value; });
}

// Has the same signature as the weather and time versions, so calling the wrong one of the three
// compiles. The function name is the only thing that selects the setting.
void queue_logic_event_set_override_wind_direction(logic_to_game_queue& queue, std::uint8_t value) noexcept
{
    push_new_event<c_event_logic_to_game_set_override_wind_direction>(queue, [&](auto& event)
                                                                      { event.value = value; });
}

// Takes the list by const reference because the caller keeps it. The event gets its own copies, so
// the list can be cleared or changed as soon as this returns.
void queue_logic_event_add_reward_notification(logic_to_game_queue& queue,
                                               const vx_ring_array<c_mission_reward>& rewards) noexcept
{
    push_new_event<c_event_logic_to_game_add_reward_notification>(queue,
                                                                  [&](auto& event)
                                                                  {
                                                                      // Appends one by one in the order of the source:
                                                                      // rewards A, B, C are pushed back as A, B, C. With
                                                                      // an empty list the loop does nothing, but the event
                                                                      // is still pushed, so a caller that wants no
                                                                      // notification should not call this.
                                                                      for (const c_mission_reward& reward :
                                                                           rewards)
                                                                      {
                                                                          event.rewards.push_back(reward);
                                                                      }
                                                                  });
}

// Sends the wanted visibility and not a change, so repeating a call with the same value asks for
// the same result.
void queue_logic_event_set_multiplayer_sleep_text_visible(logic_to_game_queue& queue,
                                                          bool is_visible) noexcept
{
    push_new_event<c_event_logic_to_game_set_multiplayer_sleep_text_visible>(
        queue, [&](auto& event) { event.is_visible = is_visible; });
}

void queue_logic_event_set_resume_save_name(logic_to_game_queue& queue, vx_string save_name) noexcept
{
    // Moved and not copied, because save_name is a by-value parameter that nothing reads
    // afterwards. A caller that passes a named string without std::move still has it after the
    // call.
    push_new_event<c_event_logic_to_game_set_resume_save_name>(queue, [&](auto& event)
                                                               { event.save_name = std::move(save_name); });
}

// A full set of readings each time, so the receiver needs no earlier event to make sense of this
// one. The values are passed on as given, without clamping or change of unit.
void queue_logic_event_update_health_ui(logic_to_game_queue& queue, std::uint32_t status_flags, float health,
                                        float oxygen, std::uint8_t is_suit_worn, float suit_air,
                                        float temperature) noexcept
{
    push_new_event<c_event_logic_to_game_update_health_ui>(queue,
                                                           [&](auto& event)
                                                           {
                                                               event.status_flags = status_flags;
                                                               event.health = health;
                                                               event.oxygen = oxygen;
                                                               // This byte sits between the floats in the parameter
                                                               // list. Leaving out or swapping an argument can
                                                               // still compile, since a float converts to a byte by
                                                               // dropping its fraction: 0.9 would become 0, which
                                                               // reads as no suit worn.
                                                               event.is_suit_worn = is_suit_worn;
                                                               event.suit_air = suit_air;
                                                               event.temperature = temperature;
                                                           });
}

// is_shown is 64 bits wide although its name suggests a yes or no. A bool argument widens to 0 or
// 1, and a wider value passes through this parameter without losing bits.
void queue_logic_event_update_pilot_seat_labels(logic_to_game_queue& queue, std::uint64_t is_shown,
                                                vx_string label_1, vx_string label_2) noexcept
{
    push_new_event<c_event_logic_to_game_update_pilot_seat_labels>(queue,
                                                                   [&](auto& event)
                                                                   {
                                                                       event.is_shown = is_shown;
                                                                       event.label_1 = std::move(label_1);
                                                                       event.label_2 = std::move(label_2);
                                                                   });
}

// Yaw comes first, then pitch. Both are floats, so the compiler cannot notice if they are
// exchanged.
void queue_logic_event_set_camera_orientation(logic_to_game_queue& queue, float yaw, float pitch) noexcept
{
    push_new_event<c_event_logic_to_game_set_camera_orientation>(queue,
                                                                 [&](auto& event)
                                                                 {
                                                                     event.yaw = yaw;
                                                                     event.pitch = pitch;
                                                                 });
}

// The parameters come in groups of one type: three strings, two floats and three integers, then
// the voxel position. Within a group only the order tells the values apart, so check each argument
// against this list when changing a call.
void queue_logic_event_show_keypad_input(logic_to_game_queue& queue, vx_string label_1, vx_string label_2,
                                         vx_string value_text, float number_1, float number_2,
                                         std::int32_t keypad_kind, std::int32_t target_value_1,
                                         std::int32_t target_value_2, vx_vec3i voxel_position) noexcept
{
    push_new_event<c_event_logic_to_game_show_keypad_input>(queue,
                                                            [&](auto& event)
                                                            {
                                                                event.label_1 = std::move(label_1);
                                                                event.label_2 = std::move(label_2);
                                                                event.value_text = std::move(value_text);
                                                                event.number_1 = number_1;
                                                                event.number_2 = number_2;
                                                                event.keypad_kind = keypad_kind;
                                                                event.target_value_1 = target_value_1;
                                                                event.target_value_2 = target_value_2;
                                                                // Copied into the event by value, so the message
                                                                // keeps naming the same voxel whatever the caller
                                                                // does with its own variable later.
                                                                event.voxel_position = voxel_position;
                                                            });
}

// Carries no voxel position or kind, unlike the event that shows the keypad, so it cannot say
// which keypad it means.
void queue_logic_event_hide_keypad_input(logic_to_game_queue& queue) noexcept
{
    push_new_event<c_event_logic_to_game_hide_keypad_input>(queue, [](auto&) {});
}

// Takes the owning pointer by non-const reference and moves out of it. Nothing at the call site
// shows this, so the caller must know that its slot has given up the data and must not reach the
// data through it afterwards. Moving the pointer avoids copying the map data itself.
void queue_logic_event_set_map_render_data(logic_to_game_queue& queue,
                                           vx_owned_ptr<map_render_data>& slot) noexcept
{
    push_new_event<c_event_logic_to_game_set_map_render_data>(queue, [&](auto& event)
                                                              { event.render_data = std::move(slot); });
}

// Uses the same payload type as the function above, so the event class is all that tells map data
// from label data. A slot passed to the wrong function would compile. Here too the caller's slot
// gives up what it owned.
void queue_logic_event_set_map_label_render_data(logic_to_game_queue& queue,
                                                 vx_owned_ptr<map_render_data>& slot) noexcept
{
    push_new_event<c_event_logic_to_game_set_map_label_render_data>(queue, [&](auto& event)
                                                                    { event.render_data = std::move(slot); });
}

// Sends only the label's number. The caller needs no render data to remove a label, and none
// changes owner here.
void queue_logic_event_remove_map_label_render_data(logic_to_game_queue& queue,
                                                    std::int32_t label_id) noexcept
{
    push_new_event<c_event_logic_to_game_remove_map_label_render_data>(queue, [&](auto& event)
                                                                       { event.label_id = label_id; });
}

// Covers the state with just a message: the text, its colour and whether it is shown. The loading
// icon and the quit button are not parameters, so a caller that needs them on has to build the
// event another way.
void queue_logic_event_refresh_multiplayer_ui(logic_to_game_queue& queue, bool is_shown, vx_string text,
                                              vx_color colour) noexcept
{
    push_new_event<c_event_logic_to_game_refresh_multiplayer_ui>(queue,
                                                                 [&](auto& event)
                                                                 {
                                                                     event.is_shown = is_shown;
                                                                     event.text = std::move(text);
                                                                     event.colour = colour;
                                                                     // Both are set to 0 explicitly, so the result does
                                                                     // not depend on the default values in the class. If
                                                                     // those defaults were changed, this message would
                                                                     // still go out without the icon and with the button
                                                                     // disabled.
                                                                     event.is_loading_icon_shown = 0;
                                                                     event.is_quit_button_enabled = 0;
                                                                 });
}

// Sends the complete inventory row and not just the slot that changed, so the receiver can replace
// what it shows without merging. The array type fixes the number of slots at compile time.
void queue_logic_event_update_inventory_ui(
    logic_to_game_queue& queue, std::uint32_t active_slot,
    const std::array<c_inventory_slot, inventory_ui_slot_count>& slots) noexcept
{
    push_new_event<c_event_logic_to_game_update_inventory_ui>(queue,
                                                              [&](auto& event)
                                                              {
                                                                  // Assigning a std::array copies every element, so
                                                                  // the event holds its own slots. The caller can
                                                                  // change its inventory right after the call without
                                                                  // altering what was queued.
                                                                  event.slots = slots;
                                                                  // Goes out in the same event as the slots, so the
                                                                  // highlighted slot and the contents it refers to
                                                                  // belong to the same moment.
                                                                  event.active_slot = active_slot;
                                                              });
}
