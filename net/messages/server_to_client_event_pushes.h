/*
 * Turns lists of member pointers into event-building function objects at compile time. For each
 * entry of a row, `event_push_detail::target` finds a type that names the parameter to take and
 * has a `put` that writes it, while `argument_for` decides between by value and by const
 * reference. The call operator of `event_push` makes the event, runs the puts in argument order,
 * then the setters of the row's fixed fields, and moves the event into the list. The row objects
 * are constant and hold no data, so pushes share no state with each other.
 */
#pragma once
// Push operations: each builds one server-to-client event from its arguments and appends it to an
// outgoing event list (one peer's list of the current tick). Every operation is one row of the
// table below: the event kind, where each argument goes (in argument order), and the fields it
// always sets. Callers write `queue_event_chat_message(list, sender_name, message)`.
//
// Arguments: numbers, flags and texts by value (a text moves into its field, so the argument's
// buffer is gone when the push returns); byte arrays, vectors, positions, transforms, the input
// record and inventory slots by reference, copied. A field of carried 32-bit values takes a vx_x32
// (vx_x32::of(value)), or for three of them a vx_vec3, vx_vec3i or vx_x32_3, bit for bit. Nothing
// is checked: ids, positions and values go into the event unchanged.
//
// A push owns its event until the append, so a push that fails leaves the list as it was. The
// engine's allocations raise std::bad_alloc when memory runs out, which no game code catches: the
// process ends through the crash reporter.

#include "net/messages/c_server_to_client_event.h"
#include "net/messages/server_to_client_events.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The peer id of events that come from no peer.
inline constexpr std::uint16_t event_no_peer_id = 0xFFFF;

// A 12-byte argument for three carried 32-bit values: a voxel position, a float vector or the
// values themselves, kept bit for bit.
struct x32_3_argument
{
    // The three values in x, y, z order. What they were before the conversion is not recorded, so
    // the reader of the field has to know whether it holds floats or integers.
    vx_x32_3 values{};

    x32_3_argument() = default;
    // This constructor and the next two are not explicit, so a caller passes any of the three
    // source types straight to a push and the compiler makes the wrapper.
    x32_3_argument(const vx_x32_3& carried) : values(carried) {}
    // Keeps the float bit patterns and converts no number: a component of 1.0f arrives as
    // 0x3F800000, not as 1.
    x32_3_argument(const vx_vec3& vector)
        : values{vx_x32::of(vector.x), vx_x32::of(vector.y), vx_x32::of(vector.z)}
    {
    }
    // Keeps the integer patterns: a component of 1 arrives as 0x00000001. Passing a voxel where
    // the field is read as floats therefore compiles, but gives different numbers than a float
    // vector would.
    x32_3_argument(const vx_vec3i& voxel)
        : values{vx_x32::of(voxel.x), vx_x32::of(voxel.y), vx_x32::of(voxel.z)}
    {
    }
};

namespace event_push_detail
{

// Declared without a body, so naming something other than a member pointer stops the build.
template <typename Member>
struct member_of;
// Splits a member pointer type into the class that declares the member and the member's type. For
// an inherited field, `&Derived::field` has the base class in its type, so `kind` is that base and
// not the class written in the row. This is why the rows check with is_base_of and not for the
// same class.
template <typename Kind, typename T>
struct member_of<T Kind::*>
{
    using kind = Kind;
    using type = T;
};

// How a push takes the argument for a field of type T.
template <typename T>
struct argument_for
{
    using type = const T&;
};
// Numbers, flags and enums become plain parameters of the field's exact type. The usual implicit
// conversions therefore happen at the call, before a push sees the value: an int of 65536 given
// for a std::uint16_t field arrives as 0.
template <typename T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) struct argument_for<T>
{
    using type = T;
};
// Without this case a carried 32-bit value would fall to the general rule and be taken by const
// reference.
template <>
struct argument_for<vx_x32>
{
    using type = vx_x32;
};
// By value and not const, so that the push has a string of its own to empty. A caller that passes
// a named string keeps it, at the price of a copy; one that passes a temporary or uses std::move
// hands its string over.
template <>
struct argument_for<vx_string>
{
    using type = vx_string;
};
// The parameter type differs from the field type here, because the wrapper is what accepts a float
// vector, a voxel position or the raw values. The matching `store` overload unwraps it again.
template <>
struct argument_for<vx_x32_3>
{
    using type = x32_3_argument;
};

// Takes the text by non-const reference because it is emptied. It can only be chosen for a string
// the push holds by value; a const string would go to the general template below and be copied.
inline void store(vx_string& field, vx_string& text)
{
    // The source is a parameter of the push and is not read again after this, so its moved-from
    // content does not matter.
    field = std::move(text);
}
// For a byte array this overload and the general template match equally well, and the language
// then prefers the one that is not a template. Removing it would still compile wherever the array
// can be assigned, but would quietly switch to plain assignment.
inline void store(vx_array<std::uint8_t>& field, const vx_array<std::uint8_t>& bytes)
{
    field.assign_bytes(bytes);
}
// The only overload that fits this pair of types: the general template needs the field and the
// value to be of one type, and here they are not.
inline void store(vx_x32_3& field, const x32_3_argument& argument)
{
    field = argument.values;
}
// Both parameters must deduce the same T, so no number is converted at this point. A std::uint32_t
// stored into a float field does not build through here; a row that needs such a change says so
// with `converted`.
template <typename T>
void store(T& field, const T& value)
{
    field = value;
}

// A field named by its member pointer.
template <auto Member>
struct field_target
{
    using kind = typename member_of<decltype(Member)>::kind;
    using field_type = typename member_of<decltype(Member)>::type;
    using argument = typename argument_for<field_type>::type;

    // Gives the field itself and not a copy, as `spread` also uses it to reach the storage it
    // copies bytes into.
    static field_type& field(kind& event) { return event.*Member; }
    // `auto&` keeps the constness of the push's parameter, and that picks the overload: a by-value
    // text binds as non-const and is moved, while a byte array taken by const reference stays
    // const and is copied.
    static void put(kind& event, auto& value) { store(field(event), value); }
};

// A target of the table: a member pointer, or one of the target objects below.
template <auto Target>
struct target_of
{
    using type = decltype(Target);
};
// A bare member pointer has no `put` or `argument`, so it is wrapped in `field_target`. Target
// objects such as `element<...>{}` do not meet the constraint and stand for their own type.
template <auto Target>
requires std::is_member_object_pointer_v<decltype(Target)>
struct target_of<Target>
{
    using type = field_target<Target>;
};
// The single way the rows and `spread` look at a target, so both forms can be mixed within one
// argument list. A new kind of target needs `kind`, `argument` and `put`, and also `field` and
// `field_type` if it is to be a part of a `spread`.
template <auto Target>
using target = typename target_of<Target>::type;

} // namespace event_push_detail

// Element I of a field that holds several values.
template <auto Member, std::size_t I>
struct element
{
    using kind = typename event_push_detail::member_of<decltype(Member)>::kind;
    using field_type = std::remove_reference_t<decltype((std::declval<kind&>().*Member)[I])>;
    using argument = typename event_push_detail::argument_for<field_type>::type;

    // Relies on the field's operator[] giving a reference to stored data; one that returned a
    // value would not bind here. The index is passed on as it is, so a row has to name an element
    // the field has.
    static field_type& field(kind& event) { return (event.*Member)[I]; }
    // Goes through the same overloads as a whole field, so an element is moved, unwrapped or
    // copied by the rules for its own type.
    static void put(kind& event, auto& value) { event_push_detail::store(field(event), value); }
};

