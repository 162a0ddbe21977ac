// The logic's handling of the presentation's events: one entry per type id, the photo mode,
// fade, death-screen and bed notices.
#include "game/logic/presentation/logic_presentation.h"
#include "engine/core/math/vx_mat.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_world.h"
#include "world/events/event_queues.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/safe_path.h"
#include "net/messages/client_to_server_requests.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace
{

// One slot for each possible type id, 0 to 63. add() indexes with the class's id unchecked, so a
// new event class needs an id below this; handle_game_event ignores incoming ids at or above it.
constexpr std::uint32_t event_id_count = 64;
constexpr float default_field_of_view = 1.22f;
// With steps of 500 between tries, the last of the 15 points lies 7000 past the first.
constexpr std::int32_t whirlpool_tries = 15;

// Makes the request, lets `fill` write its fields and then hands ownership to the world. `fill`
// runs before this returns, so the callers' lambdas may capture their locals by reference.
template <typename Request, typename Fill>
void push_request(c_logic_world& world, Fill fill)
{
    auto request = vx_make_owned<Request>();
    fill(*request);
    world.push_request(std::move(request));
}

// World positions are doubles while directions are floats. Widening the direction first keeps the
// scaling by distances such as 1000 or 4000 in double precision.
vx_vec3d to_double(const vx_vec3& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// Sets only the translation; callers that need a turn multiply a rotation on the right.
vx_mat4d placed_at(const vx_vec3d& position)
{
    vx_mat4d transform;
    transform.set_translation(position);
    return transform;
}

// rand() & 0x7fff spread over -400..400.
double tile_offset()
{
    return static_cast<double>(std::rand() & 0x7fff) / 32767.0 * 800.0 - 400.0;
}

} // namespace

// One entry per type id; the event is the class of that id.
using game_event_entry = void (*)(logic_presentation& logic, c_logic_world& world,
                                  logic_to_game_queue& events, const c_event_game_to_logic& event);
using game_event_table = std::array<game_event_entry, event_id_count>;

namespace
{

// The event class a handler takes.
template <typename Handler>
struct handled_event;

// Picks the event class out of a handler's signature. A handler whose parameters do not follow
// this pattern matches nothing, so registering it fails to compile instead of leading to a wrong
// cast at run time.
template <typename Event>
struct handled_event<void (*)(logic_presentation&, c_logic_world&, logic_to_game_queue&, const Event&)>
{
    using type = Event;
};

} // namespace

// One handler per event kind, each taking its own class; table() registers them all. Nested in the
// logic, they reach its private steps.
struct logic_presentation::game_event_handlers
{
    // Kept apart from the photo mode's own pause flag, so changing one leaves the other as it was.
    static void on_set_is_simulation_paused(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                            const c_event_game_to_logic_set_is_simulation_paused& e)
    {
        l.m_state.is_simulation_paused = e.is_paused;
    }

    static void on_save_scene(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                              const c_event_game_to_logic_save_scene& e)
    {
        w.start_save(e.name, false);
    }

    // The work is in set_photo_mode because entering and leaving also touch the local character
    // and send several notices, not just the flag.
    static void on_set_is_photo_mode(logic_presentation& l, c_logic_world&, logic_to_game_queue& q,
                                     const c_event_game_to_logic_set_is_photo_mode& e)
    {
        l.set_photo_mode(e.is_photo_mode, q);
    }

    static void
    on_set_photo_mode_camera_parameters(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                        const c_event_game_to_logic_set_photo_mode_camera_parameters& e)
    {
        // This event carries numbers, where any value but 0 means on. The two single-flag handlers
        // below write the same state, so the last event handled wins.
        l.m_state.is_roll_with_player = e.is_roll_with_player != 0;
        l.m_state.is_render_player = e.is_render_player != 0;
    }

    static void on_reset_photo_mode(logic_presentation& l, c_logic_world&, logic_to_game_queue& q,
                                    const c_event_game_to_logic_reset_photo_mode&)
    {
        // The event asks for the full reset: the UI's values as well as the camera.
        l.reset_photo_mode(q, true);
    }

    static void on_toggle_photo_mode_paused(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                            const c_event_game_to_logic_toggle_photo_mode_paused&)
    {
        // A toggle carries no target value, so two of these events in a row cancel each other.
        // Entering photo mode sets the flag to true whatever it was before.
        l.m_state.is_photo_mode_paused = !l.m_state.is_photo_mode_paused;
    }

    static void on_set_is_roll_with_player(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                           const c_event_game_to_logic_set_is_roll_with_player& e)
    {
        l.m_state.is_roll_with_player = e.is_roll_with_player;
    }

    static void on_set_is_render_player(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                        const c_event_game_to_logic_set_is_render_player& e)
    {
        l.m_state.is_render_player = e.is_render_player;
    }

    static void on_toggle_cinematic_camera(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                           const c_event_game_to_logic_toggle_cinematic_camera&)
    {
        // Also a toggle. update_local_view reads the flag as third person, and leaving a bed
        // clears it.
        l.m_view.is_cinematic_camera = !l.m_view.is_cinematic_camera;
    }

    static void on_spawn_rogue_wave(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                    const c_event_game_to_logic_spawn_rogue_wave&)
    {
        // The wave is placed relative to the local character's eyes, so without a character there
        // is nothing to spawn it from.
        if (const c_scene_object_character* local = w.local_character())
            l.spawn_rogue_wave(*local);
    }

    static void on_spawn_whirlpool(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                   const c_event_game_to_logic_spawn_whirlpool&)
    {
        // Needs no local character, since the search starts from the view position.
        l.spawn_whirlpool();
    }

    static void on_spawn_tornado(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                 const c_event_game_to_logic_spawn_tornado&)
    {
        // The point is found before the request is made; the lambda only copies it. When the ray
        // hits nothing, it is the ray's far end, so a request is sent either way.
        const vx_vec3d point = l.camera_ray_point();
        push_request<c_client_to_server_request_spawn_tornado>(w, [&](auto& r) { r.position = point; });
    }

    static void on_spawn_meteor(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                const c_event_game_to_logic_spawn_meteor&)
    {
        const vx_vec3d point = l.camera_ray_point();
        push_request<c_client_to_server_request_spawn_meteor>(w,
                                                              [&](auto& r)
                                                              {
                                                                  r.position = point;
                                                                  r.magnitude = 1.0f;
                                                              });
    }

    static void on_spawn_volcanic_eruption(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                           const c_event_game_to_logic_spawn_volcanic_eruption&)
    {
        // Uses the view position itself, not the point the camera looks at as the tornado and the
        // meteor do.
        push_request<c_client_to_server_request_spawn_volcanic_eruption>(
            w, [&](auto& r) { r.position = l.m_view.view_position; });
    }

    static void on_spawn_megalodon(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                   const c_event_game_to_logic_spawn_megalodon&)
    {
        // Same path as the kraken below: kind 0 at size 11 here, kind 4 at size 1 there. No ocean
        // tile found means no request.
        if (const c_scene_object_character* local = w.local_character())
            l.spawn_sea_monster(*local, 0, 11.0f);
    }

    static void on_spawn_kraken(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                const c_event_game_to_logic_spawn_kraken&)
    {
        if (const c_scene_object_character* local = w.local_character())
            l.spawn_sea_monster(*local, 4, 1.0f);
    }

    static void on_key_action(logic_presentation& l, c_logic_world&, logic_to_game_queue& q,
                              const c_event_game_to_logic_key_action& e)
    {
        // The key is handled by the owner's interaction object, which gets the event queue so that
        // it can answer in the same call.
        l.m_links.owner.interaction().handle_key_action(q, e.action, e.state);
    }

    static void on_clear_keypad_button(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                       const c_event_game_to_logic_clear_keypad_button&)
    {
        // The flag and the stored button are cleared together, so that a later reader finds
        // neither a set flag nor a stale button. Both calls return references, which is why they
        // can be assigned to.
        l.m_links.owner.interaction().has_keypad_button() = false;
        l.m_links.owner.interaction().keypad_button() = {};
    }

    static void on_set_map_minimised(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                     const c_event_game_to_logic_set_map_minimised& e)
    {
        l.m_view.is_map_minimised = e.is_minimised;
    }

    static void on_set_audio_volumes(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                     const c_event_game_to_logic_set_audio_volumes& e)
    {
        // Entry 3 is scaled by entry 0 and held to 0..1: 0.8 with 0.5 gives 0.4. Entries 1 and 2
        // are only made finite and are passed on without a clamp.
        const auto& v = e.volumes;
        // NaN fails every comparison of the clamp, so it is made 0 first.
        const float main_source = std::clamp(finite_or_zero(v[3] * v[0]), 0.0f, 1.0f);
        w.set_audio_volumes(finite_or_zero(v[1]), finite_or_zero(v[2]), main_source);
    }

    static void on_set_camera_controller_status(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                                const c_event_game_to_logic_set_camera_controller_status& e)
    {
        // The controller's values become the logic's view. A later update_local_view builds on
        // this rotation but replaces the position with the character's eyes, except in photo mode
        // or without a character, where it returns early and these values stay.
        l.m_view.view_position = e.camera_position;
        l.m_view.view_rotation = e.rotation;
        l.m_view.view_yaw = e.yaw;
        l.m_view.view_pitch = e.pitch;
        l.m_view.view_distance = e.current_distance;
        l.m_view.view_mode_distance = e.mode_distance;
        l.m_view.view_zoom_progress = e.zoom_progress;
        c_scene_object_character* local = w.local_character();
        // In photo mode the camera moves on its own, so its angles must not turn the character's
        // head.
        if (local != nullptr && !l.m_state.is_photo_mode)
        {
            local->logic_state.target_look_yaw = e.yaw;
            local->logic_state.target_look_pitch = e.pitch;
        }
    }

    static void on_unlock_islands(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                  const c_event_game_to_logic_unlock_islands&)
    {
        // The islands are unlocked in this world directly and also requested from the server. The
        // request has no fields to fill, hence the empty lambda.
        w.unlock_all_islands();
        push_request<c_client_to_server_request_purchase_islands_all>(w, [](auto&) {});
    }

    static void on_unlock_components(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                     const c_event_game_to_logic_unlock_components&)
    {
        // Unlike the islands, this changes the local world only; no request is pushed from here.
        w.unlock_all_components();
    }

    static void on_debug_set_vehicle_render_mode(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                                 const c_event_game_to_logic_debug_set_vehicle_render_mode& e)
    {
        l.m_state.vehicle_render_mode = e.mode;
    }

    static void on_debug_set_is_scene_paused(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                             const c_event_game_to_logic_debug_set_is_scene_paused& e)
    {
        l.m_state.is_scene_paused = e.is_paused;
    }

    static void on_debug_scene_step(logic_presentation& l, c_logic_world&, logic_to_game_queue&,
                                    const c_event_game_to_logic_debug_scene_step&)
    {
        // Only raises the flag; several step events handled before it is read count as one step.
        l.m_state.is_scene_step = true;
    }

    static void on_debug_reload_particles(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                          const c_event_game_to_logic_debug_reload_particles&)
    {
        w.reload_particles();
    }

    static void on_debug_add_damage_raycast(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                            const c_event_game_to_logic_debug_add_damage_raycast&)
    {
        w.add_debug_damage_rays();
    }

    static void on_debug_ignite_tree(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                     const c_event_game_to_logic_debug_ignite_tree&)
    {
        // The search is centred on the view, not on the character, and is given a radius of 100.
        w.ignite_nearest_tree(l.m_view.view_position, 100.0f);
    }

    static void on_debug_extinguish_all_trees(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                              const c_event_game_to_logic_debug_extinguish_all_trees&)
    {
        w.extinguish_all_trees();
    }

    static void on_debug_spawn_vehicle(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                       const c_event_game_to_logic_debug_spawn_vehicle& e)
    {
        // The spawn place comes from the character's eyes and look direction, so the event is
        // dropped when there is no character.
        if (const c_scene_object_character* local = w.local_character())
            l.debug_spawn_vehicle(*local, e.file_name, e.folder);
    }

    static void on_debug_spawn_character(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                         const c_event_game_to_logic_debug_spawn_character& e)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        // Five units ahead of the eyes along the camera's direction, including its pitch: looking
        // down puts the point below eye level.
        const vx_vec3d at = local->logic_state.eye_position + to_double(l.camera_forward()) * 5.0;
        push_request<c_client_to_server_request_debug_spawn_character>(
            w,
            [&](auto& r)
            {
                // The request's fields have general names: value_a carries the outfit, value_b the
                // world's time cut to 32 bits, and item_type the equipment.
                r.transform = placed_at(at);
                r.value_c = 0;
                r.value_a = static_cast<std::uint32_t>(e.outfit);
                r.value_b = static_cast<std::uint32_t>(w.time_now_ms());
                r.flag = e.is_male != 0;
                r.item_type = static_cast<std::uint32_t>(e.equipment);
            });
    }

    static void on_debug_spawn_dynamic_object(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                              const c_event_game_to_logic_debug_spawn_dynamic_object& e)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        // A yaw that is not finite would make the sine and cosine NaN and spoil the whole
        // transform, so it becomes 0, which is no turn.
        const float yaw = finite_or_zero(e.value);
        // Columns (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
        vx_mat3 yaw_rotation;
        // The indices run down the columns, so m[2] is the bottom of the first column and m[6] the
        // top of the third. The entries not written here keep the values of a new matrix, so the
        // turn relies on that being the identity.
        yaw_rotation.m[0] = std::cos(yaw);
        yaw_rotation.m[2] = -std::sin(yaw);
        yaw_rotation.m[6] = std::sin(yaw);
        yaw_rotation.m[8] = std::cos(yaw);
        vx_mat4d rotation;
        rotation.set_rotation(yaw_rotation);
        // The rotation stands on the right of the translation, so the object turns about its own
        // origin and stays at this point; the other order would swing it around the world's
        // origin. The record is created in the world directly, not through a request.
        const vx_vec3d at = local->logic_state.eye_position + to_double(l.camera_forward()) * 5.0;
        (void)w.create_object_record(e.kind, placed_at(at) * rotation);
    }

    static void on_debug_spawn_animal(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                      const c_event_game_to_logic_debug_spawn_animal& e)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        // Raised by 10 above the point ahead of the eyes, measured along the world's vertical
        // whatever the camera's pitch.
        const vx_vec3d at =
            local->logic_state.eye_position + to_double(l.camera_forward()) * 5.0 + vx_vec3d(0.0, 10.0, 0.0);
        push_request<c_client_to_server_request_debug_spawn_animal>(w,
                                                                    [&](auto& r)
                                                                    {
                                                                        r.transform = placed_at(at);
                                                                        r.kind = static_cast<std::uint32_t>(
                                                                            e.kind);
                                                                        // The event's count travels in the request's size
                                                                        // field, the same field spawn_sea_monster fills with
                                                                        // a size.
                                                                        r.size = e.count;
                                                                    });
    }

    static void on_debug_spawn_creature(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                        const c_event_game_to_logic_debug_spawn_creature& e)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        // The event's own offset is added along the world axes, not turned with the camera. The
        // height gets 5 more: a y of 2 ends 7 above the point ahead of the eyes.
        const vx_vec3d at = local->logic_state.eye_position + to_double(l.camera_forward()) * 5.0 +
                            vx_vec3d(e.x, static_cast<double>(e.y) + 5.0, e.z);
        push_request<c_client_to_server_request_spawn_creature>(w,
                                                                [&](auto& r)
                                                                {
                                                                    r.transform = placed_at(at);
                                                                    r.kind =
                                                                        static_cast<std::uint32_t>(e.kind);
                                                                    r.size = e.count;
                                                                });
    }

    static void on_debug_spawn_fish(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                    const c_event_game_to_logic_debug_spawn_fish&)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        const vx_vec3d at =
            local->logic_state.eye_position + to_double(l.camera_forward()) * 5.0 + vx_vec3d(0.0, 10.0, 0.0);
        push_request<c_client_to_server_request_spawn_fish>(w,
                                                            [&](auto& r)
                                                            {
                                                                // A random kind from 0 to 42.
                                                                r.kind = static_cast<std::uint32_t>(
                                                                    std::rand() % 43);
                                                                r.position = at;
                                                                r.size = 1.0f;
                                                            });
    }

    static void on_spawn_emp(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                             const c_event_game_to_logic_spawn_emp&)
    {
        const c_scene_object_character* local = w.local_character();
        if (local == nullptr)
            return;
        push_request<c_client_to_server_request_spawn_emp>(w,
                                                           [&](auto& r)
                                                           {
                                                               // Reading through `local` inside the lambda is fine
                                                               // because push_request runs it at once, before the
                                                               // character can go away.
                                                               r.position = local->logic_state.eye_position;
                                                               r.value = 1200;
                                                               r.radius = 100.0f;
                                                               r.value_b = 200.0f;
                                                           });
    }

    static void on_debug_toggle_flying(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                                       const c_event_game_to_logic_debug_toggle_flying& e)
    {
        l.m_state.is_flying = e.is_flying;
        // Ending the flight asks the server to move the player to where the view has flown;
        // starting it needs no move and sends nothing.
        if (!e.is_flying)
            push_request<c_client_to_server_request_teleport>(w, [&](auto& r)
                                                              { r.position = l.m_view.view_position; });
    }

    static void on_debug_physics_snapshot(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                          const c_event_game_to_logic_debug_physics_snapshot&)
    {
        w.request_physics_snapshot();
    }

    static void on_spawn_addon_location(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                        const c_event_game_to_logic_spawn_addon_location& e)
    {
        w.spawn_addon_location(e);
    }

    static void on_clear_radiation(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                   const c_event_game_to_logic_clear_radiation&)
    {
        // Cleared here and also requested from the server, in the same way as the island unlock.
        w.clear_radiation();
        push_request<c_client_to_server_request_clear_radiation>(w, [](auto&) {});
    }

    static void on_give_equipment(logic_presentation& l, c_logic_world& w, logic_to_game_queue& q,
                                  const c_event_game_to_logic_give_equipment& e)
    {
        // Takes the character as non-const, unlike the spawn handlers, because the item is written
        // straight into its inventory.
        if (c_scene_object_character* local = w.local_character())
            l.give_equipment(*local, e.item_type, e.amount, e.uses, q);
    }

    static void on_set_drill_speed(logic_presentation&, c_logic_world& w, logic_to_game_queue&,
                                   const c_event_game_to_logic_set_drill_speed& e)
    {
        // A speed that is not finite is dropped and the old one stays, where the spawn yaw above
        // falls back to 0.
        if (std::isfinite(e.speed))
            w.set_drill_speed(e.speed);
    }

    static void on_oil_spill(logic_presentation& l, c_logic_world& w, logic_to_game_queue&,
                             const c_event_game_to_logic_oil_spill&)
    {
        // Centred on the view position, so a camera away from the character puts the oil where the
        // camera is.
        w.add_oil(l.m_view.view_position, 200.0f);
    }

    // The entry of the handler's event class calls it with the event as that class.
    template <auto handle>
    static void add(game_event_table& table)
    {
        using event_type = typename handled_event<decltype(handle)>::type;
        // `handle` is a template argument, so the lambda captures nothing and converts to the
        // plain function pointer the table stores. The downcast is right only as long as an
        // event's get_type() matches the type_id of its class. Two classes sharing an id would
        // overwrite each other's slot, leaving the one added last.
        table[event_type::type_id] = [](logic_presentation& logic, c_logic_world& world,
                                        logic_to_game_queue& events, const c_event_game_to_logic& event)
        { handle(logic, world, events, static_cast<const event_type&>(event)); };
    }

    // Every handler, registered in one place; built once.
    static const game_event_table& table()
    {
        // A function-local static: the lambda runs on the first call only, and the language makes
        // that first call safe between threads.
        static const game_event_table built = []
        {
            // The braces set every slot to null, which is what handle_game_event tests for;
            // without them unused slots would hold garbage pointers.
            game_event_table t{};
            // The order of these lines does not matter, since each handler goes to the slot of its
            // own event's id. A handler that is written but not added here is never called: its
            // slot stays null and its events are silently ignored.
            add<&on_set_is_simulation_paused>(t);
            add<&on_save_scene>(t);
            add<&on_set_is_photo_mode>(t);
            add<&on_set_photo_mode_camera_parameters>(t);
            add<&on_reset_photo_mode>(t);
            add<&on_toggle_photo_mode_paused>(t);
            add<&on_set_is_roll_with_player>(t);
            add<&on_set_is_render_player>(t);
            add<&on_toggle_cinematic_camera>(t);
            add<&on_spawn_rogue_wave>(t);
            add<&on_spawn_whirlpool>(t);
            add<&on_spawn_tornado>(t);
            add<&on_spawn_meteor>(t);
            add<&on_spawn_volcanic_eruption>(t);
            add<&on_spawn_megalodon>(t);
            add<&on_spawn_kraken>(t);
            add<&on_key_action>(t);
            add<&on_clear_keypad_button>(t);
            add<&on_set_map_minimised>(t);
            add<&on_set_audio_volumes>(t);
            add<&on_set_camera_controller_status>(t);
            add<&on_unlock_islands>(t);
            add<&on_unlock_components>(t);
            add<&on_debug_set_vehicle_render_mode>(t);
            add<&on_debug_set_is_scene_paused>(t);
            add<&on_debug_scene_step>(t);
            add<&on_debug_reload_particles>(t);
            add<&on_debug_add_damage_raycast>(t);
            add<&on_debug_ignite_tree>(t);
            add<&on_debug_extinguish_all_trees>(t);
            add<&on_debug_spawn_vehicle>(t);
            add<&on_debug_spawn_character>(t);
            add<&on_debug_spawn_dynamic_object>(t);
            add<&on_debug_spawn_animal>(t);
            add<&on_debug_spawn_creature>(t);
            add<&on_debug_spawn_fish>(t);
            add<&on_spawn_emp>(t);
            add<&on_debug_toggle_flying>(t);
            add<&on_debug_physics_snapshot>(t);
            add<&on_spawn_addon_location>(t);
            add<&on_clear_radiation>(t);
            add<&on_give_equipment>(t);
            add<&on_set_drill_speed>(t);
            add<&on_oil_spill>(t);
            return t;
        }();
        return built;
    }
};

