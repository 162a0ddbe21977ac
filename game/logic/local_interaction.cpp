// The local player's interact, seat, equipment, camera and map keys. The logic only asks: every
// change of the shared world goes out as a request, which the server checks like any other (on
// the server, through its own client, peer 0). A few keys change local state only.

#include "game/logic/local_interaction.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/inventory/inventory_logic.h"

#include "definitions/c_component_definition.h"
#include "definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/tile/c_scene_object_interactable.h"

namespace
{

using e_mode = e_character_attach_mode;

// One cooldown is shared by dropping, vehicle inventories, scene objects and leading a character,
// so any of them holds back the others for this many ticks.
constexpr std::int32_t interaction_cooldown_ticks = 20;
// A release held for fewer ticks is quick.
constexpr std::uint32_t quick_release_ticks = 20;
// Squared reach of a button press from the eye (m²).
constexpr double button_reach_squared = 9.1;
// Fills the place fields of a request that names no vehicle place, such as a tile ladder or
// letting go of a handle. All bits are set, so it reads as -1 when signed.
constexpr std::uint32_t no_index = 0xFFFFFFFF;

// The modes that allow ladders, manual doors and leading a character. Carrying an object is left
// out, since interact then means throwing it.
bool is_free_or_carrying(e_mode mode)
{
    return mode == e_mode::attach_none || mode == e_mode::attach_carrying_character ||
           mode == e_mode::attach_carrying_creature;
}

// Separate from carrying an object because a carried character or creature is put down or seated,
// not thrown.
bool is_carrying_other(e_mode mode)
{
    return mode == e_mode::attach_carrying_character || mode == e_mode::attach_carrying_creature;
}

// Loot objects, which are collected and picked up.
bool is_loot_kind(std::int32_t kind)
{
    return kind == 18 || kind == 55;
}

// Object kinds that go into the inventory as items.
bool is_item_kind(std::int32_t kind)
{
    return (kind >= 68 && kind <= 142) || (kind >= 147 && kind <= 162);
}

// Both ends of the range count. use_vehicle_inventory turns these items away before it compares
// categories.
bool is_ammunition(std::int32_t item)
{
    return item >= 42 && item <= 71;
}

// Accepts any request type with these three fields, so each request spells its place the same way.
// The values are the hovered ones at the moment of the call.
template <typename T>
void fill_place(T& request, const logic_hovered_component& place)
{
    request.vehicle_id = place.vehicle_id;
    request.body_index = place.body_index;
    request.voxel = place.voxel;
}

} // namespace

c_object_record* local_interaction::hovered_record()
{
    // Id 0 stands for nothing hovered. The record is looked up from its id at each call, so no
    // pointer has to be kept between calls.
    return m_hovered_object.record_id != 0 ? m_world.find_object_record(m_hovered_object.record_id) : nullptr;
}

// Counts once per call, so it has to run once per tick for the tick limits to hold. A counter goes
// back to 0 only here, not when the key comes up. interact_release relies on that: it clears the
// held flag and can still read how long the key was down.
void local_interaction::count_interaction_timers()
{
    if (m_interaction_cooldown > 0)
        --m_interaction_cooldown;
    // A key that was counted 19 times is still a quick release, and one counted 20 times is not.
    m_interact_right_ticks = m_interact_right_held ? m_interact_right_ticks + 1 : 0;
    m_interact_left_ticks = m_interact_left_held ? m_interact_left_ticks + 1 : 0;
    m_throw_ticks = m_is_throwing ? m_throw_ticks + 1 : 0;
}

