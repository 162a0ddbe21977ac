#pragma once
// The platform root: the one object through which the engine reaches the operating system, the
// windowing library and the graphics API.
//
// vx_platform_api owns the file lock (the process-wide one), the "http" worker, the shared audio
// state, the window and framebuffer sizes, the input state and the debug line's buffer and program.
// Members are built in declaration order and torn down in reverse: the line resources (their GL
// objects are freed by release_line_resources before the context goes), the input's queues, the audio
// state, the "http" worker (its queued tasks are cancelled) and last the file lock.
//
// On the dedicated server there is no window: the window layer is the headless one, sizes stay 1,
// the polls find nothing and the render-state wrappers go to the GL seam's no-op tables.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_program.h"
#include "engine/platform/root/vx_audio_state.h"
#include "engine/platform/root/vx_platform_input.h"
#include "engine/platform/root/vx_window_layer.h"

#include <cstdint>
#include <optional>
#include <thread>
#include <utility>

class vx_camera;

class vx_platform_base
{
public:
    vx_platform_base() = default;
    vx_platform_base(const vx_platform_base&) = delete;
    vx_platform_base& operator=(const vx_platform_base&) = delete;
    virtual ~vx_platform_base() = default;

    virtual void poll_joysticks() {}
    virtual void get_window_size() {}
    virtual void poll_events() {}
};

// The debug line program's attribute and uniforms, looked up by the debug drawing when it makes the
// program; null until then.
struct vx_line_handles
{
    vx_program_binding* position = nullptr;
    vx_program_binding* view_projection = nullptr;
    vx_program_binding* world = nullptr;
    vx_program_binding* colour = nullptr;
};

class vx_platform_api : public vx_platform_base
{
public:
    // The debug line: two vertices, (0, 0, 0) and (1, 1, 1).
    static constexpr std::uint32_t line_vertex_count = 2;
    static constexpr const char* line_program_name = "basic_shader_line";
    // Data location kind and path of the line program's sources (rom/shaders/basic_shader_line.*).
    static constexpr std::uint8_t line_program_kind = 1;
    static constexpr const char* line_program_path = "shaders/basic_shader_line";

    // Builds the members in order and installs the physics memory hooks after the "http" worker.
    // The "http" thread starts at once; when the system cannot create it, construction ends with the
    // worker's error. Nothing is loaded to the GPU.
    explicit vx_platform_api(vx_window_layer& window_layer = window_layer_headless());
    ~vx_platform_api() override;

    // Tears down the input's event queues, the audio state and the "http" worker, in that order; the
    // file lock is the process's and stays. Runs again harmlessly (the destructor calls it).
    void destroy_members();

    // Presence of joystick slots 0 to 7; a changed slot clears `acknowledged`.
    void poll_joysticks() override;
    // Reads window and framebuffer size; when any differs from the stored one, stores each raised to
    // at least 1 and recomputes the aspect ratio.
    void get_window_size() override;
    // Lets the window layer process its events, then reads axes and buttons of present joysticks and
    // queues an event for every button that changed.
    void poll_events() override;

    [[nodiscard]] std::uint32_t get_width() const { return m_width; }
    [[nodiscard]] std::uint32_t get_height() const { return m_height; }
    [[nodiscard]] std::uint32_t get_framebuffer_width() const { return m_framebuffer_width; }
    [[nodiscard]] std::uint32_t get_framebuffer_height() const { return m_framebuffer_height; }
    [[nodiscard]] float get_aspect_ratio() const { return m_aspect_ratio; }

