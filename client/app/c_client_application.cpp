/*
 * Opens a window with a GL context, loads fonts, renderer and materials, joins a server when the
 * options name one or start one locally, and then loops over frames until the window closes or a
 * set count runs out. Each pass takes in input, advances the game and its connection, brings
 * pending GPU work up to date on this thread, draws, and sleeps to a fixed pace. Setup order
 * matters: the GL table needs the window, the resources need the table, and the game needs a
 * connected session. Shutdown undoes this with the game first and the window last, and may run
 * twice, since the destructor repeats it.
 */
#include "client/app/c_client_application.h"

#include "client/app/client_hardware.h"

#include "engine/core/clock.h"
#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/time.h"
#include "engine/platform/window/gl_epoxy_table.h"
#include "net/messages/network_roles.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

// A font is two files that share a base name: "regular" gives graphics/fonts/regular.xml for the
// glyph description and graphics/fonts/regular_0.txtr for its texture. Just page 0 is requested,
// so the glyphs must fit on one page.
vx_ui_font load_font(vx_fair_mutex& lock, vx_resource_manager& resources, const char* name)
{
    vx_ui_font font;
    font.font = vx_make_shared<vx_font>();
    const std::string base = std::string("graphics/fonts/") + name;
    font.font->read_xml(lock, data_location_rom, vx_string((base + ".xml").c_str()));
    // Nearest filtering both ways: text drawn at whole pixels shows its texels exactly.
    font.texture = resources.get_texture(data_location_rom, vx_string((base + "_0.txtr").c_str()),
                                         texture_filter_nearest, texture_filter_nearest, texture_wrap_clamp);
    return font;
}

} // namespace

c_client_application::c_client_application(client_command_line options) : m_options(std::move(options)) {}

c_client_application::~c_client_application()
{
    shut_down();
}

// Returns 1 at once when the window or the join setup fails; otherwise the status is what m_status
// holds when the loop ends, 0 if nothing set it.
int c_client_application::run()
{
    if (!open_window())
    {
        return 1;
    }
    // Must come before start_join, which hands the renderer and the resource manager to the game
    // it builds.
    load_resources();
    // A player's process: neither the authority nor a dedicated server.
    (void)set_network_roles(false, false);
    if (!start_join())
    {
        shut_down();
        return 1;
    }
    // Stays empty until the join is settled, so frames spent connecting do not count against the
    // requested number.
    std::optional<std::uint32_t> frames_left;
    std::uint32_t next_frame_ms = time_now_ms();
    while (!m_window->close_requested())
    {
        m_window->process_events();
        m_input.poll_joysticks(*m_window);
        m_input.poll_joystick_inputs(*m_window);
        const vx_window_extent size = m_window->framebuffer_size(m_window->window());
        // A framebuffer size of 0 becomes 1, so the viewport, the camera extents and the status
        // line's layout box are never empty.
        m_width = size.width > 0 ? size.width : 1;
        m_height = size.height > 0 ? size.height : 1;
        m_game.forward_input(m_input, m_width, m_height);
        // The queues are emptied after forwarding, so an event reaches the game in one frame and
        // is not sent again in the next.
        m_input.clear_event_queues();
        const std::uint32_t now = time_now_ms();
        // Runs before the frame count is looked at, so a join that settles in this update starts
        // the count in the same pass.
        if (!update_connection(now))
        {
            break;
        }
        if (m_options.frames && !frames_left && join_settled())
        {
            frames_left = *m_options.frames;
        }
        // GPU work goes here, between the update and the draw: deferred operations first, then
        // pending loads, then releases, then the same for the game's own manager. What this frame
        // draws is therefore created before it is used.
        m_deferred->execute_all(*m_resources);
        m_resources->load_pending(m_file_lock);
        m_resources->release_all(m_file_lock);
        m_game.update_gpu_resources(m_file_lock);
        report_renderer();
        draw_frame();
        m_game.draw_screens();
        // With a count of 2, the settled frames see 2, 1 and 0: two are swapped to the screen, and
        // the third is drawn, captured if asked for, and ends the run without a swap. A count of 0
        // ends on the first settled frame.
        if (frames_left && *frames_left == 0)
        {
            if (!m_options.screenshot.empty() && !write_screenshot())
            {
                m_status = 1;
                break;
            }
            const e_client_connection_state state = m_connection.state();
            // A refused or lost join also counts as settled, so the frames still run and a
            // screenshot can show the failure text; the exit status 3 tells that outcome from a
            // run that reached the world.
            m_status = state == e_client_connection_state::refused || state == e_client_connection_state::lost
                           ? 3
                           : 0;
            break;
        }
        m_window->swap_buffers();
        if (frames_left)
        {
            --*frames_left;
        }
        next_frame_ms += client_frame_ms;
        const std::uint32_t after = time_now_ms();
        // The signed difference keeps the comparison right when the millisecond counter wraps.
        // With a target of 1016 and the time at 1010, the loop sleeps 6 ms; at 1030 the difference
        // is -14, so it does not sleep and the schedule restarts from 1030 instead of rushing
        // frames to catch up.
        if (static_cast<std::int32_t>(next_frame_ms - after) > 0)
        {
            platform::sleep_ms(next_frame_ms - after);
        }
        else
        {
            next_frame_ms = after;
        }
    }
    shut_down();
    return m_status;
}

