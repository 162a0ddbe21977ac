// The use action of the local player's active slot: one row per item and input in a table, then
// the shared epilogue, the spent-item check and the inventory refresh.

#include "game/logic/handheld/handheld_equipment.h"

#include "definitions/inventory_item_table.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec_types.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/handheld/handheld_logic.h"
#include "game/logic/inventory/inventory_logic.h"
#include "game/logic/local_interaction.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

// ---- shared rules

e_whistle_call whistle_call_of(const vx_ring_array<std::uint8_t>& blows)
{
    // Blows are kept oldest first, so the last index is the newest; append_whistle_blow keeps that
    // order.
    const std::uint32_t count = blows.size();
    if (count == 0)
        return e_whistle_call::none;
    const std::uint8_t newest = blows.at(count - 1);
    // A lone short blow is no call yet, since it may be the first half of a pair. A lone long blow
    // already means stay.
    if (count == 1)
        return newest == whistle_blow_short ? e_whistle_call::none : e_whistle_call::stay;
    const std::uint8_t before = blows.at(count - 2);
    // Only the last two blows count. Short then short gives come; long then short, or anything
    // ending in a long blow, gives stay.
    return newest == whistle_blow_short && before == whistle_blow_short ? e_whistle_call::come
                                                                        : e_whistle_call::stay;
}

// Makes room first, then adds the blow at the back, so the ring never ends up above
// whistle_blows_kept. A blow of exactly whistle_short_blow_seconds counts as long, because the
// comparison is strict.
void append_whistle_blow(vx_ring_array<std::uint8_t>& blows, float blow_seconds)
{
    while (blows.size() >= whistle_blows_kept)
        blows.pop_front();
    blows.push_back(blow_seconds < whistle_short_blow_seconds ? whistle_blow_short : whistle_blow_long);
}

// The charge an item loses in one tick, at 60 ticks a second. With a max charge of 100, a drain
// time of 50 and a clock rate of 1 it is 100 / 50 / 60, about 0.033, so a second takes 2 and the
// full charge lasts 50 seconds.
float item_drain_per_tick(std::int32_t item, float clock_rate)
{
    const inventory_item_info& info = inventory_item_get_definition(item);
    // The negated comparison turns away zero, negative and NaN drain times alike, so the division
    // below never sees them. Such an item does not drain.
    if (!(info.drain_time > 0.0f) || !std::isfinite(info.drain_time) || !std::isfinite(info.max_charge) ||
        !std::isfinite(clock_rate))
        return 0.0f;
    return info.max_charge / info.drain_time * clock_rate / 60.0f;
}

// Puts the character into its own control seat, or takes it out, without a vehicle component
// behind it. The definition given on the first call that has one stays; a different one passed
// later is ignored.
void set_remote_seat(c_scene_object_character& character, c_component_definition* seat_definition,
                     std::uint32_t object_id, bool in_use)
{
    c_scene_vehicle_component_seat& seat = character.control_seat;
    if (seat.definition == nullptr && seat_definition != nullptr)
    {
        seat.set_definition(seat_definition);
        seat.bind_ports();
    }
    if (in_use)
    {
        // Occupant, object id and peer id are set together here and cleared together below, so no
        // reader finds a seat with an occupant but no ids.
        seat.occupant = &character;
        seat.seated_id = object_id;
        seat.seated_peer_id = character.char_network_peer_id;
        return;
    }
    seat.occupant = nullptr;
    seat.seated_id = c_scene_vehicle_component_seat::no_occupant;
    seat.seated_peer_id = c_scene_vehicle_component_seat::no_peer;
    // The inputs are zeroed on leaving; otherwise the last stick, trigger and hotkey values would
    // stay in the empty seat and greet the next occupant.
    seat.axis_inputs = {};
    seat.look_inputs = {};
    seat.trigger_input = 0;
    seat.hotkey_inputs = {};
}

float held_item_sound_reach(const sfx_data& entry)
{
    if (entry.layers.empty())
        return 0.0f;
    // Only the first layer's gain scales the range: an outer range of 40 with a gain of 0.5
    // reaches 20. The gains of further layers are not looked at.
    const float reach = entry.range_outer * entry.layers.at(0).gain;
    return std::isfinite(reach) && reach > 0.0f ? reach : 0.0f;
}

// Spray strength from 0 to 1, by how far the pressure exceeds the depth. An excess equal to
// hose_full_pressure gives 0.5, twice that or more gives 1, and a depth above the pressure gives
// 0.
float hose_spray_strength(float pressure, float depth)
{
    const float strength = std::clamp((pressure - depth) / hose_full_pressure, 0.0f, 2.0f) * 0.5f;
    // std::clamp passes NaN through, so the result has to be tested after it and not only the
    // bounds.
    return std::isfinite(strength) ? strength : 0.0f;
}

