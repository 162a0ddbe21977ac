// Server events applied to vehicle components. Each finds the ready vehicle, the body, the
// component at the voxel and its kind again, and changes nothing when one is missing or a value
// is not finite. Levels and doors are assigned, so the server's own client applying them again
// leaves the world as it was.

#include "game/logic/components/component_event_appliers.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/inventory/inventory_logic.h"
#include "vehicle/components/drill_rod_constraints.h"

#include "definitions/c_component_definition.h"
#include "definitions/inventory_item_table.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/body_fluid_tanks.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// An empty slot as the appliers leave it: no item, white.
c_inventory_slot emptied_slot()
{
    return c_inventory_slot{};
}

} // namespace

// Sends the whole view, not just the changed slot: the active index and each slot the event has
// room for. Call it after the inventory has its final contents, since later changes do not reach
// an event already filled.
void refresh_inventory_view(logic_to_game_queue& events, const c_character_inventory& inventory)
{
    push_new_event<c_event_logic_to_game_update_inventory_ui>(
        events,
        [&](auto& e)
        {
            e.active_slot = inventory.get_active_index(false);
            for (std::uint32_t i = 0; i < e.slots.size(); ++i)
                e.slots[i] = inventory.get_slot(i);
        });
}

void component_event_appliers::apply_set_vehicle_tank_level(std::uint32_t vehicle_id,
                                                            std::uint32_t body_index, const vx_vec3i& voxel,
                                                            float level, std::uint32_t fluid_index)
{
    // The member pointer picks the wanted kind. The lookup gives null when the vehicle, the body,
    // the component or that kind is missing, so one null test covers all of these. The other
    // appliers with a kind pointer work the same way.
    c_scene_vehicle_component_water* tank = applier_find_component(m_world, vehicle_id, body_index, voxel,
                                                                   &c_scene_vehicle_component_base::as_water);
    if (tank != nullptr)
        tank->set_tank_level(level, fluid_index);
}

void component_event_appliers::apply_set_vehicle_battery_level(std::uint32_t vehicle_id,
                                                               std::uint32_t body_index,
                                                               const vx_vec3i& voxel, float value)
{
    c_scene_vehicle_component_electric* electric = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_electric);
    if (electric != nullptr)
        electric->set_battery_level(value);
}

// The sender states the door's class through is_sliding, and the component found must agree. The
// open flag is assigned, not toggled, so a repeated event leaves the door in the same state.
void component_event_appliers::apply_set_manual_door(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                     const vx_vec3i& voxel, bool is_open, bool is_sliding)
{
    c_scene_vehicle_component_base* component =
        applier_find_any_component(m_world, vehicle_id, body_index, voxel);
    if (component == nullptr)
        return;
    if (is_sliding)
    {
        if (c_scene_vehicle_component_door_manual_sliding* door = component->as_door_manual_sliding())
        {
            // The new state is stored before anything is woken. Two wakes are needed because
            // wake_component_body reaches only the body the component belongs to, while the leaf
            // has its own call.
            door->is_open = is_open;
            wake_component_body(*door);
            door->wake_leaf();
        }
        return;
    }
    // A flag that names the other class changes nothing.
    if (c_scene_vehicle_component_door_manual* door = component->as_door_manual())
    {
        door->is_open = is_open;
        wake_component_body(*door);
        door->wake_leaf();
    }
}

// Wakes the physics body a component belongs to. A component without a body, or whose body has no
// physics object, has nothing to wake and is passed by.
void component_event_appliers::wake_component_body(const c_scene_vehicle_component_base& component)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr || component.body == nullptr || component.body->physics_object == nullptr)
        return;
    // Queued: it runs with the commands before the next step, never during one.
    scene->physics.set_activate(component.body->physics_object);
}

