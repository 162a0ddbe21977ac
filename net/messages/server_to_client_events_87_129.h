#pragma once
// Server-to-client event kinds with type ids 87 to 129, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"
#include "net/messages/server_to_client_event_records_87_173.h"

#include <cstdint>

// 87: the weather parameters.
class c_server_to_client_event_set_weather_parameters final
    : public c_server_to_client_event_body<c_server_to_client_event_set_weather_parameters, 87>
{
public:
    static constexpr const char* label = "set_weather_parameters";
    auto fields() { return body_fields(value_a, value_b, value_c, value_d); }

    float value_a = 0.0f;
    float value_b = 0.0f;
    float value_c = 0.0f;
    float value_d = 0.0f;
};

// 88: the offset of the wind gusts.
class c_server_to_client_event_set_weather_gust_offset final
    : public c_server_to_client_event_body<c_server_to_client_event_set_weather_gust_offset, 88>
{
public:
    static constexpr const char* label = "set_weather_gust_offset";
    auto fields() { return body_fields(values); }

    std::array<vx_x32, 4> values{};
};

// 89: the fog of war is lifted. No body.
class c_server_to_client_event_clear_fow final
    : public c_server_to_client_event_body<c_server_to_client_event_clear_fow, 89>
{
public:
    static constexpr const char* label = "clear_fow";
    auto fields() { return body_fields(); }
};

// 90: whether the weather advances.
class c_server_to_client_event_set_weather_stepping final
    : public c_server_to_client_event_body<c_server_to_client_event_set_weather_stepping, 90>
{
public:
    static constexpr const char* label = "set_weather_stepping";
    auto fields() { return body_fields(stepping); }

    bool stepping = false;
};

// 91: a fast travel to a position.
class c_server_to_client_event_fast_travel final
    : public c_server_to_client_event_body<c_server_to_client_event_fast_travel, 91>
{
public:
    static constexpr const char* label = "fast_travel";
    auto fields() { return body_fields(position, flag); }

    vx_vec3d position;
    bool flag = false;
};

// 92: a peer plays an emote.
class c_server_to_client_event_play_emote_index final
    : public c_server_to_client_event_body<c_server_to_client_event_play_emote_index, 92>
{
public:
    static constexpr const char* label = "play_emote_index";
    auto fields() { return body_fields(peer_id, emote_index); }

    std::uint16_t peer_id = 0;
    std::uint32_t emote_index = 0;
};

// 93: a peer opens the wardrobe.
class c_server_to_client_event_use_wardrobe final
    : public c_server_to_client_event_body<c_server_to_client_event_use_wardrobe, 93>
{
public:
    static constexpr const char* label = "use_wardrobe";
    auto fields() { return body_fields(peer_id); }

    std::uint16_t peer_id = 0;
};

// 94: a peer leaves the wardrobe with its outfit.
class c_server_to_client_event_leave_wardrobe final
    : public c_server_to_client_event_body<c_server_to_client_event_leave_wardrobe, 94>
{
public:
    static constexpr const char* label = "leave_wardrobe";
    auto fields() { return body_fields(peer_id, data); }

    std::uint16_t peer_id = 0;
    vx_array<std::uint8_t> data;
};

// 95: the team's money and research points.
class c_server_to_client_event_set_currency final
    : public c_server_to_client_event_body<c_server_to_client_event_set_currency, 95>
{
public:
    static constexpr const char* label = "set_currency";
    auto fields() { return body_fields(currency, research_points); }

    std::uint32_t currency = 0;
    std::uint32_t research_points = 0;
};

// 96: a peer's character respawns at a position.
class c_server_to_client_event_respawn_character final
    : public c_server_to_client_event_body<c_server_to_client_event_respawn_character, 96>
{
public:
    static constexpr const char* label = "respawn_character";
    auto fields() { return body_fields(peer_id, position); }

    std::uint16_t peer_id = 0;
    vx_vec3d position;
};

