#pragma once
// Message bodies: every event, request and message record names its fields once, in wire order,
// through a member `fields()` that returns `body_fields(field, ...)`. One routine,
// `serialise_body`, reads or writes any record from that list, so records with the same field
// types share its code.
//
// Field forms, each checked against the bytes left (a field that does not fit is skipped when
// writing and keeps its value when reading):
// - numbers, enumerations and vectors (vx_vec3, vx_vec3i, vx_vec3d, vx_quat, vx_mat4d, x32 x 3):
//   raw little-endian bytes, a vector whole or not at all;
// - bool: one byte, true only for 1; a u8 field keeps any byte;
// - vx_string: u16 length and bytes; byte arrays: u32 length and bytes;
// - vx_ring_array<T>: u16 count and the elements (a count of 0 or above 32768 reads none);
// - records with their own `fields()`, and types with their own `serialise_body_field` overload.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/character_input_state.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// A 32-bit value the body only carries: its meaning is the sender's and the applier's, so it
// keeps its raw bits.
struct vx_x32
{
    std::uint32_t bits = 0;

    template <typename T>
    requires(sizeof(T) == 4 && std::is_trivially_copyable_v<T>) [[nodiscard]] static vx_x32 of(T value)
    {
        return {std::bit_cast<std::uint32_t>(value)};
    }
    template <typename T>
    requires(sizeof(T) == 4 && std::is_trivially_copyable_v<T>) [[nodiscard]] T as() const
    {
        return std::bit_cast<T>(bits);
    }
    friend bool operator==(const vx_x32&, const vx_x32&) = default;
};
// Three carried 32-bit values (x, y, z of a vector whose element type the two ends fix).
using vx_x32_3 = std::array<vx_x32, 3>;

template <>
inline constexpr bool vx_raw_layout<vx_x32> = true;
template <>
inline constexpr bool vx_raw_layout<vx_x32_3> = true;

// A vx_mat4d sent as a transform: position as three f64, then the rotation as a vx_quat
// (40 bytes), where a plain vx_mat4d field is the raw 128-byte matrix.
struct body_transform
{
    vx_mat4d& matrix;
};
[[nodiscard]] inline body_transform as_transform(vx_mat4d& matrix)
{
    return {matrix};
}

namespace body_field_detail
{

template <std::size_t Index, typename Field>
struct slot
{
    Field field;
};

template <typename Indices, typename... Fields>
struct slots;

template <std::size_t... Indices, typename... Fields>
struct slots<std::index_sequence<Indices...>, Fields...> : slot<Indices, Fields>...
{
    // Calls visit(field) for each field, in order.
    template <typename Visit>
    void visit(Visit& visit)
    {
        (visit(static_cast<slot<Indices, Fields>&>(*this).field), ...);
    }
};

} // namespace body_field_detail

// The field list of a record: lvalue fields by reference, field views such as as_transform(m)
// by value. A flat aggregate rather than std::tuple: every record header makes one per record,
// and a tuple's constructor checks cost every file that includes them.
template <typename... Fields>
struct body_field_list : body_field_detail::slots<std::index_sequence_for<Fields...>, Fields...>
{
};

template <typename... Fields>
[[nodiscard]] body_field_list<Fields...> body_fields(Fields&&... fields)
{
    return {{{std::forward<Fields>(fields)}...}};
}

template <typename T>
concept body_record = requires(T& record)
{
    record.fields();
};

// ---- fields --------------------------------------------------------------------------------
inline void serialise_body_field(vx_binary_stream& stream, bool& value)
{
    stream.serialise_bool(value);
}
inline void serialise_body_field(vx_binary_stream& stream, vx_string& value)
{
    stream.serialise_string(value);
}
inline void serialise_body_field(vx_binary_stream& stream, vx_array<std::uint8_t>& value)
{
    stream.serialise_bytes(value);
}
inline void serialise_body_field(vx_binary_stream& stream, body_transform value)
{
    stream.serialise_transform(value.matrix);
}
template <vx_raw_value T>
void serialise_body_field(vx_binary_stream& stream, T& value)
{
    stream.serialise_value(value);
}
// 22 bytes.
inline void serialise_body_field(vx_binary_stream& stream, c_inventory_slot& slot)
{
    slot.serialise_binary(stream);
}
// 65 bytes.
inline void serialise_body_field(vx_binary_stream& stream, c_character_input_state& input)
{
    serialise_input_state(input, stream);
}
// 49 bytes.
inline void serialise_body_field(vx_binary_stream& stream, c_character_ai_input_state& input)
{
    serialise_ai_input_state(input, stream);
}

template <body_record T>
void serialise_body_field(vx_binary_stream& stream, T& record);

// A fixed run of values that is not one raw layout: each element by the rule of its type, so a
// bool element is one byte that reads true only for 1.
template <typename T, std::size_t N>
requires(!vx_raw_value<std::array<T, N>>) void serialise_body_field(vx_binary_stream& stream,
                                                                    std::array<T, N>& values)
{
    for (T& value : values)
    {
        serialise_body_field(stream, value);
    }
}

template <typename T>
void serialise_body_field(vx_binary_stream& stream, vx_ring_array<T>& list)
{
    stream.serialise_list(list, [&stream](auto& element) { serialise_body_field(stream, element); });
}

// Reads or writes the fields in order, by the stream's direction.
template <typename... Fields>
void serialise_body(vx_binary_stream& stream, body_field_list<Fields...> fields)
{
    auto visit = [&stream](auto& field) { serialise_body_field(stream, field); };
    fields.visit(visit);
}

template <body_record T>
void serialise_body_field(vx_binary_stream& stream, T& record)
{
    serialise_body(stream, record.fields());
}

// Calls visit(field) for each field of the record, in wire order (tests fill records with it).
template <body_record T, typename Visit>
void visit_body_fields(T& record, Visit&& visit)
{
    auto fields = record.fields();
    fields.visit(visit);
}

// The kinds of a message family, as a type list: tables of kinds and tests walk it.
template <typename... Kinds>
struct message_kind_list
{
    static constexpr std::size_t size = sizeof...(Kinds);

    // Calls visit.template operator()<Kind>() for each kind in order.
    template <typename Visit>
    static constexpr void for_each(Visit&& visit)
    {
        (visit.template operator()<Kinds>(), ...);
    }
};

template <typename... A, typename... B>
[[nodiscard]] constexpr message_kind_list<A..., B...> operator+(message_kind_list<A...>,
                                                                message_kind_list<B...>)
{
    return {};
}