// Each block tests its own action number, so at most one of them acts on a call. Everything needs
// the local player's record and character. State 1 is a press, and for the interact keys any other
// state is a release.
void local_interaction::handle_key_action(logic_to_game_queue& events, std::int32_t action,
                                          std::int32_t state)
{
    // A dedicated server has no player at its keys.
    if (m_role.is_dedicated_server)
        return;
    const applier_character local = applier_find_local_player(m_world);
    if (!local)
        return;
    c_object_record& record = *local.record;
    c_scene_object_character& character = *local.character;
    const bool is_press = state == 1;
    // Editing needs both the game setting and the local player's right. The result is passed on to
    // the workbench case of interact_with_object.
    const bool may_edit = game_settings_get().vehicle_spawning && m_is_local_editor;
    const e_mode mode = character.attach_mode;
    c_scene_vehicle_component_base* component = m_hovered_component.component;

    // 1. Return to workbench.
    if (action == action_return_to_workbench && is_press && may_edit && character.seat == nullptr &&
        !is_carrying_other(mode) && component != nullptr && !m_hovered_component.vehicle_has_occupants &&
        !m_hovered_component.vehicle_is_static)
    {
        // Asked only with free hands and outside a seat, and only for a vehicle that is empty and
        // not static. The null test on the component comes before the other hover fields are used.
        auto request = vx_make_owned<c_client_to_server_request_edit_vehicle>();
        request->vehicle_id = m_hovered_component.vehicle_id;
        m_world.push_request(std::move(request));
    }

    // 2. Use seat.
    if (action == action_use_seat && is_press && !m_links.is_photo_mode && record.pseudo_health > 0.0f)
        use_seat_key(record, character);

    // 3. Drop.
    if (action == action_equipment_drop && m_interaction_cooldown <= 0)
    {
        // The slot is copied because discard_inventory_slot takes its content along with its
        // index. An empty slot does not start the cooldown.
        const std::uint32_t index = record.inventory_data.get_active_index(false);
        const c_inventory_slot slot = record.inventory_data.get_slot(index);
        if (slot.item != 0)
        {
            m_interaction_cooldown = interaction_cooldown_ticks;
            m_links.inventory.discard_inventory_slot(&record, index, slot);
        }
    }

    // 4. Cycle.
    if (action == action_equipment_cycle_next || action == action_equipment_cycle_prev)
    {
        // In a ring of 11 slots a step of 10 goes one back: from slot 4, (4 + 10) % 11 is 3, and
        // from slot 0 it is 10. Adding keeps the unsigned arithmetic from going below zero. The
        // inner remainder first brings an index outside the ring back into it.
        const std::uint32_t step = action == action_equipment_cycle_next ? 1 : 10;
        m_links.inventory.select_inventory_slot(
            events, &record,
            (record.inventory_data.active_index % c_character_inventory::slot_count + step) %
                c_character_inventory::slot_count);
        return;
    }

    // 5. Equipment use and secondary: the held item's own rules (handheld equipment) take them.

    // 6. and 7. Interact.
    if (action == action_interact_left || action == action_interact_right)
    {
        const bool is_right = action == action_interact_right;
        // Photo mode blocks presses but not releases, so a key held when the mode began can still
        // let go of its button or end its throw.
        if (is_press && !m_links.is_photo_mode)
            interact_press(events, record, character, is_right, may_edit);
        else if (!is_press)
            interact_release(record, character, is_right);
    }

    // 8. Camera mode.
    if (action == action_camera_mode && is_press && !m_links.is_photo_mode)
    {
        const c_difficulty_settings& difficulty = game_settings_difficulty();
        // Seated and on foot have separate difficulty settings. The seat decides which one counts
        // at the time of the press.
        const bool allowed =
            character.seat != nullptr ? difficulty.third_person_vehicle : difficulty.third_person;
        if (!allowed || m_links.inventory.zoom().is_zoomed || m_links.inventory.zoom().is_night_vision)
        {
            // When third person is not allowed, or while zoomed or using night vision, the key
            // does not just do nothing: it puts the view back into first person.
            character.logic_state.third_person_view = 0;
        }
        else
        {
            character.logic_state.third_person_view = character.logic_state.third_person_view != 0 ? 0 : 1;
            // In bed the cinematic camera follows the view just chosen. The forced return to first
            // person above leaves it unchanged.
            if (m_links.is_in_bed)
                m_links.is_cinematic_camera = character.logic_state.third_person_view != 0;
        }
    }

    // 9. Map.
    if (action == action_map && is_press && !m_links.is_in_bed && !m_links.is_photo_mode)
        push_new_event<c_event_logic_to_game_toggle_map>(events, [](auto&) {});
}

