#pragma once
// c_client_request_handler: the authority's handling of client request messages, one message at a
// time during the server tick. The sender is the joined peer of the message's peer id, which
// intake took from the connection; a request never names its own sender. Each request runs
// through the row of its type (client_request_table): refused requests are dropped silently,
// except where the row gives a refusal answer. What a sender's requests put on the peers' updates
// in one tick is bounded by its c_request_budget.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"
#include "game/application/c_addon_notifications.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"
#include "server/requests/c_fanout_budget.h"
#include "server/requests/c_request_budget.h"
#include "server/requests/c_request_work.h"
#include "server/requests/c_tile_state_queue.h"
#include "server/requests/c_vehicle_control_access.h"
#include "server/requests/c_vehicle_fire_control.h"
#include "server/requests/c_vehicle_spawner.h"
#include "server/requests/seat_claims.h"
#include "server/session/c_network_session.h"
#include "settings/c_game_settings.h"

#include <cstdint>

class c_scene;
class c_scene_vehicle_component_base;
class c_object_requests;
class c_drill_rod_requests;
class c_creative_spawn_requests;
class c_vehicle_requests;
#include <functional>
#include <string_view>
#include <vector>

// What the chat commands ask of the world's save.
struct c_save_request_state
{
    vx_string save_name;
    // Set by "?save", by "?reload_scripts"; the logic clears them when it takes them.
    bool save_by_command = false;
    bool reload_scripts = false;
};

// Splits a chat line on single blanks; every piece counts, empty ones included.
[[nodiscard]] std::vector<std::string_view> split_chat_tokens(std::string_view text);
// The peer id a command's second token names: read as strtoul does in base 10, low 16 bits.
[[nodiscard]] std::uint16_t chat_command_target(std::string_view token);
// Keeps letters, digits, '-', '_' and blanks, then removes trailing blanks.
[[nodiscard]] vx_string filter_save_name(std::string_view name);
// The longest start of the text of at most `limit` bytes that does not split a UTF-8 sequence
// (a plain byte cut where the bytes there are no sequence).
[[nodiscard]] std::string_view cut_utf8(std::string_view text, std::size_t limit);

class c_client_request_handler
{
public:
    // `file_lock` is what writing server_config.xml takes; `queue_save` asks the logic to save.
    c_client_request_handler(c_network_session& session, c_addon_notifications& addons,
                             vx_fair_mutex& file_lock, std::function<void()> queue_save,
                             c_game_settings& settings = game_settings_get());

    // Every request of the message, in list order. A message whose peer id names no joined peer
    // is dropped whole; a type id outside 1 to 104 skips that request only.
    void handle_client_request(c_network_message_client_to_server_request& message);

    // Request type 2: at most chat_requests_per_tick per sender and tick; a relayed line is cut
    // to what is left of the sender's relay bytes, or dropped when nothing is.
    void handle_chat(c_network_peer& sender, c_client_to_server_request_send_chat_message& request);
    // A refused settings change: the sender, and only the sender, is sent the creative-menu
    // switches in force, once per tick however many it sent.
    void answer_refused_settings(c_network_peer& sender);
    // Request type 33 (admins): a registry record for the vehicle file at the transform, then the
    // add-ons' onVehicleSpawn. A transform the placement rule refuses (not finite, or outside the
    // map) is dropped with one line naming the sender; so is any request to a handler without a
    // spawner (without the line).
    void handle_debug_spawn_vehicle(c_network_peer& sender,
                                    c_client_to_server_request_debug_spawn_vehicle& request);

    // Request type 38: the sender's wish for the object states of a tile goes to the world's
    // queue; the world answers once the tile simulates. Dropped without a world.
    void handle_update_tile_state(c_network_peer& sender,
                                  c_client_to_server_request_update_tile_state& request);
    // Request type 44: the sender waits to spawn; the world answers once, then clears the flag.
    void handle_notify_waiting_to_spawn(c_network_peer& sender);

    // The world's vehicle registry; null until the world is bound.
    void set_vehicle_spawner(c_vehicle_spawner* spawner) { m_vehicles = spawner; }
    // The world's tile grid; null until the world is bound.
    void set_tile_state_queue(c_tile_state_queue* tiles) { m_tiles = tiles; }

    // Request 88: the body's fires are cleared (when the vehicle and body are loaded) and every
    // joined peer hears of it, in every case.
    void handle_extinguish_body_fire(c_network_peer& sender,
                                     c_client_to_server_request_extinguish_vehicle_body_fire& request);
    // The world's vehicle container; null until the world is bound.
    void set_vehicle_fire_control(c_vehicle_fire_control* fires) { m_fires = fires; }

