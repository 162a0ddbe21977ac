// The per-tick step of handheld equipment: every live character's slots (drains, automatic fire,
// radios, locators, transponders, strobes, torches, the Geiger counter, hose and extinguisher
// sprays, the remote control unit, the dog whistle and its calls) and the loose strobes and
// transponders lying in the world.

#include "game/logic/c_logic_world.h"
#include "game/logic/handheld/handheld_equipment.h"
#include "game/logic/handheld/handheld_logic.h"
#include "game/logic/inventory/inventory_logic.h"
#include "game/logic/local_interaction.h"

#include "definitions/c_component_definition.h"
#include "definitions/inventory_item_table.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/scalar.h"
#include "engine/core/random.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/environment/radio_record.h"
#include "world/environment/transponder_record.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <cmath>

namespace
{

using namespace handheld_item;

// One step of the character's recoil generator; the draw is bits 16..30 over 32767.
float kick_draw(std::int32_t& seed_value)
{
    // The step runs on unsigned values, so overflow wraps instead of being undefined. The new
    // state is written back, so repeated calls walk the sequence: a seed of 0 becomes 2531011,
    // whose bits 16 to 30 are 38, giving 38 / 32767 = 0.00116. Both 0 and 1 can be returned.
    const std::uint32_t seed = static_cast<std::uint32_t>(seed_value) * 214013u + 2531011u;
    seed_value = static_cast<std::int32_t>(seed);
    return static_cast<float>((seed >> 16) & 0x7fffu) / 32767.0f;
}

// Takes the drain from the slot's charge, never below 0; at 0 the item stops.
void drain(c_inventory_slot& slot, float amount)
{
    // The order of the arguments matters for a NaN charge: std::max returns its first argument
    // when the comparison fails, so NaN becomes 0 and the item stops below.
    slot.oxygen = std::max(0.0f, slot.oxygen - amount);
    // Tested after the subtraction, so an item whose charge is already 0 is switched off even when
    // its drain is 0, while one with charge left and no drain stays on.
    if (!(slot.oxygen > 0.0f))
    {
        slot.oxygen = 0.0f;
        slot.is_active = false;
    }
}

// Called every tick while the transponder is on: the first call lists it, later calls move the
// same record along with its holder or item.
void place_transponder(handheld_world* world, c_object_record& record, const vx_vec3d& position)
{
    if (world == nullptr)
        return;
    // Lists one transponder per object record; listing again while a handle is held would leave
    // the earlier entry behind.
    if (record.transponder.get() == nullptr)
        record.transponder = world->add_transponder(record.id);
    // Checked again because the world may have handed back an empty handle.
    if (transponder_record* transponder = record.transponder.get())
    {
        transponder->position = position;
        transponder->is_transmitting = true;
    }
}

// Can be called on a record that has no transponder: both steps are skipped and the handle stays
// empty.
void release_transponder(handheld_world* world, c_object_record& record)
{
    // Switched off before the handle goes, so whoever else still shares the record sees it silent.
    if (transponder_record* transponder = record.transponder.get())
        transponder->is_transmitting = false;
    if (world != nullptr && record.transponder.get() != nullptr)
        world->release_transponder(record.transponder);
    // Dropped here as well, so the record lets go of its handle even without a world to delist it.
    record.transponder = {};
}

// The radio's records in the world layers for a radio with a channel and charge: talking, the
// transmitter carries the holder's voice from its position; listening, the receiver takes the
// link's signal there and, on the authority, its voices are relayed around the holder. True while
// the receiver has a signal.
bool tick_radio(c_scene_object_character& character, const c_inventory_slot& slot, const vx_vec3d& position,
                handheld_world* world, bool authority)
{
    // The two records are made on the first tick that needs them and kept on the character. Either
    // may stay empty, in which case its block below is skipped.
    if (world != nullptr)
    {
        if (character.radio_transmitter.get() == nullptr)
            character.radio_transmitter = world->add_radio_transmitter();
        if (character.radio_receiver.get() == nullptr)
            character.radio_receiver = world->add_radio_receiver();
    }
    const bool talking = slot.is_active;
    // std::clamp does not remove NaN, so a signal that is not finite is turned into 0 before it is
    // used.
    const float signal = std::isfinite(character.radio_signal.value) ? character.radio_signal.value : 0.0f;
    if (radio_record* transmitter = character.radio_transmitter.get())
    {
        transmitter->channel = slot.uses;
        transmitter->position = position;
        transmitter->transmitting = talking;
        // Rebuilt each tick, so the list holds at most the holder's own peer and is empty as soon
        // as the holder stops talking.
        transmitter->voices.clear_keeping_storage();
        if (talking && character.char_network_peer_id != c_scene_object_character::no_peer)
            transmitter->voices.push_back(character.char_network_peer_id);
    }
    if (radio_record* receiver = character.radio_receiver.get())
    {
        receiver->channel = slot.uses;
        receiver->position = position;
        // The radio works one way at a time: while talking it receives 0, whatever the link
        // reports.
        receiver->signal = talking ? 0.0f : std::clamp(signal, 0.0f, 1.0f);
        if (world != nullptr && authority && !talking)
            world->radio_voices(character.logic_state.object_id, character.char_network_peer_id, position,
                                receiver->voices);
    }
    // Judged by the link's signal rather than the receiver's field, so the answer does not depend
    // on talking or on a receiver record existing. The caller uses it to decide whether listening
    // costs charge.
    return signal > 0.0f;
}

// A spray leaves the nozzle E + 0.1 A along the aim A (the third axis of the look).
struct spray_aim
{
    vx_vec3d nozzle;
    vx_vec3 aim;
};

spray_aim aim_of(const c_scene_object_character& character)
{
    const vx_vec3 aim = character.look_rotation(false).column(2);
    // The aim is widened to double before it is added, because the eye position is a world
    // position in doubles.
    return {character.logic_state.eye_position + vx_vec3d(aim.x, aim.y, aim.z) * spray_nozzle_offset, aim};
}

// A hose in spray mode draws through its hook; any flow above the least one extends the holder's
// jet, and the hose sound follows the strength.
void spray_hose(c_scene_object_character& character, handheld_world& world)
{
    // Taken once, so the depth at which the hose draws and the point where the jet starts are the
    // same nozzle.
    const spray_aim at = aim_of(character);
    const hose_draw draw = world.draw_hose(character, at.nozzle);
    // The negated comparison also rejects a NaN flow, and the last test rejects an infinite one.
    // Returning here leaves the emitter unmarked, so tick_held_items drops it at the end of the
    // tick.
    if (!draw.is_connected || !(draw.flow > hose_least_flow) || !std::isfinite(draw.flow))
        return;
    const float strength = hose_spray_strength(draw.pressure, draw.depth);
    world.spray(character.logic_state.object_id, at.nozzle, at.aim * hose_jet_speed_of(draw.flow, strength));
    character.held_item_emitter_used = true;
    // With pressure 30 and depth 5 the strength is 25 / 50 x 0.5 = 0.25, giving levels 0.4375 and
    // 0.925. At full strength, 1, both reach 1; at strength 0 they rest at 0.25 and 0.9.
    character.equipment_loop_sound.set_levels(0.75f * strength + 0.25f, 0.1f * strength + 0.9f, 0.0f);
}

// The held item's sound follows the active slot's use at the holder; while it plays and nothing
// else is heard this tick, the world hears it.
void tick_held_item_sound(c_scene_object_character& character, const c_inventory_slot* active_slot,
                          const vx_vec3d& position, handheld_world* world)
{
    // Static, so the name is built once and not for every character on every tick.
    static const vx_string entry_name(held_item_sound_name);
    sound_source& sound = character.equipment_loop_sound;
    // No active slot gives no definition, and that gives no entry. A non-null entry therefore
    // implies a non-null active_slot, which the set_playing call below relies on when it reads the
    // slot.
    c_component_definition* definition =
        active_slot != nullptr ? inventory_item_get_definition(active_slot->item).definition : nullptr;
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(entry_name) : nullptr;
    // Rebinds only when the entry differs, for instance after a switch to another item; an empty
    // hand binds null.
    if (sound.definition != entry)
        sound.bind(sound.audio_binding, entry);
    sound.set_playing(entry != nullptr && active_slot->is_active, position);
    // Heard while started or looping; its end part is not.
    const bool running =
        sound.state == e_sound_source_state::start || sound.state == e_sound_source_state::loop;
    // While the list already holds a sound nothing is added, so the first running item sound to
    // find it empty is the one heard.
    if (entry == nullptr || !running || world == nullptr || !world->heard_sounds_empty())
        return;
    world->add_heard_sound(position, held_item_sound_reach(*entry));
}

// A radio without a channel or charge: nothing transmitted, nothing received.
void silence_radio(c_scene_object_character& character)
{
    // The records stay with the character and are merely muted, so a radio switched on again
    // reuses them. Repeating this every tick changes nothing further.
    if (radio_record* transmitter = character.radio_transmitter.get())
    {
        transmitter->transmitting = false;
        transmitter->voices.clear_keeping_storage();
    }
    if (radio_record* receiver = character.radio_receiver.get())
    {
        receiver->signal = 0.0f;
        receiver->voices.clear_keeping_storage();
    }
}

} // namespace