// Moves an item between a component's single slot and one slot of the peer's character. The
// direction is not in the event: it follows from what the two slots hold now. A valid held item is
// taken or merged into the character's stack; otherwise the character's item is stored.
void component_event_appliers::apply_use_vehicle_inventory(c_logic_peer_session& session,
                                                           logic_to_game_queue& events, std::uint16_t peer_id,
                                                           std::uint32_t vehicle_id, std::uint32_t body_index,
                                                           const vx_vec3i& voxel, std::uint32_t slot_index,
                                                           const c_inventory_slot& slot)
{
    // The index comes from the event and is used for get_slot below, so it is checked before any
    // lookup.
    if (slot_index >= c_character_inventory::slot_count)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    c_scene_vehicle_component_inventory* inventory = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_inventory);
    if (inventory == nullptr)
        return;
    c_object_record& record = *found.record;
    const bool is_local = record.is_local_player;
    // Both are references to the live slots, so the assignments below change the component and the
    // record directly. Reading one after it has been overwritten gives the new contents.
    c_inventory_slot& held = inventory->item;
    c_inventory_slot& own = record.inventory_data.get_slot(slot_index);
    // Stays 0 until something moves, and 0 later means no sound and no refresh. That is also the
    // outcome when the character's slot holds a different item from the component, as neither
    // inner branch matches.
    std::int32_t moved_item = 0;
    if (held.item != 0 && inventory_item_is_valid(held.item))
    {
        if (own.item == 0)
        {
            // The item number is noted before held is emptied. Read afterwards it would be 0, and
            // the function would return below without the sound or the view refresh.
            moved_item = held.item;
            own = held;
            held = emptied_slot();
            if (is_local)
                m_links.inventory.select_inventory_slot(events, &record, slot_index);
        }
        else if (own.item == held.item)
        {
            const std::int32_t limit = inventory_item_get_definition(held.item).stack_limit;
            // Items without a positive stack limit never merge, and a full stack takes nothing
            // more. In both cases the two slots stay as they are.
            if (limit > 0 && own.uses < limit && held.uses > 0)
            {
                moved_item = held.item;
                // Moves what fits or what is there, whichever is less. With a limit of 10, 7 own
                // uses and 5 held, 3 move: the character has 10 and the component keeps 2. With
                // only 2 held, both move, the character has 9 and the component's slot is emptied.
                const std::int32_t moved = std::min(limit - own.uses, held.uses);
                own.uses += moved;
                held.uses -= moved;
                if (held.uses <= 0)
                    held = emptied_slot();
            }
        }
    }
    else if (own.item != 0 && inventory_item_is_valid(own.item) && own.item == slot.item)
    {
        // The character's own copy moves, never what the request claims.
        moved_item = own.item;
        // The item is stored from a copy marked inactive, so it does not lie in the component as
        // an item in use. The use-state call gets that same copy before the character's slot is
        // cleared.
        c_inventory_slot stored = own;
        stored.is_active = false;
        m_links.inventory.apply_item_use_state(events, &record, slot_index, stored);
        held = stored;
        // Cleared last, once the component has its copy. Emptied before the copy was taken, the
        // slot would hand over a blank item.
        record.inventory_data.get_slot(slot_index) = emptied_slot();
    }
    if (moved_item == 0)
        return;
    // The owner's process asks for the sound once; the server relays it to every peer.
    if (logic_simulates_character(m_role, *found.character))
    {
        auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
        sfx->item_type = static_cast<std::uint32_t>(moved_item);
        sfx->sound_name = vx_string("equip");
        sfx->flag = true;
        sfx->value_a = 1.0f;
        sfx->value_b = 1.0f;
        m_world.push_request(std::move(sfx));
    }
    // Runs after both slots have settled, and only for the local player, so the view shows the
    // outcome of the move.
    if (is_local)
        refresh_inventory_view(events, record.inventory_data);
}

