/*
 * Declares events as plain data classes that describe their own body layout. Each class passes its
 * own type and its type id to the c_server_to_client_event_body template, and its fields() hands
 * the members to body_fields in the order they cross the wire. That argument order is the format
 * both ends must share; the order in which the members are declared is not. Where more than one
 * event has the same body, a small struct holds the members and fields(), and the events inherit
 * it as a second base. The member initialisers stand in for whatever a short body does not carry.
 */
#pragma once
// Server-to-client event kinds with type ids 1 to 40, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"

#include <array>
#include <cstdint>

// 1: a chat line.
class c_server_to_client_event_chat_message final
    : public c_server_to_client_event_body<c_server_to_client_event_chat_message, 1>
{
public:
    // The label is a compile-time constant kept out of fields(), so changing it leaves the body
    // layout as it is.
    static constexpr const char* label = "chat_message";
    // Both entries are strings, so swapping them would still compile and still be read without an
    // error, but the name would arrive as the text.
    auto fields() { return body_fields(message, sender_name); }

    vx_string message;
    vx_string sender_name;
};

// 2: a voice clip: audio, then where and how it is heard.
class c_server_to_client_event_voice_message final
    : public c_server_to_client_event_body<c_server_to_client_event_voice_message, 2>
{
public:
    static constexpr const char* label = "voice_message";
    auto fields()
    {
        // The two variable-length fields come first, so the later ones have no fixed offset and
        // are found only by reading in order. Behind them stand 29 bytes: three values of 4, the
        // offset of 12, the radio level of 4 and the flag of 1.
        return body_fields(audio, sender_name, voice_value, speaker_peer_id, range, offset, radio_level,
                           is_radio);
    }

    // This class treats the clip as plain bytes and attaches no format or sample rate to it.
    vx_array<std::uint8_t> audio;
    vx_string sender_name;
    std::uint32_t voice_value = 0;
    // 32 bits wide, while the peer_id members of the other events here have 16. Compare the two by
    // widening the 16-bit one: narrowing would turn 65537 into 1 and match the wrong peer.
    std::uint32_t speaker_peer_id = 0;
    float range = 0.0f;
    // Sound source minus listener, world axes.
    vx_vec3 offset;
    // Takes its place in the body whether or not is_radio is set, because fields() is a fixed list
    // with no conditional entries.
    float radio_level = 0.0f;
    bool is_radio = false;
};

// 3: a peer joined.
class c_server_to_client_event_player_connected final
    : public c_server_to_client_event_body<c_server_to_client_event_player_connected, 3>
{
public:
    static constexpr const char* label = "player_connected";
    // The three neighbouring flags share one type, so the compiler cannot notice a swap that gives
    // a peer the wrong right. Event 138 sends the admin and auth flags of a peer again, in this
    // same order but without the host flag.
    auto fields() { return body_fields(peer_id, name, is_host, is_admin, is_auth); }

    std::uint16_t peer_id = 0;
    vx_string name;
    bool is_host = false;
    bool is_admin = false;
    bool is_auth = false;
};

// 4: a peer left.
class c_server_to_client_event_player_disconnected final
    : public c_server_to_client_event_body<c_server_to_client_event_player_disconnected, 4>
{
public:
    static constexpr const char* label = "player_disconnected";
    // The name from event 3 is not repeated, so a receiver that wants to show it must still hold
    // it when this event is handled.
    auto fields() { return body_fields(peer_id); }

    std::uint16_t peer_id = 0;
};

// 5: the authority's tick rate and one peer's link figures.
class c_server_to_client_event_set_net_stats final
    : public c_server_to_client_event_body<c_server_to_client_event_set_net_stats, 5>
{
public:
    static constexpr const char* label = "set_net_stats";
    // The tick rate describes the authority, not the peer, although it stands in front of the peer
    // id. The body is 30 bytes: 4, then 2, then five statistics of 4, then 4.
    auto fields() { return body_fields(tick_rate, peer_id, stats, round_trip_time); }

    std::uint32_t tick_rate = 0;
    std::uint16_t peer_id = 0;
    // Five statistics, each sent on its own.
    std::array<vx_x32, 5> stats{};
    std::uint32_t round_trip_time = 0;
};

// 6: a peer's character appears.
class c_server_to_client_event_spawn_player final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_player, 6>
{
public:
    static constexpr const char* label = "spawn_player";
    // With the variable-length record last, the ids keep fixed offsets: the 16-bit peer id at 0
    // and the 32-bit object id at 2.
    auto fields() { return body_fields(peer_id, object_id, character_record); }

