#pragma once
// Server-to-client event kinds with type ids 130 to 173, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"
#include "net/messages/server_to_client_event_records_87_173.h"

#include <cstdint>

// 130: the locked and open flags of a door seal.
class c_server_to_client_event_update_door_seal_state final
    : public c_server_to_client_event_body<c_server_to_client_event_update_door_seal_state, 130>
{
public:
    static constexpr const char* label = "update_door_seal_state";
    auto fields() { return body_fields(door_index, vehicle_id, body_id, flag_a, flag_b); }

    std::uint32_t door_index = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    bool flag_a = false;
    bool flag_b = false;
};

// 131: a magnet component holds or lets go: the held flag, then the holding force
// as the sender's 32 bits (25 bytes).
class c_server_to_client_event_update_magall_state final
    : public c_server_to_client_event_body<c_server_to_client_event_update_magall_state, 131>
{
public:
    static constexpr const char* label = "update_magall_connect_state";
    auto fields() { return body_fields(voxel, vehicle_id, body_id, flag, value); }

    vx_vec3i voxel;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    bool flag = false;
    vx_x32 value;
};

// 132: a transponder locator of a vehicle component.
class c_server_to_client_event_update_transponder_locator final
    : public c_server_to_client_event_body<c_server_to_client_event_update_transponder_locator, 132>
{
public:
    static constexpr const char* label = "update_transponder_locator";
    auto fields() { return body_fields(voxel, vehicle_id, body_id); }

    vx_vec3i voxel;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
};

// 133: the 33 creative-menu switches of the game and difficulty settings,
// in their fixed order.
class c_server_to_client_event_sync_creative_menu_settings final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_creative_menu_settings, 133>
{
public:
    static constexpr const char* label = "sync_creative_menu_settings";
    auto fields() { return body_fields(settings); }

    std::array<bool, 33> settings{};
};

// 134: the wind direction.
class c_server_to_client_event_set_wind_direction final
    : public c_server_to_client_event_body<c_server_to_client_event_set_wind_direction, 134>
{
public:
    static constexpr const char* label = "set_wind_direction";
    auto fields() { return body_fields(direction); }

    float direction = 0.0f;
};

// 135: whether the wind direction advances.
class c_server_to_client_event_set_wind_direction_stepping final
    : public c_server_to_client_event_body<c_server_to_client_event_set_wind_direction_stepping, 135>
{
public:
    static constexpr const char* label = "set_wind_direction_stepping";
    auto fields() { return body_fields(stepping); }

    bool stepping = false;
};

// 136: the daylight hours and the day and night length of the settings.
class c_server_to_client_event_set_daylight_hours final
    : public c_server_to_client_event_body<c_server_to_client_event_set_daylight_hours, 136>
{
public:
    static constexpr const char* label = "set_daylight_hours";
    auto fields() { return body_fields(sunrise, sunset, day_night_length); }

    float sunrise = 0.0f;
    float sunset = 0.0f;
    std::uint32_t day_night_length = 0;
};

// 137: an add-on zone on the map.
class c_server_to_client_event_update_map_addon_zone final
    : public c_server_to_client_event_body<c_server_to_client_event_update_map_addon_zone, 137>
{
public:
    static constexpr const char* label = "update_map_addon_zone";
    auto fields() { return body_fields(position, name, zone_index, state); }

    vx_vec3d position;
    vx_string name;
    std::uint32_t zone_index = 0;
    std::uint32_t state = 0;
};

// 138: the rights of a peer.
class c_server_to_client_event_update_peer_data final
    : public c_server_to_client_event_body<c_server_to_client_event_update_peer_data, 138>
{
public:
    static constexpr const char* label = "update_peer_data";
    auto fields() { return body_fields(peer_id, is_admin, is_auth); }

    std::uint16_t peer_id = 0;
    bool is_admin = false;
    bool is_auth = false;
};

// 139: a popup; `value_e` is its id (the id of events 140 and 141).
class c_server_to_client_event_set_popup final
    : public c_server_to_client_event_body<c_server_to_client_event_set_popup, 139>
{
public:
    static constexpr const char* label = "update_tutorial_popup";
    auto fields()
    {
        return body_fields(text_a, flag_a, flag_b, text_b, value_a, value_b, value_c, value_d, value_e,
                           value_f, value_g);
    }

    vx_string text_a;
    bool flag_a = false;
    bool flag_b = false;
    vx_string text_b;
    float value_a = 0.0f;
    float value_b = 0.0f;
    float value_c = 0.0f;
    float value_d = 0.0f;
    std::uint32_t value_e = 0;
    std::uint32_t value_f = 0;
    std::uint32_t value_g = 0;
};