void handheld_logic::tick_equipment(logic_to_game_queue& events)
{
    // May be null. Characters are still stepped then, but the voices, the sprays and the loose
    // items are left out.
    handheld_world* world = m_world.handheld();
    if (world != nullptr)
    {
        // Both begins must come before the first character and both ends after the last: the ends
        // let go of whatever was not named in between, so a character stepped outside the pair
        // would lose its voices or its strip.
        world->begin_radio_voices();
        world->begin_sprays();
    }
    // Read once, so the steps in the loop must not remove characters; a smaller list would make
    // the later indices invalid.
    const std::uint32_t count = m_world.character_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_scene_object_character& character = m_world.character_at(i);
        // A character whose object record is not found is skipped whole, including its weapon
        // timers and whistle gap.
        if (c_object_record* record = m_world.find_object_record(character.logic_state.object_id))
            tick_held_items(events, *record, character);
    }
    if (world != nullptr)
    {
        world->end_radio_voices();
        world->end_sprays();
        world->for_each_loose_item([this](c_object_record& record) { tick_loose_item(record); });
    }
}

// What one character's slots share in a tick of tick_held_items, and what the slots found.
struct held_item_pass
{
    // The members up to ceasefire are filled by position in tick_held_items, so their order must
    // match the initialiser there. The references last for that one call.
    logic_to_game_queue& events;
    c_object_record& record;
    c_scene_object_character& character;
    handheld_world* world;
    bool local;
    bool authority;
    bool in_water;
    float rate;
    vx_vec3d position;
    // Read before the slots are stepped; it may lie outside the slots, so compare it with
    // slot_count before indexing.
    std::uint32_t active;
    bool ceasefire;
    // The three results start false and are only ever raised by the slots, so one slot cannot
    // cancel what another found. They are read after the last slot.
    bool any_changed = false;
    bool transponder_on = false;
    bool radio_on = false;
};

