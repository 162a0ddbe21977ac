/*
 * Answers script operations without acting on any world: commands are discarded, and queries
 * report nothing found through null, false, zero or -1. No method here reads or writes a data
 * member, so no call affects a later one and the order of calls does not matter. Methods that name
 * their lua_State leave a result on its stack, while those with the parameter commented out leave
 * the stack as it was. Named out parameters are overwritten even when the method returns false.
 * The one fully populated answer is the start tile, which push_start_tile gets from a free helper
 * function.
 */
#include "world/script_operators/c_script_operators_silent.h"

#include <lua.hpp>

// Hands out the same value on each call, so two successive calls both give 0. The results cannot
// serve as distinct keys here.
std::uint32_t c_script_operators_silent::next_map_id()
{
    return 0;
}

void c_script_operators_silent::run_custom_command(const vx_string& /*command*/) {}

void c_script_operators_silent::notify_vehicle_damaged(std::uint32_t /*vehicle_id*/,
                                                       const vx_vec3i& /*voxel*/, std::int32_t /*damage*/,
                                                       std::int32_t /*body_id*/)
{
}

// A null record is the whole report of the outcome, since there is no separate status. Callers
// have to test the pointer before touching the record. The character, animal, creature and
// equipment variants answer the same way.
c_object_record* c_script_operators_silent::spawn_object(const vx_mat4d& /*transform*/, std::int32_t /*kind*/)
{
    return nullptr;
}

void c_script_operators_silent::despawn_object(std::uint32_t /*object_id*/, bool /*is_instant*/) {}

c_object_record* c_script_operators_silent::spawn_character(const vx_mat4d& /*transform*/,
                                                            std::int32_t /*outfit*/)
{
    return nullptr;
}

c_object_record* c_script_operators_silent::spawn_animal(const vx_mat4d& /*transform*/, std::int32_t /*kind*/,
                                                         float /*size*/)
{
    return nullptr;
}

c_object_record* c_script_operators_silent::spawn_creature(const vx_mat4d& /*transform*/,
                                                           std::int32_t /*kind*/, float /*size*/)
{
    return nullptr;
}

c_object_record* c_script_operators_silent::spawn_equipment(const vx_mat4d& /*transform*/,
                                                            std::int32_t /*item_type*/,
                                                            std::int32_t /*integer_value*/,
                                                            float /*float_value*/)
{
    return nullptr;
}

// Agrees with object_exists, which answers false for every id. If one of the two is changed to
// recognise an id, the other has to follow, or scripts would see an object that exists but cannot
// be found.
c_object_record* c_script_operators_silent::find_object(std::uint32_t /*object_id*/)
{
    return nullptr;
}

// The item arguments are dropped and nothing is stored, so a later get_character_item for the same
// object and slot still returns null.
bool c_script_operators_silent::set_character_item(std::uint32_t /*object_id*/, std::uint32_t /*slot*/,
                                                   std::uint32_t /*item_type*/, bool /*is_active*/,
                                                   vx_network_api* /*peers*/, std::int32_t /*integer_value*/,
                                                   float /*float_value*/)
{
    return false;
}

c_inventory_slot* c_script_operators_silent::get_character_item(std::uint32_t /*object_id*/,
                                                                std::uint32_t /*slot*/)
{
    return nullptr;
}

bool c_script_operators_silent::set_creature_move_target(std::uint32_t /*object_id*/,
                                                         const vx_vec3d& /*position*/)
{
    return false;
}

// Neither the platform nor the path is used, so no file is opened and a bad path gives the same
// null as a good one. spawn_addon_vehicle likewise ignores its addon index and component id
// without any range check.
vehicle_registry_record* c_script_operators_silent::spawn_vehicle_file(vx_platform* /*platform*/,
                                                                       const vx_string& /*path*/,
                                                                       const vx_mat4d& /*transform*/,
                                                                       std::int32_t /*file_store*/,
                                                                       std::int32_t /*owner_peer_id*/)
{
    return nullptr;
}

