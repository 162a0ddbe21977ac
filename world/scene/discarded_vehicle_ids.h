#pragma once
// discarded_vehicle_ids: the ids of the vehicles the world let go of since a save began, kept for
// the save's copy on its worker: a vehicle file that went away with its vehicle after the copy
// listed it is left out of the save instead of failing it. Filled on the tick thread, read on the
// worker; at most max_ids, the oldest giving way.

#include <cstdint>
#include <mutex>
#include <vector>

class discarded_vehicle_ids
{
public:
    static constexpr std::uint32_t max_ids = 4096;

    void add(std::uint32_t id);
    [[nodiscard]] bool contains(std::uint32_t id) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint32_t> m_ids;
};
