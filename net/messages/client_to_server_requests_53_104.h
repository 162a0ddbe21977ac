/*
 * Gives the second half of the client request kinds: a class passes itself and its type id to the
 * body base, and fields() sets the wire order. Two small structs hold field sets that several
 * kinds share; those kinds take the struct as a second base and inherit fields() from it instead
 * of writing their own. The closing list is in type id order and is appended to the list for 1 to
 * 52, so a kind's id and its place there have to stay in step.
 */
#pragma once
// Client-to-server request kinds with type ids 53 to 104, each with its fields in wire order and
// the defaults it reads short with.

#include "engine/core/math/vx_mat_types.h"
#include "net/messages/c_client_to_server_request.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// The fields of requests 80 to 82: a hand item used on a vehicle voxel.
struct c_vehicle_slot_use_fields
{
    // Requests 80 to 82 inherit this function through their second base. Their first base must not
    // declare a fields() of its own, or the name would be ambiguous in them. A field added or
    // moved here changes the body of all three kinds at once.
    auto fields() { return body_fields(vehicle_id, body_index, voxel, slot_index, item, flag); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    std::uint32_t slot_index = 0;
    // The contents are sent along with the slot number, so the receiver gets the client's view of
    // the item and not just where it lies.
    c_inventory_slot item;
    // Last on the wire, so a body that ends after the item reads with false.
    bool flag = false;
};

// 53: notify dead. No body.
class c_client_to_server_request_notify_dead final
    : public c_client_to_server_request_body<c_client_to_server_request_notify_dead, 53>
{
public:
    static constexpr const char* label = "notify_dead";
    // The body does not say who died; that has to follow from the sender.
    auto fields() { return body_fields(); }
};

// 54: revive a character (clients send amount 0 and flag true).
class c_client_to_server_request_recover_character final
    : public c_client_to_server_request_body<c_client_to_server_request_recover_character, 54>
{
public:
    static constexpr const char* label = "recover_character";
    // The defaults match what clients send for the amount, but not for the flag: a body that ends
    // after the amount reads with flag false, where a client's own request has true.
    auto fields() { return body_fields(character_id, amount, flag); }

    std::uint32_t character_id = 0;
    float amount = 0.0f;
    bool flag = false;
};

// 55: a character's health as the client sees it.
class c_client_to_server_request_sync_character_health final
    : public c_client_to_server_request_body<c_client_to_server_request_sync_character_health, 55>
{
public:
    static constexpr const char* label = "sync_character_health";
    // bool, float and integer fields alternate here, and C++ converts between them silently, so a
    // wrong order in a call to queue_request_sync_character_health would compile. The helper's
    // parameters follow this same order.
    auto fields() { return body_fields(character_id, flag, health, value, value_a, value_b); }

    std::uint32_t character_id = 0;
    bool flag = false;
    float health = 0.0f;
    std::uint32_t value = 0;
    float value_a = 0.0f;
    float value_b = 0.0f;
};

// Requests 56, 58 and 61: a world event made at a position with a magnitude.
struct c_world_event_spawn_fields
{
    // Shared by the three kinds as their inherited fields(), so a change here alters the wave, the
    // whirlpool and the meteor together. Request 59 has no magnitude and therefore lists its
    // position itself.
    auto fields() { return body_fields(position, magnitude); }

