#pragma once
// c_server_request_work: the authority's work for the client requests that change or read the
// world, over the world container and the logic's view of the peers. The requester is always the
// transport sender. Each domain's operations live in a file of their own
// (c_server_request_work_<domain>.cpp); a request that names something missing is dropped with
// nothing sent.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class c_addon_notifications;
class c_game_settings;
class c_logic_peer;
class c_logic_peer_session;
class c_scene;
class c_scene_object;
class c_scene_object_edit_grid;
class c_scene_vehicle;
class c_pseudo_data_tile;
class rate_limited_log;
class vx_fair_mutex;

// Answers of a kind one peer gets in one tick.
inline constexpr std::uint32_t request_work_answers_per_tick = 4;

class c_server_request_work
{
public:
    c_server_request_work(c_scene& scene, c_logic_peer_session& peers) : m_scene(scene), m_peers(peers) {}

    // ---- vehicles (c_server_request_work_vehicles.cpp)
    // What the vehicle work needs beside the world and the peers; unset members do without.
    struct vehicle_links
    {
        // Null: the settings' defaults.
        const c_game_settings* settings = nullptr;
        // Null: no state file is deleted.
        vx_fair_mutex* file_lock = nullptr;
        c_addon_notifications* addons = nullptr;
        rate_limited_log* log = nullptr;
        // Frees every character seated, climbing or holding on the vehicle.
        std::function<void(std::uint32_t vehicle_id)> eject_characters;
        // The snapshot a taken vehicle is sent as; the vehicle's own wire snapshot when unset.
        std::function<bool(c_scene_vehicle&, vx_array<std::uint8_t>&, vx_string&)> write_snapshot;
    };
    void set_vehicle_links(vehicle_links links) { m_vehicle_links = std::move(links); }
    // 19: the requester opens the workbench under its character and takes the one vehicle in it.
    void serve_use_workbench(std::uint16_t peer_id, std::uint32_t workbench_id);
    // 25: the requester gets the vehicle's definition and state (message 12).
    void serve_get_vehicle_data(std::uint16_t peer_id, std::uint32_t vehicle_id);
    // 26: the vehicle goes back into its workbench from anywhere.
    void serve_edit_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id);
    // 27: the vehicle returns to where it was first spawned, or is despawned.
    void serve_teleport_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id, bool despawn);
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
    // Gives back the vehicle's worth: its components' value to the balance and its fuel, coal,
    // uranium and ammunition to the workbench tile's stock (money: 64-bit sum, at most the i32
    // maximum).
    void refund_vehicle_to_workbench(c_scene_vehicle& vehicle, const workbench& bench);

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

    // ---- vehicles
    // The compressed snapshot of a vehicle taken into a workbench; false (logged) when it fails.
    bool take_vehicle_snapshot(c_scene_vehicle& vehicle, std::uint32_t vehicle_id,
                               vx_array<std::uint8_t>& compressed);
    // Fires out and ropes removed, before a vehicle is taken.
    void prepare_taken_vehicle(c_scene_vehicle& vehicle, std::uint32_t vehicle_id);
    // Balance to every remote peer, message 13 to the requester.
    void send_workbench(c_logic_peer& requester, const vx_vec3d& position, std::uint32_t workbench_id,
                        const vx_array<std::uint8_t>& compressed);
    void log_line(const std::string& text);
    vehicle_links m_vehicle_links;
};