// Tries the cases in order and lets the first match use up the key: leaving a seat, leaving a
// ladder, a tile ladder, a vehicle ladder, then an empty seat. Leaving comes first so that one
// press cannot leave one seat and ask for the next.
void local_interaction::use_seat_key(c_object_record& record, c_scene_object_character& character)
{
    const e_mode mode = character.attach_mode;
    if (character.seat != nullptr)
    {
        auto request = vx_make_owned<c_client_to_server_request_detach_character_from_seat>();
        // Despite its name this field carries the character's own object id here, as it does in
        // the ladder and seat requests below.
        request->vehicle_id = record.id;
        m_world.push_request(std::move(request));
        return;
    }
    if (character.ladder != nullptr)
    {
        auto request = vx_make_owned<c_client_to_server_request_detach_from_ladder>();
        request->vehicle_id = record.id;
        request->position = {0.0f, 10.0f, 0.0f};
        m_world.push_request(std::move(request));
        return;
    }
    if (m_hovered_object.tile_object != nullptr && m_hovered_object.tile_object->as_ladder() != nullptr)
    {
        // The test sits inside the hover test, so a ladder that cannot be climbed now still uses
        // up the key. A vehicle seat under the view is not taken instead.
        if (is_free_or_carrying(mode))
        {
            auto request = vx_make_owned<c_client_to_server_request_attach_to_ladder>();
            request->vehicle_id = record.id;
            // A tile ladder is marked by no_index in the two vehicle fields and by its object
            // index in `value_b`. The vehicle ladder below does the reverse, which is how the two
            // forms of this request differ.
            request->body_index = no_index;
            request->value_a = no_index;
            request->position = {};
            request->value_b = static_cast<std::uint32_t>(m_hovered_object.tile_object->index);
            m_world.push_request(std::move(request));
        }
        return;
    }
    c_scene_vehicle_component_base* component = m_hovered_component.component;
    // From here on the target must be a vehicle component that is dynamic and marked interactable.
    if (component == nullptr || component->as_dynamic_base() == nullptr ||
        !m_hovered_component.is_interactable)
        return;
    if (c_scene_vehicle_component_ladder* ladder = component->as_ladder(); ladder != nullptr)
    {
        if (is_free_or_carrying(mode))
        {
            // Own id, the place, then -1 for a vehicle ladder.
            auto request = vx_make_owned<c_client_to_server_request_attach_to_ladder>();
            request->vehicle_id = record.id;
            request->body_index = m_hovered_component.vehicle_id;
            request->value_a = m_hovered_component.body_index;
            // The request has no separate voxel field in use here, so the voxel travels in the
            // position, converted one coordinate at a time.
            request->position = {vx_x32::of(m_hovered_component.voxel.x),
                                 vx_x32::of(m_hovered_component.voxel.y),
                                 vx_x32::of(m_hovered_component.voxel.z)};
            request->value_b = no_index;
            m_world.push_request(std::move(request));
        }
        return;
    }
    // Unlike the ladders, sitting down needs completely free hands. Seating somebody who is being
    // carried goes through interact_press.
    c_scene_vehicle_component_seat* seat = component->as_seat();
    if (seat != nullptr && !seat->is_occupied() && mode == e_mode::attach_none)
        request_seat(record.id);
}

void local_interaction::request_seat(std::uint32_t object_id)
{
    // The one to seat, then the place.
    auto request = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
    // `object_id` may be the player or the character being carried. The place is read from the
    // current hover, so this has to be called while the seat is still the hovered component. The
    // field names are shifted: `body_index` holds the vehicle id and `seat_value` the body index.
    request->vehicle_id = object_id;
    request->body_index = m_hovered_component.vehicle_id;
    request->seat_value = m_hovered_component.body_index;
    request->voxel = m_hovered_component.voxel;
    m_world.push_request(std::move(request));
}

