/*
 * Gives each operation of a game state a default with no effect, so a derived state overrides just
 * the ones it reacts to. Two pieces carry behaviour of their own: the spawning request, which only
 * records the wanted index in the shared switch, and the draining of UI actions, which feeds the
 * overridable action handler one id at a time.
 */
#include "game/states/c_game_state.h"

// `current` stays as it is, so `is_pending()` turns true unless spawning (3) is already current.
void request_spawning_state(game_state_switch& state_switch)
{
    state_switch.request(e_game_state_index::spawning);
}

void c_game_state::build(vx_platform*, vx_render_context*, c_application_data*, c_scene*,
                         logic_to_game_queue&)
{
}

void c_game_state::release(vx_platform*, c_application_data*) {}

void c_game_state::on_enter(vx_platform*, c_application_data*, game_state_switch&) {}

void c_game_state::on_leave(vx_platform*, c_application_data*, game_state_switch&) {}

void c_game_state::update_frame(vx_platform*, c_application_data*, game_state_switch&) {}

void c_game_state::update_tick(vx_platform*, c_application_data*, game_state_switch&, game_to_logic_queue&,
                               logic_to_game_queue&)
{
}

void c_game_state::render(vx_render_context*, vx_render_pipeline&, const vx_view_size&, game_to_logic_queue&)
{
}

bool c_game_state::on_char(game_state_switch&, game_to_logic_queue&, std::uint32_t)
{
    return false;
}

bool c_game_state::on_key(game_state_switch&, game_to_logic_queue&, std::int32_t, std::int32_t)
{
    return false;
}

void c_game_state::on_key_press(game_state_switch&, game_to_logic_queue&, std::int32_t) {}

void c_game_state::on_mouse_move(game_state_switch&, game_to_logic_queue&, float, float, float) {}

void c_game_state::on_mouse_button(game_state_switch&, game_to_logic_queue&, std::int32_t, std::int32_t) {}

void c_game_state::on_gamepad_axes(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state&) {}

void c_game_state::on_action(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state&, std::int32_t,
                             std::int32_t)
{
}

// An id drained into a state without an override is dropped here.
void c_game_state::handle_ui_action(vx_platform*, c_application_data*, game_state_switch&,
                                    game_to_logic_queue&, std::uint32_t)
{
}

bool c_game_state::is_mouse_look_active()
{
    return false;
}

void c_game_state::drain_ui_actions(vx_platform* platform, c_application_data* app_data,
                                    game_state_switch& state_switch, game_to_logic_queue& game_events,
                                    ui_action_queue& actions)
{
    // The count is read again each step: a handler may queue further actions.
    for (std::uint32_t i = 0; i < actions.size(); ++i)
    {
        // Copied out first, so the id does not depend on the queue's storage while the handler
        // queues more.
        const std::uint32_t action = actions.at(i);
        handle_ui_action(platform, app_data, state_switch, game_events, action);
    }
    // Emptied only after the loop, because removing entries earlier would shift the indices that
    // `i` walks.
    actions.destroy();
}