// An argument of type Argument converted to the field's type (an unsigned amount to a float).
template <typename Argument, auto Member>
struct converted
{
    using kind = typename event_push_detail::member_of<decltype(Member)>::kind;
    using field_type = typename event_push_detail::member_of<decltype(Member)>::type;
    using argument = Argument;

    // The cast happens inside the push, so the caller sees the parameter type `Argument` and not
    // the field's type. For an unsigned amount going to a float, 250 becomes 250.0f; whole numbers
    // are exact up to 16777216, and 16777217 is rounded to 16777216. There is no `field` member,
    // so this target cannot be a part of a `spread`.
    static void put(kind& event, Argument value) { event.*Member = static_cast<field_type>(value); }
};

// An argument that spans several fields (or elements) fills them in order, byte for byte.
template <typename Argument, auto First, auto... Rest>
struct spread
{
    using kind = typename event_push_detail::target<First>::kind;
    using argument = const Argument&;

    // The argument is read as raw bytes below, which the language defines only for trivially
    // copyable types. A type that owns memory, such as a string, is turned away here.
    static_assert(std::is_trivially_copyable_v<Argument>);
    // Adds up the sizes of all parts and compares them with the argument. An eight-byte argument
    // over two four-byte fields passes, 8 == 4 + 4; with a third such field it would be 8 against
    // 12 and the build stops. Because of this the copies below can neither read past the argument
    // nor leave some of it unused.
    static_assert(sizeof(Argument) == (sizeof(typename event_push_detail::target<First>::field_type) + ... +
                                       sizeof(typename event_push_detail::target<Rest>::field_type)),
                  "a spanning argument fills its fields exactly");

    // `kind` comes from the first part alone, so every further part must be a member of that same
    // class or of one of its bases. If the first part is inherited and a later one is declared in
    // the derived kind, the later one cannot be reached from here and the row does not build.
    static void put(kind& event, const Argument& value)
    {
        // Looking at an object through unsigned char is allowed for any type, so the argument can
        // be walked byte by byte without breaking the aliasing rules.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        std::size_t offset = 0;
        // The first part and then the rest, in the order the row lists them. A fold over the comma
        // operator runs from left to right, which the shared offset depends on: with two four-byte
        // parts it is 0 for the first, 4 for the second and 8 at the end. Listing the parts in
        // another order sends the bytes to other fields.
        copy_part<First>(event, bytes, offset);
        (copy_part<Rest>(event, bytes, offset), ...);
    }

private:
    // Copies one part and moves the offset on by that part's size. The offset is taken by
    // reference, so each call starts where the previous one stopped.
    template <auto Part>
    static void copy_part(kind& event, const unsigned char* bytes, std::size_t& offset)
    {
        // Resolved through the part's own target, so the parts may be whole fields or elements and
        // need not lie next to each other in the event.
        auto& field = event_push_detail::target<Part>::field(event);
        // The check on the argument does not cover the destinations, so each field is tested too:
        // writing raw bytes over a type with its own copy logic would not be defined.
        static_assert(std::is_trivially_copyable_v<std::remove_reference_t<decltype(field)>>);
        // A byte copy changes no value and needs no alignment of the source: a float argument put
        // into a field of another four-byte type keeps its bit pattern.
        std::memcpy(&field, bytes + offset, sizeof(field));
        // `field` is a reference, and sizeof of a reference gives the size of the field it refers
        // to, not that of a pointer.
        offset += sizeof(field);
    }
};

// Where the arguments go, in argument order.
template <auto... Targets>
struct arguments
{
};

// A field every push of the row sets to Value.
template <auto Member, auto Value>
struct fixed
{
    using kind = typename event_push_detail::member_of<decltype(Member)>::kind;

    // Value is a template argument, so it must be a compile-time constant of a type the language
    // accepts there. It is assigned directly, without the `store` overloads, and so must be
    // assignable to the field as it stands.
    static void set(kind& event) { event.*Member = Value; }
};

// One row: a callable push operation for Kind.
template <typename Kind, typename Arguments, typename... Fixed>
struct event_push;

// Takes the row apart into its targets and its fixed fields. The form above has no body, so a row
// whose second parameter is not an `arguments` list does not build. Argument order belongs to the
// row and is independent of the body order: the chat row takes the sender's name first, while that
// kind's `serialise` writes the message first. Both are texts, so swapped arguments would compile
// and show up only on the client.
template <typename Kind, auto... Targets, typename... Fixed>
struct event_push<Kind, arguments<Targets...>, Fixed...>
{
    // A field may sit in a field record the kind shares with others.
    static_assert((std::is_base_of_v<typename event_push_detail::target<Targets>::kind, Kind> && ...),
                  "every argument goes into a field of the row's kind");
    // The same test for fixed fields. A class counts as its own base, so fields declared in the
    // kind itself pass as well as inherited ones.
    static_assert((std::is_base_of_v<typename Fixed::kind, Kind> && ...));

    // Appends the event; it belongs to the list from then on.
    void operator()(c_server_to_client_event_list& list,
                    typename event_push_detail::target<Targets>::argument... values) const
    {
        // The kind's own constructor gives it its type id and defaults, and a field that no entry
        // of the row names keeps its default. A vehicle removal, for instance, starts as kind 42
        // with id 0, and the put that follows replaces the 0. Puts run from left to right and the
        // fixed setters after them, so a field named in both places would end with the fixed
        // value.
        auto event = vx_make_owned<Kind>();
        (event_push_detail::target<Targets>::put(*event, values), ...);
        (Fixed::set(*event), ...);
        // Comes last because `event` is empty after the move; a field set after this line would go
        // through a null pointer. The event also enters the list complete, and in the order in
        // which the pushes were made.
        list.push_back(std::move(event));
    }
};

// The 33 creative-menu switches: argument i goes to switch creative_menu_switch_of_argument[i]
// (0-based). show_name_plates is the 20th argument and the 24th switch; the 21st to 24th
// arguments (no_clip, dev_goto, fast_travel, teleport_vehicle) are switches 20 to 23.
inline constexpr std::array<std::size_t, 33> creative_menu_switch_of_argument = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 23, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};

namespace event_push_detail
{
// Exists to give the index pack below a place to be deduced; the form without an index sequence
// has no body.
template <auto Member, typename Order>
struct switches_in_order;
template <auto Member, std::size_t... I>
struct switches_in_order<Member, std::index_sequence<I...>>
{
    using type = arguments<element<Member, creative_menu_switch_of_argument[I]>{}...>;
};
} // namespace event_push_detail

// The number of parameters follows from the array's size, so a new switch needs an entry in the
// array, room in the settings field and one more argument at every call.
template <auto Member>
using creative_menu_switches = typename event_push_detail::switches_in_order<
    Member, std::make_index_sequence<creative_menu_switch_of_argument.size()>>::type;

// ---- the table ---------------------------------------------------------------------------------
inline constexpr event_push<c_server_to_client_event_chat_message,
                            arguments<&c_server_to_client_event_chat_message::sender_name,
                                      &c_server_to_client_event_chat_message::message>>
    queue_event_chat_message{};
