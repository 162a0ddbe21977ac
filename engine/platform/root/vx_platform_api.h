#pragma once
// The platform root: the one object through which the engine reaches the operating system, the
// windowing library and the graphics API.
//
// vx_platform_api owns the file lock (the process-wide one), the "http" worker, the shared audio
// state, the window and framebuffer sizes, the input state and the debug line's buffer and program.
// Members are built in declaration order and torn down in reverse: the line resources, the input's
// queues, the audio state, the "http" worker (its queued tasks are cancelled) and last the file lock.
//
// On the dedicated server there is no window: the window layer is the headless one, sizes stay 1,
// the polls find nothing and the render-state wrappers go to the GL seam's no-op tables.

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
#include <utility>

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
    vx_resource_program m_line_program{vx_string(line_program_name)};
    vx_line_handles m_line_handles;
};

// Enables writes to every colour channel and to depth, sets the clear colour from the 32-bit value
// (red in the lowest byte, then green, blue and alpha; each byte / 255) and clears colour and depth.
void clear_color_and_depth(std::uint32_t rgba);