// 140: a popup goes.
class c_server_to_client_event_remove_popup final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_popup, 140>
{
public:
    static constexpr const char* label = "remove_tutorial_popup";
    auto fields() { return body_fields(popup_id); }

    std::uint32_t popup_id = 0;
};

// 141: a popup is made.
class c_server_to_client_event_create_popup final
    : public c_server_to_client_event_body<c_server_to_client_event_create_popup, 141>
{
public:
    static constexpr const char* label = "create_tutorial_popup";
    auto fields() { return body_fields(popup_id); }

    std::uint32_t popup_id = 0;
};

// 142: a peer opens or closes a manual door.
class c_server_to_client_event_set_manual_door final
    : public c_server_to_client_event_body<c_server_to_client_event_set_manual_door, 142>
{
public:
    static constexpr const char* label = "set_manual_door";
    auto fields() { return body_fields(peer_id, vehicle_id, body_index, voxel, flag_a, flag_b); }

    std::uint16_t peer_id = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    bool flag_a = false;
    bool flag_b = false;
};

// 143: a flare is launched.
class c_server_to_client_event_launch_flare final
    : public c_server_to_client_event_body<c_server_to_client_event_launch_flare, 143>
{
public:
    static constexpr const char* label = "launch_flare";
    auto fields() { return body_fields(position, velocity, value); }

    vx_vec3d position;
    vx_vec3 velocity;
    float value = 0.0f;
};

// 144: the vehicle popup of the map.
class c_server_to_client_event_set_map_vehicle_popup final
    : public c_server_to_client_event_body<c_server_to_client_event_set_map_vehicle_popup, 144>
{
public:
    static constexpr const char* label = "set_map_vehicle_popup";
    auto fields() { return body_fields(value); }

    std::uint32_t value = 0;
};