// A missing window is fatal, but a failed debug line program is just reported, because the rest of
// the client can draw without it.
bool c_client_application::open_window()
{
    std::string error;
    m_window = vx_window_glfw::open(vx_window_options{}, m_input, error);
    if (!m_window)
    {
        std::fprintf(stderr, "marlinvale: %s\n", error.c_str());
        return false;
    }
    // Installed as soon as the window exists, because the drawing code here reaches GL through the
    // table that gl() returns.
    gl_install(&gl_epoxy_table());
    client_fill_hardware_texts(m_game.application());
    m_window_layer = std::make_unique<c_client_window_layer>(*m_window);
    m_platform = std::make_unique<vx_platform_api>(*m_window_layer);
    if (!m_platform->create_line_resources(m_file_lock))
    {
        std::fprintf(stderr, "marlinvale: the debug line program did not build; debug views draw nothing\n");
    }
    return true;
}

// The three objects made here are created together, which lets shut_down test m_resources alone
// before it uses the other two.
void c_client_application::load_resources()
{
    m_resources = std::make_unique<vx_resource_manager>();
    m_deferred = std::make_unique<c_resource_manager_deferred>();
    m_renderer = std::make_unique<c_renderer>();
    // Sized once from the window as it opened: a resized window keeps these targets.
    const vx_window_extent size = m_window->framebuffer_size(m_window->window());
    m_renderer->setup(m_game.application(), *m_resources, m_game.application().graphics,
                      static_cast<std::uint32_t>(size.width > 0 ? size.width : 1),
                      static_cast<std::uint32_t>(size.height > 0 ? size.height : 1));
    m_primary = load_font(m_file_lock, *m_resources, "regular");
    m_secondary = load_font(m_file_lock, *m_resources, "tiny");
    m_ui.load(*m_resources, m_primary, m_secondary);
    // A borrowed pointer: m_primary owns the font, so the mesh has to be released before m_primary
    // is cleared.
    m_status_mesh.font = m_primary.font.get();
}

// With neither an address nor the host option there is nothing to join: it succeeds without
// building a game, and the window shows "Not connected". False means the run cannot go on, and the
// reason is already on stderr.
bool c_client_application::start_join()
{
    if (!m_options.join_address && !m_options.host)
    {
        return true;
    }
    const std::string folder = user_data_folder().c_str();
    if (folder.empty())
    {
        // Never the working folder: the key and the local server's files belong to the user.
        std::fprintf(stderr, "marlinvale: no user data folder (set XDG_DATA_HOME or HOME)\n");
        return false;
    }
    const std::string key = folder + auth_client_key_file;
    create_directories(vx_string(key.c_str()));
    if (!m_identity.load_or_create(key.c_str()))
    {
        std::fprintf(stderr, "marlinvale: the identity key %s could not be read or made\n", key.c_str());
        return false;
    }
    // Hosting wins when both options are given: the client starts its own server on a free port
    // and joins it over loopback like any other server.
    if (m_options.host)
    {
        const std::string program = host_server_program();
        const std::uint16_t port = host_free_port();
        std::string error;
        if (program.empty())
        {
            std::fprintf(stderr,
                         "marlinvale: --host needs marlinvale_server of this build beside the client\n");
            return false;
        }
        // Port 0 means no free port was found; testing it first keeps the server from being
        // started on it, and the message below makes the same distinction because error is still
        // empty then.
        if (port == 0 || !m_host.start(program, folder + "host", port, error))
        {
            std::fprintf(stderr, "marlinvale: the local server did not start: %s\n",
                         port == 0 ? "no free port" : error.c_str());
            return false;
        }
        m_join_address = platform::udp_loopback;
        m_join_port = port;
    }
    else
    {
        m_join_address = *m_options.join_address;
        m_join_port = m_options.join_port;
    }
    // Set once, before the first attempt. Retries do not reset it, so the time limits cover all
    // attempts together.
    m_join_started_ms = time_now_ms();
    return connect_and_build();
}

