#pragma once
// The load-time fix-ups of a vehicle, run by the load sequence after its bodies are read: logic
// links repaired or dropped, parts overlapping another body dropped (counted by display name),
// multibody halves paired, bodies grouped, and a freshly spawned vehicle's tank fills, ammunition
// and rocket fuel.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"

#include <array>
#include <cstdint>

class c_vehicle_record;
class c_scene_vehicle_body;
class c_scene_vehicle_component_multibody;
class c_scene_vehicle_component_solid_rocket;
class name_count_list;
class vehicle_currency_account;
class vehicle_voxel_index;

// Definition flag of a multibody first part (it stays on the parent body).
inline constexpr std::uint32_t definition_flag_multibody_first_part = 0x40;

// Resets each body's local transform to its initial one and its centre of mass; then per body
// the overlap check (a part of two or more voxels lying on another body's voxel is dropped and
// counted in `tally`) and the link pass (links whose ends lost their components or nodes are
// dropped; a link with one intact end moves its other end onto the first fitting node).
void validate_logic_node_links(c_vehicle_record& vehicle, name_count_list& tally);

// The second part of a first part: the multibody at R x "voxel_location_child" + its cell in the
// first body that has a component there; null when none or not a multibody.
[[nodiscard]] c_scene_vehicle_component_multibody*
find_multibody_partner(const vehicle_voxel_index& index, c_scene_vehicle_component_multibody& first);

// Pairs every first part with its second part, notes a no-sleep component, then drops every
// part left without its other half.
void pair_multibody_parts(c_vehicle_record& vehicle);

// Pairs each body's door openings with the panels of the other bodies lying in them (same first
// cell and normal, axes and extents equal or exchanged; an exchanged panel is turned to match).
// A paired opening is closed; an opening meeting several panels keeps the last.
void pair_door_openings(c_vehicle_record& vehicle);

// Group numbers by the multibody pairs joining bodies; factors 1.
void group_bodies(c_vehicle_record& vehicle);

// The spawn fill of the body's water tanks and steam boilers whose flag is still set.
void fill_spawner_tanks(c_scene_vehicle_body& body);

// The weapons' ammunition at load: guns and launchers get the vehicle's shot counters, cannon
// feed pieces a shell, launchers their magazine and stores their capacity of the damage type set
// (through the store's checked counter: a type outside 0 to 4 buys nothing). A paid load (first
// spawn by a player, money not infinite) takes its cost from the account.
void arm_weapons(c_scene_vehicle_body& body, std::array<std::uint32_t, 8>& shot_counters,
                 vehicle_currency_account& account, bool first_spawn, bool player_created,
                 bool infinite_money);

// Fuel islands over the body's linked solid rockets of "rocket_type" 0 not yet in one.
void build_rocket_fuel_islands(c_scene_vehicle_body& body,
                               vx_ring_array<vx_owned_ptr<c_vehicle_rocket_fuel_island>>& islands,
                               bool first_spawn);
// Joins the rocket and every rocket linked to it (without recursion) to the island, adding their
// capacities on first spawn (64-bit sum, saturating at the u32 maximum).
void join_rocket_fuel_island(c_scene_vehicle_component_solid_rocket& rocket,
                             c_vehicle_rocket_fuel_island& island, bool first_spawn);
