/*
 * Gives the first half of the client request kinds as plain data classes. A kind hands itself and
 * its type id to the request body base, has a label as its traffic name and lists its fields in
 * fields(); that list, not the order of the members, sets the order on the wire. The closing list
 * names the kinds in type id order, and client_to_server_requests.h joins it to the list for 53 to
 * 104. A new or moved kind therefore needs its id and its place in the list to agree.
 */
#pragma once
// Client-to-server request kinds with type ids 1 to 52, each with its fields in wire order and
// the defaults it reads short with.

#include "engine/core/math/vx_mat_types.h"
#include "net/messages/c_client_to_server_request.h"

#include <cstdint>

// 1: the player's whole control state.
class c_client_to_server_request_set_input final
    : public c_client_to_server_request_body<c_client_to_server_request_set_input, 1>
{
public:
    static constexpr const char* label = "set_input";
    // The reserved word follows the input record on the wire. It is built here as a temporary with
    // no member behind it, so the request keeps no value for it, but dropping it would still
    // change the layout of the body.
    auto fields() { return body_fields(input, body_reserved_word{}); }

    // Holds the change flags as well, which serialise_input_state leaves out; a request filled
    // through that function keeps them at false whatever the sender had set.
    c_character_input_state input;
};

// 2: a chat line (its traffic name lacks the first letter).
class c_client_to_server_request_send_chat_message final
    : public c_client_to_server_request_body<c_client_to_server_request_send_chat_message, 2>
{
public:
    static constexpr const char* label = "end_chat_message";
    // The text is the whole body. The speaker is not named in it, so who wrote the line has to
    // come from the sender of the request.
    auto fields() { return body_fields(text); }

    vx_string text;
};

// 3: one captured voice packet.
class c_client_to_server_request_send_voice_message final
    : public c_client_to_server_request_body<c_client_to_server_request_send_voice_message, 3>
{
public:
    static constexpr const char* label = "send_voice_message";
    // The audio has no fixed length, so where voice_value starts depends on the packet; the audio
    // has to be read first to find it.
    auto fields() { return body_fields(audio, voice_value); }

    vx_array<std::uint8_t> audio;
    std::uint32_t voice_value = 0;
};

// 4: whether the player is talking.
class c_client_to_server_request_update_voice_state final
    : public c_client_to_server_request_body<c_client_to_server_request_update_voice_state, 4>
{
public:
    static constexpr const char* label = "update_voice_state";
    auto fields() { return body_fields(is_talking); }

    // Carries the state itself, not a toggle. A body that ends early leaves false, so such a
    // request says the player is silent.
    bool is_talking = false;
};

// 5: use an interactable object; the two ways of use send false and true.
class c_client_to_server_request_use_interactable final
    : public c_client_to_server_request_body<c_client_to_server_request_use_interactable, 5>
{
public:
    static constexpr const char* label = "use_interactable";
    // A missing state reads as false, which is also what one of the two ways of use sends, so the
    // fields alone do not tell the two cases apart.
    auto fields() { return body_fields(object_id, state); }

    std::uint32_t object_id = 0;
    bool state = false;
};

// 6: pick up or put down a movable object.
class c_client_to_server_request_pickup_movable_object final
    : public c_client_to_server_request_body<c_client_to_server_request_pickup_movable_object, 6>
{
public:
    static constexpr const char* label = "pickup_movable_object";
    // The character comes before the object. Both ids are 32-bit numbers, so swapping them here
    // would still compile and would send each id as the other.
    auto fields() { return body_fields(character_id, object_id, is_pickup, position); }

    std::uint32_t character_id = 0;
    std::uint32_t object_id = 0;
    bool is_pickup = false;
    // A vx_vec3, while the positions of requests 22 and 32 are vx_vec3d. Changing the type changes
    // the message, so both sides would have to change together.
    vx_vec3 position;
};

// 7: collect a loot object.
class c_client_to_server_request_collect_loot final
    : public c_client_to_server_request_body<c_client_to_server_request_collect_loot, 7>
{
public:
    static constexpr const char* label = "collect_loot";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};

