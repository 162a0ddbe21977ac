#pragma once
// vehicle_read_corrections: the lines of the values one vehicle read had to correct (an integer
// beyond its field, a real not finite or beyond its component's bounds). One line per key and
// read, naming the vehicle, the key, the value read and the value used:
//     vehicle 12: "fuel" read as -5; 0 used
// A read that corrects more than `max_lines` keys ends with one line of how many more there were.
// Lines go through the rate-limited log when one is given, else the plain log (or nowhere).
// While the object lives, the archive reads on its thread report to it.

#include "engine/serialise/vx_read_corrections.h"

#include <cstdint>
#include <string>
#include <unordered_set>

class rate_limited_log;
class vx_log_output;

class vehicle_read_corrections final : public vx_read_correction_sink
{
public:
    static constexpr std::uint32_t max_lines = 16;

    vehicle_read_corrections(std::uint32_t vehicle_id, rate_limited_log* limited, vx_log_output* plain);
    ~vehicle_read_corrections() override;
    vehicle_read_corrections(const vehicle_read_corrections&) = delete;
    vehicle_read_corrections& operator=(const vehicle_read_corrections&) = delete;

    void corrected(std::string_view key, std::string_view value, std::string_view used) override;

    // Corrections seen so far, repeated keys included.
    [[nodiscard]] std::uint32_t count() const { return m_count; }

private:
    void write(const std::string& line);

    std::uint32_t m_vehicle_id;
    rate_limited_log* m_limited;
    vx_log_output* m_plain;
    std::unordered_set<std::string> m_keys;
    std::uint32_t m_count = 0;
    std::uint32_t m_unwritten = 0;
    vx_read_corrections_scope m_scope;
};
