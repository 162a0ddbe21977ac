/*
 * Builds, once, a table that gives each client request type the right it needs, the function that
 * serves it and, for some types, the function that answers a refusal. Adapter functions and
 * templates bring services with different signatures to the one signature a row can hold, casting
 * the general request to the class that belongs to the row. The table is filled in steps: type
 * numbers, rights, then handlers and refusals, where a later assignment to a row replaces an
 * earlier one. A separate function decides from the sender's flags and the game settings whether a
 * right is held.
 */
#include "server/requests/client_request_table.h"

#include "server/requests/c_client_request_handler.h"
#include "server/requests/c_creative_spawn_requests.h"
#include "server/requests/c_drill_rod_requests.h"
#include "server/requests/c_environment_requests.h"
#include "server/requests/c_inventory_requests.h"
#include "server/requests/c_moderation_requests.h"
#include "server/requests/c_object_requests.h"
#include "server/requests/c_presence_requests.h"
#include "server/requests/c_request_relays.h"
#include "server/requests/c_request_work.h"
#include "server/requests/c_vehicle_requests.h"
#include "server/requests/c_voice_relay.h"
#include "server/requests/island_purchase.h"
#include "server/session/c_network_peer.h"
#include "settings/c_game_settings.h"

#include <initializer_list>
#include <string>

namespace
{

using table_type = std::array<c_client_request_row, client_to_server_request_type_count>;

// Like the other adapters, it uses a static_cast, which checks nothing at run time. It is correct
// only while the row it is stored in belongs to the request type whose class is named here; moving
// an adapter to another row means changing the cast too.
void handle_chat(c_client_request_handler& handler, c_network_peer& sender,
                 c_client_to_server_request& request)
{
    handler.handle_chat(sender, static_cast<c_client_to_server_request_send_chat_message&>(request));
}

void handle_debug_spawn_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                                c_client_to_server_request& request)
{
    handler.handle_debug_spawn_vehicle(sender,
                                       static_cast<c_client_to_server_request_debug_spawn_vehicle&>(request));
}

void handle_update_tile_state(c_client_request_handler& handler, c_network_peer& sender,
                              c_client_to_server_request& request)
{
    handler.handle_update_tile_state(sender,
                                     static_cast<c_client_to_server_request_update_tile_state&>(request));
}

// Only the fact that the request came matters here, so its object is left unnamed and no values
// are read from it.
void handle_notify_waiting_to_spawn(c_client_request_handler& handler, c_network_peer& sender,
                                    c_client_to_server_request&)
{
    handler.handle_notify_waiting_to_spawn(sender);
}

void handle_extinguish_body_fire(c_client_request_handler& handler, c_network_peer& sender,
                                 c_client_to_server_request& request)
{
    handler.handle_extinguish_body_fire(
        sender, static_cast<c_client_to_server_request_extinguish_vehicle_body_fire&>(request));
}

void handle_use_vehicle_button(c_client_request_handler& handler, c_network_peer& sender,
                               c_client_to_server_request& request)
{
    handler.handle_use_vehicle_button(sender,
                                      static_cast<c_client_to_server_request_use_vehicle_button&>(request));
}

void handle_attach_to_handle(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    handler.handle_attach_to_handle(sender,
                                    static_cast<c_client_to_server_request_attach_to_handle&>(request));
}

void handle_set_manual_door(c_client_request_handler& handler, c_network_peer& sender,
                            c_client_to_server_request& request)
{
    handler.handle_set_manual_door(sender, static_cast<c_client_to_server_request_set_manual_door&>(request));
}

void handle_use_vehicle_inventory(c_client_request_handler& handler, c_network_peer& sender,
                                  c_client_to_server_request& request)
{
    handler.handle_use_vehicle_inventory(
        sender, static_cast<c_client_to_server_request_use_vehicle_inventory&>(request));
}

void handle_reload_ammo_belt(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    handler.handle_reload_ammo_belt(sender,
                                    static_cast<c_client_to_server_request_reload_ammo_belt&>(request));
}

