#pragma once
// What loading an uploaded vehicle will cost, from its counts, before anything of it is built:
// the tick thread's time (attaching the bodies to the physics world and the first steps) and the
// memory the loaded vehicle holds. An upload whose estimate passes either budget is refused, so
// any accepted upload loads within them.
//
// The weights were measured on the real load (world/scene/bench/vehicle_load_cost_bench.cpp:
// the worker's load, the attach and the first physics steps, the heap held), release build; see
// vehicle_upload_cost.cpp for the figures.

#include <cstdint>
#include <string>

class c_scene_vehicle;

// The tick thread's time and the memory any accepted upload may cost while it loads.
inline constexpr double vehicle_upload_tick_budget_ms = 250.0;
inline constexpr double vehicle_upload_memory_budget_mb = 256.0;
inline constexpr const char* vehicle_upload_cost_refusal = "the vehicle costs too much to load";

struct vehicle_upload_counts
{
    std::uint64_t bodies = 0;
    std::uint64_t components = 0;
    // Wires between logic nodes.
    std::uint64_t logic_links = 0;
    std::uint64_t microcontrollers = 0;
    // Pairs of bodies whose voxel boxes meet (grown by a voxel): each may hold physics contacts.
    std::uint64_t touching_pairs = 0;
    // Bytes of the inflated upload (the chips' designs and script texts among them).
    std::uint64_t data_bytes = 0;
};

struct vehicle_upload_load_cost
{
    double tick_ms = 0.0;
    double memory_mb = 0.0;
};

// The counts of a vehicle read from an upload of `data_bytes` inflated bytes.
[[nodiscard]] vehicle_upload_counts count_vehicle_upload(const c_scene_vehicle& vehicle,
                                                         std::uint64_t data_bytes);
// The estimate: a weight per count, summed.
[[nodiscard]] vehicle_upload_load_cost estimate_vehicle_upload_load(const vehicle_upload_counts& counts);
// Why the vehicle costs too much to load (a refusal reason); empty when it is within both budgets.
[[nodiscard]] std::string check_vehicle_upload_cost(const vehicle_upload_counts& counts);
