#pragma once
// c_object_record: one thing of the world that moves on its own or is carried around (a
// character, animal, creature, loose object, flare, grenade, bomb, ore lump, drill rod or fire),
// whether or not it is spawned. The record holds everything needed to rebuild the thing, is
// saved with the world and replicated to clients; its live object exists only while spawned.
//
// The stored form (c_object_record_serialise.cpp) writes a record's fields by its `type`, in a
// fixed order, as the "object" element of a save or as a binary block without names.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_character_attach_state.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/drill_rod_constraints.h"
#include "world/characters/c_character_inventory.h"
#include "world/environment/transponder_record.h"
#include "world/environment/world_item_tracker.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/drill_rod_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class c_object_record;
class vx_physics_scene;
struct lua_State;
struct object_upkeep_services;

// The type of a record. Values without a name here are dynamic objects (crates, barrels,
// furniture ...) whose kind only the spawner and the display names tell apart.
enum e_dynamic_object_type : std::int32_t
{
    dynamic_object_type_none = 0,
    dynamic_object_type_character = 1,
    dynamic_object_type_crate = 2,
    dynamic_object_type_loot = 24,
    dynamic_object_type_hand_flare = 57,
    dynamic_object_type_fire = 58,
    dynamic_object_type_animal = 59,
    // Never saved; deleted as soon as the streaming pass sees it live.
    dynamic_object_type_transient = 61,
    dynamic_object_type_cartridge = 64,
    dynamic_object_type_equipment = 65,
    dynamic_object_type_bomb = 66,
    dynamic_object_type_ore = 69,
    // Flares fired from a launcher: hand-held, and the other kind.
    dynamic_object_type_flare_parachute = 62,
    dynamic_object_type_flare_signal = 63,
    dynamic_object_type_glow_stick = 71,
    dynamic_object_type_creature = 72,
    dynamic_object_type_drill_rod = 73,
};

// The display text of a record type ("Crate", "Toxic Barrel" ...); "Unknown" for types without
// a name of their own.
[[nodiscard]] vx_string dynamic_object_type_get_name(std::int32_t type);

// What the registry's spatial tree holds for an indexed record: the record alone.
struct object_index_entry
{
    c_object_record* record = nullptr;
};
using object_index = vx_bounds_octree<object_index_entry>;

// `char_steam_id` of a record made for no player.
inline constexpr std::uint64_t char_steam_id_none = ~std::uint64_t{0};

// An id a character can be kept for and reclaimed by: neither 0 (no verified id) nor all bits
// set (the id of a record made for no player).
[[nodiscard]] constexpr bool is_reclaiming_player_id(std::uint64_t id)
{
    return id != 0 && id != char_steam_id_none;
}

// The AI fields of a character record: what the add-on scripts set as its target and what its
// seat driving keeps between ticks. Not saved.
struct c_ai_navigation_state
{
    // The target point (world metres).
    vx_vec3d ai_target_position;
    // -1 for none; setting one clears the other.
    std::int32_t ai_target_vehicle_id = -1;
    std::int32_t ai_target_character_id = -1;
    // The scripts' state; its meaning depends on the seat's AI type.
    std::int32_t ai_state = 0;
    // 0 run out, 1 approach, 2 attack run.
    std::int32_t ai_attack_phase = 0;
    // Unit horizontal direction (world x, z) of the run-out leg; (0, 0) for none.
    vx_vec2 ai_escape_direction;
    // Counted down at every drive; gates a gunner's fire.
    std::int32_t ai_fire_countdown = 0;

    void set_target_position(const vx_mat4d& transform) { ai_target_position = transform.translation(); }
    void set_target_vehicle(std::int32_t vehicle_id)
    {
        ai_target_vehicle_id = vehicle_id;
        ai_target_character_id = -1;
    }
    void set_target_character(std::int32_t character_id)
    {
        ai_target_character_id = character_id;
        ai_target_vehicle_id = -1;
    }
};

// One line of a character's AI debug view: from, to and a colour read as 0xAABBGGRR.
struct ai_debug_line
{
    vx_vec3d from;
    vx_vec3d to;
    std::uint32_t colour = 0xffffffff;
};

class c_object_record
{
public:
    // A record made for reading: identity transform, id 0, type 0; the reader sets the rest.
    c_object_record() = default;
    c_object_record(std::uint32_t id_, const vx_mat4d& transform_, e_dynamic_object_type type_)
        : type(type_), transform(transform_), id(id_)
    {
    }
    c_object_record(const c_object_record&) = delete;
    c_object_record& operator=(const c_object_record&) = delete;
    // Lets go of its ore tracker, which stops naming it.
    ~c_object_record() { release_item_tracker(); }
    void release_item_tracker();

