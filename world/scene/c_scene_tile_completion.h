#pragma once
// c_scene_tile_completion: the world's part of a tile's load on the authority (debris vehicles of
// its edit areas, the links of its fuel trade points, wildlife in the open sea) and the per-tick
// fuel trade of a simulating tile's linked points, sent in batches.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class c_object_registry;
class c_pseudo_data_tile;
class c_world_tiles;
class rate_limited_log;
class vehicle_registry;
class vx_fair_mutex;
class vx_log_output;
struct tile_trade_batch;
struct tile_trade_point;

// A debris file name from a tile: letters, digits, '_' and '-', 1 to 64 characters.
[[nodiscard]] bool debris_name_is_plain(std::string_view name);

// What a load completion reaches of the world.
struct tile_completion_context
{
    vehicle_registry& registry;
    c_object_registry& objects;
    vx_fair_mutex& file_lock;
    // The one line of a refused debris name; may be null.
    vx_log_output* log = nullptr;
    // The registry's lines of a debris file it cannot use; may be null.
    rate_limited_log* vehicle_log = nullptr;
    bool sharks = false;
    bool megalodon = false;
    // The world seed the wildlife draws are seeded from.
    std::uint32_t world_seed = 0;
};

// The tank a trade point fills or drains: the largest of the vehicle's bodies (bodies in order,
// tanks in order; a later one replaces the choice only when strictly larger).
struct tile_trade_tank
{
    std::uint32_t body_index = 0;
    std::uint32_t tank_index = 0;
    float capacity = 0.0f;
    float amount = 0.0f;
};

// What the trade step reaches of the world.
struct tile_trade_context
{
    const vehicle_registry& registry;
    // The tank of the loaded vehicle with the id; none while it is not loaded or has no tank.
    std::function<std::optional<tile_trade_tank>(std::uint32_t vehicle_id)> find_tank{};
    // The world's balance now (events already applied).
    std::int32_t balance = 0;
    bool infinite_fuel = false;
    // One purchase event to every peer, the server's own client included.
    std::function<void(const tile_trade_point& point, const tile_trade_batch& batch)> send{};
};

class c_scene_tile_completion
{
public:
    // The wildlife draws' state is the world seed plus this.
    static constexpr std::uint32_t wildlife_seed_offset = 0x51a4c3u;
    // A batch goes out once it holds this many ticks.
    static constexpr std::uint32_t trade_batch_ticks = 60;
    // A load adds at most this many animal records.
    static constexpr std::uint32_t wildlife_per_load = 10;
    // Sent batches the server's own client has not applied after this many streaming steps are
    // taken as lost.
    static constexpr std::uint64_t trade_in_flight_ticks = 600;
    // Tanks with batches in flight at once; beyond it a batch is not counted.
    static constexpr std::uint32_t trade_in_flight_limit = 256;

    // Steps 2 to 4 of a load, in this order; the grid ran step 1 and 5.
    void complete_load(c_pseudo_data_tile& record, tile_completion_context& context);
    void spawn_debris(c_pseudo_data_tile& record, tile_completion_context& context);
    void link_trade_points(c_pseudo_data_tile& record, const vehicle_registry& registry);
    void add_wildlife(c_pseudo_data_tile& record, tile_completion_context& context);

    // One tick of the record's linked trade points (authority, while it simulates).
    void update_trade_points(c_pseudo_data_tile& record, tile_trade_context& context);
    // Sends the batches of tiles that stopped simulating (or are gone); call after each
    // streaming step.
    void flush_stopped_tiles(c_world_tiles& tiles, tile_trade_context& context);
    // The server's own client applied a purchase event: the batch no longer counts as in flight.
    void note_trade_applied(std::uint32_t vehicle_id, std::uint32_t body_index, std::uint32_t tank_index,
                            float amount, std::int32_t cost);
    // Fuel and money of batches sent to the tank and not yet applied.
    [[nodiscard]] float in_flight_amount(std::uint32_t vehicle_id, std::uint32_t body_index,
                                         std::uint32_t tank_index) const;
    [[nodiscard]] std::int64_t in_flight_cost() const;

    // The records of a loaded save hold ids up to `last_id`: their wild animals are leftovers of
    // an earlier load. Forgets what earlier loads of this process made.
    void note_saved_records(std::uint32_t last_id);

    // The wildlife draws' state; seeded at the first load of each world seed.
    std::uint32_t wildlife_state = 0;

private:
    // Batches sent to one tank that the server's own client has not applied yet: the tank and the
    // balance change only when it does, so the next batch counts them too.
    struct trade_in_flight
    {
        std::uint32_t vehicle_id = 0;
        std::uint32_t body_index = 0;
        std::uint32_t tank_index = 0;
        float amount = 0.0f;
        std::int32_t cost = 0;
        std::uint32_t batches = 0;
        std::uint64_t sent_tick = 0;
    };

    void seed_wildlife(std::uint32_t world_seed);
    void flush(tile_trade_point& point, tile_trade_context& context);
    void note_pending(const c_pseudo_data_tile& record);
    void forget_in_flight(std::uint32_t vehicle_id);

    // Whether a stored animal is wildlife an earlier load of the tile left: one the tile's last
    // load made, or one from the loaded save.
    [[nodiscard]] bool is_wild_leftover(std::uint64_t tile_key, std::uint32_t id) const;

    bool m_seeded = false;
    std::uint32_t m_seeded_from = 0;
    std::uint32_t m_last_saved_id = 0;
    // The animal records each tile's latest load made.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_wild_by_tile;
    // Tiles that hold a batch not yet sent.
    vx_ring_array<std::uint64_t> m_pending_tiles;
    vx_ring_array<trade_in_flight> m_in_flight;
    // Streaming steps seen by flush_stopped_tiles.
    std::uint64_t m_trade_tick = 0;
};