// Used for the first attempt and for each retry. The old game goes first because its parts hold
// references to the session that connect destroys; the new one is built afterwards because build
// dereferences the new session.
bool c_client_application::connect_and_build()
{
    m_game.release();
    if (!m_connection.connect(m_join_address, m_join_port, m_options.name, m_options.password, m_identity))
    {
        std::fprintf(stderr, "marlinvale: no local UDP socket could be opened\n");
        return false;
    }
    m_game.build(m_connection, m_platform.get(), m_resources.get(), m_renderer.get());
    // Queued again for each build, since a fresh game starts with its first entry still ahead.
    m_game.queue_ui_actions(m_options.ui_actions);
    return true;
}

// The game's update drives the connection, so the state read below is this frame's. Unsigned
// subtraction keeps the waited time right across a counter wrap.
bool c_client_application::update_connection(std::uint32_t now_ms)
{
    m_game.update();
    const std::uint32_t waited = now_ms - m_join_started_ms;
    // The local server may still be starting: a failed attempt is tried again for a while.
    if (m_options.host && m_connection.state() == e_client_connection_state::lost &&
        m_connection.peer_id() == 0 && waited < client_host_retry_ms && m_host.running())
    {
        return connect_and_build();
    }
    const std::uint32_t limit = m_options.host ? client_host_retry_ms : client_join_limit_ms;
    // Applies just to runs with a frame count, which would otherwise wait forever for their first
    // counted frame. An interactive run keeps its window open and shows the state in the status
    // line.
    if (m_options.frames && !join_settled() && waited > limit)
    {
        std::fprintf(stderr, "marlinvale: the join was not settled within %u s\n", limit / 1000);
        m_status = 1;
        return false;
    }
    return true;
}

// Joined alone is not enough: the session can be joined while the game has not yet reached its
// simulation state.
bool c_client_application::join_settled() const
{
    // Settled once in the world, or refused or lost.
    const e_client_connection_state state = m_connection.state();
    return state == e_client_connection_state::refused || state == e_client_connection_state::lost ||
           m_game.in_world();
}

std::string c_client_application::status_text() const
{
    const std::string address = client_address_text(m_join_address, m_join_port);
    switch (m_connection.state())
    {
    case e_client_connection_state::connecting:
        return "Connecting to " + address;
    case e_client_connection_state::joined:
        if (m_game.in_wardrobe())
            return "Wardrobe " + address;
        return (m_game.in_world() ? "In world " : "Joined ") + address;
    case e_client_connection_state::refused:
        return "Refused: " + m_connection.failure_text();
    case e_client_connection_state::lost:
        return "Disconnected: " + m_connection.failure_text();
    case e_client_connection_state::idle:
        break;
    }
    return "Not connected";
}

// Called each frame but prints once, after the first round of pending loads.
void c_client_application::report_renderer()
{
    if (m_renderer_reported || !m_renderer)
        return;
    m_renderer_reported = true;
    std::printf("Renderer: %u programs, %u failed\n", m_renderer->setup_programs().size(),
                m_renderer->failed_program_count());
    std::fflush(stdout);
}