// The arguments do not follow the letters in the field names: value_e comes first, value_a to
// value_d only after the second text, and value_f and value_g at the end. Arguments are matched by
// position alone, so write a call against this list and not against the alphabet.
inline constexpr event_push<
    c_server_to_client_event_set_popup,
    arguments<&c_server_to_client_event_set_popup::value_e, &c_server_to_client_event_set_popup::text_a,
              &c_server_to_client_event_set_popup::flag_a, &c_server_to_client_event_set_popup::flag_b,
              &c_server_to_client_event_set_popup::text_b, &c_server_to_client_event_set_popup::value_a,
              &c_server_to_client_event_set_popup::value_b, &c_server_to_client_event_set_popup::value_c,
              &c_server_to_client_event_set_popup::value_d, &c_server_to_client_event_set_popup::value_f,
              &c_server_to_client_event_set_popup::value_g>>
    queue_event_set_popup{};
// Needs only the id, so the caller has to keep the id of the popup it wants to take away.
inline constexpr event_push<c_server_to_client_event_remove_popup,
                            arguments<&c_server_to_client_event_remove_popup::popup_id>>
    queue_event_remove_popup{};
// The admin flag comes before the auth flag, as in the player_connected row. Both are written on
// every push, so a caller changing one of them must pass the current state of the other as well.
inline constexpr event_push<c_server_to_client_event_update_peer_data,
                            arguments<&c_server_to_client_event_update_peer_data::peer_id,
                                      &c_server_to_client_event_update_peer_data::is_admin,
                                      &c_server_to_client_event_update_peer_data::is_auth>>
    queue_event_update_peer_data{};
inline constexpr event_push<c_server_to_client_event_activate_radar_detector,
                            arguments<&c_server_to_client_event_activate_radar_detector::vehicle_id>>
    queue_event_activate_radar_detector{};
// The peer id is the third argument here, behind the audio and voice_value, whereas the input rows
// below take it first.
inline constexpr event_push<
    c_server_to_client_event_voice_message,
    arguments<&c_server_to_client_event_voice_message::audio,
              &c_server_to_client_event_voice_message::voice_value,
              &c_server_to_client_event_voice_message::speaker_peer_id,
              &c_server_to_client_event_voice_message::range, &c_server_to_client_event_voice_message::offset,
              &c_server_to_client_event_voice_message::radio_level,
              &c_server_to_client_event_voice_message::is_radio>>
    queue_event_voice_message{};
// Three flags in a row, host, admin and auth, are told apart by position only. The last two are
// the pair that update_peer_data can send again later.
inline constexpr event_push<c_server_to_client_event_player_connected,
                            arguments<&c_server_to_client_event_player_connected::peer_id,
                                      &c_server_to_client_event_player_connected::name,
                                      &c_server_to_client_event_player_connected::is_host,
                                      &c_server_to_client_event_player_connected::is_admin,
                                      &c_server_to_client_event_player_connected::is_auth>>
    queue_event_player_connected{};
// Two different ids lead the list: the peer first, then the object. The commands that follow may
// use either one, so keep them apart at the call.
inline constexpr event_push<c_server_to_client_event_spawn_player,
                            arguments<&c_server_to_client_event_spawn_player::peer_id,
                                      &c_server_to_client_event_spawn_player::object_id,
                                      &c_server_to_client_event_spawn_player::character_record>>
    queue_event_spawn_player{};
// Sends the whole input record, taken by reference and copied into the event, so the caller may
// change or reuse its record as soon as the push returns. The three rows after this one send just
// the buttons, one axis or the movement values.
inline constexpr event_push<
    c_server_to_client_event_set_input,
    arguments<&c_server_to_client_event_set_input::peer_id, &c_server_to_client_event_set_input::input>>
    queue_event_set_input{};
inline constexpr event_push<c_server_to_client_event_set_input_buttons,
                            arguments<&c_server_to_client_event_set_input_buttons::peer_id,
                                      &c_server_to_client_event_set_input_buttons::buttons>>
    queue_event_set_input_buttons{};
// One event carries one axis, so several changed axes take several pushes. The index is not
// compared with a number of axes here.
inline constexpr event_push<c_server_to_client_event_set_input_axis,
                            arguments<&c_server_to_client_event_set_input_axis::peer_id,
                                      &c_server_to_client_event_set_input_axis::axis_index,
                                      &c_server_to_client_event_set_input_axis::value>>
    queue_event_set_input_axis{};
// Four elements of one field are filled from two vectors. The bytes of the first vector go to
// move[0] and move[1], those of the second to move[2] and move[3], so (1, 2) and (3, 4) end up as
// 1, 2, 3, 4. The caller passes two vectors and not four numbers, and the size check holds each
// vector to exactly two elements.
inline constexpr event_push<
    c_server_to_client_event_set_input_move,
    arguments<&c_server_to_client_event_set_input_move::peer_id,
              spread<vx_vec2, element<&c_server_to_client_event_set_input_move::move, 0>{},
                     element<&c_server_to_client_event_set_input_move::move, 1>{}>{},
              spread<vx_vec2, element<&c_server_to_client_event_set_input_move::move, 2>{},
                     element<&c_server_to_client_event_set_input_move::move, 3>{}>{}>>
    queue_event_set_input_move{};
inline constexpr event_push<c_server_to_client_event_use_interactable,
                            arguments<&c_server_to_client_event_use_interactable::peer_id,
                                      &c_server_to_client_event_use_interactable::object_id,
                                      &c_server_to_client_event_use_interactable::state>>
    queue_event_use_interactable{};
// id_a and id_b stand side by side, and the push does not compare them or look either of them up.
inline constexpr event_push<c_server_to_client_event_pickup_movable_object,
                            arguments<&c_server_to_client_event_pickup_movable_object::id_a,
                                      &c_server_to_client_event_pickup_movable_object::id_b,
                                      &c_server_to_client_event_pickup_movable_object::flag,
                                      &c_server_to_client_event_pickup_movable_object::position>>
    queue_event_pickup_movable_object{};
inline constexpr event_push<c_server_to_client_event_set_throwing,
                            arguments<&c_server_to_client_event_set_throwing::peer_id,
                                      &c_server_to_client_event_set_throwing::is_throwing>>
    queue_event_set_throwing{};
// Starts with peer, vehicle, body index and voxel. The button, float input, rope hook, ammo belt,
// coal and manual door rows begin with the same four in the same order, and differ only in what
// follows.
inline constexpr event_push<
    c_server_to_client_event_repair_vehicle,
    arguments<
        &c_server_to_client_event_repair_vehicle::peer_id,
        &c_server_to_client_event_repair_vehicle::vehicle_id,
        &c_server_to_client_event_repair_vehicle::body_index, &c_server_to_client_event_repair_vehicle::voxel,
        &c_server_to_client_event_repair_vehicle::position, &c_server_to_client_event_repair_vehicle::value>>
    queue_event_repair_vehicle{};
// The voxel is followed by a vector and then two flags. The manual door row also ends in flag_a
// and flag_b but has no vector between, so its calls are one argument shorter.
inline constexpr event_push<c_server_to_client_event_use_vehicle_button,
                            arguments<&c_server_to_client_event_use_vehicle_button::peer_id,
                                      &c_server_to_client_event_use_vehicle_button::vehicle_id,
                                      &c_server_to_client_event_use_vehicle_button::body_index,
                                      &c_server_to_client_event_use_vehicle_button::voxel,
                                      &c_server_to_client_event_use_vehicle_button::vector,
                                      &c_server_to_client_event_use_vehicle_button::flag_a,
                                      &c_server_to_client_event_use_vehicle_button::flag_b>>
    queue_event_use_vehicle_button{};
