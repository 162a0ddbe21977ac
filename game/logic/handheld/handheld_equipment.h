#pragma once
// Handheld equipment: the use action of the local player's active slot (handheld_logic::use_held_item,
// one row per item in a data table), the per-tick step of every live character's slots
// (handheld_logic::tick_held_items) and of loose items lying in the world (tick_loose_item). The
// rules and constants both share live here; what the steps need of the world beyond c_logic_world
// comes through handheld_world.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/serialise/formats/c_inventory_slot.h"

#include <cstdint>
#include <functional>

class c_component_definition;
class c_object_record;
class c_scene_object_character;
struct radio_record;
struct sfx_data;
struct transponder_record;

// Item types the equipment steps name.
namespace handheld_item
{
inline constexpr std::int32_t parachute = 4;
inline constexpr std::int32_t binoculars = 6;
inline constexpr std::int32_t cable = 7;
inline constexpr std::int32_t compass = 8;
inline constexpr std::int32_t defibrillator = 9;
inline constexpr std::int32_t extinguisher = 10;
inline constexpr std::int32_t first_aid = 11;
inline constexpr std::int32_t flare = 12;
inline constexpr std::int32_t flaregun = 13;
inline constexpr std::int32_t flaregun_ammo = 14;
inline constexpr std::int32_t flashlight = 15;
inline constexpr std::int32_t hose = 16;
inline constexpr std::int32_t night_vision = 17;
inline constexpr std::int32_t oxygen_mask = 18;
inline constexpr std::int32_t radio = 19;
inline constexpr std::int32_t locator = 20;
inline constexpr std::int32_t remote_control = 21;
inline constexpr std::int32_t rope = 22;
inline constexpr std::int32_t strobe = 23;
inline constexpr std::int32_t strobe_infrared = 24;
inline constexpr std::int32_t transponder = 25;
inline constexpr std::int32_t underwater_torch = 26;
inline constexpr std::int32_t torch = 27;
inline constexpr std::int32_t geiger = 30;
inline constexpr std::int32_t c4 = 31;
inline constexpr std::int32_t detonator = 32;
inline constexpr std::int32_t speargun = 33;
inline constexpr std::int32_t speargun_ammo = 34;
inline constexpr std::int32_t pistol = 35;
inline constexpr std::int32_t pistol_ammo = 36;
inline constexpr std::int32_t smg = 37;
inline constexpr std::int32_t smg_ammo = 38;
inline constexpr std::int32_t rifle = 39;
inline constexpr std::int32_t rifle_ammo = 40;
inline constexpr std::int32_t grenade = 41;
inline constexpr std::int32_t glowstick = 72;
inline constexpr std::int32_t dog_whistle = 73;
} // namespace handheld_item

// Added to the world seed for the equipment's generator, so a seed repeats the Geiger clicks.
inline constexpr std::uint32_t handheld_random_seed_offset = 0x4E1D0C57u;

// Radio channels run 0 to this; one more switches the radio off (-1).
inline constexpr std::int32_t radio_last_channel = 8;
// The parachute opens only when falling faster than this (m/s, downwards).
inline constexpr float parachute_open_speed = 20.0f;
// The hand pose that blocks firing and throwing.
inline constexpr std::int32_t hand_pose_blocked = 3;
// A reload event's ticks are kept within this.
inline constexpr std::uint32_t weapon_reload_ticks_limit = 600;

// Dog whistle: a blow shorter than this is short; the gap after which the blows are read; what one
// tick adds to either timer; the squared reach of a call; the blows kept (the call reads two).
inline constexpr float whistle_short_blow_seconds = 0.5f;
inline constexpr float whistle_call_gap_seconds = 0.75f;
inline constexpr float whistle_tick_seconds = 0.016f;
inline constexpr double whistle_reach_squared = 1000.0;
inline constexpr std::uint32_t whistle_blows_kept = 16;
inline constexpr std::uint8_t whistle_blow_short = 0;
inline constexpr std::uint8_t whistle_blow_long = 1;

// How far around its holder a listening radio is heard (metres).
inline constexpr float radio_voice_range = 15.0f;