// Draws in layers: the clear, the current state's view, then the status line on top. The status
// mesh is kept between frames and rebuilt when its text or the window size changes.
void c_client_application::draw_frame()
{
    const vx_gl_table& g = gl();
    // Sets the state the clear and the view start from, whatever the last frame left behind. The
    // colour mask matters before the clear, because glClear leaves masked channels untouched.
    g.bind_framebuffer(gl_const::framebuffer, 0);
    g.viewport(0, 0, m_width, m_height);
    g.disable(gl_const::depth_test);
    g.disable(gl_const::cull_face);
    g.color_mask(1, 1, 1, 1);
    g.clear_color(32.0f / 255.0f, 48.0f / 255.0f, 64.0f / 255.0f, 1.0f);
    g.clear(gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
    m_game.draw_state_frame();

    // The layout box is the window, centred on the origin: the line starts at its top-left corner.
    const std::string text = status_text();
    if (text != m_status_shown || m_width != m_status_width || m_height != m_status_height)
    {
        m_status_mesh.max_width = static_cast<float>(m_width);
        m_status_mesh.box_height = static_cast<float>(m_height);
        m_status_mesh.build(*m_resources, text);
        // A resize alone rebuilds the mesh without printing the same text again.
        if (text != m_status_shown)
        {
            // The status line on the console too, one line per change.
            std::printf("marlinvale: %s\n", text.c_str());
            std::fflush(stdout);
        }
        m_resources->release_all(m_file_lock);
        m_status_shown = text;
        m_status_width = m_width;
        m_status_height = m_height;
    }
    if (m_status_mesh.geometry == nullptr || m_primary.texture == nullptr)
    {
        return;
    }
    vx_camera_orthographic camera;
    camera.near_plane = -1.0f;
    camera.far_plane = 1.0f;
    // One unit is one pixel, with the origin at the window's centre and y pointing up. In an 800
    // by 600 window the top-left corner is (-400, 300), and the margin of 16 moves the line to
    // start at (-384, 284).
    camera.set_extents(-static_cast<float>(m_width) / 2.0f, static_cast<float>(m_width) / 2.0f,
                       -static_cast<float>(m_height) / 2.0f, static_cast<float>(m_height) / 2.0f);
    camera.update(1.0f);
    vx_mat4 world;
    world.set_translation({client_status_margin, -client_status_margin, 0.0f});
    g.enable(gl_const::blend);
    g.blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
    m_ui.material_basic_texture.begin(camera);
    m_ui.material_basic_texture.draw_geometry(*m_status_mesh.geometry, *m_primary.texture, world, 1.0f,
                                              0xFFFFFFFFu);
    m_ui.material_basic_texture.end();
    g.disable(gl_const::blend);
}

bool c_client_application::write_screenshot()
{
    // The back buffer, before the swap: the frame just drawn.
    const vx_gl_table& g = gl();
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(m_width),
                      static_cast<std::uint16_t>(m_height));
    g.bind_framebuffer(gl_const::framebuffer, 0);
    g.read_buffer(gl_const::back_buffer);
    // RGBA rows are a multiple of four bytes long, so this alignment adds no padding and the
    // pixels fill the bitmap without gaps.
    g.pixel_storei(gl_const::pack_alignment, 4);
    g.read_pixels(0, 0, m_width, m_height, gl_const::rgba, gl_const::unsigned_byte, bitmap.pixels.data());
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    if (!platform::write_file_atomic(m_options.screenshot.c_str(), encoded.data(), encoded.size()))
    {
        std::fprintf(stderr, "marlinvale: the screenshot %s could not be written\n",
                     m_options.screenshot.c_str());
        return false;
    }
    return true;
}

// Also runs from the destructor, after a failed start or a second time after run; the null checks
// skip what was never made or is already gone.
void c_client_application::shut_down()
{
    // The game holds references into the session, so it stops before the connection closes. The
    // local server stops last of the three, so it is still running while the disconnect is sent.
    m_game.release();
    m_connection.close();
    m_host.stop();
    if (m_resources)
    {
        // Every GL object goes before the context does.
        m_status_mesh.release(*m_resources);
        m_ui.release();
        m_primary = {};
        m_secondary = {};
        m_renderer->release(*m_resources);
        m_deferred->discard_all(*m_resources);
        m_deferred->destroy();
        m_resources->release_gpu_objects();
        m_renderer.reset();
        m_deferred.reset();
        m_resources.reset();
    }
    if (m_platform)
    {
        m_platform->release_line_resources();
        m_platform.reset();
    }
    m_window_layer.reset();
    // The table goes after the last GL release and before the window that owns the context.
    gl_install(nullptr);
    m_window.reset();
}
