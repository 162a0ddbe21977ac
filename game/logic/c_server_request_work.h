#pragma once
// c_server_request_work: the authority's work for the client requests that change or read the
// world, over the world container and the logic's view of the peers. The requester is always the
// transport sender. Each domain's operations live in a file of their own
// (c_server_request_work_<domain>.cpp); a request that names something missing is dropped with
// nothing sent.

#include "definitions/research_listener.h"
#include "engine/core/math/geometry.h"
#include "engine/serialise/formats/c_inventory_slot.h"

#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include <cstdint>
#include <span>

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
class c_addon_notifications;
class c_client_to_server_request;
class c_logic_world;
class c_object_record;
class vx_string;

// How far (metres) a player's character reaches the characters, loot and items it acts on.
inline constexpr double request_work_reach = 20.0;

// The vital values of one health report (request 55, event 100), in wire order.
struct character_health_report
{
    std::uint32_t character_id = 0;
    bool is_damaged = false;
    float health = 0.0f;
    std::uint32_t incapacitated_ticks = 0;
    float oxygen = 0.0f;
    float temperature = 0.0f;
};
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

    // ---- characters and items (c_server_request_work_characters.cpp)
    // A request naming a character must name the sender's own, except 54; the server's records
    // take at once what the event's application assigns later.
    // The add-ons that hear of deaths, respawns and items; null: none.
    void set_addons(c_addon_notifications* addons) { m_addons = addons; }
    // Where live characters are found (their position); null: the records' positions.
    void set_characters(c_logic_world* world) { m_characters = world; }
    // Requests 7, 20, 21, 52 to 55, 68, 75 and 76 from the peer, each to its operation below.
    void serve_character_request(std::uint16_t peer_id, c_client_to_server_request& request);
    // 20: every peer hears that the sender opens the wardrobe.
    void serve_use_wardrobe(std::uint16_t peer_id);
    // 21: exactly 106 bytes from a joined peer with a character, read over its record's look and
    // kept within the mesh tables (special outfit: the record's), go to every peer as the
    // server's own encoding with the sender; the record takes the look at once.
    void serve_leave_wardrobe(std::uint16_t peer_id, std::span<const std::uint8_t> outfit);
    // 54: a finite amount of 0 to 100 for a character or creature within reach of the sender's
    // character goes to every peer; a revive clears the target's death notice.
    void serve_recover_character(std::uint16_t peer_id, std::uint32_t character_id, float amount,
                                 bool is_revive);
    // 55: the sender's own character only, with finite values and ticks up to 36000.
    void broadcast_sync_character_health(std::uint16_t peer_id, const character_health_report& report);
    // The authority's own report of a character it simulates.
    void broadcast_sync_character_health(const c_object_record& record,
                                         const character_health_report& report);
    // 53: the sender's character goes down, once until it is up again.
    void serve_notify_dead(std::uint16_t peer_id);
    // Every peer hears of the death; a player's character tells the add-ons first.
    void serve_notify_dead(const c_object_record& record);
    // 52: a downed character drops its items, then respawn_peer_character, then onPlayerRespawn.
    void serve_respawn(std::uint16_t peer_id);
    // The respawn point (the nearest fast-travel marker of a bought tile, else where the character
    // stands) goes to every peer while "respawning" is on.
    void respawn_peer_character(std::uint16_t peer_id);
    // 7: a loot record within reach pays once.
    void serve_collect_loot(std::uint16_t peer_id, std::uint32_t object_id);
    // 68: kind 0 (tech) or 1 (component) through the library's own checks.
    void serve_begin_research(std::uint16_t peer_id, std::uint32_t kind, std::uint32_t tech_id,
                              const vx_string& component_name);
    // 75: the item record within reach goes into slot `slot_index` (1 to 10, of its category);
    // `held_slot` is the slot the sender puts away.
    void serve_collect_dynamic_item(std::uint16_t peer_id, std::uint32_t object_id, std::uint32_t slot_index,
                                    std::uint32_t held_slot);
    // 76: the sender's own slot (1 to 10) is dropped at a transform within reach.
    void serve_discard_inventory_item(std::uint16_t peer_id, std::uint32_t character_id,
                                      std::uint32_t slot_index, const vx_mat4d& transform,
                                      const vx_vec3& velocity);

private:
    // Tells every peer of research begun: the research, then the balances.
    class peer_research_listener final : public c_research_listener
    {
    public:
        explicit peer_research_listener(c_server_request_work& work) : m_work(work) {}
        void add_local_research(const research_entry& entry) override;
        void research_points_changed(std::int32_t research_points) override;
        void remove_local_research(const research_entry&) override {}
        void unlock_research(const research_entry&) override {}

    private:
        c_server_request_work& m_work;
    };

    // The peer's character record, or null.
    [[nodiscard]] c_object_record* character_of(std::uint16_t peer_id) const;
    // Where the server has the character: its live character, else its record.
    [[nodiscard]] vx_vec3d character_position(const c_object_record& record) const;
    [[nodiscard]] bool within_reach(const c_object_record& character, const vx_vec3d& position) const;
    // Every joined peer's update list, in peer order; `remote` leaves out the server's own.
    template <typename Push>
    void for_each_peer(Push push, bool remote = false);
    // Drops the record's slot n at the transform: a new item record, the peers told.
    void drop_slot(c_object_record& character, std::uint32_t slot_index, const vx_mat4d& transform,
                   const vx_vec3& velocity);

    c_addon_notifications* m_addons = nullptr;
    c_logic_world* m_characters = nullptr;
    peer_research_listener m_research{*this};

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