    // Taken by every file operation, for that operation only.
    [[nodiscard]] vx_fair_mutex& file_lock() const { return m_file_lock; }
    // Runs the HTTP tasks; there until destroy_members.
    [[nodiscard]] vx_worker_thread& http_worker();
    [[nodiscard]] bool has_http_worker() const { return m_http_worker.has_value(); }
    [[nodiscard]] vx_audio_state& audio_state() { return m_audio_state; }
    [[nodiscard]] vx_platform_input& input() { return m_input; }
    [[nodiscard]] const vx_platform_input& input() const { return m_input; }
    [[nodiscard]] vx_window* window() const { return m_window; }
    [[nodiscard]] vx_resource_buffer_vertex_type<vx_vf_pos>& line_vertex_buffer()
    {
        return m_line_vertex_buffer;
    }
    [[nodiscard]] vx_resource_program& line_program() { return m_line_program; }
    [[nodiscard]] vx_line_handles& line_handles() { return m_line_handles; }
    [[nodiscard]] const vx_line_handles& line_handles() const { return m_line_handles; }

    // Makes the line program and buffer on the current context and looks the four handles up;
    // false when the program did not link (the line operations then draw nothing). Once made, a
    // second call makes nothing more. Call on the context's thread once the context exists; the
    // dedicated server never calls it.
    bool create_line_resources(vx_fair_mutex& file_lock);
    // Frees them again, before the context goes. Refused (logged) on any thread but the one that
    // made them: GL names must not be deleted where their context is not current.
    void release_line_resources();
    // True between create_line_resources (a linked program) and release_line_resources.
    [[nodiscard]] bool line_resources_ready() const { return m_line_program.program() != 0; }

    // Immediate debug drawing (debug_drawing.cpp) into the current framebuffer with the camera:
    // every line is its own draw call. Colours are (r, g, b, a) / 255. Nothing is drawn before
    // create_line_resources, nor for a non-finite point, size, radius or transform; segment and
    // ring counts of 0 draw nothing and counts above max_debug_segments are clamped (logged).
    static constexpr std::uint32_t max_debug_segments = 1024;

    void draw_line(const vx_camera& camera, const vx_vec3d& from, const vx_vec3d& to, const vx_color& colour);
    void draw_line_simple(const vx_camera& camera, const vx_vec3d& from, const vx_vec3d& to,
                          const vx_color& colour);
    // The line between the two local points under the transform.
    void draw_line_transformed(const vx_camera& camera, const vx_mat4d& transform, const vx_vec3d& from,
                               const vx_vec3d& to, const vx_color& colour);
    // The lines corner 0-1, 1-2, 2-3 and 3-0 under the transform.
    void draw_quad(const vx_camera& camera, const vx_mat4d& transform, const vx_vec3d& c0, const vx_vec3d& c1,
                   const vx_vec3d& c2, const vx_vec3d& c3, const vx_color& colour);
    // The 12 edges of the box of the full sizes along local x, y and z, centred on the origin.
    void draw_box(const vx_camera& camera, const vx_mat4d& transform, float width, float height, float depth,
                  const vx_color& colour);
    // The 12 edges of the box the two local corners span: the square at the upper z, the square at
    // the lower z, then the four edges joining them.
    void draw_box_min_max(const vx_camera& camera, const vx_mat4d& transform, const vx_vec3d& min,
                          const vx_vec3d& max, const vx_color& colour);
    // The 12 edges, then the 6 faces as 12 filled triangles.
    void draw_box_min_max_filled(const vx_camera& camera, const vx_mat4d& transform, const vx_vec3d& min,
                                 const vx_vec3d& max, const vx_color& colour);
    void draw_box_filled(const vx_camera& camera, const vx_mat4d& transform, float width, float height,
                         float depth, const vx_color& colour);
    // An ellipse in the local xy plane: the angle walks in single-precision steps of 2 pi / count
    // while it stays <= 2 pi, then the line back to the first point.
    void draw_circle(const vx_camera& camera, const vx_mat4d& transform, float radius_x, float radius_y,
                     std::uint32_t segments, const vx_color& colour);
    // The outline of a cylinder around local z, from -height / 2 to +height / 2, as quads.
    void draw_cylinder(const vx_camera& camera, const vx_mat4d& transform, float radius, float height,
                       std::uint32_t segments, const vx_color& colour);
    // Meridian circles: for each ring angle g in steps of pi / rings while g <= pi, one circle under
    // transform * R_y(g) and one under transform * R_z(pi / 2) * R_y(g).
    void draw_sphere(const vx_camera& camera, const vx_mat4d& transform, float radius, std::uint32_t rings,
                     std::uint32_t segments, const vx_color& colour);

