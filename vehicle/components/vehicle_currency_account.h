#pragma once
// The world's currency as the vehicle load may spend it. The load runs on a worker while the tick
// thread changes the same account, so every change is one atomic step: no caller reads, computes
// and writes back. An account at or below 0 pays for nothing; products are formed in 64 bits.

#include <algorithm>
#include <atomic>
#include <cstdint>

class vehicle_currency_account
{
public:
    [[nodiscard]] virtual std::int64_t balance() const = 0;
    // Takes `amount` when the balance holds it; false (nothing taken) otherwise or for an amount
    // below 0.
    virtual bool try_take(std::int64_t amount) = 0;
    // Takes n x `unit_cost` for the largest n up to `wanted` the balance pays for and returns n; 0
    // for a cost not above 0.
    virtual std::uint32_t take_up_to(std::int64_t unit_cost, std::uint32_t wanted) = 0;

protected:
    ~vehicle_currency_account() = default;
};

// An account over a 32-bit atomic value that every other writer also changes atomically.
class vehicle_atomic_currency_account final : public vehicle_currency_account
{
public:
    explicit vehicle_atomic_currency_account(std::atomic<std::int32_t>& value_) : value(&value_) {}

    [[nodiscard]] std::int64_t balance() const override { return value->load(); }

    bool try_take(std::int64_t amount) override
    {
        if (amount == 0)
        {
            return value->load() >= 0;
        }
        return take_up_to(amount, 1) == 1;
    }

    std::uint32_t take_up_to(std::int64_t unit_cost, std::uint32_t wanted) override
    {
        std::int32_t current = value->load();
        for (;;)
        {
            if (unit_cost <= 0 || current <= 0 || wanted == 0)
            {
                return 0;
            }
            const std::int64_t affordable = static_cast<std::int64_t>(current) / unit_cost;
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>(affordable, wanted));
            if (n == 0)
            {
                return 0;
            }
            const std::int64_t remaining = static_cast<std::int64_t>(current) - unit_cost * n;
            if (value->compare_exchange_weak(current, static_cast<std::int32_t>(remaining)))
            {
                return n;
            }
        }
    }

private:
    std::atomic<std::int32_t>* value;
};
