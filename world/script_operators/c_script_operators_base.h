#pragma once
// c_script_operators_base: the operations by which the add-on scripts act on the world, and a
// few other parts of the system reach the scripts. The order of the operations is part of the
// contract. This small library sits below the world container so that the world can report
// without linking the scripting library; the vehicle bodies see only vehicle_damage_reports, which
// it extends. It names the world's types by declaration only.
//
// Conventions: ids are 32-bit unsigned; an operation that finds nothing does nothing and returns
// its not-found value (false, null, -1, "none", nothing pushed, nil, or nil and false for the
// two-result push_ operations). A push_ operation leaves its result on the calling script's
// stack. No operation raises a Lua error or writes to the console. Everything runs on the thread
// that runs the scripts and the world tick.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_event_queue.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "vehicle/bodies/vehicle_damage_reports.h"

#include <array>
#include <cstdint>
#include <string_view>

struct lua_State;
struct vehicle_registry_record;
struct c_inventory_slot;
struct queued_component_action;
class c_application_data;
class c_client_to_server_request;
class c_network_peer;
class c_object_record;
class c_pseudo_data_tile;
class vx_network_api;
class vx_platform;

// The application's outgoing request queue.
using script_request_queue = vx_event_queue<c_client_to_server_request>;

// What the calling script's host holds, handed to the add-on spawning operations.
struct script_operator_context
{
    c_application_data* application = nullptr;
    vx_platform* platform = nullptr;
    const vx_string* script_name = nullptr;
};

// A seat's control inputs as a script sets them.
struct script_seat_controls
{
    std::array<float, 4> axes{};
    std::array<bool, 6> hotkeys{};
    bool trigger = false;
};

