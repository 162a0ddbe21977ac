#pragma once
// vehicle_tick_account: what one vehicle costs the tick, against its share. The cost is counted in
// units: the parts the vehicle holds, each at the weight of its every-tick work (a sprung wheel's
// ray cast, suspension, hinge and sphere; a road or train wheel's contact; a connector's search
// and pull; a rope's segments; a body's water task; any other part that ticks), and the contact
// points the physics step found on the vehicle's objects in the last tick. A vehicle over its
// share steps its parts once every ceil(cost / share) ticks, at once when what it holds is over
// and after a few ticks in a row when its contacts put it over (at once when they put it past
// twice the sleep's bound); one that would step less often than once every `most_interval` ticks
// is put to sleep: its parts stop and its physics island sleeps. Honest vehicles stay far below the default
// share.

#include <cstdint>
#include <string>

inline constexpr std::uint32_t vehicle_tick_share_default = 4096;

// The parts of a vehicle the account weighs.
struct vehicle_held_parts
{
    std::uint32_t bodies = 0;
    std::uint32_t sprung_wheels = 0;
    // Road and train wheels.
    std::uint32_t wheels = 0;
    std::uint32_t connectors = 0;
    // Rope hooks and winches.
    std::uint32_t ropes = 0;
    // Every other part with a per-tick step.
    std::uint32_t ticking_parts = 0;
};

// Units of the parts' weights.
inline constexpr std::uint64_t vehicle_cost_body = 8;
inline constexpr std::uint64_t vehicle_cost_sprung_wheel = 8;
inline constexpr std::uint64_t vehicle_cost_wheel = 4;
inline constexpr std::uint64_t vehicle_cost_connector = 4;
inline constexpr std::uint64_t vehicle_cost_rope = 4;
inline constexpr std::uint64_t vehicle_cost_ticking_part = 1;
inline constexpr std::uint64_t vehicle_cost_contact_point = 4;

[[nodiscard]] std::uint64_t vehicle_held_cost(const vehicle_held_parts& parts);

class vehicle_tick_account
{
public:
    // The least interval that puts a vehicle to sleep instead, and the ticks in a row its measured
    // cost must be over before it counts.
    static constexpr std::uint32_t most_interval = 4;
    static constexpr std::uint32_t over_ticks_limit = 5;

    enum class e_state : std::uint8_t
    {
        every_tick,
        less_often,
        asleep,
    };

    // What the vehicle holds and its share (0: no share); the interval that follows from the
    // parts alone takes effect at once.
    void set_held(const vehicle_held_parts& parts, std::uint32_t share);
    // One tick with the contact points the last physics step found on the vehicle: whether its
    // parts step in this tick. `phase` spreads vehicles of one interval over the ticks.
    [[nodiscard]] bool note_tick(std::uint64_t tick, std::uint32_t phase, std::uint32_t contact_points);
    // True once after the state settled or grew worse: the line is due (and the physics sleep,
    // when asleep).
    [[nodiscard]] bool take_change();

    [[nodiscard]] e_state state() const { return m_state; }
    [[nodiscard]] std::uint32_t interval() const { return m_interval; }
    [[nodiscard]] std::uint64_t held_cost() const { return m_held_cost; }
    [[nodiscard]] std::uint64_t last_cost() const { return m_last_cost; }
    [[nodiscard]] std::uint32_t last_contacts() const { return m_last_contacts; }
    [[nodiscard]] std::uint32_t share() const { return m_share; }
    [[nodiscard]] const vehicle_held_parts& parts() const { return m_parts; }
    // What the state's line says after the vehicle's name: its cost, the share and what follows.
    [[nodiscard]] std::string describe() const;

private:
    [[nodiscard]] std::uint32_t interval_for(std::uint64_t cost) const;
    void settle(std::uint64_t cost);

    vehicle_held_parts m_parts;
    std::uint64_t m_held_cost = 0;
    std::uint64_t m_last_cost = 0;
    std::uint32_t m_last_contacts = 0;
    std::uint32_t m_share = 0;
    std::uint32_t m_interval = 1;
    std::uint32_t m_over_ticks = 0;
    std::uint32_t m_ticks = 0;
    e_state m_state = e_state::every_tick;
    // The state the last line told.
    e_state m_told = e_state::every_tick;
    std::uint32_t m_told_interval = 1;
    bool m_settled = false;
};