    // Render state on the current GL context, through the GL seam.
    // Face 0 culls front faces, 1 back faces; other faces change nothing.
    static void set_cull_face(std::int32_t face);
    static void set_culling(bool on);
    static void set_depth(bool test, bool write);
    // Comparison kinds 0 never, 1 less, 2 equal, 3 less-or-equal, 4 greater, 5 not-equal,
    // 6 greater-or-equal, 7 always.
    static void set_depth_func(std::int32_t kind);
    static void set_stencil_test(bool on);
    // The same comparison kinds, with the reference value and mask 255.
    static void set_stencil_func(std::int32_t kind, std::int32_t reference);
    // Face 0 front, 1 back, other faces change nothing; operations 0 keep, 1 increment with wrap,
    // 2 decrement with wrap, 3 replace. A failing stencil test always keeps: `stencil_fail` is not used.
    static void set_stencil_op(std::int32_t face, std::int32_t stencil_fail, std::int32_t depth_fail,
                               std::int32_t pass);
    static void set_depth_clamp(bool on);
    static void set_blend(bool on);
    // Factors through blend_factor_to_gl.
    static void set_blend_func(std::int32_t source, std::int32_t destination);
    static void set_polygon_offset_fill(bool on);
    static void set_polygon_offset(float factor, float units);

private:
    // Installs the physics memory hooks when it is built.
    struct physics_hooks
    {
        physics_hooks();
    };

    vx_window_layer* m_window_layer;
    vx_fair_mutex& m_file_lock;
    std::optional<vx_worker_thread> m_http_worker;
    [[no_unique_address]] physics_hooks m_physics_hooks;
    vx_audio_state m_audio_state;
    std::uint32_t m_width = 1;
    std::uint32_t m_height = 1;
    std::uint32_t m_framebuffer_width = 1;
    std::uint32_t m_framebuffer_height = 1;
    float m_aspect_ratio = 1.0f;
    vx_platform_input m_input;
    vx_window* m_window = nullptr;
    vx_resource_buffer_vertex_type<vx_vf_pos> m_line_vertex_buffer{line_vertex_count};
    vx_resource_program m_line_program{line_program_kind, vx_string(line_program_path)};
    vx_line_handles m_line_handles;
    // The thread that made the line resources.
    std::thread::id m_line_thread;
};

// Enables writes to every colour channel and to depth, sets the clear colour from the 32-bit value
// (red in the lowest byte, then green, blue and alpha; each byte / 255) and clears colour and depth.
void clear_color_and_depth(std::uint32_t rgba);

// Free immediate drawing operations (debug_drawing.cpp), under the same rules as the members above.
// A filled disc of 8 segments facing the camera: its plane turned by the camera's rotation and a
// half turn about y, so its front face looks at the camera.
void draw_circle_billboard(const vx_camera& camera, const vx_vec3d& centre, float radius,
                           const vx_color& colour);
// One filled triangle through the fixed-function matrices (the camera's projection and view) and
// begin/end: it needs the compatibility context.
void draw_triangle_immediate(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c, const vx_camera& camera,
                             const vx_color& colour);
// A filled ellipse in the local xy plane: triangles (origin, next, point) for the points of
// draw_circle generated while the angle stays < 2 pi.
void draw_disc_immediate(const vx_camera& camera, const vx_mat4d& transform, float radius_x, float radius_y,
                         std::uint32_t segments, const vx_color& colour);