// 97: a character dies.
class c_server_to_client_event_kill_character final
    : public c_server_to_client_event_body<c_server_to_client_event_kill_character, 97>
{
public:
    static constexpr const char* label = "kill_character";
    auto fields() { return body_fields(character_id); }

    std::uint32_t character_id = 0;
};

// 98: a character recovers.
class c_server_to_client_event_recover_character final
    : public c_server_to_client_event_body<c_server_to_client_event_recover_character, 98>
{
public:
    static constexpr const char* label = "recover_character";
    auto fields() { return body_fields(character_id, amount, flag); }

    std::uint32_t character_id = 0;
    float amount = 0.0f;
    bool flag = false;
};

// 99: a character takes damage.
class c_server_to_client_event_damage_character final
    : public c_server_to_client_event_body<c_server_to_client_event_damage_character, 99>
{
public:
    static constexpr const char* label = "damage_character";
    auto fields() { return body_fields(character_id, amount, flag_a, flag_b, flag_c, vector_a, vector_b); }

    std::uint32_t character_id = 0;
    float amount = 0.0f;
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
    vx_vec3 vector_a;
    vx_vec3 vector_b;
};

// 100: a character's health.
class c_server_to_client_event_sync_character_health final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_character_health, 100>
{
public:
    static constexpr const char* label = "sync_character_health";
    auto fields() { return body_fields(character_id, flag, health, value_a, value_b, value_c); }

    std::uint32_t character_id = 0;
    bool flag = false;
    float health = 0.0f;
    std::uint32_t value_a = 0;
    float value_b = 0.0f;
    float value_c = 0.0f;
};

// 101: a fish appears: `value_a` is its kind, `vector` its direction and `value_b` its
// size.
class c_server_to_client_event_spawn_fish final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_fish, 101>
{
public:
    static constexpr const char* label = "spawn_fish";
    auto fields() { return body_fields(value_a, position, vector, value_b); }

    std::uint32_t value_a = 0;
    vx_vec3d position;
    vx_x32_3 vector{};
    float value_b = 0.0f;
};

// 102: a fish leaves the world.
class c_server_to_client_event_despawn_fish final
    : public c_server_to_client_event_body<c_server_to_client_event_despawn_fish, 102>
{
public:
    static constexpr const char* label = "despawn_fish";
    auto fields() { return body_fields(fish_id); }

    std::uint32_t fish_id = 0;
};

// 103: the state of a fish.
class c_server_to_client_event_sync_fish final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_fish, 103>
{
public:
    static constexpr const char* label = "sync_fish";
    auto fields()
    {
        return body_fields(fish_id, value_a, value_b, value_c, vector, value_d, value_e, value_f);
    }

    std::uint32_t fish_id = 0;
    vx_x32 value_a;
    float value_b = 0.0f;
    vx_x32 value_c;
    vx_x32_3 vector{};
    std::int16_t value_d = 0;
    std::int16_t value_e = 0;
    std::int16_t value_f = 0;
};

// 104: a fish takes damage.
class c_server_to_client_event_damage_fish final
    : public c_server_to_client_event_body<c_server_to_client_event_damage_fish, 104>
{
public:
    static constexpr const char* label = "damage_fish";
    auto fields() { return body_fields(fish_id, amount, flag, vector_a, vector_b); }

    std::uint32_t fish_id = 0;
    float amount = 0.0f;
    bool flag = false;
    vx_vec3 vector_a;
    vx_vec3 vector_b;
};

// 105: the state of a shark.
class c_server_to_client_event_set_shark_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_shark_state, 105>
{
public:
    static constexpr const char* label = "set_shark_state";
    auto fields() { return body_fields(object_id, vector, position, value); }

    std::uint32_t object_id = 0;
    vx_vec3 vector;
    vx_vec3d position;
    vx_x32 value;
};

// 106: an animal starts or stops dragging a target.
class c_server_to_client_event_set_animal_dragging final
    : public c_server_to_client_event_body<c_server_to_client_event_set_animal_dragging, 106>
{
public:
    static constexpr const char* label = "set_animal_dragging";
    auto fields() { return body_fields(object_id, target_id, is_dragging); }

    std::uint32_t object_id = 0;
    std::uint32_t target_id = 0;
    bool is_dragging = false;
};

