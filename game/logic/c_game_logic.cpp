#include "game/logic/c_game_logic.h"

#include "game/logic/character_item_steps.h"
#include "game/logic/handle_forces.h"
#include "game/logic/view_surroundings.h"
#include "net/messages/c_client_to_server_request.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/event_queues.h"
#include "world/scene/c_scene.h"

#include <algorithm>

namespace
{

constexpr std::int32_t character_editor_state = 2;

} // namespace

c_game_logic::c_game_logic(c_logic_world& world, logic_role role) : m_world(world), m_role(role) {}

c_game_logic::~c_game_logic()
{
    if (m_script_operators != nullptr)
        m_script_operators->bind_logic_links({}, {});
}

void c_game_logic::bind_script_operations(logic_script_operations* operations)
{
    if (m_script_operators != nullptr && m_script_operators != operations)
        m_script_operators->bind_logic_links({}, {});
    m_script_operators = operations;
    if (m_script_operators == nullptr)
        return;
    m_script_operators->bind_logic_links([this] { return m_world.addons(); }, [this](std::uint32_t vehicle_id)
                                         { eject_characters_from_vehicle(vehicle_id); });
}

bool c_game_logic::world_steps() const
{
    if (m_presentation.state().is_photo_mode && m_presentation.state().is_photo_mode_paused &&
        !m_role.is_dedicated_server)
    {
        return false;
    }
    return !m_presentation.state().is_simulation_paused &&
           !(m_presentation.state().is_scene_paused && !m_presentation.state().is_scene_step);
}

void c_game_logic::tick(c_logic_peer_session& session, logic_to_game_queue& events,
                        const logic_tick_settings& settings)
{
    const std::uint64_t network_tick = session.network_tick();
    take_first_tick(network_tick);
    if (world_steps())
    {
        run_scripts();
        finish_physics_step(session);
        push_currency(events);
        update_local_player(events, settings);
        tick_characters(session, events);
        update_characters(events);
        update_character_attachments();
        update_segments_and_drilling(session, network_tick);
        if (m_presentation.state().is_tooltips_enabled)
        {
            m_world.update_tooltips();
        }
        update_object_records();
        m_presentation.update_local_view();
        run_world_tick(network_tick);
        m_presentation.advance_fade(events);
        m_world.prepare_physics_step(network_tick);
        m_world.execute_physics_commands();
        post_physics_step(network_tick, settings);
        m_presentation.state().is_scene_step = false;
    }
    else
    {
        update_paused_sky();
    }
    update_photo_mode();
    m_presentation.push_map_camera_transforms(events);
    update_tiles_and_trees();
    // A single step was used up above.
    if (world_steps())
    {
        after_step(events);
    }
    release_distant_controls(events);
    count_use_hold();
    m_interaction.count_interaction_timers();
    shake_volcano(events);
    update_listener();
    if (world_steps())
    {
        update_breathing();
    }
    push_every_tick_events(events);
    m_session_state.last_tick = network_tick;
}

void c_game_logic::update_segments_and_drilling(c_logic_peer_session& session, std::uint64_t network_tick)
{
    c_scene* scene = m_world.scene();
    if (!m_role.is_authority || scene == nullptr)
        return;
    const auto push = [this](vx_owned_ptr<c_client_to_server_request> request)
    { m_world.push_request(std::move(request)); };
    interaction_segment_context segments{scene->layers, scene->vehicles, push};
    update_interaction_segments(m_segment_pass, segments);
    m_drilling.seed_once(scene->tiles.seed);
    mineral_drilling_context mining{scene->minerals, scene->layers, &session, push};
    // The lumps share the machines' ore budget of the tick with the dispensers.
    mining.take_lump_budget = [scene, network_tick] { return scene->machine_ore.take(network_tick); };
    update_mineral_drilling(m_drilling, mining);
}

void c_game_logic::take_first_tick(std::uint64_t network_tick)
{
    if (m_session_state.last_tick == 0)
    {
        m_session_state.last_tick = network_tick;
    }
}

void c_game_logic::run_scripts()
{
    if (m_session_state.is_session_started)
    {
        if (m_script_operators != nullptr)
            m_script_operators->begin_script_tick();
        m_world.run_scripts();
        if (m_script_operators != nullptr)
            m_script_operators->end_script_tick();
    }
}

void c_game_logic::finish_physics_step(c_logic_peer_session& session)
{
    if (!m_world.physics_step_pending())
    {
        return;
    }
    if (const std::optional<std::uint64_t> waited = m_world.wait_physics_step())
    {
        m_physics_rate_chooser.add_wait_sample(*waited);
    }
    m_world.execute_physics_commands();
    m_world.read_back_physics();
    broadcast_vehicle_body_motion_states(session);
    broadcast_dynamic_motion_states(session);
    broadcast_wildlife_motion_states(session);
    m_world.apply_physics_results();
}

