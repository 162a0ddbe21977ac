#pragma once
// vehicle_read_limits: caps of one vehicle read from outside (an upload), counted while reading.
// The readers of bodies, components and microcontroller designs consult the limits of the read
// running on their thread: past a cap they fail at the entry, before making it, and the limits
// keep the first reason a read was refused for.

#include <cstdint>

struct vehicle_read_limits
{
    std::uint32_t max_bodies = 0;
    std::uint32_t max_components = 0;
    std::uint32_t bodies = 0;
    std::uint32_t components = 0;
    // Why the read was refused; null while it is not.
    const char* refusal = nullptr;

    void refuse(const char* reason)
    {
        if (refusal == nullptr)
            refusal = reason;
    }
    // Counts one more body (component); false, with the reason, past the cap.
    bool take_body()
    {
        if (++bodies <= max_bodies)
            return true;
        refuse("too many bodies");
        return false;
    }
    bool take_component()
    {
        if (++components <= max_components)
            return true;
        refuse("too many components");
        return false;
    }
};

// The limits of the vehicle read running on this thread; null outside one.
inline vehicle_read_limits*& current_vehicle_read_limits()
{
    static thread_local vehicle_read_limits* limits = nullptr;
    return limits;
}

// The limits apply to the reads on this thread while the scope lasts.
class vehicle_read_limits_scope
{
public:
    explicit vehicle_read_limits_scope(vehicle_read_limits& limits)
        : m_previous(current_vehicle_read_limits())
    {
        current_vehicle_read_limits() = &limits;
    }
    ~vehicle_read_limits_scope() { current_vehicle_read_limits() = m_previous; }
    vehicle_read_limits_scope(const vehicle_read_limits_scope&) = delete;
    vehicle_read_limits_scope& operator=(const vehicle_read_limits_scope&) = delete;

private:
    vehicle_read_limits* m_previous;
};