    std::uint16_t peer_id = 0;
    std::uint32_t object_id = 0;
    // Carried as bytes that are not interpreted here. A change to the record's own format needs no
    // change to fields(), but both ends must still agree on it.
    vx_array<std::uint8_t> character_record;
};

// 7: a peer's character input.
class c_server_to_client_event_set_input final
    : public c_server_to_client_event_body<c_server_to_client_event_set_input, 7>
{
public:
    static constexpr const char* label = "set_input";
    // Events 162, 163 and 164 carry parts of a peer's input block (buttons, one axis, movement and
    // look), so a peer's input can also change without this event.
    auto fields() { return body_fields(peer_id, input); }

    std::uint16_t peer_id = 0;
    c_character_input_state input;
};

// 8: a camera position and rotation.
class c_server_to_client_event_set_camera_position final
    : public c_server_to_client_event_body<c_server_to_client_event_set_camera_position, 8>
{
public:
    static constexpr const char* label = "set_camera_position";
    auto fields() { return body_fields(position, rotation); }

    // Positions do not share one type across these events: this one has 4 bytes per coordinate,
    // while event 11 uses doubles with 8. Changing the type here changes the length of the body
    // and moves the rotation behind it.
    vx_x32_3 position;
    vx_quat rotation;
};

// 9: the client may spawn its character now. No body.
class c_server_to_client_event_notify_ready_to_spawn final
    : public c_server_to_client_event_body<c_server_to_client_event_notify_ready_to_spawn, 9>
{
public:
    static constexpr const char* label = "notify_ready_to_spawn";
    // With an empty list the arrival of the type id is the whole message, and a short read has
    // nothing to fill in.
    auto fields() { return body_fields(); }
};

// 10: whether every player sleeps.
class c_server_to_client_event_set_sleep final
    : public c_server_to_client_event_body<c_server_to_client_event_set_sleep, 10>
{
public:
    static constexpr const char* label = "set_sleep";
    auto fields() { return body_fields(all_asleep); }

    // Starts as false, so a body that lacks its single byte means that somebody is still awake.
    bool all_asleep = false;
};

