#pragma once
// seat_claims: the seats given to players in the last few ticks. A relayed seat request reaches the
// world's records only when the server's own client applies it; until then a second player asking
// for the same seat would find it free.

#include "engine/serialise/formats/attachment_records.h"

#include <cstdint>
#include <vector>

class seat_claims
{
public:
    // Ticks a claim stands for, well past the world's applying of the relayed event.
    static constexpr std::uint64_t claim_ticks = 30;

    // Whether a character other than `character` was given the seat within claim_ticks of `tick`.
    [[nodiscard]] bool taken_by_other(const c_vehicle_attachment& place, std::uint32_t character,
                                      std::uint64_t tick);
    void claim(const c_vehicle_attachment& place, std::uint32_t character, std::uint64_t tick);

private:
    struct claim_entry
    {
        c_vehicle_attachment place;
        std::uint32_t character = 0;
        std::uint64_t tick = 0;
    };
    void forget_before(std::uint64_t tick);

    std::vector<claim_entry> m_claims;
};