// A chain of cases in order of priority, where the first that applies uses up the press. The held
// flag is set before the health test, so the tick counter and the later release stay paired even
// if nothing else happens.
void local_interaction::interact_press(logic_to_game_queue& events, c_object_record& record,
                                       c_scene_object_character& character, bool is_right, bool may_edit)
{
    (is_right ? m_interact_right_held : m_interact_left_held) = true;
    if (record.pseudo_health <= 0.0f)
        return;
    const e_mode mode = character.attach_mode;
    c_scene_vehicle_component_base* component = m_hovered_component.component;
    const bool is_dynamic = component != nullptr && component->as_dynamic_base() != nullptr;

    // 1. A button.
    if (is_dynamic && m_hovered_component.is_pressable)
    {
        // Compares squares to spare the root: the limit of 9.1 is about 3.02 m. An offset of (2,
        // 2, 1) gives 9 and passes; (3, 0.5, 0) gives 9.25 and does not. A button out of reach
        // ends the press instead of letting the later cases run.
        const vx_vec3d offset = m_hovered_component.world_position - character.logic_state.eye_position;
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > button_reach_squared)
            return;
        // Place and point are copied, because the view may be elsewhere by the time the key comes
        // up. release_button then names the button that was pressed, not the one hovered at that
        // moment.
        logic_held_button held{true, m_hovered_component.vehicle_id, m_hovered_component.body_index,
                               m_hovered_component.voxel, m_hovered_component_point};
        (is_right ? m_held_button_right : m_held_button_left) = held;
        c_scene_vehicle_component_button* button = component->as_button();
        // Something can be pressable without being a button component. It gets kind 0 and takes
        // the plain request below.
        const std::int32_t kind = button != nullptr ? button->button_type() : 0;
        if (button != nullptr && (kind == 5 || kind == 6))
        {
            // Kinds 5 and 6 open an input instead of sending a press. The place is kept apart from
            // the hands' buttons, so it outlasts the release of the key.
            m_keypad_button = held;
            m_has_keypad_button = true;
            push_new_event<c_event_logic_to_game_show_keypad_input>(
                events,
                [&](auto& e)
                {
                    e.label_1 = button->get_display_name();
                    e.label_2 = button->val_1_name;
                    e.value_text = button->val_2_name;
                    e.number_1 = button->output_value;
                    e.number_2 = button->output_value_2;
                    e.keypad_kind = kind;
                    e.target_value_1 = static_cast<std::int32_t>(m_hovered_component.vehicle_id);
                    e.target_value_2 = static_cast<std::int32_t>(m_hovered_component.body_index);
                    e.voxel_position = m_hovered_component.voxel;
                });
            return;
        }
        auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
        fill_place(*request, m_hovered_component);
        // The matching request with false comes from release_button when the key of the same hand
        // is let go.
        request->is_pressed = true;
        request->position = m_hovered_component_point;
        request->button_name = component->get_display_name();
        m_world.push_request(std::move(request));
        return;
    }

    // 2. to 6. Vehicle inventories, weapons, steam engines and rope hooks, while no cooldown runs.
    if (component != nullptr && m_interaction_cooldown < 1)
    {
        if (c_scene_vehicle_component_inventory* inventory = component->as_inventory())
        {
            // Set before the call, so the wait applies even when use_vehicle_inventory finds
            // nothing to exchange.
            m_interaction_cooldown = interaction_cooldown_ticks;
            use_vehicle_inventory(record, *inventory);
            return;
        }
        if (component->as_weapon() != nullptr || component->as_steam() != nullptr ||
            component->as_rope_hook() != nullptr)
        {
            // Their ammunition, coal and rope tests answer no until those components can.
            m_interaction_cooldown = interaction_cooldown_ticks;
            return;
        }
    }

    // 7. Manual doors.
    if (component != nullptr)
    {
        c_scene_vehicle_component_door_manual* door = component->as_door_manual();
        c_scene_vehicle_component_door_manual_sliding* sliding = component->as_door_manual_sliding();
        if (door != nullptr || sliding != nullptr)
        {
            // The one difference between the two door types: a door_manual can also be used while
            // carrying a creature, a sliding one cannot.
            const bool allowed =
                door != nullptr ? is_free_or_carrying(mode)
                                : mode == e_mode::attach_none || mode == e_mode::attach_carrying_character;
            if (!allowed)
                return;
            // A reference to the flag of whichever door type was found, so the change below is
            // written into the component itself.
            bool& is_open = door != nullptr ? door->is_open : sliding->is_open;
            // A locked door can be closed but not opened.
            if (!manual_door_may_toggle(is_open, door != nullptr ? door->is_on : sliding->is_on))
                return;
            // The door changes locally at once. The request then carries the new state rather than
            // the wish to switch, so applying it twice gives the same door.
            is_open = !is_open;
            auto request = vx_make_owned<c_client_to_server_request_set_manual_door>();
            fill_place(*request, m_hovered_component);
            request->flag_a = is_open;
            request->flag_b = sliding != nullptr;
            m_world.push_request(std::move(request));
            return;
        }
    }

    // 8. Throwing what it holds.
    if (mode == e_mode::attach_carrying_object)
    {
        // A throw begins on the press and ends on the release. In between,
        // count_interaction_timers counts its ticks, which interact_release reads to tell a tap
        // from a throw.
        auto request = vx_make_owned<c_client_to_server_request_set_throwing>();
        request->is_throwing = true;
        m_world.push_request(std::move(request));
        m_is_throwing = true;
        return;
    }

    // 9. Seats: seating the carried one, or taking a seated AI character out to carry it.
    if (is_dynamic && m_hovered_component.is_interactable)
    {
        c_scene_vehicle_component_seat* seat = component->as_seat();
        // An interactable component that is no seat, such as a ladder, ends the press here, so a
        // scene object is not used in its place.
        if (seat == nullptr)
            return;
        // A seat without a definition counts as pose 0. Pose 3 is the only one that takes a
        // carried character without health; the others need health above 0.
        const std::int32_t seat_kind = seat->definition != nullptr ? seat->definition->seat_pose : 0;
        if (mode == e_mode::attach_carrying_character && seat->occupant == nullptr)
        {
            const c_object_record* carried =
                applier_find_record(m_world, character.logic_state.carried_object_id);
            if (carried != nullptr && m_world.find_live_character(carried->id) != nullptr &&
                (carried->pseudo_health > 0.0f || seat_kind == 3))
            {
                request_seat(carried->id);
                // Remembers that this press already asked for an attachment. Otherwise the release
                // of the same key, aimed at nothing, could ask to put down at the end of
                // interact_release.
                m_attach_requested = true;
            }
        }
        else if (mode == e_mode::attach_none && seat->occupant != nullptr)
        {
            const c_scene_object_character* seated = m_world.find_live_character(seat->seated_id);
            // Only a live character of kind 1 can be taken out, and only with free hands. The seat
            // names its occupant by id, so the character is looked up first.
            if (seated != nullptr && seated->kind() == 1)
            {
                auto request = vx_make_owned<c_client_to_server_request_attach_character_to_character>();
                request->character_id = record.id;
                request->target_id = seated->logic_state.object_id;
                m_world.push_request(std::move(request));
                m_attach_requested = true;
            }
        }
        return;
    }

    // 10. Scene objects.
    if ((!is_carrying_other(mode) || m_hovered_object.exists()) && m_interaction_cooldown < 1)
    {
        interact_with_object(events, record, character, may_edit);
        return;
    }

    // 11. Putting down what it carries.
    if (is_carrying_other(mode) && !m_hovered_object.exists())
        request_put_down(record.id);
}

