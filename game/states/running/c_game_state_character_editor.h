#pragma once
// c_game_state_character_editor: the wardrobe (state 2). The local player turns their character
// on a turntable, zooms between the full body and the head, picks meshes, styles and colours,
// randomises or resets the look, and leaves with "Complete" or "Exit": leaving sends the look to
// the server, whose answer switches the state back to the simulation. The look edited is the
// character record's own, changed in place; the meshes are built again after every change.
//
// Every operation that needs the live local player character does nothing without one. Mesh and
// style numbers from the panel or a preset are kept within the lists of the character's gender.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "game/states/c_game_state.h"
#include "game/states/running/c_character_editor_presentation.h"
#include "game/states/running/c_character_editor_world.h"
#include "net/messages/c_client_to_server_request.h"

#include <array>
#include <cstdint>
#include <memory>

struct c_character_editor_state_parts
{
    // A dedicated server's state never runs the character's own simulation.
    bool dedicated_server = true;
    // Where the leave and emote requests go; none when null.
    c_client_to_server_request_queue* requests = nullptr;
    // The seasonal-event bits (bit 0 Halloween, bit 1 Christmas).
    std::uint32_t seasonal_flags = 0;
    // The base form when null.
    std::unique_ptr<c_character_editor_presentation> presentation;
    // Made over the world given to build when null.
    std::unique_ptr<c_character_editor_world> world;
};

class c_game_state_character_editor final : public c_game_state
{
public:
    static constexpr float far_plane = 20100.0f;
    static constexpr float field_of_view = 0.7f;
    static constexpr vx_vec3 head_offset{-0.2f, -0.1f, -0.8f};
    static constexpr vx_vec3 body_offset{-0.8f, -0.6f, -3.0f};

    c_game_state_character_editor(c_resource_manager_deferred* resource_manager,
                                  vx_render_context* render_context, c_character_editor_state_parts parts);
    ~c_game_state_character_editor() override;

    void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
               c_scene* world, logic_to_game_queue& logic_events) override;
    void release(vx_platform* platform, c_application_data* app_data) override;
    void on_enter(vx_platform* platform, c_application_data* app_data,
                  game_state_switch& state_switch) override;
    void on_leave(vx_platform* platform, c_application_data* app_data,
                  game_state_switch& state_switch) override;
    void update_frame(vx_platform* platform, c_application_data* app_data,
                      game_state_switch& state_switch) override;
    void update_tick(vx_platform* platform, c_application_data* app_data, game_state_switch& state_switch,
                     game_to_logic_queue& game_events, logic_to_game_queue& logic_events) override;
    void render(vx_render_context* render_context, vx_render_pipeline& pipeline, const vx_view_size& view,
                game_to_logic_queue& game_events) override;
    bool on_char(game_state_switch& state_switch, game_to_logic_queue& game_events,
                 std::uint32_t character) override;
    bool on_key(game_state_switch& state_switch, game_to_logic_queue& game_events, std::int32_t key,
                std::int32_t action) override;
    void on_mouse_move(game_state_switch& state_switch, game_to_logic_queue& game_events, float dx, float dy,
                       float wheel) override;
    void on_mouse_button(game_state_switch& state_switch, game_to_logic_queue& game_events,
                         std::int32_t button, std::int32_t action) override;
    void handle_ui_action(vx_platform* platform, c_application_data* app_data,
                          game_state_switch& state_switch, game_to_logic_queue& game_events,
                          std::uint32_t action) override;
    // The two navigation axes bound to the pad go to the UI's stick navigation.
    void on_gamepad_axes(game_state_switch& state_switch, game_to_logic_queue& game_events,
                         const vx_gamepad_state& pad) override;
    // The five navigation actions bound to the button become the flags of a UI key event.
    void on_action(game_state_switch& state_switch, game_to_logic_queue& game_events,
                   const vx_gamepad_state& pad, std::int32_t button, std::int32_t action) override;
    [[nodiscard]] bool is_mouse_look_active() override { return false; }

    // Loads preset look 12, 20 or 21; false for any other key.
    bool load_preset(std::int32_t key);

    [[nodiscard]] const c_math_blend_value<float>& zoom() const { return m_zoom; }
    [[nodiscard]] float turntable_yaw() const { return m_turntable_yaw; }
    [[nodiscard]] const vx_vec3d& camera_position() const { return m_camera_position; }
    [[nodiscard]] const vx_vec3d& camera_target() const { return m_camera_target; }
    [[nodiscard]] const c_character_visual_data& entry_look() const { return m_entry_look; }
    // The live local player character is bound and still there.
    [[nodiscard]] bool editing() { return edited() != nullptr; }
    [[nodiscard]] c_character_editor_presentation& presentation() { return *m_presentation; }

    // Actions queued by the UI, handled on the tick.
    ui_action_queue ui_actions;

private:
    c_scene* m_scene = nullptr;
    c_application_data* m_application = nullptr;
    vx_vec3d m_camera_position{};
    vx_vec3d m_camera_target{};
    c_math_blend_value<float> m_zoom;
    float m_turntable_yaw = 0.0f;
    std::int32_t m_turntable_drag = 0;
    float m_turn_speed = 0.0f;
    std::unique_ptr<c_character_editor_presentation> m_presentation;
    std::unique_ptr<c_character_editor_world> m_world;
    // A character is being edited: its look is asked of the world at every use, so a character
    // gone while the wardrobe is open leaves every operation doing nothing.
    bool m_bound = false;
    c_character_visual_data m_female_look;
    c_character_visual_data m_male_look;
    c_character_visual_data m_entry_look;
    // The colour the open picker started from.
    vx_color m_picker_start{};
    bool m_dedicated_server;
    std::uint32_t m_seasonal_flags;
    c_client_to_server_request_queue* m_requests;

    // The edited character's look; null while none is bound or it is gone.
    [[nodiscard]] c_character_visual_data* edited();
    // Binds the live local player character when none is bound (entering it as on_enter does);
    // the look, or null without one.
    c_character_visual_data* bind_character(c_application_data* app_data);
    void set_zoom_target(float target);
    void reload(std::uint32_t meshes);
    void choose_mesh(std::uint32_t action);
    void apply_colour(std::uint32_t mode, vx_color colour);
    void open_picker(std::uint32_t button);
    void leave(bool restore_entry, c_application_data* app_data);
    void randomise();
    void switch_gender();
    void request_emote();
};