void handle_load_coal(c_client_request_handler& handler, c_network_peer& sender,
                      c_client_to_server_request& request)
{
    handler.handle_load_coal(sender, static_cast<c_client_to_server_request_load_coal&>(request));
}

void handle_set_vehicle_keypad_input(c_client_request_handler& handler, c_network_peer& sender,
                                     c_client_to_server_request& request)
{
    // The request class speaks of a button's float input, while the handler treats it as keypad
    // input. Both belong to type 11.
    handler.handle_set_vehicle_keypad_input(
        sender, static_cast<c_client_to_server_request_set_vehicle_button_float_input&>(request));
}

void handle_set_input_axis(c_client_request_handler& handler, c_network_peer& sender,
                           c_client_to_server_request& request)
{
    handler.handle_set_input_axis(sender, static_cast<c_client_to_server_request_set_input_axis&>(request));
}

void handle_map_vehicle_pressed(c_client_request_handler& handler, c_network_peer& sender,
                                c_client_to_server_request& request)
{
    // The work object is optional: without it the request ends here with no answer and no message.
    // The same holds for the workbench and vehicle requests below.
    if (c_request_work* work = handler.request_work())
    {
        work->map_vehicle_pressed(
            sender.peer_id, static_cast<c_client_to_server_request_map_vehicle_pressed&>(request).vehicle_id);
    }
}

// Ten request types share this adapter. It passes on the uncast request, and the receiver tells
// the types apart by the type number the request carries.
void handle_character_request(c_client_request_handler& handler, c_network_peer& sender,
                              c_client_to_server_request& request)
{
    c_request_work* work = handler.request_work();
    // The null test stands first so that a request nobody can serve does not use up the sender's
    // budget for that type.
    if (work != nullptr && handler.take_work_budget(sender, request.type))
        work->character_request(sender.peer_id, request);
}

void handle_use_workbench(c_client_request_handler& handler, c_network_peer& sender,
                          c_client_to_server_request& request)
{
    // No budget is taken in this adapter, unlike for the character requests; what limits type 19
    // here is the may_edit right set in its row.
    if (c_request_work* work = handler.request_work())
        work->use_workbench(sender.peer_id,
                            static_cast<c_client_to_server_request_use_workbench&>(request).workbench_id);
}

void handle_get_vehicle_data(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    if (c_request_work* work = handler.request_work())
        work->get_vehicle_data(sender.peer_id,
                               static_cast<c_client_to_server_request_get_vehicle_data&>(request).vehicle_id);
}

void handle_edit_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                         c_client_to_server_request& request)
{
    if (c_request_work* work = handler.request_work())
        work->edit_vehicle(sender.peer_id,
                           static_cast<c_client_to_server_request_edit_vehicle&>(request).vehicle_id);
}

void handle_teleport_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    const auto& teleport = static_cast<c_client_to_server_request_teleport_vehicle&>(request);
    // The request's flag arrives as the despawn argument, so this one request covers both moving a
    // vehicle and despawning it.
    if (c_request_work* work = handler.request_work())
        work->teleport_vehicle(sender.peer_id, teleport.vehicle_id, teleport.flag);
}

// Thrown, launched and placed objects, and the vehicle requests served by the world.
template <typename Request, void (c_object_requests::*Serve)(const c_network_peer&, const Request&)>
void handle_object_request(c_client_request_handler& handler, c_network_peer& sender,
                           c_client_to_server_request& request)
{
    // Serve is a template argument, not a run-time value, so each instantiation is a plain
    // function whose address fits the row. Without an object service the request has no effect.
    if (c_object_requests* objects = handler.object_requests())
    {
        (objects->*Serve)(sender, static_cast<Request&>(request));
    }
}

void handle_detonate_bombs(c_client_request_handler& handler, c_network_peer& sender,
                           c_client_to_server_request&)
{
    if (c_object_requests* objects = handler.object_requests())
    {
        // The service gets the sender alone; nothing the client wrote in the request has a say in
        // what is detonated.
        objects->detonate_bombs(sender);
    }
}

