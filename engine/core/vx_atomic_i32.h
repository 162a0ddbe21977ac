#pragma once
// vx_atomic_i32: a 32-bit signed value that threads change together, each change one atomic step.
// Unlike std::atomic it can be copied (the copy takes the value at that moment), so records that
// hold one stay copyable.

#include <atomic>
#include <cstdint>

class vx_atomic_i32
{
public:
    constexpr vx_atomic_i32(std::int32_t initial = 0) : value(initial) {}
    vx_atomic_i32(const vx_atomic_i32& other) : value(other.load()) {}
    vx_atomic_i32& operator=(const vx_atomic_i32& other)
    {
        value.store(other.load());
        return *this;
    }
    vx_atomic_i32& operator=(std::int32_t v)
    {
        value.store(v);
        return *this;
    }
    operator std::int32_t() const { return load(); }

    [[nodiscard]] std::int32_t load() const { return value.load(); }
    // Adds (a negative amount takes) in one step; gives the value before.
    std::int32_t fetch_add(std::int32_t amount) { return value.fetch_add(amount); }
    vx_atomic_i32& operator+=(std::int32_t amount)
    {
        value.fetch_add(amount);
        return *this;
    }
    vx_atomic_i32& operator-=(std::int32_t amount)
    {
        value.fetch_sub(amount);
        return *this;
    }

    std::atomic<std::int32_t> value;
};