// 145: a vehicle's radar detector goes off.
class c_server_to_client_event_activate_radar_detector final
    : public c_server_to_client_event_body<c_server_to_client_event_activate_radar_detector, 145>
{
public:
    static constexpr const char* label = "activate_radar_detector";
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 146: a vehicle's tooltip.
class c_server_to_client_event_set_vehicle_tooltip final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_tooltip, 146>
{
public:
    static constexpr const char* label = "set_vehicle_tooltip";
    auto fields() { return body_fields(vehicle_id, tooltip); }

    std::uint32_t vehicle_id = 0;
    vx_string tooltip;
};

// 147: one of three vehicle flags: `value` (0, 1 or 2) selects which one
// `flag` sets.
class c_server_to_client_event_set_vehicle_data final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_data, 147>
{
public:
    static constexpr const char* label = "set_vehicle_data";
    auto fields() { return body_fields(vehicle_id, value, flag); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t value = 0;
    bool flag = false;
};

// 148: the fire of a vehicle body is put out.
class c_server_to_client_event_extinguish_vehicle_body_fire final
    : public c_server_to_client_event_body<c_server_to_client_event_extinguish_vehicle_body_fire, 148>
{
public:
    static constexpr const char* label = "extinguish_body_fire";
    auto fields() { return body_fields(vehicle_id, body_id); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
};

// 149: a bomb is placed.
class c_server_to_client_event_place_bomb final
    : public c_server_to_client_event_body<c_server_to_client_event_place_bomb, 149>
{
public:
    static constexpr const char* label = "place_bomb";
    auto fields() { return body_fields(value_a, value_b); }

    vx_x32 value_a;
    vx_x32 value_b;
};

// 150: a bomb goes off.
class c_server_to_client_event_detonate_bomb final
    : public c_server_to_client_event_body<c_server_to_client_event_detonate_bomb, 150>
{
public:
    static constexpr const char* label = "detonate_bomb";
    auto fields() { return body_fields(object_id, value); }

    std::uint32_t object_id = 0;
    std::uint16_t value = 0;
};

// 151: a grenade goes off.
class c_server_to_client_event_detonate_grenade final
    : public c_server_to_client_event_body<c_server_to_client_event_detonate_grenade, 151>
{
public:
    static constexpr const char* label = "detonate_grenade";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};

// 152: a projectile: `value_a` and `value_b` are its kind and variant,
// `value_c` the owner's peer id (65535 for none).
class c_server_to_client_event_spawn_projectile final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_projectile, 152>
{
public:
    static constexpr const char* label = "spawn_projectile";
    auto fields() { return body_fields(value_a, value_b, position, velocity, vector, value_c); }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    vx_vec3d position;
    vx_vec3 velocity;
    vx_vec3 vector;
    std::uint16_t value_c = 0;
};

// 153: an impact: `value_a` and `value_b` are its kind and variant.
class c_server_to_client_event_spawn_impact final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_impact, 153>
{
public:
    static constexpr const char* label = "spawn_impact";
    auto fields() { return body_fields(value_a, value_b, position, vector_a, vector_b, size, value_c); }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    vx_vec3d position;
    vx_x32_3 vector_a{};
    vx_x32_3 vector_b{};
    float size = 0.0f;
    std::uint16_t value_c = 0;
};

// 154: the two values of a reload of held equipment.
class c_server_to_client_event_reload_handheld_equipment final
    : public c_server_to_client_event_body<c_server_to_client_event_reload_handheld_equipment, 154>
{
public:
    static constexpr const char* label = "reload_handheld_equipment";
    auto fields() { return body_fields(value_a, value_b); }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
};

// 155: the radiation is cleared. No body.
class c_server_to_client_event_clear_radiation final
    : public c_server_to_client_event_body<c_server_to_client_event_clear_radiation, 155>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(); }
};

// 156: the 49 input switches of an AI character.
class c_server_to_client_event_set_input_ai final
    : public c_server_to_client_event_body<c_server_to_client_event_set_input_ai, 156>
{
public:
    static constexpr const char* label = "set_input_ai";
    auto fields() { return body_fields(object_id, buttons); }

    std::uint32_t object_id = 0;
    c_character_ai_input_state buttons;
};

// 157: an add-on zone leaves the map.
class c_server_to_client_event_remove_map_addon_zone final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_map_addon_zone, 157>
{
public:
    static constexpr const char* label = "remove_map_addon_zone";
    auto fields() { return body_fields(zone_index); }

    std::uint32_t zone_index = 0;
};

// 158: a sound at a position.
class c_server_to_client_event_play_sfx final
    : public c_server_to_client_event_body<c_server_to_client_event_play_sfx, 158>
{
public:
    static constexpr const char* label = "play_sfx";
    auto fields() { return body_fields(sound_index, position, value_a, value_b, value_c, value_d, value_e); }

    std::uint32_t sound_index = 0;
    vx_vec3d position;
    float value_a = 0.0f;
    float value_b = 0.0f;
    float value_c = 0.0f;
    float value_d = 0.0f;
    float value_e = 0.0f;
};

// 159: a particle effect played once.
class c_server_to_client_event_pfx_play_once final
    : public c_server_to_client_event_body<c_server_to_client_event_pfx_play_once, 159>
{
public:
    static constexpr const char* label = "pfx_play_once";
    auto fields() { return body_fields(effect_id, position, value_a, value_b); }

    std::uint32_t effect_id = 0;
    vx_vec3d position;
    float value_a = 0.0f;
    vx_x32 value_b;
};

// 160: whether wildlife is enabled.
class c_server_to_client_event_set_wildlife_enabled final
    : public c_server_to_client_event_body<c_server_to_client_event_set_wildlife_enabled, 160>
{
public:
    static constexpr const char* label = "set_wildlife_enabled";
    auto fields() { return body_fields(enabled); }

    bool enabled = false;
};

// 161: a weapon component detonates.
class c_server_to_client_event_vehicle_weapon_detonate final
    : public c_server_to_client_event_body<c_server_to_client_event_vehicle_weapon_detonate, 161>
{
public:
    static constexpr const char* label = "vehicle_weapon_detonate";
    auto fields() { return body_fields(vehicle_id, body_index, voxel); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
};

// 162: the two button words of a peer's character input block.
class c_server_to_client_event_set_input_buttons final
    : public c_server_to_client_event_body<c_server_to_client_event_set_input_buttons, 162>
{
public:
    static constexpr const char* label = "set_input_buttons";
    auto fields() { return body_fields(peer_id, buttons); }

    std::uint16_t peer_id = 0;
    std::array<std::uint64_t, 2> buttons{};
};

// 163: axis `axis_index` (0 to 7) of a peer's character input block.
class c_server_to_client_event_set_input_axis final
    : public c_server_to_client_event_body<c_server_to_client_event_set_input_axis, 163>
{
public:
    static constexpr const char* label = "set_input_axis";
    auto fields() { return body_fields(peer_id, axis_index, value); }

    std::uint16_t peer_id = 0;
    std::uint8_t axis_index = 0;
    float value = 0.0f;
};

// 164: the two movement values, then the two look angles of a peer's character
// input block.
class c_server_to_client_event_set_input_move final
    : public c_server_to_client_event_body<c_server_to_client_event_set_input_move, 164>
{
public:
    static constexpr const char* label = "set_input_move";
    auto fields() { return body_fields(peer_id, move); }

    std::uint16_t peer_id = 0;
    std::array<float, 4> move{};
};

// 165: the four values of the tile inventory with key `inventory_key` (one
// little-endian u64; the client finds or adds that inventory).
class c_server_to_client_event_update_workbench_inventory final
    : public c_server_to_client_event_body<c_server_to_client_event_update_workbench_inventory, 165>
{
public:
    static constexpr const char* label = "set_workbench_inv";
    auto fields() { return body_fields(inventory_key, value_a, value_b, value_c, value_d); }

    std::uint64_t inventory_key = 0;
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    float value_c = 0.0f;
    float value_d = 0.0f;
};

// 166: the state of a creature.
class c_server_to_client_event_sync_creature_state final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_creature_state, 166>
{
public:
    static constexpr const char* label = "sync_creature_state";
    auto fields()
    {
        return body_fields(object_id, value_a, value_b, position, value_c, value_d, value_e, value_f);
    }

    std::uint32_t object_id = 0;
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    vx_vec3d position;
    std::uint32_t value_c = 0;
    std::uint32_t value_d = 0;
    std::uint32_t value_e = 0;
    std::uint32_t value_f = 0;
};

// 167: a creature sound.
class c_server_to_client_event_play_creature_sfx final
    : public c_server_to_client_event_body<c_server_to_client_event_play_creature_sfx, 167>
{
public:
    static constexpr const char* label = "play_creature_sfx";
    auto fields() { return body_fields(object_id, value, sound_index); }

    std::uint32_t object_id = 0;
    std::uint8_t value = 0;
    std::uint8_t sound_index = 0;
};

// 168: the value of a mineral deposit.
class c_server_to_client_event_sync_mineral_deposit final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_mineral_deposit, 168>
{
public:
    static constexpr const char* label = "sync_deposit";
    auto fields() { return body_fields(deposit_index, value); }

    std::uint16_t deposit_index = 0;
    std::uint32_t value = 0;
};

// 169: the angular velocity of a tree.
class c_server_to_client_event_sync_tree_velocity final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_tree_velocity, 169>
{
public:
    static constexpr const char* label = "sync_tree_vel";
    auto fields() { return body_fields(tree_id, angular_velocity); }

    std::uint32_t tree_id = 0;
    vx_vec3 angular_velocity;
};

// 170: the audio mood.
class c_server_to_client_event_set_audio_mood final
    : public c_server_to_client_event_body<c_server_to_client_event_set_audio_mood, 170>
{
public:
    static constexpr const char* label = "set_audio_mood";
    auto fields() { return body_fields(mood); }

    std::uint32_t mood = 0;
};

// 171: the transform of a drill rod; the identity when read short.
class c_server_to_client_event_update_drill_rod_constraints final
    : public c_server_to_client_event_body<c_server_to_client_event_update_drill_rod_constraints, 171>
{
public:
    static constexpr const char* label = "update_drill_rod_constraints";
    auto fields() { return body_fields(object_id, as_transform(transform)); }

    std::uint32_t object_id = 0;
    vx_mat4d transform;
};

// 172: a drill rod constraint of a rig component: `id_a` is the mode (0
// makes it for a new rod, 1 attaches an existing one to a rod, 2 detaches it), `id_b` the rod,
// `id_c` and `id_d` the vehicle and body of the component at `voxel`, `state` the direction.
class c_server_to_client_event_component_drill_rod_constraint final
    : public c_server_to_client_event_body<c_server_to_client_event_component_drill_rod_constraint, 172>
{
public:
    static constexpr const char* label = "component_drill_rod_constraint";
    auto fields() { return body_fields(id_a, id_b, id_c, id_d, voxel, state); }

    std::uint32_t id_a = 0;
    std::uint32_t id_b = 0;
    std::uint32_t id_c = 0;
    std::uint32_t id_d = 0;
    vx_vec3i voxel;
    bool state = false;
};

// 173: the data of a drill rod goes.
class c_server_to_client_event_remove_drill_rod_data final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_drill_rod_data, 173>
{
public:
    static constexpr const char* label = "remove_drill_rod_data";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};
