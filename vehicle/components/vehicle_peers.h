#pragma once
// The session's peers as components see them; the server session implements it.

#include <cstdint>

class vehicle_peers
{
public:
    virtual ~vehicle_peers() = default;
    // True where this process decides impulses, couplings and explosions.
    [[nodiscard]] virtual bool is_authority() const = 0;
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
};
