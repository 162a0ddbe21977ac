#pragma once
// c_server_request_work: the authority's work for the client requests that change or read the
// world, over the world container and the logic's view of the peers. The requester is always the
// transport sender. Each domain's operations live in a file of their own
// (c_server_request_work_<domain>.cpp); a request that names something missing is dropped with
// nothing sent.

#include "engine/core/math/geometry.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

class c_logic_peer;
class c_logic_peer_session;
class c_scene;
class c_scene_object;
class c_scene_object_edit_grid;
class c_scene_vehicle;
class c_pseudo_data_tile;

// Answers of a kind one peer gets in one tick.
inline constexpr std::uint32_t request_work_answers_per_tick = 4;

class c_server_request_work
{
public:
    c_server_request_work(c_scene& scene, c_logic_peer_session& peers) : m_scene(scene), m_peers(peers) {}

    // ---- vehicles (c_server_request_work_vehicles.cpp)
    // 86: the requester hears how many other vehicles stand in the vehicle's workbench; 0 while
    // the workbench's tile is not loaded; nothing for a vehicle without a workbench.
    void serve_map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id);

    // The workbench a text id names at a position: its tile (loaded), object and edit grid.
    struct workbench
    {
        c_pseudo_data_tile* tile = nullptr;
        c_scene_object* object = nullptr;
        c_scene_object_edit_grid* grid = nullptr;
    };
    // Whether the tile at the position is loaded; the workbench holds what was found.
    bool find_workbench(std::string_view text_id, const vx_vec3d& position, workbench& found) const;
    // The workbench's box and a vehicle's box, as oriented boxes about their centres.
    [[nodiscard]] static vx_obb workbench_box(const workbench& bench);
    [[nodiscard]] static vx_obb vehicle_box(const c_scene_vehicle& vehicle);

private:
    // The joined peer with the id, or null.
    [[nodiscard]] c_logic_peer* find_peer(std::uint16_t peer_id) const;
    // Whether the peer may have one more answer of the kind in this tick; counts it when it may.
    bool take_answer(std::uint16_t peer_id, std::uint32_t kind);

    c_scene& m_scene;
    c_logic_peer_session& m_peers;
    std::uint64_t m_answers_tick = 0;
    // Per peer and kind: answers in this tick.
    std::unordered_map<std::uint64_t, std::uint32_t> m_answers;
};
