/*
 * Turns queues of client requests into bytes and back, and offers helpers that fill one request
 * and push it. A list is a count followed by a type id and a body for each request; request_table
 * turns an id read from the stream back into an object. Reading and writing both work on the
 * queue's ring inside visit_items, and reading adds to what the queue already holds. The helpers
 * and the list reader thus feed the same queue, which the writer goes through without removing
 * anything.
 */
#include "net/messages/c_client_to_server_request.h"
#include "engine/core/math/vx_mat_types.h"

#include "net/messages/client_to_server_requests.h"
#include "net/messages/message_kind_table.h"

#include <array>
#include <limits>

namespace
{

using request_table = message_kind_table<c_client_to_server_request, client_to_server_requests,
                                         client_to_server_request_type_count>;
// Keeps the list of kinds and the highest id in step: adding a kind without raising the count
// stops the build.
static_assert(client_to_server_requests::size == client_to_server_request_type_count,
              "every type id has a kind");

using request_ring = vx_ring_array<vx_owned_ptr<c_client_to_server_request>>;

void write_requests(request_ring& requests, vx_binary_stream& stream)
{
    // Empty entries are left out of the count as well as the list, since the reader expects an id
    // for each one counted. Three entries with an empty one in the middle give a count of 2 and
    // two requests.
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_client_to_server_request>& request : requests)
    {
        count += request ? 1 : 0;
    }
    stream.serialise_value(count);
    for (vx_owned_ptr<c_client_to_server_request>& request : requests)
    {
        if (request)
        {
            // serialise_value takes a variable it can also read into, so it gets a copy and the
            // request's own type stays untouched.
            std::uint32_t type_id = request->type;
            stream.serialise_value(type_id);
            request->serialise(stream);
        }
    }
}

bool read_requests(request_ring& requests, vx_binary_stream& stream, std::uint32_t limit)
{
    std::uint32_t count = 0;
    stream.serialise_value(count);
    // Every turn reads a 4-byte id, so the input, not the count, bounds the loop.
    std::uint32_t i = 0;
    // A count of 1000000 with 10 bytes left gives at most two turns: after two ids only 2 bytes
    // remain, too few for a third.
    for (; i < count && stream.bytes_left() >= sizeof(std::uint32_t); ++i)
    {
        // Reached only when another id is waiting, so a list of exactly `limit` requests still
        // counts as whole. i counts the ids read, including those that made no request. With a
        // limit of 2 and a third id waiting, the first two stay in the ring and the result is
        // false.
        if (i == limit)
        {
            return false;
        }
        std::uint32_t type_id = 0;
        stream.serialise_value(type_id);
        // An id that gives no object adds nothing, so the ring may grow by fewer entries than the
        // count says, but never by an empty one.
        if (vx_owned_ptr<c_client_to_server_request> request = make_client_to_server_request(type_id, stream))
        {
            requests.push_back(std::move(request));
        }
    }
    // Also reached when the input ends before the count does; false means only that the limit was
    // hit.
    return true;
}

} // namespace

// The result can be empty, so callers must test it before use, as read_requests does.
vx_owned_ptr<c_client_to_server_request> make_client_to_server_request(std::uint32_t type_id,
                                                                       vx_binary_stream& stream)
{
    return request_table::make(type_id, stream);
}

const char* client_to_server_request_name(std::uint32_t type_id)
{
    return request_table::label(type_id);
}

// The stream's direction decides between writing and reading, so one call serves both sides.
void serialise_request_list(c_client_to_server_request_queue& queue, vx_binary_stream& stream)
{
    if (stream.is_writing())
    {
        queue.visit_items([&stream](request_ring& requests) { write_requests(requests, stream); });
        return;
    }
    // i stays below count, which is at most the largest u32, so it never equals this limit. The
    // result is always true and can be dropped.
    const bool whole = read_request_list(queue, stream, std::numeric_limits<std::uint32_t>::max());
    static_cast<void>(whole);
}

// On false the requests read before the limit remain in the queue; a caller that wants all or
// nothing has to empty it. Requests queued earlier don't count towards the limit.
bool read_request_list(c_client_to_server_request_queue& queue, vx_binary_stream& stream, std::uint32_t limit)
{
    return queue.visit_items([&](request_ring& requests) { return read_requests(requests, stream, limit); });
}

// ---- helpers ---------------------------------------------------------------------------------
// Each fills the request before it is pushed: once pushed, another thread may take it.

void queue_request_send_chat_message(c_client_to_server_request_queue& queue, const vx_string& text)
{
    auto request = vx_make_owned<c_client_to_server_request_send_chat_message>();
    request->text = text;
    // The move hands the request over, so it must not be used after this line. The same holds in
    // the helpers below.
    queue.push(std::move(request));
}

