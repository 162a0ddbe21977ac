#pragma once
// Test support: one row per kind of a message family, holding what a test needs of the kind's
// type (id, label, type name, making, filling, body bytes, type check) as plain values and
// function pointers. A test loops over the rows with its assertions written once, instead of
// instantiating them for every kind.

#include "net/messages/message_body.h"
#include "net/tests/message_body_filler.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

template <typename Base>
struct message_kind_row
{
    std::uint32_t kind_id;
    const char* label;
    const std::type_info* type;
    // A record of the kind with its defaults.
    vx_owned_ptr<Base> (*make)();
    // The calls below take a record of the row's kind.
    void (*fill)(message_body_filler& filler, Base& record);
    std::vector<std::uint8_t> (*body)(Base& record);
    // Whether the record is of the row's kind.
    bool (*is_kind)(const Base* record);
};

namespace message_kind_row_detail
{

template <typename Base, typename Kind>
vx_owned_ptr<Base> make()
{
    return vx_make_owned<Kind>();
}

template <typename Base, typename Kind>
void fill(message_body_filler& filler, Base& record)
{
    filler.fill(static_cast<Kind&>(record));
}

template <typename Base, typename Kind>
std::vector<std::uint8_t> body(Base& record)
{
    return body_bytes(static_cast<Kind&>(record));
}

template <typename Base, typename Kind>
bool is_kind(const Base* record)
{
    return dynamic_cast<const Kind*>(record) != nullptr;
}

} // namespace message_kind_row_detail

// The rows of a family's kinds, in the list's order.
template <typename Base, typename... Kinds>
std::vector<message_kind_row<Base>> message_kind_rows(message_kind_list<Kinds...>)
{
    namespace detail = message_kind_row_detail;
    return {message_kind_row<Base>{Kinds::kind_id, Kinds::label, &typeid(Kinds), &detail::make<Base, Kinds>,
                                   &detail::fill<Base, Kinds>, &detail::body<Base, Kinds>,
                                   &detail::is_kind<Base, Kinds>}...};
}
