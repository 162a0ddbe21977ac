#pragma once
// c_simulation_view: the client's game view of the simulation state, one frame record at a time.
// It decides the frame: the interpolation factor, the camera's update, views and status, the
// below-reference flag, whether the nested view is drawn, and the order of the drawing steps with
// what each one gets. The steps themselves are c_simulation_view_steps': the GL form draws, a
// test's form records.

#include "engine/platform/gpu/vx_camera.h"
#include "game/logic/c_logic_frame_record.h"
#include "world/events/event_queues.h"

#include <cstdint>

class c_game_state_simulation;
struct world_popup;

// The drawing steps of one frame, in the order the view calls them.
class c_simulation_view_steps
{
public:
    virtual ~c_simulation_view_steps() = default;

    // The window's aspect ratio (width over height) and the clock.
    [[nodiscard]] virtual float aspect() const = 0;
    [[nodiscard]] virtual std::uint64_t now_ns() const = 0;

    // 1. The context made ready; the ocean flag passed to the pipeline.
    virtual void prepare(bool ocean_render_enabled) = 0;
    // 5. The world's draw items for the main view (and the nested view's when it is drawn).
    virtual void collect(c_logic_frame_record& record, const vx_camera_perspective& cull) = 0;
    virtual void collect_nested(frame_nested_view& nested, const vx_camera_perspective& camera) = 0;
    // 6.
    virtual void set_pipeline_debug(std::int32_t selection, std::int32_t buoyancy_stage,
                                    std::int32_t stencil_index) = 0;
    // 7.1-7.6, while the map is not open full screen.
    virtual void draw_map_markers(const vx_camera& view, float factor) = 0;
    virtual void read_photo_values(frame_photo_values& values) = 0;
    virtual void run_pipeline(c_logic_frame_record& record, const vx_camera_perspective& camera,
                              const vx_camera_perspective& previous, const vx_camera_perspective& current,
                              bool second_target) = 0;
    virtual void create_screen_batch() = 0;
    virtual void draw_in_world_screens(c_logic_frame_record& record) = 0;
    // 8. Depth test and writes, blending and stencil test off.
    virtual void end_world_state() = 0;
    // 9. The world's debug layers, then the physics shapes (static objects or the others).
    virtual void draw_scene_debug(const vx_camera& view, std::uint32_t view_flags,
                                  std::uint32_t component_flags) = 0;
    virtual void draw_physics_debug(const vx_camera& view, bool static_objects) = 0;
    // 10. Alpha blending on; depth test and writes off.
    virtual void begin_overlay() = 0;
    // 11. The full-screen map (with its tile overlay in the debug view), then the map's own UI.
    virtual void draw_map(bool debug_overlay, std::uint32_t view_flags) = 0;
    virtual void draw_map_ui() = 0;
    // 12.
    virtual void show_labels(bool version_label, bool driving_controls) = 0;
    // 13. Name plates, interaction group, photo panels, then the HUD.
    virtual void draw_hud(c_logic_frame_record& record, const vx_camera& view, float factor,
                          bool photo_mode) = 0;
    // 14. One popup placed (its `visible` and `screen` set).
    virtual void place_label(world_popup& popup) = 0;
    // 15. Depth test and writes on, then the developer overlay.
    virtual void draw_dev_ui() = 0;
};

class c_simulation_view
{
public:
    // Debug view flags that show the physics shapes.
    static constexpr std::uint32_t physics_flags = 0x80u | 0x2000u;
    static constexpr std::uint32_t static_physics_flag = 0x2000u;
    static constexpr float map_clear[4] = {0.15686275f, 0.39215687f, 0.43137255f, 1.0f};

    explicit c_simulation_view(c_simulation_view_steps& steps) : m_steps(steps) {}

    // Draws the record the state took over.
    void draw(c_game_state_simulation& state, c_logic_frame_record& record, game_to_logic_queue& game_events);

    // (now - tick start) / max(duration, 1) within 0..1; 1 when the physics debug view is on.
    [[nodiscard]] static float interpolation_factor(const c_logic_frame_record& record, std::uint64_t now_ns,
                                                    bool debug_physics);
    // False when a plane of the camera's view rejects the nested view's bounds.
    [[nodiscard]] static bool nested_view_visible(const frame_nested_view& nested,
                                                  const vx_camera_perspective& cull, float aspect);

    [[nodiscard]] bool screen_batch_ready() const { return m_screen_batch_ready; }
    [[nodiscard]] const vx_camera_perspective& nested_camera() const { return m_nested_camera; }

private:
    void draw_world(c_game_state_simulation& state, c_logic_frame_record& record, float factor, bool nested);
    void draw_debug(c_game_state_simulation& state);
    void draw_interface(c_game_state_simulation& state, c_logic_frame_record& record, float factor);

    c_simulation_view_steps& m_steps;
    vx_camera_perspective m_nested_camera;
    bool m_screen_batch_ready = false;
};