void handle_get_vehicle_state(c_client_request_handler& handler, c_network_peer& sender,
                              c_client_to_server_request& request)
{
    // Null when there is no vehicle service; the request is then dropped before any budget is
    // touched, since the service itself takes the budget.
    if (c_vehicle_requests* vehicles = handler.vehicle_requests())
    {
        vehicles->get_vehicle_state(
            sender, static_cast<c_client_to_server_request_get_vehicle_state&>(request).vehicle_id);
    }
}

void handle_clear_all_vehicles(c_client_request_handler& handler, c_network_peer& sender,
                               c_client_to_server_request&)
{
    if (c_vehicle_requests* vehicles = handler.vehicle_requests())
    {
        vehicles->clear_all_vehicles(sender);
    }
}

// Players' voice, presence, inputs, interactions and inventory relays.
void relay_request(c_client_request_handler& handler, c_network_peer& sender,
                   c_client_to_server_request& request)
{
    c_request_relays::relay(handler, sender, request);
}

// This needs its own adapter because repair_vehicle takes a request it may change, and the
// template below accepts only functions that take a const one.
void handle_repair_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                           c_client_to_server_request& request)
{
    c_request_relays::repair_vehicle(handler, sender,
                                     static_cast<c_client_to_server_request_repair_vehicle&>(request));
}

// The counterpart of handle_object_request for free and static functions. They receive the handler
// itself instead of being called on a service object, so there is no null test here; a function
// that needs the world has to ask the handler for it and cope with its absence.
template <typename Request, void (*Serve)(c_client_request_handler&, c_network_peer&, const Request&)>
void handle_player_request(c_client_request_handler& handler, c_network_peer& sender,
                           c_client_to_server_request& request)
{
    Serve(handler, sender, static_cast<Request&>(request));
}

void handle_animation_state(c_client_request_handler& handler, c_network_peer& sender,
                            c_client_to_server_request& request)
{
    c_presence_requests::set_animation_state(
        handler, sender, static_cast<c_client_to_server_request_set_animation_state&>(request));
}

// The handler is left unnamed because the service works from the sender and the request alone.
// That shorter signature is also why the general template cannot be used.
void handle_damage_player(c_client_request_handler&, c_network_peer& sender,
                          c_client_to_server_request& request)
{
    c_inventory_requests::damage_player(sender,
                                        static_cast<c_client_to_server_request_damage_player&>(request));
}

// Accepted, with no effect.
void ignore(c_client_request_handler&, c_network_peer&, c_client_to_server_request&) {}

void answer_refused_settings(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request&)
{
    // A refused change is answered with the settings rather than only dropped, so the client can
    // go back from a value it may already be showing.
    handler.answer_refused_settings(sender);
}

// A damage ray from anyone but the server's own client.
void refuse_damage_ray(c_client_request_handler& handler, c_network_peer& sender, c_client_to_server_request&)
{
    handler.drop_request(sender, "a damage ray", "only the server's own client casts damage rays");
}

// Loose ore from anyone but the server's own client: only its drills and dispensers make ore.
void refuse_spawn_ore(c_client_request_handler& handler, c_network_peer& sender, c_client_to_server_request&)
{
    handler.drop_request(sender, "loose ore", "only the server's own machines spawn ore");
}

template <typename Request, void (c_drill_rod_requests::*Serve)(const c_network_peer&, const Request&)>
void handle_drill_rod_request(c_client_request_handler& handler, c_network_peer& sender,
                              c_client_to_server_request& request)
{
    // Runs only when the drill-rod service exists. Who may ask is not tested here: the row's right
    // limits these types to peer 0.
    if (c_drill_rod_requests* drill_rods = handler.drill_rod_requests())
        (drill_rods->*Serve)(sender, static_cast<Request&>(request));
}