// The value comes before the index. The tank and hopper rows keep that order with their level, so
// in all three the index is the last argument.
inline constexpr event_push<c_server_to_client_event_set_vehicle_button_float_input,
                            arguments<&c_server_to_client_event_set_vehicle_button_float_input::peer_id,
                                      &c_server_to_client_event_set_vehicle_button_float_input::vehicle_id,
                                      &c_server_to_client_event_set_vehicle_button_float_input::body_index,
                                      &c_server_to_client_event_set_vehicle_button_float_input::voxel,
                                      &c_server_to_client_event_set_vehicle_button_float_input::value,
                                      &c_server_to_client_event_set_vehicle_button_float_input::index>>
    queue_event_set_vehicle_button_float_input{};
// The level rows from here to the battery, and the gun row after them, have no peer argument:
// peer_id is fixed to 0xFFFF, which marks an event that comes from no peer. Their calls therefore
// begin with the vehicle id. A peer id put in front, as the button rows want it, gives one
// argument too many and does not build.
inline constexpr event_push<
    c_server_to_client_event_set_vehicle_tank_level,
    arguments<&c_server_to_client_event_set_vehicle_tank_level::vehicle_id,
              &c_server_to_client_event_set_vehicle_tank_level::body_index,
              &c_server_to_client_event_set_vehicle_tank_level::voxel,
              &c_server_to_client_event_set_vehicle_tank_level::level,
              &c_server_to_client_event_set_vehicle_tank_level::index>,
    fixed<&c_server_to_client_event_set_vehicle_tank_level::peer_id, event_no_peer_id>>
    queue_event_set_vehicle_tank_level{};
// The level is taken as an unsigned whole number and cast to the field's type in the push, whereas
// the tank row takes its level in the field's own type. A fractional amount loses its fraction at
// the call: 2.5 becomes 2 before the cast is reached.
inline constexpr event_push<
    c_server_to_client_event_set_vehicle_hopper_level,
    arguments<&c_server_to_client_event_set_vehicle_hopper_level::vehicle_id,
              &c_server_to_client_event_set_vehicle_hopper_level::body_index,
              &c_server_to_client_event_set_vehicle_hopper_level::voxel,
              converted<std::uint32_t, &c_server_to_client_event_set_vehicle_hopper_level::level>{},
              &c_server_to_client_event_set_vehicle_hopper_level::index>,
    fixed<&c_server_to_client_event_set_vehicle_hopper_level::peer_id, event_no_peer_id>>
    queue_event_set_vehicle_hopper_level{};
// Has no index argument, unlike the tank and hopper rows, so one voxel names one battery level.
inline constexpr event_push<
    c_server_to_client_event_set_vehicle_battery_level,
    arguments<&c_server_to_client_event_set_vehicle_battery_level::vehicle_id,
              &c_server_to_client_event_set_vehicle_battery_level::body_index,
              &c_server_to_client_event_set_vehicle_battery_level::voxel,
              &c_server_to_client_event_set_vehicle_battery_level::level>,
    fixed<&c_server_to_client_event_set_vehicle_battery_level::peer_id, event_no_peer_id>>
    queue_event_set_vehicle_battery_level{};
// Peer id fixed as in the level rows. The single value goes in as given, and what it means is
// decided by the reader of the event.
inline constexpr event_push<c_server_to_client_event_set_vehicle_gun,
                            arguments<&c_server_to_client_event_set_vehicle_gun::vehicle_id,
                                      &c_server_to_client_event_set_vehicle_gun::body_index,
                                      &c_server_to_client_event_set_vehicle_gun::voxel,
                                      &c_server_to_client_event_set_vehicle_gun::value>,
                            fixed<&c_server_to_client_event_set_vehicle_gun::peer_id, event_no_peer_id>>
    queue_event_set_vehicle_gun{};
// Takes the body index and a position besides the two ids, while the detach row below needs only
// the peer and the vehicle. value_a sits between the body index and the position.
inline constexpr event_push<c_server_to_client_event_attach_character_to_seat,
                            arguments<&c_server_to_client_event_attach_character_to_seat::peer_id,
                                      &c_server_to_client_event_attach_character_to_seat::vehicle_id,
                                      &c_server_to_client_event_attach_character_to_seat::body_index,
                                      &c_server_to_client_event_attach_character_to_seat::value_a,
                                      &c_server_to_client_event_attach_character_to_seat::position>>
    queue_event_attach_character_to_seat{};
inline constexpr event_push<c_server_to_client_event_detach_character_from_seat,
                            arguments<&c_server_to_client_event_detach_character_from_seat::peer_id,
                                      &c_server_to_client_event_detach_character_from_seat::vehicle_id>>
    queue_event_detach_character_from_seat{};
// Differs from the seat row above in its third argument, the position.
inline constexpr event_push<c_server_to_client_event_detach_character_from_ladder,
                            arguments<&c_server_to_client_event_detach_character_from_ladder::peer_id,
                                      &c_server_to_client_event_detach_character_from_ladder::vehicle_id,
                                      &c_server_to_client_event_detach_character_from_ladder::position>>
    queue_event_detach_character_from_ladder{};
// Three ids in a row: the peer, the character that is moved and the character it is attached to.
// Swapping the last two reverses the roles.
inline constexpr event_push<c_server_to_client_event_attach_character_to_character,
                            arguments<&c_server_to_client_event_attach_character_to_character::peer_id,
                                      &c_server_to_client_event_attach_character_to_character::character_id,
                                      &c_server_to_client_event_attach_character_to_character::target_id>>
    queue_event_attach_character_to_character{};
// The same three field names in the same order as the attach row, so only the name of the
// operation separates the two at a call.
inline constexpr event_push<c_server_to_client_event_character_follow_character,
                            arguments<&c_server_to_client_event_character_follow_character::peer_id,
                                      &c_server_to_client_event_character_follow_character::character_id,
                                      &c_server_to_client_event_character_follow_character::target_id>>
    queue_event_character_follow_character{};
// The transform and the position are separate arguments, with the name between them, and neither
// is derived from the other here. The five flags are spread over the list, so count positions when
// changing a call: flag_a is the fifth argument, flag_b the seventh, flag_c the eighth, and flag_d
// and flag_e are the last two.
inline constexpr event_push<
    c_server_to_client_event_add_vehicle,
    arguments<&c_server_to_client_event_add_vehicle::vehicle_id,
              &c_server_to_client_event_add_vehicle::transform, &c_server_to_client_event_add_vehicle::name,
              &c_server_to_client_event_add_vehicle::position, &c_server_to_client_event_add_vehicle::flag_a,
              &c_server_to_client_event_add_vehicle::value, &c_server_to_client_event_add_vehicle::flag_b,
              &c_server_to_client_event_add_vehicle::flag_c, &c_server_to_client_event_add_vehicle::text,
              &c_server_to_client_event_add_vehicle::flag_d, &c_server_to_client_event_add_vehicle::flag_e>>
    queue_event_add_vehicle{};
// The id is the whole body of this kind. Its field defaults to 0, so an event made without this
// row and left unfilled would name vehicle 0.
inline constexpr event_push<c_server_to_client_event_remove_vehicle,
                            arguments<&c_server_to_client_event_remove_vehicle::vehicle_id>>
    queue_event_remove_vehicle{};