void handheld_logic::tick_held_items(logic_to_game_queue& events, c_object_record& record,
                                     c_scene_object_character& character)
{
    handheld_world* world = m_world.handheld();
    const bool local = character.is_local_player != 0;
    const bool authority = m_role.is_authority;
    // Any submersion counts, so wading already puts out a torch and starts a water-activated
    // strobe.
    const bool in_water = character.submersion > 0.0f;
    const float rate = m_world.clock_rate();
    const vx_vec3d position = record.position();
    character_logic_state& state = character.logic_state;
    // Both timers count down before the slots run, so a gun whose cooldown reaches 0 here may fire
    // in this same tick.
    if (state.weapon_fire_cooldown_ticks > 0)
        --state.weapon_fire_cooldown_ticks;
    if (state.weapon_reload_ticks > 0)
        --state.weapon_reload_ticks;

    // Whistle calls: the blows are read once the gap after the last one is long enough.
    if (character.whistle_blows.size() != 0)
    {
        // From 0, 47 ticks make 0.752 s, the first total above the 0.75 s gap.
        character.whistle_gap_seconds += whistle_tick_seconds;
        if (character.whistle_gap_seconds > whistle_call_gap_seconds)
        {
            const e_whistle_call call = whistle_call_of(character.whistle_blows);
            if (call != e_whistle_call::none && world != nullptr)
                world->call_whistle_creatures(character, call, authority);
            // Cleared even when the blows made no call or there is no world, so they are not read
            // a second time or mixed into the next call.
            character.whistle_blows.clear_keeping_storage();
            character.whistle_gap_seconds = 0.0f;
        }
    }

    const std::uint32_t active = record.inventory_data.get_active_index(false);
    held_item_pass pass{events,
                        record,
                        character,
                        world,
                        local,
                        authority,
                        in_water,
                        rate,
                        position,
                        active,
                        game_settings_get().ceasefire};
    // Every slot is stepped, not just the active one: a strobe or transponder put away keeps
    // running and draining. Items that need the hand compare their index with the active one
    // themselves.
    for (std::uint32_t i = 0; i < c_character_inventory::slot_count; ++i)
        tick_held_item_slot(pass, i);

    // Runs after the slots so that the sound follows the final state: an item that ran empty this
    // tick stops sounding at once.
    tick_held_item_sound(character,
                         active < c_character_inventory::slot_count ? &record.inventory_data.slots[active]
                                                                    : nullptr,
                         position, world);

    // A radio gone from the slots transmits and receives nothing.
    if (!pass.radio_on)
        silence_radio(character);

    // The character's transponder: on the authority listed while any is on; elsewhere only let go.
    if (authority && pass.transponder_on)
        place_transponder(world, record, position);
    else if (record.transponder.get() != nullptr)
        release_transponder(world, record);

    // A held-item emitter not used this tick is dropped (the world finishes an unused spray at the
    // end of the equipment step).
    if (!character.held_item_emitter_used)
        character.held_item_emitter = -1;
    // Cleared after the test, so a spray has to mark the emitter again on each tick to keep it.
    character.held_item_emitter_used = false;

    // One event covers all slots, however many changed. A draining item changes its charge, so the
    // owner's display is refreshed on each tick of use.
    if (pass.any_changed && local)
    {
        push_new_event<c_event_logic_to_game_update_inventory_ui>(
            events,
            [&](auto& e)
            {
                e.active_slot = record.inventory_data.get_active_index(false);
                for (std::uint32_t n = 0; n < e.slots.size(); ++n)
                    e.slots[n] = record.inventory_data.get_slot(n);
            });
    }
}

