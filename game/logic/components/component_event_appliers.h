#pragma once
// component_event_appliers: the game logic's part that applies server events to vehicle
// components (tanks, batteries, doors, inventories, weapons, furnaces, repairs, fuel sales, rope
// hooks and drill rods) and the relayed uses of controls (buttons and keypads). Each finds the ready
// vehicle, the body, the component at the voxel and its kind again, and changes nothing when one is
// missing or a value is not finite. c_game_logic owns it; what it shares with the owner (the log
// and the inventory part) comes through component_event_links.

#include "engine/core/math/vx_vec_types.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <cstdint>
#include <span>

class c_logic_peer_session;
class c_logic_world;
class c_scene_vehicle_component_base;
class c_server_to_client_event_set_vehicle_button_float_input;
class c_server_to_client_event_use_vehicle_button;
class inventory_logic;
class rate_limited_log;
struct c_inventory_slot;
struct drill_rod_joint;

// What the component appliers share with their owner, read at each event.
struct component_event_links
{
    // Where appliers report events they drop at a limit; null: the drop is only counted.
    rate_limited_log*& log;
    // Moved items take the slot operations and the equipment sounds.
    inventory_logic& inventory;
};

class component_event_appliers
{
public:
    // `role` and `links` are the owner's.
    component_event_appliers(c_logic_world& world, const logic_role& role, component_event_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    component_event_appliers(const component_event_appliers&) = delete;
    component_event_appliers& operator=(const component_event_appliers&) = delete;

    // ---- server events applied to vehicle components (component_event_appliers.cpp)
    void apply_set_vehicle_tank_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                      const vx_vec3i& voxel, float level, std::uint32_t fluid_index);
    void apply_set_vehicle_battery_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                         const vx_vec3i& voxel, float value);
    void apply_set_manual_door(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                               bool is_open, bool is_sliding);
    // Moves an item between the peer's character slot and the vehicle inventory component.
    void apply_use_vehicle_inventory(c_logic_peer_session& session, logic_to_game_queue& events,
                                     std::uint16_t peer_id, std::uint32_t vehicle_id,
                                     std::uint32_t body_index, const vx_vec3i& voxel,
                                     std::uint32_t slot_index, const c_inventory_slot& slot);
    // A store's counter of its damage type takes min(count, store capacity) (a type outside 0 to 4
    // changes nothing); a gun's or feed piece's round count min(count, 1); a launcher's min(count,
    // its capacity); other weapon kinds are unchanged.
    void apply_set_vehicle_gun(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                               std::int32_t count);
    // The locator pulse changes nothing in the local world.
    void apply_transponder_locator_pulse(std::uint16_t /*peer_id*/) {}
    // The furnace's coal store at the index takes the count, within 0 and the store's capacity.
    void apply_set_vehicle_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                        const vx_vec3i& voxel, std::int32_t count, std::uint32_t store_index);
    // The body's repair at the component's voxel, radius 0.5.
    void apply_repair_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                              const vx_vec3i& voxel, const vx_vec3d& position, std::uint32_t amount);
    // The character's slot as this process holds it loads the weapon (with the unload flag, takes
    // from it); the slot as it then is goes to the character with the sound flag. The event's own
    // copy of the item is not used. A weapon that takes no interaction changes nothing.
    void apply_reload_ammo_belt(c_logic_peer_session& session, logic_to_game_queue& events,
                                std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                                const vx_vec3i& voxel, std::uint32_t slot_index, const c_inventory_slot& slot,
                                bool is_unload);
    // On a firebox, hopper or storage bin, with the slot as this process holds it. Put: an ore
    // piece of type 0..11 joins its amount while the store has room. Take: into an empty hand, one
    // piece of the type `pick_ore_type` gives. The slot is written back in every case.
    void apply_load_coal(c_logic_peer_session& session, logic_to_game_queue& events, std::uint16_t peer_id,
                         std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                         std::uint32_t slot_index, const c_inventory_slot& slot, bool is_take);
    // A change applied once on every process (the authority through its own client): the balance
    // takes the cost (saturating) unless money is infinite, the body's compartment the fluid.
    void apply_purchase_fuel_from_vehicle(std::uint32_t vehicle_id, std::uint32_t body_index,
                                          std::uint32_t container_index, float amount, std::int32_t cost,
                                          std::uint32_t fluid_slot);
    // Attach (component_rope_hook.cpp): the active rope item joins the hand's rope end (or a new one from the
    // hook to the hand) and leaves the slot; detach: the hook's rope goes to the hand or is removed and its
    // item comes back into the free slot.
    void apply_use_rope_hook(c_logic_peer_session& session, logic_to_game_queue& events,
                             std::uint16_t peer_id, std::uint32_t vehicle_id, std::uint32_t body_index,
                             const vx_vec3i& voxel, std::uint32_t slot_index, const c_inventory_slot& slot,
                             bool is_attach);
    // Drill rods: the rod's joint list (and every rig holding the rod takes it), one joint of
    // kind 0 (weld), 1 or 2 (unweld), and the rod's data going with its world entry.
    void apply_update_drill_rod_constraints(std::uint32_t rod_id, std::span<const drill_rod_joint> joints);
    void apply_component_drill_rod_constraint(std::uint32_t kind, std::uint32_t rod_id,
                                              std::uint32_t vehicle_id, std::uint32_t body_index,
                                              const vx_vec3i& voxel, bool flag);
    void apply_remove_drill_rod_data(std::uint32_t rod_id);

    // ---- relayed uses of vehicle controls (component_controls.cpp)
    // Event 24 on the component at its place (a ready vehicle, the body, the voxel): with the
    // release flag release_press; otherwise press when the component accepts_press. Nothing when
    // any of them is missing.
    void apply_use_vehicle_button(const c_server_to_client_event_use_vehicle_button& event);
    // Event 25: a keypad (button kind 5 or 6) takes the value on channel 0 or 1. The server opens
    // no keypad panel, so no panel refresh is raised.
    void apply_set_vehicle_keypad_input(const c_server_to_client_event_set_vehicle_button_float_input& event);

private:
    // Wakes the physics body of the component's body through the physics command queue.
    void wake_component_body(const c_scene_vehicle_component_base& component);

    c_logic_world& m_world;
    const logic_role& m_role;
    component_event_links m_links;
};