// Drill-rod requests from anyone but the server's own client: they change the world's strings.
void refuse_drill_rod_request(c_client_request_handler& handler, c_network_peer& sender,
                              c_client_to_server_request& request)
{
    // Types 102 and 103 share one wording because a weld and a cut are refused for the same
    // reason; only 104 is named separately.
    handler.drop_request(sender, request.type == 104 ? "a drill rod storage" : "a drill rod weld or cut",
                         "only the server's own oil rigs ask for drill rods");
}

// Islands, moderation and the creative spawns: each within the sender's budget of its type.
template <typename Request, void (*Serve)(c_client_request_handler&, c_network_peer&, const Request&)>
void handle_budgeted_request(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    // The budget is counted by request type, so using up one type leaves the sender's other types
    // untouched. When it is spent, the request ends here without a message from this adapter.
    if (handler.take_work_budget(sender, request.type))
        Serve(handler, sender, static_cast<Request&>(request));
}

// Separate from the template above because the service takes no request: buying all islands has no
// values to pass on.
void handle_purchase_islands_all(c_client_request_handler& handler, c_network_peer& sender,
                                 c_client_to_server_request& request)
{
    if (handler.take_work_budget(sender, request.type))
        serve_purchase_islands_all(handler, sender);
}

template <typename Request, void (c_creative_spawn_requests::*Serve)(const c_network_peer&, const Request&)>
void handle_creative_request(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    c_creative_spawn_requests* creative = handler.creative_spawn_requests();
    // The service is tested before the budget, as the && stops at the first false operand.
    // Swapping the two would charge the sender even when no creative service exists.
    if (creative != nullptr && handler.take_work_budget(sender, request.type))
        (creative->*Serve)(sender, static_cast<Request&>(request));
}

// A refused island, moderation or creative request: one line naming the sender and the request.
void refuse_with_line(c_client_request_handler& handler, c_network_peer& sender,
                      c_client_to_server_request& request)
{
    // Kept in a named string so that the pointer handed to drop_request stays valid during the
    // call. For type 34 the text is "request 34".
    const std::string what = "request " + std::to_string(request.type);
    handler.drop_request(sender, what.c_str(), "the sender lacks the right");
}

void set_island_and_moderation_rows(table_type& table)
{
    // Types count from 1 and array places from 0, so type 23 sits at place 22. The subtraction is
    // written out throughout so that the number in the code is the request type itself.
    table[23 - 1].handler =
        handle_budgeted_request<c_client_to_server_request_purchase_island, serve_purchase_island>;
    table[24 - 1].handler = handle_purchase_islands_all;
    // The template pairs a request class with a function taking exactly that class. A mismatch
    // between the two fails to compile, but a wrong row number does not.
    table[64 - 1].handler = handle_budgeted_request<c_client_to_server_request_set_master_data,
                                                    c_moderation_requests::set_master_data>;
    table[69 - 1].handler = handle_budgeted_request<c_client_to_server_request_ban_steam_id,
                                                    c_moderation_requests::ban_player_id>;
    table[70 - 1].handler = handle_budgeted_request<c_client_to_server_request_sync_creative_menu_settings,
                                                    c_moderation_requests::sync_settings>;
    table[34 - 1].handler = handle_creative_request<c_client_to_server_request_debug_spawn_character,
                                                    &c_creative_spawn_requests::spawn_character>;
    table[35 - 1].handler = handle_creative_request<c_client_to_server_request_debug_spawn_animal,
                                                    &c_creative_spawn_requests::spawn_animal>;
    table[36 - 1].handler = handle_creative_request<c_client_to_server_request_spawn_creature,
                                                    &c_creative_spawn_requests::spawn_creature>;
    table[37 - 1].handler = handle_creative_request<c_client_to_server_request_spawn_fish,
                                                    &c_creative_spawn_requests::spawn_fish>;
    table[100 - 1].handler = handle_creative_request<c_client_to_server_request_pet_creature,
                                                     &c_creative_spawn_requests::pet_creature>;
    // Type 70 is left out because make_table gives it its own answer, and 23, 64 and 100 because
    // set_rights names no right for them.
    for (const std::uint32_t type : {24u, 34u, 35u, 36u, 37u, 69u})
        table[type - 1].refused = refuse_with_line;
}