// One slot of tick_held_items: its item's step, then a change of its use reported.
void handheld_logic::tick_held_item_slot(held_item_pass& pass, std::uint32_t i)
{
    logic_to_game_queue& events = pass.events;
    c_object_record& record = pass.record;
    c_scene_object_character& character = pass.character;
    handheld_world* world = pass.world;
    const bool local = pass.local;
    const bool in_water = pass.in_water;
    character_logic_state& state = character.logic_state;
    c_inventory_slot& slot = record.inventory_data.slots[i];
    // Copied before the item's step; the comparison at the end and the torches' repair steps need
    // the values from the start of the tick.
    const c_inventory_slot before = slot;
    // As an illustration, a max charge of 100 with a drain time of 50 at clock rate 1 gives 100 /
    // 50 / 60 = 0.033 per tick.
    const float d = item_drain_per_tick(slot.item, pass.rate);
    switch (slot.item)
    {
    case parachute:
        if (character.is_grounded || in_water)
        {
            // Every process folds its own copy; only the owner asks the server to close it, and it
            // asks again each tick until the record says closed.
            character.parachute_open = 0;
            if (record.is_parachute_open && local)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_parachute_open>();
                request->is_open = false;
                m_world.push_request(std::move(request));
            }
        }
        break;
    case compass:
        if (local)
        {
            // Sent on each tick for a compass in any slot, active or not, and apart from the
            // inventory event, since the heading is not stored in the slot.
            const std::int32_t heading = compass_heading_degrees(m_links.view_rotation.column(2));
            push_new_event<c_event_logic_to_game_update_inventory_ui_compass>(events, [&](auto& e)
                                                                              { e.heading = heading; });
        }
        break;
    case extinguisher:
        // Drained before the spray test, so on the owner's process the tick that empties the
        // extinguisher no longer sprays.
        if (local && slot.is_active)
            drain(slot, d);
        // The spray flies on every process; it puts out what it strikes.
        if (slot.is_active && world != nullptr)
        {
            const spray_aim at = aim_of(character);
            world->spray(state.object_id, at.nozzle, at.aim * extinguisher_spray_speed);
            character.held_item_emitter_used = true;
        }
        break;
    case flashlight:
        if (local && slot.is_active)
            drain(slot, d);
        break;
    case night_vision:
        if (local && slot.is_active)
        {
            // Full brightness holds down to a charge of 10 and fades below it. The level closes 1%
            // of the gap per tick: with charge 4 the target is 0.4, so from 0 the first step is
            // 0.004.
            const float target = std::clamp(slot.oxygen / 10.0f, 0.0f, 1.0f);
            m_links.inventory.zoom().night_vision_level +=
                (target - m_links.inventory.zoom().night_vision_level) * 0.01f;
            drain(slot, d);
        }
        break;
    case radio:
    case locator:
    case remote_control:
    case strobe:
    case strobe_infrared:
    case transponder:
        tick_held_signal_item(pass, slot, d);
        break;
    case underwater_torch:
    case torch:
    case geiger:
    case smg:
    case rifle:
    case cable:
    case hose:
    case rope:
    case dog_whistle:
        tick_held_work_item(pass, i, slot, before, d);
        break;
    default:
        break;
    }
    // The exact float comparison is intended for values that are either untouched or drained: an
    // untouched charge is equal bit for bit.
    const bool changed =
        slot.is_active != before.is_active || slot.oxygen != before.oxygen || slot.uses != before.uses;
    pass.any_changed = pass.any_changed || changed;
    // Only a switch on or off is passed on from here; a change of charge or uses alone updates the
    // owner's display but sends no request.
    if (slot.is_active != before.is_active)
    {
        // The owner reports the change; every process applies it to its own record.
        const c_inventory_slot now = slot;
        // Handed a copy, since the record passed along contains the slot itself; the request below
        // then carries the same state that was applied.
        m_links.inventory.apply_item_use_state(events, &record, i, now);
        if (local)
        {
            auto request = vx_make_owned<c_client_to_server_request_on_use_inventory_equipment>();
            request->slot_index = i;
            request->item = now;
            m_world.push_request(std::move(request));
        }
    }
}

