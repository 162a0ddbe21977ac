#pragma once
// vx_http_port_policy: the ports of 127.0.0.1 an owner lets its HTTP tasks reach.

#include <cstdint>

// The ports an owner lets its tasks reach.
struct vx_http_port_policy
{
    std::int32_t first = 1;
    std::int32_t last = 65535;

    [[nodiscard]] bool allows(std::int32_t port) const
    {
        return port >= 1 && port <= 65535 && port >= first && port <= last;
    }
};
