/*
 * Charges a peer's requests against per-tick allowances. Each take method finds or creates the
 * sender's entry in m_senders, compares a counter, flag or list there with its limit, and either
 * spends and grants or records the hit and refuses. The first hit of a budget by a sender in a
 * tick adds to m_hits and writes a log line; repeats in that tick are silent. begin_tick empties
 * the entries when the tick number changes, so it must run before the tick's first take, or
 * requests are charged to the earlier tick.
 */
#include "server/requests/c_request_budget.h"

#include "net/messages/client_to_server_requests_53_104.h"
#include "server/session/c_network_peer.h"

#include <algorithm>
#include <optional>
#include <string>

namespace
{

// The log topic of a budget and what the line says of it.
struct budget_text
{
    // A view, so it must point at text that outlives the struct; text_of fills it from string
    // literals.
    std::string_view topic;
    // Owned, because most of these lines are put together at run time from a limit's number.
    std::string what;
};

// The text continues the line note_hit starts, so it opens with a verb: with a limit of 4 the line
// reads "Peer 3 (name) sent more than 4 chat requests in one tick; the rest are dropped".
budget_text text_of(e_request_budget budget)
{
    switch (budget)
    {
    case e_request_budget::chat_requests:
        return {"request budget: chat requests", "sent more than " + std::to_string(chat_requests_per_tick) +
                                                     " chat requests in one tick; the rest are dropped"};
    case e_request_budget::relay_bytes:
        return {"request budget: relayed bytes", "went over its " + std::to_string(relay_bytes_per_tick) +
                                                     " relayed bytes in one tick; chat is cut or dropped"};
    case e_request_budget::settings_answer:
        return {"request budget: settings answer",
                "sent more than one refused settings change in one tick; it is answered once"};
    case e_request_budget::time_answer:
        return {"request budget: time answer",
                "asked for the time more than once in one tick; it is answered once"};
    case e_request_budget::object_spawns:
        return {"request budget: object spawns", "sent more than " + std::to_string(object_spawns_per_tick) +
                                                     " flares, glow sticks, bombs, grenades or ore in one "
                                                     "tick; the rest are dropped"};
    case e_request_budget::machine_ore:
        return {"request budget: machine ore", "sent more than " +
                                                   std::to_string(machine_ore_requests_per_tick) +
                                                   " machine ore pieces in one tick; the rest are dropped"};
    case e_request_budget::projectiles:
        return {"request budget: projectiles", "sent more than " + std::to_string(projectiles_per_tick) +
                                                   " projectiles in one tick; the rest are dropped"};
    case e_request_budget::damage_rays:
        return {"request budget: damage rays", "sent more than " + std::to_string(damage_rays_per_tick) +
                                                   " damage rays in one tick; the rest are dropped"};
    case e_request_budget::vehicle_state_answers:
        return {"request budget: vehicle states",
                "asked for more than " + std::to_string(vehicle_state_answers_per_tick) +
                    " vehicle states, or one vehicle twice, in one tick; the rest are dropped"};
    case e_request_budget::tree_velocity_answers:
        return {"request budget: tree velocity answers",
                "asked for more than " + std::to_string(tree_velocity_answers_per_tick) +
                    " fallen trees' spins in one tick; the rest are dropped"};
    case e_request_budget::clear_all_vehicles:
        return {"request budget: clear all vehicles",
                "asked more than once in one tick to clear all vehicles; the rest are dropped"};
    case e_request_budget::relayed_requests:
        return {"request budget: relayed requests",
                "sent more than " + std::to_string(relayed_requests_per_tick) +
                    " relayed requests in one tick; the rest are dropped"};
    case e_request_budget::voice_packets:
        return {"request budget: voice packets", "sent more than " + std::to_string(voice_packets_per_tick) +
                                                     " voice packets in one tick; the rest are dropped"};
    case e_request_budget::voice_bytes:
        return {"request budget: voice bytes", "sent more than " + std::to_string(voice_bytes_per_tick) +
                                                   " bytes of voice in one tick; the rest are dropped"};
    // Not a budget but the number of them. The switch has no default label, so a compiler that
    // checks enum switches can point out a new budget without a text.
    case e_request_budget::count:
        break;
    }
    return {"request budget", "went over a budget in one tick"};
}

} // namespace

// Compares for inequality, not order, so a tick counter that wraps or starts again also renews the
// budgets. Calls repeated within one tick change nothing.
void c_request_budget::begin_tick(std::uint32_t tick)
{
    if (tick != m_tick)
    {
        m_tick = tick;
        m_senders.clear();
    }
}