// Looks the event's id up in the table and calls the entry with this object, its world and the
// outgoing queue. The handler runs to its end before this returns.
void logic_presentation::handle_game_event(logic_to_game_queue& events, const c_event_game_to_logic& event)
{
    const game_event_table& table = game_event_handlers::table();
    const std::uint32_t id = event.get_type();
    // The range is tested before the slot is read, so an id of 64 or more never indexes the table.
    // Such ids and those with an empty slot do nothing.
    if (id < table.size() && table[id] != nullptr)
        table[id](*this, m_world, events, event);
}

// The nearest thing the camera looks at within 1000 units; when the ray hits nothing, the point
// 1000 units ahead. Callers therefore get a usable position in either case.
vx_vec3d logic_presentation::camera_ray_point()
{
    const vx_vec3d start = m_view.view_position;
    const vx_vec3d end = start + to_double(camera_forward()) * 1000.0;
    return m_world.ray_cast_closest(start, end).value_or(end);
}

// Starts the wave far upwind of the character, so that the wind direction points from the wave
// towards the character.
void logic_presentation::spawn_rogue_wave(const c_scene_object_character& local)
{
    const vx_vec3 wind = m_world.sample_wind(local.logic_state.eye_position);
    // Only the horizontal wind counts; a vertical part would shorten the distance after the
    // normalise.
    vx_vec2 direction{wind.x, wind.z};
    // Calm (or broken) wind: (1, 0).
    direction.normalise();
    // Wind of 3 along x and 4 along z gives the direction (0.6, 0.8), so the wave starts at the
    // eyes minus 2400 in x and 3200 in z. The height stays that of the eyes.
    const vx_vec3d at = local.logic_state.eye_position - vx_vec3d(direction.x, 0.0, direction.y) * 4000.0;
    push_request<c_client_to_server_request_spawn_rogue_wave>(m_world,
                                                              [&](auto& r)
                                                              {
                                                                  r.position = at;
                                                                  r.magnitude = 1.0f;
                                                              });
}