// Assigns a weapon part's ammunition count, limited by what its kind can hold. The kinds are tried
// in order and the first match decides; a part of none of these kinds is left unchanged.
void component_event_appliers::apply_set_vehicle_gun(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                     const vx_vec3i& voxel, std::int32_t count)
{
    c_scene_vehicle_component_weapon* weapon = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_weapon);
    if (weapon == nullptr || weapon->definition == nullptr)
        return;
    // Negative counts become 0 before the cast. Cast directly, -1 would turn into 4294967295 and
    // the limits below would read it as a full load.
    const auto value = static_cast<std::uint32_t>(std::max(count, 0));
    if (weapon->is_kind(e_weapon_type::ammo_store))
    {
        // A damage type outside 0 to 4 names no counter: nothing changes.
        if (std::uint32_t* counter = weapon->store_counter(weapon->ammo_damage))
            *counter = std::min(value, weapon->store_capacity());
    }
    else if (weapon->is_kind(e_weapon_type::gun) || weapon->is_kind(e_weapon_type::ammo_feed))
    {
        // These two kinds hold one round at most, so a count of 7 is stored as 1 and a count of 0
        // as 0.
        weapon->ammo_loaded = std::min(value, 1u);
    }
    else if (weapon->is_kind(e_weapon_type::launcher))
    {
        // A launcher's limit comes from its definition, which is why a missing definition ends the
        // function above. With a capacity of 4, a count of 9 is stored as 4.
        weapon->ammo_loaded = std::min(value, weapon->definition->weapon_ammo_capacity);
    }
}

// ---- furnaces, repair, ammunition, coal and fuel

