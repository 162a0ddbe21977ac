#pragma once
// c_character_editor_view: the wardrobe's frame, on two threads. On the thread that ticks the
// world, between its ticks, `collect` places the camera at the editor's eye looking at the
// character and collects the scene with a view distance of 8000 into a queue of its own (the
// character-view and own-character flags, no world, an editor scene without world lighting, the
// view light beside the character), then hands the queue over. On the render thread, `render`
// clears the window to grey with depth and `prepare` takes the newest handed-over queue and culls
// it for the window's aspect through the frame pipeline; it never reads the scene. The UI is drawn
// on top by the presentation. Without a scene the queue is only placed around the camera.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/queue/c_render_queue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class c_game_render_assets;
class c_scene;

class c_character_editor_view
{
public:
    static constexpr std::uint32_t clear_colour = 0xff646464u;
    static constexpr float far_plane = 20100.0f;
    static constexpr float field_of_view = 0.7f;
    static constexpr float view_distance = 8000.0f;

    c_character_editor_view();
    ~c_character_editor_view();
    c_character_editor_view(const c_character_editor_view&) = delete;
    c_character_editor_view& operator=(const c_character_editor_view&) = delete;

    // The world collected from now on (null: none) and the asset set its sections draw from; set
    // while no collection runs.
    void set_world(c_scene* scene, const c_game_render_assets* assets = nullptr);

    // The tick's side: the camera from `eye` towards `target` and the scene collected into a
    // fresh queue, handed to the render. An eye or target that is not finite, or a target on the
    // eye (or straight below or above it), keeps the camera's last pose.
    void collect(const vx_vec3d& eye, const vx_vec3d& target);

    // The render's side. The whole frame on the current GL context: viewport, clear, depth state,
    // then prepare.
    void render(std::int32_t width, std::int32_t height);
    // The frame without GL: the newest handed-over queue (the last one drawn while none is new),
    // its camera for the window's aspect, the frame camera and the culling. A size that is not
    // positive gives the aspect 1.
    void prepare(std::int32_t width, std::int32_t height);

    // The render's camera, frame camera and queue as the last prepare left them.
    [[nodiscard]] const vx_camera_perspective& camera() const { return m_camera; }
    [[nodiscard]] const vx_camera_perspective& frame_camera() const { return m_frame_camera; }
    [[nodiscard]] const c_render_queue& queue() const { return *m_drawn; }
    // The view distance the last collection was asked for.
    [[nodiscard]] float collected_distance() const { return m_collected_distance.load(); }

private:
    void place_camera(const vx_vec3d& eye, const vx_vec3d& target);
    void collect_into(c_render_queue& queue, const vx_vec3d& focus);

    // The tick's side: its camera pose and the queue it fills.
    vx_camera_perspective m_pose;
    std::unique_ptr<c_render_queue> m_collecting;
    c_scene* m_scene = nullptr;
    const c_game_render_assets* m_assets = nullptr;
    std::atomic<float> m_collected_distance = 0.0f;
    // The queue handed over and not yet taken (when `m_fresh`), under the lock.
    std::mutex m_handover;
    std::unique_ptr<c_render_queue> m_ready;
    bool m_fresh = false;
    // The render's side.
    std::unique_ptr<c_render_queue> m_drawn;
    vx_camera_perspective m_camera;
    vx_camera_perspective m_frame_camera;
};