// The radio, the locator, the remote control, the strobes and the transponder: what they send and
// receive, and their charge.
void handheld_logic::tick_held_signal_item(held_item_pass& pass, c_inventory_slot& slot, float d)
{
    c_scene_object_character& character = pass.character;
    handheld_world* world = pass.world;
    const bool local = pass.local;
    const bool authority = pass.authority;
    const bool in_water = pass.in_water;
    const vx_vec3d& position = pass.position;
    switch (slot.item)
    {
    case radio:
        // For a radio, uses is the channel and -1 means off. A radio that is on but neither
        // talking nor hearing anything costs no charge.
        if (slot.uses != -1 && slot.oxygen > 0.0f)
        {
            character.radio_link.position = position;
            pass.radio_on = true;
            const bool heard = tick_radio(character, slot, position, world, authority);
            if (local && (slot.is_active || heard))
                drain(slot, d);
        }
        else
        {
            character.radio_link.transmitting = 0;
            character.radio_signal.value = 0.0f;
            silence_radio(character);
        }
        break;
    case locator:
        // An inactive locator adds nothing, but what has built up in the accumulator is kept.
        if (!slot.is_active)
            break;
        if (local)
            drain(slot, d);
        if (authority && world != nullptr)
        {
            // The tick total is the noise coordinate, so the signal wavers over time and gives the
            // same value for the same tick.
            const float noise = gradient_noise_2d_seed0(noise_lattice{128, 128},
                                                        static_cast<float>(world->clock_ticks()), 0.0f);
            // The noise shifts the strength by a tenth at a noise value of 128: 64 gives a factor
            // of 1.05, so a strength of 0.5 becomes 0.525.
            float strength = world->transponder_strength(position) * (noise / 128.0f * 0.1f + 1.0f);
            // A NaN added once would stay in the accumulator for good and stop the pulses, so it
            // counts as 0. The upper limit of 1 keeps a single step from causing more than one
            // pulse.
            strength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
            m_locator_accumulator += strength;
            // Subtracting instead of resetting keeps the remainder, so the average rate holds:
            // 10.3 sends a pulse and leaves 0.3.
            while (m_locator_accumulator >= locator_pulse_level)
            {
                m_locator_accumulator -= locator_pulse_level;
                world->send_locator_pulse(character.char_network_peer_id);
            }
        }
        break;
    case remote_control:
        // The embedded seat turns its holder's controls into its outputs; in use with a channel
        // and charge they go out over the holder's radio link.
        character.control_seat.update_outputs();
        // The value sent is the one just refreshed above; the refresh itself happens even while
        // the unit is off or empty.
        if (slot.uses != -1 && slot.oxygen > 0.0f && slot.is_active)
        {
            character.radio_data_in.value = character.control_seat.composite_output.value;
            if (local)
                drain(slot, d);
        }
        break;
    case strobe:
    case strobe_infrared:
        // In this mode the water decides on each tick, overriding a switch by hand. An empty
        // strobe in water is set on and drained off again on the owner's process, so it equals its
        // earlier state and no request is sent.
        if (slot.uses == 1)
            slot.is_active = in_water;
        if (local && slot.is_active)
            drain(slot, d);
        break;
    case transponder:
        // Unlike the strobes, water only switches this on: it keeps transmitting after leaving the
        // water until it is switched off or runs empty.
        if (slot.uses == 1 && in_water)
            slot.is_active = true;
        if (local && slot.is_active)
            drain(slot, d);
        // Read after the drain, so a transponder that has just run empty is not counted and the
        // character's record can be released this tick.
        pass.transponder_on = pass.transponder_on || slot.is_active;
        break;
    default:
        break;
    }
}

