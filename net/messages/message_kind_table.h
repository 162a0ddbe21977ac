#pragma once
// message_kind_table: a message family's kinds indexed by type id, each with its label and a
// maker, built at compile time from the family's kind list. Row 0 stays empty.

#include "engine/core/vx_owned_ptr.h"
#include "engine/serialise/vx_binary_stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

template <typename Base>
struct message_kind_row
{
    std::uint32_t type_id = 0;
    const char* label = "";
    vx_owned_ptr<Base> (*make)() = nullptr;
};

template <typename Base, typename Kind>
vx_owned_ptr<Base> make_message_kind()
{
    return vx_make_owned<Kind>();
}

// Indexed by type id; each id has at most one kind.
template <typename Base, typename Kinds, std::uint32_t type_count>
constexpr std::array<message_kind_row<Base>, type_count + 1> make_message_kind_rows()
{
    std::array<message_kind_row<Base>, type_count + 1> rows{};
    Kinds::for_each(
        [&rows]<typename Kind>() {
            rows[Kind::kind_id] = {Kind::kind_id, Kind::label, &make_message_kind<Base, Kind>};
        });
    return rows;
}

template <typename Row, std::size_t size>
constexpr std::size_t filled_message_kind_rows(const std::array<Row, size>& rows)
{
    std::size_t filled = 0;
    for (const Row& row : rows)
    {
        filled += row.type_id != 0 ? 1 : 0;
    }
    return filled;
}

template <typename Base, typename Kinds, std::uint32_t type_count>
class message_kind_table
{
public:
    // A new message of the id's kind with its body read from the stream, or null for an id that
    // names no kind.
    static vx_owned_ptr<Base> make(std::uint32_t type_id, vx_binary_stream& stream)
    {
        if (type_id >= rows.size() || rows[type_id].make == nullptr)
        {
            return {};
        }
        vx_owned_ptr<Base> message = rows[type_id].make();
        message->serialise(stream);
        return message;
    }

    // The kind's label, or "" for an id that names no kind.
    static const char* label(std::uint32_t type_id)
    {
        return type_id < rows.size() ? rows[type_id].label : "";
    }

private:
    static constexpr std::array<message_kind_row<Base>, type_count + 1> rows =
        make_message_kind_rows<Base, Kinds, type_count>();
    // Two kinds with one id would leave a row short.
    static_assert(filled_message_kind_rows(rows) == Kinds::size, "each type id names one kind");
};
