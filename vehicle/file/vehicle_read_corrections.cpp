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
    if (m_keys.contains(std::string(key)))
    {
        return;
    }
    if (m_keys.size() >= max_lines)
    {
        ++m_unwritten;
        return;
    }
    m_keys.emplace(key);
    // The value as read is cut so a hostile text cannot make a long line.
    const std::string_view shown = value.substr(0, 40);
    write("vehicle " + std::to_string(m_vehicle_id) + ": \"" + std::string(key) + "\" read as " +
          std::string(shown) + "; " + std::string(used) + " used");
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
