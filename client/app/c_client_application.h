#pragma once
// c_client_application: the client program: the window and its GL context, the platform root with
// its debug line resources, the resources and materials, the fonts, the renderer, the
// connection (and with --host the local server), the game it enters as a player, and the frame loop
// that forwards the input and draws the status line.
//
// Exit status: 0; 1 when the program cannot run (no display, no 3.3 context, no identity, a join
// in the world within 30 s, a screenshot not written); 3 when --frames ran after a refused or lost join.

#include "client/app/c_client_connection.h"
#include "client/app/c_client_game.h"
#include "client/app/c_client_window_layer.h"
#include "client/app/client_command_line.h"
#include "client/app/host_server.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform_api.h"
#include "engine/platform/root/vx_platform_input.h"
#include "engine/platform/ui/vx_text_mesh.h"
#include "engine/platform/ui/vx_ui_context.h"
#include "engine/platform/window/vx_window_glfw.h"
#include "net/transport/auth_identity.h"
#include "render/pipeline/c_renderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr std::uint32_t client_frame_ms = 16;
inline constexpr std::uint32_t client_join_limit_ms = 30000;
inline constexpr std::uint32_t client_host_retry_ms = 60000;
// (32, 48, 64), red in the lowest byte.
inline constexpr std::uint32_t client_clear_colour = 0xFF403020u;
// The status line's distance from the window's top-left corner, in pixels.
inline constexpr float client_status_margin = 16.0f;

class c_client_application
{
public:
    explicit c_client_application(client_command_line options);
    ~c_client_application();
    c_client_application(const c_client_application&) = delete;
    c_client_application& operator=(const c_client_application&) = delete;

    // Runs until the window closes or the frames are done; the exit status.
    int run();

private:
    bool open_window();
    void load_resources();
    bool start_join();
    // Connects and builds the game over the new session.
    bool connect_and_build();
    // The connection's progress this frame; false when the run must stop (status in m_status).
    bool update_connection(std::uint32_t now_ms);
    [[nodiscard]] bool join_settled() const;
    [[nodiscard]] std::string status_text() const;
    void report_renderer();
    void draw_frame();
    bool write_screenshot();
    void shut_down();

    client_command_line m_options;
    int m_status = 0;
    vx_fair_mutex m_file_lock;
    vx_platform_input m_input;
    std::unique_ptr<vx_window_glfw> m_window;
    // The platform root's view of the window.
    std::unique_ptr<c_client_window_layer> m_window_layer;
    // The platform root over the window: its debug line program and buffer live on the context.
    std::unique_ptr<vx_platform_api> m_platform;
    std::int32_t m_width = 1;
    std::int32_t m_height = 1;
    std::unique_ptr<vx_resource_manager> m_resources;
    std::unique_ptr<c_resource_manager_deferred> m_deferred;
    std::unique_ptr<c_renderer> m_renderer;
    // The renderer's program count was printed after the first frame processing.
    bool m_renderer_reported = false;
    vx_ui_context m_ui;
    vx_ui_font m_primary;
    vx_ui_font m_secondary;
    vx_text_mesh m_status_mesh;
    std::string m_status_shown;
    std::int32_t m_status_width = 0;
    std::int32_t m_status_height = 0;
    auth_identity m_identity;
    c_client_connection m_connection;
    // Goes before the connection it drives.
    c_client_game m_game;
    host_server m_host;
    std::uint32_t m_join_address = 0;
    std::uint16_t m_join_port = 0;
    std::uint32_t m_join_started_ms = 0;
};
