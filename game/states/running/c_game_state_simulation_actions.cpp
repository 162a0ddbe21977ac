// The simulation state's UI actions: every action id its screens and the developer overlay
// queue, turned into a request to the server, an event for the logic or a change of the state,
// chosen from a table by the id. Ids without an entry do nothing.

#include "game/states/running/c_game_state_simulation.h"

#include "engine/core/random.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// strtod stops at the first character that is not part of a number, so "12.5m" gives 12.5, and
// text with no leading number, such as "abc", gives 0. Callers cannot tell a typed 0 from text
// that could not be read.
float ui_edit_number(std::string_view text)
{
    if (text.empty())
    {
        return 0.0f;
    }
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    // The range test comes before the narrowing: "1e39" is a finite double but lies beyond
    // FLT_MAX, and converting it to float would be undefined. "1e400" already comes back from
    // strtod as infinity, and "nan" fails the finite test too, so these give 0 as well.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
    {
        return 0.0f;
    }
    return static_cast<float>(value);
}

// Base 10 is fixed, so a leading zero does not switch to octal: "010" is 10. Trailing text is
// ignored, as in "12abc", which gives 12.
std::int32_t ui_edit_integer(std::string_view text)
{
    if (text.empty())
    {
        return 0;
    }
    const std::string copy(text);
    // strtoll leaves errno alone when it succeeds. Without this reset, an ERANGE left by an
    // earlier library call would turn a good number into 0.
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    // Two limits are tested: ERANGE catches text too long for a long long, and the comparisons
    // catch values that fit there but not in 32 bits. "3000000000" parses without an error and is
    // still answered with 0, not wrapped to a negative number.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// The state declares this struct a friend, which is how the handlers reach its private request
// queue. The handlers are static and share one signature, so plain functions, template instances
// and lambdas without captures can all sit in the same table of function pointers.
struct simulation_action_handlers
{
    // Built on the stack by handle_ui_action for a single call, so a handler must not keep a
    // reference to it. The action id travels along because several ids can share one handler,
    // which subtracts the first id of its range to index a small array.
    struct context
    {
        c_game_state_simulation& state;
        c_state_presentation& ui;
        game_to_logic_queue& game_events;
        std::uint32_t action;
    };
    using handler = void (*)(context&);
    // One more than the highest id in use, 106. A new id above that needs a larger size here, or
    // handle_ui_action drops it before looking at the table.
    static constexpr std::uint32_t table_size = 107;

    // Queues a new request and hands back a plain pointer for filling in its fields. The result is
    // null when the state has no request queue, so a caller that sets fields has to test it first;
    // the action then sends nothing.
    template <typename Request>
    static Request* request(context& c)
    {
        if (c.state.m_requests == nullptr)
        {
            return nullptr;
        }
        auto made = vx_make_owned<Request>();
        // Taken before the push, because ownership moves to the queue there and the local pointer
        // can no longer be used to reach the request.
        Request* raw = made.get();
        c.state.m_requests->push(std::move(made));
        return raw;
    }
    template <typename Request>
    static void plain_request(context& c)
    {
        (void)request<Request>(c);
    }
    // For events that carry no values of their own: the fill step is empty and the event keeps its
    // defaults.
    template <typename Event>
    static void plain_event(context& c)
    {
        push_new_event<Event>(c.game_events, [](auto&) {});
    }
    template <typename Event, typename Fill>
    static void event(context& c, Fill&& fill)
    {
        push_new_event<Event>(c.game_events, std::forward<Fill>(fill));
    }
    static std::int32_t selector(context& c, e_dev_selector which) { return c.ui.dev_selector(which); }
    // Text that is empty or cannot be read becomes 0 here and is passed on as such: an empty
    // animal count box spawns with a count of 0, not 1.
    static float number(context& c, e_dev_editbox box)
    {
        return ui_edit_number(c.ui.dev_editbox(box).view());
    }
    static std::int32_t integer(context& c, e_dev_editbox box)
    {
        return ui_edit_integer(c.ui.dev_editbox(box).view());
    }

    // The two buttons get opposite states, so one of them is on at a time. They change at once,
    // without waiting for an answer from the server, and also when there is no queue to send the
    // request through.
    static void set_sleep(context& c, bool asleep)
    {
        c.ui.set_sleep_buttons(asleep, !asleep);
        if (auto* r = request<c_client_to_server_request_set_sleep>(c))
        {
            r->is_asleep = asleep;
        }
    }
    // Also the last step of keypad_send. Vehicle id 0 is what marks the keypad as having no
    // target; the body index and voxel keep their old values and mean nothing until a new target
    // is set.
    static void hide_keypad(context& c)
    {
        plain_event<c_event_game_to_logic_clear_keypad_button>(c);
        c.ui.close_keypad(false);
        c.state.keypad.vehicle_id = 0;
    }
    // Sends one request per box, with the box number as the index, even if a box was not edited;
    // an empty box sends 0.
    static void keypad_send(context& c)
    {
        for (std::uint32_t box = 0; box < 2; ++box)
        {
            const float value = ui_edit_number(c.ui.keypad_box_text(box).view());
            if (auto* r = request<c_client_to_server_request_set_vehicle_button_float_input>(c))
            {
                r->vehicle_id = static_cast<std::uint32_t>(c.state.keypad.vehicle_id);
                r->body_index = static_cast<std::uint32_t>(c.state.keypad.body_index);
                r->voxel = c.state.keypad.voxel;
                r->value = value;
                r->index = box;
            }
        }
        // Must stay after the loop: it closes the keypad and zeroes the vehicle id that the
        // requests above are addressed to.
        hide_keypad(c);
    }
    // Copies the map waypoint into the boxes, x into box 0 and z into box 1, with two decimals;
    // the height is left out. Nothing is sent yet: the player still has to confirm, and
    // keypad_send then reads the numbers back from this text.
    static void keypad_waypoint(context& c)
    {
        const vx_vec3d waypoint = c.ui.map_waypoint();
        c.ui.set_keypad_box_text(0,
                                 vx_string::construct_float(static_cast<float>(waypoint.x), "%.2f").view());
        c.ui.set_keypad_box_text(1,
                                 vx_string::construct_float(static_cast<float>(waypoint.z), "%.2f").view());
    }
    // Queues the same event as action 19, which leaves the currency display alone.
    static void unlock_islands_and_show_money(context& c)
    {
        plain_event<c_event_game_to_logic_unlock_islands>(c);
        // With infinite money on, the display stays as it is.
        if (!game_settings_get().infinite_money)
        {
            c.ui.show_currency_display(180);
        }
    }
    // Uses the request queue without a null test, so the caller has to make sure there is one; the
    // entry for action 18 does so and otherwise changes just the local setting.
    static void reveal_map(context& c)
    {
        c_game_settings& s = game_settings_get();
        // Set before the list below is built, so that the request already carries the new value.
        s.clear_fow = true;
        const c_difficulty_settings& d = s.difficulty;
        // The request carries the whole set of creative settings, not just the changed one, so the
        // others are sent at their current values. The list is matched by position: its order has
        // to follow the parameter's fields, and two neighbouring flags swapped by mistake would
        // still compile.
        queue_request_sync_creative_menu_settings(*c.state.m_requests, {s.host_lock,
                                                                        d.vehicle_damage,
                                                                        d.npc_damage,
                                                                        d.player_damage,
                                                                        d.sharks,
                                                                        d.megalodon,
                                                                        d.lightning,
                                                                        d.auto_refuel,
                                                                        s.infinite_money,
                                                                        s.infinite_batteries,
                                                                        s.infinite_fuel,
                                                                        s.engine_overheating,
                                                                        s.ceasefire,
                                                                        s.infinite_ammo,
                                                                        d.map_show_players,
                                                                        d.map_show_vehicles,
                                                                        d.show_3d_waypoints,
                                                                        d.third_person,
                                                                        d.third_person_vehicle,
                                                                        d.show_name_plates,
                                                                        s.no_clip,
                                                                        s.dev_goto,
                                                                        d.fast_travel,
                                                                        d.teleport_vehicle,
                                                                        s.cleanup_vehicle,
                                                                        s.clear_fow,
                                                                        s.vehicle_spawning,
                                                                        s.photo_mode,
                                                                        s.respawning,
                                                                        s.override_weather,
                                                                        s.override_time,
                                                                        s.override_wind,
                                                                        s.creative_menu});
    }
    static void time_of_day(context& c)
    {
        // Indexed by the id less 32: action 32 sets 6:00, 33 sets 12:00, 34 sets 18:00 and 35 sets
        // 0:00. The table registers this handler for just those four ids, which keeps the index in
        // range.
        static constexpr std::uint32_t hours[] = {6, 12, 18, 0};
        if (auto* r = request<c_client_to_server_request_set_time_of_day>(c))
        {
            r->minute = 0;
            r->hour = hours[c.action - 32];
        }
    }
    static void drill_speed(context& c)
    {
        // Action 103 gives 1, 104 gives 5 and 105 gives 10. Widening the id range in fill_screens
        // without adding a speed here would read past the array.
        static constexpr float speeds[] = {1.0f, 5.0f, 10.0f};
        const float speed = speeds[c.action - 103];
        event<c_event_game_to_logic_set_drill_speed>(c, [&](auto& e) { e.speed = speed; });
    }
    // Passes the panel's current switch on to the logic, then resets the photo camera held by the
    // state.
    static void roll_with_player(context& c)
    {
        const std::uint8_t value = c.ui.photo_mode_camera().roll_with_player;
        event<c_event_game_to_logic_set_is_roll_with_player>(c, [&](auto& e)
                                                             { e.is_roll_with_player = value != 0; });
        c.state.view_camera.reset_photo_camera();
    }
    static void render_player(context& c)
    {
        // The panel's switch says hide while the event says render, so the value is inverted.
        const bool render = c.ui.photo_mode_camera().hide_player == 0;
        event<c_event_game_to_logic_set_is_render_player>(c, [&](auto& e) { e.is_render_player = render; });
    }

    // Builds the path from folder, name and extension. Folder 1 with the name "boat" gives
    // "data/vehicles/boat.xml"; any other folder value selects the debris directory. The extension
    // is added to whatever was typed, so a name entered as "boat.xml" would end in ".xml.xml".
    static void spawn_vehicle(context& c)
    {
        const std::int32_t folder = selector(c, e_dev_selector::vehicle_folder);
        const vx_string name = c.ui.dev_editbox(e_dev_editbox::vehicle_name);
        vx_string path(folder == 1 ? "data/vehicles/" : "data/debris/");
        if (name.is_empty())
        {
            // An empty name falls back to the autosave below the chosen folder, for example
            // "data/vehicles/tmp/autosave.xml".
            path.append("tmp/autosave.xml");
        }
        else
        {
            path.append(name);
            path.append(".xml");
        }
        event<c_event_game_to_logic_debug_spawn_vehicle>(c,
                                                         [&](auto& e)
                                                         {
                                                             e.file_name = path;
                                                             e.folder = folder;
                                                         });
    }
    static void spawn_character(context& c)
    {
        const std::int32_t gender = selector(c, e_dev_selector::character_gender);
        // Choice 1 is male and 2 is not; any other choice takes the lowest bit of a random number.
        // The generator is called in that last case alone, so a fixed choice does not advance its
        // sequence.
        const std::uint8_t male = gender == 1   ? 1
                                  : gender == 2 ? 0
                                                : static_cast<std::uint8_t>(random_next() & 1u);
        const std::int32_t outfit = selector(c, e_dev_selector::character_outfit);
        const std::int32_t equipment = selector(c, e_dev_selector::character_equipment);
        event<c_event_game_to_logic_debug_spawn_character>(c,
                                                           [&](auto& e)
                                                           {
                                                               e.is_male = male;
                                                               e.outfit = outfit;
                                                               e.equipment = equipment;
                                                           });
    }
    static void spawn_object(context& c)
    {
        const std::int32_t kind = selector(c, e_dev_selector::object);
        const float value = number(c, e_dev_editbox::object_value);
        event<c_event_game_to_logic_debug_spawn_dynamic_object>(c,
                                                                [&](auto& e)
                                                                {
                                                                    e.kind = kind;
                                                                    e.value = value;
                                                                });
    }
    static void spawn_animal(context& c)
    {
        const std::int32_t kind = selector(c, e_dev_selector::animal);
        const float count = number(c, e_dev_editbox::animal_count);
        event<c_event_game_to_logic_debug_spawn_animal>(c,
                                                        [&](auto& e)
                                                        {
                                                            e.kind = kind;
                                                            e.count = count;
                                                        });
    }
    // Shared by the single spawn, which passes 0 for both coordinates, and by the grid of
    // spawn_all_creatures.
    static void creature(context& c, std::int32_t kind, float x, float z, float count)
    {
        event<c_event_game_to_logic_debug_spawn_creature>(c,
                                                          [&](auto& e)
                                                          {
                                                              e.kind = kind;
                                                              e.x = x;
                                                              e.z = z;
                                                              e.count = count;
                                                          });
    }
    static void spawn_creature(context& c)
    {
        static constexpr e_dev_selector rows[] = {e_dev_selector::creature, e_dev_selector::dog,
                                                  e_dev_selector::predator, e_dev_selector::zombie};
        // Actions 25 to 28 pick the selector to read, in the order of the array, and its value is
        // used as the creature kind unchanged. The four share the animal count box.
        creature(c, selector(c, rows[c.action - 25]), 0.0f, 0.0f, number(c, e_dev_editbox::animal_count));
    }
    // Queues one event per kind from 0 to 104, laid out on a square grid with a spacing of 3.
    static void spawn_all_creatures(context& c)
    {
        constexpr std::int32_t kinds = 105;
        // The smallest whole side whose square holds all kinds: the root of 105 is about 10.25, so
        // n is 11 and start is -8.25.
        const std::int32_t n = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(kinds))));
        const float start = -0.75f * static_cast<float>(n);
        for (std::int32_t i = 0; i < kinds; ++i)
        {
            const float column = static_cast<float>(i % n);
            // The row is i divided by n, rounded down. The added half keeps the quotient away from
            // whole numbers, so float rounding cannot tip a creature into the wrong row. Kind 12
            // gets column 1 and row 1, at -5.25 on both axes; kind 104, the last, gets column 5
            // and row 9, at x 6.75 and z 18.75.
            const float row = std::floor((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
            creature(c, i, start + 3.0f * column, start + 3.0f * row, 1.0f);
        }
    }
    static void give(context& c, std::int32_t item, float amount, std::int32_t uses)
    {
        event<c_event_game_to_logic_give_equipment>(c,
                                                    [&](auto& e)
                                                    {
                                                        e.item_type = item;
                                                        e.amount = amount;
                                                        e.uses = uses;
                                                    });
    }
    static void give_misc(context& c)
    {
        // Indexed by the id less 96. The mineral entry is not read, since row 1 returns earlier,
        // but it has to stay so that the rows after it keep their places.
        static constexpr e_dev_selector rows[] = {e_dev_selector::misc, e_dev_selector::mineral,
                                                  e_dev_selector::weapon, e_dev_selector::equipment,
                                                  e_dev_selector::outfit};
        const std::uint32_t row = c.action - 96;
        if (row == 1)
        {
            // Minerals share the one item type 28; which mineral it is travels in the uses field,
            // and the value and count boxes are ignored. In the other rows the selector gives the
            // item type itself.
            give(c, 28, 0.0f, selector(c, e_dev_selector::mineral));
            return;
        }
        give(c, selector(c, rows[row]), number(c, e_dev_editbox::misc_value),
             integer(c, e_dev_editbox::misc_count));
    }
    static void flip_debug_view(context& c)
    {
        // One bit for each id from 36 to 57, in the order of the ids and not of the bits: action
        // 43 flips 0x100, 44 flips 0x80 and 54 flips 0x8000. Choosing the same action again clears
        // the bit.
        static constexpr std::uint32_t bits[] = {
            0x1,    0x2,     0x4,     0x8,     0x10,    0x20,     0x40,     0x100,  0x80,  0x200,  0x400,
            0x4000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x8000, 0x800, 0x1000, 0x2000};
        c.state.debug_view_flags ^= bits[c.action - 36];
    }
    static void camera_shake(context& c)
    {
        static constexpr float amounts[] = {0.25f, 0.5f, 1.0f};
        c.state.view_camera.add_shake(amounts[c.action - 62], true);
    }
    // Replaying ends a recording. The overlay's toggle is switched off as well, because action 70
    // copies the toggle into the record flag and the two would otherwise disagree.
    static void replay(context& c)
    {
        c.state.recorder_replay_requested = true;
        c.state.recorder_record = false;
        c.ui.set_dev_record_toggle(false);
    }
    static void select_panel(context& c)
    {
        static constexpr std::uint32_t panels[] = {0, 1, 2, 3};
        c.state.dev_panel_index = panels[c.action - 78];
        // Passes the present visibility on, so choosing a panel while the column is hidden only
        // stores the index, which counts once the column is shown.
        c_game_state_simulation::show_dev_panel(c.state, c.state.dev_tabs_visible);
    }
    static void pause_scene(context& c)
    {
        // The button's label doubles as the pause state: "||" means the scene runs and the press
        // pauses it, ">" means the press resumes it. Changing either text means changing it in the
        // comparison, in the assignment below and in the field's initial value.
        const bool pause = c.state.dev_pause_label.view() == "||";
        event<c_event_game_to_logic_debug_set_is_scene_paused>(c, [&](auto& e) { e.is_paused = pause; });
        c.state.dev_pause_label = pause ? ">" : "||";
        c.ui.set_dev_pause_label(c.state.dev_pause_label.view());
    }
    static void debug_component(context& c)
    {
        const std::int32_t type = selector(c, e_dev_selector::component_type);
        // The negative test comes first because the cast would turn -1 into a huge number. Before
        // build has sized the flags the array is empty, so the action does nothing.
        if (type >= 0 && static_cast<std::uint32_t>(type) < c.state.component_debug_flags.size())
        {
            std::uint8_t& flag = c.state.component_debug_flags.at(static_cast<std::uint32_t>(type));
            flag = flag != 0 ? 0 : 1;
        }
    }
    static void damage_raycast(context& c)
    {
        // Action 66 adds and 67 takes away; both ids are registered for this handler.
        const std::int32_t value = c.action == 66 ? 1 : -1;
        event<c_event_game_to_logic_debug_add_damage_raycast>(c, [&](auto& e) { e.value = value; });
    }

    static void fill_screens(std::array<handler, table_size>& t);
    static void fill_developer(std::array<handler, table_size>& t);
    // The array starts out all null, which is how handle_ui_action recognises an id without an
    // action, such as 0, 31 or 72. The two fill steps set different ids, so their order does not
    // matter.
    static std::array<handler, table_size> make_table()
    {
        std::array<handler, table_size> t{};
        fill_screens(t);
        fill_developer(t);
        return t;
    }
};

