#include "vehicle/file/vehicle_read_corrections.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

vehicle_read_corrections::vehicle_read_corrections(std::uint32_t vehicle_id, rate_limited_log* limited,
                                                   vx_log_output* plain)
    : m_vehicle_id(vehicle_id), m_limited(limited), m_plain(plain), m_scope(this)
{
}

vehicle_read_corrections::~vehicle_read_corrections()
{
    if (m_unwritten != 0)
    {
        write("vehicle " + std::to_string(m_vehicle_id) + ": " + std::to_string(m_unwritten) +
              " more values corrected on reading");
    }
}

void vehicle_read_corrections::corrected(std::string_view key, std::string_view value, std::string_view used)
{
    ++m_count;
    // Keys are the readers' own names, so the set stays small whatever the input holds.
    if (!m_keys.emplace(key).second)
    {
        return;
    }
    if (m_keys.size() > max_lines)
    {
        ++m_unwritten;
        return;
    }
    // The value as read is cut, and its control characters shown as '?', so a hostile text can
    // make neither a long line nor a line of its own.
    std::string shown(value.substr(0, 40));
    for (char& c : shown)
    {
        c = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    write("vehicle " + std::to_string(m_vehicle_id) + ": \"" + std::string(key) + "\" read as " + shown +
          "; " + std::string(used) + " used");
}

void vehicle_read_corrections::write(const std::string& line)
{
    if (m_limited != nullptr)
    {
        m_limited->write("vehicle_value", line);
    }
    else if (m_plain != nullptr)
    {
        m_plain->write((line + "\n").c_str());
    }
}