// The speed grows with the square root of the flow above hose_least_flow. At strength 1 an excess
// of 0.25 gives sqrt(0.25) * 2 = 1 times hose_jet_speed; at strength 0.5 it gives half of that.
float hose_jet_speed_of(float flow, float strength)
{
    // Flow must be strictly above the least flow, which also keeps the square root's argument
    // positive. NaN fails the comparison and yields no jet.
    if (!(flow > hose_least_flow) || !std::isfinite(flow) || !std::isfinite(strength))
        return 0.0f;
    return hose_jet_speed * std::sqrt(flow - hose_least_flow) * 2.0f * strength;
}

// Drops the vertical part of the axis, negates the rest and measures its angle from north in whole
// degrees, 0 to 359. An axis of (0, 0, 1) gives 0, (1, 0, 0) gives 90 and (-1, 0, 0) gives 270.
std::int32_t compass_heading_degrees(const vx_vec3& view_axis)
{
    vx_vec2 v{-view_axis.x, -view_axis.z};
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Looking straight up or down leaves no horizontal part to normalise, so the heading falls
    // back to 0 instead of dividing by zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0;
    v = {v.x / length, v.y / length};
    // Signed angle from v to (0, -1).
    const vx_vec2 north{0.0f, -1.0f};
    float angle = std::atan2(v.x * north.y - v.y * north.x, v.x * north.x + v.y * north.y);
    // atan2 answers between minus half a turn and half a turn; negative angles move up by a full
    // turn, so -90 degrees reads as 270.
    if (angle < 0.0f)
        angle += 2.0f * 3.14159265358979f;
    // An angle a hair below zero can round to a full turn after the addition above; the clamp
    // shows 359 then, never 360.
    return std::clamp(checked_int32(static_cast<double>(angle) * 180.0 / 3.14159265358979), 0, 359);
}

c_inventory_slot spent_slot()
{
    return c_inventory_slot{};
}

// ---- the use table