// The locator pulses each time its accumulator reaches this.
inline constexpr float locator_pulse_level = 10.0f;
// The Geiger counter clicks each time its accumulator reaches this.
inline constexpr float geiger_click_level = 5.0f;

// Hose spraying: the mode (the slot's uses) that sprays, the least flow that makes a jet, the
// pressure scale of the spray strength and the jet's speed factor (metres per tick); the nozzle
// sits this far along the aim from the eyes.
inline constexpr std::int32_t hose_mode_spray = 1;
inline constexpr float hose_least_flow = 0.001f;
inline constexpr float hose_full_pressure = 50.0f;
inline constexpr float hose_jet_speed = 20.0f;
inline constexpr double spray_nozzle_offset = 0.1;
// The fire extinguisher's spray: its speed along the aim (metres per tick; the points fly at half
// of it) and its point size.
inline constexpr float extinguisher_spray_speed = 0.5f;
inline constexpr float spray_point_size = 1.0f;

// The held item's sound is its sound set's entry of this name (the item's definition).
inline constexpr const char* held_item_sound_name = "primary";

// Automatic fire.
inline constexpr std::int32_t smg_cooldown_ticks = 3;
inline constexpr std::int32_t rifle_cooldown_ticks = 7;

enum class e_whistle_call : std::uint8_t
{
    none,
    come,
    stay,
};

// The call the blows make, read from the newest backwards: two short blows come, one short blow
// alone nothing, anything else (the newest or the one before it long) stay.
[[nodiscard]] e_whistle_call whistle_call_of(const vx_ring_array<std::uint8_t>& blows);

// Appends a blow, keeping the newest whistle_blows_kept.
void append_whistle_blow(vx_ring_array<std::uint8_t>& blows, float blow_seconds);

// The per-tick drain of the item: max charge / drain time x clock rate / 60; 0 when the item has
// no drain time or a value is not finite.
[[nodiscard]] float item_drain_per_tick(std::int32_t item, float clock_rate);

// The compass heading in whole degrees 0 to 359 for the view's third axis.
[[nodiscard]] std::int32_t compass_heading_degrees(const vx_vec3& view_axis);

// The remote control unit's embedded seat: given the definition (and its ports bound) the first
// time it has none; in use, the character sits in it as the user (its peer and the object id);
// out of use, the seat has no user and its inputs are zero.
void set_remote_seat(c_scene_object_character& character, c_component_definition* seat_definition,
                     std::uint32_t object_id, bool in_use);

// How far the held item's sound carries: the entry's outer range times its first clip's gain; 0
// for an entry without clips or values that are not finite.
[[nodiscard]] float held_item_sound_reach(const sfx_data& entry);

// The slot emptied: item 0, no charge or uses, white, no vehicle inventory.
[[nodiscard]] c_inventory_slot spent_slot();

// Where a C4 charge would go: the placement preview the projectile manager keeps. Until it keeps
// one, the logic holds it (invalid: no charge is placed).
struct bomb_placement_preview
{
    bool is_valid = false;
    // -1: no vehicle.
    std::int32_t vehicle_id = -1;
    std::int32_t body_id = -1;
    // The component hit (none: -1 body) with its voxel, and whether it takes a charge.
    bool has_component = false;
    bool component_accepts_charge = false;
    std::int32_t component_body_id = -1;
    vx_vec3i voxel;
    // -1: no world object.
    std::int32_t object_index = -1;
    // On a vehicle body, and in the world.
    vx_mat4d body_transform;
    vx_mat4d world_transform;
};

// What a held hose drew this tick through the hook its rope end is tied to.
struct hose_draw
{
    // The rope end is tied to a hose or winch hook whose fluid port is on a network.
    bool is_connected = false;
    // Volume that left the network this tick.
    float flow = 0.0f;
    // The network's pressure at the hook, and the nozzle's depth below the water surface (0 above it).
    float pressure = 0.0f;
    float depth = 0.0f;
};