// 107: a rogue wave: its centre, timer, state, current and target magnitude, start
// value and kind, which the applier copies as they are.
class c_server_to_client_event_spawn_rogue_wave final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_rogue_wave, 107>
{
public:
    static constexpr const char* label = "spawn_rogue_wave";
    auto fields() { return body_fields(origin, value_a, value_b, value_c, value_d, value_e, value_f); }

    std::array<vx_x32, 2> origin{};
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    float value_c = 0.0f;
    float value_d = 0.0f;
    std::uint32_t value_e = 0;
    std::uint32_t value_f = 0;
};

// 108: a tornado appears.
class c_server_to_client_event_spawn_tornado final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_tornado, 108>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(position); }

    vx_vec3d position;
};

// 109: the tornado goes. No body.
class c_server_to_client_event_despawn_tornado final
    : public c_server_to_client_event_body<c_server_to_client_event_despawn_tornado, 109>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(); }
};

// 110: a meteor falls.
class c_server_to_client_event_spawn_meteor final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_meteor, 110>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(position, velocity, size, flag); }

    vx_vec3d position;
    vx_vec3 velocity;
    float size = 0.0f;
    bool flag = false;
};

// 111: a meteor hits.
class c_server_to_client_event_meteor_impact final
    : public c_server_to_client_event_body<c_server_to_client_event_meteor_impact, 111>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(position, size, flag); }

    vx_vec3d position;
    float size = 0.0f;
    bool flag = false;
};

// 112: a volcano erupts; `volcano_key` is the first two values of its record,
// by which the applier finds it.
class c_server_to_client_event_spawn_volcanic_eruption final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_volcanic_eruption, 112>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(volcano_key); }

    std::array<std::int32_t, 2> volcano_key{};
};

// 113: an electromagnetic pulse; `value_b` is its radius.
class c_server_to_client_event_spawn_emp final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_emp, 113>
{
public:
    static constexpr const char* label = "spawn_emp";
    auto fields() { return body_fields(position, value_a, value_b, value_c); }

    vx_vec3d position;
    std::uint32_t value_a = 0;
    float value_b = 0.0f;
    float value_c = 0.0f;
};

// 114: an explosion.
class c_server_to_client_event_spawn_explosion final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_explosion, 114>
{
public:
    static constexpr const char* label = "spawn_explosion";
    auto fields() { return body_fields(position, value_a, value_b); }

    vx_vec3d position;
    float value_a = 0.0f;
    float value_b = 0.0f;
};

// 115: a chaff cloud.
class c_server_to_client_event_spawn_chaff final
    : public c_server_to_client_event_body<c_server_to_client_event_spawn_chaff, 115>
{
public:
    static constexpr const char* label = "spawn_chaff";
    auto fields() { return body_fields(position, value); }

    vx_vec3d position;
    vx_x32 value;
};

// 116: the master data of a peer.
class c_server_to_client_event_set_master_data final
    : public c_server_to_client_event_body<c_server_to_client_event_set_master_data, 116>
{
public:
    static constexpr const char* label = "set_master_data";
    auto fields() { return body_fields(peer_id, value); }

    std::uint32_t peer_id = 0;
    vx_x32 value;
};

// 117: a lightning strike.
class c_server_to_client_event_strike_lightning final
    : public c_server_to_client_event_body<c_server_to_client_event_strike_lightning, 117>
{
public:
    static constexpr const char* label = "strike_lightning";
    auto fields() { return body_fields(position); }

    vx_vec3d position;
};

// 118: an animal leaves its perch.
class c_server_to_client_event_launch_animal_from_perch final
    : public c_server_to_client_event_body<c_server_to_client_event_launch_animal_from_perch, 118>
{
public:
    static constexpr const char* label = "launch_animal_from_perch";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};