// Who may send what: the rows that need more than a joined player.
void set_rights(table_type& table)
{
    // Writes the right and nothing else, so it can run before the handlers are set. Types must lie
    // between 1 and the table size, as the index is not checked; a type of 0 would wrap around to
    // a huge index. No type is listed in two of the calls below, so their order does not matter.
    const auto set_right = [&](std::initializer_list<std::uint32_t> types, e_request_right right)
    {
        for (const std::uint32_t type : types)
        {
            table[type - 1].right = right;
        }
    };
    // A vehicle file named by the client, and a ban by player id.
    set_right({33, 69}, e_request_right::admin);
    // Rogue waves and whirlpools: an admin or the server's own client (peer 0 has the flag).
    set_right({56, 57, 58}, e_request_right::admin);
    // Looser than the creative right: while the host lock is off any joined player may change
    // these settings, even with the creative menu switched off.
    set_right({70}, e_request_right::admin_or_unlocked);
    // The creative and developer actions; the world clock by the hour (28) as by fraction (47).
    set_right({24, 28, 31, 34, 35, 36, 37, 40, 41, 42, 47, 48, 59, 60, 61, 62, 63, 65, 71, 72, 73, 94},
              e_request_right::creative);
    // An admin may always send this; others only while the dev_goto setting is on.
    set_right({22}, e_request_right::admin_or_dev_goto);
    // The end of a body's fires, announced by the server's own fire step.
    set_right({88}, e_request_right::server_peer_only);
    // Drill-rod storage of a newly spawned oil rig, queued by the server's own vehicle attach, and
    // the grabbers' welds and cuts, queued by the server's own oil rigs.
    set_right({102, 103, 104}, e_request_right::server_peer_only);
    // Damage rays come only from the server's own client: the tornadoes send them.
    set_right({96}, e_request_right::server_peer_only);
    // Loose ore comes from the server's own drills and dispensers, never from a player.
    set_right({93}, e_request_right::server_peer_only);
    // Both types also depend on the vehicle_spawning setting, which binds admins as well.
    set_right({19, 26}, e_request_right::may_edit);
    // Kept apart from may_edit because it follows a different setting, so teleporting can be
    // forbidden while editing stays allowed.
    set_right({27}, e_request_right::teleport_vehicle);
    // Here the admin flag alone is enough, whatever the fast travel setting says.
    set_right({32}, e_request_right::admin_or_fast_travel);
}

