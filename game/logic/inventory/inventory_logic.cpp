// Server events applied to inventories, money, the wardrobe, unlocks and research. Slots, the
// active slot and the outfit are assigned; the authority's own echoes of money and research
// progress change nothing it owns.

#include "game/logic/inventory/inventory_logic.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "world/events/c_event_logic_to_game.h"

#include "definitions/c_component_definition.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/inventory_item_table.h"
#include "definitions/research_entry.h"
#include "definitions/research_item.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_data.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <cmath>
#include <cstring>

namespace
{

// The event carries the whole inventory rather than the one change, so callers store their change
// in the record first and call this afterwards, and only for the local player's record.
void push_inventory_view(logic_to_game_queue& events, const c_character_inventory& inventory)
{
    push_new_event<c_event_logic_to_game_update_inventory_ui>(
        events,
        [&](auto& e)
        {
            e.active_slot = inventory.get_active_index(false);
            // The bound is the event's own slot array, so every index it has room for must be one
            // that get_slot accepts.
            for (std::uint32_t i = 0; i < e.slots.size(); ++i)
                e.slots[i] = inventory.get_slot(i);
        });
}

// A slot from the wire: its index inside the inventory and its item inside the item table.
bool slot_is_valid(std::uint32_t slot_index, const c_inventory_slot& slot)
{
    // An index equal to slot_count is already out of range, and a NaN or infinite oxygen rejects
    // the whole slot, not just that value. Callers run this before they index the inventory.
    return slot_index < c_character_inventory::slot_count && inventory_item_is_valid(slot.item) &&
           std::isfinite(slot.oxygen);
}

// The record of the peer's character, live or not.
c_object_record* peer_record(c_logic_peer_session& session, std::uint16_t peer_id)
{
    const std::uint32_t count = session.peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_logic_peer& peer = session.peer_at(i);
        // The first peer with the id ends the search, whatever record it returns, so callers check
        // for null both for an unknown peer and for one without a record.
        if (peer.peer_id() == peer_id)
            return peer.character_record();
    }
    return nullptr;
}

// Definition flags that keep a definition's unlock state out of the set-inventory list.
constexpr std::uint32_t unlock_kept_flags = 0x80u | 0x800u | 0x20000000u;
// Differs from the kept flags only by 0x80. A definition with just 0x80 keeps its unlock state
// when the list is reset, yet still goes into the game data if unlocked; one with 0x800 is skipped
// by both passes.
constexpr std::uint32_t unlock_unlisted_flags = 0x800u | 0x20000000u;

// The research entry the event names: the same kind, then the same id for a tech or the same
// name bytes for a component.
research_entry* find_local_research(c_component_definition_library& library, std::int32_t kind,
                                    std::int32_t tech_id, const vx_string& name)
{
    for (vx_owned_ptr<research_entry>& entry : library.local_research)
    {
        // The kind decides which key counts, so it is compared first: a tech entry is matched by
        // id with its name ignored, any other kind by name with its id ignored.
        if (entry->type != kind)
            continue;
        const bool same = kind == static_cast<std::int32_t>(e_research_item_kind::tech)
                              ? entry->tech_id == tech_id
                              : entry->component_name == name;
        if (same)
            return entry.get();
    }
    return nullptr;
}

} // namespace

// ---- slots

void inventory_logic::apply_set_inventory_item(logic_to_game_queue& events, std::uint32_t object_id,
                                               std::uint32_t slot_index, const c_inventory_slot& slot,
                                               bool with_sound)
{
    // Checked before the lookup, so a bad index or item leaves the record, the sound and the view
    // untouched.
    if (!slot_is_valid(slot_index, slot))
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr)
        return;
    // Stored before the view is pushed below, which reads the slots back from this record. The
    // slot is set even when there is no live character to sound for.
    record->set_inventory_slot(slot_index, slot);
    // The owner's process asks for the sound once; the server relays it to every peer.
    if (with_sound)
    {
        const c_scene_object_character* character = m_world.find_live_character(object_id);
        if (character != nullptr && logic_simulates_character(m_role, *character))
        {
            auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
            sfx->item_type = static_cast<std::uint32_t>(slot.item);
            sfx->sound_name = vx_string("equip");
            sfx->flag = true;
            sfx->value_a = 1.0f;
            sfx->value_b = 1.0f;
            m_world.push_request(std::move(sfx));
        }
    }
    if (record->is_local_player)
        push_inventory_view(events, record->inventory_data);
}