void simulation_action_handlers::fill_screens(std::array<handler, table_size>& t)
{
    using h = simulation_action_handlers;
    t[1] = [](context& c) { set_sleep(c, false); };
    t[2] = [](context& c) { set_sleep(c, true); };
    t[3] = &h::plain_request<c_client_to_server_request_respawn_player>;
    t[4] = &h::hide_keypad;
    t[5] = &h::keypad_send;
    t[6] = &h::keypad_waypoint;
    t[7] = &h::plain_event<c_event_game_to_logic_spawn_rogue_wave>;
    // Copies the entry set just above, so it has to come after it; ids 7 and 74 then do the same.
    t[74] = t[7];
    t[8] = &h::plain_event<c_event_game_to_logic_spawn_whirlpool>;
    t[9] = &h::plain_request<c_client_to_server_request_cancel_rogue_wave>;
    t[10] = &h::plain_event<c_event_game_to_logic_spawn_tornado>;
    t[11] = &h::plain_request<c_client_to_server_request_despawn_tornado>;
    t[12] = &h::plain_event<c_event_game_to_logic_spawn_meteor>;
    t[13] = &h::plain_event<c_event_game_to_logic_spawn_volcanic_eruption>;
    t[14] = &h::plain_event<c_event_game_to_logic_spawn_megalodon>;
    t[15] = &h::plain_event<c_event_game_to_logic_spawn_kraken>;
    t[16] = &h::plain_request<c_client_to_server_request_clear_all_vehicles>;
    t[17] = &h::unlock_islands_and_show_money;
    t[18] = [](context& c)
    {
        if (c.state.m_requests != nullptr)
            reveal_map(c);
        else
            game_settings_get().clear_fow = true;
    };
    t[19] = &h::plain_event<c_event_game_to_logic_unlock_islands>;
    t[20] = &h::plain_event<c_event_game_to_logic_unlock_components>;
    for (std::uint32_t id = 32; id <= 35; ++id)
        t[id] = &h::time_of_day;
    t[59] = &h::plain_event<c_event_game_to_logic_toggle_cinematic_camera>;
    // Flips the local setting and sends no request, unlike action 18, which passes its change to
    // the server.
    t[60] = [](context&) { game_settings_get().creative_menu = !game_settings_get().creative_menu; };
    t[76] = &h::plain_event<c_event_game_to_logic_spawn_emp>;
    t[77] = &h::plain_request<c_client_to_server_request_strike_lightning>;
    t[85] = [](context& c)
    { event<c_event_game_to_logic_set_is_photo_mode>(c, [](auto& e) { e.is_photo_mode = false; }); };
    t[95] = &h::plain_event<c_event_game_to_logic_clear_radiation>;
    for (std::uint32_t id = 103; id <= 105; ++id)
        t[id] = &h::drill_speed;
    t[106] = &h::plain_event<c_event_game_to_logic_oil_spill>;
    // The photo-mode panel: its own layout, and the two camera switches.
    for (const std::uint32_t id : {86u, 89u, 90u, 91u, 93u, 94u})
        t[id] = [](context& c) { c.ui.photo_mode_action(c.action); };
    t[87] = &h::roll_with_player;
    t[88] = &h::render_player;
}

