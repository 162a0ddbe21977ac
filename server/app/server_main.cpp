#include "server/app/server_main.h"

#include "engine/core/clock.h"
#include "engine/core/console_writer.h"
#include "engine/core/data_file.h"
#include "engine/core/file_lock.h"
#include "engine/core/folders.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/platform/crash/crash_report_upload.h"
#include "engine/platform/crash/crash_reporter.h"
#include "engine/platform/files.h"
#include "engine/platform/root/vx_platform.h"
#include "engine/platform/threads.h"
#include "engine/platform/time.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/byte_rate_text.h"
#include "net/messages/network_roles.h"
#include "net/transport/auth_identity.h"
#include "net/transport/game_server_registration.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"
#include "scripting/api/lua_api_debug.h"
#include "server/app/c_server_command_line.h"
#include "server/app/c_server_loop.h"
#include "server/app/c_status_panel.h"
#include "server/app/c_stop_watchdog.h"
#include "server/app/server_config_settings.h"
#include "server/app/wait_answering_queries.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "settings/c_server_config.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

// The settings' date under "+test_no_season": 1 June 2026, a day of no season.
std::chrono::sys_seconds no_season_clock()
{
    using namespace std::chrono;
    return sys_seconds{sys_days{year{2026} / June / 1}};
}

volatile std::sig_atomic_t g_stop_requested = 0;
// Set before the handlers are installed and cleared after the process stops listening.
const c_stop_watchdog* volatile g_stop_watchdog = nullptr;

// The first SIGINT or SIGTERM asks the main loop to end and starts the watchdog's grace; a second
// one ends the process at once.
extern "C" void on_stop_signal(int signal_number)
{
    if (g_stop_requested != 0)
    {
        _exit(128 + signal_number);
    }
    g_stop_requested = 1;
    if (const c_stop_watchdog* watchdog = g_stop_watchdog)
        watchdog->poke();
}

// The end of a stop that did not come within the grace: one line, what the console holds, status 0.
void end_after_grace(console_writer& console)
{
    (void)console.write("[ERROR] The server did not stop within " +
                        std::to_string(c_stop_watchdog::default_grace.count() / 1000) +
                        " s of the stop signal; it ends now\n");
    (void)console.flush(std::chrono::milliseconds(500));
    _exit(EXIT_SUCCESS);
}

void install_stop_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A console that went away (a pipe whose reader ended) never ends the server: the write fails
    // and the line is dropped.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// Callback ids of the game-server service.
constexpr std::uint32_t callback_servers_connected = 101;
constexpr std::uint32_t callback_servers_connect_failure = 102;
constexpr std::uint32_t callback_servers_disconnected = 103;

constexpr std::uint32_t host_shutdown_wait_ms = 2000;
constexpr std::uint32_t max_valid_port = 65534;

std::string game_tags(std::uint32_t loop_rate)
{
    return std::string(server_version_text) + "-" + std::to_string(loop_rate);
}

void print(vx_log_output& log, const std::string& text)
{
    log.write(text.c_str());
}

} // namespace

namespace marlinvale_server
{

// The server's root object and main-loop state.
class data final : public c_server_loop_hooks
{
public:
    // "+safe": the add-ons' scripts are paused.
    bool safe_start = false;

    data(vx_log_output& log, e_console_mode console_mode, const c_server_command_line& command_line,
         const server_parts_factory& make_parts, const server_request_factory& make_requests)
        : m_log(log), m_console_mode(console_mode), m_bind_ip(command_line.bind_ip),
          m_port_override(command_line.port)
    {
        auto application = vx_make_owned<c_application_data>();
        m_application = application.get();
        // Built stopped: its thread starts once the service has its socket. The default host
        // settings allow 256 proven connections, far above the 32 players at most, so players over
        // the limit still reach the session and hear why they are refused.
        m_application->network = c_application_slot<vx_network_api>(
            new vx_network_api(m_service, transport_default_clock(), host_settings{.log = &m_transport_log},
                               e_network_thread::manual),
            [](vx_network_api* api) { delete api; });
        m_platform.set_application_data(std::move(application));

        c_application_state_game_parts parts;
        parts.network = m_application->network.get();
        if (make_parts)
        {
            make_parts(parts, m_config, m_log);
        }
        if (parts.log == nullptr)
        {
            parts.log = &m_log;
        }
        c_session_hooks* session = parts.session.get();
        m_state = std::make_unique<c_application_state_game>(std::move(parts));
        if (session != nullptr && make_requests)
        {
            m_state->set_request_handler(make_requests(*session, *m_state, m_platform.file_lock()));
        }
        m_out_rate = format_byte_rate(0);
        m_in_rate = format_byte_rate(0);
    }