inline constexpr event_push<c_server_to_client_event_use_wardrobe,
                            arguments<&c_server_to_client_event_use_wardrobe::peer_id>>
    queue_event_use_wardrobe{};
// Currency first, research points second. The push stores both as they are given and adds nothing
// to an earlier amount, so a caller that changes one of them passes the other too.
inline constexpr event_push<c_server_to_client_event_set_currency,
                            arguments<&c_server_to_client_event_set_currency::currency,
                                      &c_server_to_client_event_set_currency::research_points>>
    queue_event_set_currency{};
// The key comes first and is followed by the four values in the order of their letters. All four
// are written each time, so there is no way to send just one of them.
inline constexpr event_push<c_server_to_client_event_update_workbench_inventory,
                            arguments<&c_server_to_client_event_update_workbench_inventory::inventory_key,
                                      &c_server_to_client_event_update_workbench_inventory::value_a,
                                      &c_server_to_client_event_update_workbench_inventory::value_b,
                                      &c_server_to_client_event_update_workbench_inventory::value_c,
                                      &c_server_to_client_event_update_workbench_inventory::value_d>>
    queue_event_update_workbench_inventory{};
// The state argument is built by the caller beforehand, since the push only places it next to the
// vehicle id and does not look inside.
inline constexpr event_push<c_server_to_client_event_set_initial_vehicle_state,
                            arguments<&c_server_to_client_event_set_initial_vehicle_state::vehicle_id,
                                      &c_server_to_client_event_set_initial_vehicle_state::state>>
    queue_event_set_initial_vehicle_state{};
inline constexpr event_push<c_server_to_client_event_sync_vehicle_physics,
                            arguments<&c_server_to_client_event_sync_vehicle_physics::vehicle_id,
                                      &c_server_to_client_event_sync_vehicle_physics::physics_state>>
    queue_event_sync_vehicle_physics{};
// Takes the object's data as the caller prepared it. The update row below has the same shape with
// update data instead, so passing the wrong one of the two is not noticed here.
inline constexpr event_push<c_server_to_client_event_add_object,
                            arguments<&c_server_to_client_event_add_object::object_id,
                                      &c_server_to_client_event_add_object::object_data>>
    queue_event_add_object{};
inline constexpr event_push<c_server_to_client_event_update_object,
                            arguments<&c_server_to_client_event_update_object::object_id,
                                      &c_server_to_client_event_update_object::update_data>>
    queue_event_update_object{};
inline constexpr event_push<c_server_to_client_event_remove_object,
                            arguments<&c_server_to_client_event_remove_object::object_id>>
    queue_event_remove_object{};
inline constexpr event_push<c_server_to_client_event_teleport_player,
                            arguments<&c_server_to_client_event_teleport_player::peer_id,
                                      &c_server_to_client_event_teleport_player::position,
                                      &c_server_to_client_event_teleport_player::flag>>
    queue_event_teleport_player{};
// Tile coordinates go x first, then z. The reveal_tile and add_tile rows use the same order, so a
// pair can be passed on between the three unchanged.
inline constexpr event_push<c_server_to_client_event_purchase_island,
                            arguments<&c_server_to_client_event_purchase_island::tile_x,
                                      &c_server_to_client_event_purchase_island::tile_z>>
    queue_event_purchase_island{};
inline constexpr event_push<
    c_server_to_client_event_reveal_tile,
    arguments<&c_server_to_client_event_reveal_tile::tile_x, &c_server_to_client_event_reveal_tile::tile_z>>
    queue_event_reveal_tile{};
inline constexpr event_push<c_server_to_client_event_set_time_of_day,
                            arguments<&c_server_to_client_event_set_time_of_day::value_a,
                                      &c_server_to_client_event_set_time_of_day::value_b>>
    queue_event_set_time_of_day{};
// Title first, then the text, then the kind. The first two are easily exchanged, as only their
// position tells them apart.
inline constexpr event_push<c_server_to_client_event_add_hud_notification,
                            arguments<&c_server_to_client_event_add_hud_notification::title,
                                      &c_server_to_client_event_add_hud_notification::text,
                                      &c_server_to_client_event_add_hud_notification::kind>>
    queue_event_add_hud_notification{};
// The four values are taken in the order of their letters and are all set on each push, so a
// change to one of them sends the other three again.
inline constexpr event_push<c_server_to_client_event_set_weather_parameters,
                            arguments<&c_server_to_client_event_set_weather_parameters::value_a,
                                      &c_server_to_client_event_set_weather_parameters::value_b,
                                      &c_server_to_client_event_set_weather_parameters::value_c,
                                      &c_server_to_client_event_set_weather_parameters::value_d>>
    queue_event_set_weather_parameters{};
inline constexpr event_push<
    c_server_to_client_event_fast_travel,
    arguments<&c_server_to_client_event_fast_travel::position, &c_server_to_client_event_fast_travel::flag>>
    queue_event_fast_travel{};
inline constexpr event_push<c_server_to_client_event_play_emote_index,
                            arguments<&c_server_to_client_event_play_emote_index::peer_id,
                                      &c_server_to_client_event_play_emote_index::emote_index>>
    queue_event_play_emote_index{};
// An empty argument list leaves a push that takes nothing but the list. The folds over the empty
// packs do nothing, and the checks on them count as true, so the call only makes the event and
// appends it. The two clear rows and the despawn_tornado row work in the same way.
inline constexpr event_push<c_server_to_client_event_notify_ready_to_spawn, arguments<>>
    queue_event_notify_ready_to_spawn{};
inline constexpr event_push<c_server_to_client_event_set_sleep,
                            arguments<&c_server_to_client_event_set_sleep::all_asleep>>
    queue_event_set_sleep{};
inline constexpr event_push<c_server_to_client_event_remove_map_label,
                            arguments<&c_server_to_client_event_remove_map_label::map_label_id>>
    queue_event_remove_map_label{};
// All five arguments are required whatever the action is, since the push does not look at it. The
// action stands first, and the id of the dynamic tree comes after the group and index that name
// its place.
inline constexpr event_push<
    c_server_to_client_event_update_tree,
    arguments<
        &c_server_to_client_event_update_tree::action, &c_server_to_client_event_update_tree::tile_group,
        &c_server_to_client_event_update_tree::tree_index, &c_server_to_client_event_update_tree::dynamic_id,
        &c_server_to_client_event_update_tree::tree_state>>
    queue_event_update_tree{};
inline constexpr event_push<
    c_server_to_client_event_add_tile,
    arguments<&c_server_to_client_event_add_tile::tile_x, &c_server_to_client_event_add_tile::tile_z,
              &c_server_to_client_event_add_tile::flag>>
    queue_event_add_tile{};
inline constexpr event_push<c_server_to_client_event_clear_radiation, arguments<>>
    queue_event_clear_radiation{};
inline constexpr event_push<c_server_to_client_event_clear_fow, arguments<>> queue_event_clear_fow{};
// This row and the two after it each set one stepping field and carry no value for the weather,
// the time or the wind. Those values have pushes of their own.
inline constexpr event_push<c_server_to_client_event_set_weather_stepping,
                            arguments<&c_server_to_client_event_set_weather_stepping::stepping>>
    queue_event_set_weather_stepping{};