// 119: the unlocked research items.
class c_server_to_client_event_set_unlocked_research final
    : public c_server_to_client_event_body<c_server_to_client_event_set_unlocked_research, 119>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(items); }

    vx_ring_array<std::uint32_t> items;
};

// 120: a notification on the screen.
class c_server_to_client_event_add_hud_notification final
    : public c_server_to_client_event_body<c_server_to_client_event_add_hud_notification, 120>
{
public:
    static constexpr const char* label = "add_hud_notification";
    auto fields() { return body_fields(title, text, kind); }

    vx_string title;
    vx_string text;
    vx_x32 kind;
};

// 121: rewards handed to the players.
class c_server_to_client_event_give_rewards final
    : public c_server_to_client_event_body<c_server_to_client_event_give_rewards, 121>
{
public:
    static constexpr const char* label = "give_reward";
    auto fields() { return body_fields(flag, rewards); }

    bool flag = false;
    vx_ring_array<c_reward_entry> rewards;
};

// 122: a research item of this client.
class c_server_to_client_event_add_local_research final
    : public c_server_to_client_event_body<c_server_to_client_event_add_local_research, 122>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(value_a, value_b, name, value_c); }

    std::uint32_t value_a = 0;
    vx_x32 value_b;
    vx_string name;
    vx_x32 value_c;
};

// 123: a research item of this client goes.
class c_server_to_client_event_remove_local_research final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_local_research, 123>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(value_a, value_b, name); }

    vx_x32 value_a;
    vx_x32 value_b;
    vx_string name;
};

// 124: a research item is unlocked.
class c_server_to_client_event_unlock_research final
    : public c_server_to_client_event_body<c_server_to_client_event_unlock_research, 124>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(value_a, value_b, name); }

    vx_x32 value_a;
    vx_x32 value_b;
    vx_string name;
};

// 125: the inventory names with their flags.
class c_server_to_client_event_set_inventory final
    : public c_server_to_client_event_body<c_server_to_client_event_set_inventory, 125>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(items); }

    vx_ring_array<c_named_flag_entry> items;
};

// 126: the motion of a vehicle's bodies at the authority tick `sequence`. The
// list holds what was read, whatever the vehicle's body count: an applier checks each index
// against its size.
class c_server_to_client_event_set_vehicle_body_motion_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_vehicle_body_motion_state, 126>
{
public:
    static constexpr const char* label = "set_vehicle_body_motion_state";
    auto fields() { return body_fields(vehicle_id, sequence, bodies); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t sequence = 0;
    vx_ring_array<c_body_motion_state> bodies;
};

// Events 127 and 129: the motion state of one world object.
struct c_object_motion_fields
{
    auto fields() { return body_fields(object_id, sequence, position, rotation); }

    std::uint32_t object_id = 0;
    std::uint32_t sequence = 0;
    vx_vec3d position;
    vx_quat rotation;
};

// 127: the motion of a dynamic object at the authority tick `sequence`;
// `rotation` reads short as the identity.
class c_server_to_client_event_set_dynamic_motion_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_dynamic_motion_state, 127>,
      public c_object_motion_fields
{
public:
    static constexpr const char* label = "set_dynamic_motion_state";
};

// 128: the motion of a dynamic object that stands on a
// vehicle body; `rotation` reads short as the identity.
class c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle,
                                           128>
{
public:
    static constexpr const char* label = "set_dynamic_motion_state_grounded_vehicle";
    auto fields()
    {
        return body_fields(object_id, sequence, position, rotation, vehicle_id, body_index, local_position);
    }

    std::uint32_t object_id = 0;
    std::uint32_t sequence = 0;
    vx_vec3d position;
    vx_quat rotation;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3 local_position;
};

// 129: the motion of a bird (`object_id`) at the authority tick
// `sequence`; `rotation` reads short as the identity.
class c_server_to_client_event_set_wildlife_motion_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_wildlife_motion_state, 129>,
      public c_object_motion_fields
{
public:
    static constexpr const char* label = "set_wildlife_motion_state";
};
