/*
 * Keeps a short list of recent seat grants, matched by vehicle, body and voxel. Both public calls
 * drop expired entries first; claim does not look for a rival, so taken_by_other has to be asked
 * before it.
 */
#include "server/requests/seat_claims.h"

#include <algorithm>

void seat_claims::forget_before(std::uint64_t tick)
{
    // A claim from tick 100 still stands at 130 and goes at 131. Adding on the left avoids
    // unsigned wrap at ticks below claim_ticks.
    std::erase_if(m_claims, [&](const claim_entry& entry) { return entry.tick + claim_ticks < tick; });
}

bool seat_claims::taken_by_other(const c_vehicle_attachment& place, std::uint32_t character,
                                 std::uint64_t tick)
{
    forget_before(tick);
    return std::any_of(m_claims.begin(), m_claims.end(),
                       [&](const claim_entry& entry)
                       {
                           // A character's own claim never blocks it, so a repeated request
                           // passes.
                           return entry.character != character &&
                                  entry.place.vehicle_id == place.vehicle_id &&
                                  entry.place.body_index == place.body_index &&
                                  entry.place.voxel_position == place.voxel_position;
                       });
}

void seat_claims::claim(const c_vehicle_attachment& place, std::uint32_t character, std::uint64_t tick)
{
    forget_before(tick);
    m_claims.push_back({place, character, tick});
}