// Walks outwards from the view in the direction it faces and asks for a whirlpool at the first
// point that has deep ground or high enough waves. If none of the points fits, nothing is
// requested.
void logic_presentation::spawn_whirlpool()
{
    const vx_vec3 forward = camera_forward();
    // The first point follows the full camera direction, pitch included. With a level view the
    // points lie 250, 750, 1250 and so on up to 7250 away.
    vx_vec3d candidate = m_view.view_position + to_double(forward) * 250.0;
    // The step drops the vertical part, so later points keep the first one's height and move a
    // full 500 horizontally even when the camera looks steeply down.
    vx_vec3d step(forward.x, 0.0, forward.z);
    step.normalise();
    for (std::int32_t i = 0; i < whirlpool_tries; ++i, candidate += step * 500.0)
    {
        // The height is optional. Where the tile gives none, the point does not count as deep and
        // the wave scale alone decides.
        const std::optional<float> terrain = m_world.tile_terrain_height(candidate);
        const bool deep = terrain && *terrain < -50.0f;
        if (deep || m_world.ocean_wave_scale(candidate) > 0.275f)
        {
            push_request<c_client_to_server_request_spawn_whirlpool>(m_world,
                                                                     [&](auto& r)
                                                                     {
                                                                         r.position = candidate;
                                                                         r.magnitude = 1.0f;
                                                                     });
            // Stops at the first match, so one event makes at most one whirlpool.
            return;
        }
    }
}