// The reference points into m_senders, and adding another sender may move the entries. Use it only
// until the next call for a different peer.
c_request_budget::spending& c_request_budget::spending_of(std::uint16_t peer_id)
{
    // A tick has few senders: a short list searched from the front.
    const auto found = std::find_if(m_senders.begin(), m_senders.end(),
                                    [&](const spending& spent) { return spent.peer_id == peer_id; });
    if (found != m_senders.end())
    {
        return *found;
    }
    // The first request of a peer in a tick gets an entry with zero counts, clear flags and no
    // vehicles.
    return m_senders.emplace_back(spending{.peer_id = peer_id});
}

void c_request_budget::note_hit(const c_network_peer& sender, spending& spent, e_request_budget budget)
{
    // The enumerator's number is the bit: chat_requests is 0 and gives 1, damage_rays is 7 and
    // gives 128. The 32-bit mask therefore has room for 32 budgets.
    const std::uint32_t bit = 1u << static_cast<unsigned>(budget);
    if ((spent.hit & bit) != 0)
    {
        return;
    }
    spent.hit |= bit;
    ++m_hits;
    // Built after the early return, so a sender that keeps sending past its limit costs no further
    // string work.
    const budget_text text = text_of(budget);
    m_log.write(text.topic, "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                                std::string(sender.name().view()) + ") " + text.what);
}

bool c_request_budget::take_chat_request(const c_network_peer& sender)
{
    spending& spent = spending_of(sender.peer_id);
    // A refused request is not counted, so the counter stops at the limit: with 4 per tick,
    // requests one to four pass and the fifth is the first hit.
    if (spent.chat_requests >= chat_requests_per_tick)
    {
        note_hit(sender, spent, e_request_budget::chat_requests);
        return false;
    }
    ++spent.chat_requests;
    return true;
}

std::uint32_t c_request_budget::take_relay_bytes(const c_network_peer& sender, std::uint32_t wanted)
{
    spending& spent = spending_of(sender.peer_id);
    // The spent bytes cannot pass the limit, because a grant is at most what is left, so this
    // subtraction does not wrap. With 2000 of 2048 spent, a wish for 100 is granted 48, and later
    // wishes in the tick get 0.
    const std::uint32_t granted = std::min(wanted, relay_bytes_per_tick - spent.relay_bytes);
    spent.relay_bytes += granted;
    // A partly granted wish already counts as a hit; a wish for 0 bytes does not.
    if (granted < wanted)
    {
        note_hit(sender, spent, e_request_budget::relay_bytes);
    }
    return granted;
}

bool c_request_budget::take_settings_answer(const c_network_peer& sender)
{
    spending& spent = spending_of(sender.peer_id);
    // The flag is a budget of one: the first call in a tick passes and the second is the hit.
    if (spent.settings_answered)
    {
        note_hit(sender, spent, e_request_budget::settings_answer);
        return false;
    }
    spent.settings_answered = true;
    return true;
}

bool c_request_budget::take_time_answer(const c_network_peer& sender)
{
    spending& spent = spending_of(sender.peer_id);
    if (spent.time_answered)
    {
        note_hit(sender, spent, e_request_budget::time_answer);
        return false;
    }
    spent.time_answered = true;
    return true;
}

namespace
{

// The row of the type in the work rows, then the shared-game rows (numbered after them).
struct work_budget_row
{
    // Position in spending::work_requests and bit number in spending::work_hit.
    std::size_t index = 0;
    std::uint32_t limit = 0;
};

// Type 23 is row 0 of the second table and gets index 10 + 0 = 10; type 100 is its row 9 and gets
// 19. A type listed in both tables would take its limit from the first.
std::optional<work_budget_row> find_work_budget(std::uint32_t type)
{
    for (std::size_t i = 0; i < work_request_budgets.size(); ++i)
    {
        if (work_request_budgets[i].type == type)
            return work_budget_row{i, work_request_budgets[i].per_tick};
    }
    for (std::size_t i = 0; i < shared_game_request_budgets.size(); ++i)
    {
        // The offset keeps the two tables' counters apart in the one array.
        if (shared_game_request_budgets[i].type == type)
            return work_budget_row{work_request_budgets.size() + i, shared_game_request_budgets[i].per_tick};
    }
    return std::nullopt;
}

} // namespace

bool c_request_budget::take_work_request(const c_network_peer& sender, std::uint32_t type)
{
    const std::optional<work_budget_row> row = find_work_budget(type);
    if (!row)
    {
        // A type without a row passes before an entry is made for the sender.
        return true;
    }
    const std::size_t index = row->index;
    const std::uint32_t limit = row->limit;
    spending& spent = spending_of(sender.peer_id);
    if (spent.work_requests[index] < limit)
    {
        ++spent.work_requests[index];
        return true;
    }
    // The two tables hold 20 rows, so the shift is at most 19. It must stay below 32 if rows are
    // added.
    const std::uint32_t bit = 1u << index;
    if ((spent.work_hit & bit) == 0)
    {
        spent.work_hit |= bit;
        ++m_hits;
        m_log.write("request budget: request " + std::to_string(type),
                    "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                        std::string(sender.name().view()) + ") sent more than " + std::to_string(limit) +
                        " requests of type " + std::to_string(type) + " in one tick; the rest are dropped");
    }
    return false;
}