// Works in one of two directions with the same request: the held item goes into an empty place
// that accepts it, or the stored item comes out into a suitable slot. Nothing changes here; the
// request carries the index and content of the player's own slot.
void local_interaction::use_vehicle_inventory(c_object_record& record,
                                              c_scene_vehicle_component_inventory& inventory)
{
    const std::uint32_t active = record.inventory_data.get_active_index(false);
    const c_inventory_slot held = record.inventory_data.get_slot(active);
    // With item 28 or an item of the ammunition range in hand neither direction is offered, so
    // nothing can be taken out either.
    if (held.item == 28 || is_ammunition(held.item))
        return;
    const std::int32_t accepted = inventory.definition != nullptr ? inventory.definition->inventory_class : 0;
    // An empty hand always fits. A held item fits when its category equals the class the component
    // accepts, which is 0 without a definition.
    const bool fits = held.item == 0 || static_cast<std::int32_t>(
                                            inventory_item_get_definition(held.item).category) == accepted;
    const auto send = [&](std::uint32_t index, const c_inventory_slot& slot)
    {
        auto request = vx_make_owned<c_client_to_server_request_use_vehicle_inventory>();
        request->slot_index = index;
        fill_place(*request, m_hovered_component);
        request->item = slot;
        m_world.push_request(std::move(request));
    };
    // Storing needs an empty component and a held item that fits. All other cases go on to taking
    // out, which covers a full component whatever is in hand.
    if (inventory.item.item == 0 && held.item != 0 && fits)
    {
        send(active, held);
        return;
    }
    // The search looks for a slot suited to the stored item, which need not be the active one. Its
    // result is used only when something is stored.
    const c_character_inventory::slot_search found = record.inventory_data.find_slot_for_item(inventory.item);
    if (inventory.item.item != 0 && found.found)
        send(found.index, record.inventory_data.get_slot(found.index));
}