vehicle_registry_record* c_script_operators_silent::spawn_addon_vehicle(vx_platform* /*platform*/,
                                                                        std::uint32_t /*addon_index*/,
                                                                        std::int32_t /*component_id*/,
                                                                        const vx_mat4d& /*transform*/,
                                                                        std::int32_t /*owner_peer_id*/)
{
    return nullptr;
}

// The requested transform is not echoed back. The caller gets a default-constructed matrix plus
// false, so out_transform must not be taken as the place where the vehicle ended up.
bool c_script_operators_silent::set_vehicle_transform(std::uint32_t /*vehicle_id*/,
                                                      const vx_mat4d& /*transform*/,
                                                      std::uint16_t /*peer_id*/, vx_mat4d& out_transform,
                                                      bool /*is_safe*/)
{
    // Assigned before returning so that a caller who reads the matrix despite the false result
    // sees a defined value and not leftovers from an earlier call.
    out_transform = vx_mat4d();
    return false;
}

// False here means not clear, so every location counts as occupied. A caller that keeps trying
// positions until one is clear needs its own limit on attempts, because no position will pass.
bool c_script_operators_silent::is_location_clear(const vx_mat4d& /*transform*/, const vx_vec3& /*size*/)
{
    return false;
}

void c_script_operators_silent::reset_vehicle_state(std::uint32_t /*vehicle_id*/) {}

void c_script_operators_silent::despawn_vehicle(std::uint32_t /*vehicle_id*/, bool /*is_instant*/) {}

// Ignores the voxel and the use_voxel switch, so both forms of the query give the same default
// matrix and false. Use the return value to tell this from a real position.
bool c_script_operators_silent::get_vehicle_transform(std::uint32_t /*vehicle_id*/, vx_mat4d& out_transform,
                                                      const vx_vec3i& /*voxel*/, bool /*use_voxel*/)
{
    out_transform = vx_mat4d();
    return false;
}

// Clears both outputs, so a name or simulating flag kept in reused variables does not survive the
// call and get attributed to the wrong vehicle.
bool c_script_operators_silent::get_vehicle_name(std::uint32_t /*vehicle_id*/, vx_string& out_name,
                                                 bool& out_is_simulating)
{
    out_name = vx_string();
    out_is_simulating = false;
    return false;
}

bool c_script_operators_silent::get_vehicle_local(std::uint32_t /*vehicle_id*/, bool& out_is_local)
{
    out_is_local = false;
    return false;
}

// Returns false with the Lua stack unchanged, whereas push_addon_data also returns false but has
// pushed a nil. A caller cannot treat a false result from the two alike: popping a value here
// would remove one that belongs to someone else.
bool c_script_operators_silent::push_vehicle_data(lua_State* /*state*/, std::uint32_t /*vehicle_id*/)
{
    return false;
}

void c_script_operators_silent::set_vehicle_transponder(std::uint32_t /*vehicle_id*/, bool /*is_active*/) {}

void c_script_operators_silent::clean_vehicles() {}

// Pushes exactly one value, an empty table and not nil, so a script can iterate over the result or
// take its length without a nil check. push_all_zones and push_zones_matching keep the same
// contract.
void c_script_operators_silent::push_zones_with_tags(lua_State* state, const vx_string& /*tags*/)
{
    lua_newtable(state);
}

void c_script_operators_silent::push_all_zones(lua_State* state)
{
    lua_newtable(state);
}

// Takes no filter argument besides the state and does not read any criteria from the Lua stack.
// Whatever was on the stack stays there, beneath the new table.
void c_script_operators_silent::push_zones_matching(lua_State* state)
{
    lua_newtable(state);
}

bool c_script_operators_silent::is_in_transform_area(const vx_mat4d& /*position*/, const vx_mat4d& /*area*/,
                                                     const vx_vec3& /*size*/)
{
    return false;
}

// There are two separate answers: the return value and out_is_inside. Both are false here, and the
// out value is set so that the caller never reads an uninitialised bool.
bool c_script_operators_silent::is_in_zone(const vx_string& /*display_name*/, const vx_vec3d& /*position*/,
                                           bool& out_is_inside)
{
    out_is_inside = false;
    return false;
}