    ~data() override
    {
        m_crash_upload.destroy();
        m_state.reset();
        if (m_application->network && m_application->network->started())
        {
            m_application->network->stop();
        }
    }

    data(const data&) = delete;
    data& operator=(const data&) = delete;

    // Start-up after the root object: the configuration, registration, session and state.
    // EXIT_SUCCESS when the loop may run.
    int start()
    {
        // Started without the game data (a test's own folder), no tile can be checked.
        std::error_code no_tiles;
        server_tile_file_check tile_file_exists;
        if (std::filesystem::is_directory("rom/data/tiles", no_tiles))
        {
            tile_file_exists = [this](std::string_view path)
            {
                return !data_file_missing(m_platform.file_lock(), data_location_rom,
                                          vx_string(std::string(path).c_str()));
            };
        }
        switch (load_server_config(m_config, m_platform.file_lock(), m_log, server_config_file_name,
                                   tile_file_exists))
        {
        case e_server_config_load_result::ok:
            break;
        case e_server_config_load_result::parse_failed:
            print(m_log, "[ERROR] Server settings failed to parse correctly\n>> Please repair the "
                         "server_config.xml and restart\n");
            return EXIT_FAILURE;
        case e_server_config_load_result::read_failed:
        case e_server_config_load_result::invalid_value:
            return EXIT_FAILURE;
        }
        // "+port" holds for this run only: the file keeps the port it names.
        m_port = m_port_override != 0 ? m_port_override : m_config.port;
        if (m_port < 1 || m_port > max_valid_port)
        {
            print(m_log, "[ERROR] Port " + std::to_string(m_port) + " is outside 1-" +
                             std::to_string(max_valid_port) + "; set \"port\" in server_config.xml\n");
            return EXIT_FAILURE;
        }
        const std::string key_path = std::string(user_data_folder().c_str()) + auth_server_key_file;
        if (!m_identity.load_or_create(key_path.c_str()))
        {
            print(m_log, "[ERROR] The server identity key " + key_path + " cannot be used\n");
            return EXIT_FAILURE;
        }
        if (m_identity.origin() == e_auth_key_origin::replaced_empty)
        {
            print(m_log, "The server identity key " + key_path + " was empty; a new key was made\n");
        }
        else if (m_identity.origin() == e_auth_key_origin::recovered)
        {
            print(m_log, "The server identity key " + key_path +
                             " was empty; the key of an interrupted write was restored\n");
        }
        m_crash_upload =
            crash_report_upload_start(m_platform.http_worker(), m_config.crash_report_url,
                                      vx_string(std::to_string(m_identity.id()).c_str()), user_data_folder());

        m_application->save_name = m_config.save_name;
        m_state->host_after_release = true;

        const auto game_port = static_cast<std::uint16_t>(m_port);
        if (!m_service.open({m_bind_ip, game_port}, m_identity.id()))
        {
            print(m_log, "[ERROR] Could not bind port " + std::to_string(m_port) + "\n");
            return EXIT_FAILURE;
        }
        if (!m_registration.open_query_port(m_bind_ip, game_port))
        {
            print(m_log, "[ERROR] Could not bind query port " + std::to_string(m_port + 1) + "\n");
            return EXIT_FAILURE;
        }
        m_registration.set_version(server_registration_version);
        print(m_log,
              "Please forward ports: " + std::to_string(m_port) + ", " + std::to_string(m_port + 1) + "\n");
        m_registration.set_mod_dir(server_product);
        m_registration.set_product(server_product);
        m_registration.set_server_name(m_config.name.c_str());
        m_registration.set_game_description(server_product);
        m_registration.set_max_player_count(m_config.max_players);
        m_registration.set_dedicated_server(true);
        m_registration.set_game_tags(game_tags(0));
        m_registration.log_on_anonymous(m_log);
        m_pending_callbacks.push_back(callback_servers_connected);

        m_application->take_running_values(m_config);
        if (safe_start)
        {
            m_application->addons_paused = true;
            print(m_log,
                  "Safe start: the add-ons' scripts are paused: none runs, each keeps its saved data\n");
        }
        m_state->session().set_limits(m_config.max_players, m_config.password);
        server_config_to_game_settings(m_config, game_settings_get());

        set_network_roles(true, true);
        vx_network_api& api = *m_application->network;
        api.start();
        m_state->session().reset_host(api);
        m_state->session().start_server_session();
        print(m_log, "Starting server on ports " + std::to_string(m_port) + ", " +
                         std::to_string(m_port + 1) + "...\n");
        m_state->build(&m_platform, *m_application);
        if (!m_state->start_world(&m_platform, *m_application))
        {
            // The world that was built goes again; no new session is hosted.
            m_state->host_after_release = false;
            m_state->release(&m_platform, *m_application);
            return EXIT_FAILURE;
        }
        print(m_log, "Server created.\n");
        return EXIT_SUCCESS;
    }