void c_game_logic::push_currency(logic_to_game_queue& events)
{
    const logic_currency currency = m_world.currency();
    push_new_event<c_event_logic_to_game_set_currency_display>(events,
                                                               [&](auto& e)
                                                               {
                                                                   e.money = currency.money;
                                                                   e.research_points =
                                                                       currency.research_points;
                                                               });
}

void c_game_logic::update_local_player(logic_to_game_queue& events, const logic_tick_settings& settings)
{
    c_scene_object_character* local = m_world.local_character();
    if (local != nullptr)
    {
        m_world.character_actions(*local);
        if (local->seat == nullptr)
        {
            push_new_event<c_event_logic_to_game_update_pilot_seat_labels>(events,
                                                                           [](auto& e) { e.is_shown = 0; });
        }
    }
    m_use_left_ticks = m_is_use_left_held ? m_use_left_ticks + 1 : 0;
    m_use_right_ticks = m_is_use_right_held ? m_use_right_ticks + 1 : 0;
    if (local == nullptr)
    {
        return;
    }
    local->logic_state.is_first_person =
        !local->logic_state.is_third_person && m_presentation.view().view_distance < 0.5f &&
        !m_presentation.state().is_photo_mode && settings.current_game_state != character_editor_state;
}

void c_game_logic::update_characters(logic_to_game_queue& events)
{
    const bool has_local = m_world.local_character() != nullptr;
    const std::uint32_t count = m_world.character_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_scene_object_character& character = m_world.character_at(i);
        const bool changed = update_item_suppression(
            character, [&](std::uint32_t slot) { m_world.on_item_suppression_changed(character, slot); });
        if (changed && character.is_local_player)
        {
            push_new_event<c_event_logic_to_game_update_inventory_ui>(
                events,
                [&](auto& e)
                {
                    e.active_slot = character.logic_state.inventory.get_active_index(false);
                    std::copy(character.logic_state.inventory.slots.begin(),
                              character.logic_state.inventory.slots.end(), e.slots.begin());
                });
        }
        m_world.update_rope_end(character);
        decay_item_sway(character);
        if (!m_presentation.state().is_photo_mode)
        {
            const bool own = character.is_local_player && has_local;
            update_held_item_aim(character,
                                 own ? m_presentation.view().view_yaw : character.logic_state.look_yaw,
                                 own ? m_presentation.view().view_pitch : character.logic_state.look_pitch,
                                 aim_reference_for(has_local, character),
                                 own ? &m_presentation.view().held_item_aim : nullptr);
        }
        character.logic_state.reload_blend.update();
        update_hold_pose(character);
        character.logic_state.raise_blend.set_target(raise_blend_target(character));
        character.logic_state.raise_blend.update();
        m_world.add_fire_exposure(character);
    }
}

void c_game_logic::update_character_attachments()
{
    const std::uint32_t count = m_world.character_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_scene_object_character& character = m_world.character_at(i);
        if (character.logic_state.is_physics_attach_pending)
        {
            m_world.reattach_character(character);
            character.logic_state.is_physics_attach_pending = false;
        }
        if (character.logic_state.is_visual_rebuild_pending)
        {
            m_world.rebuild_character_visuals(character);
        }
    }
}

void c_game_logic::update_object_records()
{
    m_world.update_object_records(m_role.is_authority);
    if (m_role.is_authority)
        m_world.update_sea_animals(m_session_state.animal_random);
}

void c_game_logic::run_world_tick(std::uint64_t network_tick)
{
    logic_world_tick_args args;
    args.view_position = m_presentation.view().view_position;
    args.view_distance = static_cast<float>(m_presentation.view().view_distance_setting);
    args.is_simulation_paused = m_presentation.state().is_simulation_paused;
    args.last_tick = m_session_state.last_tick;
    args.network_tick = network_tick;
    m_world.world_tick(args);
}

void c_game_logic::post_physics_step(std::uint64_t, const logic_tick_settings& settings)
{
    m_physics_rate = m_physics_rate_chooser.choose(static_cast<float>(settings.physics_time_step));
    m_world.post_physics_step(m_physics_rate);
}

void c_game_logic::update_paused_sky()
{
    m_world.place_sky_layer(m_presentation.view().view_position);
}

void c_game_logic::update_photo_mode()
{
    if (m_presentation.state().is_photo_mode && !world_steps())
    {
        m_world.update_weather_for_time_of_day();
    }
}