// Picks an ocean tile around the character, then a random spot in it, and requests an animal of
// the given kind and size there. It uses the same request as the debug animal event.
void logic_presentation::spawn_sea_monster(const c_scene_object_character& local, std::uint32_t kind,
                                           float size)
{
    const std::optional<vx_vec2i> cell =
        m_world.pick_random_ocean_tile(local.logic_state.eye_position, 0.0f, 1000.0f);
    // With no suitable tile the spawn is dropped instead of falling back to a place on land.
    if (!cell)
        return;
    // Two named draws fix their order: z first, then x. Calling tile_offset() twice inside the
    // constructor's arguments would leave the order to the compiler.
    const double r2 = tile_offset();
    const double r1 = tile_offset();
    // Tiles are 1000 apart and the offset is at most 400 either way. Cell (2, -1) gives x from
    // 1600 to 2400 and z from -1400 to -600, so the ranges of neighbouring tiles never overlap.
    // The height is fixed at -20.
    const vx_vec3d at(cell->x * 1000.0 + r1, -20.0, cell->y * 1000.0 + r2);
    push_request<c_client_to_server_request_debug_spawn_animal>(m_world,
                                                                [&](auto& r)
                                                                {
                                                                    r.transform = placed_at(at);
                                                                    r.kind = kind;
                                                                    r.size = size;
                                                                });
}