    // The main loop, until a stop signal; unpaced, its ticks run back to back, and with `tick_ms`
    // they are paced to that many ms (test aids; 0: the usual 16 ms).
    void run(bool paced, std::uint32_t tick_ms)
    {
        m_state->unpaced_ticks = !paced;
        m_state->tick_period_ms = tick_ms;
        c_server_loop loop(server_loop_system_clock(), *this, m_config.autosave_iterations, paced,
                           tick_ms != 0 ? tick_ms : c_server_loop::frame_ms);
        m_loop = &loop;
        while (g_stop_requested == 0)
        {
            loop.step();
        }
        m_loop = nullptr;
    }

    // The ordered end: release and shut down the state (the session ends and its host tells its
    // clients), wait a while for the host object, then stop the threads. Nothing is saved.
    void end()
    {
        m_state->host_after_release = false;
        m_state->release(&m_platform, *m_application);
        m_state->shutdown();
        vx_network_api& api = *m_application->network;
        const std::uint64_t start = platform::monotonic_ns();
        while (true)
        {
            api.collect_closed_objects();
            if (api.owned_host_count() == 0 ||
                platform::monotonic_ns() - start >= std::uint64_t{host_shutdown_wait_ms} * 1'000'000u)
            {
                break;
            }
            platform::sleep_ms(5);
        }
        api.stop();
    }

    void iterate() override
    {
        m_application->network->run_callbacks();
        m_registration.run_callbacks(time_now_ms());
        run_service_callbacks();
        update_server_browser_info(!m_config.password.is_empty(), m_config.max_players, m_config.name,
                                   m_config.infinite_money);
        const std::uint32_t peers = m_state->session().peer_count();
        m_registration.set_player_count(peers > 0 ? peers - 1 : 0);
        m_state->update(&m_platform, *m_application);
    }

    // No player connected or connecting: only the server's own client (peer 0) is there.
    bool idle() override { return m_state->session().peer_count() <= 1; }

    void idle_wait(c_server_loop_clock& clock, std::uint32_t ms) override
    {
        wait_answering_queries(m_registration, clock, ms, c_server_loop::idle_group);
    }

    void second_passed(std::uint32_t) override
    {
        const c_session_hooks& session = m_state->session();
        const std::uint32_t out = session.bytes_out();
        const std::uint32_t in = session.bytes_in();
        m_out_rate = format_byte_rate(out - m_previous_out);
        m_in_rate = format_byte_rate(in - m_previous_in);
        m_previous_out = out;
        m_previous_in = in;
    }

    void periodic_save() override
    {
        save_server_config(m_config, m_platform.file_lock(), m_log);
        m_state->queue_save_scene();
    }

    void panel_moment(std::uint64_t iteration_count) override
    {
        m_registration.set_game_tags(game_tags(m_loop->loop_rate()));
        if (server_panel_due(m_console_mode, iteration_count))
        {
            print(m_log, panel().text(m_console_mode));
        }
    }

private:
    // The game-server service's callbacks raised since the last iteration.
    void run_service_callbacks()
    {
        std::vector<std::uint32_t> callbacks;
        callbacks.swap(m_pending_callbacks);
        for (const std::uint32_t id : callbacks)
        {
            switch (id)
            {
            case callback_servers_connected:
                on_servers_connected();
                break;
            case callback_servers_connect_failure:
            case callback_servers_disconnected:
                break;
            default:
                break;
            }
        }
    }

    void on_servers_connected()
    {
        print(m_log, "Connected to steam\n");
        update_server_browser_info(false, 32, vx_string(server_application_name), false);
    }