// The world clock, the sea, the weather and the sky: their handlers and refusals.
void set_environment_rows(table_type& table)
{
    // The world clock: 28 and 47 set it (creative), 29 asks for it (any joined player).
    table[28 - 1].handler = handle_player_request<c_client_to_server_request_set_time_of_day,
                                                  c_environment_requests::set_time_of_day>;
    table[29 - 1].handler = handle_player_request<c_client_to_server_request_update_time_of_day,
                                                  c_environment_requests::update_time_of_day>;
    table[47 - 1].handler = handle_player_request<c_client_to_server_request_set_time_of_day_percent,
                                                  c_environment_requests::set_time_of_day_percent>;
    table[56 - 1].handler = handle_player_request<c_client_to_server_request_spawn_rogue_wave,
                                                  c_environment_requests::spawn_rogue_wave>;
    table[57 - 1].handler = handle_player_request<c_client_to_server_request_cancel_rogue_wave,
                                                  c_environment_requests::cancel_rogue_wave>;
    table[58 - 1].handler = handle_player_request<c_client_to_server_request_spawn_whirlpool,
                                                  c_environment_requests::spawn_whirlpool>;
    // Types 56 to 58 need an admin, so they have their own refusal instead of the creative one
    // used further down.
    for (const std::uint32_t type : {56u, 57u, 58u})
        table[type - 1].refused = c_environment_requests::refuse_ocean_event;
    // The weather: overrides and tornadoes, creative.
    table[40 - 1].handler = handle_player_request<c_client_to_server_request_set_weather_parameters,
                                                  c_environment_requests::set_weather_parameters>;
    table[59 - 1].handler = handle_player_request<c_client_to_server_request_spawn_tornado,
                                                  c_environment_requests::spawn_tornado>;
    table[60 - 1].handler = handle_player_request<c_client_to_server_request_despawn_tornado,
                                                  c_environment_requests::despawn_tornado>;
    // Type 101 is the one handler in this group, besides 29, for which set_rights names no right.
    table[101 - 1].handler = handle_player_request<c_client_to_server_request_sync_tree_velocity,
                                                   &c_environment_requests::sync_tree_velocity>;
    table[71 - 1].handler = handle_player_request<c_client_to_server_request_set_wind_direction,
                                                  c_environment_requests::set_wind_direction>;
    // Fog of war, steppings, meteors, eruptions, pulses, lightning, daylight and radiation: creative.
    table[41 - 1].handler =
        handle_player_request<c_client_to_server_request_clear_fow, c_environment_requests::clear_fow>;
    table[42 - 1].handler = handle_player_request<c_client_to_server_request_set_weather_stepping,
                                                  c_environment_requests::set_weather_stepping>;
    table[48 - 1].handler = handle_player_request<c_client_to_server_request_set_time_of_day_stepping,
                                                  c_environment_requests::set_time_of_day_stepping>;
    table[61 - 1].handler =
        handle_player_request<c_client_to_server_request_spawn_meteor, c_environment_requests::spawn_meteor>;
    table[62 - 1].handler = handle_player_request<c_client_to_server_request_spawn_volcanic_eruption,
                                                  c_environment_requests::spawn_volcanic_eruption>;
    table[63 - 1].handler =
        handle_player_request<c_client_to_server_request_spawn_emp, c_environment_requests::spawn_emp>;
    table[65 - 1].handler = handle_player_request<c_client_to_server_request_strike_lightning,
                                                  c_environment_requests::strike_lightning>;
    table[72 - 1].handler = handle_player_request<c_client_to_server_request_set_wind_direction_stepping,
                                                  c_environment_requests::set_wind_direction_stepping>;
    table[73 - 1].handler = handle_player_request<c_client_to_server_request_set_daylight_hours,
                                                  c_environment_requests::set_daylight_hours>;
    table[94 - 1].handler = handle_player_request<c_client_to_server_request_clear_radiation,
                                                  c_environment_requests::clear_radiation>;
    // Only these ten creative types get this refusal. The other types in this function that need
    // the creative right, such as 28 and 71, keep the row's default for it.
    for (const std::uint32_t type : {41u, 42u, 48u, 61u, 62u, 63u, 65u, 72u, 73u, 94u})
        table[type - 1].refused = c_environment_requests::refuse_creative;
}

