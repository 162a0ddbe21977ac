#pragma once
// The creature kinds' animated meshes: loaded once when the application state builds its assets,
// released with them. Both run while no tick runs; readers take no lock.

#include "engine/core/vx_fair_mutex.h"

#include <cstdint>

class c_resource_manager_deferred;

// How many refused files the summary line names.
inline constexpr std::uint32_t creature_meshes_refused_named = 3;
class vx_log_output;

// Loads every kind's mesh in order 0 to 104 from its Halloween path when bit 0 of the seasonal
// flags is set, else its Christmas path when bit 1 is set, else its own path. A file that cannot be
// read or is refused leaves that kind's mesh empty. With `log`, one line sums the load up:
// "Creature meshes: <n> of 105 kinds loaded", and for files that exist but are refused
// "; <count> refused: "<path>" of kind <k> (<reason>), ..." naming the first few ("and <m> more").
// Gives how many kinds hold a loaded mesh.
std::int32_t load_creature_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                  std::uint32_t seasonal_flags, vx_log_output* log = nullptr);

// Empties every kind's mesh; the rest of the table stays.
void release_creature_meshes();