    // Requests 10 and 11: relayed as events 24 and 25 to every joined peer (peer 0 included) with
    // the sender's id, only when the sender's character is alive, the vehicle ready, the body and
    // component there, the component takes the input (a press it accepts; a keypad, channel 0 or
    // 1 and a finite value), and the sender sits in the vehicle or is within reach of the
    // component. Anything else is dropped with a rate-limited line. A relayed press without the
    // release flag goes to the scripts' onButtonPress with the component's own display name.
    void handle_use_vehicle_button(c_network_peer& sender,
                                   c_client_to_server_request_use_vehicle_button& request);
    // 16: a release always passes; a grab needs the sender's live character within reach of a
    // handle of a ready vehicle that is no rail or carriage piece. Then event 17 to every peer.
    void handle_attach_to_handle(c_network_peer& sender,
                                 c_client_to_server_request_attach_to_handle& request);
    // 83: relayed as event 142 to every joined peer only when the sender's character is alive
    // within reach of a manual door of the class the sliding flag names in a ready vehicle, and
    // the request does not open a locked, closed door. Anything else is dropped with a
    // rate-limited line, and the sender alone is told the door's real state.
    void handle_set_manual_door(c_network_peer& sender, c_client_to_server_request_set_manual_door& request);
    // 81: relayed as event 33 to every joined peer only when the sender's character is alive
    // within reach of the weapon (or seated in its vehicle), the weapon takes interaction, the
    // slot is one of the character's eleven and the item the request carries is the one the
    // server holds in that slot (item and count). Anything else is dropped with a rate-limited
    // line: a forged or stale item moves no rounds.
    // 51: a player's exchange with a vehicle locker within its living character's reach (or in the
    // vehicle it sits in), naming one of its own slots as the server holds it; relayed as event 30
    // with the server's copy of the slot.
    void handle_use_vehicle_inventory(c_network_peer& sender,
                                      c_client_to_server_request_use_vehicle_inventory& request);
    void handle_reload_ammo_belt(c_network_peer& sender,
                                 c_client_to_server_request_reload_ammo_belt& request);
    // 82: the same checks for a firebox, hopper or storage bin, and an ore piece's type is 0..11.
    void handle_load_coal(c_network_peer& sender, c_client_to_server_request_load_coal& request);
    void handle_set_vehicle_keypad_input(c_network_peer& sender,
                                         c_client_to_server_request_set_vehicle_button_float_input& request);
    // Request 98: an axis above 7 or a value that is not finite is dropped; the rest is relayed
    // with the other inputs (c_request_relays).
    void handle_set_input_axis(c_network_peer& sender, c_client_to_server_request_set_input_axis& request);
    // The world's vehicle container; null until the world is bound (controls are then dropped).
    void set_vehicle_controls(c_vehicle_control_access* controls) { m_controls = controls; }
    [[nodiscard]] c_vehicle_control_access* vehicle_controls() const { return m_controls; }
    // The logic's request work; null until the states exist (its requests are then dropped).
    void set_request_work(c_request_work* work) { m_work = work; }
    [[nodiscard]] c_request_work* request_work() const { return m_work; }

    [[nodiscard]] const c_save_request_state& save_state() const { return m_save; }
    [[nodiscard]] c_save_request_state& save_state() { return m_save; }
    [[nodiscard]] const c_request_budget& budget() const { return m_budget; }
    // Whether the sender may have one more character or item request of the type in this tick.
    bool take_work_budget(const c_network_peer& sender, std::uint32_t type)
    {
        return m_budget.take_work_request(sender, type);
    }
    [[nodiscard]] c_request_budget& budget() { return m_budget; }
    // What other players' voice and equipment sounds may cost each receiver.
    [[nodiscard]] c_fanout_budget& fanout() { return m_fanout; }
    // Seats given to players whose relayed events the world has not applied yet.
    [[nodiscard]] seat_claims& recent_seats() { return m_recent_seats; }

    // The world's object requests (84, 85, 89 to 93, 96) and vehicle requests (31, 39); null until
    // the world is bound (their requests are then dropped).
    void set_object_requests(c_object_requests* objects) { m_object_requests = objects; }
    [[nodiscard]] c_object_requests* object_requests() const { return m_object_requests; }
    void set_drill_rod_requests(c_drill_rod_requests* drill_rods) { m_drill_rod_requests = drill_rods; }
    [[nodiscard]] c_drill_rod_requests* drill_rod_requests() const { return m_drill_rod_requests; }
    // The creative spawns and petting (34 to 37, 100); null until the world is bound.
    void set_creative_spawn_requests(c_creative_spawn_requests* creative) { m_creative = creative; }
    [[nodiscard]] c_creative_spawn_requests* creative_spawn_requests() const { return m_creative; }
    void set_vehicle_requests(c_vehicle_requests* vehicles) { m_vehicle_requests = vehicles; }
    [[nodiscard]] c_vehicle_requests* vehicle_requests() const { return m_vehicle_requests; }