// Fills the table in an order that matters for handlers: the relay rows are written in the middle,
// over anything set before them, and the individual handlers after them have the last word.
table_type make_table()
{
    // The braces value-initialise the rows, so a type that no later step mentions keeps the
    // defaults of c_client_request_row.
    table_type table{};
    // Stores in each row the type it stands for: place 0 gets type 1 and the last place gets the
    // table size. Type 0 has no row, so a lookup must rule it out before subtracting 1.
    for (std::uint32_t type = 1; type <= table.size(); ++type)
    {
        table[type - 1].type = type;
    }
    // Rights are written here, before any handler. A new handler added below without an entry in
    // set_rights therefore keeps the default right of a row, so both places need a look when a
    // type is added.
    set_rights(table);
    // Every right is set there; the handlers below take none.

    table[2 - 1].handler = handle_chat;
    table[10 - 1].handler = handle_use_vehicle_button;
    table[11 - 1].handler = handle_set_vehicle_keypad_input;
    table[98 - 1].handler = handle_set_input_axis;
    // An explicit function that does nothing, which sets type 30 apart from a type whose row was
    // left at its defaults.
    table[30 - 1].handler = ignore;
    table[33 - 1].handler = handle_debug_spawn_vehicle;
    table[38 - 1].handler = handle_update_tile_state;
    table[44 - 1].handler = handle_notify_waiting_to_spawn;
    table[88 - 1].handler = handle_extinguish_body_fire;
    table[86 - 1].handler = handle_map_vehicle_pressed;
    // Characters and items: the work checks what each names against the sender's own character.
    for (const std::uint32_t type : {7u, 20u, 21u, 52u, 53u, 54u, 55u, 68u, 75u, 76u})
        table[type - 1].handler = handle_character_request;
    table[19 - 1].handler = handle_use_workbench;
    table[25 - 1].handler = handle_get_vehicle_data;
    table[26 - 1].handler = handle_edit_vehicle;
    table[27 - 1].handler = handle_teleport_vehicle;
    table[31 - 1].handler = handle_clear_all_vehicles;
    table[39 - 1].handler = handle_get_vehicle_state;
    table[84 - 1].handler =
        handle_object_request<c_client_to_server_request_launch_flare, &c_object_requests::launch_flare>;
    table[85 - 1].handler = handle_object_request<c_client_to_server_request_launch_glowstick,
                                                  &c_object_requests::launch_glowstick>;
    table[89 - 1].handler =
        handle_object_request<c_client_to_server_request_place_bomb, &c_object_requests::place_bomb>;
    table[90 - 1].handler = handle_detonate_bombs;
    table[91 - 1].handler = handle_object_request<c_client_to_server_request_spawn_projectile,
                                                  &c_object_requests::spawn_projectile>;
    table[92 - 1].handler =
        handle_object_request<c_client_to_server_request_spawn_grenade, &c_object_requests::spawn_grenade>;
    // The request class speaks of coal but the service spawns ore of any kind it handles; both
    // refer to type 93.
    table[93 - 1].handler =
        handle_object_request<c_client_to_server_request_spawn_coal, &c_object_requests::spawn_ore>;
    table[96 - 1].handler =
        handle_object_request<c_client_to_server_request_damage_raycast, &c_object_requests::damage_ray>;
    // The relay list is kept elsewhere, and each type in it gets the common relay handler. A
    // handler set above for a type that is also in the list would be lost, so one that must
    // survive has to be skipped here, as 98 is, or be assigned after the loop.
    for (const c_request_relay_row& row : c_request_relays::rows())
    {
        // 98 keeps its own intake checks, which end in the relay.
        if (row.request_type != 98)
            table[row.request_type - 1].handler = relay_request;
    }
    table[3 - 1].handler =
        handle_player_request<c_client_to_server_request_send_voice_message, c_voice_relay::send_voice>;
    table[4 - 1].handler = handle_player_request<c_client_to_server_request_update_voice_state,
                                                 c_voice_relay::update_voice_state>;
    // This and the assignments that follow replace the common relay handler if the type is also in
    // the relay list, so moving them above the loop could silently bring the plain relay back.
    table[9 - 1].handler = handle_repair_vehicle;
    table[16 - 1].handler = handle_attach_to_handle;
    // The container and door types from here to 82 go to methods of the handler itself, not to the
    // relay class, so their checks are found there.
    table[83 - 1].handler = handle_set_manual_door;
    table[81 - 1].handler = handle_reload_ammo_belt;
    table[51 - 1].handler = handle_use_vehicle_inventory;
    table[82 - 1].handler = handle_load_coal;
    // The function must match the template's signature exactly, with a const request. Dropping the
    // const from it would call for an adapter like the one for type 9.
    table[17 - 1].handler = handle_player_request<c_client_to_server_request_attach_character_to_character,
                                                  c_request_relays::attach_character_to_character>;
    table[32 - 1].handler =
        handle_player_request<c_client_to_server_request_fast_travel, c_request_relays::fast_travel>;
    table[45 - 1].handler = handle_player_request<c_client_to_server_request_set_authoritative_transform,
                                                  c_presence_requests::set_authoritative_transform>;
    table[46 - 1].handler = handle_animation_state;
    table[49 - 1].handler =
        handle_player_request<c_client_to_server_request_set_sleep, c_presence_requests::set_sleep>;
    table[50 - 1].handler =
        handle_player_request<c_client_to_server_request_set_net_stats, c_presence_requests::set_net_stats>;
    table[67 - 1].handler =
        handle_player_request<c_client_to_server_request_set_map_state, c_presence_requests::set_map_state>;
    table[87 - 1].handler = handle_damage_player;
    set_environment_rows(table);
    // A refused settings change tells its sender the settings in force.
    table[70 - 1].refused = answer_refused_settings;
    // Type 96 has both a handler and a refusal: the handler serves peer 0, and the refusal reports
    // anybody else, since its right is server_peer_only. Types 93 and 102 to 104 follow the same
    // pattern.
    table[96 - 1].refused = refuse_damage_ray;
    for (const std::uint32_t type : {102u, 103u, 104u})
        table[type - 1].refused = refuse_drill_rod_request;
    table[102 - 1].handler =
        handle_drill_rod_request<c_client_to_server_request_weld_drill_rods, &c_drill_rod_requests::weld>;
    table[103 - 1].handler =
        handle_drill_rod_request<c_client_to_server_request_unweld_drill_rods, &c_drill_rod_requests::unweld>;
    table[104 - 1].handler = handle_drill_rod_request<c_client_to_server_request_spawn_drill_rod_storage,
                                                      &c_drill_rod_requests::spawn_rod_storage>;
    table[93 - 1].refused = refuse_spawn_ore;
    // Run last, but it shares no handler assignment with the lines above; it leaves the refusal of
    // type 70 set earlier in place.
    set_island_and_moderation_rows(table);
    return table;
}

} // namespace