// The spray strength of a hose: clamp((pressure - depth) / 50, 0, 2) x 0.5; 0 for values that are
// not finite.
[[nodiscard]] float hose_spray_strength(float pressure, float depth);
// The hose jet's speed along the aim for the flow and strength: 20 x sqrt(flow - 0.001) x 2 a;
// 0 at or below the least flow.
[[nodiscard]] float hose_jet_speed_of(float flow, float strength);

// What the equipment steps reach of the world beyond c_logic_world.
class handheld_world
{
public:
    // Every live loose item record (types 65 and 66), in registry order.
    virtual void for_each_loose_item(const std::function<void(c_object_record&)>& visit) = 0;
    // Whistle-trained creatures within whistle_reach_squared of the whistler obey the call; only
    // the authority sets their states.
    virtual void call_whistle_creatures(c_scene_object_character& whistler, e_whistle_call call,
                                        bool is_authority) = 0;
    // The strongest transponder signal at the position: max of 1 / (distance x 0.01 + 0.5) over the
    // world's transmitting transponders; 0 without any.
    [[nodiscard]] virtual float transponder_strength(const vx_vec3d& position) = 0;
    // The world clock's running tick total.
    [[nodiscard]] virtual std::int32_t clock_ticks() = 0;
    // Event transponder_locator_pulse {holder} to every joined peer except the host's own.
    virtual void send_locator_pulse(std::uint16_t holder_peer_id) = 0;
    // A transponder listed in the world layers for the object; release_transponder delists it.
    [[nodiscard]] virtual vx_shared_ptr<transponder_record> add_transponder(std::uint32_t object_id) = 0;
    virtual void release_transponder(vx_shared_ptr<transponder_record>& handle) = 0;
    // The radiation level at the position.
    [[nodiscard]] virtual float radiation_at(const vx_vec3d& position) = 0;
    // Gives the character the rope end waiting for it: a rope naming the character's peer that
    // nobody holds, whose hook is found on its loaded vehicle. False when there is none.
    virtual bool take_waiting_rope(c_scene_object_character& /*character*/) { return false; }
    // A hand-held radio's transmitter and receiver in the world layers; none: the radio only
    // drains and reports its link.
    [[nodiscard]] virtual vx_shared_ptr<radio_record> add_radio_transmitter() { return {}; }
    [[nodiscard]] virtual vx_shared_ptr<radio_record> add_radio_receiver() { return {}; }
    // The radios' voices of this tick: begin, then each listening radio's voices at its holder
    // (an empty list carries nothing), then end, which lets go of the radios not named since begin.
    virtual void begin_radio_voices() {}
    virtual void radio_voices(std::uint32_t /*holder_object_id*/, std::uint16_t /*holder_peer_id*/,
                              const vx_vec3d& /*position*/, const vx_ring_array<std::uint32_t>& /*voices*/)
    {
    }
    virtual void end_radio_voices() {}
    // Hose and extinguisher sprays: begin, then each character's spray of this tick (one strip per
    // holder, made when missing, extended from the nozzle), then end, which finishes the strips of
    // holders that did not spray since begin.
    virtual void begin_sprays() {}
    virtual void spray(std::uint32_t /*holder_object_id*/, const vx_vec3d& /*nozzle*/,
                       const vx_vec3& /*velocity*/)
    {
    }
    virtual void end_sprays() {}
    // Draws through the fluid port of the hook (kind 1 hose or 3 winch) the character's rope end is
    // tied to, the nozzle's depth below the water surface counted against the network's pressure.
    // Nothing drawn when the rope is tied elsewhere or the port has no network.
    [[nodiscard]] virtual hose_draw draw_hose(c_scene_object_character& /*character*/,
                                              const vx_vec3d& /*nozzle*/)
    {
        return {};
    }
    // The scene's list of heard sounds: whether it is empty, and a sound heard within `reach` of
    // the position.
    [[nodiscard]] virtual bool heard_sounds_empty() { return false; }
    virtual void add_heard_sound(const vx_vec3d& /*position*/, float /*reach*/) {}
    // The component definition the remote control unit's embedded seat takes; null when the
    // library has none.
    [[nodiscard]] virtual c_component_definition* remote_seat_definition() { return nullptr; }

protected:
    ~handheld_world() = default;
};