inline constexpr event_push<c_server_to_client_event_set_time_of_day_stepping,
                            arguments<&c_server_to_client_event_set_time_of_day_stepping::stepping>>
    queue_event_set_time_of_day_stepping{};
inline constexpr event_push<c_server_to_client_event_set_wind_direction_stepping,
                            arguments<&c_server_to_client_event_set_wind_direction_stepping::stepping>>
    queue_event_set_wind_direction_stepping{};
// Sets the direction itself, while the row above, whose name differs by one word, sets only
// whether it steps. Neither push sends the other's field, so changing both takes two events.
inline constexpr event_push<c_server_to_client_event_set_wind_direction,
                            arguments<&c_server_to_client_event_set_wind_direction::direction>>
    queue_event_set_wind_direction{};
// Sunrise, sunset and length are stored as given, even if the sunrise is later than the sunset, so
// their order has to be settled before the call.
inline constexpr event_push<c_server_to_client_event_set_daylight_hours,
                            arguments<&c_server_to_client_event_set_daylight_hours::sunrise,
                                      &c_server_to_client_event_set_daylight_hours::sunset,
                                      &c_server_to_client_event_set_daylight_hours::day_night_length>>
    queue_event_set_daylight_hours{};
// The two ends are interleaved, vehicle and voxel of end a, then vehicle and voxel of end b.
// Passing both vehicles first would put a vehicle id where a voxel is expected.
inline constexpr event_push<c_server_to_client_event_create_connection,
                            arguments<&c_server_to_client_event_create_connection::vehicle_id_a,
                                      &c_server_to_client_event_create_connection::voxel_a,
                                      &c_server_to_client_event_create_connection::vehicle_id_b,
                                      &c_server_to_client_event_create_connection::voxel_b>>
    queue_event_create_connection{};
// The fourth argument is one vector whose 12 bytes fill two fields: value_pair takes as many of
// the leading bytes as it is large, and value takes the rest. Changing the size of either field
// breaks the size check and stops the build. The state comes after the vector, although the vector
// fills two fields.
inline constexpr event_push<
    c_server_to_client_event_set_train_connector_state,
    arguments<&c_server_to_client_event_set_train_connector_state::vehicle_id,
              &c_server_to_client_event_set_train_connector_state::voxel,
              &c_server_to_client_event_set_train_connector_state::position,
              spread<vx_vec3, &c_server_to_client_event_set_train_connector_state::value_pair,
                     &c_server_to_client_event_set_train_connector_state::value>{},
              &c_server_to_client_event_set_train_connector_state::state>>
    queue_event_set_train_connector_state{};
inline constexpr event_push<c_server_to_client_event_kill_character,
                            arguments<&c_server_to_client_event_kill_character::character_id>>
    queue_event_kill_character{};
// The amount goes before the flag. The push does not read the character's present condition, so
// the amount is passed on without being limited by it.
inline constexpr event_push<c_server_to_client_event_recover_character,
                            arguments<&c_server_to_client_event_recover_character::character_id,
                                      &c_server_to_client_event_recover_character::amount,
                                      &c_server_to_client_event_recover_character::flag>>
    queue_event_recover_character{};
// value_a opens the list and value_b closes it, with the vehicle, the body, two vectors, the
// amount and the flag between. The two vectors are neighbours, and exchanging them is not noticed
// here.
inline constexpr event_push<c_server_to_client_event_add_vehicle_physics_contact,
                            arguments<&c_server_to_client_event_add_vehicle_physics_contact::value_a,
                                      &c_server_to_client_event_add_vehicle_physics_contact::vehicle_id,
                                      &c_server_to_client_event_add_vehicle_physics_contact::body_index,
                                      &c_server_to_client_event_add_vehicle_physics_contact::vector_a,
                                      &c_server_to_client_event_add_vehicle_physics_contact::vector_b,
                                      &c_server_to_client_event_add_vehicle_physics_contact::amount,
                                      &c_server_to_client_event_add_vehicle_physics_contact::flag,
                                      &c_server_to_client_event_add_vehicle_physics_contact::value_b>>
    queue_event_add_vehicle_physics_contact{};
// value_a precedes the position and value_b follows the vector. The despawn row takes a single
// fish_id, and no field of that name is set here.
inline constexpr event_push<
    c_server_to_client_event_spawn_fish,
    arguments<&c_server_to_client_event_spawn_fish::value_a, &c_server_to_client_event_spawn_fish::position,
              &c_server_to_client_event_spawn_fish::vector, &c_server_to_client_event_spawn_fish::value_b>>
    queue_event_spawn_fish{};
inline constexpr event_push<c_server_to_client_event_despawn_fish,
                            arguments<&c_server_to_client_event_despawn_fish::fish_id>>
    queue_event_despawn_fish{};
// One row serves both directions: is_dragging tells whether the drag begins or ends, and both ids
// are passed in either case.
inline constexpr event_push<c_server_to_client_event_set_animal_dragging,
                            arguments<&c_server_to_client_event_set_animal_dragging::object_id,
                                      &c_server_to_client_event_set_animal_dragging::target_id,
                                      &c_server_to_client_event_set_animal_dragging::is_dragging>>
    queue_event_set_animal_dragging{};
// The origin is followed by six values in the order of their letters, with nothing but their
// position to identify them.
inline constexpr event_push<c_server_to_client_event_spawn_rogue_wave,
                            arguments<&c_server_to_client_event_spawn_rogue_wave::origin,
                                      &c_server_to_client_event_spawn_rogue_wave::value_a,
                                      &c_server_to_client_event_spawn_rogue_wave::value_b,
                                      &c_server_to_client_event_spawn_rogue_wave::value_c,
                                      &c_server_to_client_event_spawn_rogue_wave::value_d,
                                      &c_server_to_client_event_spawn_rogue_wave::value_e,
                                      &c_server_to_client_event_spawn_rogue_wave::value_f>>
    queue_event_spawn_rogue_wave{};
inline constexpr event_push<c_server_to_client_event_spawn_tornado,
                            arguments<&c_server_to_client_event_spawn_tornado::position>>
    queue_event_spawn_tornado{};
inline constexpr event_push<c_server_to_client_event_despawn_tornado, arguments<>>
    queue_event_despawn_tornado{};
// Position before velocity, then the size and the flag. The projectile and flare rows also put the
// position ahead of the velocity.
inline constexpr event_push<
    c_server_to_client_event_spawn_meteor,
    arguments<&c_server_to_client_event_spawn_meteor::position,
              &c_server_to_client_event_spawn_meteor::velocity, &c_server_to_client_event_spawn_meteor::size,
              &c_server_to_client_event_spawn_meteor::flag>>
    queue_event_spawn_meteor{};
inline constexpr event_push<c_server_to_client_event_spawn_volcanic_eruption,
                            arguments<&c_server_to_client_event_spawn_volcanic_eruption::volcano_key>>
    queue_event_spawn_volcanic_eruption{};
// Takes 33 separate switches, not one settings object. They are given in argument order, which
// departs from the order of the stored settings for the 20th to the 24th; the mapping array above
// makes the change, so a caller must not reorder them itself.
inline constexpr event_push<
    c_server_to_client_event_sync_creative_menu_settings,
    creative_menu_switches<&c_server_to_client_event_sync_creative_menu_settings::settings>>
    queue_event_sync_creative_menu_settings{};