// Sorts what is under the view into three groups: objects with a record, then tile objects, then a
// seated character. The cooldown starts only once a case has got past its own checks, so a refused
// press can be tried again at once.
void local_interaction::interact_with_object(logic_to_game_queue& events, c_object_record& record,
                                             c_scene_object_character& character, bool may_edit)
{
    const e_mode mode = character.attach_mode;
    // A movable object or a character, by its record.
    c_object_record* target = applier_find_record(m_world, m_hovered_object.record_id);
    // The player's own record is left out, and so are the three living types. They fall through,
    // and only the character type is taken up again, at the end.
    if (target != nullptr && target != &record && target->type != dynamic_object_type_character &&
        target->type != dynamic_object_type_creature && target->type != dynamic_object_type_animal)
    {
        const std::int32_t kind = target->type;
        if (kind == 163)
        {
            // A long object is taken at its ends only.
            const float n = static_cast<float>(m_hovered_object.movable_length);
            const float along = m_hovered_object_point.z;
            // The ends lie at 5 times the length either way, and the last 0.25 of each can be
            // gripped. With length 2, `along` must be below -9.75 or above 9.75. The negated form
            // also refuses a value that is not a number.
            if (!(along < 0.25f - 5.0f * n || along > 5.0f * n - 0.25f))
                return;
        }
        if (mode != e_mode::attach_none)
            return;
        m_interaction_cooldown = interaction_cooldown_ticks;
        // Loot does not return after this block: its two kinds lie outside the item ranges, so it
        // goes on to the pickup request and sends both.
        if (is_loot_kind(kind))
        {
            auto request = vx_make_owned<c_client_to_server_request_collect_loot>();
            request->object_id = target->id;
            m_world.push_request(std::move(request));
        }
        if (is_item_kind(kind))
        {
            // An item goes into the inventory and is never carried in the hands. When no slot
            // suits it, the press ends without a request.
            const c_character_inventory::slot_search found =
                record.inventory_data.find_slot_for_item(target->item_data);
            if (found.found)
            {
                const std::uint32_t active = record.inventory_data.get_active_index(false);
                auto request = vx_make_owned<c_client_to_server_request_collect_dynamic_item>();
                request->slot_index = found.index;
                request->item = record.inventory_data.get_slot(found.index);
                request->object_id = target->id;
                // The request holds two slots, the one that would take the item and the active
                // one, each with its content at this moment. They may be the same slot.
                request->value = active;
                request->second_item = record.inventory_data.get_slot(active);
                m_world.push_request(std::move(request));
            }
            return;
        }
        auto request = vx_make_owned<c_client_to_server_request_pickup_movable_object>();
        request->character_id = record.id;
        request->object_id = target->id;
        // The same request serves for putting down. request_put_down leaves this flag and the
        // object id unset.
        request->is_pickup = true;
        request->position = m_hovered_object_point;
        m_world.push_request(std::move(request));
        m_attach_requested = true;
        return;
    }

    if (c_scene_object* object = m_hovered_object.tile_object; object != nullptr)
    {
        c_scene_object_interactable* interactable = object->as_interactable();
        // A disabled object, or one that is not interactable, ends the press without starting the
        // cooldown.
        if (interactable == nullptr || !interactable->is_enabled)
            return;
        // The tile is the one the player stands on, not one looked up from the object. Without a
        // tile nothing can be used.
        const std::optional<logic_tile_info> tile = m_world.tile_info(character.position());
        if (!tile)
            return;
        m_interaction_cooldown = interaction_cooldown_ticks;
        const std::uint32_t k = interactable->interact_type;
        // On a tile that is for sale but not bought, type 0 and objects that ignore the purchase
        // work as usual. Type 3 opens the purchase screen, and the remaining types do nothing.
        if (tile->is_purchasable && !tile->purchased && !interactable->is_ignore_purchased && k != 0)
        {
            if (k == 3)
            {
                const std::int32_t money = m_world.currency().money;
                push_new_event<c_event_logic_to_game_show_island_purchase_screen>(
                    events,
                    [&](auto& e)
                    {
                        e.price = static_cast<std::int32_t>(tile->purchase_cost);
                        e.money = money;
                        e.island_reference = tile->reference;
                    });
            }
            return;
        }
        if (k == 0)
        {
            auto request = vx_make_owned<c_client_to_server_request_use_interactable>();
            request->object_id = static_cast<std::uint32_t>(interactable->index);
            request->state = true;
            m_world.push_request(std::move(request));
        }
        else if (k == 2 && may_edit && !is_carrying_other(mode))
        {
            // A workbench is named by its edit grid. If none is found for this object, no request
            // is sent.
            if (const std::optional<std::uint32_t> grid = m_world.interactable_edit_grid(*interactable))
            {
                auto request = vx_make_owned<c_client_to_server_request_use_workbench>();
                request->workbench_id = *grid;
                m_world.push_request(std::move(request));
            }
        }
        else if (k == 4 && !is_carrying_other(mode))
        {
            m_world.push_request(vx_make_owned<c_client_to_server_request_use_wardrobe>());
        }
        return;
    }

    // Reached only when no tile object is hovered. It allows taking a seated character by aiming
    // at the character itself, while interact_press handles aiming at the seat. Both send the same
    // request.
    if (target != nullptr && target->type == dynamic_object_type_character && mode == e_mode::attach_none)
    {
        const c_scene_object_character* other = m_world.find_live_character(target->id);
        if (other != nullptr && other->kind() == 1 && other->attach_mode == e_mode::attach_seated)
        {
            m_interaction_cooldown = interaction_cooldown_ticks;
            auto request = vx_make_owned<c_client_to_server_request_attach_character_to_character>();
            request->character_id = record.id;
            request->target_id = target->id;
            m_world.push_request(std::move(request));
            m_attach_requested = true;
        }
    }
    // Creatures are carried once the creature simulation knows which may be.
}

