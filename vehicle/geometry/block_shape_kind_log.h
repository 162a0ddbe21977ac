#pragma once
// Reports voxels whose "physics_shape" lies outside 0..41 (a data error in a definition file or a
// player's microcontroller design): once per owner, naming it. Such a voxel keeps a cut record
// without a plane, which collides nowhere. Safe on every thread.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

class block_shape_kind_log
{
public:
    // Owners remembered by name; past this many, further reports go through a rate limit.
    static constexpr std::size_t max_owners = 4096;

    explicit block_shape_kind_log(vx_log_output& sink) : m_sink(sink), m_overflow(sink) {}

    // True when the kind lies outside 0..41; the first such call for an owner writes one line.
    bool check(std::string_view owner, std::int64_t kind);

private:
    vx_log_output& m_sink;
    rate_limited_log m_overflow;
    std::mutex m_mutex;
    std::unordered_set<std::string> m_reported;
};