void logic_presentation::debug_spawn_vehicle(const c_scene_object_character& local, const vx_string& path,
                                             std::int32_t source)
{
    const vx_mat3 yaw = vx_mat3_rotation_y(local.logic_state.look_yaw);
    // The offset of 5 up and 10 ahead is turned by the character's yaw only, so looking up or down
    // does not move the vehicle into the ground or the air.
    const vx_vec3d at = local.logic_state.eye_position + to_double(yaw * vx_vec3(0.0f, 5.0f, 10.0f));
    if (source == 1)
    {
        // The file is read here and uploaded; the upload needs the vehicle file work, so a
        // readable file goes no further for now.
        if (check_relative_path(path.view()) != e_path_check::ok)
            return;
        vx_string text;
        (void)m_world.read_user_file(path, text);
        return;
    }
    push_request<c_client_to_server_request_debug_spawn_vehicle>(m_world,
                                                                 [&](auto& r)
                                                                 {
                                                                     r.transform = placed_at(at);
                                                                     r.file_path = path;
                                                                 });
}

// Puts the item straight into one of the character's slots, replacing what was there, and then
// sends the inventory UI the new state. A refused item or slot changes nothing and sends nothing.
void logic_presentation::give_equipment(c_scene_object_character& local, std::int32_t item_type, float amount,
                                        std::int32_t uses, logic_to_game_queue& events)
{
    // Tested before anything is written, so an unknown item type never reaches a slot.
    if (!inventory_item_is_valid(item_type))
        return;
    c_inventory_slot slot;
    slot.item = item_type;
    // The event's amount is stored in the slot's oxygen field, whatever the item is.
    slot.oxygen = amount;
    slot.uses = uses;
    // While a large item is held, the target is slot 0 and not the active slot.
    const std::uint32_t index =
        local.logic_state.has_large_item ? 0 : local.logic_state.inventory.active_index;
    // The active index is state from elsewhere, so it is checked before it is used to write into
    // the slots.
    if (index >= local.logic_state.inventory.slots.size())
        return;
    local.logic_state.inventory.slots[index] = slot;
    push_new_event<c_event_logic_to_game_update_inventory_ui>(
        events,
        [&](auto& e)
        {
            e.active_slot = index;
            // The whole inventory is sent, not just the changed slot. The event's array must hold
            // at least as many slots as the character's, because the copy runs to the end of the
            // source.
            std::copy(local.logic_state.inventory.slots.begin(), local.logic_state.inventory.slots.end(),
                      e.slots.begin());
        });
}