void c_game_logic::update_tiles_and_trees()
{
    if (m_role.is_authority)
    {
        m_world.tile_activity_step();
        m_world.tree_update();
    }
    if (c_scene_object_character* local = m_world.local_character())
    {
        m_world.trees_near(local->transform.translation());
    }
    m_world.tile_and_tree_view_update(m_presentation.view().view_transform,
                                      static_cast<float>(m_presentation.view().view_distance_setting));
}

void c_game_logic::after_step(logic_to_game_queue& events)
{
    m_world.after_step_updates(m_world.local_character(), events);
    // Held items after every character's step, then the loose items.
    m_handheld.tick_equipment(events);
    // Handle forces of every live character; vehicle impulses and their events on the authority.
    if (held_things_world* held = m_world.held_things())
    {
        const std::uint32_t count = m_world.character_count();
        for (std::uint32_t i = 0; i < count; ++i)
            character_update_held_things(*held, m_world.character_at(i), m_role.is_authority);
    }
}

void c_game_logic::release_distant_controls(logic_to_game_queue& events)
{
    if (c_scene_object_character* local = m_world.local_character())
    {
        m_world.release_distant_controls(*local, events);
    }
}

void c_game_logic::count_use_hold()
{
    m_use_hold_ticks = m_is_use_held ? m_use_hold_ticks + 1 : 0;
}

void c_game_logic::shake_volcano(logic_to_game_queue& events)
{
    if (m_presentation.state().camera_shake_volcano <= 0.0f)
    {
        return;
    }
    push_new_event<c_event_logic_to_game_add_camera_shake>(
        events,
        [&](auto& e)
        {
            e.amount = m_presentation.state().camera_shake_volcano;
            e.is_additive = false;
        });
    m_presentation.state().camera_shake_volcano =
        std::max(m_presentation.state().camera_shake_volcano - 0.0025f, 0.0f);
}

void c_game_logic::update_listener()
{
    c_scene_object_character* local = m_world.local_character();
    const bool use_eye =
        local != nullptr && !m_presentation.state().is_photo_mode && !local->logic_state.is_third_person;
    const vx_vec3d listener = use_eye ? local->logic_state.eye_position : m_presentation.view().view_position;
    m_world.set_listener(listener, m_presentation.view().view_rotation);
    if (view_world* view = m_world.view_surroundings())
        logic_update_enclosure_factor(*view, listener);
}

void c_game_logic::update_breathing()
{
    if (c_scene_object_character* local = m_world.local_character())
    {
        m_world.update_breathing(*local);
    }
}

void c_game_logic::push_every_tick_events(logic_to_game_queue& events)
{
    c_scene_object_character* local = m_world.local_character();
    push_new_event<c_event_logic_to_game_set_is_face_mask_visible>(events,
                                                                   [](auto& e) { e.is_visible = false; });
    push_new_event<c_event_logic_to_game_set_weather_ui>(events,
                                                         [&](auto& e) { m_world.fill_weather_ui(e); });
    push_new_event<c_event_logic_to_game_update_wave_data_ui>(events,
                                                              [&](auto& e) { m_world.fill_wave_data_ui(e); });
    push_new_event<c_event_logic_to_game_set_time_and_date>(events,
                                                            [&](auto& e) { m_world.fill_time_and_date(e); });
    m_world.test_listener_interior();
    // The water around the view serves a viewer's screen only: a dedicated server without a local
    // character has none, and leaves the sea unread.
    view_world* view = m_world.view_surroundings();
    if (view != nullptr && (local != nullptr || !m_role.is_dedicated_server))
        logic_update_view_water_state(*this, *view, logic_viewpoint(*this, local));
    // Hand 1, then hand 0: the grabbed handle's place and shown, or only hidden (always in photo
    // mode and without a local character).
    held_things_world* held =
        local != nullptr && !m_presentation.state().is_photo_mode ? m_world.held_things() : nullptr;
    for (std::int32_t hand = 1; hand >= 0; --hand)
    {
        const std::optional<held_handle> grabbed =
            held != nullptr ? held->held_handle_of(*local, static_cast<std::uint32_t>(hand)) : std::nullopt;
        if (grabbed)
        {
            push_new_event<c_event_logic_to_game_set_handle_text>(events,
                                                                  [&](auto& e)
                                                                  {
                                                                      e.hand = hand;
                                                                      e.world_position = grabbed->point;
                                                                  });
        }
        push_new_event<c_event_logic_to_game_set_handle_visible>(events,
                                                                 [&](auto& e)
                                                                 {
                                                                     e.hand = hand;
                                                                     e.is_visible = grabbed.has_value();
                                                                 });
    }
    push_new_event<c_event_logic_to_game_set_trim_ui>(
        events, [&](auto& e)
        { e.is_visible = local != nullptr && local->seat != nullptr && local->logic_state.seat_has_trim; });
}
