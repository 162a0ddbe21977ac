#pragma once
// The load steps of these tests in the order of the vehicle load: fix-ups of links and multibody
// parts, groups, door openings with the panels of other bodies (the bodies' openings as built
// or made by the test), per body couplings and islands, the wire networks, masses, then the spawn fills.

#include "vehicle/bodies/vehicle_body_couplings.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_link_networks.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/file/vehicle_mass_group.h"

#include <atomic>

inline void run_load_steps(c_vehicle_record& vehicle, name_count_list& tally, bool first_spawn = true)
{
    validate_logic_node_links(vehicle, tally);
    pair_multibody_parts(vehicle);
    group_bodies(vehicle);
    pair_door_openings(vehicle);
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        pair_couplings(*body);
        build_modular_engine_islands(*body, vehicle.engine_islands, vehicle.coolant_islands);
        build_steam_islands(*body, vehicle.ore_islands, vehicle.piston_islands);
        build_train_islands(*body);
    }
    link_electric_and_rope_networks(vehicle);
    balance_body_masses(vehicle);
    std::atomic<std::int32_t> money{0};
    vehicle_atomic_currency_account account(money);
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        fill_spawner_tanks(*body);
        arm_weapons(*body, vehicle.shot_counters, account, first_spawn, false, false);
        build_rocket_fuel_islands(*body, vehicle.rocket_fuel_islands, first_spawn);
    }
}
