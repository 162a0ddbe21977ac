/*
 * A record is filled by walking its fields and handing each one to an overloaded call operator,
 * where the field's type picks how it is filled. Compound fields such as lists, arrays and nested
 * records call back into the same overload set until plain values are reached. The random values
 * are drawn from one shared generator, so a field's value depends on the seed and on how many
 * draws came before it. Two free functions then carry a record to bytes and back by running the
 * same field list through a writing or a reading stream.
 */
#pragma once
// Test support: fills every field of a message record with a value that differs from its default
// and from the other fields, from a seeded generator, and writes a record's body to bytes.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/message_body.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_records_1_86.h"
#include "net/messages/server_to_client_event_records_87_173.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

class message_body_filler
{
public:
    // Equal seeds give equal values for the same records filled in the same order. A filler used
    // for a second record continues the sequence, so that record gets other values.
    explicit message_body_filler(std::uint32_t seed) : m_random(seed) {}

    template <body_record T>
    void fill(T& record)
    {
        // The field is passed on as an lvalue, which lets the overloads taking a reference write
        // into the record itself.
        visit_body_fields(record, [this](auto& field) { (*this)(field); });
    }

    // As a non-template overload this is preferred to the raw-value template, so a bool never
    // receives random bytes, which need not form a valid bool.
    void operator()(bool& value) { value = true; }
    void operator()(vx_string& value) { value = ("text " + std::to_string(m_random())).c_str(); }
    void operator()(vx_array<std::uint8_t>& value)
    {
        // The count runs from 1 to 7, so the array is never empty, although single bytes in it may
        // be zero.
        value.set_count(1 + m_random() % 7);
        for (std::uint8_t& byte : value)
        {
            byte = static_cast<std::uint8_t>(m_random());
        }
    }
    // Only translations: a rotation would come back through a quaternion, not bit for bit.
    void operator()(body_transform value)
    {
        // The wrapper is taken by value, so the fill relies on its matrix member referring to the
        // record's own matrix. Assigning a default matrix first drops whatever an earlier fill
        // left in the other elements.
        value.matrix = vx_mat4d{};
        value.matrix.m[12] = next_nonzero<double>();
        value.matrix.m[13] = next_nonzero<double>();
        value.matrix.m[14] = next_nonzero<double>();
    }
    void operator()(c_inventory_slot& slot)
    {
        slot.item = static_cast<std::int32_t>(1 + m_random() % 1000);
        slot.oxygen = next_nonzero<float>();
        slot.uses = static_cast<std::int32_t>(1 + m_random() % 1000);
        slot.is_active = true;
        // Four different components make a swapped channel visible in a comparison.
        slot.color = vx_color{1, 2, 3, 4};
        slot.vehicle_inventory_id = 1 + m_random();
        slot.is_surpressed = true;
    }
    template <typename T>
    void operator()(vx_ring_array<T>& list)
    {
        // Emptying first makes a refill replace the old elements instead of adding to them.
        list.destroy();
        // With two elements, reading too many or too few bytes for the first also shows up in the
        // second.
        for (int i = 0; i < 2; ++i)
        {
            T element{};
            (*this)(element);
            list.push_back(std::move(element));
        }
    }
    // The constraint leaves arrays that count as one raw value to the raw-value overload, which
    // fills them as a single block of bytes. The others are filled element by element, each
    // through its own overload.
    template <typename T, std::size_t N>
    requires(!vx_raw_value<std::array<T, N>>) void operator()(std::array<T, N>& values)
    {
        for (T& value : values)
        {
            (*this)(value);
        }
    }
    template <body_record T>
    void operator()(T& record)
    {
        fill(record);
    }
    // Numbers, enumerations, vectors and other raw layouts: random bytes, never all zero, and
    // floating values kept finite so that they compare equal after a round trip.
    template <vx_raw_value T>
    void operator()(T& value)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            value = next_nonzero<T>();
        }
        else
        {
            std::uint8_t bytes[sizeof(T)];
            // Drawn again until at least one byte is nonzero. Each byte lies in 0 to 62, so a
            // one-byte value ends up in 1 to 62 and a 32-bit one is at most 0x3E3E3E3E.
            do
            {
                for (std::uint8_t& byte : bytes)
                {
                    // Small bytes keep every float inside a raw layout finite.
                    byte = static_cast<std::uint8_t>(m_random() % 0x3F);
                }
            } while (std::all_of(std::begin(bytes), std::end(bytes), [](std::uint8_t b) { return b == 0; }));
            // Copying bytes works alike for integers, enumerations and structs. An enumeration may
            // thus hold a number that none of its names stands for.
            std::memcpy(&value, bytes, sizeof(T));
        }
    }
    void operator()(c_character_input_state& input)
    {
        for (std::uint64_t& word : input.buttons)
        {
            // The generator gives 32 bits a draw, so a 64-bit word takes two, one of them shifted
            // into the upper half.
            word = (std::uint64_t{m_random()} << 32) | m_random();
        }
        for (float& axis : input.axes)
        {
            axis = next_nonzero<float>();
        }
        input.move = {next_nonzero<float>(), next_nonzero<float>()};
        input.look = {next_nonzero<float>(), next_nonzero<float>()};
        input.mode = true;
    }
    void operator()(c_character_ai_input_state& input)
    {
        for (bool& value : input.values)
        {
            value = m_random() % 2 == 0;
        }
        // Set after the random pass so that the pattern is never all false.
        input.values[0] = true;
    }
    void operator()(c_reward_entry& reward)
    {
        (*this)(reward.name);
        reward.amount = 1 + m_random() % 1000;
        reward.type = 1 + m_random() % 2;
    }
    // Mode 1, 2 or 3; positions stay exact in f32 so that mode 2 comes back whole.
    void operator()(c_body_motion_state& state)
    {
        state.kind = static_cast<std::uint8_t>(1 + m_random() % 3);
        // The four components are drawn independently and are not scaled to a unit quaternion.
        state.rotation = vx_quat{next_nonzero<float>(), next_nonzero<float>(), next_nonzero<float>(),
                                 next_nonzero<float>()};
        state.position = {next_nonzero<float>(), next_nonzero<float>(), next_nonzero<float>()};
    }

    void operator()(island_position_list_field field)
    {
        // As with the other list wrappers, the wrapper is a copy and the elements go into the list
        // it refers to.
        field.list.destroy();
        for (int i = 0; i < 2; ++i)
        {
            c_island_position_entry entry;
            (*this)(entry.tile_x);
            (*this)(entry.tile_z);
            (*this)(entry.value_a);
            (*this)(entry.value_b);
            (*this)(entry.value_c);
            field.list.push_back(entry);
        }
    }
    void operator()(map_label_list_field field) { fill_labels(field.list, true); }
    // The second value is not carried, so it stays at its default.
    void operator()(map_data_label_list_field field) { fill_labels(field.list, false); }
    void operator()(map_marker_list_field field)
    {
        field.list.destroy();
        for (int i = 0; i < 2; ++i)
        {
            map_data_position_entry entry;
            (*this)(entry.position);
            (*this)(entry.value_a);
            entry.flag = true;
            (*this)(entry.value_b);
            field.list.push_back(entry);
        }
    }
    // Both label wrappers hold the same record type, so the wrapper's type decides whether the
    // second value is filled. Filling a value that is not carried would make the record differ
    // from its copy after a round trip.
    void fill_labels(vx_ring_array<map_label_record>& list, bool with_second_value)
    {
        list.destroy();
        for (int i = 0; i < 2; ++i)
        {
            map_label_record label;
            (*this)(label.position);
            (*this)(label.text);
            (*this)(label.first_value);
            if (with_second_value)
            {
                (*this)(label.second_value);
            }
            list.push_back(std::move(label));
        }
    }

    // Reserved words carry nothing.
    void operator()(body_reserved_word) {}
    // Nothing is drawn here, so reserved words do not shift the values of the fields after them.
    template <std::uint32_t Words>
    void operator()(body_reserved_words<Words>)
    {
    }
    void operator()(c_named_value_entry& entry)
    {
        (*this)(entry.name);
        (*this)(entry.value);
    }
    void operator()(c_connected_player_entry& entry)
    {
        (*this)(entry.peer_id);
        (*this)(entry.name);
        entry.is_host = true;
        entry.is_admin = true;
        entry.is_authorised = true;
    }
    // Two filled requests, one with a text.
    void operator()(c_client_to_server_request_queue& requests)
    {
        auto chat = vx_make_owned<c_client_to_server_request_send_chat_message>();
        // Filled before the push, because the move gives the request away. The queue is not
        // emptied first, unlike the lists.
        fill(*chat);
        requests.push(std::move(chat));
        auto slot = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        fill(*slot);
        requests.push(std::move(slot));
    }
    // The first two event kinds, with their defaults.
    void operator()(c_server_to_client_event_list& events)
    {
        events.destroy();
        for (std::uint32_t id = 1; id <= server_to_client_event_type_count && events.size() < 2; ++id)
        {
            // An empty block gives the event's body nothing to read. Ids without a kind yield null
            // and are skipped, so the loop goes on until two events exist or the ids run out.
            vx_binary_stream nothing(std::span<const std::uint8_t>{});
            if (auto event = make_server_to_client_event(id, nothing))
            {
                events.push_back(std::move(event));
            }
        }
    }

private:
    template <typename T>
    T next_nonzero()
    {
        // Yields multiples of 0.125 from 0.125 to 12500, for example a draw of 11 gives 12 / 8 =
        // 1.5. Division by 8 is exact in binary and 100000 fits a float's mantissa, so no value is
        // rounded.
        return static_cast<T>(1 + m_random() % 100000) / static_cast<T>(8);
    }

    std::mt19937 m_random;
};

// The bytes a record's body writes.
template <body_record T>
std::vector<std::uint8_t> body_bytes(T& record)
{
    std::vector<std::uint8_t> out;
    vx_binary_stream stream(vx_binary_output{out});
    // The same call serves both directions and the stream decides which, so writing and reading
    // follow one field order.
    serialise_body(stream, record.fields());
    return out;
}

// Reads a record's body from its bytes.
template <body_record T>
void read_body(T& record, const std::vector<std::uint8_t>& block)
{
    // The block holds the body alone, without an id in front. Nothing is returned about the
    // reading, so a caller judges it by the record's fields.
    vx_binary_stream stream(block);
    serialise_body(stream, record.fields());
}