// The pointer to member chooses the counter, and the limit is a parameter so that a caller can
// vary it by sender.
bool c_request_budget::take_counted(const c_network_peer& sender, std::uint32_t spending::*count,
                                    std::uint32_t limit, e_request_budget budget)
{
    spending& spent = spending_of(sender.peer_id);
    if (spent.*count >= limit)
    {
        note_hit(sender, spent, budget);
        return false;
    }
    // The parentheses are needed: ++ binds tighter than .* and would otherwise apply to the whole
    // entry.
    ++(spent.*count);
    return true;
}

bool c_request_budget::take_object_spawn(const c_network_peer& sender)
{
    return take_counted(sender, &spending::object_spawns, object_spawns_per_tick,
                        e_request_budget::object_spawns);
}

bool c_request_budget::take_ore_spawn(const c_network_peer& sender)
{
    // Peer 0 has a counter of its own for ore, so its machines do not use up its object spawns.
    if (sender.peer_id != 0)
        return take_object_spawn(sender);
    return take_counted(sender, &spending::machine_ore, machine_ore_requests_per_tick,
                        e_request_budget::machine_ore);
}

bool c_request_budget::take_projectile(const c_network_peer& sender)
{
    return take_counted(sender, &spending::projectiles, projectiles_per_tick, e_request_budget::projectiles);
}

bool c_request_budget::take_damage_ray(const c_network_peer& sender)
{
    // The server's own client casts one ray per tornado and tick.
    const std::uint32_t limit = sender.peer_id == 0 ? server_damage_rays_per_tick : damage_rays_per_tick;
    return take_counted(sender, &spending::damage_rays, limit, e_request_budget::damage_rays);
}

bool c_request_budget::take_tree_velocity_answer(const c_network_peer& sender)
{
    if (take_counted(sender, &spending::tree_velocity_answers, tree_velocity_answers_per_tick,
                     e_request_budget::tree_velocity_answers))
        return true;
    // Counts each refusal, unlike m_hits, which grows once per sender and tick for this budget.
    ++m_tree_velocity_drops;
    return false;
}

bool c_request_budget::take_clear_all_vehicles(const c_network_peer& sender)
{
    return take_counted(sender, &spending::clears, clear_all_vehicles_per_tick,
                        e_request_budget::clear_all_vehicles);
}

bool c_request_budget::take_vehicle_state_answer(const c_network_peer& sender, std::uint32_t vehicle_id)
{
    spending& spent = spending_of(sender.peer_id);
    // A repeated vehicle is refused even with room left: asking for 5, 5 and 6 answers 5 and 6.
    // The list stays at four entries or fewer, so a plain search is enough.
    if (spent.vehicle_states.size() >= vehicle_state_answers_per_tick ||
        std::find(spent.vehicle_states.begin(), spent.vehicle_states.end(), vehicle_id) !=
            spent.vehicle_states.end())
    {
        note_hit(sender, spent, e_request_budget::vehicle_state_answers);
        return false;
    }
    spent.vehicle_states.push_back(vehicle_id);
    return true;
}

bool c_request_budget::take_relayed_request(const c_network_peer& sender)
{
    return take_counted(sender, &spending::relayed_requests, relayed_requests_per_tick,
                        e_request_budget::relayed_requests);
}

// Spends from the same counter as take_relayed_request.
bool c_request_budget::take_relayed_requests(const c_network_peer& sender, std::uint32_t count)
{
    spending& spent = spending_of(sender.peer_id);
    // The first test keeps the subtraction from wrapping. With 30 of 32 spent, a count of 3 is
    // refused and spends nothing, while a count of 2 fills the budget.
    if (count > relayed_requests_per_tick || spent.relayed_requests > relayed_requests_per_tick - count)
    {
        note_hit(sender, spent, e_request_budget::relayed_requests);
        return false;
    }
    spent.relayed_requests += count;
    return true;
}

bool c_request_budget::take_voice_packet(const c_network_peer& sender, std::uint32_t bytes)
{
    spending& spent = spending_of(sender.peer_id);
    if (spent.voice_packets >= voice_packets_per_tick)
    {
        note_hit(sender, spent, e_request_budget::voice_packets);
        return false;
    }
    // Both tests come before either counter changes, so a refused packet costs nothing. With 5000
    // of 8192 bytes spent, a packet of 4000 is refused, yet a later one of 3000 still fits.
    if (bytes > voice_bytes_per_tick - spent.voice_bytes)
    {
        note_hit(sender, spent, e_request_budget::voice_bytes);
        return false;
    }
    ++spent.voice_packets;
    spent.voice_bytes += bytes;
    return true;
}