    [[nodiscard]] bool is_character() const { return type == dynamic_object_type_character; }
    // Carries the health ("pseudo") values and the attachment set.
    [[nodiscard]] bool has_health() const
    {
        return type == dynamic_object_type_character || type == dynamic_object_type_animal ||
               type == dynamic_object_type_creature;
    }
    // Removed, or of the transient type: never saved, deleted by the streaming pass.
    [[nodiscard]] bool is_removed_or_transient() const
    {
        return is_removed || type == dynamic_object_type_transient;
    }
    void mark_removed() { is_removed = true; }
    void mark_discard() { is_discard = true; }
    [[nodiscard]] vx_vec3d position() const { return {transform[12], transform[13], transform[14]}; }
    // `bounds` carried by `transform`: the box around the eight moved corners.
    [[nodiscard]] vx_aabbd get_world_bounds() const;

    // Characters only, slots 0 to 10: copies the slot in. Slot 10 (the outfit) also dresses the
    // appearance when the item is an outfit or the slot empties; see c_object_record.cpp.
    void set_inventory_slot(std::uint32_t n, const c_inventory_slot& slot);
    // Drill rods only: the rod's length in segments.
    void set_dynamic_value(vx_physics_scene& physics, std::int32_t value);
    // One tick of a live record: its lifetime, the timed behaviour of short-lived things, the
    // live objects' tick and the read-back of their state into the record. Defined with the live
    // objects (world/live_objects/c_object_record_update.cpp).
    void update(const object_upkeep_services& services);
    // Pushes the table an add-on script receives for this record (ten fields).
    void push_script_table(lua_State* state) const;

    // Both directions, both archive modes: the record's fields by its type (the "object" element
    // in XML, fixed widths in binary).
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
    // The binary form as one byte block. False (and the array empty) when it does not fit.
    [[nodiscard]] bool write_binary_snapshot(vx_array<std::uint8_t>& bytes);
    // Reads a binary form into this record. A block that ends early leaves the fields it does
    // not reach as they were (a few become 0, see the serialiser); the result is then false.
    bool read_binary_snapshot(std::span<const std::uint8_t> bytes);

    // ---- fields, in their stored meaning
    // Streaming state: 0 stored, 1 in a load group, 3 in an unload group, 4 live. Not saved.
    std::int32_t state = 0;
    // Squared observer distance stored when the record was loaded or revived. Not saved.
    float stored_load_distance = 0.0f;
    // Network tick of the record's last state sync. Not saved.
    std::uint64_t last_sync_tick = 0;
    // To be deleted by the streaming pass. Not saved.
    bool is_removed = false;
    // In the registry's indexed list. Not saved.
    bool is_indexed = false;
    // The record's item in the registry's spatial tree; null while it has none (not indexed, or
    // indexed with a position that is not a number). Not saved.
    object_index::item* index_node = nullptr;
    // Deleted rather than kept when its live object unloads (remove-when-stored).
    bool is_discard = false;
    e_dynamic_object_type type = dynamic_object_type_none;
    vx_mat4d transform;
    // The live object while spawned; null while stored.
    vx_owned_ptr<c_scene_object> live_object;
    // ---- read and written by every tick's upkeep of a live record: kept together, next to the
    // transform and the live object, so that a record costs the upkeep few cache lines
    // Ticks the record has been live, and after how many it removes itself (0 never).
    std::int32_t time_alive = 0;
    std::int32_t lifespan = 0;
    // Burn state of the flare effect; 5 is burnt out.
    std::int32_t flare_state = 2;
    // The one-shot behaviour of a chaff cartridge, impact explosive or grenade has fired. Not saved.
    bool is_triggered = false;
    // Look angles (yaw, pitch), read back from the live character.
    vx_vec2 char_orientation;
    float movable_scale = 1.0f;
    vx_vec3 movable_velocity;
    // Extent of the live object in its own frame.
    vx_aabbd bounds;
    // A loose ore lump's entry of the world layers' item list while it is live on the authority,
    // shared with it. Not saved.
    vx_shared_ptr<c_world_item_tracker> item_tracker;
    // Movable objects stuck to the live object (not owned; run-time only).
    vx_ring_array<c_scene_object_movable*> attached_movables;
    // Unique in the world; 0 is never given out.
    std::uint32_t id = 0;
    bool on_map = false;

