#pragma once
// c_character_editor_view: the wardrobe's frame. The window is cleared to grey with depth, the
// camera is placed at the editor's eye looking at the character for the window's aspect, and the
// scene is collected with a view distance of 8000 into a fresh render queue that the frame
// pipeline culls: the character-view and own-character flags, no world, an editor scene without
// world lighting, the view light beside the character. The UI is drawn on top by the
// presentation. Without a scene the queue is only placed around the camera.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/queue/c_render_queue.h"

#include <cstdint>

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

    // The world collected from now on (null: none) and the asset set its sections draw from.
    void set_world(c_scene* scene, const c_game_render_assets* assets = nullptr);

    // The whole frame on the current GL context: viewport, clear, depth state, then prepare.
    void render(std::int32_t width, std::int32_t height, const vx_vec3d& eye, const vx_vec3d& target);
    // The frame without GL: the camera, the collected queue and its culling. A size that is not
    // positive gives the aspect 1; an eye or target that is not finite, or a target on the eye,
    // keeps the camera's last pose.
    void prepare(std::int32_t width, std::int32_t height, const vx_vec3d& eye, const vx_vec3d& target);

    [[nodiscard]] const vx_camera_perspective& camera() const { return m_camera; }
    [[nodiscard]] const vx_camera_perspective& frame_camera() const { return m_frame_camera; }
    [[nodiscard]] const c_render_queue& queue() const { return m_queue; }
    // The view distance the last collection was asked for.
    [[nodiscard]] float collected_distance() const { return m_collected_distance; }

private:
    void place_camera(const vx_vec3d& eye, const vx_vec3d& target, float aspect);
    void collect(float distance, const vx_vec3d& focus);

    vx_camera_perspective m_camera;
    vx_camera_perspective m_frame_camera;
    c_render_queue m_queue;
    c_scene* m_scene = nullptr;
    const c_game_render_assets* m_assets = nullptr;
    float m_aspect = 1.0f;
    float m_collected_distance = 0.0f;
};