void inventory_logic::apply_set_active_inventory_slot(logic_to_game_queue& events, std::uint32_t object_id,
                                                      std::uint32_t slot_index)
{
    if (slot_index >= c_character_inventory::slot_count)
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr)
        return;
    // The range check above is what guards this direct write; later reads of the active slot
    // depend on the index staying below slot_count.
    record->inventory_data.active_index = slot_index;
    if (record->is_local_player)
        push_inventory_view(events, record->inventory_data);
    // The timers belong to the live character, not the record, so they are cleared only if one
    // exists. Selecting the slot that is already active clears them too.
    if (c_scene_object_character* character = m_world.find_live_character(object_id))
        character->logic_state.equipment_timers = {};
}

void inventory_logic::apply_on_use_inventory_equipment(logic_to_game_queue& events, std::uint32_t object_id,
                                                       std::uint32_t slot_index, const c_inventory_slot& slot)
{
    if (!slot_is_valid(slot_index, slot))
        return;
    // A missing record does not end the call here: the authority's check is skipped and the null
    // pointer goes on to apply_item_use_state, which has to accept it.
    c_object_record* record = applier_find_record(m_world, object_id);
    // The authority's record keeps its item: a use names the item it holds, never another.
    if (record != nullptr && m_role.is_authority &&
        record->inventory_data.get_slot(slot_index).item != slot.item)
        return;
    apply_item_use_state(events, record, slot_index, slot);
}

// ---- wardrobe

void inventory_logic::apply_use_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id)
{
    const c_object_record* record = peer_record(session, peer_id);
    if (record != nullptr && record->is_local_player)
        m_wardrobe_mode = 2;
}

// Closes the wardrobe and, if enough bytes came along, replaces the outfit part of the peer's
// look. The two steps are independent: an empty outfit still closes the wardrobe and leaves the
// look as it was.
void inventory_logic::apply_leave_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id,
                                           std::span<const std::uint8_t> outfit)
{
    c_object_record* record = peer_record(session, peer_id);
    if (record == nullptr)
        return;
    // Done before the size check, otherwise a short outfit would leave the local player in
    // wardrobe mode 2.
    if (record->is_local_player)
        m_wardrobe_mode = 0;
    // A longer outfit is accepted, but only its first character_visual_data_binary_size bytes are
    // used; the check keeps the memcpy below inside the span.
    if (outfit.size() < character_visual_data_binary_size)
        return;
    vx_array<std::uint8_t> bytes(character_visual_data_binary_size);
    std::memcpy(bytes.data(), outfit.data(), character_visual_data_binary_size);
    // Starts from the current look, so whatever the outfit bytes do not cover is kept, and the
    // record is assigned once when the copy is finished.
    c_character_visual_data look = record->visual_data;
    character_outfit_from_bytes(look, bytes);
    // A received look is never generated over.
    look.is_generated = true;
    look.outfit_changed = true;
    record->visual_data = look;
    // The body mesh and visuals are rebuilt where they are drawn.
    if (!m_role.is_dedicated_server)
    {
        // Comes after the record has its new look. A character that is not live is skipped here,
        // but its record already holds the outfit.
        if (c_scene_object_character* character = m_world.find_live_character(record->id))
            m_world.rebuild_character_visuals(*character);
    }
}

// ---- money and unlocks

void inventory_logic::apply_set_currency(std::int32_t currency, std::int32_t research_points)
{
    // The echo arrives a tick late: the authority may have charged the balance since.
    if (m_role.is_authority)
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // Both balances are assigned, not added, so receiving the same event twice gives the same
    // result.
    scene->game_data.currency = currency;
    scene->game_data.research_points = research_points;
}

// Works in three passes whose order matters: lock what the list governs, apply the list, then copy
// the result into the game data. For example, an unflagged definition that was unlocked but is not
// named in the list ends up locked.
void inventory_logic::apply_set_inventory(std::span<const inventory_unlock> unlocks)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    c_component_definition_library& library = scene->definitions;
    for (vx_owned_ptr<c_component_definition>& definition : library.all_definitions)
    {
        // Mirrored variants and definitions with a kept flag are passed over, so their state
        // survives a list that does not mention them.
        if ((definition->flags & unlock_kept_flags) == 0 && definition->mirror_flags == 0)
            definition->is_unlocked = 0;
    }
    for (const inventory_unlock& unlock : unlocks)
    {
        // Names without a definition are ignored, and if a name appears twice the last entry wins.
        // A kept definition can still be changed here when the list names it.
        if (c_component_definition* definition = library.find_variant(unlock.name.view(), 0))
            definition->is_unlocked = unlock.is_unlocked ? 1 : 0;
    }
    for (vx_owned_ptr<c_component_definition>& definition : library.all_definitions)
    {
        // Reads the state left by both passes above, so it must run last.
        if (definition->mirror_flags == 0 && definition->is_unlocked != 0 &&
            (definition->flags & unlock_unlisted_flags) == 0)
            scene->game_data.unlock_component(definition->file_name);
    }
}