namespace
{

using namespace handheld_item;

// What one use sees and what its row may change.
struct item_use
{
    // These are references into live state, so an item_use must not outlive the use_held_item call
    // that builds it. Effects write straight to the slot, and the steps after the row see those
    // changes at once.
    handheld_logic& logic;
    logic_to_game_queue& events;
    c_object_record& record;
    c_scene_object_character& character;
    std::uint32_t slot_index;
    c_inventory_slot& slot;
    bool primary;
    bool in_water;
    bool ceasefire;
    // The epilogue runs even when in use did not change.
    bool force_epilogue = false;
    // The row's condition failed.
    bool failed = false;
};

enum class use_input : std::uint8_t
{
    primary,
    secondary,
    // Either input.
    any,
};

// Decides whether a press asks for the equipment sound. It is read after the effect has run, so
// on_start tests the new in use state.
enum class use_heard : std::uint8_t
{
    never,
    always,
    // Only when the use switched the item on.
    on_start,
};

// One item's use by one input. The condition is checked on a press; the effect runs when it holds.
// Null condition: always.
struct item_use_row
{
    std::int32_t item;
    use_input input;
    // Conditions decide and effects act. Several effects rely on what their condition has just
    // established, such as a target that is not null, so a row's pair has to be changed together.
    bool (*condition)(item_use&);
    void (*effect)(item_use&);
    use_heard heard;
};

// Items that stay in use when their input is released.
bool kept_on_release(std::int32_t item)
{
    // Releasing either input clears in use for the items not listed here. Without this list a
    // flashlight would go out as soon as the button was let go.
    switch (item)
    {
    case parachute:
    case cable:
    case hose:
    case rope:
    case flashlight:
    case locator:
    case remote_control:
    case strobe:
    case strobe_infrared:
    case transponder:
    case geiger:
        return true;
    default:
        return false;
    }
}

// Items whose use clears in use when its condition fails.
bool cleared_on_failure(std::int32_t item)
{
    // A failed press on one of these switches it off. A pistol still in use that is pressed with
    // no uses left goes out of use, and that change reaches the epilogue; an item not listed keeps
    // its state.
    switch (item)
    {
    case defibrillator:
    case first_aid:
    case flare:
    case flaregun:
    case speargun:
    case pistol:
    case smg:
    case rifle:
    case c4:
    case grenade:
    case glowstick:
        return true;
    default:
        return false;
    }
}

// Serves only the choice of the switch-off sound. The switching itself is done by the row's
// effect, so a new toggle item needs a row, an entry here and one in kept_on_release.
bool is_toggle(std::int32_t item)
{
    return item == flashlight || item == locator || item == remote_control || item == strobe ||
           item == strobe_infrared || item == transponder || item == geiger;
}

vx_vec3d eye_point(const item_use& u)
{
    return u.character.logic_state.eye_position;
}
vx_vec3 look_axis(const item_use& u, std::uint32_t column)
{
    return u.character.look_rotation(false).column(column);
}
vx_vec3d along(const vx_vec3d& from, const vx_vec3& axis, double metres)
{
    return from + vx_vec3d(axis.x, axis.y, axis.z) * metres;
}

bool has_uses(item_use& u)
{
    return u.slot.uses >= 1;
}
bool has_charge(item_use& u)
{
    return u.slot.oxygen > 0.0f;
}
bool hands_free(const item_use& u)
{
    return u.character.logic_state.hold_pose_kind != hand_pose_blocked;
}
// The ticks tested here are those set by apply_reload_handheld_equipment.
bool no_reload(const item_use& u)
{
    return u.character.logic_state.weapon_reload_ticks <= 0;
}

void set_in_use(item_use& u)
{
    u.slot.is_active = true;
}
void toggle(item_use& u)
{
    u.slot.is_active = !u.slot.is_active;
}

// Only asks for the reload: the weapon's reload ticks are not touched here, so no_reload keeps
// holding until they are written.
void reload(item_use& u, std::uint32_t ticks)
{
    auto request = vx_make_owned<c_client_to_server_request_reload_handheld_equipment>();
    request->value_a = u.record.id;
    request->value_b = ticks;
    u.logic.push_world_request(std::move(request));
}

// Health is not changed here; the request carries the target and the amount. The defibrillator
// asks for 30 with revive set, first aid for 50 without it.
void recover(item_use& u, std::uint32_t target, float amount, bool revive)
{
    auto request = vx_make_owned<c_client_to_server_request_recover_character>();
    request->character_id = target;
    request->amount = amount;
    request->flag = revive;
    u.logic.push_world_request(std::move(request));
}

void launch_flare(item_use& u, float speed, bool is_flaregun)
{
    const vx_vec3 a = look_axis(u, 2);
    auto request = vx_make_owned<c_client_to_server_request_launch_flare>();
    // The flare starts a quarter of a metre from the eye along the look axis, so it does not begin
    // inside the viewpoint.
    request->position = along(eye_point(u), a, 0.25);
    request->velocity = a * speed;
    request->value = speed;
    // The cast reuses the 32 bits unchanged, which compiles only while vx_color is exactly four
    // bytes and trivially copyable.
    request->color = std::bit_cast<vx_color>(0xff2040ffu);
    request->flag_a = is_flaregun;
    request->flag_b = is_flaregun;
    request->flag_c = false;
    request->flag_d = is_flaregun;
    u.logic.push_world_request(std::move(request));
}

// ---- conditions

bool parachute_opens(item_use& u)
{
    // Velocity is negative when falling, and the limit is strict: with an open speed of 5, falling
    // at 6 opens the parachute and falling at exactly 5 does not.
    return u.slot.uses > 0 && !u.character.is_grounded && !u.in_water &&
           u.character.velocity.y < -parachute_open_speed;
}

// Shared by two items, of which only the night vision needs charge; plain binoculars start
// whenever they are pressed.
bool binoculars_start(item_use& u)
{
    return u.slot.item != night_vision || has_charge(u);
}

// A creature's alive flag, read from its health until the creature object keeps one.
bool creature_alive(const c_object_record& creature)
{
    return creature.pseudo_health > 0.0f;
}

// The hovered character or creature that is down: health at or below 0 with bleed-out ticks left
// (a creature only with its alive flag clear).
const c_object_record* down_target(item_use& u)
{
    const c_object_record* target = u.logic.interaction().hovered_record();
    if (target == nullptr || !target->has_health() || target->type == dynamic_object_type_animal)
        return nullptr;
    if (target->type == dynamic_object_type_creature && creature_alive(*target))
        return nullptr;
    // Health of 0 with bleed-out ticks left makes a target. Health of 0 with no ticks left is past
    // reviving, and health above 0 is not down.
    return target->pseudo_health <= 0.0f && target->pseudo_incapacitated_ticks > 0 ? target : nullptr;
}

bool defibrillator_ready(item_use& u)
{
    // Guarantees defibrillate a target that is not null; it looks the target up again without
    // testing it.
    return has_uses(u) && down_target(u) != nullptr;
}

// The first aid target: the hovered character, the hovered creature while alive, else the user.
const c_object_record* first_aid_target(item_use& u)
{
    // Never returns null, which first_aid_ready and first_aid_use rely on. A hovered character is
    // returned even when down, so the use then fails instead of healing the user; a hovered dead
    // creature falls through to the user.
    const c_object_record* hovered = u.logic.interaction().hovered_record();
    if (hovered != nullptr && hovered->type == dynamic_object_type_character)
        return hovered;
    if (hovered != nullptr && hovered->type == dynamic_object_type_creature && creature_alive(*hovered))
        return hovered;
    return &u.record;
}

bool first_aid_ready(item_use& u)
{
    const c_object_record* target = first_aid_target(u);
    // Both bounds are strict, so neither a down target nor one at full health costs a use. At 40
    // of 100 the item is used, at 100 of 100 it is not.
    return has_uses(u) && target->pseudo_health > 0.0f && target->pseudo_health < target->pseudo_max_health;
}

bool flaregun_ready(item_use& u)
{
    return has_uses(u) && no_reload(u) && hands_free(u);
}

bool ammo_loads(item_use& u)
{
    // Used by the speargun, pistol, smg and rifle ammo rows. The flaregun's ammo has no condition
    // and loads under a ceasefire too.
    return !u.ceasefire;
}

bool mask_ready(item_use& u)
{
    // With the record's oxygen at 100 or more the mask does nothing, so no charge is wasted.
    return has_charge(u) && u.record.pseudo_oxygen < 100.0f;
}

bool radio_talks(item_use& u)
{
    // A radio keeps its channel in uses, and -1 stands for off, so the field is no count of what
    // is left.
    return u.slot.uses != -1 && has_charge(u);
}

bool radio_tunes(item_use& u)
{
    // Also guards the remote control, which stays in use after release: it has to be switched off
    // before its channel can change.
    return !u.slot.is_active;
}

bool torch_ready(item_use& u)
{
    // Water stops only the plain torch; the underwater torch shares this condition and needs
    // nothing but charge.
    return has_charge(u) && !(u.slot.item == torch && u.in_water);
}

bool c4_ready(item_use& u)
{
    // The preview must be valid here because c4_place builds its request from the same preview
    // without testing it again.
    return !u.ceasefire && has_uses(u) && hands_free(u) && u.logic.bomb_preview().is_valid;
}

bool detonator_ready(item_use& u)
{
    return !u.ceasefire;
}

bool single_shot_ready(item_use& u)
{
    // The fire cooldown and the reload are separate counters, and both must have run out before
    // another shot.
    return !u.ceasefire && has_uses(u) && u.character.logic_state.weapon_fire_cooldown_ticks <= 0 &&
           no_reload(u) && hands_free(u);
}

bool automatic_ready(item_use& u)
{
    // The row's effect for these weapons is just set_in_use, so the press itself neither fires a
    // shot nor takes a use.
    return has_uses(u) && hands_free(u);
}

bool weapon_reloads(item_use& u)
{
    // Keeps a second press during a reload from queueing another request.
    return no_reload(u);
}

bool grenade_ready(item_use& u)
{
    return !u.ceasefire && has_uses(u) && hands_free(u);
}

bool can_hook(item_use& u)
{
    // hook_rope reads the hovered component's vehicle, body and voxel without checks, so this has
    // to hold first.
    const logic_hovered_component& hovered = u.logic.interaction().hovered_component();
    return hovered.component != nullptr && hovered.component->as_rope_hook() != nullptr;
}

// ---- effects

void parachute_open(item_use& u)
{
    // An already open parachute sends no second request, though the slot is still marked in use
    // and a use is still taken.
    if (!u.record.is_parachute_open)
    {
        auto request = vx_make_owned<c_client_to_server_request_set_parachute_open>();
        request->is_open = true;
        u.logic.push_world_request(std::move(request));
    }
    set_in_use(u);
    u.record.inventory_data.get_outfit_slot().uses -= 1;
}

void parachute_close(item_use& u)
{
    if (!u.slot.is_active)
        return;
    u.slot.is_active = false;
    // Cleared here because use_held_item copies in use to the character only on a primary press,
    // and closing is the secondary input.
    u.character.parachute_open = 0;
}

void binoculars_on(item_use& u)
{
    // The view is saved only when the item starts. Saving again on a press while in use would
    // store the 0 written below, and the player's third person view would be lost when
    // use_held_item gives it back.
    if (!u.slot.is_active)
    {
        u.logic.saved_third_person_view() = u.character.logic_state.third_person_view;
        u.character.logic_state.third_person_view = 0;
    }
    set_in_use(u);
}

void hook_rope(item_use& u)
{
    const logic_hovered_component& hovered = u.logic.interaction().hovered_component();
    auto request = vx_make_owned<c_client_to_server_request_use_rope_hook>();
    request->vehicle_id = hovered.vehicle_id;
    request->body_index = hovered.body_index;
    request->voxel = hovered.voxel;
    request->slot_index = u.slot_index;
    // The request takes the slot as it stands; in use is not changed here, so hooking alone does
    // not set off the epilogue.
    request->item = u.slot;
    request->flag = true;
    u.logic.push_world_request(std::move(request));
}

void line_secondary(item_use& u)
{
    if (u.slot.item == rope)
    {
        // The rope's uses are a setting that runs from 0 to 5 and back to 0, since (5 + 1) % 6 is
        // 0. It is locked while the rope is in use.
        if (!u.slot.is_active)
            u.slot.uses = (u.slot.uses + 1) % 6;
        return;
    }
    if (u.slot.item == hose)
    {
        // The hose's uses flip between 0 and 1. In use does not change, so the epilogue would send
        // nothing; the request below carries the new setting.
        u.slot.uses = u.slot.uses == 1 ? 0 : 1;
        auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        request->slot_index = u.slot_index;
        request->item = u.slot;
        u.logic.push_world_request(std::move(request));
    }
}

void defibrillate(item_use& u)
{
    const c_object_record* target = down_target(u);
    set_in_use(u);
    u.slot.uses -= 1;
    // One shock empties the charge, whatever was left of it.
    u.slot.oxygen = 0.0f;
    recover(u, target->id, 30.0f, true);
}

void first_aid_use(item_use& u)
{
    const c_object_record* target = first_aid_target(u);
    set_in_use(u);
    u.slot.uses -= 1;
    recover(u, target->id, 50.0f, false);
}

void flare_throw(item_use& u)
{
    set_in_use(u);
    u.slot.uses -= 1;
    // The use is taken for any character, but only the local player's sends the launch, so a
    // character played elsewhere does not add a second flare.
    if (u.record.is_local_player)
        launch_flare(u, 10.0f, false);
}

void flaregun_fire(item_use& u)
{
    set_in_use(u);
    u.slot.uses -= 1;
    if (u.record.is_local_player)
        launch_flare(u, 50.0f, true);
}

void reload_80(item_use& u)
{
    reload(u, 80);
}
void reload_100(item_use& u)
{
    reload(u, 100);
}
void reload_automatic(item_use& u)
{
    reload(u, u.slot.item == smg ? 100 : 120);
}

void ammo_load(item_use& u)
{
    set_in_use(u);
    // The box goes in use on every press that gets here, but a reload is asked for only when none
    // is running.
    if (no_reload(u))
        reload(u, 80);
}

void mask_breathe(item_use& u)
{
    set_in_use(u);
    // One press moves at most 10 of the charge, and each unit gives 10 oxygen. A charge of 25
    // drops to 15 and adds 100; a charge of 4 drops to 0 and adds 40, so the slot never goes
    // negative.
    const float taken = std::min(u.slot.oxygen, 10.0f);
    u.slot.oxygen -= taken;
    u.character.logic_state.pending_oxygen += 10.0f * taken;
}

void radio_tune(item_use& u)
{
    // Steps through -1, 0, 1 up to radio_last_channel and back to -1, the off position that
    // radio_talks refuses.
    u.slot.uses = u.slot.uses >= radio_last_channel ? -1 : u.slot.uses + 1;
    if (u.slot.uses == -1)
        u.slot.is_active = false;
    // Tuning leaves in use as it was, so without this flag the new channel would be neither
    // applied nor sent.
    u.force_epilogue = true;
}

void remote_tune(item_use& u)
{
    // Unlike the radio there is no off position: the last channel and any negative value both lead
    // to 0.
    u.slot.uses = u.slot.uses >= radio_last_channel || u.slot.uses < 0 ? 0 : u.slot.uses + 1;
    u.force_epilogue = true;
}

void auto_mode_toggle(item_use& u)
{
    u.slot.uses = u.slot.uses == 1 ? 0 : 1;
}

void c4_place(item_use& u)
{
    const bomb_placement_preview& preview = u.logic.bomb_preview();
    const auto place = [&](std::int32_t vehicle, std::int32_t body, const vx_vec3i& voxel, bool attached,
                           std::int32_t value, const vx_mat4d& transform)
    {
        auto request = vx_make_owned<c_client_to_server_request_place_bomb>();
        request->vehicle_id = vehicle;
        request->body_index = body;
        request->local_position = voxel;
        request->is_attached = attached;
        request->value = value;
        request->transform = transform;
        u.logic.push_world_request(std::move(request));
    };
    if (preview.vehicle_id < 0)
    {
        // With no vehicle, an object index of 0 or more travels in the body index while the
        // vehicle stays -1; with neither, both are -1 and the world transform alone says where the
        // charge goes.
        if (preview.object_index >= 0)
            place(-1, preview.object_index, {}, false, -1, preview.world_transform);
        else
            place(-1, -1, {}, false, -1, preview.world_transform);
    }
    else if (!preview.has_component)
    {
        // On a vehicle the body transform is sent instead of the world transform, so the placement
        // is tied to the body it names.
        place(preview.vehicle_id, preview.body_id, {}, false, -1, preview.body_transform);
    }
    else if (preview.component_accepts_charge && preview.component_body_id != preview.body_id)
    {
        // The only placement that names a voxel and counts as attached; it needs a component that
        // accepts a charge.
        place(preview.vehicle_id, preview.body_id, preview.voxel, true, -1, preview.body_transform);
    }
    set_in_use(u);
    u.slot.uses -= 1;
}

void detonate(item_use& u)
{
    set_in_use(u);
    auto request = vx_make_owned<c_client_to_server_request_detonate_bomb>();
    request->value = 0;
    u.logic.push_world_request(std::move(request));
}

void fire_single(item_use& u, float speed, float spread, std::int32_t kind)
{
    u.slot.uses -= 1;
    set_in_use(u);
    // The shot goes to the inventory logic together with the event queue instead of being pushed
    // as a request here. The speargun fires at 80 with no spread, the pistol at 600 with a spread
    // of 0.003.
    u.logic.inventory().fire_handheld_weapon(u.events, u.character, {0.0f, 0.0f, 0.25f}, speed, spread, kind);
}
void speargun_fire(item_use& u)
{
    fire_single(u, 80.0f, 0.0f, 3);
}
void pistol_fire(item_use& u)
{
    fire_single(u, 600.0f, 0.003f, 4);
}

void grenade_throw(item_use& u)
{
    set_in_use(u);
    u.slot.uses -= 1;
    // By now the use is taken and the item is in use, so the slot counts down for every character;
    // only the local player goes on to ask for the grenade.
    if (!u.record.is_local_player)
        return;
    const vx_vec3 x = look_axis(u, 0);
    const vx_vec3 a = look_axis(u, 2);
    auto request = vx_make_owned<c_client_to_server_request_spawn_grenade>();
    request->position = along(eye_point(u), a, 0.25);
    request->velocity = x * -3.0f - a * 12.0f;
    u.logic.push_world_request(std::move(request));
}

void glowstick_throw(item_use& u)
{
    set_in_use(u);
    u.slot.uses -= 1;
    if (!u.record.is_local_player)
        return;
    const vx_vec3 a = look_axis(u, 2);
    auto request = vx_make_owned<c_client_to_server_request_launch_glowstick>();
    request->position = along(eye_point(u), a, 0.25);
    request->velocity = a * 10.0f;
    // The colour is copied before use_held_item can replace a spent slot, which would lose it.
    request->color = u.slot.color;
    u.logic.push_world_request(std::move(request));
}

void release_item(item_use& u)
{
    // For the binoculars and night vision, use_held_item notices that in use went off and gives
    // the saved view back.
    u.slot.is_active = false;
}

void toggle_with_charge(item_use& u)
{
    toggle(u);
}

// clang-format off
constexpr std::array item_use_rows{
    item_use_row{parachute,       use_input::primary,   parachute_opens,    parachute_open,     use_heard::never},
    item_use_row{parachute,       use_input::secondary, nullptr,            parachute_close,    use_heard::never},
    item_use_row{binoculars,      use_input::primary,   binoculars_start,   binoculars_on,      use_heard::never},
    item_use_row{binoculars,      use_input::secondary, nullptr,            release_item,       use_heard::never},
    item_use_row{night_vision,    use_input::primary,   binoculars_start,   binoculars_on,      use_heard::on_start},
    item_use_row{night_vision,    use_input::secondary, nullptr,            release_item,       use_heard::never},
    item_use_row{cable,           use_input::primary,   can_hook,           hook_rope,          use_heard::never},
    item_use_row{hose,            use_input::primary,   can_hook,           hook_rope,          use_heard::never},
    item_use_row{hose,            use_input::secondary, nullptr,            line_secondary,     use_heard::never},
    item_use_row{rope,            use_input::primary,   can_hook,           hook_rope,          use_heard::never},
    item_use_row{rope,            use_input::secondary, nullptr,            line_secondary,     use_heard::never},
    item_use_row{defibrillator,   use_input::primary,   defibrillator_ready, defibrillate,      use_heard::always},
    item_use_row{extinguisher,    use_input::primary,   has_charge,         set_in_use,         use_heard::never},
    item_use_row{first_aid,       use_input::primary,   first_aid_ready,    first_aid_use,      use_heard::always},
    item_use_row{flare,           use_input::primary,   has_uses,           flare_throw,        use_heard::never},
    item_use_row{flaregun,        use_input::primary,   flaregun_ready,     flaregun_fire,      use_heard::never},
    item_use_row{flaregun,        use_input::secondary, nullptr,            reload_80,          use_heard::always},
    item_use_row{flaregun_ammo,   use_input::primary,   nullptr,            ammo_load,          use_heard::always},
    item_use_row{speargun_ammo,   use_input::primary,   ammo_loads,         ammo_load,          use_heard::always},
    item_use_row{pistol_ammo,     use_input::primary,   ammo_loads,         ammo_load,          use_heard::always},
    item_use_row{smg_ammo,        use_input::primary,   ammo_loads,         ammo_load,          use_heard::always},
    item_use_row{rifle_ammo,      use_input::primary,   ammo_loads,         ammo_load,          use_heard::always},
    item_use_row{flashlight,      use_input::primary,   has_charge,         toggle_with_charge, use_heard::always},
    item_use_row{oxygen_mask,     use_input::primary,   mask_ready,         mask_breathe,       use_heard::always},
    item_use_row{radio,           use_input::primary,   radio_talks,        set_in_use,         use_heard::always},
    item_use_row{radio,           use_input::secondary, radio_tunes,        radio_tune,         use_heard::always},
    item_use_row{locator,         use_input::primary,   has_charge,         toggle_with_charge, use_heard::never},
    item_use_row{geiger,          use_input::primary,   has_charge,         toggle_with_charge, use_heard::never},
    item_use_row{remote_control,  use_input::primary,   has_charge,         toggle_with_charge, use_heard::always},
    item_use_row{remote_control,  use_input::secondary, radio_tunes,        remote_tune,        use_heard::always},
    item_use_row{strobe,          use_input::primary,   has_charge,         toggle_with_charge, use_heard::always},
    item_use_row{strobe,          use_input::secondary, nullptr,            auto_mode_toggle,   use_heard::always},
    item_use_row{strobe_infrared, use_input::primary,   has_charge,         toggle_with_charge, use_heard::always},
    item_use_row{strobe_infrared, use_input::secondary, nullptr,            auto_mode_toggle,   use_heard::always},
    item_use_row{transponder,     use_input::primary,   has_charge,         toggle_with_charge, use_heard::always},
    item_use_row{transponder,     use_input::secondary, nullptr,            auto_mode_toggle,   use_heard::always},
    item_use_row{underwater_torch, use_input::primary,  torch_ready,        set_in_use,         use_heard::never},
    item_use_row{torch,           use_input::primary,   torch_ready,        set_in_use,         use_heard::never},
    item_use_row{c4,              use_input::primary,   c4_ready,           c4_place,           use_heard::never},
    item_use_row{detonator,       use_input::any,       detonator_ready,    detonate,           use_heard::always},
    item_use_row{speargun,        use_input::primary,   single_shot_ready,  speargun_fire,      use_heard::always},
    item_use_row{speargun,        use_input::secondary, weapon_reloads,     reload_100,         use_heard::always},
    item_use_row{pistol,          use_input::primary,   single_shot_ready,  pistol_fire,        use_heard::always},
    item_use_row{pistol,          use_input::secondary, weapon_reloads,     reload_80,          use_heard::always},
    item_use_row{smg,             use_input::primary,   automatic_ready,    set_in_use,         use_heard::never},
    item_use_row{smg,             use_input::secondary, weapon_reloads,     reload_automatic,   use_heard::always},
    item_use_row{rifle,           use_input::primary,   automatic_ready,    set_in_use,         use_heard::never},
    item_use_row{rifle,           use_input::secondary, weapon_reloads,     reload_automatic,   use_heard::always},
    item_use_row{grenade,         use_input::primary,   grenade_ready,      grenade_throw,      use_heard::always},
    item_use_row{glowstick,       use_input::primary,   has_uses,           glowstick_throw,    use_heard::never},
    item_use_row{dog_whistle,     use_input::primary,   nullptr,            set_in_use,         use_heard::never},
};
// clang-format on

const item_use_row* find_use_row(std::int32_t item, bool primary)
{
    // The first row that fits wins, so two rows for the same item and input would leave the later
    // one dead. An item without a row for the input, such as the extinguisher's secondary, yields
    // null and its press does nothing.
    for (const item_use_row& row : item_use_rows)
    {
        if (row.item != item)
            continue;
        // Any has to be tested first: the comparison after it only tells primary from the rest, so
        // it would take an any row for a secondary one.
        if (row.input == use_input::any || (row.input == use_input::primary) == primary)
            return &row;
    }
    return nullptr;
}

} // namespace