// Names only the carrier, since a character's own id is enough to say whose load is meant.
void local_interaction::request_put_down(std::uint32_t own_id)
{
    auto request = vx_make_owned<c_client_to_server_request_pickup_movable_object>();
    request->character_id = own_id;
    m_world.push_request(std::move(request));
}

// The same request grabs and lets go. Letting go passes no_index for the place and false for
// `grab`; a new grab passes the hovered place. `is_right` tells which hand is meant.
void local_interaction::request_handle(std::uint32_t vehicle_id, std::uint32_t body_index,
                                       const vx_vec3i& voxel, bool grab, bool is_right)
{
    auto request = vx_make_owned<c_client_to_server_request_attach_to_handle>();
    request->vehicle_id = vehicle_id;
    request->body_index = body_index;
    request->voxel = voxel;
    // The grab word 0x0101 is its two bytes.
    request->flag_a = grab;
    request->flag_b = grab;
    request->flag_c = is_right;
    m_world.push_request(std::move(request));
}

void local_interaction::release_button(logic_held_button& button, const logic_held_button& other_hand)
{
    if (!button.is_held)
        return;
    // Found again from its place, since the component may have gone since the press. A missing one
    // is allowed for: only its name is then left out of the request.
    c_scene_vehicle_component_base* component =
        applier_find_any_component(m_world, button.vehicle_id, button.body_index, button.voxel);
    // When both hands hold the same button, the first release sends nothing, because the other
    // hand still presses it. Composites and monitors are excepted, so there each hand reports its
    // own release.
    const bool shared = button.same_place(other_hand) &&
                        (component == nullptr ||
                         (component->as_composite() == nullptr && component->as_monitor() == nullptr));
    if (!shared)
    {
        auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
        request->vehicle_id = button.vehicle_id;
        request->body_index = button.body_index;
        request->voxel = button.voxel;
        request->is_pressed = false;
        // The point saved at the press, not where the view is now.
        request->position = button.point;
        request->button_name = component != nullptr ? component->get_display_name() : vx_string();
        m_world.push_request(std::move(request));
    }
    // Cleared even when no request was sent. That way the second hand no longer finds a partner
    // that holds the button, and its release is the one that goes out.
    button = {};
}