// The torches, the Geiger counter, the guns, the lines (cable, hose, rope) and the dog whistle.
void handheld_logic::tick_held_work_item(held_item_pass& pass, std::uint32_t i, c_inventory_slot& slot,
                                         const c_inventory_slot& before, float d)
{
    logic_to_game_queue& events = pass.events;
    c_scene_object_character& character = pass.character;
    handheld_world* world = pass.world;
    const bool local = pass.local;
    const bool in_water = pass.in_water;
    const vx_vec3d& position = pass.position;
    const std::uint32_t active = pass.active;
    character_logic_state& state = character.logic_state;
    switch (slot.item)
    {
    case underwater_torch:
    case torch:
        // Only the owner drains and repairs; it alone knows which component it is pointing at.
        if (!local || !slot.is_active)
            break;
        // Goes out before the drain, so the tick that douses it costs no charge and repairs
        // nothing. The underwater torch has no such test.
        if (slot.item == torch && in_water)
        {
            slot.is_active = false;
            break;
        }
        drain(slot, d);
        // Repairs are paced by charge, one request for each tick that crosses a whole unit: 50.02
        // to 49.98 sends one, 49.98 to 49.94 does not. Crossing a unit with nothing hovered
        // repairs nothing.
        if (std::floor(before.oxygen) != std::floor(slot.oxygen) &&
            m_links.interaction.hovered_component().component != nullptr)
        {
            auto request = vx_make_owned<c_client_to_server_request_repair_vehicle>();
            request->vehicle_id = m_links.interaction.hovered_component().vehicle_id;
            request->body_index = m_links.interaction.hovered_component().body_index;
            request->voxel = m_links.interaction.hovered_component().voxel;
            request->position = m_links.interaction.hovered_component().world_position;
            request->value = 2;
            m_world.push_request(std::move(request));
        }
        break;
    case geiger:
        if (!slot.is_active || !local)
            break;
        drain(slot, d);
        if (world != nullptr)
        {
            float level = world->radiation_at(position);
            level = std::isfinite(level) ? level : 0.0f;
            // The level rounded up is kept in uses for display: 2.3 shows 3, and anything above 4
            // shows 5.
            slot.uses = std::clamp(checked_int32(std::ceil(static_cast<double>(level))), 0, 5);
            // The second draw is a background that builds up even without radiation, 0.05 per tick
            // on average. One tick adds at most 4.5 + 0.1, less than a full click level.
            m_geiger_accumulator +=
                random_float_lcg(m_equipment_random, 0.0f, std::clamp(level, 0.0f, 4.5f)) +
                random_float_lcg(m_equipment_random, 0.0f, 0.1f);
            if (m_geiger_accumulator >= geiger_click_level)
                m_geiger_accumulator = std::fmod(m_geiger_accumulator, geiger_click_level);
        }
        break;
    case smg:
    case rifle:
        // For the guns uses is the rounds left. All conditions must hold on each tick, so a slot
        // left active keeps firing as soon as the cooldown allows.
        if (!local || pass.ceasefire || !slot.is_active || slot.uses < 1 ||
            state.weapon_fire_cooldown_ticks > 0 || state.weapon_reload_ticks > 0 ||
            state.hold_pose_kind == hand_pose_blocked)
            break;
        {
            const bool is_smg = slot.item == smg;
            // Set to 3, the timer reads 2 and 1 on the next two ticks and 0 on the third, which
            // fires: the smg shoots every third tick, the rifle every seventh.
            state.weapon_fire_cooldown_ticks = is_smg ? smg_cooldown_ticks : rifle_cooldown_ticks;
            slot.uses -= 1;
            m_links.inventory.fire_handheld_weapon(events, character, {0.0f, 0.0f, is_smg ? 0.35f : 0.45f},
                                                   is_smg ? 650.0f : 800.0f, is_smg ? 0.005f : 0.0025f,
                                                   is_smg ? 4 : 5);
            // Drawn in two separate statements because the order matters: each call advances the
            // seed, and the first draw belongs to y.
            const float r1 = kick_draw(character.kick_seed);
            const float r2 = kick_draw(character.kick_seed);
            // The y kick has one direction, between -0.0075 and -0.015 (r1 = 0.5 gives -0.01125),
            // while z goes either way by up to 0.015. Both add to what earlier shots left.
            character.kick_offset.y += (r1 * 0.015f + 0.015f) * -0.5f;
            character.kick_offset.z += r2 * 0.03f - 0.015f;
            auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
            sfx->item_type = static_cast<std::uint32_t>(slot.item);
            sfx->sound_name = vx_string("primary");
            sfx->flag = true;
            sfx->value_a = 1.0f;
            sfx->value_b = 1.0f;
            m_world.push_request(std::move(sfx));
        }
        break;
    case cable:
    case hose:
    case rope:
        // In use while the active slot's rope end is in the hand.
        if (slot.is_active)
        {
            // Putting the line away or losing its rope end ends its use; the slot's change is then
            // reported by tick_held_item_slot.
            if (i != active || character.held_rope() == nullptr)
                slot.is_active = false;
        }
        else if (i == active)
        {
            // The result is ignored because held_rope is asked again next, which also covers a
            // rope end that was already in the hand.
            if (character.held_rope() == nullptr && world != nullptr)
                (void)world->take_waiting_rope(character);
            if (character.held_rope() != nullptr)
                slot.is_active = true;
        }
        // Tested after the rope has been settled, so a hose whose end was taken this tick can
        // spray at once, and one that lost it does not.
        if (slot.item == hose && i == active && slot.is_active && slot.uses == hose_mode_spray &&
            world != nullptr)
            spray_hose(character, *world);
        break;
    case dog_whistle:
        // Counts the length of the blow in progress: 31 ticks make 0.496 s, still short, and 32
        // make 0.512 s, a long one.
        if (i == active && slot.is_active)
            character.whistle_blow_seconds += whistle_tick_seconds;
        break;
    default:
        break;
    }
}

void handheld_logic::tick_loose_item(c_object_record& record)
{
    // Loose items are drained and listed by the authority alone, unlike held ones, which their
    // owner drains.
    if (!m_role.is_authority)
        return;
    handheld_world* world = m_world.handheld();
    c_inventory_slot& item = record.item_data;
    // Remembered before the drain, so the end of the function can tell an item that stopped in
    // this tick from one that was already off.
    const bool was_on = item.is_active;
    const float d = item_drain_per_tick(item.item, m_world.clock_rate());
    switch (item.item)
    {
    case strobe:
    case strobe_infrared:
        if (item.is_active)
            drain(item, d);
        break;
    case transponder:
        if (item.is_active)
            drain(item, d);
        // Tested again after the drain: still on, it is listed or moved to where the item lies
        // now; just emptied or off, it is released, which does nothing once the handle is empty.
        if (item.is_active)
            place_transponder(world, record, record.position());
        else
            release_transponder(world, record);
        break;
    default:
        break;
    }
    // Covers the strobes as well, letting go of a transponder handle the record may still hold.
    // For a transponder the handle is already empty by now.
    if (was_on && !item.is_active)
        release_transponder(world, record);
}