void component_event_appliers::apply_set_vehicle_hopper_level(std::uint32_t vehicle_id,
                                                              std::uint32_t body_index, const vx_vec3i& voxel,
                                                              std::int32_t count, std::uint32_t store_index)
{
    c_scene_vehicle_component_steam* part = applier_find_component(m_world, vehicle_id, body_index, voxel,
                                                                   &c_scene_vehicle_component_base::as_steam);
    // store_index selects an element of amounts, so it must lie below the number of ore types. A
    // part without an ore island has no store to set.
    if (part == nullptr || part->ore_island == nullptr ||
        store_index >= static_cast<std::uint32_t>(c_scene_vehicle_component_steam::ore_type_count))
        return;
    c_vehicle_ore_island& store = *part->ore_island;
    // The unsigned capacity is cut to the largest signed value before the cast. It would otherwise
    // turn negative for very large capacities, and std::clamp needs its upper bound to be no lower
    // than 0.
    const auto capacity = static_cast<std::int32_t>(std::min<std::uint32_t>(
        store.capacity, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    // The count replaces the old amount of this one ore type. With a capacity of 200, a count of
    // 250 is stored as 200 and a count of -3 as 0.
    store.amounts[store_index] = std::clamp(count, 0, capacity);
}

void component_event_appliers::apply_repair_vehicle(std::uint16_t /*peer_id*/, std::uint32_t vehicle_id,
                                                    std::uint32_t body_index, const vx_vec3i& voxel,
                                                    const vx_vec3d& position, std::uint32_t amount)
{
    // NaN and infinite coordinates are refused here, before the position is handed to the body's
    // repair.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    c_scene_vehicle_component_base* component =
        applier_find_any_component(m_world, vehicle_id, body_index, voxel);
    c_scene* scene = m_world.scene();
    if (component == nullptr || component->body == nullptr || scene == nullptr)
        return;
    c_scene_vehicle_body& body = *component->body;
    // The body's place in its vehicle's list; 0 when it is not there.
    std::int32_t place = 0;
    if (const c_scene_vehicle* vehicle = scene->vehicles.get_vehicle(vehicle_id))
    {
        // The body is matched by address, so place is its index in the vehicle's list: the third
        // body gives 2. The search stops at the first match.
        for (std::uint32_t i = 0; i < vehicle->bodies.size(); ++i)
        {
            if (vehicle->bodies.at(i).get() == &body)
            {
                place = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    // The amount arrives unsigned while the repair takes a signed number. An amount of 3000000000
    // is cut to 2147483647 instead of becoming a negative repair.
    const auto bounded = static_cast<std::int32_t>(std::min<std::uint32_t>(
        amount, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    // No script operators reach the logic yet: the add-on scripts do not hear event repairs.
    body.apply_repair(nullptr, component->voxel_position, position, bounded, 0.5f, nullptr, vehicle_id,
                      place);
}

void component_event_appliers::apply_reload_ammo_belt(c_logic_peer_session& session,
                                                      logic_to_game_queue& events, std::uint16_t peer_id,
                                                      std::uint32_t vehicle_id, std::uint32_t body_index,
                                                      const vx_vec3i& voxel, std::uint32_t slot_index,
                                                      const c_inventory_slot& /*slot*/, bool is_unload)
{
    if (slot_index >= c_character_inventory::slot_count)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    c_scene_vehicle_component_weapon* weapon = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_weapon);
    // A weapon that cannot be interacted with refuses loading and unloading alike, before any
    // rounds move.
    if (weapon == nullptr || !weapon->can_interact())
        return;
    // The rounds move between the weapon and the slot as this process holds it; the event's copy
    // of the item is the sender's view and moves nothing.
    c_inventory_slot changed = found.record->inventory_data.get_slot(slot_index);
    // The weapon call works on the local copy of the slot. Only when it reports a move is that
    // copy written back through the inventory logic; otherwise it is dropped and the record keeps
    // its slot.
    const bool moved =
        is_unload ? weapon->unload_ammo_to_item(changed, true) : weapon->load_ammo_from_item(changed, true);
    if (moved)
        m_links.inventory.apply_set_inventory_item(events, found.record->id, slot_index, changed, true);
}

// Moves one piece of ore between a part's store and one character slot, with is_take giving the
// direction. For an ore item the slot's uses field is the ore type, not a quantity, so one slot
// carries one piece.
void component_event_appliers::apply_load_coal(c_logic_peer_session& session, logic_to_game_queue& events,
                                               std::uint16_t peer_id, std::uint32_t vehicle_id,
                                               std::uint32_t body_index, const vx_vec3i& voxel,
                                               std::uint32_t slot_index, const c_inventory_slot& /*slot*/,
                                               bool is_take)
{
    if (slot_index >= c_character_inventory::slot_count)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    c_scene_vehicle_component_steam* part = applier_find_component(m_world, vehicle_id, body_index, voxel,
                                                                   &c_scene_vehicle_component_base::as_steam);
    // The piece moves between the store and the slot as this process holds it; the event's copy of
    // the item is the sender's view and moves nothing. Both flags are false unless the part takes
    // ore by hand and has a store.
    c_inventory_slot result = found.record->inventory_data.get_slot(slot_index);
    // Without a part both flags stay false. The branches below may therefore use part and its ore
    // island once has_room or has_content is true, with no null test of their own.
    const c_scene_vehicle_component_steam::fill_state fill =
        part != nullptr ? part->get_fill_state() : c_scene_vehicle_component_steam::fill_state{};
    if (!is_take)
    {
        // uses becomes an index into the store's amounts, so a value below 0 or past the last ore
        // type must not reach the increment.
        const bool type_known =
            result.uses >= 0 && result.uses < c_scene_vehicle_component_steam::ore_type_count;
        if (result.item == c_scene_vehicle_component_steam::ore_item && type_known && fill.has_room)
        {
            // A slot holding ore with uses 2 raises amounts[2] by one and is then emptied. The
            // type is read before the slot is cleared, as clearing would lose it.
            ++part->ore_island->amounts[static_cast<std::size_t>(result.uses)];
            result = emptied_slot();
        }
    }
    else if (result.item == 0 && fill.has_content)
    {
        // A negative type means nothing was picked, and the store and the hand stay as they are.
        const std::int32_t type = part->pick_ore_type(c_scene_vehicle_component_steam::all_ore_types);
        if (type >= 0)
        {
            --part->ore_island->amounts[static_cast<std::size_t>(type)];
            result = c_inventory_slot::construct_item(c_scene_vehicle_component_steam::ore_item);
            // Set after construct_item, which replaces the whole slot. If type 2 was picked,
            // amounts[2] drops by one and the new item carries uses 2, so putting it back raises
            // the same counter.
            result.uses = type;
        }
    }
    // The hand is sent again in every case.
    m_links.inventory.apply_set_inventory_item(events, found.record->id, slot_index, result, true);
}

// Applies a fuel trade to the shared balance and to one tank. A positive amount fills the tank and
// a negative one drains it; cost is subtracted from the balance, so a negative cost pays money in.
void component_event_appliers::apply_purchase_fuel_from_vehicle(std::uint32_t vehicle_id,
                                                                std::uint32_t body_index,
                                                                std::uint32_t container_index, float amount,
                                                                std::int32_t cost, std::uint32_t fluid_slot)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // The authority's trade points count the batch as sent until this.
    if (m_role.is_authority)
        scene->tile_completion.note_trade_applied(vehicle_id, body_index, container_index, amount, cost);
    // Comes after the trade is noted, so a batch counts as applied even if its amount is refused.
    // A NaN let through would end up in the fluid's volume and the tank's total.
    if (!std::isfinite(amount))
        return;
    if (!game_settings_get().infinite_money)
    {
        // One atomic step, saturating at the 32-bit limits: the load worker pays for ammunition
        // on the same balance.
        std::atomic<std::int32_t>& balance = scene->game_data.currency.value;
        std::int32_t current = balance.load();
        for (;;)
        {
            // Computed in 64 bits, because the 32-bit difference could overflow before the clamp
            // saw it. A balance of 2147483600 with a cost of -100 gives 2147483700, which is
            // stored as 2147483647.
            const std::int64_t wanted = static_cast<std::int64_t>(current) - cost;
            const auto next = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                wanted, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            // If another thread changed the balance meanwhile, the exchange fails and loads the
            // new value into current, and the next pass works out the cost from that. A plain load
            // and store could lose the other payment.
            if (balance.compare_exchange_weak(current, next))
                break;
        }
    }
    c_scene_vehicle_body* body = scene->vehicles.get_body(vehicle_id, body_index);
    // fluid_slot indexes the tank's volumes below, so it is checked before that access.
    if (body == nullptr || fluid_slot >= fluid_type_count)
        return;
    c_scene_vehicle_component_water* tank = body_fluid_tank(*body, container_index);
    if (tank == nullptr)
        return;
    // Within the tank's room, and a sale takes no more than the tank holds of the fluid.
    c_fluid_contents& contents = tank->contained_volume;
    float& volume = contents.volumes[fluid_slot];
    const float room = std::max(tank->capacity() - contents.vol_total, 0.0f);
    // A tank of capacity 100 holding 80 has room for 20, so an amount of 50 adds 20. With 12 of
    // the fluid in the tank, an amount of -30 gives a change of -12.
    const float change = amount > 0.0f ? std::min(amount, room) : -std::min(-amount, std::max(volume, 0.0f));
    // The fluid's volume and the tank's total move by the same change, which keeps them in step.
    // The change is worked out first, because it depends on the old value of both.
    volume += change;
    contents.vol_total = std::max(contents.vol_total + change, 0.0f);
}

// ---- drill rods

void component_event_appliers::apply_update_drill_rod_constraints(std::uint32_t rod_id,
                                                                  std::span<const drill_rod_joint> joints)
{
    c_object_record* record = applier_find_record(m_world, rod_id);
    // A list longer than the limit is refused whole, not cut short, and the rod keeps its earlier
    // joints.
    if (record == nullptr || !record->drill_rod || joints.size() > drill_rod_constraints::joint_limit)
        return;
    drill_rod_constraints& rod = *record->drill_rod;
    rod.length_copy = record->drill_segments;
    // The event's list replaces the old one. It is stored before the scene and the rod's state are
    // checked, so the record is up to date even when there is nothing to rebuild.
    rod.joints.assign(joints.begin(), joints.end());
    c_scene* scene = m_world.scene();
    if (scene == nullptr || !record->drill_rod_state)
        return;
    // The rigs holding the rod make their joints anew for its length.
    for (const drill_rod_joint& joint : rod.joints)
    {
        c_scene_vehicle_component_oil_rig* rig =
            applier_find_component(m_world, joint.vehicle_id, joint.body_index, joint.voxel,
                                   &c_scene_vehicle_component_base::as_oil_rig);
        // A listed rig may be gone or hold another rod by now. Comparing its held pointer with
        // this rod's state leaves such a rig alone.
        if (rig != nullptr && rig->held == record->drill_rod_state.get())
            rig->rebuild_drill_rod_constraints(&scene->physics, m_role.is_authority);
    }
}

void component_event_appliers::apply_component_drill_rod_constraint(std::uint32_t kind, std::uint32_t rod_id,
                                                                    std::uint32_t vehicle_id,
                                                                    std::uint32_t body_index,
                                                                    const vx_vec3i& voxel, bool flag)
{
    // Kind 2 takes a joint off, while 0 and 1 both put one on. Anything higher is dropped before
    // the record is touched.
    if (kind > 2)
        return;
    c_object_record* record = applier_find_record(m_world, rod_id);
    if (record == nullptr || record->type != dynamic_object_type_drill_rod)
        return;
    if (record->drill_rod)
    {
        drill_rod_constraints& rod = *record->drill_rod;
        const drill_rod_joint joint{voxel, vehicle_id, body_index, flag, kind == 0};
        // A joint already in the list is not added again, so a repeated event neither takes up a
        // second place nor logs a dropped joint.
        const bool listed = std::find(rod.joints.begin(), rod.joints.end(), joint) != rod.joints.end();
        if (kind == 2)
            (void)rod.remove_joint(joint);
        else if (!listed && !rod.add_joint(joint) && m_links.log != nullptr)
            m_links.log->write("drill_rod_joints",
                               "drill rod joint dropped: the rod holds the most joints it takes");
    }
    c_scene_vehicle_component_oil_rig* rig = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_oil_rig);
    c_scene* scene = m_world.scene();
    // The record's list was changed above whether or not a rig is found. From here on only the
    // live rig is concerned, so the checks that follow end the function without undoing the list.
    c_scene_vehicle_body* body = rig != nullptr ? rig->body : nullptr;
    // A rod whose data went (event 173) is passed by.
    if (rig == nullptr || scene == nullptr || !record->live_object || !record->drill_rod_state ||
        record->drill_rod_state->destroy)
        return;
    // Mode 0 (a rod made for a rack) is applied by the authority too, through its own client.
    const oil_rig_place place{&scene->physics, body != nullptr ? body->physics_object : nullptr, vehicle_id,
                              body_index, body != nullptr ? body->centre_of_mass : vx_vec3{}};
    if (kind == 2)
        rig->detach_drill_rod(place, m_role.is_authority, nullptr);
    else
        rig->update_drill_rod_constraints(place, record->drill_rod_state.get(), flag, m_role.is_authority,
                                          nullptr);
}

void component_event_appliers::apply_remove_drill_rod_data(std::uint32_t rod_id)
{
    // The record lets go of its joints; with no data left, later joint events pass it by.
    if (c_object_record* record = applier_find_record(m_world, rod_id))
        record->drill_rod.reset();
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // Matching entries are marked, not erased, so the list does not change during the loop.
    // apply_component_drill_rod_constraint tests the same destroy mark before it touches a rig.
    for (const vx_shared_ptr<c_world_layers::drill_rod_data>& entry : scene->layers.drill_rods)
    {
        if (entry && entry->pseudo_id == rod_id)
            entry->destroy = true;
    }
}