void handheld_logic::push_world_request(vx_owned_ptr<c_client_to_server_request> request)
{
    m_world.push_request(std::move(request));
}

// Runs one press or release from start to end: a press goes through the item's row, a release only
// clears in use, and then the view, the epilogue, the sound, the spent check and the refresh
// follow in that order. The later steps judge by the slot as the row left it.
void handheld_logic::use_held_item(logic_to_game_queue& events, c_object_record* record,
                                   std::uint32_t slot_index, bool pressed, bool primary,
                                   const vx_vec3& view_direction)
{
    if (record == nullptr || slot_index >= c_character_inventory::slot_count)
        return;
    c_inventory_slot& slot = record->inventory_data.get_slot(slot_index);
    c_scene_object_character* character = m_world.find_live_character(record->id);
    // Suppression blocks the primary input, its release included; the secondary input still goes
    // through.
    if (slot.item == 0 || character == nullptr || (primary && slot.is_surpressed))
        return;
    // Read before the row runs, since effects write to this same slot; the view and the epilogue
    // both compare against it.
    const bool was_in_use = slot.is_active;
    item_use use{*this,
                 events,
                 *record,
                 *character,
                 slot_index,
                 slot,
                 primary,
                 character->submersion > 0.0f,
                 game_settings_get().ceasefire};
    const item_use_row* row = find_use_row(slot.item, primary);
    bool heard = false;
    if (!pressed)
    {
        // A release runs no condition and no effect, and as heard stays false it makes no sound.
        if (!kept_on_release(slot.item))
            slot.is_active = false;
    }
    else if (row != nullptr)
    {
        // Any primary press copies the parachute's in use into the character.
        if (row->condition == nullptr || row->condition(use))
        {
            row->effect(use);
            heard = row->heard == use_heard::always || (row->heard == use_heard::on_start && slot.is_active);
        }
        else if (cleared_on_failure(slot.item))
        {
            slot.is_active = false;
        }
        // Runs even when the condition failed, so the character's flag follows the slot after each
        // primary press.
        if (slot.item == handheld_item::parachute && primary)
            character->parachute_open = slot.is_active ? 1 : 0;
    }
    // Binoculars give the view back when they stop.
    if ((slot.item == handheld_item::binoculars || slot.item == handheld_item::night_vision) && was_in_use &&
        !slot.is_active)
        character->logic_state.third_person_view = m_saved_third_person_view;
    // Taken before the epilogue, so the sound names the item that was used whatever happens to the
    // slot there.
    const std::int32_t used_item = slot.item;
    // A press that leaves in use unchanged sends no use request: pressing a pistol that is already
    // in use does not repeat it, while tuning a radio forces it.
    if (slot.is_active != was_in_use || use.force_epilogue)
    {
        // A copy, so the local step and the request carry the same state even if applying it
        // alters the slot.
        const c_inventory_slot state = slot;
        m_links.inventory.apply_item_use_state(events, record, slot_index, state);
        auto request = vx_make_owned<c_client_to_server_request_on_use_inventory_equipment>();
        request->slot_index = slot_index;
        request->item = state;
        request->position = view_direction;
        m_world.push_request(std::move(request));
    }
    if (heard)
    {
        // A toggle that has just gone off is sent with 0.9 in the second value, every other sound
        // with 1.
        const bool switched_off = is_toggle(used_item) && !slot.is_active;
        auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
        sfx->item_type = static_cast<std::uint32_t>(used_item);
        sfx->sound_name = vx_string(primary ? "primary" : "secondary");
        sfx->flag = pressed;
        sfx->value_a = 1.0f;
        sfx->value_b = switched_off ? 0.9f : 1.0f;
        m_world.push_request(std::move(sfx));
    }
    c_inventory_slot& after = record->inventory_data.get_slot(slot_index);
    // Checked on releases as well as presses. Throwing the last flare of an item flagged as
    // consumed takes uses from 1 to 0, so the slot is emptied and the empty slot is sent; without
    // the flag an item with no uses stays in the slot.
    if ((inventory_item_get_definition(after.item).flags & item_flag_consumed) != 0 && after.uses < 1)
    {
        after = spent_slot();
        auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        request->slot_index = slot_index;
        request->item = after;
        m_world.push_request(std::move(request));
    }
    // Runs for each call that passed the checks at the top, since effects can change uses or
    // charge without touching in use.
    refresh_inventory_view(events, record->inventory_data);
}

// The server's reload of a handheld weapon.
void handheld_logic::apply_reload_handheld_equipment(std::uint32_t object_id, std::uint32_t value)
{
    c_scene_object_character* character = m_world.find_live_character(object_id);
    if (character == nullptr)
        return;
    // The one value fills two fields: it is stored whole as the loaded amount and, capped, as the
    // reload ticks. A value of 80 gives 80 ticks if the limit allows it. The cap comes before the
    // cast, so a huge unsigned value cannot turn negative and pass no_reload as no reload at all.
    character->logic_state.handheld_loaded_amount = value;
    character->logic_state.weapon_reload_ticks =
        static_cast<std::int32_t>(std::min(value, weapon_reload_ticks_limit));
    // The blend restarts from its current weight when it was more than 0.1 away from 1.
    character->logic_state.reload_blend.set_target(1.0f);
}
