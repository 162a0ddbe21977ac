/*
 * Runs each request of a client message through a fixed row of gates (type, joined state, right,
 * handler, value ranges) and then through the handler its table row names. A chat line is either
 * relayed to the joined peers, cut to the sender's remaining bytes, or split into tokens and tried
 * as a command, with the add-ons taking what no command accepts. Save and script commands only
 * leave their wish in m_save and call the queue-save callback. The request budget is shared by
 * these paths and must be told the tick before any of them draws on it. World objects are reached
 * through pointers that stay null until bound.
 */
#include "server/requests/c_client_request_handler.h"

#include "engine/core/safe_path.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/client_request_table.h"
#include "server/requests/request_value_ranges.h"
#include "server/session/creative_menu_settings.h"
#include "world/scene/vehicle_placement.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// An allow-list: with no dot, slash or backslash in it, a filtered name can hold neither a path
// nor an extension. Bytes outside ASCII are dropped too.
constexpr std::string_view save_name_characters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_ ";

} // namespace

// The pieces are views into the text, which must outlive them. There is at least one piece even
// for an empty text, which run_command relies on when it takes the front. "?kick  7" with two
// blanks gives "?kick", "" and "7", three pieces, and so is not the two-piece kick command.
std::vector<std::string_view> split_chat_tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (std::size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', start))
    {
        tokens.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    // After a trailing blank start equals the size, which substr allows, and the last piece is
    // empty.
    tokens.push_back(text.substr(start));
    return tokens;
}

std::uint16_t chat_command_target(std::string_view token)
{
    // strtoul itself: leading white space, a sign, the digits up to the first other character.
    const std::string text(token);
    // "7x" gives 7, "65537" gives 1, "-1" gives 65535, and a token without leading digits gives 0.
    // The copy above supplies the terminating zero that strtoul needs and a view lacks.
    return static_cast<std::uint16_t>(std::strtoul(text.c_str(), nullptr, 10) & 0xFFFFu);
}

vx_string filter_save_name(std::string_view name)
{
    std::string kept;
    for (const char c : name)
    {
        if (save_name_characters.find(c) != std::string_view::npos)
        {
            kept.push_back(c);
        }
    }
    // Done after the filter, since dropping characters can bare a blank at the end: "a /" becomes
    // "a " and then "a". Leading blanks stay.
    while (!kept.empty() && kept.back() == ' ')
    {
        kept.pop_back();
    }
    return vx_string(kept);
}

std::string_view cut_utf8(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
    {
        return text;
    }
    // Asked of the first byte to be cut off: if it continues a sequence, the cut would fall inside
    // that sequence. The index is in range because the text is longer than the limit here.
    const auto continuation = [&](std::size_t at)
    { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // A sequence is at most four bytes: at most three continuation bytes are stepped back over.
    std::size_t cut = limit;
    for (int step = 0; step < 3 && cut > 0 && continuation(cut); ++step)
    {
        --cut;
    }
    // The bytes 61 C3 A9 with limit 2 step back from A9 to C3 and keep only 61. If a continuation
    // byte still stands at the cut after the steps, the text is not valid UTF-8 there and is cut
    // at the limit. The result is empty when the first character alone does not fit.
    return text.substr(0, continuation(cut) ? limit : cut);
}

// Keeps references to everything but the callback, so those objects must outlive the handler. The
// callback may be empty and is tested before each call.
c_client_request_handler::c_client_request_handler(c_network_session& session, c_addon_notifications& addons,
                                                   vx_fair_mutex& file_lock, std::function<void()> queue_save,
                                                   c_game_settings& settings)
    : m_session(session), m_addons(addons), m_file_lock(file_lock), m_queue_save(std::move(queue_save)),
      m_settings(settings), m_budget(session.log()), m_fanout(session.log()), m_control_drops(session.log()),
      m_request_drops(session.log()), m_item_slot_lines(session.log())
{
}

void c_client_request_handler::drop_request(const c_network_peer& sender, const char* what,
                                            const char* reason)
{
    (void)m_request_drops.write(what, std::string("Dropped ") + what + " of peer " +
                                          std::to_string(sender.peer_id) + ": " + reason);
}

// Has its own limiter, so a flood of dropped requests does not use up its lines. It keeps no
// record of who was reported; once per connection is up to the caller.
void c_client_request_handler::report_item_slot(const c_network_peer& sender, const char* reason)
{
    (void)m_item_slot_lines.write("item slot",
                                  "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                                      std::string(sender.name().view()) +
                                      ") sent an item slot the server refused or corrected: " + reason);
}

void c_client_request_handler::handle_client_request(c_network_message_client_to_server_request& message)
{
    c_network_peer* sender = m_session.find_peer(message.peer_id);
    if (sender == nullptr)
    {
        return;
    }
    // Called for every message, so several messages of one sender in the same tick draw on the
    // same budget.
    m_budget.begin_tick(m_session.network_tick);
    const auto& table = client_request_table();
    message.requests.visit_items(
        [&](auto& requests)
        {
            for (auto& request : requests)
            {
                // Types count from 1 and rows from 0, so a type of 0 would index before the table.
                if (request->type < 1 || request->type > table.size())
                {
                    continue;
                }
                const c_client_request_row& row = table[request->type - 1];
                // A kick or ban earlier in the message leaves the sender in the joined list until
                // the removal step, so it stays valid for the rest of the message.
                if (row.joined_sender && sender->state != e_peer_state::joined)
                {
                    // The state is read again for each request, so a change made by an earlier one
                    // counts at once.
                    continue;
                }
                if (!request_right_granted(row.right, *sender, m_settings))
                {
                    if (row.refused != nullptr)
                    {
                        // Runs before the range check below, so a refusal callback must not rely
                        // on the request's values.
                        row.refused(*this, *sender, *request);
                    }
                    continue;
                }
                if (row.handler == nullptr)
                {
                    continue;
                }
                // No real out of its quantity's range reaches a handler.
                if (const c_request_value_range_row* range = request_value_range_row(request->type))
                {
                    if (const char* problem = range->problem(*request); problem != nullptr)
                    {
                        drop_request(*sender, range->what, problem);
                        continue;
                    }
                }
                row.handler(*this, *sender, *request);
            }
        });
}

void c_client_request_handler::handle_chat(c_network_peer& sender,
                                           c_client_to_server_request_send_chat_message& request)
{
    // Taken before the text is looked at, so empty lines and commands use up the allowance too.
    if (!m_budget.take_chat_request(sender))
    {
        return;
    }
    const vx_string& text = request.text;
    if (text.length() == 0)
    {
        return;
    }
    if (text.c_str()[0] != '?')
    {
        relay_chat(sender, text);
        return;
    }
    const std::vector<std::string_view> tokens = split_chat_tokens(text.view());
    // A built-in command from a sender without the right to it also returns false, so it reaches
    // the add-ons and is never shown as chat.
    if (!run_command(sender, tokens))
    {
        m_addons.playlists_on_custom_command(text, tokens, sender.peer_id, sender.admin_flag != 0,
                                             sender.authorised_flag != 0);
    }
}

void c_client_request_handler::relay_chat(const c_network_peer& sender, const vx_string& line)
{
    const vx_string name = sender.name();
    // Every peer gets the name and the text: both count against the sender's relay bytes.
    const std::uint32_t granted = m_budget.take_relay_bytes(sender, name.length() + line.length());
    // Also keeps the unsigned subtraction below from wrapping. With a name of 6 bytes and 16
    // granted, 10 bytes of the line are kept.
    if (granted <= name.length())
    {
        return;
    }
    const std::string_view kept = cut_utf8(line.view(), granted - name.length());
    if (kept.empty())
    {
        return;
    }
    const vx_string text(kept);
    // The add-ons get the cut text, the same as the peers.
    m_addons.playlists_on_chat_message(sender.peer_id, name, text);
    m_session.for_each_joined_update([&](c_server_to_client_event_list& events)
                                     { queue_event_chat_message(events, vx_string(name), vx_string(text)); });
}

bool c_client_request_handler::run_command(c_network_peer& sender,
                                           const std::vector<std::string_view>& tokens)
{
    const std::string_view word = tokens.front();
    const std::size_t n = tokens.size();
    const bool admin = sender.admin_flag != 0;
    // Stays 0 without a second token; the commands that use it all require exactly two.
    const std::uint16_t target = n >= 2 ? chat_command_target(tokens[1]) : 0;

    if (n == 2 && word == "?kick" && admin)
    {
        // The command counts as handled whether or not the target names a peer.
        m_session.kick_peer(target);
        return true;
    }
    if (n == 2 && word == "?ban" && admin)
    {
        m_session.ban_peer(m_file_lock, target);
        return true;
    }
    // The save name is a single token, so "?save my world" has three and falls through to the
    // add-ons.
    if ((n == 1 || n == 2) && word == "?save" && (admin || sender.local_flag != 0))
    {
        return run_save(tokens);
    }
    if (n == 2 && admin)
    {
        using change = void (c_network_session::*)(vx_fair_mutex&, std::uint16_t) noexcept;
        struct rights_command
        {
            std::string_view word;
            change operation;
        };
        // Each row pairs a word with a session method of the same signature, so a further rights
        // command needs only a row.
        static constexpr rights_command commands[] = {
            {"?add_admin", &c_network_session::add_admin},
            {"?remove_admin", &c_network_session::remove_admin},
            {"?add_auth", &c_network_session::add_auth},
            {"?remove_auth", &c_network_session::remove_auth},
        };
        for (const rights_command& command : commands)
        {
            if (word == command.word)
            {
                (m_session.*command.operation)(m_file_lock, target);
                return true;
            }
        }
    }
    if (n == 1 && word == "?reload_scripts" && admin)
    {
        m_save.reload_scripts = true;
        if (m_queue_save)
        {
            m_queue_save();
        }
        return true;
    }
    return false;
}

bool c_client_request_handler::run_save(const std::vector<std::string_view>& tokens)
{
    const vx_string name =
        filter_save_name(tokens.size() == 2 ? tokens[1] : m_session.config().save_name.view());
    // An emptied name stays empty: the save falls back to its own default name.
    if (name.length() != 0 && check_save_name(name.view()) != e_save_name_check::ok)
    {
        // Returns before m_save is touched, so a refused name leaves an earlier wish as it was,
        // and the line goes to the add-ons.
        return false;
    }
    // Written before the callback, which may read it. A second save command before the logic takes
    // the first replaces its name.
    m_save.save_name = name;
    m_save.save_by_command = true;
    if (m_queue_save)
    {
        m_queue_save();
    }
    return true;
}

void c_client_request_handler::answer_refused_settings(c_network_peer& sender)
{
    // The update is tested first, so a sender without one does not spend its answer for the tick.
    if (sender.update_message == nullptr || !m_budget.take_settings_answer(sender))
    {
        return;
    }
    queue_creative_menu_settings(sender.update_message->events, m_settings);
}

void c_client_request_handler::handle_update_tile_state(c_network_peer& sender,
                                                        c_client_to_server_request_update_tile_state& request)
{
    // The sender is the connection's peer, never a peer id the request names.
    if (m_tiles != nullptr)
        m_tiles->queue_tile_state_request(sender.peer_id, request.tile_x, request.tile_z);
}

void c_client_request_handler::handle_notify_waiting_to_spawn(c_network_peer& sender)
{
    // A flag and not a count: repeating the request changes nothing.
    sender.request_flags[waiting_to_spawn_flag] = 1;
}

void c_client_request_handler::handle_extinguish_body_fire(
    c_network_peer&, c_client_to_server_request_extinguish_vehicle_body_fire& request)
{
    // The wire field is named body_index; it carries the body's unique id.
    const std::uint32_t vehicle_id = request.vehicle_id;
    const std::uint32_t body_id = request.body_index;
    if (m_fires != nullptr)
    {
        m_fires->extinguish_body_fires(vehicle_id, static_cast<std::int32_t>(body_id));
    }
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        { queue_event_extinguish_vehicle_body_fire(events, vehicle_id, body_id); });
}

void c_client_request_handler::handle_debug_spawn_vehicle(
    c_network_peer& sender, c_client_to_server_request_debug_spawn_vehicle& request)
{
    if (m_vehicles == nullptr)
    {
        return;
    }
    if (!check_vehicle_placement(request.transform, {"request 33", "peer " + std::to_string(sender.peer_id)},
                                 &m_request_drops))
    {
        return;
    }
    // Only the file path is moved out of the request; the transform is read again below for the
    // add-ons.
    const std::uint32_t id =
        m_vehicles->spawn_vehicle_file(std::move(request.file_path), request.transform, sender.peer_id);
    // An id of 0 means no vehicle was made, and the add-ons are not told.
    if (id != 0)
    {
        m_addons.playlists_on_vehicle_spawn(id, -1, request.transform.column3(3), 0);
    }
}