void queue_request_get_vehicle_data(c_client_to_server_request_queue& queue, std::uint32_t vehicle_id)
{
    auto request = vx_make_owned<c_client_to_server_request_get_vehicle_data>();
    request->vehicle_id = vehicle_id;
    queue.push(std::move(request));
}

void queue_request_debug_spawn_animal(c_client_to_server_request_queue& queue, const vx_mat4d& transform,
                                      std::uint32_t kind, float size)
{
    auto request = vx_make_owned<c_client_to_server_request_debug_spawn_animal>();
    request->transform = transform;
    request->kind = kind;
    request->size = size;
    queue.push(std::move(request));
}

// bool, float and integer arguments convert to one another silently, so a call with flag, health
// and value in the wrong order still compiles.
void queue_request_sync_character_health(c_client_to_server_request_queue& queue, std::uint32_t character_id,
                                         bool flag, float health, std::uint32_t value, float value_a,
                                         float value_b)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_character_health>();
    request->character_id = character_id;
    request->flag = flag;
    request->health = health;
    request->value = value;
    request->value_a = value_a;
    request->value_b = value_b;
    queue.push(std::move(request));
}

// The array's length is part of its type, so a caller with a different number of settings doesn't
// compile.
void queue_request_sync_creative_menu_settings(
    c_client_to_server_request_queue& queue,
    const std::array<bool, c_client_to_server_request_sync_creative_menu_settings::setting_count>& settings)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_creative_menu_settings>();
    request->settings = settings;
    queue.push(std::move(request));
}

void queue_request_sync_item_slot(c_client_to_server_request_queue& queue, std::uint32_t slot_index,
                                  const c_inventory_slot& item)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_item_slot>();
    request->slot_index = slot_index;
    request->item = item;
    queue.push(std::move(request));
}

void queue_request_play_equipment_sfx(c_client_to_server_request_queue& queue, std::uint32_t item_type,
                                      const vx_string& sound_name, bool flag, float value_a, float value_b)
{
    auto request = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
    request->item_type = item_type;
    request->sound_name = sound_name;
    request->flag = flag;
    request->value_a = value_a;
    request->value_b = value_b;
    queue.push(std::move(request));
}

// Both ids are signed here, unlike the vehicle id of queue_request_get_vehicle_data, and negative
// values are passed on as they are.
void queue_request_place_bomb(c_client_to_server_request_queue& queue, std::int32_t vehicle_id,
                              std::int32_t body_index, const vx_mat4d& transform)
{
    auto request = vx_make_owned<c_client_to_server_request_place_bomb>();
    request->vehicle_id = vehicle_id;
    request->body_index = body_index;
    request->transform = transform;
    // These three are not parameters: each bomb queued here starts unattached, with a zero local
    // position and a value of -1.
    request->local_position = {0, 0, 0};
    request->is_attached = false;
    request->value = -1;
    queue.push(std::move(request));
}

void queue_request_spawn_coal(c_client_to_server_request_queue& queue, const vx_vec3d& position,
                              const vx_vec3& velocity, std::uint32_t amount)
{
    auto request = vx_make_owned<c_client_to_server_request_spawn_coal>();
    request->position = position;
    request->velocity = velocity;
    request->amount = amount;
    queue.push(std::move(request));
}

// Sets only the tree's id; despite the name, the caller passes no velocity.
void queue_request_sync_tree_velocity(c_client_to_server_request_queue& queue, std::uint32_t tree_id)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_tree_velocity>();
    request->tree_id = tree_id;
    queue.push(std::move(request));
}

// The two object ids share a type, as do the two values, so swapped arguments compile unnoticed.
// The values are single bytes: 256 would arrive as 0.
void queue_request_weld_drill_rods(c_client_to_server_request_queue& queue, const vx_mat4d& transform,
                                   std::uint32_t object_id_a, std::uint32_t object_id_b, std::uint8_t value_a,
                                   std::uint8_t value_b)
{
    auto request = vx_make_owned<c_client_to_server_request_weld_drill_rods>();
    request->transform = transform;
    request->object_id_a = object_id_a;
    request->object_id_b = object_id_b;
    request->value_a = value_a;
    request->value_b = value_b;
    queue.push(std::move(request));
}

// Takes one object id where welding takes two, and a flag in place of the transform.
void queue_request_unweld_drill_rods(c_client_to_server_request_queue& queue, std::uint32_t object_id,
                                     bool flag, std::uint8_t value_a, std::uint8_t value_b)
{
    auto request = vx_make_owned<c_client_to_server_request_unweld_drill_rods>();
    request->object_id = object_id;
    request->flag = flag;
    request->value_a = value_a;
    request->value_b = value_b;
    queue.push(std::move(request));
}