// Pushes the integer 0 and not nil, so a script can use it directly in arithmetic or as a loop
// bound. A loop from 0 to count - 1 becomes 0 to -1 and its body never runs.
void c_script_operators_silent::push_addon_count(lua_State* state)
{
    lua_pushinteger(state, 0);
}

// Pushes one nil even though it returns false, so the stack grows by one on this path and the
// caller has a value to return or pop. The index is not compared with the count from
// push_addon_count. push_location_data and push_location_component_data follow the same pattern.
bool c_script_operators_silent::push_addon_data(lua_State* state, std::uint32_t /*addon_index*/)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators_silent::push_location_data(lua_State* state, std::uint32_t /*addon_index*/,
                                                   std::uint32_t /*location_index*/)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators_silent::push_location_component_data(lua_State* state, std::uint32_t /*addon_index*/,
                                                             std::uint32_t /*location_index*/,
                                                             std::uint32_t /*component_index*/)
{
    lua_pushnil(state);
    return false;
}

// Pushes nothing and returns false, so any result the script should receive for a failed spawn has
// to be pushed by the caller.
bool c_script_operators_silent::spawn_addon_component(
    lua_State* /*state*/, const script_operator_context& /*context*/, std::uint32_t /*addon_index*/,
    std::uint32_t /*location_index*/, std::uint32_t /*component_index*/, const vx_mat4d& /*transform*/,
    std::int32_t /*script_index*/, std::uint32_t /*parent_vehicle_id*/)
{
    return false;
}

// Like spawn_addon_component it leaves the Lua stack alone, but it also has a C++ output to fill:
// out_transform is reset to a default matrix and does not carry the requested transform.
bool c_script_operators_silent::spawn_addon_location(lua_State* /*state*/,
                                                     const script_operator_context& /*context*/,
                                                     std::uint32_t /*addon_index*/,
                                                     std::uint32_t /*location_index*/,
                                                     const vx_mat4d& /*transform*/,
                                                     std::int32_t /*script_index*/, vx_mat4d& out_transform)
{
    out_transform = vx_mat4d();
    return false;
}

void c_script_operators_silent::notify_addon_component_spawned(
    vx_platform* /*platform*/, std::uint32_t /*spawned_id*/, const vx_string& /*display_name*/,
    std::int32_t /*component_kind*/, std::int32_t /*file_store*/, std::int32_t /*addon_index*/)
{
}

void c_script_operators_silent::spawn_explosion(const vx_mat4d& /*transform*/, float /*magnitude*/) {}

c_object_record* c_script_operators_silent::spawn_fire(const vx_mat4d& /*transform*/, float /*size*/,
                                                       float /*magnitude*/, bool /*is_lit*/,
                                                       bool /*is_explosive*/,
                                                       std::uint32_t /*parent_vehicle_id*/,
                                                       float /*random_factor*/, float /*explosion_magnitude*/)
{
    return nullptr;
}

void c_script_operators_silent::set_fire_data(std::uint32_t /*object_id*/, bool /*is_lit*/,
                                              bool /*is_explosive*/, vx_network_api* /*peers*/)
{
}

// A false out_is_lit would also describe a fire that is not burning, so only the return value
// shows that no fire data was obtained.
bool c_script_operators_silent::get_fire_data(std::uint32_t /*object_id*/, bool& out_is_lit)
{
    out_is_lit = false;
    return false;
}

// Reports failure through the bool without using the peers pointer, so nothing is sent over the
// network. The other disaster spawners below behave the same way.
bool c_script_operators_silent::spawn_tsunami(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                              float /*magnitude*/)
{
    return false;
}

bool c_script_operators_silent::spawn_whirlpool(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                                float /*magnitude*/)
{
    return false;
}

bool c_script_operators_silent::spawn_meteor(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                             float /*magnitude*/, bool /*large_impact*/)
{
    return false;
}

bool c_script_operators_silent::spawn_meteor_shower(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                                    float /*magnitude*/, bool /*large_impact*/)
{
    return false;
}

bool c_script_operators_silent::spawn_tornado(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/)
{
    return false;
}