    // Every iteration: the registration's strings are rebuilt only when one of the values changed.
    void update_server_browser_info(bool password_protected, std::uint32_t max_players,
                                    const vx_string& server_name, bool infinite_money)
    {
        // Compared before the name is copied: the copy would be an allocation every iteration.
        if (m_browser_info && m_browser_info->password_protected == password_protected &&
            m_browser_info->max_players == max_players && m_browser_info->server_name == server_name &&
            m_browser_info->infinite_money == infinite_money)
            return;
        m_browser_info = browser_info{password_protected, max_players, server_name, infinite_money};
        m_registration.set_map_name(infinite_money ? "Custom" : "Career");
        m_registration.set_password_protected(password_protected);
        m_registration.set_server_name(server_name.c_str());
        m_registration.set_game_description(server_product);
        m_registration.set_max_player_count(max_players);
    }

    [[nodiscard]] c_status_panel panel() const
    {
        c_status_panel panel;
        panel.version = vx_string(server_version_text);
        panel.server_name = m_config.name;
        panel.port = m_port;
        panel.config_folder = user_data_folder();
        panel.uptime_ms = m_loop->uptime_ms();
        panel.iteration_count = m_loop->iteration_count();
        panel.loop_rate = m_loop->loop_rate();
        panel.out_rate = m_out_rate;
        panel.in_rate = m_in_rate;
        const std::uint32_t peers = m_state->session().peer_count();
        panel.players = peers > 0 ? peers - 1 : 0;
        panel.seed = m_application->seed;
        const c_scene_counts counts = m_state->scene().counts();
        panel.active_vehicles = counts.active_vehicles;
        panel.inactive_vehicles = counts.inactive_vehicles;
        panel.active_objects = counts.active_objects;
        panel.inactive_objects = counts.inactive_objects;
        panel.tiles = counts.tiles;
        const c_scene_clock clock = m_state->scene().clock();
        panel.minute = clock.minute;
        panel.hour = clock.hour;
        panel.day = clock.day;
        panel.month = clock.month;
        panel.year = clock.year;
        const c_game_settings& settings = game_settings_get();
        panel.override_time = settings.override_time;
        panel.override_weather = settings.override_weather;
        return panel;
    }

    vx_log_output& m_log;
    // The transport's lines on drops and disconnects for a cap, a few per interval.
    rate_limited_log m_transport_log{m_log};
    e_console_mode m_console_mode;
    std::uint32_t m_bind_ip;
    // "+port", 0 when not given; m_port is the game port this run uses.
    std::uint32_t m_port_override;
    std::uint32_t m_port = 0;
    // The service outlives the network api, which lives in the application data.
    udp_p2p_service m_service;
    game_server_registration m_registration;
    auth_identity m_identity;
    c_server_config m_config;
    vx_platform m_platform;
    c_application_data* m_application = nullptr;
    std::unique_ptr<c_application_state_game> m_state;
    vx_owned_ptr<crash_report_upload_task> m_crash_upload;
    std::vector<std::uint32_t> m_pending_callbacks;
    // What the registration was last given for the server browser.
    struct browser_info
    {
        bool password_protected = false;
        std::uint32_t max_players = 0;
        vx_string server_name;
        bool infinite_money = false;
    };
    std::optional<browser_info> m_browser_info;
    c_server_loop* m_loop = nullptr;
    vx_string m_out_rate;
    vx_string m_in_rate;
    std::uint32_t m_previous_out = 0;
    std::uint32_t m_previous_in = 0;
};

} // namespace marlinvale_server

