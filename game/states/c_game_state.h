#pragma once
// c_game_state: the base of the five game states of the running game. The application state
// owns the states, keeps one current, forwards frame, tick and input calls to it and switches
// states when a state writes another index into `game_state_switch::requested`.
//
// The operations below are in their fixed order; the base does nothing and answers false.
// Pointers to the application's objects may be null where a state ignores them.

#include "engine/core/vx_ring_array.h"
#include "world/events/event_queues.h"

#include <cstdint>

class vx_platform;
class vx_render_context;
class vx_render_pipeline;
struct vx_view_size;
struct vx_gamepad_state;
class c_resource_manager_deferred;
class c_application_data;
class c_scene;

// Position of each state in the application state's list, in the order of construction.
enum class e_game_state_index : std::int32_t
{
    simulation = 0,
    vehicle_editor = 1,
    character_editor = 2,
    spawning = 3, // the loading screen
    mission_editor = 4,
};

// Owned by the application state and passed to every operation that may ask for a switch. A
// state asks by writing `requested`; the switch happens at the end of the next frame update.
struct game_state_switch
{
    std::int32_t current = 0;
    std::int32_t requested = 0;

    [[nodiscard]] bool is_pending() const { return current != requested; }
    void request(e_game_state_index index) { requested = static_cast<std::int32_t>(index); }
};

// Asks for the spawning state (after the local player fast-travelled).
void request_spawning_state(game_state_switch& state_switch);

// Action ids a state's UI queued during a frame, handled on its tick.
using ui_action_queue = vx_ring_array<std::uint32_t>;

class c_game_state
{
public:
    // Neither object is owned; both outlive the state.
    c_game_state(c_resource_manager_deferred* resource_manager, vx_render_context* render_context)
        : m_resource_manager(resource_manager), m_render_context(render_context)
    {
    }
    c_game_state(const c_game_state&) = delete;
    c_game_state& operator=(const c_game_state&) = delete;

    // 1.
    virtual ~c_game_state() = default;
    // 2. Once, after every state exists and the shared render assets are loaded.
    virtual void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
                       c_scene* world, logic_to_game_queue& logic_events);
    // 3. Frees the state's UI and render resources.
    virtual void release(vx_platform* platform, c_application_data* app_data);
    // 4. The state becomes current.
    virtual void on_enter(vx_platform* platform, c_application_data* app_data,
                          game_state_switch& state_switch);
    // 5. The state stops being current (also at release).
    virtual void on_leave(vx_platform* platform, c_application_data* app_data,
                          game_state_switch& state_switch);
    // 6. Main thread, every frame.
    virtual void update_frame(vx_platform* platform, c_application_data* app_data,
                              game_state_switch& state_switch);
    // 7. The tick thread, for a current state other than the simulation while no switch is
    // pending.
    virtual void update_tick(vx_platform* platform, c_application_data* app_data,
                             game_state_switch& state_switch, game_to_logic_queue& game_events,
                             logic_to_game_queue& logic_events);
    // 8.
    virtual void render(vx_render_context* render_context, vx_render_pipeline& pipeline,
                        const vx_view_size& view, game_to_logic_queue& game_events);

    // 9 to 16: input the UI root did not take, while no pause menu is open.
    // 9. True when taken.
    virtual bool on_char(game_state_switch& state_switch, game_to_logic_queue& game_events,
                         std::uint32_t character);
    // 10. True when taken; action 1 is a press.
    virtual bool on_key(game_state_switch& state_switch, game_to_logic_queue& game_events, std::int32_t key,
                        std::int32_t action);
    // 11.
    virtual void on_key_press(game_state_switch& state_switch, game_to_logic_queue& game_events,
                              std::int32_t key);
    // 12. Pointer movement and wheel steps.
    virtual void on_mouse_move(game_state_switch& state_switch, game_to_logic_queue& game_events, float dx,
                               float dy, float wheel);
    // 13.
    virtual void on_mouse_button(game_state_switch& state_switch, game_to_logic_queue& game_events,
                                 std::int32_t button, std::int32_t action);
    // 14. Does nothing in every state.
    virtual void reserved_14() final {}
    // 15. The pad's record with its id and axis values.
    virtual void on_gamepad_axes(game_state_switch& state_switch, game_to_logic_queue& game_events,
                                 const vx_gamepad_state& pad);
    // 16. A bound input action of a pad button.
    virtual void on_action(game_state_switch& state_switch, game_to_logic_queue& game_events,
                           const vx_gamepad_state& pad, std::int32_t button, std::int32_t action);
    // 17 to 20. Do nothing in every state.
    virtual void reserved_17() final {}
    virtual void reserved_18() final {}
    virtual void reserved_19() final {}
    virtual void reserved_20() final {}

    // 21. One queued UI action id.
    virtual void handle_ui_action(vx_platform* platform, c_application_data* app_data,
                                  game_state_switch& state_switch, game_to_logic_queue& game_events,
                                  std::uint32_t action);
    // 22. Whether pointer movement turns the state's camera now.
    [[nodiscard]] virtual bool is_mouse_look_active();

    // Hands every queued action to handle_ui_action, oldest first, then empties the queue and
    // frees its block. Actions queued while draining are handled in the same pass.
    void drain_ui_actions(vx_platform* platform, c_application_data* app_data,
                          game_state_switch& state_switch, game_to_logic_queue& game_events,
                          ui_action_queue& actions);

    // The deferred resource manager through which the state creates and releases its render
    // resources, and the context in which their queued events run.
    [[nodiscard]] c_resource_manager_deferred* resource_manager() const { return m_resource_manager; }
    [[nodiscard]] vx_render_context* render_context() const { return m_render_context; }

private:
    c_resource_manager_deferred* const m_resource_manager;
    vx_render_context* const m_render_context;
};