    // The world the player relays read (object registry, voice relays, characters' live
    // objects); null until the world is bound (17 and 32 then detach and look up nothing).
    void set_world(c_scene* scene) { m_world = scene; }
    [[nodiscard]] c_scene* world() const { return m_world; }
    // The game state's all-asleep flag; until bound, the handler's own.
    void set_all_asleep_flag(bool& flag) { m_all_asleep = &flag; }
    [[nodiscard]] bool& all_asleep() { return *m_all_asleep; }
    [[nodiscard]] c_network_session& session() { return m_session; }
    [[nodiscard]] c_addon_notifications& addons() { return m_addons; }
    [[nodiscard]] const c_game_settings& settings() const { return m_settings; }
    // The settings some requests change themselves (request 24's unlock_all_islands).
    [[nodiscard]] c_game_settings& mutable_settings() { return m_settings; }
    // What writing server_config.xml takes.
    [[nodiscard]] vx_fair_mutex& file_lock() { return m_file_lock; }
    // A request dropped for its content: one rate-limited line naming the sender.
    void drop_request(const c_network_peer& sender, const char* what, const char* reason);
    // The one line of a connection's first refused or corrected item slot update (rate-limited
    // over all connections).
    void report_item_slot(const c_network_peer& sender, const char* reason);

private:
    void relay_chat(const c_network_peer& sender, const vx_string& line);
    // True when the command acted; false sends it to the scripts as a custom command.
    bool run_command(c_network_peer& sender, const std::vector<std::string_view>& tokens);
    bool run_save(const std::vector<std::string_view>& tokens);

    c_network_session& m_session;
    c_addon_notifications& m_addons;
    vx_fair_mutex& m_file_lock;
    std::function<void()> m_queue_save;
    c_game_settings& m_settings;
    c_save_request_state m_save;
    c_request_budget m_budget;
    c_fanout_budget m_fanout;
    seat_claims m_recent_seats;
    c_vehicle_spawner* m_vehicles = nullptr;
    c_tile_state_queue* m_tiles = nullptr;
    c_vehicle_fire_control* m_fires = nullptr;
    c_request_work* m_work = nullptr;
    c_vehicle_control_access* m_controls = nullptr;
    c_object_requests* m_object_requests = nullptr;
    c_drill_rod_requests* m_drill_rod_requests = nullptr;
    c_creative_spawn_requests* m_creative = nullptr;
    c_vehicle_requests* m_vehicle_requests = nullptr;
    // Dropped uses of vehicle controls.
    rate_limited_log m_control_drops;
    c_scene* m_world = nullptr;
    bool m_own_all_asleep = false;
    bool* m_all_asleep = &m_own_all_asleep;
    // Player requests dropped for their content.
    rate_limited_log m_request_drops;
    rate_limited_log m_item_slot_lines;

    // The control at the place when the sender may use it; null (logged) otherwise.
    [[nodiscard]] c_scene_vehicle_component_base*
    find_usable_control(const c_network_peer& sender, std::uint32_t vehicle_id, std::uint32_t body_index,
                        const vx_vec3i& voxel, const char* what);
    // The same for a request that names one of the sender's inventory slots: a slot past the
    // character's slots is refused first.
    [[nodiscard]] c_scene_vehicle_component_base*
    find_slot_control(const c_network_peer& sender, std::uint32_t slot_index, std::uint32_t vehicle_id,
                      std::uint32_t body_index, const vx_vec3i& voxel, const char* what);
    void drop_control(const c_network_peer& sender, const char* what, const char* reason);
    // The slot of the sender's character when it holds the claimed item there (the claim itself for
    // the server's own client, which has no character); null (logged) otherwise.
    [[nodiscard]] const c_inventory_slot* claimed_slot(const c_network_peer& sender, std::uint32_t slot_index,
                                                       const c_inventory_slot& claimed, const char* what);
    // Event 142 with the door's real state to the sender alone (nothing without a manual door).
    void answer_manual_door(c_network_peer& sender,
                            const c_client_to_server_request_set_manual_door& request);
};