namespace
{

// Held by the running server, so that no second server uses its folder whatever its address.
constexpr const char* server_lock_file_name = "server.lock";

// The server folder: "+server_dir", else the user's data folder, never the working directory. It
// must take new files, and no other server may hold it: its lock file is held until the process
// ends. EXIT_SUCCESS when the folder is the server's.
int take_server_folder(console_log_output& log, const c_server_command_line& command_line,
                       platform::folder_lock& lock)
{
    if (command_line.has_server_dir)
    {
        user_data_folder_override() = command_line.server_dir;
    }
    else
    {
        const std::string base = platform::default_user_data_base();
        if (base.empty())
        {
            print(log,
                  "[ERROR] No data folder: neither XDG_DATA_HOME nor HOME names one; give +server_dir\n");
            return EXIT_FAILURE;
        }
        user_data_folder_override() =
            vx_string(((base == "/" ? std::string() : base) + "/Marlinvale/").c_str());
    }
    // Nothing is read or written in a folder that cannot be written.
    const vx_string folder = user_data_folder();
    create_directory_recursive(folder);
    if (!platform::folder_is_writable(folder.c_str()))
    {
        const int error = errno;
        print(log, "[ERROR] The server folder " + std::string(folder.c_str()) +
                       " cannot be written: " + std::generic_category().message(error) + "\n");
        return EXIT_FAILURE;
    }
    const std::string lock_path = std::string(folder.c_str()) + server_lock_file_name;
    switch (lock.take(lock_path.c_str()))
    {
    case platform::e_folder_lock_result::taken:
        return EXIT_SUCCESS;
    case platform::e_folder_lock_result::held_elsewhere:
        print(log, "[ERROR] The server folder " + std::string(folder.c_str()) +
                       " is in use by another server (it holds " + server_lock_file_name + ")\n");
        return EXIT_FAILURE;
    case platform::e_folder_lock_result::failed:
        break;
    }
    const int error = errno;
    print(log, "[ERROR] The server folder's lock file " + lock_path +
                   " cannot be locked: " + std::generic_category().message(error) + "\n");
    return EXIT_FAILURE;
}

} // namespace

int server_main(int argc, char** argv, const server_parts_factory& make_parts,
                const server_request_factory& make_requests)
{
    // Lines reach a log file or a pipe as they are printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The console is written by a thread of its own, so a reader that stops reading never holds up
    // the tick; what is queued is written before the program ends.
    console_writer console;
    console_log_output::set_writer(&console);
    struct console_release
    {
        ~console_release() { console_log_output::set_writer(nullptr); }
    } release_console;
    // The add-ons' debug.log lines go to standard error, through a writer of their own for the
    // same reason: a tick never waits for the reader of that stream either.
    console_writer debug_console(STDERR_FILENO, console_writer::limits{});
    lua_api_debug_log().sink = [&debug_console](std::string_view text) { (void)debug_console.write(text); };
    struct debug_release
    {
        ~debug_release() { lua_api_debug_log().sink = nullptr; }
    } release_debug;
    crash_reporter_install(server_application_name, server_version_text);
    // Made before the priority is raised: a stalled world never starves it.
    c_stop_watchdog watchdog(c_stop_watchdog::default_grace, [&console] { end_after_grace(console); });
    g_stop_watchdog = &watchdog;
    struct watchdog_release
    {
        ~watchdog_release() { g_stop_watchdog = nullptr; }
    } release_watchdog;
    // Best effort: the threads made from here on inherit the level.
    (void)platform::raise_current_thread_priority();
    install_stop_signals();

    const c_server_command_line command_line =
        c_server_command_line::parse(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    console_log_output log;
    if (command_line.help)
    {
        const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
        print(log, server_command_line_help(program.empty() ? "marlinvale_server" : program.c_str(),
                                            user_data_folder().c_str()));
        return EXIT_SUCCESS;
    }
    if (!command_line.error.empty())
    {
        print(log, command_line.error + "\n");
        return server_exit_usage;
    }
    if (command_line.no_season)
    {
        // The settings may have taken today's flags already.
        game_settings_set_clock(no_season_clock);
        game_settings_get().seasonal_flags = seasonal_flags_for_date(
            std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(no_season_clock())});
    }
    platform::folder_lock folder_lock;
    const int folder_status = take_server_folder(log, command_line, folder_lock);
    if (folder_status != EXIT_SUCCESS)
    {
        return folder_status;
    }
    crash_reporter_set_folder(user_data_folder().c_str());
    sweep_user_temporaries(file_lock());
    set_physics_log_output(&log);

    const e_console_mode console_mode =
        isatty(STDOUT_FILENO) ? e_console_mode::terminal : e_console_mode::plain;
    auto server =
        std::make_unique<marlinvale_server::data>(log, console_mode, command_line, make_parts, make_requests);
    server->safe_start = command_line.safe;
    const int status = server->start();
    if (status != EXIT_SUCCESS)
    {
        return status;
    }
    server->run(!command_line.unpaced_ticks, command_line.tick_ms);
    server->end();
    server.reset();
    print(log, "Server stopped\n");
    return EXIT_SUCCESS;
}