// The first three steps exclude one another through `to_step_4`, so one release does at most one
// of: letting go of a handle, leading a character, or putting down and grabbing. The later steps
// run whichever of these took place. A player without health only has the flags at the end reset.
void local_interaction::interact_release(c_object_record& record, c_scene_object_character& character,
                                         bool is_right)
{
    (is_right ? m_interact_right_held : m_interact_left_held) = false;
    // Still the full count for the press just ended, because count_interaction_timers has not yet
    // run with the key up.
    const bool quick = (is_right ? m_interact_right_ticks : m_interact_left_ticks) < quick_release_ticks;
    // The right hand is hold 1, the left hold 0.
    const std::uint32_t hold = is_right ? 1 : 0;
    bool& grabbed = is_right ? m_hold_right_grabbed : m_hold_left_grabbed;
    if (record.pseudo_health > 0.0f)
    {
        const e_mode mode = character.attach_mode;
        bool to_step_4 = false;
        // 1. Letting go of a handle.
        if (character.held_handle(hold) != nullptr && !grabbed)
        {
            // Skipping to step 4 matters here: the handle is often still under the view, and step
            // 3 would ask to grab it again at once.
            request_handle(no_index, no_index, {}, false, is_right);
            to_step_4 = true;
        }
        // 2. Leading a character.
        c_object_record* target = applier_find_record(m_world, m_hovered_object.record_id);
        // Needs a quick release. After a longer hold the character under the view is ignored and
        // step 3 decides.
        if (!to_step_4 && m_interaction_cooldown <= 0 && target != nullptr &&
            target->type == dynamic_object_type_character && quick)
        {
            const c_scene_object_character* other = m_world.find_live_character(target->id);
            // Somebody who already follows can be named again with the same request. Other
            // attachments, such as being seated, are refused.
            if (other != nullptr && other->kind() == 1 && is_free_or_carrying(mode) &&
                (other->attach_mode == e_mode::attach_none || other->attach_mode == e_mode::attach_following))
            {
                m_interaction_cooldown = interaction_cooldown_ticks;
                auto request = vx_make_owned<c_client_to_server_request_character_follow_character>();
                request->character_id = record.id;
                request->target_id = target->id;
                m_world.push_request(std::move(request));
            }
            // Set even when the character did not qualify, so a tap on a character does not put
            // down a load or grab a handle.
            to_step_4 = true;
        }
        // 3. Putting down, or grabbing the handle under the view.
        if (!to_step_4)
        {
            c_scene_vehicle_component_base* component = m_hovered_component.component;
            // Both the id and the mode must show a load. Putting down comes before grabbing, so
            // full hands do not take a handle.
            if (character.logic_state.carried_object_id != 0 &&
                (mode == e_mode::attach_carrying_character || mode == e_mode::attach_carrying_object ||
                 mode == e_mode::attach_carrying_creature))
            {
                request_put_down(record.id);
            }
            else if (quick && component != nullptr && component->as_handle() != nullptr)
            {
                const c_scene_vehicle_component_connector* connector = component->as_connector();
                // A handle may also be a connector, and connector kinds 5 and 6 are not grabbed.
                // Kind 0 stands for no connector or no definition.
                const std::int32_t connector_kind = connector != nullptr && connector->definition != nullptr
                                                        ? connector->definition->connector_type
                                                        : 0;
                // Only a swinging seat leaves the hands free.
                const c_scene_vehicle_component_seat* seat = character.seat;
                // A seat without a definition blocks the grab as well, since its pose is unknown.
                const bool seat_blocks =
                    seat != nullptr && (seat->definition == nullptr || seat->definition->seat_pose != 4);
                if (!(connector != nullptr && (connector_kind == 5 || connector_kind == 6)) && !seat_blocks)
                {
                    request_handle(m_hovered_component.vehicle_id, m_hovered_component.body_index,
                                   m_hovered_component.voxel, true, is_right);
                    grabbed = true;
                }
            }
        }
        // 4. The tile interactable waiting for the release.
        if (m_pending_interactable != 0)
        {
            auto request = vx_make_owned<c_client_to_server_request_use_interactable>();
            request->object_id = m_pending_interactable;
            request->state = false;
            m_world.push_request(std::move(request));
            // Cleared so that the end of use is sent once and not again on the next release.
            m_pending_interactable = 0;
        }
        // 5. and 6. The hand's button.
        logic_held_button& button = is_right ? m_held_button_right : m_held_button_left;
        // The other hand's button is passed for comparison only; just this hand's is emptied.
        release_button(button, is_right ? m_held_button_left : m_held_button_right);
        if (character.held_handle(hold) != nullptr)
            request_handle(0, 0, {}, true, is_right);
        // 7. The end of a throw, or a release aimed at nothing.
        if (m_is_throwing)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_throwing>();
            request->is_throwing = false;
            m_world.push_request(std::move(request));
            m_is_throwing = false;
        }
        // The throw's tick count outlives the flag cleared above until the next count. A throw of
        // 4 ticks aimed at nothing therefore also asks to put down, while one of 30 does not.
        // Without a throw the count is 0 and passes. A press that already asked for an attachment
        // is left out, or its own release could undo it.
        if (!m_attach_requested && m_throw_ticks <= 10 && !m_hovered_object.exists() &&
            m_hovered_component.component == nullptr)
            request_put_down(record.id);
    }
    // 8.
    m_attach_requested = false;
    // Both hands' marks are cleared whichever key was released, and for a player without health
    // too, so none is carried into the next press.
    m_hold_right_grabbed = false;
    m_hold_left_grabbed = false;
}