    vx_color flare_color{255, 0, 0, 255};
    bool flare_smoke = true;
    bool flare_parachute = false;
    bool flare_infrared = false;
    std::int32_t loot_type = 0;
    // The item of an equipment record or the charge of a bomb.
    c_inventory_slot item_data;
    // The transponder a held or loose transponder keeps in the world layers while on. Not saved.
    vx_shared_ptr<transponder_record> transponder;
    std::int32_t weapon_cartridge_type = 7;
    bool weapon_cartridge_spent = false;
    std::int32_t bomb_vehicle_id = -1;
    std::int32_t bomb_body_id = -1;
    std::int32_t bomb_unique_id = -1;
    vx_vec3 bomb_body_offset;
    bool bomb_component = false;
    vx_vec3i bomb_component_voxel;
    // The peer that placed the bomb and may detonate it; 0xFFFF for none. Not saved.
    std::uint16_t bomb_owner_peer_id = 0xFFFF;
    // The player whose hand-held flare this is; 0xFFFF for a vehicle's or none. Not saved.
    std::uint16_t flare_owner_peer_id = 0xFFFF;
    // The collision flags its body takes: 4 placed on something, 5 standing free. Not saved.
    std::uint32_t bomb_collision_flags = 0;
    std::int32_t drill_segments = 1;
    // A drill rod's joints to rigs and other rods while it has them. Not saved.
    std::optional<drill_rod_constraints> drill_rod;
    // A drill rod's entry of the world layers' drill-rod list, shared with it. Not saved.
    vx_shared_ptr<c_drill_rod_state> drill_rod_state;

    // ---- characters
    // Outfit category and seed of a generated appearance.
    std::int32_t char_outfit = 0;
    std::int32_t char_color_seed = 0;
    // 0 a player's character, 1 one without a player, 2 one players cannot interact with.
    std::int32_t char_type = 1;
    // Facing vector, read back from the live character.
    vx_vec3 char_tail_offset;
    c_character_visual_data visual_data;
    // The appearance given to the live character when a seasonal costume applies. Not saved.
    c_character_visual_data live_visual_data;
    c_character_inventory inventory_data;
    bool survivor_discovered = false;
    bool is_ai = false;
    c_ai_navigation_state ai;
    // Filled by the seat driving while the characters' debug view is on. Not saved.
    vx_ring_array<ai_debug_line> ai_debug_lines;
    bool is_parachute_open = false;
    bool is_parachute_active = false;
    float parachute_factor = 0.0f;

    // ---- health of characters, animals and creatures
    float pseudo_health = 100.0f;
    float pseudo_max_health = 100.0f;
    // Health at the end of the previous character tick. Not saved.
    float pseudo_previous_health = 100.0f;
    float pseudo_health_factor = 0.0f;
    float pseudo_oxygen = 100.0f;
    float pseudo_temp = 15.0f;
    float pseudo_dryness = 100.0f;
    float pseudo_radiation = 0.0f;
    // 36000 well; 1 to 35999 incapacitated (ticks left); 0 dead.
    std::int32_t pseudo_incapacitated_ticks = 36000;
    bool pseudo_damaged = false;
    std::int32_t pseudo_debuffs = 0;

    // Peer that controls the character; 0xFFFF none.
    std::uint16_t char_network_peer_id = 0xFFFF;
    // The player the character belongs to; all bits set for none.
    std::uint64_t char_steam_id = char_steam_id_none;
    c_character_attach_state attach_state;
    vx_string network_name;
    // The character of this machine's player. Not saved.
    bool is_local_player = false;
    // A character's master mode, 0 to 3. Not saved.
    std::int32_t master_mode = 0;
    bool is_flashlight = false;
    // The player's talking state as its client reports it. Not saved.
    std::uint8_t talking_state = 0;
    std::int32_t char_render_mode = 1;
    // The add-on and mission component that spawned the record.
    vx_string parent_mission_path;
    std::int32_t parent_mission_component_id = -1;

    // ---- fire and explosion points
    float fire_size = 1.0f;
    float fire_magnitude = 0.0f;
    bool is_fire_lit = true;
    bool is_explosion = false;
    bool is_explosion_detonated = false;
    std::int32_t fire_vehicle_parent_id = 0;
    vx_mat4 parent_relative_transform;
    float explosion_ignition_point = 1.0f;
    float explosion_magnitude = 1.0f;

    // ---- animals and creatures
    std::int32_t animal_type = 0;
    float animal_scale = 1.0f;
    bool is_animal_perch = false;
    std::int32_t creature_type = 28;
    float creature_scale = 1.0f;
    // Belongs to a mission.
    bool is_mission = false;

    // ---- player binding of character records (run-time only, not saved)
    // 1 while no connected player owns the character (kept for its player's return).
    std::uint32_t without_player = 0;
    // When its player left, as a count of departures (0: it was loaded without a player).
    std::uint64_t offline_since = 0;
    // State of one visit of its player, cleared when a player takes the record over.
    std::array<std::int32_t, 26> visit_state{};
    // Cleared when the owning peer is the host's own client.
    bool second_flag = true;
    // The owner's going down was relayed; cleared by health above 0, a revive or a respawn.
    bool death_reported = false;
    // The last server-side placement of the character (teleport, recover, respawn, script move,
    // leaving a seat) and a count moved on by each: its player's next movement claim is measured
    // from there.
    vx_vec3d server_placement_position;
    std::uint32_t server_placement_count = 0;
    void stamp_server_placement(const vx_vec3d& position)
    {
        server_placement_position = position;
        ++server_placement_count;
    }
};
