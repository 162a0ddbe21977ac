#pragma once
// c_world_layers: transponders, fires, heat and radiation sources, oil deposits and tsunami
// impacts ("env_data").

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "world/environment/heat_zone.h"
#include "world/environment/presence_zone.h"
#include "world/environment/transponder_record.h"
#include "world/environment/world_heat_source.h"
#include "world/objects/world_fire_node.h"

#include <cstdint>
#include <memory>
#include <vector>

class c_tree_manager;

struct world_layer_source
{
    vx_vec3d position;
    float strength = 0.0f;
};

// A noise point that characters hear: where, how far it carries and that squared.
struct world_noise_point
{
    vx_vec3d position;
    float reach = 0.0f;
    float reach_squared = 0.0f;
};

// A meteor in flight.
struct meteor_record
{
    vx_vec3d position;
    // Per tick.
    vx_vec3d velocity;
    float size = 0.0f;
    bool trail = false;
    // The two trail emitters and one further handle; -1 for none.
    std::int32_t trail_emitter_a = -1;
    std::int32_t trail_emitter_b = -1;
    std::int32_t handle = -1;
};

class c_world_layers
{
public:
    // Drops every transponder of the vehicle (each record goes when its last holder lets go),
    // keeping the order of the others.
    void remove_vehicle_transponders(std::uint32_t vehicle_id);
    // A radiation source listed here and shared with its holder, who moves it and sets its
    // strength; `drop_released_radiation` lets go of those only this list still holds.
    [[nodiscard]] std::shared_ptr<world_layer_source> add_radiation_source();
    void drop_released_radiation();
    // ---- heat sources held by vehicle parts
    // A heat source listed here and shared with its holder, who moves it and sets its strength;
    // `drop_released_heat_sources` lets go of those only this list still holds.
    [[nodiscard]] std::shared_ptr<world_heat_source> add_heat_source();
    void drop_released_heat_sources();
    // The largest term of the held heat sources at the position (0 without any).
    [[nodiscard]] float strongest_heat_term(const vx_vec3d& position) const;
    std::vector<std::shared_ptr<world_heat_source>> held_heat_sources;
    // ----
    // Radioactive fluid let out at the position: added to the nearest point within 100 m, else a
    // new point. Non-finite or non-positive amounts are dropped.
    void add_contamination(const vx_vec3d& position, float amount);

    static constexpr double contamination_merge_distance = 100.0;

    // Shared with whoever else holds them; found by vehicle id, or by position when relinked
    // from a save.
    vx_ring_array<vx_shared_ptr<transponder_record>> transponders;
    // Not owned: the fire objects of the tiles in the world hold them.
    vx_ring_array<world_fire_node*> fires;
    vx_ring_array<world_layer_source> heat_sources;
    vx_ring_array<world_layer_source> radiation_sources;
    // Sources held by vehicle parts (see add_radiation_source).
    std::vector<std::shared_ptr<world_layer_source>> held_radiation_sources;
    vx_ring_array<world_layer_source> contamination;
    vx_ring_array<world_layer_source> oil_deposits;
    vx_ring_array<world_layer_source> tsunami_impacts;
    vx_ring_array<meteor_record> meteors;
    // Emptied once per world tick.
    vx_ring_array<world_layer_source> tick_list;
    // Taken only on the sampling tick (noise_counter 0, counting 0..64); emptied once per world
    // tick until they are aged.
    vx_ring_array<world_noise_point> noise_points;
    std::uint32_t noise_counter = 0;
    // Set by the world's build step.
    c_tree_manager* trees = nullptr;

    // ---- presence and heat zones of components and tiles (bounded by what is loaded)
    vx_ring_array<presence_zone> presence_zones;
    vx_ring_array<heat_zone> heat_zones;
    void reset_presence_counts();
};