void logic_presentation::unlock_all_component_definitions()
{
    m_world.unlock_all_component_definitions();
}

// Moves a running fade on by one tick and sends the new black overlay. From 0 to 1 over 4 ticks,
// the calls send alpha bytes 63, 127, 191 and 255. Once the fade has ended, later calls return at
// once and send nothing.
void logic_presentation::advance_fade(logic_to_game_queue& events)
{
    if (!m_state.is_fading)
    {
        return;
    }
    // Counts up to the length but never past it, so the progress below cannot exceed 1.
    if (m_state.fade_tick < m_state.fade_ticks)
    {
        ++m_state.fade_tick;
    }
    if (m_state.fade_tick >= m_state.fade_ticks)
    {
        m_state.fade_tick = m_state.fade_ticks;
        // The flag drops in the same call that reaches the end, but the code goes on to send the
        // final value; returning here would leave the screen just short of its target.
        m_state.is_fading = false;
    }
    // A fade of no ticks counts as complete, which avoids dividing by zero and lands on the target
    // in its first call.
    const float progress = m_state.fade_ticks == 0 ? 1.0f
                                                   : static_cast<float>(m_state.fade_tick) /
                                                         static_cast<float>(m_state.fade_ticks);
    // The clamp keeps the product with 255 inside a byte, since converting a float outside that
    // range to an 8-bit integer is undefined.
    const float alpha =
        std::clamp(m_state.fade_from + (m_state.fade_to - m_state.fade_from) * progress, 0.0f, 1.0f);
    push_new_event<c_event_logic_to_game_set_fade>(
        events,
        [&](auto& e) {
            e.colour = vx_color{0, 0, 0, static_cast<std::uint8_t>(alpha * 255.0f)};
        });
}