void simulation_action_handlers::fill_developer(std::array<handler, table_size>& t)
{
    using h = simulation_action_handlers;
    t[21] = &h::spawn_vehicle;
    t[22] = &h::spawn_character;
    t[23] = &h::spawn_object;
    t[24] = &h::spawn_animal;
    for (std::uint32_t id = 25; id <= 28; ++id)
        t[id] = &h::spawn_creature;
    t[29] = &h::spawn_all_creatures;
    t[30] = &h::plain_event<c_event_game_to_logic_debug_spawn_fish>;
    for (std::uint32_t id = 36; id <= 57; ++id)
        t[id] = &h::flip_debug_view;
    for (std::uint32_t id = 62; id <= 64; ++id)
        t[id] = &h::camera_shake;
    t[65] = [](context& c) { c.state.show_network_ui = !c.state.show_network_ui; };
    t[66] = &h::damage_raycast;
    t[67] = &h::damage_raycast;
    t[68] = &h::plain_event<c_event_game_to_logic_debug_ignite_tree>;
    t[69] = &h::plain_event<c_event_game_to_logic_debug_extinguish_all_trees>;
    t[70] = [](context& c) { c.state.recorder_record = c.ui.dev_record_toggle(); };
    t[71] = [](context& c) { c.state.recorder_clear_requested = true; };
    t[73] = &h::replay;
    t[75] = &h::plain_event<c_event_game_to_logic_debug_reload_particles>;
    for (std::uint32_t id = 78; id <= 81; ++id)
        t[id] = &h::select_panel;
    t[82] = &h::plain_event<c_event_game_to_logic_debug_physics_snapshot>;
    t[83] = &h::pause_scene;
    t[84] = &h::plain_event<c_event_game_to_logic_debug_scene_step>;
    for (std::uint32_t id = 96; id <= 100; ++id)
        t[id] = &h::give_misc;
    t[101] = [](context& c) { c.state.ocean_render_enabled = !c.state.ocean_render_enabled; };
    t[102] = &h::debug_component;
}

void c_game_state_simulation::handle_ui_action(vx_platform*, c_application_data*, game_state_switch&,
                                               game_to_logic_queue& game_events, std::uint32_t action)
{
    // Built on the first call and shared by all instances of the state. That works because the
    // entries hold no state of their own and get it through the context.
    static const std::array<simulation_action_handlers::handler, simulation_action_handlers::table_size>
        table = simulation_action_handlers::make_table();
    // The size test has to come first: an id of 107 or more would otherwise read past the table.
    if (action >= table.size() || table[action] == nullptr)
    {
        return;
    }
    simulation_action_handlers::context context{*this, *m_presentation, game_events, action};
    table[action](context);
}

// The index is read from the state, so a caller that switches panels sets dev_panel_index before
// calling, as select_panel does. The visibility is stored so that a later panel change can pass it
// on again.
void c_game_state_simulation::show_dev_panel(c_game_state_simulation& state, bool visible)
{
    state.dev_tabs_visible = visible;
    state.m_presentation->show_dev_panels(visible, state.dev_panel_index);
}