    vx_vec3d position;
    // A body with the position alone reads as magnitude 0, so a sender has to set this for an
    // event of any strength.
    float magnitude = 0.0f;
};

// 56: spawn rogue wave.
class c_client_to_server_request_spawn_rogue_wave final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_rogue_wave, 56>,
      public c_world_event_spawn_fields
{
public:
    // There is no fields() here because the second base supplies it. Declaring one in this class
    // would hide the shared version and let this kind's layout drift from 58 and 61.
    static constexpr const char* label = "spawn_rogue_wave";
};

// 57: cancel rogue wave. No body.
class c_client_to_server_request_cancel_rogue_wave final
    : public c_client_to_server_request_body<c_client_to_server_request_cancel_rogue_wave, 57>
{
public:
    static constexpr const char* label = "cancel_rogue_wave";
    // Neither an id nor a position is carried, so the request cannot pick out one wave among
    // several.
    auto fields() { return body_fields(); }
};

// 58: spawn whirlpool.
class c_client_to_server_request_spawn_whirlpool final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_whirlpool, 58>,
      public c_world_event_spawn_fields
{
public:
    // Has the same body as requests 56 and 61, position then magnitude; the type id is what makes
    // it a whirlpool.
    static constexpr const char* label = "spawn_whirlpool";
};

// 59: spawn tornado.
class c_client_to_server_request_spawn_tornado final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_tornado, 59>
{
public:
    static constexpr const char* label = "spawn_tornado";
    // Position alone, without the magnitude that the wave, whirlpool and meteor requests carry.
    auto fields() { return body_fields(position); }

    vx_vec3d position;
};

// 60: despawn tornado. No body.
class c_client_to_server_request_despawn_tornado final
    : public c_client_to_server_request_body<c_client_to_server_request_despawn_tornado, 60>
{
public:
    static constexpr const char* label = "despawn_tornado";
    // Carries nothing of what request 59 sent, so it cannot name a tornado by its place.
    auto fields() { return body_fields(); }
};

// 61: spawn meteor.
class c_client_to_server_request_spawn_meteor final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_meteor, 61>,
      public c_world_event_spawn_fields
{
public:
    // Takes its body from the second base like 56 and 58, so the position comes before the
    // magnitude here too.
    static constexpr const char* label = "spawn_meteor";
};

// 62: the volcano nearest to the position erupts.
class c_client_to_server_request_spawn_volcanic_eruption final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_volcanic_eruption, 62>
{
public:
    static constexpr const char* label = "spawn_volcanic_eruption";
    // The position is where the search for a volcano starts and not where the eruption happens:
    // with volcanoes 200 and 900 away from it, the one at 200 erupts.
    auto fields() { return body_fields(position); }

    vx_vec3d position;
};

// 63: spawn emp.
class c_client_to_server_request_spawn_emp final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_emp, 63>
{
public:
    static constexpr const char* label = "spawn_emp";
    // An integer stands between the position and the radius, and value_b comes after the radius.
    // Moving the two floats together would change the layout.
    auto fields() { return body_fields(position, value, radius, value_b); }