// ---- research

void inventory_logic::apply_add_local_research(logic_to_game_queue& events, std::int32_t kind,
                                               std::int32_t tech_id, const vx_string& name,
                                               std::int32_t progress)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    c_component_definition_library& library = scene->definitions;
    // Looked up before anything is applied, because the authority must not overwrite its own
    // progress: if its entry stands at 40 and an event brings 35, it stays at 40 and is still
    // announced. Other processes take the 35.
    research_entry* entry = find_local_research(library, kind, tech_id, name);
    // The authority's research tick owns the progress of an entry it already has.
    if (entry == nullptr || !m_role.is_authority)
        entry = &library.apply_add_local_research(kind, tech_id, name, progress);
    // The event carries the entry's address as an integer and does not own it, so it is usable
    // only while the library keeps that entry.
    const research_entry* announced = entry;
    push_new_event<c_event_logic_to_game_set_active_research>(
        events, [&](auto& e) { e.research_entry = reinterpret_cast<std::uintptr_t>(announced); });
}

void inventory_logic::apply_remove_local_research(logic_to_game_queue& events, std::int32_t kind,
                                                  std::int32_t tech_id, const vx_string& name)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // Zero stands for no active research. It is queued before the entry is removed, and also when
    // nothing matches the name or id.
    push_new_event<c_event_logic_to_game_set_active_research>(events, [](auto& e) { e.research_entry = 0; });
    scene->definitions.apply_remove_local_research(kind, tech_id, name);
}

void inventory_logic::apply_unlock_research(logic_to_game_queue& events, std::int32_t kind,
                                            std::int32_t tech_id, const vx_string& name)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // The library also receives the game data's lists of unlocked components and research, so the
    // scene must exist before this call.
    const research_item* completed = scene->definitions.apply_unlock_research(
        kind, tech_id, name, scene->game_data.unlocked_components, scene->game_data.unlocked_research);
    // A null result means there is no completion to announce; the refresh below is queued either
    // way, after the completion event if there is one.
    if (completed != nullptr)
        push_new_event<c_event_logic_to_game_research_complete>(
            events, [&](auto& e) { e.research_record = reinterpret_cast<std::uintptr_t>(completed); });
    push_new_event<c_event_logic_to_game_refresh_research_ui>(events, [](auto&) {});
}

// ---- equipment sounds

void inventory_logic::apply_play_equipment_sfx(std::uint32_t object_id, std::int32_t item_type,
                                               const vx_string& sound_name, bool is_start, float volume,
                                               float pitch)
{
    if (!inventory_item_is_valid(item_type) || !std::isfinite(volume) || !std::isfinite(pitch))
        return;
    const applier_character found = applier_find_character(m_world, object_id);
    if (!found)
        return;
    // The sound is found through the item's definition, so an item without one, or a definition
    // lacking this sound name, plays nothing.
    c_component_definition* definition = inventory_item_get_definition(item_type).definition;
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(sound_name) : nullptr;
    if (entry == nullptr || entry->layers.size() == 0)
        return;
    sound_source& source = found.character->equipment_sound;
    // Rebinds only when the sound changes, so a stop for the sound already bound reaches the same
    // binding. Each character has this one source, so a different sound takes it over.
    if (source.definition != entry)
        source.bind(source.audio_binding, entry);
    // Only the first layer is played; the empty check above makes index 0 valid. A volume of 0.5
    // with a gain of 0.8 gives a level of 0.4.
    const sfx_layer& clip = entry->layers.at(0);
    const float level = volume * clip.gain;
    const vx_vec3d at = found.character->position();
    // A clip without a loop is a one-shot: its start part, or its end part alone on a stop.
    if (clip.filename_loop.is_empty())
    {
        source.play_at(at, level, pitch, !is_start);
        return;
    }
    source.set_playing(is_start, at);
    // A stop leaves volume and pitch at the values of the last start, ignoring those sent with it.
    if (is_start)
    {
        source.volume = level;
        source.pitch = pitch;
    }
}
