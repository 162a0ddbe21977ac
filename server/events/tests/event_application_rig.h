/*
 * Collects events into an update, applies it to a small world and hands back what came out, so
 * that a test can work through plain calls. The constructor wires the application state to the
 * rig's own members: logic, scene, peers, motion states and the outgoing event queue. A test then
 * adds events, fills them through the returned references and applies them all at once, which
 * empties the list for the next update. Results are read from those members or by draining the
 * outgoing queue, which can be done once per batch of pushed events.
 */
#pragma once
// Test support: the frame's state over a real player list, a world without workers and the
// character appliers' small logic world; an update built event by event; and readers of what the
// frame pushed to the presentation.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/logic/tests/character_applier_rig.h"
#include "game/server_events/c_server_event_applier.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/c_server_event_application.h"
#include "server/session/c_network_session.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "settings/c_application_data.h"
#include "settings/c_server_config.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"

#include <memory>
#include <string>
#include <vector>

// Joins all written text into one string without separators, so tests search it for a substring.
class event_rig_log final : public vx_log_output
{
public:
    void write(const char* text) override { text_ += text; }
    [[nodiscard]] const char* name() const override { return "event_rig"; }
    std::string text_;
};

// Reports every motion state as the test says.
class scripted_motion_states final : public c_motion_state_sink
{
public:
    // Notes the event's type in order of arrival before answering, so seen also holds the events
    // for which a failure was scripted. A test sets result before it applies the update.
    e_motion_state_result apply_motion_state(const c_server_to_client_event& event) override
    {
        seen.push_back(event.type_id);
        return result;
    }
    e_motion_state_result result = e_motion_state_result::applied;
    std::vector<std::uint32_t> seen;
};

class event_application_rig
{
public:
    // The state keeps pointers to members of this object, and the tick rate callback captures
    // this. The rig must therefore stay where it was built and outlive any use of the state.
    explicit event_application_rig(logic_role role = logic_role{true, false}) : characters(role)
    {
        state.state_switch = &state_switch;
        state.set_tick_rate = [this](std::uint32_t rate) { tick_rates.push_back(rate); };
        state.logic_to_game_events = &logic_events;
        state.logic = &characters.logic;
        state.logic_world = &characters.world;
        state.logic_peers = &characters.session;
        state.scene = &scene;
        state.scene_peers = &scene_peers;
        state.motion_states = &motion_states;
    }

    // The returned reference stays usable after the pointer moves into the list, since the event
    // itself does not move. It ends with apply(), which destroys the events, so fill in the fields
    // before that.
    template <typename Event>
    Event& add()
    {
        auto event = vx_make_owned<Event>();
        Event& added = *event;
        events.push_back(std::move(event));
        return added;
    }
    void apply()
    {
        apply_server_events(state, nullptr, network, deferred, events, application);
        events.destroy();
    }

    // The presentation's events pushed so far, by type (the queue is emptied).
    std::vector<std::uint32_t> pushed()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_event_logic_to_game> event;
        while (logic_events.pop(event))
        {
            types.push_back(event->get_type());
            // Keeps the last event popped so a test can read its fields after the call. An empty
            // queue leaves the event of an earlier call in place.
            last_pushed = std::move(event);
        }
        return types;
    }
    // The chat lines pushed so far, as "sender: text" (other events are dropped).
    std::vector<std::string> chat_lines()
    {
        std::vector<std::string> lines;
        vx_owned_ptr<c_event_logic_to_game> event;
        while (logic_events.pop(event))
        {
            if (event->get_type() == c_event_logic_to_game_chat_message::type_id)
            {
                // The cast is valid because the type id was compared just above.
                const auto& chat = static_cast<const c_event_logic_to_game_chat_message&>(*event);
                lines.push_back(std::string(chat.sender.view()) + ": " + std::string(chat.text.view()));
            }
        }
        return lines;
    }
    // Builds the event without adding it; the caller has to put it into events.
    static vx_owned_ptr<c_server_to_client_event_chat_message> chat(const char* sender, const char* text)
    {
        auto event = vx_make_owned<c_server_to_client_event_chat_message>();
        event->sender_name = vx_string(sender);
        event->message = vx_string(text);
        return event;
    }

    c_server_config config;
    event_rig_log log;
    // Built from config and log, and itself passed to scene_peers, so these four members must keep
    // their order.
    c_network_session network{config, log};
    c_scene_peer_session_adapter scene_peers{network};
    c_scene scene{c_scene::without_workers};
    applier_rig characters;
    scripted_motion_states motion_states;
    logic_to_game_queue logic_events;
    game_state_switch state_switch;
    std::vector<std::uint32_t> tick_rates;
    c_application_data application;
    c_resource_manager_deferred deferred;
    c_server_event_state state;
    c_server_to_client_event_list events;
    vx_owned_ptr<c_event_logic_to_game> last_pushed;
};