class c_script_operators_base : public vehicle_damage_reports
{
public:
    // 1. Increments the world's script_ui_id_counter and returns the new value.
    virtual std::uint32_t next_map_id() = 0;
    // 2. The text's words to every script's onCustomCommand, as from peer -1 with every right.
    virtual void run_custom_command(const vx_string& command) = 0;
    // 3. Every script's onVehicleDamaged; damage 0 passes nothing.
    void notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t damage,
                                std::int32_t body_id) override = 0;
    // 4-9. Object records.
    virtual c_object_record* spawn_object(const vx_mat4d& transform, std::int32_t kind) = 0;
    virtual void despawn_object(std::uint32_t object_id, bool is_instant) = 0;
    virtual c_object_record* spawn_character(const vx_mat4d& transform, std::int32_t outfit) = 0;
    virtual c_object_record* spawn_animal(const vx_mat4d& transform, std::int32_t kind, float size) = 0;
    virtual c_object_record* spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size) = 0;
    virtual c_object_record* spawn_equipment(const vx_mat4d& transform, std::int32_t item_type,
                                             std::int32_t integer_value, float float_value) = 0;
    // 10. The record with the id, or null.
    virtual c_object_record* find_object(std::uint32_t object_id) = 0;
    // 11-13.
    virtual bool set_character_item(std::uint32_t object_id, std::uint32_t slot, std::uint32_t item_type,
                                    bool is_active, vx_network_api* peers, std::int32_t integer_value,
                                    float float_value) = 0;
    virtual c_inventory_slot* get_character_item(std::uint32_t object_id, std::uint32_t slot) = 0;
    // Always false.
    virtual bool set_creature_move_target(std::uint32_t object_id, const vx_vec3d& position) = 0;
    // 14-25. Vehicles.
    virtual vehicle_registry_record* spawn_vehicle_file(vx_platform* platform, const vx_string& path,
                                                        const vx_mat4d& transform, std::int32_t file_store,
                                                        std::int32_t owner_peer_id) = 0;
    virtual vehicle_registry_record* spawn_addon_vehicle(vx_platform* platform, std::uint32_t addon_index,
                                                         std::int32_t component_id, const vx_mat4d& transform,
                                                         std::int32_t owner_peer_id) = 0;
    virtual bool set_vehicle_transform(std::uint32_t vehicle_id, const vx_mat4d& transform,
                                       std::uint16_t peer_id, vx_mat4d& out_transform, bool is_safe) = 0;
    virtual bool is_location_clear(const vx_mat4d& transform, const vx_vec3& size) = 0;
    virtual void reset_vehicle_state(std::uint32_t vehicle_id) = 0;
    virtual void despawn_vehicle(std::uint32_t vehicle_id, bool is_instant) = 0;
    virtual bool get_vehicle_transform(std::uint32_t vehicle_id, vx_mat4d& out_transform,
                                       const vx_vec3i& voxel, bool use_voxel) = 0;
    virtual bool get_vehicle_name(std::uint32_t vehicle_id, vx_string& out_name, bool& out_is_simulating) = 0;
    virtual bool get_vehicle_local(std::uint32_t vehicle_id, bool& out_is_local) = 0;
    // Pushes nothing when not found.
    virtual bool push_vehicle_data(lua_State* state, std::uint32_t vehicle_id) = 0;
    virtual void set_vehicle_transponder(std::uint32_t vehicle_id, bool is_active) = 0;
    virtual void clean_vehicles() = 0;
    // 26-30. Zones.
    virtual void push_zones_with_tags(lua_State* state, const vx_string& tags) = 0;
    virtual void push_all_zones(lua_State* state) = 0;
    // The predicate is on top of the stack.
    virtual void push_zones_matching(lua_State* state) = 0;
    virtual bool is_in_transform_area(const vx_mat4d& position, const vx_mat4d& area,
                                      const vx_vec3& size) = 0;
    virtual bool is_in_zone(const vx_string& display_name, const vx_vec3d& position, bool& out_is_inside) = 0;
    // 31-37. Add-ons.
    virtual void push_addon_count(lua_State* state) = 0;
    virtual bool push_addon_data(lua_State* state, std::uint32_t addon_index) = 0;
    virtual bool push_location_data(lua_State* state, std::uint32_t addon_index,
                                    std::uint32_t location_index) = 0;
    virtual bool push_location_component_data(lua_State* state, std::uint32_t addon_index,
                                              std::uint32_t location_index,
                                              std::uint32_t component_index) = 0;
    virtual bool spawn_addon_component(lua_State* state, const script_operator_context& context,
                                       std::uint32_t addon_index, std::uint32_t location_index,
                                       std::uint32_t component_index, const vx_mat4d& transform,
                                       std::int32_t script_index, std::uint32_t parent_vehicle_id) = 0;
    virtual bool spawn_addon_location(lua_State* state, const script_operator_context& context,
                                      std::uint32_t addon_index, std::uint32_t location_index,
                                      const vx_mat4d& transform, std::int32_t script_index,
                                      vx_mat4d& out_transform) = 0;
    virtual void notify_addon_component_spawned(vx_platform* platform, std::uint32_t spawned_id,
                                                const vx_string& display_name, std::int32_t component_kind,
                                                std::int32_t file_store, std::int32_t addon_index) = 0;
    // 38-48. Explosions, fires and disasters.
    virtual void spawn_explosion(const vx_mat4d& transform, float magnitude) = 0;
    virtual c_object_record* spawn_fire(const vx_mat4d& transform, float size, float magnitude, bool is_lit,
                                        bool is_explosive, std::uint32_t parent_vehicle_id,
                                        float random_factor, float explosion_magnitude) = 0;
    virtual void set_fire_data(std::uint32_t object_id, bool is_lit, bool is_explosive,
                               vx_network_api* peers) = 0;
    virtual bool get_fire_data(std::uint32_t object_id, bool& out_is_lit) = 0;
    virtual bool spawn_tsunami(vx_network_api* peers, const vx_mat4d& transform, float magnitude) = 0;
    virtual bool spawn_whirlpool(vx_network_api* peers, const vx_mat4d& transform, float magnitude) = 0;
    virtual bool spawn_meteor(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                              bool large_impact) = 0;
    virtual bool spawn_meteor_shower(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                                     bool large_impact) = 0;
    virtual bool spawn_tornado(vx_network_api* peers, const vx_mat4d& transform) = 0;
    virtual bool spawn_volcano_eruption(vx_network_api* peers, const vx_mat4d& transform) = 0;
    virtual void push_volcanos(lua_State* state) = 0;
    // 49-53. Money, research, damage.
    virtual void set_currency(std::int32_t amount) = 0;
    virtual std::int32_t get_currency() = 0;
    virtual void set_research_points(std::int32_t amount) = 0;
    virtual std::int32_t get_research_points() = 0;
    virtual void add_vehicle_damage(std::uint32_t vehicle_id, float damage, float radius,
                                    std::int32_t voxel_x, std::int32_t voxel_y, std::int32_t voxel_z) = 0;
    // 54. The loaded add-on's full path, or "none".
    virtual vx_string get_addon_path(const vx_string& folder_name, bool is_rom) = 0;
    // 55. Every script's onPlayerDie; the owning peer may be null.
    virtual void notify_character_killed(c_network_peer* owner) = 0;
    // The same for a player the scripts' view of the session names (the peer records the API reads):
    // every script's onPlayerDie with these values.
    // Whether the add-on (its path) made all the spawns and seat requests it may this tick (the
    // refusal reported as any other): a spawn of its is then refused before its arguments are read
    // in full. False when nothing is counted.
    [[nodiscard]] virtual bool addon_spawns_spent(std::string_view /*addon*/) { return false; }
    virtual void notify_player_killed(std::uint64_t /*steam_id*/, std::string_view /*name*/,
                                      std::uint16_t /*peer_id*/, bool /*is_admin*/, bool /*is_auth*/)
    {
    }
    // 56-58. Characters and tiles.
    virtual bool get_character_vehicle(std::uint32_t object_id, std::uint32_t& out_vehicle_id) = 0;
    virtual c_pseudo_data_tile* get_tile_at(const vx_mat4d& position) = 0;
    // Pushes the start tile's table and returns its spawn position (also written to the out).
    virtual vx_vec3d push_start_tile(vx_vec3d& out_position, lua_State* state) = 0;
    // 59-60. Script HTTP.
    virtual void http_get(std::int32_t port, const vx_string& request) = 0;
    virtual void dispatch_http_reply(const vx_string& callback_name, const vx_string& reply,
                                     std::int32_t port, const vx_string& request) = 0;
    // 61-62. An error text, or "" when a seat request was queued (also written to the out).
    virtual vx_string set_seated_at_voxel(vx_string& out_message, script_request_queue& requests,
                                          std::uint32_t object_id, std::uint32_t vehicle_id,
                                          const vx_vec3i& voxel) = 0;
    virtual vx_string set_seated_by_name(vx_string& out_message, script_request_queue& requests,
                                         std::uint32_t object_id, std::uint32_t vehicle_id,
                                         const vx_string& seat_name) = 0;
    // 63-67. Forest fires and oil.
    virtual void notify_forest_fire_spawned(const vx_vec3d& position, std::int32_t objective_id) = 0;
    virtual void notify_forest_fire_extinguished(const vx_vec3d& position, std::int32_t objective_id) = 0;
    virtual void notify_oil_spill(std::int32_t tile_x, std::int32_t tile_z, float change, float amount,
                                  std::int32_t vehicle_id) = 0;
    virtual void set_oil_spill(lua_State* state, const vx_vec3d& position, float amount) = 0;
    virtual float get_oil_spill(lua_State* state, const vx_vec3d& position) = 0;
    // 68-72. Tiles.
    virtual bool find_ocean_transform(const vx_mat4d& position, float min_distance, float max_distance,
                                      vx_vec3d& out_position) = 0;
    virtual bool find_tile_transform(const vx_mat4d& position, const vx_string& tile_file,
                                     float search_distance, vx_vec3d& out_position) = 0;
    virtual bool get_tile_inventory(const vx_mat4d& position, std::uint32_t& out_first_count,
                                    std::uint32_t& out_second_count, float& out_first_amount,
                                    float& out_second_amount) = 0;
    virtual bool set_tile_inventory(const vx_mat4d& position, std::uint32_t first_count,
                                    std::uint32_t second_count, float first_amount, float second_amount,
                                    vx_network_api* peers) = 0;
    virtual bool push_oil_deposits(lua_State* state) = 0;
    // 73-74. Seat inputs.
    virtual void set_vehicle_seat_at_voxel(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                           const script_seat_controls& controls) = 0;
    virtual void set_vehicle_seat_by_name(std::uint32_t vehicle_id, const vx_string& seat_name,
                                          const script_seat_controls& controls) = 0;
    // 75-92. A component's data table and true, or nil and false; each returns 2.
    virtual int push_vehicle_sign_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                           const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_sign_by_name(lua_State* state, std::uint32_t vehicle_id,
                                          const vx_string& name) = 0;
    virtual int push_vehicle_button_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                             const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_button_by_name(lua_State* state, std::uint32_t vehicle_id,
                                            const vx_string& name) = 0;
    virtual int push_vehicle_dial_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                           const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_dial_by_name(lua_State* state, std::uint32_t vehicle_id,
                                          const vx_string& name) = 0;
    virtual int push_vehicle_tank_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                           const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_tank_by_name(lua_State* state, std::uint32_t vehicle_id,
                                          const vx_string& name) = 0;
    virtual int push_vehicle_battery_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                              const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_battery_by_name(lua_State* state, std::uint32_t vehicle_id,
                                             const vx_string& name) = 0;
    virtual int push_vehicle_hopper_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                             const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_hopper_by_name(lua_State* state, std::uint32_t vehicle_id,
                                            const vx_string& name) = 0;
    virtual int push_vehicle_weapon_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                             const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_weapon_by_name(lua_State* state, std::uint32_t vehicle_id,
                                            const vx_string& name) = 0;
    virtual int push_vehicle_seat_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                           const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_seat_by_name(lua_State* state, std::uint32_t vehicle_id,
                                          const vx_string& name) = 0;
    virtual int push_vehicle_rope_hook_at_voxel(lua_State* state, std::uint32_t vehicle_id,
                                                const vx_vec3i& voxel) = 0;
    virtual int push_vehicle_rope_hook_by_name(lua_State* state, std::uint32_t vehicle_id,
                                               const vx_string& name) = 0;
    // 93-104. Queued component actions applied: events to the peers.
    virtual bool apply_button_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                       bool is_pressed) = 0;
    virtual bool apply_button_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                      bool is_pressed) = 0;
    virtual bool apply_keypad_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                       float value, float second_value) = 0;
    virtual bool apply_keypad_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                      float value, float second_value) = 0;
    virtual bool apply_tank_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                     float amount, std::int32_t fluid_type) = 0;
    virtual bool apply_tank_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                    float amount, std::int32_t fluid_type) = 0;
    virtual bool apply_battery_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id,
                                        const vx_vec3i& voxel, float charge) = 0;
    virtual bool apply_battery_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                       float charge) = 0;
    virtual bool apply_hopper_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                       std::int32_t amount, std::int32_t resource_type) = 0;
    virtual bool apply_hopper_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                      std::int32_t amount, std::int32_t resource_type) = 0;
    virtual bool apply_weapon_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                       std::int32_t ammunition) = 0;
    virtual bool apply_weapon_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                                      std::int32_t ammunition) = 0;
    // 105. Always false.
    virtual bool spawn_vehicle_rope(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                    std::uint32_t second_vehicle_id, const vx_vec3i& second_voxel,
                                    float rope_length, std::int32_t rope_kind) = 0;
    // 106-117. Component actions queued for the next script phase.
    virtual queued_component_action* queue_button_press(std::uint32_t vehicle_id, const vx_vec3i& voxel) = 0;
    virtual void press_button_by_name(std::uint32_t vehicle_id, const vx_string& name) = 0;
    virtual queued_component_action* queue_keypad_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float value, float second_value) = 0;
    virtual void set_keypad_by_name(std::uint32_t vehicle_id, const vx_string& name, float value,
                                    float second_value) = 0;
    virtual queued_component_action* queue_tank_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                      float amount, std::int32_t fluid_type) = 0;
    virtual void set_tank_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                  std::int32_t fluid_type) = 0;
    virtual queued_component_action* queue_battery_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                         float charge) = 0;
    virtual void set_battery_by_name(std::uint32_t vehicle_id, const vx_string& name, float charge) = 0;
    virtual queued_component_action* queue_hopper_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float amount, std::int32_t resource_type) = 0;
    virtual void set_hopper_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                    std::int32_t resource_type) = 0;
    virtual queued_component_action* queue_weapon_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float ammunition) = 0;
    virtual void set_weapon_by_name(std::uint32_t vehicle_id, const vx_string& name, float ammunition) = 0;
    // 118-120.
    virtual void set_object_transform(vx_network_api* peers, std::uint32_t object_id,
                                      const vx_vec3d& position, bool teleport) = 0;
    virtual void eject_vehicle_characters(std::uint32_t vehicle_id) = 0;
    virtual std::uint32_t get_vehicle_fire_count(std::uint32_t vehicle_id) = 0;
    // 121-125. Clock and weather.
    virtual void get_date(std::int32_t& out_day_value, std::int32_t& out_day, std::int32_t& out_month,
                          std::int32_t& out_year) = 0;
    // Returns 1.
    virtual int push_weather(lua_State* state, const vx_vec3d& position) = 0;
    virtual void set_weather(vx_network_api* peers, float fog, float rain, float wind) = 0;
    // Returns 1.
    virtual int push_time(lua_State* state) = 0;
    // 1, or 400 while the clock fast-forwards.
    virtual std::int32_t get_clock_rate() = 0;
    // 126-130. Tooltips and add-on lookups; the names and paths taken by value are consumed.
    virtual void set_vehicle_tooltip(std::uint32_t vehicle_id, const vx_string& text) = 0;
    virtual std::int32_t find_addon_by_name(vx_string name) = 0;
    // Pushes nothing when no add-on's resolved path matches.
    virtual void push_addon_index_by_path(lua_State* state, vx_string path, std::int32_t path_store) = 0;
    virtual std::int32_t find_location_by_name(std::uint32_t addon_index, vx_string location_name) = 0;
    virtual bool spawn_named_addon_location(lua_State* state, c_application_data* application,
                                            vx_platform* platform, vx_string path, std::int32_t path_store,
                                            vx_string location_name, const vx_mat4d& transform) = 0;
    // 131-135.
    virtual bool is_tile_purchased(const vx_mat4d& position) = 0;
    virtual float get_ocean_floor(const vx_mat4d& position) = 0;
    virtual bool vehicle_exists(std::uint32_t vehicle_id) = 0;
    virtual bool object_exists(std::uint32_t object_id) = 0;
    virtual std::int32_t find_ocean_path(const vx_vec3d& start, const vx_vec3d& goal,
                                         vx_ring_array<vx_vec3d>& out_path,
                                         const vx_ring_array<vx_string>& required_tags,
                                         const vx_ring_array<vx_string>& excluded_tags) = 0;

    // The tutorial flag; read and written by the API's tutorial functions only.
    std::uint8_t is_tutorial = 0;
    // The add-on whose script calls a vehicle spawn or move (its path) and the API function it
    // called, named when the placement is refused; empty outside such a call.
    std::string_view calling_addon;
    std::string_view calling_function;

    // The world's last save asked for by a script (server.save), and the last console line about a
    // refused one; read and written by server.save only.
    std::uint64_t script_save_ms = 0;
    bool script_saved = false;
    std::uint64_t script_save_refusal_line_ms = 0;
    bool script_save_refusal_written = false;

    // setGameSetting's requests to the server's own queue (24 and 70), owed until the end of the
    // script phase, when one of each goes with the settings as they are then; the queue is the
    // one the last call named. Read and written by the API's settings functions only.
    script_request_queue* settings_requests = nullptr;
    bool settings_sync_owed = false;
    bool islands_purchase_owed = false;

    // Beside the table: the id of a record a vehicle spawn returned, for callers that know the
    // record's type by declaration only.
    virtual std::uint32_t vehicle_record_id(const vehicle_registry_record& record) = 0;

protected:
    c_script_operators_base() = default;
    c_script_operators_base(const c_script_operators_base&) = default;
    c_script_operators_base& operator=(const c_script_operators_base&) = default;
    // Nothing deletes through the interface.
    ~c_script_operators_base();
};