// Replaces whatever fade was running and sends its first value now; advance_fade sends the rest,
// one per call.
void logic_presentation::start_fade(logic_to_game_queue& events, float from, float to, std::uint32_t duration)
{
    m_state.is_fading = true;
    // Restarting the count matters when a fade interrupts another: the old tick would make the new
    // one begin partway through.
    m_state.fade_tick = 0;
    m_state.fade_ticks = duration;
    m_state.fade_to = to;
    m_state.fade_from = from;
    // The first value is `from`; a fade of no ticks starts at 0 and divides nothing.
    const float value = duration == 0 ? 0.0f : std::clamp(finite_or_zero(from), 0.0f, 1.0f);
    push_new_event<c_event_logic_to_game_set_fade>(
        events,
        [&](auto& e) {
            e.colour = vx_color{0, 0, 0, static_cast<std::uint8_t>(value * 255.0f)};
        });
}

// Keeps three things in step: the presentation's flag, the local character's flag and the UI's
// camera. The mode itself changes even without a local character; the character's flag and the
// camera notice are then left out.
void logic_presentation::set_photo_mode(bool on, logic_to_game_queue& events)
{
    m_state.is_photo_mode = on;
    // Sent whether or not the value changed, so a repeated event repeats the notices.
    push_new_event<c_event_logic_to_game_set_is_photo_mode>(events, [&](auto& e) { e.is_photo_mode = on; });
    c_scene_object_character* local = m_world.local_character();
    if (on)
    {
        push_new_event<c_event_logic_to_game_analytics_progress>(events, [](auto& e) { e.stage = 5; });
        // Photo mode begins paused; on_toggle_photo_mode_paused can lift that afterwards.
        m_state.is_photo_mode_paused = true;
        if (local != nullptr)
        {
            m_state.is_photo_mode_character = true;
            local->logic_state.is_photo_mode = true;
            push_new_event<c_event_logic_to_game_set_camera_to_photo_mode_ui>(events, [](auto&) {});
        }
        return;
    }
    if (local != nullptr)
    {
        // The same camera notice is sent on entering and on leaving. The mode is carried by the
        // set_is_photo_mode event already queued ahead of it.
        push_new_event<c_event_logic_to_game_set_camera_to_photo_mode_ui>(events, [](auto&) {});
        m_state.is_photo_mode_character = false;
        local->logic_state.is_photo_mode = false;
        // Stage 0 ends the stage set on entering: photo mode sends 5 and the bed sends 1, and
        // leaving either sends 0.
        push_new_event<c_event_logic_to_game_analytics_progress>(events, [](auto& e) { e.stage = 0; });
    }
}

