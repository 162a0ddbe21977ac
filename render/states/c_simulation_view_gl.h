#pragma once
// c_simulation_view_gl: the game view's drawing steps on the window's GL context: the frame
// pipeline over the record's render queue, the world's debug layers and physics shapes, the
// screens through the UI hooks and the developer overlay.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/ui/vx_material_basic.h"
#include "engine/platform/ui/vx_material_basic_texture.h"
#include "render/debug/physics_debug_line.h"
#include "render/queue/c_render_queue.h"
#include "render/states/c_simulation_view.h"

#include <cstdint>
#include <functional>
#include <vector>

class c_application_ui_hooks;
class c_game_render_assets;
class c_renderer;
class c_scene;
class vx_platform_api;
class vx_resource_manager;

struct simulation_view_context
{
    // Null: the pipeline step draws nothing.
    c_renderer* renderer = nullptr;
    // Null: no debug lines.
    vx_platform_api* platform = nullptr;
    // Where the in-world screens' batch is made; null makes none. Outlives the view.
    vx_resource_manager* resources = nullptr;
    const c_game_render_assets* assets = nullptr;
    c_game_state_simulation* state = nullptr;
    // The screens' hooks; null draws none.
    c_application_ui_hooks* ui = nullptr;
    // Draws the developer overlay; empty draws none.
    std::function<void()> draw_dev_ui;
    // Holds the ticks while the debug views read the world; empty: the ticks run on this thread.
    std::function<vx_fair_mutex::guard()> lock_ticks;
    std::int32_t width = 1;
    std::int32_t height = 1;
};

class c_simulation_view_gl final : public c_simulation_view_steps
{
public:
    static constexpr float physics_debug_range = 300.0f;

    c_simulation_view_gl();
    ~c_simulation_view_gl() override;
    c_simulation_view_gl(const c_simulation_view_gl&) = delete;
    c_simulation_view_gl& operator=(const c_simulation_view_gl&) = delete;

    simulation_view_context context;

    [[nodiscard]] float aspect() const override;
    [[nodiscard]] std::uint64_t now_ns() const override;
    void prepare(bool ocean_render_enabled) override;
    void collect(c_logic_frame_record& record, const vx_camera_perspective& cull) override;
    void collect_nested(frame_nested_view& nested, const vx_camera_perspective& camera) override;
    void set_pipeline_debug(std::int32_t selection, std::int32_t buoyancy_stage,
                            std::int32_t stencil_index) override;
    void draw_map_markers(const vx_camera& view, float factor) override;
    void read_photo_values(frame_photo_values& values) override;
    void run_pipeline(c_logic_frame_record& record, const vx_camera_perspective& camera,
                      const vx_camera_perspective& previous, const vx_camera_perspective& current,
                      bool second_target) override;
    void create_screen_batch() override;
    void draw_in_world_screens(c_logic_frame_record& record) override;
    void end_world_state() override;
    void draw_scene_debug(const vx_camera& view, std::uint32_t view_flags,
                          std::uint32_t component_flags) override;
    void draw_physics_debug(const vx_camera& view, bool static_objects) override;
    void begin_overlay() override;
    void draw_map(bool debug_overlay, std::uint32_t view_flags) override;
    void draw_map_ui() override;
    void show_labels(bool version_label, bool driving_controls) override;
    void draw_hud(c_logic_frame_record& record, const vx_camera& view, float factor,
                  bool photo_mode) override;
    void place_label(world_popup& popup) override;
    void draw_dev_ui() override;

private:
    // The record's queue, or the view's own while a record carries none.
    [[nodiscard]] c_render_queue& queue_of(c_logic_frame_record& record);

    // The in-world screens' batch, made on the first frame: shapes and text with a texture
    // (position, uv, colour) and plain shapes (position, colour).
    struct screen_batch
    {
        static constexpr std::uint32_t vertex_count = 4096;
        vx_resource_manager* resources = nullptr;
        vx_material_basic_texture textured;
        vx_material_basic plain;
        vx_resource_buffer_vertex_type<vx_vf_pos_uv_clr>* textured_vertices = nullptr;
        vx_resource_buffer_vertex_type<vx_vf_pos_clr>* plain_vertices = nullptr;
    };

    c_render_queue m_own_queue;
    screen_batch m_screen_batch;
    // The physics view's lines, gathered under the tick lock and drawn after it.
    std::vector<physics_debug_line> m_physics_lines;
};