inline constexpr event_push<
    c_server_to_client_event_spawn_emp,
    arguments<&c_server_to_client_event_spawn_emp::position, &c_server_to_client_event_spawn_emp::value_a,
              &c_server_to_client_event_spawn_emp::value_b, &c_server_to_client_event_spawn_emp::value_c>>
    queue_event_spawn_emp{};
inline constexpr event_push<c_server_to_client_event_spawn_explosion,
                            arguments<&c_server_to_client_event_spawn_explosion::position,
                                      &c_server_to_client_event_spawn_explosion::value_a,
                                      &c_server_to_client_event_spawn_explosion::value_b>>
    queue_event_spawn_explosion{};
// One array of two 32-bit values is the only argument besides the list. Its eight bytes fill
// peer_id first and then value, so the peer's part has to be the first element. The row builds
// only while the two fields together take exactly eight bytes.
inline constexpr event_push<
    c_server_to_client_event_set_master_data,
    arguments<spread<std::array<std::uint32_t, 2>, &c_server_to_client_event_set_master_data::peer_id,
                     &c_server_to_client_event_set_master_data::value>{}>>
    queue_event_set_master_data{};
inline constexpr event_push<c_server_to_client_event_set_parachute_open,
                            arguments<&c_server_to_client_event_set_parachute_open::peer_id,
                                      &c_server_to_client_event_set_parachute_open::is_open>>
    queue_event_set_parachute_open{};
// The amount is the fourth argument, between value_c and value_d, and the position is the last.
inline constexpr event_push<c_server_to_client_event_purchase_fuel_from_vehicle,
                            arguments<&c_server_to_client_event_purchase_fuel_from_vehicle::value_a,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::value_b,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::value_c,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::amount,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::value_d,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::value_e,
                                      &c_server_to_client_event_purchase_fuel_from_vehicle::position>>
    queue_event_purchase_fuel_from_vehicle{};
// Begins with value_f and then goes on with value_a, so the letters give no hint of the order here
// either. The two positions are neighbours, while the two texts are parted by value_e.
inline constexpr event_push<
    c_server_to_client_event_add_map_object,
    arguments<
        &c_server_to_client_event_add_map_object::value_f, &c_server_to_client_event_add_map_object::value_a,
        &c_server_to_client_event_add_map_object::value_b,
        &c_server_to_client_event_add_map_object::position_a,
        &c_server_to_client_event_add_map_object::position_b,
        &c_server_to_client_event_add_map_object::value_c, &c_server_to_client_event_add_map_object::value_d,
        &c_server_to_client_event_add_map_object::text_a, &c_server_to_client_event_add_map_object::value_e,
        &c_server_to_client_event_add_map_object::text_b, &c_server_to_client_event_add_map_object::value_g>>
    queue_event_add_map_object{};
// Removes by map_object_id. Map lines and map labels have ids and remove pushes of their own, so
// the id has to go to the push of the right sort.
inline constexpr event_push<c_server_to_client_event_remove_map_object,
                            arguments<&c_server_to_client_event_remove_map_object::map_object_id>>
    queue_event_remove_map_object{};
inline constexpr event_push<c_server_to_client_event_remove_map_line,
                            arguments<&c_server_to_client_event_remove_map_line::map_line_id>>
    queue_event_remove_map_line{};
// The name stands between value_b and value_c, so the last value follows the text.
inline constexpr event_push<c_server_to_client_event_add_local_research,
                            arguments<&c_server_to_client_event_add_local_research::value_a,
                                      &c_server_to_client_event_add_local_research::value_b,
                                      &c_server_to_client_event_add_local_research::name,
                                      &c_server_to_client_event_add_local_research::value_c>>
    queue_event_add_local_research{};
// slot_index says which slot, and slot is the content for it, taken by reference and copied. The
// caller's own slot is not changed by the push, so sending the event and updating the local
// inventory are two separate steps.
inline constexpr event_push<c_server_to_client_event_set_inventory_item,
                            arguments<&c_server_to_client_event_set_inventory_item::character_id,
                                      &c_server_to_client_event_set_inventory_item::slot_index,
                                      &c_server_to_client_event_set_inventory_item::slot,
                                      &c_server_to_client_event_set_inventory_item::flag>>
    queue_event_set_inventory_item{};
// Takes the index alone and no slot content, in contrast to the rows on either side of it.
inline constexpr event_push<c_server_to_client_event_set_active_inventory_slot,
                            arguments<&c_server_to_client_event_set_active_inventory_slot::character_id,
                                      &c_server_to_client_event_set_active_inventory_slot::slot_index>>
    queue_event_set_active_inventory_slot{};
// Begins like the set_inventory_item row, with character, index and slot, but ends in a position
// where that one has a flag.
inline constexpr event_push<c_server_to_client_event_on_use_inventory_equipment,
                            arguments<&c_server_to_client_event_on_use_inventory_equipment::character_id,
                                      &c_server_to_client_event_on_use_inventory_equipment::slot_index,
                                      &c_server_to_client_event_on_use_inventory_equipment::slot,
                                      &c_server_to_client_event_on_use_inventory_equipment::position>>
    queue_event_on_use_inventory_equipment{};
// Names its sound by sound_name, whereas play_sfx and play_creature_sfx take a sound_index.
inline constexpr event_push<c_server_to_client_event_play_equipment_sfx,
                            arguments<&c_server_to_client_event_play_equipment_sfx::character_id,
                                      &c_server_to_client_event_play_equipment_sfx::value,
                                      &c_server_to_client_event_play_equipment_sfx::sound_name,
                                      &c_server_to_client_event_play_equipment_sfx::flag,
                                      &c_server_to_client_event_play_equipment_sfx::value_a,
                                      &c_server_to_client_event_play_equipment_sfx::value_b>>
    queue_event_play_equipment_sfx{};
// The rope hook, ammo belt and coal rows take the same seven arguments in the same order: the four
// that name the spot on the vehicle, then value, slot and flag. Only the kind of the event
// differs, so an edit to one argument list is worth comparing with the other two.
inline constexpr event_push<
    c_server_to_client_event_use_rope_hook,
    arguments<&c_server_to_client_event_use_rope_hook::peer_id,
              &c_server_to_client_event_use_rope_hook::vehicle_id,
              &c_server_to_client_event_use_rope_hook::body_index,
              &c_server_to_client_event_use_rope_hook::voxel, &c_server_to_client_event_use_rope_hook::value,
              &c_server_to_client_event_use_rope_hook::slot, &c_server_to_client_event_use_rope_hook::flag>>
    queue_event_use_rope_hook{};
inline constexpr event_push<
    c_server_to_client_event_reload_ammo_belt,
    arguments<
        &c_server_to_client_event_reload_ammo_belt::peer_id,
        &c_server_to_client_event_reload_ammo_belt::vehicle_id,
        &c_server_to_client_event_reload_ammo_belt::body_index,
        &c_server_to_client_event_reload_ammo_belt::voxel, &c_server_to_client_event_reload_ammo_belt::value,
        &c_server_to_client_event_reload_ammo_belt::slot, &c_server_to_client_event_reload_ammo_belt::flag>>
    queue_event_reload_ammo_belt{};
inline constexpr event_push<
    c_server_to_client_event_load_coal,
    arguments<&c_server_to_client_event_load_coal::peer_id, &c_server_to_client_event_load_coal::vehicle_id,
              &c_server_to_client_event_load_coal::body_index, &c_server_to_client_event_load_coal::voxel,
              &c_server_to_client_event_load_coal::value, &c_server_to_client_event_load_coal::slot,
              &c_server_to_client_event_load_coal::flag>>
    queue_event_load_coal{};