// 8: the character starts or stops a throw.
class c_client_to_server_request_set_throwing final
    : public c_client_to_server_request_body<c_client_to_server_request_set_throwing, 8>
{
public:
    static constexpr const char* label = "set_throwing";
    auto fields() { return body_fields(is_throwing); }

    bool is_throwing = false;
};

// 9: repair a vehicle at a voxel.
class c_client_to_server_request_repair_vehicle final
    : public c_client_to_server_request_body<c_client_to_server_request_repair_vehicle, 9>
{
public:
    static constexpr const char* label = "repair_vehicle";
    // The voxel means something only together with the vehicle and body ids in front of it.
    // Requests 10, 11 and 16 open with the same three fields in the same order.
    auto fields() { return body_fields(vehicle_id, body_index, voxel, position, value); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    vx_vec3d position;
    std::uint32_t value = 0;
};

// 10: press or release a vehicle button; with flag_b set the add-on scripts are not told.
class c_client_to_server_request_use_vehicle_button final
    : public c_client_to_server_request_body<c_client_to_server_request_use_vehicle_button, 10>
{
public:
    static constexpr const char* label = "use_vehicle_button";
    auto fields()
    {
        // The name has no fixed length and goes last, so the fields before it keep their places
        // whatever the button is called. is_pressed sits between the voxel and the position.
        return body_fields(vehicle_id, body_index, voxel, is_pressed, position, flag_b, button_name);
    }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    bool is_pressed = false;
    vx_vec3 position;
    // Stays false when the body ends before it, so by default the add-on scripts are told of the
    // press.
    bool flag_b = false;
    vx_string button_name;
};

// 11: a number typed into a keypad; index tells which keypad.
class c_client_to_server_request_set_vehicle_button_float_input final
    : public c_client_to_server_request_body<c_client_to_server_request_set_vehicle_button_float_input, 11>
{
public:
    static constexpr const char* label = "set_vehicle_button_float_input";
    // The number goes before the index that says which keypad it is for. A body that ends after
    // the value therefore reads as index 0.
    auto fields() { return body_fields(vehicle_id, body_index, voxel, value, index); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    float value = 0.0f;
    std::uint32_t index = 0;
};

// 12: sit down in a seat.
class c_client_to_server_request_attach_character_to_seat final
    : public c_client_to_server_request_body<c_client_to_server_request_attach_character_to_seat, 12>
{
public:
    static constexpr const char* label = "attach_character_to_seat";
    // seat_value stands between the body and the voxel here, unlike requests 9 to 11, where the
    // voxel follows the body at once. Copying that layout would put the voxel where the reader
    // expects seat_value.
    auto fields() { return body_fields(vehicle_id, body_index, seat_value, voxel); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    std::uint32_t seat_value = 0;
    vx_vec3i voxel;
};

// 13: leave the seat.
class c_client_to_server_request_detach_character_from_seat final
    : public c_client_to_server_request_body<c_client_to_server_request_detach_character_from_seat, 13>
{
public:
    static constexpr const char* label = "detach_character_from_seat";
    // Names the vehicle alone, without body, voxel or seat_value, so which seat is left has to
    // follow from who sent the request.
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 14: climb onto a ladder; value_b is -1 (all bits) for a vehicle's ladder.
class c_client_to_server_request_attach_to_ladder final
    : public c_client_to_server_request_body<c_client_to_server_request_attach_to_ladder, 14>
{
public:
    static constexpr const char* label = "attach_to_ladder";
    auto fields() { return body_fields(vehicle_id, body_index, value_a, position, value_b); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    std::uint32_t value_a = 0;
    vx_x32_3 position;
    // Unsigned, so -1 is stored as 4294967295 (0xFFFFFFFF). The default 0 does not stand for a
    // vehicle's ladder: a sender has to set that mark itself, and a body cut off before this field
    // reads as 0.
    std::uint32_t value_b = 0;
};

// 15: leave the ladder.
class c_client_to_server_request_detach_from_ladder final
    : public c_client_to_server_request_body<c_client_to_server_request_detach_from_ladder, 15>
{
public:
    static constexpr const char* label = "detach_from_ladder";
    // Shorter than request 14: the body index and the two plain values are left out, and the
    // position follows the vehicle id directly.
    auto fields() { return body_fields(vehicle_id, position); }

    std::uint32_t vehicle_id = 0;
    vx_vec3 position;
};

// 16: take hold of a handle.
class c_client_to_server_request_attach_to_handle final
    : public c_client_to_server_request_body<c_client_to_server_request_attach_to_handle, 16>
{
public:
    static constexpr const char* label = "attach_to_handle";
    // The three flags are told apart by their order alone. All are bool, so swapping two of them
    // compiles and changes what the receiver sees.
    auto fields() { return body_fields(vehicle_id, body_index, voxel, flag_a, flag_b, flag_c); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
};

// 17: one object carries another.
class c_client_to_server_request_attach_character_to_character final
    : public c_client_to_server_request_body<c_client_to_server_request_attach_character_to_character, 17>
{
public:
    static constexpr const char* label = "attach_character_to_character";
    // character_id goes first and target_id second. The two play different parts, and since they
    // have the same type a swap would turn the relation round without an error.
    auto fields() { return body_fields(character_id, target_id); }

    std::uint32_t character_id = 0;
    std::uint32_t target_id = 0;
};

// 18: one character follows another.
class c_client_to_server_request_character_follow_character final
    : public c_client_to_server_request_body<c_client_to_server_request_character_follow_character, 18>
{
public:
    static constexpr const char* label = "character_follow_character";
    // The same two fields in the same order as request 17; the type id alone tells following from
    // carrying.
    auto fields() { return body_fields(character_id, target_id); }

    std::uint32_t character_id = 0;
    std::uint32_t target_id = 0;
};

// 19: open a workbench.
class c_client_to_server_request_use_workbench final
    : public c_client_to_server_request_body<c_client_to_server_request_use_workbench, 19>
{
public:
    static constexpr const char* label = "use_workbench";
    auto fields() { return body_fields(workbench_id); }

    std::uint32_t workbench_id = 0;
};

// 20: open the wardrobe. No body.
class c_client_to_server_request_use_wardrobe final
    : public c_client_to_server_request_body<c_client_to_server_request_use_wardrobe, 20>
{
public:
    static constexpr const char* label = "use_wardrobe";
    // An empty field list: the type id is the entire message, and there is no field that a short
    // body could leave at its default.
    auto fields() { return body_fields(); }
};

// 21: close the wardrobe with the player's new outfit.
class c_client_to_server_request_leave_wardrobe final
    : public c_client_to_server_request_body<c_client_to_server_request_leave_wardrobe, 21>
{
public:
    static constexpr const char* label = "leave_wardrobe";
    // The outfit travels as raw bytes that this class does not look into, so their length and form
    // are a matter for the code that unpacks them. A request without a body leaves the array
    // empty.
    auto fields() { return body_fields(outfit_data); }

    vx_array<std::uint8_t> outfit_data;
};

// 22: move the player's character.
class c_client_to_server_request_teleport final
    : public c_client_to_server_request_body<c_client_to_server_request_teleport, 22>
{
public:
    static constexpr const char* label = "teleport";
    // The body gives the place but no character, so the one to move has to follow from the sender.
    auto fields() { return body_fields(position); }

    vx_vec3d position;
};

// 23: buy an island tile; with flag set no money is charged.
class c_client_to_server_request_purchase_island final
    : public c_client_to_server_request_body<c_client_to_server_request_purchase_island, 23>
{
public:
    static constexpr const char* label = "purchase_island";
    // Both tile numbers are signed, so a tile such as (-3, 5) can be named.
    auto fields() { return body_fields(tile_x, tile_z, flag); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    // False by default, so a body that stops after the tile is an ordinary purchase that costs
    // money.
    bool flag = false;
};

// 24: buy every island. No body.
class c_client_to_server_request_purchase_islands_all final
    : public c_client_to_server_request_body<c_client_to_server_request_purchase_islands_all, 24>
{
public:
    static constexpr const char* label = "purchase_islands_all";
    // With neither tile nor flag in the body, this request cannot say whether money is charged, as
    // request 23 can.
    auto fields() { return body_fields(); }
};

// 25: ask for a vehicle's data; answered with a set-vehicle-data message.
class c_client_to_server_request_get_vehicle_data final
    : public c_client_to_server_request_body<c_client_to_server_request_get_vehicle_data, 25>
{
public:
    static constexpr const char* label = "get_vehicle_data";
    // The body is the same single id as in requests 13, 26 and 39, so these kinds differ on the
    // wire by their type id alone.
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 26: take a vehicle back into the workbench.
class c_client_to_server_request_edit_vehicle final
    : public c_client_to_server_request_body<c_client_to_server_request_edit_vehicle, 26>
{
public:
    static constexpr const char* label = "edit_vehicle";
    // The workbench is not named: the body has the vehicle's id and nothing on where the vehicle
    // is taken.
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 27: move a vehicle.
class c_client_to_server_request_teleport_vehicle final
    : public c_client_to_server_request_body<c_client_to_server_request_teleport_vehicle, 27>
{
public:
    static constexpr const char* label = "teleport_vehicle";
    // There is no destination in the body, in contrast to the character's teleport in request 22,
    // so where the vehicle goes has to be settled by the receiver.
    auto fields() { return body_fields(vehicle_id, flag); }

    std::uint32_t vehicle_id = 0;
    bool flag = false;
};

// 28: set the clock (clients send six o'clock or noon).
class c_client_to_server_request_set_time_of_day final
    : public c_client_to_server_request_body<c_client_to_server_request_set_time_of_day, 28>
{
public:
    static constexpr const char* label = "set_time_of_day";
    // The minute goes before the hour. Six o'clock is sent as 0, 6 and noon as 0, 12; with the two
    // swapped, six o'clock would be read as six minutes past midnight.
    auto fields() { return body_fields(minute, hour); }

    std::uint32_t minute = 0;
    std::uint32_t hour = 0;
};

// 29: update time of day. No body.
class c_client_to_server_request_update_time_of_day final
    : public c_client_to_server_request_body<c_client_to_server_request_update_time_of_day, 29>
{
public:
    static constexpr const char* label = "update_time_of_day";
    // No time is carried here; a client that wants a certain time sends request 28 or 47.
    auto fields() { return body_fields(); }
};

// 30: accepted and ignored by the server.
class c_client_to_server_request_set_weather final
    : public c_client_to_server_request_body<c_client_to_server_request_set_weather, 30>
{
public:
    static constexpr const char* label = "set_weather";
    // The value is still part of the message although the server makes no use of it. The kind
    // holds place 30 in the closing list, so taking it out would leave a gap between ids 29 and
    // 31.
    auto fields() { return body_fields(value); }

    std::uint32_t value = 0;
};

// 31: clear all vehicles. No body.
class c_client_to_server_request_clear_all_vehicles final
    : public c_client_to_server_request_body<c_client_to_server_request_clear_all_vehicles, 31>
{
public:
    static constexpr const char* label = "clear_all_vehicles";
    auto fields() { return body_fields(); }
};

// 32: travel to a position.
class c_client_to_server_request_fast_travel final
    : public c_client_to_server_request_body<c_client_to_server_request_fast_travel, 32>
{
public:
    static constexpr const char* label = "fast_travel";
    // The flag goes last, so a body that carries just the position reads with flag false.
    auto fields() { return body_fields(position, flag); }

    vx_vec3d position;
    bool flag = false;
};

// 33: load a vehicle file at a place.
class c_client_to_server_request_debug_spawn_vehicle final
    : public c_client_to_server_request_body<c_client_to_server_request_debug_spawn_vehicle, 33>
{
public:
    static constexpr const char* label = "debug_spawn_vehicle";
    // The request carries a path and not the vehicle itself, so the file has to exist where it is
    // loaded. The path has no fixed length and goes behind the transform, whose place therefore
    // does not depend on it.
    auto fields() { return body_fields(transform, file_path); }

    vx_mat4d transform;
    vx_string file_path;
};

// 34: make a character; item_type goes into its slot 10 (0 for none).
class c_client_to_server_request_debug_spawn_character final
    : public c_client_to_server_request_body<c_client_to_server_request_debug_spawn_character, 34>
{
public:
    static constexpr const char* label = "debug_spawn_character";
    // value_c goes before value_a and value_b, against the order of their names, and is the one
    // 64-bit field of the three. Sorting them by name would change what the reader finds behind
    // the transform.
    auto fields() { return body_fields(transform, value_c, value_a, value_b, flag, item_type); }

    vx_mat4d transform;
    std::uint64_t value_c = 0;
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    bool flag = false;
    // 0 is both the default and the mark for no item, so a body that ends before this field makes
    // a character with nothing put into slot 10.
    std::uint32_t item_type = 0;
};

// 35: make an animal.
class c_client_to_server_request_debug_spawn_animal final
    : public c_client_to_server_request_body<c_client_to_server_request_debug_spawn_animal, 35>
{
public:
    static constexpr const char* label = "debug_spawn_animal";
    // The helper queue_request_debug_spawn_animal takes its arguments in this same order. A size
    // that is left out reads as 0, not as 1, so a sender has to write it.
    auto fields() { return body_fields(transform, kind, size); }

    vx_mat4d transform;
    std::uint32_t kind = 0;
    float size = 0.0f;
};

// 36: make a creature.
class c_client_to_server_request_spawn_creature final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_creature, 36>
{
public:
    static constexpr const char* label = "spawn_creature";
    // The layout equals that of request 35; the type id says whether kind names an animal or a
    // creature.
    auto fields() { return body_fields(transform, kind, size); }

    vx_mat4d transform;
    std::uint32_t kind = 0;
    float size = 0.0f;
};

// 37: make a fish.
class c_client_to_server_request_spawn_fish final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_fish, 37>
{
public:
    static constexpr const char* label = "spawn_fish";
    // The kind leads here, whereas requests 35 and 36 put a transform first. A fish gets a
    // position and a direction in place of the transform, and a direction alone gives no roll
    // about its own axis.
    auto fields() { return body_fields(kind, position, direction, size); }

    std::uint32_t kind = 0;
    vx_vec3d position;
    vx_vec3 direction;
    float size = 0.0f;
};

// 38: ask for a tile's state.
class c_client_to_server_request_update_tile_state final
    : public c_client_to_server_request_body<c_client_to_server_request_update_tile_state, 38>
{
public:
    static constexpr const char* label = "update_tile_state";
    // The same signed tile pair that opens request 23, without the flag behind it.
    auto fields() { return body_fields(tile_x, tile_z); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// 39: ask for a vehicle's state.
class c_client_to_server_request_get_vehicle_state final
    : public c_client_to_server_request_body<c_client_to_server_request_get_vehicle_state, 39>
{
public:
    static constexpr const char* label = "get_vehicle_state";
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 40: the three values of the weather override.
class c_client_to_server_request_set_weather_parameters final
    : public c_client_to_server_request_body<c_client_to_server_request_set_weather_parameters, 40>
{
public:
    static constexpr const char* label = "set_weather_parameters";
    // The three values travel together, so one cannot be changed alone: a sender that wants a new
    // value_b has to repeat the current value_a and value_c, or they go out as 0.
    auto fields() { return body_fields(value_a, value_b, value_c); }

    float value_a = 0.0f;
    float value_b = 0.0f;
    float value_c = 0.0f;
};

// 41: uncover the map. No body.
class c_client_to_server_request_clear_fow final
    : public c_client_to_server_request_body<c_client_to_server_request_clear_fow, 41>
{
public:
    static constexpr const char* label = "clear_fow";
    auto fields() { return body_fields(); }
};

// 42: run or stop the weather.
class c_client_to_server_request_set_weather_stepping final
    : public c_client_to_server_request_body<c_client_to_server_request_set_weather_stepping, 42>
{
public:
    static constexpr const char* label = "set_weather_stepping";
    // Gives the wanted state outright, so the sender need not know whether the weather is running
    // at the moment. Left out, it reads as false.
    auto fields() { return body_fields(stepping); }

    bool stepping = false;
};

// 43: play an emote.
class c_client_to_server_request_play_emote_index final
    : public c_client_to_server_request_body<c_client_to_server_request_play_emote_index, 43>
{
public:
    static constexpr const char* label = "play_emote_index";
    // The emote is chosen by number and not by name, so both sides have to number the emotes
    // alike.
    auto fields() { return body_fields(emote_index); }

    std::uint32_t emote_index = 0;
};

// 44: notify waiting to spawn. No body.
class c_client_to_server_request_notify_waiting_to_spawn final
    : public c_client_to_server_request_body<c_client_to_server_request_notify_waiting_to_spawn, 44>
{
public:
    static constexpr const char* label = "notify_waiting_to_spawn";
    auto fields() { return body_fields(); }
};

// 45: where the player's character is: relative to the body it stands on, and in the world.
class c_client_to_server_request_set_authoritative_transform final
    : public c_client_to_server_request_body<c_client_to_server_request_set_authoritative_transform, 45>
{
public:
    static constexpr const char* label = "set_authoritative_transform";
    // The two positions have the same type and sit side by side, so a swap would compile; the
    // local one goes first. The vehicle and body that give the local position its meaning come
    // last, so it cannot be turned into a place until the whole body has been read.
    auto fields() { return body_fields(local_position, world_position, vehicle_id, body_index); }

    vx_vec3d local_position;
    vx_vec3d world_position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

// 46: the character's animation state.
class c_client_to_server_request_set_animation_state final
    : public c_client_to_server_request_body<c_client_to_server_request_set_animation_state, 46>
{
public:
    static constexpr const char* label = "set_animation_state";
    // The two numbers are signed and 16 bits wide, so a value outside -32768 to 32767 does not fit
    // and has to be brought into range before it is stored. The four flags behind them are known
    // by their order alone.
    auto fields() { return body_fields(value_a, value_b, flag_a, flag_b, flag_c, flag_d); }

    std::int16_t value_a = 0;
    std::int16_t value_b = 0;
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
    bool flag_d = false;
};

// 47: the time of day as a fraction of the day.
class c_client_to_server_request_set_time_of_day_percent final
    : public c_client_to_server_request_body<c_client_to_server_request_set_time_of_day_percent, 47>
{
public:
    static constexpr const char* label = "set_time_of_day_percent";
    // A fraction and not hours: noon is 12 / 24 = 0.5 here, while request 28 sends the same moment
    // as minute 0 and hour 12.
    auto fields() { return body_fields(time); }

    float time = 0.0f;
};

// 48: run or stop the clock.
class c_client_to_server_request_set_time_of_day_stepping final
    : public c_client_to_server_request_body<c_client_to_server_request_set_time_of_day_stepping, 48>
{
public:
    static constexpr const char* label = "set_time_of_day_stepping";
    // Carries no time, so stopping the clock at a chosen hour takes two requests: this one, and 28
    // or 47 for the hour.
    auto fields() { return body_fields(stepping); }

    bool stepping = false;
};

// 49: the player sleeps or wakes.
class c_client_to_server_request_set_sleep final
    : public c_client_to_server_request_body<c_client_to_server_request_set_sleep, 49>
{
public:
    static constexpr const char* label = "set_sleep";
    // One kind serves both ways, true for falling asleep and false for waking, so a body without
    // the field reads as waking.
    auto fields() { return body_fields(is_asleep); }

    bool is_asleep = false;
};

// 50: the client's network statistics; the word after the tick is reserved.
class c_client_to_server_request_set_net_stats final
    : public c_client_to_server_request_body<c_client_to_server_request_set_net_stats, 50>
{
public:
    static constexpr const char* label = "set_net_stats";
    auto fields()
    {
        // The reserved word has no member, but it holds its place between the tick and the update
        // rate. Without it, update_rate would be read from the reserved place and the fields
        // behind it would be shifted as well.
        return body_fields(network_tick, body_reserved_word{}, update_rate, pending_updates, value);
    }

    std::uint32_t network_tick = 0;
    std::uint32_t update_rate = 0;
    std::uint32_t pending_updates = 0;
    std::uint32_t value = 0;
};

// 51: move an item between the character and a vehicle inventory.
class c_client_to_server_request_use_vehicle_inventory final
    : public c_client_to_server_request_body<c_client_to_server_request_use_vehicle_inventory, 51>
{
public:
    static constexpr const char* label = "use_vehicle_inventory";
    // The slot goes first here, ahead of vehicle, body and voxel, whereas requests 80 to 82 put it
    // behind the voxel. The two layouts cannot stand in for each other, though both name a slot,
    // an item and a voxel.
    auto fields() { return body_fields(slot_index, vehicle_id, body_index, voxel, item); }

    std::uint32_t slot_index = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    c_inventory_slot item;
};

// 52: respawn player. No body.
class c_client_to_server_request_respawn_player final
    : public c_client_to_server_request_body<c_client_to_server_request_respawn_player, 52>
{
public:
    static constexpr const char* label = "respawn_player";
    // No place is given, so the request leaves it open where the player comes back.
    auto fields() { return body_fields(); }
};

// In type id order.
using client_to_server_requests_1_52 = message_kind_list<
    c_client_to_server_request_set_input, c_client_to_server_request_send_chat_message,
    c_client_to_server_request_send_voice_message, c_client_to_server_request_update_voice_state,
    c_client_to_server_request_use_interactable, c_client_to_server_request_pickup_movable_object,
    c_client_to_server_request_collect_loot, c_client_to_server_request_set_throwing,
    c_client_to_server_request_repair_vehicle, c_client_to_server_request_use_vehicle_button,
    c_client_to_server_request_set_vehicle_button_float_input,
    c_client_to_server_request_attach_character_to_seat,
    c_client_to_server_request_detach_character_from_seat, c_client_to_server_request_attach_to_ladder,
    c_client_to_server_request_detach_from_ladder, c_client_to_server_request_attach_to_handle,
    c_client_to_server_request_attach_character_to_character,
    c_client_to_server_request_character_follow_character, c_client_to_server_request_use_workbench,
    c_client_to_server_request_use_wardrobe, c_client_to_server_request_leave_wardrobe,
    c_client_to_server_request_teleport, c_client_to_server_request_purchase_island,
    c_client_to_server_request_purchase_islands_all, c_client_to_server_request_get_vehicle_data,
    c_client_to_server_request_edit_vehicle, c_client_to_server_request_teleport_vehicle,
    c_client_to_server_request_set_time_of_day, c_client_to_server_request_update_time_of_day,
    c_client_to_server_request_set_weather, c_client_to_server_request_clear_all_vehicles,
    c_client_to_server_request_fast_travel, c_client_to_server_request_debug_spawn_vehicle,
    c_client_to_server_request_debug_spawn_character, c_client_to_server_request_debug_spawn_animal,
    c_client_to_server_request_spawn_creature, c_client_to_server_request_spawn_fish,
    c_client_to_server_request_update_tile_state, c_client_to_server_request_get_vehicle_state,
    c_client_to_server_request_set_weather_parameters, c_client_to_server_request_clear_fow,
    c_client_to_server_request_set_weather_stepping, c_client_to_server_request_play_emote_index,
    c_client_to_server_request_notify_waiting_to_spawn,
    c_client_to_server_request_set_authoritative_transform, c_client_to_server_request_set_animation_state,
    c_client_to_server_request_set_time_of_day_percent, c_client_to_server_request_set_time_of_day_stepping,
    c_client_to_server_request_set_sleep, c_client_to_server_request_set_net_stats,
    c_client_to_server_request_use_vehicle_inventory, c_client_to_server_request_respawn_player>;
