/*
 * Holds what a world's scripts share: two logs, the time budget, the allowed ports and a count of
 * HTTP requests in flight. Each successful try_start_http takes a place that http_finished must
 * give back. begin_tick opens the budget's tick, gives back the places of collected orphans and
 * reports a changed overload.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"

#include <string>

std::string microprocessor_debug_line(std::string_view text)
{
    std::string line(microprocessor_debug_prefix);
    // The cap counts the script's bytes only, not the prefix; the rest is cut.
    const std::size_t length =
        text.size() < microprocessor_debug_line_bytes ? text.size() : microprocessor_debug_line_bytes;
    for (std::size_t i = 0; i < length; ++i)
    {
        // Unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 passes
        // unchanged. A line break becomes '?', which keeps one call on one log line.
        const auto byte = static_cast<unsigned char>(text[i]);
        line.push_back(byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte));
    }
    return line;
}

c_microprocessor_script_services::c_microprocessor_script_services(
    const microprocessor_script_settings& settings, vx_worker_thread* http_worker, vx_log_output* debug_sink,
    vx_log_output* report_sink, lua_clock_us clock)
    : m_debug_sink(log_or_console(debug_sink)), m_report_sink(log_or_console(report_sink)),
      m_debug_log(m_debug_sink, debug_lines_per_second, 1000), m_report_log(m_report_sink),
      m_budget(static_cast<std::uint64_t>(settings.budget_ms < microprocessor_script_settings::min_budget_ms
                                              ? microprocessor_script_settings::min_budget_ms
                                          : settings.budget_ms > microprocessor_script_settings::max_budget_ms
                                              ? microprocessor_script_settings::max_budget_ms
                                              : settings.budget_ms) *
                   1000u,
               std::move(clock)),
      m_http_worker(http_worker), m_paused(settings.paused)
{
    if (settings.http_port_first == 0 || settings.http_port_first > settings.http_port_last)
        m_ports = {1, 0}; // off: no port is allowed
    else
        m_ports = {settings.http_port_first, settings.http_port_last};
}

c_microprocessor_script_services::~c_microprocessor_script_services()
{
    release();
}

bool c_microprocessor_script_services::try_start_http()
{
    // A failed exchange reloads the count and the cap is tested again, so two threads cannot both
    // take the last place.
    std::uint32_t running = m_http_in_flight.load();
    do
    {
        if (running >= max_http_in_flight)
            return false;
    } while (!m_http_in_flight.compare_exchange_weak(running, running + 1));
    return true;
}

void c_microprocessor_script_services::http_finished(std::uint32_t count)
{
    // Stops at 0 instead of wrapping: giving back 3 with 2 running leaves 0. This matters after
    // release, which clears the count.
    std::uint32_t running = m_http_in_flight.load();
    while (!m_http_in_flight.compare_exchange_weak(running, count > running ? 0 : running - count))
    {
    }
}

void c_microprocessor_script_services::begin_tick()
{
    m_budget.begin_tick();
    http_finished(m_orphans.collect());
    if (m_budget.stride() != m_reported_stride || m_budget.net_skips() != m_reported_skips)
    {
        const std::string line =
            "[WARNING] Microcontroller scripts over their time budget: each runs every " +
            std::to_string(m_budget.stride()) + " ticks; " + std::to_string(m_budget.net_skips()) +
            " calls postponed";
        // A return to stride 1 without new skips is remembered but not reported.
        if (m_budget.stride() != 1 || m_budget.net_skips() != m_reported_skips)
            report("budget", line);
        m_reported_stride = m_budget.stride();
        m_reported_skips = m_budget.net_skips();
    }
}

void c_microprocessor_script_services::release()
{
    m_orphans.release();
    m_http_in_flight = 0;
}

void c_microprocessor_script_services::debug_log(std::string_view text)
{
    m_debug_log.write("debug", microprocessor_debug_line(text));
}

void c_microprocessor_script_services::report(std::string_view topic, std::string_view line)
{
    m_report_log.write(topic, line);
}