bool c_script_operators_silent::spawn_volcano_eruption(vx_network_api* /*peers*/,
                                                       const vx_mat4d& /*transform*/)
{
    return false;
}

// Yields an empty table, in contrast to push_oil_deposits, which yields nil. Scripts can loop over
// this result directly but have to check the other one first.
void c_script_operators_silent::push_volcanos(lua_State* state)
{
    lua_newtable(state);
}

// The amount is not remembered: after set_currency(500), get_currency still returns 0. Research
// points work the same way, so neither pair can be used to carry a value between calls.
void c_script_operators_silent::set_currency(std::int32_t /*amount*/) {}

std::int32_t c_script_operators_silent::get_currency()
{
    return 0;
}

void c_script_operators_silent::set_research_points(std::int32_t /*amount*/) {}

std::int32_t c_script_operators_silent::get_research_points()
{
    return 0;
}

void c_script_operators_silent::add_vehicle_damage(std::uint32_t /*vehicle_id*/, float /*damage*/,
                                                   float /*radius*/, std::int32_t /*voxel_x*/,
                                                   std::int32_t /*voxel_y*/, std::int32_t /*voxel_z*/)
{
}

// Returns the text "none" and not an empty string, so a test for emptiness does not detect the
// missing folder. Callers have to compare with this exact word before using the result as a path.
vx_string c_script_operators_silent::get_addon_path(const vx_string& /*folder_name*/, bool /*is_rom*/)
{
    return vx_string("none");
}

void c_script_operators_silent::notify_character_killed(c_network_peer* /*owner*/) {}

// Writes 0 and returns false. Check the return value before using the id, since 0 is also what
// next_map_id and vehicle_record_id give here.
bool c_script_operators_silent::get_character_vehicle(std::uint32_t /*object_id*/,
                                                      std::uint32_t& out_vehicle_id)
{
    out_vehicle_id = 0;
    return false;
}

c_pseudo_data_tile* c_script_operators_silent::get_tile_at(const vx_mat4d& /*position*/)
{
    return nullptr;
}

// Builds the start tile answer twice from one source: as a C++ position, and as a Lua table with
// the fields name, x, y and z. The stack ends exactly one value higher, with the table on top. It
// is a free function that needs no class instance.
vx_vec3d push_fallback_start_tile(vx_vec3d& out_position, lua_State* state)
{
    // Set first because the pushes below read the coordinates back from out_position. That keeps
    // the table and the C++ result identical if the numbers are ever changed.
    out_position = vx_vec3d(0.0, 8.0, 0.0);
    // The arguments are size hints: no array entries and four named fields, matching the four
    // lua_setfield calls below. Adding a field still works with an old hint, but costs a rehash.
    lua_createtable(state, 0, 4);
    lua_pushliteral(state, "data/tiles/island12.xml");
    // With the value on top at -1, the table sits at -2. lua_setfield pops the value, so the table
    // is back on top before the next push and -2 is right for all four fields.
    lua_setfield(state, -2, "name");
    lua_pushnumber(state, out_position.x);
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, out_position.y);
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, out_position.z);
    lua_setfield(state, -2, "z");
    // Returns a copy of what was already written to out_position, so a caller may use either one.
    return out_position;
}

// Always succeeds, unlike most queries here: there is no bool to check, and the caller gets both a
// position and a table.
vx_vec3d c_script_operators_silent::push_start_tile(vx_vec3d& out_position, lua_State* state)
{
    return push_fallback_start_tile(out_position, state);
}

// The request is dropped and dispatch_http_reply is not called, so a script that waits for a reply
// to this request gets none, not even an error reply.
void c_script_operators_silent::http_get(std::int32_t /*port*/, const vx_string& /*request*/) {}

void c_script_operators_silent::dispatch_http_reply(const vx_string& /*callback_name*/,
                                                    const vx_string& /*reply*/, std::int32_t /*port*/,
                                                    const vx_string& /*request*/)
{
}

