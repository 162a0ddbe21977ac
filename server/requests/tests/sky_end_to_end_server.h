#pragma once

// A real server with an admin's and a plain player's test clients, for the sky's requests and
// events over the protocol: the events each client received (with the server tick of their
// update), the saved scene's lists and the requests built in place.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace server_test
{

inline constexpr const char* sky_scene_file = "saves/autosave_server/scene.xml";

// The events of one kind the client received, in order, with the server tick of each one's update.
template <typename Event>
struct received_event
{
    const Event* event;
    std::uint32_t tick;
};

template <typename Event>
std::vector<received_event<Event>> received_with_ticks(c_server_test_client& client)
{
    std::vector<received_event<Event>> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id)
                found.push_back(
                    {static_cast<const Event*>(event.get()), static_cast<std::uint32_t>(update->tick)});
        }
    }
    return found;
}

template <typename Event>
std::vector<const Event*> received(c_server_test_client& client)
{
    std::vector<const Event*> found;
    for (const received_event<Event>& entry : received_with_ticks<Event>(client))
        found.push_back(entry.event);
    return found;
}

// The items of a saved scene's list: the `item` elements of its first `list` element.
inline std::size_t saved_items(const std::string& scene, const std::string& list, const std::string& item)
{
    const std::size_t from = scene.find("<" + list);
    if (from == std::string::npos)
        return 0;
    const std::size_t open_end = scene.find('>', from);
    if (open_end == std::string::npos || scene[open_end - 1] == '/')
        return 0;
    const std::size_t to = scene.find("</" + list + ">", open_end);
    return count_of(scene.substr(open_end, to - open_end), "<" + item + " ");
}

inline std::size_t saved_meteors(const std::string& scene)
{
    return saved_items(scene, "meteors", "m");
}

template <typename Request>
vx_owned_ptr<Request> sky_request(const std::function<void(Request&)>& fill)
{
    auto request = vx_make_owned<Request>();
    fill(*request);
    return request;
}

class sky_end_to_end_server : public vehicle_end_to_end_server
{
protected:
    explicit sky_end_to_end_server(std::chrono::milliseconds answer_limit)
        : vehicle_end_to_end_server(answer_limit), m_limit(answer_limit)
    {
    }

    // A server folder whose configuration makes the holder of "keeper.key" an admin.
    void open_sky_folder(const char* prefix)
    {
        open_folder(prefix);
        m_admin_key = m_folder + "keeper.key";
        write_config(c_server_test_client(m_admin_key).player_id());
    }

    // Pumps both clients until `done()` holds or the answer limit passes.
    bool pump_all(const std::function<bool()>& done) { return pump_all_for(done, m_limit); }
    bool pump_all_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            m_admin->pump();
            m_plain->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done();
    }
    void pump_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_all([&] { return std::chrono::steady_clock::now() >= end; });
    }
    template <typename Request>
    void send(c_server_test_client& client, const std::function<void(Request&)>& fill)
    {
        client.queue_requests([fill](c_client_to_server_request_queue& requests)
                              { requests.push(sky_request<Request>(fill)); });
    }
    template <typename Event>
    bool both_received(std::size_t count)
    {
        return pump_all(
            [&] {
                return received<Event>(*m_admin).size() >= count && received<Event>(*m_plain).size() >= count;
            });
    }
    std::string saved_scene()
    {
        EXPECT_TRUE(save(*m_admin)) << m_server->output();
        return file_text(m_folder + sky_scene_file);
    }
    double saved_game_value(const char* element, const char* attribute)
    {
        return attribute_after(saved_scene(), 0, element, attribute);
    }

    std::chrono::milliseconds m_limit;
    std::string m_admin_key;
    c_server_test_client* m_admin = nullptr;
    c_server_test_client* m_plain = nullptr;
};

} // namespace server_test