// Changes none of the logic's own photo state; it only sends notices. Photo mode stays on or off
// as it was.
void logic_presentation::reset_photo_mode(logic_to_game_queue& events, bool reset_ui)
{
    // With `reset_ui` false only the camera notice can go out, and the UI keeps the values the
    // player chose.
    if (reset_ui)
    {
        push_new_event<c_event_logic_to_game_reset_photo_mode_ui>(events,
                                                                  [&](auto& e)
                                                                  {
                                                                      e.field_of_view = default_field_of_view;
                                                                      // The time of day is read from the world now, so the
                                                                      // UI returns to the actual time, while the field of
                                                                      // view goes back to a fixed default.
                                                                      e.time_of_day = m_world.time_of_day();
                                                                  });
    }
    if (m_world.local_character() != nullptr)
        push_new_event<c_event_logic_to_game_set_camera_to_photo_mode_ui>(events, [](auto&) {});
}

// Shows or hides the death screen. Showing it also shortens the character's timer, ends a rogue
// game's save, takes the player out of bed and switches to third person; hiding it undoes only the
// view and the notice.
void logic_presentation::set_death_screen(c_scene_object_character* character, bool shown,
                                          logic_to_game_queue& events)
{
    // Only a change gets past here, so the steps below, deleting the save among them, run once per
    // showing even if the caller repeats itself every tick.
    if (shown == m_state.is_death_screen)
        return;
    m_state.is_death_screen = shown;
    if (!shown)
    {
        push_new_event<c_event_logic_to_game_set_is_death_screen>(events,
                                                                  [](auto& e) { e.is_death_screen = false; });
        // Returns the character to first person; showing the screen sets this to 1.
        if (character != nullptr)
            character->logic_state.third_person_view = 0;
        return;
    }
    // The owner record is needed for the timer, and a character may have none. Characters of a
    // kind other than 0 keep theirs untouched, and a dedicated server skips this step.
    if (!m_role.is_dedicated_server && character != nullptr && character->kind() == 0 &&
        character->owner_record != nullptr)
    {
        // A reference, so the assignment below writes into the owner's record. The timer is only
        // ever shortened: 1000 becomes 301, while 100 stays 100.
        std::int32_t& timer = character->owner_record->pseudo_incapacitated_ticks;
        timer = std::min(timer, 301);
    }
    if (!m_role.is_dedicated_server && m_world.is_rogue_mode())
    {
        // The rogue name comes from a save file: only a plain save name is ever deleted.
        const vx_string name = m_world.rogue_save_name();
        if (check_save_name(name.view()) == e_save_name_check::ok)
            m_world.delete_save(name);
        // Sent in rogue mode even when the name was refused and no file was deleted.
        push_new_event<c_event_logic_to_game_set_resume_save_name>(events, [](auto&) {});
    }
    // Comes before the death notice, so that the bed's own notices are queued first. It does
    // nothing when the player was not in bed or there is no character.
    set_in_bed(false, character, events);
    push_new_event<c_event_logic_to_game_set_is_death_screen>(events,
                                                              [](auto& e) { e.is_death_screen = true; });
    if (character != nullptr)
        character->logic_state.third_person_view = 1;
}

// Records the change and tells the UI. Getting up also ends the cinematic camera and tells the
// server that the player is awake.
void logic_presentation::set_in_bed(bool in_bed, c_scene_object_character* character,
                                    logic_to_game_queue& events)
{
    // The character is only tested, not used: without one the state stays unchanged. A repeated
    // value returns here too, so the notices go out once per change.
    if (character == nullptr || in_bed == m_state.is_in_bed)
        return;
    m_state.is_in_bed = in_bed;
    if (in_bed)
    {
        push_new_event<c_event_logic_to_game_set_is_in_bed>(events, [](auto& e) { e.is_in_bed = true; });
        push_new_event<c_event_logic_to_game_analytics_progress>(events, [](auto& e) { e.stage = 1; });
        return;
    }
    // Lets the view return to what the character's own third-person flag says in the next
    // update_local_view.
    m_view.is_cinematic_camera = false;
    push_new_event<c_event_logic_to_game_set_is_in_bed>(events, [](auto& e) { e.is_in_bed = false; });
    push_new_event<c_event_logic_to_game_analytics_progress>(events, [](auto& e) { e.stage = 0; });
    // Only getting up sends a sleep request from here; lying down sends notices to the game but
    // nothing to the server.
    push_request<c_client_to_server_request_set_sleep>(m_world, [](auto& r) { r.is_asleep = false; });
}