// Delivers the same failure text through out_message and through the return value. It is
// non-empty, so the text itself signals failure. The request queue is left untouched, which means
// no seating is pending afterwards.
vx_string c_script_operators_silent::set_seated(vx_string& out_message, script_request_queue& /*requests*/,
                                                std::uint32_t /*object_id*/,
                                                const script_component_address& /*seat*/)
{
    out_message = vx_string("object or vehicle is null");
    return out_message;
}

void c_script_operators_silent::set_vehicle_seat(const script_component_address& /*address*/,
                                                 const script_seat_controls& /*controls*/)
{
}

// Pushes two values, nil for the data and then false for success, leaving false on top at -1 and
// nil at -2. The other vehicle component readers, from push_vehicle_button to
// push_vehicle_rope_hook, use the same pair in the same order, so a shared caller can handle them
// alike.
int c_script_operators_silent::push_vehicle_sign(lua_State* state,
                                                 const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    // The count of values pushed, which is the form a Lua C function returns. It has to match the
    // pushes above: returning 1 would hand Lua only the top value, the false, and lose the nil in
    // front of it.
    return 2;
}

int c_script_operators_silent::push_vehicle_button(lua_State* state,
                                                   const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_dial(lua_State* state,
                                                 const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_tank(lua_State* state,
                                                 const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_battery(lua_State* state,
                                                    const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_hopper(lua_State* state,
                                                   const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_weapon(lua_State* state,
                                                   const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_seat(lua_State* state,
                                                 const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators_silent::push_vehicle_rope_hook(lua_State* state,
                                                      const script_component_address& /*address*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

// False tells the caller that no component took the change. The address is not examined, so a
// malformed address and a well-formed one give the same result. The remaining apply methods share
// this.
bool c_script_operators_silent::apply_button(vx_network_api* /*peers*/,
                                             const script_component_address& /*address*/, bool /*is_pressed*/)
{
    return false;
}

bool c_script_operators_silent::apply_keypad(vx_network_api* /*peers*/,
                                             const script_component_address& /*address*/, float /*value*/,
                                             float /*second_value*/)
{
    return false;
}

bool c_script_operators_silent::apply_tank(vx_network_api* /*peers*/,
                                           const script_component_address& /*address*/, float /*amount*/,
                                           std::int32_t /*fluid_type*/)
{
    return false;
}

bool c_script_operators_silent::apply_battery(vx_network_api* /*peers*/,
                                              const script_component_address& /*address*/, float /*charge*/)
{
    return false;
}

bool c_script_operators_silent::apply_hopper(vx_network_api* /*peers*/,
                                             const script_component_address& /*address*/,
                                             std::int32_t /*amount*/, std::int32_t /*resource_type*/)
{
    return false;
}

bool c_script_operators_silent::apply_weapon(vx_network_api* /*peers*/,
                                             const script_component_address& /*address*/,
                                             std::int32_t /*ammunition*/)
{
    return false;
}

void c_script_operators_silent::notify_forest_fire_spawned(const vx_vec3d& /*position*/,
                                                           std::int32_t /*objective_id*/)
{
}

void c_script_operators_silent::notify_forest_fire_extinguished(const vx_vec3d& /*position*/,
                                                                std::int32_t /*objective_id*/)
{
}

void c_script_operators_silent::notify_oil_spill(std::int32_t /*tile_x*/, std::int32_t /*tile_z*/,
                                                 float /*change*/, float /*amount*/,
                                                 std::int32_t /*vehicle_id*/)
{
}

void c_script_operators_silent::set_oil_spill(lua_State* /*state*/, const vx_vec3d& /*position*/,
                                              float /*amount*/)
{
}

// Unlike the other reads with a status, this has no way to report failure: 0.0 stands both for no
// spill and for no information. An amount passed to set_oil_spill does not show up here.
float c_script_operators_silent::get_oil_spill(lua_State* /*state*/, const vx_vec3d& /*position*/)
{
    return 0.0f;
}

// The distance limits are not checked, so a minimum above the maximum gives the same false.
// out_position is reset to a default vector, which is not a location satisfying the limits.
bool c_script_operators_silent::find_ocean_transform(const vx_mat4d& /*position*/, float /*min_distance*/,
                                                     float /*max_distance*/, vx_vec3d& out_position)
{
    out_position = vx_vec3d();
    return false;
}

bool c_script_operators_silent::find_tile_transform(const vx_mat4d& /*position*/,
                                                    const vx_string& /*tile_file*/, float /*search_distance*/,
                                                    vx_vec3d& out_position)
{
    out_position = vx_vec3d();
    return false;
}

// Zeroes all four outputs before returning false, so totals computed from them come to 0 and do
// not include values from a tile queried earlier.
bool c_script_operators_silent::get_tile_inventory(const vx_mat4d& /*position*/,
                                                   std::uint32_t& out_first_count,
                                                   std::uint32_t& out_second_count, float& out_first_amount,
                                                   float& out_second_amount)
{
    out_first_count = 0;
    out_second_count = 0;
    out_first_amount = 0.0f;
    out_second_amount = 0.0f;
    return false;
}

bool c_script_operators_silent::set_tile_inventory(const vx_mat4d& /*position*/,
                                                   std::uint32_t /*first_count*/,
                                                   std::uint32_t /*second_count*/, float /*first_amount*/,
                                                   float /*second_amount*/, vx_network_api* /*peers*/)
{
    return false;
}

// Pushes nil and returns false, so one stack slot is used even on failure. The caller must not
// push a second nil for the same result.
bool c_script_operators_silent::push_oil_deposits(lua_State* state)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators_silent::spawn_vehicle_rope(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                                   const vx_vec3i& /*voxel*/,
                                                   std::uint32_t /*second_vehicle_id*/,
                                                   const vx_vec3i& /*second_voxel*/, float /*rope_length*/,
                                                   std::int32_t /*rope_kind*/)
{
    return false;
}

// Null means that no action was queued, so there is no record for the caller to fill in or wait
// on. The keypad, tank, battery, hopper and weapon versions follow the same rule.
queued_component_action* c_script_operators_silent::queue_button_press(std::uint32_t /*vehicle_id*/,
                                                                       const vx_vec3i& /*voxel*/)
{
    return nullptr;
}

// The by-name setters return void, so a caller cannot learn that the press had no effect. The
// voxel-based queue methods at least show it with a null pointer.
void c_script_operators_silent::press_button_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/)
{
}

queued_component_action* c_script_operators_silent::queue_keypad_value(std::uint32_t /*vehicle_id*/,
                                                                       const vx_vec3i& /*voxel*/,
                                                                       float /*value*/,
                                                                       float /*second_value*/)
{
    return nullptr;
}

void c_script_operators_silent::set_keypad_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                                   float /*value*/, float /*second_value*/)
{
}

queued_component_action* c_script_operators_silent::queue_tank_value(std::uint32_t /*vehicle_id*/,
                                                                     const vx_vec3i& /*voxel*/,
                                                                     float /*amount*/,
                                                                     std::int32_t /*fluid_type*/)
{
    return nullptr;
}

void c_script_operators_silent::set_tank_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                                 float /*amount*/, std::int32_t /*fluid_type*/)
{
}

queued_component_action* c_script_operators_silent::queue_battery_value(std::uint32_t /*vehicle_id*/,
                                                                        const vx_vec3i& /*voxel*/,
                                                                        float /*charge*/)
{
    return nullptr;
}

void c_script_operators_silent::set_battery_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                                    float /*charge*/)
{
}

queued_component_action* c_script_operators_silent::queue_hopper_value(std::uint32_t /*vehicle_id*/,
                                                                       const vx_vec3i& /*voxel*/,
                                                                       float /*amount*/,
                                                                       std::int32_t /*resource_type*/)
{
    return nullptr;
}

void c_script_operators_silent::set_hopper_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                                   float /*amount*/, std::int32_t /*resource_type*/)
{
}

queued_component_action* c_script_operators_silent::queue_weapon_value(std::uint32_t /*vehicle_id*/,
                                                                       const vx_vec3i& /*voxel*/,
                                                                       float /*ammunition*/)
{
    return nullptr;
}

void c_script_operators_silent::set_weapon_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                                   float /*ammunition*/)
{
}

void c_script_operators_silent::set_object_transform(vx_network_api* /*peers*/, std::uint32_t /*object_id*/,
                                                     const vx_vec3d& /*position*/, bool /*teleport*/)
{
}

void c_script_operators_silent::eject_vehicle_characters(std::uint32_t /*vehicle_id*/) {}

std::uint32_t c_script_operators_silent::get_vehicle_fire_count(std::uint32_t /*vehicle_id*/)
{
    return 0;
}

// Fills all four outputs with 0, and there is no status to check. Month 0 and day 0 are not
// calendar values: code that indexes a table with month - 1 would compute -1, so it has to test
// for zero first.
void c_script_operators_silent::get_date(std::int32_t& out_day_value, std::int32_t& out_day,
                                         std::int32_t& out_month, std::int32_t& out_year)
{
    out_day_value = 0;
    out_day = 0;
    out_month = 0;
    out_year = 0;
}

// Pushes one nil and returns 1 as the number of results, unlike the vehicle component readers,
// which return 2 with a trailing false. push_time has the same single-value form.
int c_script_operators_silent::push_weather(lua_State* state, const vx_vec3d& /*position*/)
{
    lua_pushnil(state);
    return 1;
}

void c_script_operators_silent::set_weather(vx_network_api* /*peers*/, float /*fog*/, float /*rain*/,
                                            float /*wind*/)
{
}

int c_script_operators_silent::push_time(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

// Zero is a value that callers must guard against before dividing, since integer division by zero
// is undefined in C++.
std::int32_t c_script_operators_silent::get_clock_rate()
{
    return 0;
}

void c_script_operators_silent::set_vehicle_tooltip(std::uint32_t /*vehicle_id*/, const vx_string& /*text*/)
{
}

// Uses -1 for not found because 0 could be read as the first index. The result is signed while the
// addon_index parameters are unsigned 32-bit, so passing it on unchecked turns -1 into 4294967295.
// find_location_by_name uses the same marker.
std::int32_t c_script_operators_silent::find_addon_by_name(vx_string /*name*/)
{
    return -1;
}

void c_script_operators_silent::push_addon_index_by_path(lua_State* /*state*/, vx_string /*path*/,
                                                         std::int32_t /*path_store*/)
{
}

std::int32_t c_script_operators_silent::find_location_by_name(std::uint32_t /*addon_index*/,
                                                              vx_string /*location_name*/)
{
    return -1;
}

bool c_script_operators_silent::spawn_named_addon_location(
    lua_State* /*state*/, c_application_data* /*application*/, vx_platform* /*platform*/, vx_string /*path*/,
    std::int32_t /*path_store*/, vx_string /*location_name*/, const vx_mat4d& /*transform*/)
{
    return false;
}

bool c_script_operators_silent::is_tile_purchased(const vx_mat4d& /*position*/)
{
    return false;
}

// Carries no failure signal, so 0.0 cannot be told apart from a floor that really lies at height
// zero.
float c_script_operators_silent::get_ocean_floor(const vx_mat4d& /*position*/)
{
    return 0.0f;
}

// False for every id, including 0, which matches the null records returned by the vehicle
// spawners.
bool c_script_operators_silent::vehicle_exists(std::uint32_t /*vehicle_id*/)
{
    return false;
}

bool c_script_operators_silent::object_exists(std::uint32_t /*object_id*/)
{
    return false;
}

// Returns -1 and leaves out_path as the caller passed it, unlike the find methods above that reset
// their output. Points from an earlier search remain in a reused array, so check the result before
// walking the path.
std::int32_t c_script_operators_silent::find_ocean_path(const vx_vec3d& /*start*/, const vx_vec3d& /*goal*/,
                                                        vx_ring_array<vx_vec3d>& /*out_path*/,
                                                        const vx_ring_array<vx_string>& /*required_tags*/,
                                                        const vx_ring_array<vx_string>& /*excluded_tags*/)
{
    return -1;
}

// Does not read the record, so different records all map to 0 and the result cannot be used to
// tell vehicles apart.
std::uint32_t c_script_operators_silent::vehicle_record_id(const vehicle_registry_record& /*record*/)
{
    return 0;
}