// 11: a peer character's position relative to a vehicle body.
class c_server_to_client_event_set_peer_transform final
    : public c_server_to_client_event_body<c_server_to_client_event_set_peer_transform, 11>
{
public:
    static constexpr const char* label = "set_peer_transform";
    // The position comes before the vehicle and body that give it meaning, so it can be turned
    // into a world position only after the whole body is read. The length is 34 bytes: 2 + 24 + 4
    // + 4.
    auto fields() { return body_fields(peer_id, position, vehicle_id, body_index); }

    std::uint16_t peer_id = 0;
    vx_vec3d position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

// 12: a peer character's animation states and switches.
class c_server_to_client_event_set_animation_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_animation_state, 12>
{
public:
    static constexpr const char* label = "set_animation_state";
    // With state_a = 7 and state_b = 9 the wire carries the peer id, then 9, then 7. Both states
    // are 16 bits wide, so a reader that takes them in the other order gets no error, only the
    // wrong animation.
    auto fields() { return body_fields(peer_id, state_b, state_a, flag_a, flag_b, flag_c, overlay); }

    std::uint16_t peer_id = 0;
    // Sent before state_a.
    std::uint16_t state_b = 0;
    std::uint16_t state_a = 0;
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
    bool overlay = false;
};

// 13: a character follows another.
class c_server_to_client_event_character_follow_character final
    : public c_server_to_client_event_body<c_server_to_client_event_character_follow_character, 13>
{
public:
    static constexpr const char* label = "character_follow_character";
    // Event 14 has the same three fields in the same order, so the type id alone tells following
    // from holding on.
    auto fields() { return body_fields(peer_id, character_id, target_id); }

    std::uint16_t peer_id = 0;
    std::uint32_t character_id = 0;
    std::uint32_t target_id = 0;
};

// 14: a character holds on to another.
class c_server_to_client_event_attach_character_to_character final
    : public c_server_to_client_event_body<c_server_to_client_event_attach_character_to_character, 14>
{
public:
    static constexpr const char* label = "attach_character_to_character";
    // The two character ids have the same type, and their order is what separates the one that
    // holds on from the one it holds.
    auto fields() { return body_fields(peer_id, character_id, target_id); }

    std::uint16_t peer_id = 0;
    std::uint32_t character_id = 0;
    std::uint32_t target_id = 0;
};

// 15: a character takes a ladder.
class c_server_to_client_event_attach_character_to_ladder final
    : public c_server_to_client_event_body<c_server_to_client_event_attach_character_to_ladder, 15>
{
public:
    static constexpr const char* label = "attach_character_to_ladder";
    // value_b is signed so that -1 can mark a vehicle's ladder. It is also the last field and
    // starts at 0, so a body cut before it does not read as a vehicle's ladder.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, value_a, position, value_b); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_x32 value_a;
    vx_x32_3 position;
    // -1 when the ladder belongs to a vehicle.
    std::int32_t value_b = 0;
};

// 16: a character leaves a ladder.
class c_server_to_client_event_detach_character_from_ladder final
    : public c_server_to_client_event_body<c_server_to_client_event_detach_character_from_ladder, 16>
{
public:
    static constexpr const char* label = "detach_character_from_ladder";
    // Unlike event 15 this names the vehicle without a body index, so the body is 18 bytes: 2 + 4
    // + 12.
    auto fields() { return body_fields(peer_id, vehicle_id, position); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    vx_vec3 position;
};

// 17: a character takes a handle.
class c_server_to_client_event_attach_to_handle final
    : public c_server_to_client_event_body<c_server_to_client_event_attach_to_handle, 17>
{
public:
    static constexpr const char* label = "attach_to_handle";
    // The flags sit at offsets 22, 23 and 24, after 2 + 4 + 4 + 12 bytes. If only flag_1 is set,
    // the wire carries false, false, true.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, flag_2, flag_3, flag_1); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // Together with the vehicle id and body index this picks out one component: the vehicle, a
    // body of it, then the cell. Events 23 to 30 and 32 to 34 address a component with the same
    // three values.
    vx_vec3i voxel;
    // The three handle flags go second, third, first.
    bool flag_2 = false;
    bool flag_3 = false;
    bool flag_1 = false;
};

// 18: a character sits down.
class c_server_to_client_event_attach_character_to_seat final
    : public c_server_to_client_event_body<c_server_to_client_event_attach_character_to_seat, 18>
{
public:
    static constexpr const char* label = "attach_character_to_seat";
    // The peer id is at offset 4 here, but at 0 in event 19. Code that took the first two bytes of
    // a body for the peer id would get part of the vehicle id.
    auto fields() { return body_fields(vehicle_id, peer_id, body_index, value_a, position); }

    // Sent before peer_id.
    std::uint32_t vehicle_id = 0;
    std::uint16_t peer_id = 0;
    std::uint32_t body_index = 0;
    // The seat value and seat voxel of the request.
    vx_x32 value_a;
    vx_x32_3 position;
};

// 19: a character leaves a seat.
class c_server_to_client_event_detach_character_from_seat final
    : public c_server_to_client_event_body<c_server_to_client_event_detach_character_from_seat, 19>
{
public:
    static constexpr const char* label = "detach_character_from_seat";
    // The body index and seat of event 18 are not repeated, so a receiver that needs them must
    // have kept them.
    auto fields() { return body_fields(peer_id, vehicle_id); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
};

// 20: a character uses an interactable.
class c_server_to_client_event_use_interactable final
    : public c_server_to_client_event_body<c_server_to_client_event_use_interactable, 20>
{
public:
    static constexpr const char* label = "use_interactable";
    // The flag is sent as a value, not as a request to toggle, and a body cut before it reads as
    // false.
    auto fields() { return body_fields(peer_id, object_id, state); }

    std::uint16_t peer_id = 0;
    std::uint32_t object_id = 0;
    bool state = false;
};

// 21: an object is picked up.
class c_server_to_client_event_pickup_movable_object final
    : public c_server_to_client_event_body<c_server_to_client_event_pickup_movable_object, 21>
{
public:
    static constexpr const char* label = "pickup_movable_object";
    // Both ids are 32 bits wide, so neither has the type of the 16-bit peer id that opens the
    // neighbouring events.
    auto fields() { return body_fields(id_a, id_b, flag, position); }

    std::uint32_t id_a = 0;
    std::uint32_t id_b = 0;
    bool flag = false;
    vx_x32_3 position;
};

// 22: a character throws or stops.
class c_server_to_client_event_set_throwing final
    : public c_server_to_client_event_body<c_server_to_client_event_set_throwing, 22>
{
public:
    static constexpr const char* label = "set_throwing";
    // Carries the state itself, so handling the same event twice gives the same result as handling
    // it once.
    auto fields() { return body_fields(peer_id, is_throwing); }

    std::uint16_t peer_id = 0;
    bool is_throwing = false;
};

// 23: a vehicle component is repaired.
class c_server_to_client_event_repair_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_repair_vehicle, 23>
{
public:
    static constexpr const char* label = "repair_vehicle";
    // The voxel is a whole-number cell that names the component, while the position is a separate
    // point in doubles. Neither replaces the other, and the body is 50 bytes: 2 + 4 + 4 + 12 + 24
    // + 4.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, position, value); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    vx_vec3d position;
    std::uint32_t value = 0;
};

// 24: a vehicle button is used.
class c_server_to_client_event_use_vehicle_button final
    : public c_server_to_client_event_body<c_server_to_client_event_use_vehicle_button, 24>
{
public:
    static constexpr const char* label = "use_vehicle_button";
    // The vector stands between the two flags: flag_a is at offset 22, the vector at 23 and flag_b
    // at 35. Moving the flags together would shift the vector by one byte and garble it for a peer
    // that keeps the old order.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, flag_a, vector, flag_b); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    // Pressed.
    bool flag_a = false;
    // A second position.
    vx_x32_3 vector;
    bool flag_b = false;
};

// 25: a keypad value.
class c_server_to_client_event_set_vehicle_button_float_input final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_button_float_input, 25>
{
public:
    static constexpr const char* label = "set_vehicle_button_float_input";
    // The value and index are both 4 bytes, so reading them in the wrong order raises no error. A
    // value of 1.0f has the bits 0x3F800000 and would come out as index 1065353216.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, value, index); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    float value = 0.0f;
    // 0 or 1, by the keypad that sent the value.
    std::uint32_t index = 0;
};

// Events 26 and 27: a level of a vehicle component, by the keypad index.
struct c_vehicle_level_fields
{
    // One layout of 30 bytes for two events, so a field added or moved here changes both. The
    // struct has no type id and is not an event by itself.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, level, index); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    float level = 0.0f;
    std::uint32_t index = 0;
};

// 26: a tank level.
class c_server_to_client_event_set_vehicle_tank_level final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_tank_level, 26>,
      public c_vehicle_level_fields
{
public:
    // fields() is found in the second base. If the event body template also declared a member of
    // that name, the lookup from this class would be ambiguous and would not compile.
    static constexpr const char* label = "set_vehicle_tank_level";
};

// 27: a hopper level.
class c_server_to_client_event_set_vehicle_hopper_level final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_hopper_level, 27>,
      public c_vehicle_level_fields
{
public:
    // The body is the same as that of event 26, so only the id 27 tells the receiver that a hopper
    // is meant and not a tank.
    static constexpr const char* label = "set_vehicle_hopper_level";
};

// 28: a battery level.
class c_server_to_client_event_set_vehicle_battery_level final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_battery_level, 28>
{
public:
    static constexpr const char* label = "set_vehicle_battery_level";
    // This is the tank and hopper layout without the index at the end: 26 bytes instead of 30.
    // Inheriting c_vehicle_level_fields here would therefore add 4 bytes to the body.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, level); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    float level = 0.0f;
};

// 29: a gun value.
class c_server_to_client_event_set_vehicle_gun final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_gun, 29>
{
public:
    static constexpr const char* label = "";
    // The value is an unsigned integer at offset 22, where event 28 has a float. Both bodies are
    // 26 bytes long, so the length does not tell them apart.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, value); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    std::uint32_t value = 0;
};

// 30: an item moves to or from a vehicle inventory.
class c_server_to_client_event_use_vehicle_inventory final
    : public c_server_to_client_event_body<c_server_to_client_event_use_vehicle_inventory, 30>
{
public:
    static constexpr const char* label = "use_vehicle_inventory";
    // The slot goes ahead of the vehicle address, the reverse of events 32 to 34. A change in the
    // serialised size of c_inventory_slot therefore moves vehicle_id, body_index and voxel here.
    auto fields() { return body_fields(peer_id, slot_index, slot, vehicle_id, body_index, voxel); }

    std::uint16_t peer_id = 0;
    std::uint32_t slot_index = 0;
    c_inventory_slot slot;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
};

// 31: a parachute opens or closes.
class c_server_to_client_event_set_parachute_open final
    : public c_server_to_client_event_body<c_server_to_client_event_set_parachute_open, 31>
{
public:
    static constexpr const char* label = "set_parachute_open";
    // The desired state is sent, not a toggle; a body without the flag reads as closed.
    auto fields() { return body_fields(peer_id, is_open); }

    std::uint16_t peer_id = 0;
    bool is_open = false;
};

// Events 32 to 34: a held item used on a vehicle component.
struct c_vehicle_slot_event_fields
{
    // Shared by three events, so any change here reaches all of them. The order is who acts, the
    // component acted on, the index and contents of the slot, then the flag.
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, value, slot, flag); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    // The inventory slot index of slot.
    std::uint32_t value = 0;
    c_inventory_slot slot;
    bool flag = false;
};

// 32: a rope hook is used.
class c_server_to_client_event_use_rope_hook final
    : public c_server_to_client_event_body<c_server_to_client_event_use_rope_hook, 32>,
      public c_vehicle_slot_event_fields
{
public:
    // A fields() declared in this class would hide the inherited one, which is the way to give
    // this event a layout of its own without touching events 33 and 34.
    static constexpr const char* label = "use_rope_hook";
};

// 33: an ammo belt is reloaded.
class c_server_to_client_event_reload_ammo_belt final
    : public c_server_to_client_event_body<c_server_to_client_event_reload_ammo_belt, 33>,
      public c_vehicle_slot_event_fields
{
public:
    static constexpr const char* label = "reload_ammo_belt";
};

// 34: coal is loaded.
class c_server_to_client_event_load_coal final
    : public c_server_to_client_event_body<c_server_to_client_event_load_coal, 34>,
      public c_vehicle_slot_event_fields
{
public:
    // Nothing in the body says that coal is meant; the receiver knows it from type id 34 alone.
    static constexpr const char* label = "load_coal";
};

// 35: a transponder locator pulses.
class c_server_to_client_event_transponder_locator_pulse final
    : public c_server_to_client_event_body<c_server_to_client_event_transponder_locator_pulse, 35>
{
public:
    static constexpr const char* label = "transponder_locator_pulse";
    // Names the peer and no component. Event 132 is the counterpart for a locator on a vehicle,
    // with voxel, vehicle and body.
    auto fields() { return body_fields(peer_id); }

    std::uint16_t peer_id = 0;
};

// 36: a character's inventory slot.
class c_server_to_client_event_set_inventory_item final
    : public c_server_to_client_event_body<c_server_to_client_event_set_inventory_item, 36>
{
public:
    static constexpr const char* label = "set_inventory_item";
    // Events 36 to 40 name the character by a 32-bit id and carry no peer id, so code that starts
    // from a peer must first find its character.
    auto fields() { return body_fields(character_id, slot_index, slot, flag); }

    std::uint32_t character_id = 0;
    std::uint32_t slot_index = 0;
    c_inventory_slot slot;
    bool flag = false;
};

// 37: a character's active slot.
class c_server_to_client_event_set_active_inventory_slot final
    : public c_server_to_client_event_body<c_server_to_client_event_set_active_inventory_slot, 37>
{
public:
    static constexpr const char* label = "set_active_inventory_slot";
    // Sends the index without the contents, so the receiver relies on what it already holds for
    // that slot, for example from event 36.
    auto fields() { return body_fields(character_id, slot_index); }

    std::uint32_t character_id = 0;
    std::uint32_t slot_index = 0;
};

// 38: a character uses an item.
class c_server_to_client_event_on_use_inventory_equipment final
    : public c_server_to_client_event_body<c_server_to_client_event_on_use_inventory_equipment, 38>
{
public:
    static constexpr const char* label = "on_use_inventory_equipment";
    // The slot contents travel with the index, so the item used can be known even if the
    // receiver's own copy of the slot differs.
    auto fields() { return body_fields(character_id, slot_index, slot, position); }

    std::uint32_t character_id = 0;
    std::uint32_t slot_index = 0;
    c_inventory_slot slot;
    vx_vec3 position;
};

// 39: an item plays a sound.
class c_server_to_client_event_play_equipment_sfx final
    : public c_server_to_client_event_body<c_server_to_client_event_play_equipment_sfx, 39>
{
public:
    static constexpr const char* label = "play_equipment_sfx";
    // The sound is given by name, whereas events 158 and 167 use an index. The string lies in the
    // middle: the two integers before it stay at offsets 0 and 4, and the last 9 bytes (a flag and
    // two floats) start wherever it ends.
    auto fields() { return body_fields(character_id, value, sound_name, flag, value_a, value_b); }

    std::uint32_t character_id = 0;
    std::uint32_t value = 0;
    vx_string sound_name;
    bool flag = false;
    float value_a = 0.0f;
    float value_b = 0.0f;
};

// 40: a character value and two flags.
class c_server_to_client_event_set_character_data final
    : public c_server_to_client_event_body<c_server_to_client_event_set_character_data, 40>
{
public:
    static constexpr const char* label = "";
    // The body is 10 bytes: the id at 0, the float at 4 and the flags at 8 and 9. A body cut after
    // 8 bytes still delivers the value and leaves both flags false.
    auto fields() { return body_fields(character_id, value, flag_a, flag_b); }

    std::uint32_t character_id = 0;
    float value = 0.0f;
    bool flag_a = false;
    bool flag_b = false;
};