    vx_vec3d position;
    std::uint32_t value = 0;
    float radius = 0.0f;
    float value_b = 0.0f;
};

// 64: peer_id is replaced by the sender's own id when the server reads it.
class c_client_to_server_request_set_master_data final
    : public c_client_to_server_request_body<c_client_to_server_request_set_master_data, 64>
{
public:
    static constexpr const char* label = "set_master_data";
    // What a client writes into peer_id has no effect, but the field has to stay in the list: it
    // holds the place in front of value, and without it value would be read from the wrong bytes.
    auto fields() { return body_fields(peer_id, value); }

    std::uint32_t peer_id = 0;
    std::uint32_t value = 0;
};

// 65: strike lightning. No body.
class c_client_to_server_request_strike_lightning final
    : public c_client_to_server_request_body<c_client_to_server_request_strike_lightning, 65>
{
public:
    static constexpr const char* label = "strike_lightning";
    // No position is sent, so the client cannot choose where the lightning strikes.
    auto fields() { return body_fields(); }
};

// 66: set parachute open.
class c_client_to_server_request_set_parachute_open final
    : public c_client_to_server_request_body<c_client_to_server_request_set_parachute_open, 66>
{
public:
    static constexpr const char* label = "set_parachute_open";
    // Sends the state that is wanted and not a toggle, so the meaning does not depend on what the
    // receiver holds at that moment.
    auto fields() { return body_fields(is_open); }

    bool is_open = false;
};

// 67: the player's map is open.
class c_client_to_server_request_set_map_state final
    : public c_client_to_server_request_body<c_client_to_server_request_set_map_state, 67>
{
public:
    static constexpr const char* label = "set_map_state";
    // The one flag covers opening and closing. A body without it reads as false, a closed map.
    auto fields() { return body_fields(is_open); }

    bool is_open = false;
};

// 68: start a research node, chosen by node_id (mode 0) or by name (mode 1). No traffic name.
class c_client_to_server_request_begin_research final
    : public c_client_to_server_request_body<c_client_to_server_request_begin_research, 68>
{
public:
    static constexpr const char* label = "";
    // The three fields are listed whatever the mode is, so the one that the mode does not use
    // still travels. Choosing node 12 by id sends mode 0, node_id 12 and an empty name; choosing
    // by name sends mode 1, node_id 0 and the name.
    auto fields() { return body_fields(mode, node_id, name); }

    // 0 is both the default and the choice by id, so an empty body reads as a request for node 0.
    std::uint32_t mode = 0;
    std::uint32_t node_id = 0;
    vx_string name;
};

// 69: ban a player by platform id.
class c_client_to_server_request_ban_steam_id final
    : public c_client_to_server_request_body<c_client_to_server_request_ban_steam_id, 69>
{
public:
    static constexpr const char* label = "ban_steam_id";
    // The id goes first and the flag last; a body with the id alone reads with add_to_ban_list
    // false.
    auto fields() { return body_fields(steam_id, add_to_ban_list); }

    // 64 bits wide. Passing the id through a 32-bit variable on the way here would cut off its
    // upper half and name someone else.
    std::uint64_t steam_id = 0;
    bool add_to_ban_list = false;
};

// 70: the creative menu's switches, in the menu's order.
class c_client_to_server_request_sync_creative_menu_settings final
    : public c_client_to_server_request_body<c_client_to_server_request_sync_creative_menu_settings, 70>
{
public:
    static constexpr const char* label = "sync_creative_menu_settings";
    // Sizes both the array below and the parameter of queue_request_sync_creative_menu_settings,
    // so an array of another length does not compile there. Valid positions are 0 to 32.
    static constexpr std::size_t setting_count = 33;
    // The switches go as one array field, so the whole set is sent even when a single switch has
    // changed.
    auto fields() { return body_fields(settings); }

    // A switch is known by its position alone. Putting a new one in the middle would shift the
    // meaning of those behind it, so both sides have to change together. The braces start the
    // switches at false.
    std::array<bool, setting_count> settings{};
};

// 71: set wind direction.
class c_client_to_server_request_set_wind_direction final
    : public c_client_to_server_request_body<c_client_to_server_request_set_wind_direction, 71>
{
public:
    static constexpr const char* label = "set_wind_direction";
    // The number goes out as it is; nothing here wraps it or holds it to a range.
    auto fields() { return body_fields(direction); }

    float direction = 0.0f;
};

// 72: set wind direction stepping.
class c_client_to_server_request_set_wind_direction_stepping final
    : public c_client_to_server_request_body<c_client_to_server_request_set_wind_direction_stepping, 72>
{
public:
    static constexpr const char* label = "set_wind_direction_stepping";
    // A separate kind from request 71, so the direction can be set without touching whether it
    // goes on changing.
    auto fields() { return body_fields(stepping); }

    bool stepping = false;
};

// 73: set daylight hours.
class c_client_to_server_request_set_daylight_hours final
    : public c_client_to_server_request_body<c_client_to_server_request_set_daylight_hours, 73>
{
public:
    static constexpr const char* label = "set_daylight_hours";
    // Sunrise goes before sunset. Both are floats, so swapping them would compile and exchange day
    // and night.
    auto fields() { return body_fields(sunrise, sunset, value); }

    float sunrise = 0.0f;
    float sunset = 0.0f;
    std::uint32_t value = 0;
};

// 74: a slot's new contents.
class c_client_to_server_request_sync_item_slot final
    : public c_client_to_server_request_body<c_client_to_server_request_sync_item_slot, 74>
{
public:
    static constexpr const char* label = "sync_item_slot";
    // The item is the slot's complete new contents and not a change to the old ones, so a sender
    // has to fill in the parts that stay the same as well.
    auto fields() { return body_fields(slot_index, item); }

    std::uint32_t slot_index = 0;
    c_inventory_slot item;
};

// 75: pick up an item object into a slot; second_item is another slot of the same character.
class c_client_to_server_request_collect_dynamic_item final
    : public c_client_to_server_request_body<c_client_to_server_request_collect_dynamic_item, 75>
{
public:
    static constexpr const char* label = "collect_dynamic_item";
    // Two fields have the type c_inventory_slot: item belongs to slot_index in front of it, and
    // second_item closes the body. Exchanging them would compile and give the picked slot the
    // contents of the other.
    auto fields() { return body_fields(slot_index, item, object_id, value, second_item); }

    std::uint32_t slot_index = 0;
    c_inventory_slot item;
    std::uint32_t object_id = 0;
    std::uint32_t value = 0;
    c_inventory_slot second_item;
};

// 76: drop an item; value is the dropping character's id.
class c_client_to_server_request_discard_inventory_item final
    : public c_client_to_server_request_body<c_client_to_server_request_discard_inventory_item, 76>
{
public:
    static constexpr const char* label = "discard_inventory_item";
    // The slot and its item come first, then the dropping character in value, then where the
    // object appears and how it moves.
    auto fields() { return body_fields(slot_index, item, value, transform, velocity); }

    std::uint32_t slot_index = 0;
    c_inventory_slot item;
    // Has to be filled with the character's id although the name does not say so; left alone it
    // names character 0.
    std::uint32_t value = 0;
    vx_mat4d transform;
    vx_vec3 velocity;
};

// 77: set active inventory slot.
class c_client_to_server_request_set_active_inventory_slot final
    : public c_client_to_server_request_body<c_client_to_server_request_set_active_inventory_slot, 77>
{
public:
    static constexpr const char* label = "set_active_inventory_slot";
    // The slot is unsigned, so there is no negative number to stand for no slot, and a missing
    // body reads as slot 0.
    auto fields() { return body_fields(slot_index); }

    std::uint32_t slot_index = 0;
};

// 78: on use inventory equipment.
class c_client_to_server_request_on_use_inventory_equipment final
    : public c_client_to_server_request_body<c_client_to_server_request_on_use_inventory_equipment, 78>
{
public:
    static constexpr const char* label = "on_use_inventory_equipment";
    // Slot, item and position, in that order. The position is a vx_vec3 here, not the vx_vec3d
    // used for the places of requests 84 and 85.
    auto fields() { return body_fields(slot_index, item, position); }

    std::uint32_t slot_index = 0;
    c_inventory_slot item;
    vx_vec3 position;
};

// 79: play equipment sfx.
class c_client_to_server_request_play_equipment_sfx final
    : public c_client_to_server_request_body<c_client_to_server_request_play_equipment_sfx, 79>
{
public:
    static constexpr const char* label = "play_equipment_sfx";
    // The sound name has no fixed length and sits in the middle, so the places of the flag and the
    // two floats depend on it. A name read with the wrong length spoils those three as well.
    auto fields() { return body_fields(item_type, sound_name, flag, value_a, value_b); }

    std::uint32_t item_type = 0;
    vx_string sound_name;
    bool flag = false;
    float value_a = 0.0f;
    float value_b = 0.0f;
};

// 80: hook a rope onto a vehicle voxel.
class c_client_to_server_request_use_rope_hook final
    : public c_client_to_server_request_body<c_client_to_server_request_use_rope_hook, 80>,
      public c_vehicle_slot_use_fields
{
public:
    // The body comes from c_vehicle_slot_use_fields, so on the wire requests 80, 81 and 82 differ
    // by type id alone.
    static constexpr const char* label = "use_rope_hook";
};

// 81: reload an ammunition belt at a vehicle voxel.
class c_client_to_server_request_reload_ammo_belt final
    : public c_client_to_server_request_body<c_client_to_server_request_reload_ammo_belt, 81>,
      public c_vehicle_slot_use_fields
{
public:
    // The belt to reload is named by the voxel, while slot_index and item say what the character
    // uses on it.
    static constexpr const char* label = "reload_ammo_belt";
};

// 82: load coal into a vehicle voxel.
class c_client_to_server_request_load_coal final
    : public c_client_to_server_request_body<c_client_to_server_request_load_coal, 82>,
      public c_vehicle_slot_use_fields
{
public:
    // No amount of coal is listed in the shared fields; what there is to say about it has to be in
    // the item.
    static constexpr const char* label = "load_coal";
};

// 83: the two door actions send flag_a false and true.
class c_client_to_server_request_set_manual_door final
    : public c_client_to_server_request_body<c_client_to_server_request_set_manual_door, 83>
{
public:
    static constexpr const char* label = "set_manual_door";
    // The door is named by vehicle, body and voxel, and the action by flag_a. A body that stops
    // after the voxel reads as the action that sends false.
    auto fields() { return body_fields(vehicle_id, body_index, voxel, flag_a, flag_b); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    bool flag_a = false;
    bool flag_b = false;
};

// 84: with flag_a set the launch goes to every peer.
class c_client_to_server_request_launch_flare final
    : public c_client_to_server_request_body<c_client_to_server_request_launch_flare, 84>
{
public:
    static constexpr const char* label = "launch_flare";
    auto fields()
    {
        // The colour stands between the float and the flags, and the six flags are told apart by
        // their order alone, so a new flag belongs at the end if the places of the others are to
        // stay.
        return body_fields(position, velocity, value, color, flag_a, flag_b, flag_c, flag_d, flag_e, flag_f);
    }

    vx_vec3d position;
    vx_vec3 velocity;
    float value = 0.0f;
    // Starts with 255 in all four parts and not with 0, so a body that ends before the colour
    // keeps full values instead of zeros.
    vx_color color{255, 255, 255, 255};
    // False by default, so a sender that wants the launch to reach every peer has to set it.
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
    bool flag_d = false;
    bool flag_e = false;
    bool flag_f = false;
};

// 85: launch glowstick.
class c_client_to_server_request_launch_glowstick final
    : public c_client_to_server_request_body<c_client_to_server_request_launch_glowstick, 85>
{
public:
    static constexpr const char* label = "launch_glowstick";
    // Opens with position and velocity like the flare of request 84, but the colour follows at
    // once, with no float between and no flags behind.
    auto fields() { return body_fields(position, velocity, color); }

    vx_vec3d position;
    vx_vec3 velocity;
    vx_color color{255, 255, 255, 255};
};

// 86: map vehicle pressed.
class c_client_to_server_request_map_vehicle_pressed final
    : public c_client_to_server_request_body<c_client_to_server_request_map_vehicle_pressed, 86>
{
public:
    static constexpr const char* label = "map_vehicle_pressed";
    // The body says which vehicle was pressed, and the player who pressed it has to follow from
    // the sender.
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 87: taken from the sending player's character health.
class c_client_to_server_request_damage_player final
    : public c_client_to_server_request_body<c_client_to_server_request_damage_player, 87>
{
public:
    static constexpr const char* label = "damage_player";
    // No character id is carried, so a client can name the amount but no other victim. A missing
    // amount reads as 0 and takes nothing away.
    auto fields() { return body_fields(amount); }

    float amount = 0.0f;
};

// 88: extinguish vehicle body fire.
class c_client_to_server_request_extinguish_vehicle_body_fire final
    : public c_client_to_server_request_body<c_client_to_server_request_extinguish_vehicle_body_fire, 88>
{
public:
    // Shorter than the class name: the word vehicle is left out, so a search of the traffic names
    // has to use this form.
    static constexpr const char* label = "extinguish_body_fire";
    // Works on a whole body of the vehicle; there is no voxel to narrow it down.
    auto fields() { return body_fields(vehicle_id, body_index); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

// 89: -1 ids for none; is_attached fixes the bomb to the door at local_position.
class c_client_to_server_request_place_bomb final
    : public c_client_to_server_request_body<c_client_to_server_request_place_bomb, 89>
{
public:
    static constexpr const char* label = "place_bomb";
    auto fields()
    {
        // The attachment goes before the transform, although the transform is what places a loose
        // bomb. The order of the members below is the same.
        return body_fields(vehicle_id, body_index, local_position, is_attached, value, transform);
    }

    // Signed because -1 stands for none. The default is 0, which is a number like any other, so a
    // loose bomb needs -1 written here and in body_index by the sender.
    std::int32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    vx_vec3i local_position;
    bool is_attached = false;
    // The default 0 differs from the -1 that queue_request_place_bomb sends, so code that fills
    // this class without the helper has to set the field itself.
    std::int32_t value = 0;
    vx_mat4d transform;
};

// 90: the server detonates the sender's bombs.
class c_client_to_server_request_detonate_bomb final
    : public c_client_to_server_request_body<c_client_to_server_request_detonate_bomb, 90>
{
public:
    static constexpr const char* label = "detonate_bomb";
    // The bombs to set off are chosen by the sender and not by an id or a position in the body.
    auto fields() { return body_fields(value); }

    std::uint32_t value = 0;
};

// 91: owner_peer_id is the claimed shooter; its handler checks it against the sender.
class c_client_to_server_request_spawn_projectile final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_projectile, 91>
{
public:
    static constexpr const char* label = "spawn_projectile";
    // The claimed shooter goes last. A body that ends before it reads as peer 0, which stands for
    // the server itself in the ore requests, so the handler's comparison with the sender has to
    // stay ahead of any use of the id.
    auto fields() { return body_fields(kind, variant, position, velocity, vector, owner_peer_id); }

    std::uint32_t kind = 0;
    std::uint32_t variant = 0;
    vx_vec3d position;
    vx_vec3 velocity;
    vx_vec3 vector;
    // 16 bits wide, while the peer_id of request 64 has 32; the two fields cannot be exchanged
    // without changing a message.
    std::uint16_t owner_peer_id = 0;
};

// 92: spawn grenade.
class c_client_to_server_request_spawn_grenade final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_grenade, 92>
{
public:
    static constexpr const char* label = "spawn_grenade";
    // Position and velocity are the whole body. Unlike request 91 it has no owner field, so the
    // thrower has to be taken from the sender.
    auto fields() { return body_fields(position, velocity); }

    vx_vec3d position;
    vx_vec3 velocity;
};

// The server's own ore pieces (request 93 from peer 0: dispensers and drills) per tick: the
// machines queue no more, and the server takes that many of peer 0 apart from the other spawns.
inline constexpr std::uint32_t machine_ore_requests_per_tick = 32;

// 93: spawn coal.
class c_client_to_server_request_spawn_coal final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_coal, 93>
{
public:
    static constexpr const char* label = "spawn_coal";
    // Begins like the grenade's body and adds the amount, in the order in which
    // queue_request_spawn_coal takes its arguments. An amount left out reads as 0.
    auto fields() { return body_fields(position, velocity, amount); }

    vx_vec3d position;
    vx_vec3 velocity;
    std::uint32_t amount = 0;
};

// 94: clear radiation. No body.
class c_client_to_server_request_clear_radiation final
    : public c_client_to_server_request_body<c_client_to_server_request_clear_radiation, 94>
{
public:
    static constexpr const char* label = "clear_radiation";
    // Neither an area nor a vehicle is given, so the request cannot ask for a part of the
    // radiation to be cleared.
    auto fields() { return body_fields(); }
};

// 95: reload handheld equipment.
class c_client_to_server_request_reload_handheld_equipment final
    : public c_client_to_server_request_body<c_client_to_server_request_reload_handheld_equipment, 95>
{
public:
    static constexpr const char* label = "reload_handheld_equipment";
    // Both values are 32-bit and unsigned, so their order in this list is the one thing that keeps
    // them apart.
    auto fields() { return body_fields(value_a, value_b); }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
};

// 96: damage along the ray from start to end.
class c_client_to_server_request_damage_raycast final
    : public c_client_to_server_request_body<c_client_to_server_request_damage_raycast, 96>
{
public:
    static constexpr const char* label = "damage_raycast";
    // end is a point and not a direction. From (0, 0, 0) to (0, 0, 50) the ray is 50 long; passing
    // the direction (0, 0, 1) as end would make it 1 long.
    auto fields() { return body_fields(start, end, amount); }

    vx_vec3d start;
    vx_vec3d end;
    float amount = 0.0f;
};

// 97: the 16-byte button state, as two 64-bit words.
class c_client_to_server_request_set_input_buttons final
    : public c_client_to_server_request_body<c_client_to_server_request_set_input_buttons, 97>
{
public:
    static constexpr const char* label = "set_input_buttons";
    // Sends 16 bytes where the full record of request 1 takes 65, with word 0 first as in
    // serialise_input_state. Requests 97 to 99 cover buttons, axes and movement; the mode has no
    // such request and travels with request 1.
    auto fields() { return body_fields(buttons); }

    std::array<std::uint64_t, 2> buttons{};
};

// 98: one input axis (0 to 7).
class c_client_to_server_request_set_input_axis final
    : public c_client_to_server_request_body<c_client_to_server_request_set_input_axis, 98>
{
public:
    static constexpr const char* label = "set_input_axis";
    // One request carries one axis, so three changed axes take three requests. The index goes
    // first, and the value has no meaning without it.
    auto fields() { return body_fields(axis_index, value); }

    // The type can hold up to 255 but the input record has eight axes, so the index has to be
    // compared with 8 before it is used on that array.
    std::uint8_t axis_index = 0;
    float value = 0.0f;
};

// 99: the 16-byte movement block (four f32, the last two the look angles), as two 64-bit words.
class c_client_to_server_request_set_input_move final
    : public c_client_to_server_request_body<c_client_to_server_request_set_input_move, 99>
{
public:
    static constexpr const char* label = "set_input_move";
    auto fields() { return body_fields(movement); }

    // Word 0 holds the two movement values and word 1 the two look angles. The floats have to be
    // copied in bit for bit: assigning 1.5f to a word would convert it to the number 1 instead.
    std::array<std::uint64_t, 2> movement{};
};

// 100: pet creature.
class c_client_to_server_request_pet_creature final
    : public c_client_to_server_request_body<c_client_to_server_request_pet_creature, 100>
{
public:
    static constexpr const char* label = "pet_creature";
    // The character goes first and the creature second. Both are plain 32-bit ids, so the compiler
    // does not notice a swap.
    auto fields() { return body_fields(character_id, creature_id); }

    std::uint32_t character_id = 0;
    std::uint32_t creature_id = 0;
};

// 101: ask for a tree's velocity. No traffic name.
class c_client_to_server_request_sync_tree_velocity final
    : public c_client_to_server_request_body<c_client_to_server_request_sync_tree_velocity, 101>
{
public:
    static constexpr const char* label = "";
    // The client sends no velocity of its own, just the tree it asks about.
    auto fields() { return body_fields(tree_id); }

    std::uint32_t tree_id = 0;
};

// 102: join two drill rods of the given lengths.
class c_client_to_server_request_weld_drill_rods final
    : public c_client_to_server_request_body<c_client_to_server_request_weld_drill_rods, 102>
{
public:
    static constexpr const char* label = "weld_drill_rods";
    // as_transform makes the matrix travel as position and rotation, so scale or shear in it does
    // not arrive. The other requests with a vx_mat4d list it directly; doing so here would change
    // the layout and move the fields behind it.
    auto fields() { return body_fields(as_transform(transform), object_id_a, object_id_b, value_a, value_b); }

    vx_mat4d transform;
    std::uint32_t object_id_a = 0;
    std::uint32_t object_id_b = 0;
    // A length takes one byte, so it must be a whole number from 0 to 255; a larger one would wrap
    // round when stored, 260 becoming 4.
    std::uint8_t value_a = 0;
    std::uint8_t value_b = 0;
};

// 103: cut a drill rod; flag is the side, value_a the length kept and value_b the length split off.
class c_client_to_server_request_unweld_drill_rods final
    : public c_client_to_server_request_body<c_client_to_server_request_unweld_drill_rods, 103>
{
public:
    static constexpr const char* label = "unweld_drill_rods";
    // The side goes before the two lengths. Cutting a rod of length 10 so that 4 stays sends
    // value_a 4 and value_b 6; swapping them would keep 6 and split off 4.
    auto fields() { return body_fields(object_id, flag, value_a, value_b); }

    std::uint32_t object_id = 0;
    bool flag = false;
    std::uint8_t value_a = 0;
    std::uint8_t value_b = 0;
};

// 104: a drill rod storage at the drill component's voxel.
class c_client_to_server_request_spawn_drill_rod_storage final
    : public c_client_to_server_request_body<c_client_to_server_request_spawn_drill_rod_storage, 104>
{
public:
    static constexpr const char* label = "spawn_drill_rod_storage";
    // Has no transform or position of its own: the place follows from the component's voxel, so
    // the three fields have to name an existing one.
    auto fields() { return body_fields(vehicle_id, body_index, voxel); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
};

// In type id order.
using client_to_server_requests_53_104 = message_kind_list<
    c_client_to_server_request_notify_dead, c_client_to_server_request_recover_character,
    c_client_to_server_request_sync_character_health, c_client_to_server_request_spawn_rogue_wave,
    c_client_to_server_request_cancel_rogue_wave, c_client_to_server_request_spawn_whirlpool,
    c_client_to_server_request_spawn_tornado, c_client_to_server_request_despawn_tornado,
    c_client_to_server_request_spawn_meteor, c_client_to_server_request_spawn_volcanic_eruption,
    c_client_to_server_request_spawn_emp, c_client_to_server_request_set_master_data,
    c_client_to_server_request_strike_lightning, c_client_to_server_request_set_parachute_open,
    c_client_to_server_request_set_map_state, c_client_to_server_request_begin_research,
    c_client_to_server_request_ban_steam_id, c_client_to_server_request_sync_creative_menu_settings,
    c_client_to_server_request_set_wind_direction, c_client_to_server_request_set_wind_direction_stepping,
    c_client_to_server_request_set_daylight_hours, c_client_to_server_request_sync_item_slot,
    c_client_to_server_request_collect_dynamic_item, c_client_to_server_request_discard_inventory_item,
    c_client_to_server_request_set_active_inventory_slot,
    c_client_to_server_request_on_use_inventory_equipment, c_client_to_server_request_play_equipment_sfx,
    c_client_to_server_request_use_rope_hook, c_client_to_server_request_reload_ammo_belt,
    c_client_to_server_request_load_coal, c_client_to_server_request_set_manual_door,
    c_client_to_server_request_launch_flare, c_client_to_server_request_launch_glowstick,
    c_client_to_server_request_map_vehicle_pressed, c_client_to_server_request_damage_player,
    c_client_to_server_request_extinguish_vehicle_body_fire, c_client_to_server_request_place_bomb,
    c_client_to_server_request_detonate_bomb, c_client_to_server_request_spawn_projectile,
    c_client_to_server_request_spawn_grenade, c_client_to_server_request_spawn_coal,
    c_client_to_server_request_clear_radiation, c_client_to_server_request_reload_handheld_equipment,
    c_client_to_server_request_damage_raycast, c_client_to_server_request_set_input_buttons,
    c_client_to_server_request_set_input_axis, c_client_to_server_request_set_input_move,
    c_client_to_server_request_pet_creature, c_client_to_server_request_sync_tree_velocity,
    c_client_to_server_request_weld_drill_rods, c_client_to_server_request_unweld_drill_rods,
    c_client_to_server_request_spawn_drill_rod_storage>;