// Gives a plain yes or no from the current settings and the sender's flags, without changing
// either. As the settings are read at each call, a changed setting takes effect with the next
// request, although the table itself is fixed.
bool request_right_granted(e_request_right right, const c_network_peer& sender,
                           const c_game_settings& settings)
{
    const bool admin = sender.admin_flag != 0;
    switch (right)
    {
    case e_request_right::any:
        return true;
    case e_request_right::admin:
        return admin;
    case e_request_right::admin_or_unlocked:
        return admin || !settings.host_lock;
    case e_request_right::creative:
        // With the creative menu on and the host lock off everybody qualifies. Turning the lock
        // on, or the menu off, leaves admins only.
        return admin || (settings.creative_menu && !settings.host_lock);
    case e_request_right::admin_or_dev_goto:
        return admin || settings.dev_goto;
    case e_request_right::server_peer_only:
        // Tests the peer id and not the admin flag, so an admin who joined from another machine is
        // refused like any other player.
        return sender.peer_id == 0;
    case e_request_right::may_edit:
        // The setting stands outside the parentheses: with vehicle spawning off even an admin is
        // refused, and with it on a sender still needs the admin or the authorised flag.
        return settings.vehicle_spawning && (admin || sender.authorised_flag != 0);
    case e_request_right::teleport_vehicle:
        // The same shape as may_edit: the difficulty setting must be on, and the sender must hold
        // one of the two flags.
        return settings.difficulty.teleport_vehicle && (admin || sender.authorised_flag != 0);
    case e_request_right::admin_or_fast_travel:
        // Here the setting is an alternative to the admin flag, not a condition on it, so an admin
        // passes with fast travel off and everybody passes with it on.
        return admin || settings.difficulty.fast_travel;
    }
    // Reached only by a value outside the enumerators handled above, which is refused. Leaving out
    // a default label lets compilers warn when a new right is added without a case.
    return false;
}

const table_type& client_request_table()
{
    // Built at the first call and constant afterwards. The language guarantees that a local static
    // is initialised once even if several threads arrive together, and the returned reference
    // stays valid until the program ends.
    static const table_type table = make_table();
    return table;
}
