#pragma once
// How many queued component actions each add-on holds, so that one add-on cannot fill the list for
// the others. Add-ons are told apart by their script index; the API function names the owner for the
// length of its call.

#include <cstdint>
#include <vector>

class component_action_shares
{
public:
    static constexpr std::uint32_t no_owner = 0xFFFFFFFFu;
    // Owners beyond this are not counted (a world holds far fewer scripts).
    static constexpr std::uint32_t owner_limit = 4096;

    // The add-on whose call queues now; no_owner outside a call.
    std::uint32_t current = no_owner;

    [[nodiscard]] std::uint32_t held(std::uint32_t owner) const;
    void add(std::uint32_t owner);
    void remove(std::uint32_t owner);
    // Every count to zero (the list emptied).
    void clear();

private:
    std::vector<std::uint32_t> m_held;
};