// Both flags follow the voxel directly; this row has no value or slot as the three above do.
inline constexpr event_push<c_server_to_client_event_set_manual_door,
                            arguments<&c_server_to_client_event_set_manual_door::peer_id,
                                      &c_server_to_client_event_set_manual_door::vehicle_id,
                                      &c_server_to_client_event_set_manual_door::body_index,
                                      &c_server_to_client_event_set_manual_door::voxel,
                                      &c_server_to_client_event_set_manual_door::flag_a,
                                      &c_server_to_client_event_set_manual_door::flag_b>>
    queue_event_set_manual_door{};
inline constexpr event_push<c_server_to_client_event_launch_flare,
                            arguments<&c_server_to_client_event_launch_flare::position,
                                      &c_server_to_client_event_launch_flare::velocity,
                                      &c_server_to_client_event_launch_flare::value>>
    queue_event_launch_flare{};
inline constexpr event_push<c_server_to_client_event_set_map_vehicle_popup,
                            arguments<&c_server_to_client_event_set_map_vehicle_popup::value>>
    queue_event_set_map_vehicle_popup{};
// An event of a tick's list, not to be confused with network message kind 12, which has the
// similar name and carries the compressed vehicle with its full state. This one takes an id, a
// value and a flag.
inline constexpr event_push<c_server_to_client_event_set_vehicle_data,
                            arguments<&c_server_to_client_event_set_vehicle_data::vehicle_id,
                                      &c_server_to_client_event_set_vehicle_data::value,
                                      &c_server_to_client_event_set_vehicle_data::flag>>
    queue_event_set_vehicle_data{};
inline constexpr event_push<c_server_to_client_event_extinguish_vehicle_body_fire,
                            arguments<&c_server_to_client_event_extinguish_vehicle_body_fire::vehicle_id,
                                      &c_server_to_client_event_extinguish_vehicle_body_fire::body_id>>
    queue_event_extinguish_vehicle_body_fire{};
// Position, velocity and vector come one after another, with two values before them and one after.
// The three are told apart by place alone.
inline constexpr event_push<c_server_to_client_event_spawn_projectile,
                            arguments<&c_server_to_client_event_spawn_projectile::value_a,
                                      &c_server_to_client_event_spawn_projectile::value_b,
                                      &c_server_to_client_event_spawn_projectile::position,
                                      &c_server_to_client_event_spawn_projectile::velocity,
                                      &c_server_to_client_event_spawn_projectile::vector,
                                      &c_server_to_client_event_spawn_projectile::value_c>>
    queue_event_spawn_projectile{};
// Two fields have no argument: vector_b is set to a default-constructed triple and value_c to
// 0xFFFF, the number used for no peer. A caller that needs to choose either one needs it moved
// from the fixed entries to the argument list, which changes the parameters at every call.
inline constexpr event_push<
    c_server_to_client_event_spawn_impact,
    arguments<&c_server_to_client_event_spawn_impact::value_a,
              &c_server_to_client_event_spawn_impact::value_b,
              &c_server_to_client_event_spawn_impact::position,
              &c_server_to_client_event_spawn_impact::vector_a, &c_server_to_client_event_spawn_impact::size>,
    fixed<&c_server_to_client_event_spawn_impact::vector_b, vx_x32_3{}>,
    fixed<&c_server_to_client_event_spawn_impact::value_c, event_no_peer_id>>
    queue_event_spawn_impact{};
inline constexpr event_push<c_server_to_client_event_reload_handheld_equipment,
                            arguments<&c_server_to_client_event_reload_handheld_equipment::value_a,
                                      &c_server_to_client_event_reload_handheld_equipment::value_b>>
    queue_event_reload_handheld_equipment{};
// The sound index comes first and the position second, followed by five values in the order of
// their letters.
inline constexpr event_push<
    c_server_to_client_event_play_sfx,
    arguments<&c_server_to_client_event_play_sfx::sound_index, &c_server_to_client_event_play_sfx::position,
              &c_server_to_client_event_play_sfx::value_a, &c_server_to_client_event_play_sfx::value_b,
              &c_server_to_client_event_play_sfx::value_c, &c_server_to_client_event_play_sfx::value_d,
              &c_server_to_client_event_play_sfx::value_e>>
    queue_event_play_sfx{};
inline constexpr event_push<c_server_to_client_event_set_wildlife_enabled,
                            arguments<&c_server_to_client_event_set_wildlife_enabled::enabled>>
    queue_event_set_wildlife_enabled{};
// The position is the fourth argument and splits the values: value_a and value_b stand before it,
// value_c to value_f after it.
inline constexpr event_push<c_server_to_client_event_sync_creature_state,
                            arguments<&c_server_to_client_event_sync_creature_state::object_id,
                                      &c_server_to_client_event_sync_creature_state::value_a,
                                      &c_server_to_client_event_sync_creature_state::value_b,
                                      &c_server_to_client_event_sync_creature_state::position,
                                      &c_server_to_client_event_sync_creature_state::value_c,
                                      &c_server_to_client_event_sync_creature_state::value_d,
                                      &c_server_to_client_event_sync_creature_state::value_e,
                                      &c_server_to_client_event_sync_creature_state::value_f>>
    queue_event_sync_creature_state{};
// The sound index comes last here, after the object id and value, and not first as in play_sfx.
inline constexpr event_push<c_server_to_client_event_play_creature_sfx,
                            arguments<&c_server_to_client_event_play_creature_sfx::object_id,
                                      &c_server_to_client_event_play_creature_sfx::value,
                                      &c_server_to_client_event_play_creature_sfx::sound_index>>
    queue_event_play_creature_sfx{};
inline constexpr event_push<c_server_to_client_event_sync_mineral_deposit,
                            arguments<&c_server_to_client_event_sync_mineral_deposit::deposit_index,
                                      &c_server_to_client_event_sync_mineral_deposit::value>>
    queue_event_sync_mineral_deposit{};
inline constexpr event_push<c_server_to_client_event_sync_tree_velocity,
                            arguments<&c_server_to_client_event_sync_tree_velocity::tree_id,
                                      &c_server_to_client_event_sync_tree_velocity::angular_velocity>>
    queue_event_sync_tree_velocity{};
inline constexpr event_push<c_server_to_client_event_update_drill_rod_constraints,
                            arguments<&c_server_to_client_event_update_drill_rod_constraints::object_id,
                                      &c_server_to_client_event_update_drill_rod_constraints::transform>>
    queue_event_update_drill_rod_constraints{};
// Four ids in the order of their letters come before the voxel and the state. The push does not
// test whether they differ or exist. The row above, with the similar name, takes one object id and
// a transform instead.
inline constexpr event_push<c_server_to_client_event_component_drill_rod_constraint,
                            arguments<&c_server_to_client_event_component_drill_rod_constraint::id_a,
                                      &c_server_to_client_event_component_drill_rod_constraint::id_b,
                                      &c_server_to_client_event_component_drill_rod_constraint::id_c,
                                      &c_server_to_client_event_component_drill_rod_constraint::id_d,
                                      &c_server_to_client_event_component_drill_rod_constraint::voxel,
                                      &c_server_to_client_event_component_drill_rod_constraint::state>>
    queue_event_component_drill_rod_constraint{};
