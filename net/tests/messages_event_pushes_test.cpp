// The push operations: each builds its event from its arguments and appends it to the list.

#include "net/messages/server_to_client_event_pushes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{

// Aligned heap blocks (the engine's container storage) can be made to fail on this thread.
thread_local int t_aligned_allocations_before_failure = -1;

} // namespace

// Replaces the program's global aligned allocation, so it also serves aligned requests from
// outside the tests. The per-thread counter selects the behaviour: negative lets allocations
// through, 0 makes this call throw, and a positive number lets that many succeed first. With 1,
// the first call lowers it to 0 and gets its block, and the second call throws.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (t_aligned_allocations_before_failure == 0)
    {
        // Disarming before the throw makes the failure happen once. Aligned allocations made while
        // the exception unwinds, or later by the test framework, go through again.
        t_aligned_allocations_before_failure = -1;
        throw std::bad_alloc();
    }
    if (t_aligned_allocations_before_failure > 0)
    {
        --t_aligned_allocations_before_failure;
    }
    const auto align = static_cast<std::size_t>(alignment);
    // std::aligned_alloc expects a size that is a multiple of the alignment, so the size is
    // rounded up: 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64. A request for zero
    // bytes takes one full alignment unit, so it still yields a real block.
    void* block = std::aligned_alloc(align, size == 0 ? align : (size + align - 1) / align * align);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    return block;
}
// Array requests go through the single-object form, so they count against the same failure
// counter.
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
// Calls the throwing form and turns its exception into a null result. An injected failure
// therefore reaches nothrow callers as nullptr, and a nothrow call uses up one count just as a
// throwing one does.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}
// The blocks come from std::aligned_alloc, so they must go back through std::free. Each aligned
// delete form is replaced together with the new forms, because a library delete might release
// memory in a way that does not match.
void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}
// The sized forms ignore the size, since std::free needs just the pointer. The size passed here is
// the requested one, which can be smaller than the rounded size that was allocated.
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

namespace
{

using bytes = std::vector<std::uint8_t>;

// Runs the event's own serialise with a writing stream and returns the bytes it produced. The type
// id is not among them, as the literal bytes in the chat test show, so a caller that cares about
// the kind must compare type_id separately.
bytes body_of(c_server_to_client_event& event)
{
    // Declared before the stream that writes into it, so it is destroyed after the stream.
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    event.serialise(stream);
    return out;
}

// Checks that the list holds one event and that its dynamic type is Kind, then returns it as that
// type. The reference points into an event the list owns, so it must not be used after the list is
// gone. Kind cannot be deduced and has to be named by the caller.
template <typename Kind>
Kind& only_event(c_server_to_client_event_list& list)
{
    EXPECT_EQ(list.size(), 1u);
    auto* event = dynamic_cast<Kind*>(list.at(0).get());
    EXPECT_NE(event, nullptr);
    return *event;
}

// Creates the array at its final length and then writes each element by index. The cast is needed
// because an initializer_list counts in std::size_t while the array takes a 32-bit length.
vx_array<std::uint8_t> byte_array(std::initializer_list<std::uint8_t> values)
{
    vx_array<std::uint8_t> array(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (const std::uint8_t value : values)
    {
        array.at(i++) = value;
    }
    return array;
}

// Puts the offsets in elements 12 to 14 and leaves the others as the default constructor sets
// them. The pushed and the expected matrix both come from here, so a comparison does not depend on
// what those defaults are.
vx_mat4d translation(double x, double y, double z)
{
    vx_mat4d matrix;
    matrix.m[12] = x;
    matrix.m[13] = y;
    matrix.m[14] = z;
    return matrix;
}

// Converts each float component separately with vx_x32::of, giving the form in which some events
// hold a float vector. Expected values built this way are compared as stored patterns rather than
// as rounded numbers.
vx_x32_3 bits_of(const vx_vec3& vector)
{
    return {vx_x32::of(vector.x), vx_x32::of(vector.y), vx_x32::of(vector.z)};
}

// A push and the event it must make, written field by field.
struct push_case
{
    const char* name;
    std::function<void(c_server_to_client_event_list&)> push;
    std::function<vx_owned_ptr<c_server_to_client_event>()> expected;
};

// Turns a function that fills in fields into a factory for the expected event. Each call makes a
// new Kind, so fields that the fill function leaves alone keep the event's defaults. That is why
// the cases below do not list arguments that were passed as false. Fill is deduced, while Kind is
// named at the call.
template <typename Kind, typename Fill>
std::function<vx_owned_ptr<c_server_to_client_event>()> event_with(Fill fill)
{
    // The fill function is captured by copy because the returned factory outlives this call.
    return [fill]
    {
        auto event = vx_make_owned<Kind>();
        fill(*event);
        // Ownership moves from the pointer to Kind into a pointer to the base event, which gives
        // every case the same factory type whatever event it makes.
        return vx_owned_ptr<c_server_to_client_event>(std::move(event));
    };
}

// Builds the table on the first call and returns the same one afterwards. The cases mostly use
// different values for neighbouring arguments of one type, so an argument stored in its
// neighbour's field changes the serialised body. Keep to that when adding a case.
const std::vector<push_case>& representative_cases()
{
    static const std::vector<push_case> cases = {
        {"set_popup",
         [](auto& list)
         { queue_event_set_popup(list, 7, "title", true, false, "body", 1.0f, 2.0f, 3.0f, 4.0f, 8, 9); },
         event_with<c_server_to_client_event_set_popup>(
             [](auto& e)
             {
                 // The first argument after the list lands in value_e, so the letters in the field
                 // names do not follow the argument order. The false passed after true has no line
                 // here, so the body must match the event's default for it.
                 e.value_e = 7;
                 e.text_a = "title";
                 e.flag_a = true;
                 e.text_b = "body";
                 e.value_a = 1.0f;
                 e.value_b = 2.0f;
                 e.value_c = 3.0f;
                 e.value_d = 4.0f;
                 e.value_f = 8;
                 e.value_g = 9;
             })},
        {"voice_message leaves the sender name empty",
         [](auto& list) {
             queue_event_voice_message(list, byte_array({1, 2, 3}), 11, 12, 13.0f, vx_vec3{1, 2, 3}, 0.5f,
                                       true);
         },
         event_with<c_server_to_client_event_voice_message>(
             [](auto& e)
             {
                 // The expected event builds its own array from the same bytes instead of sharing
                 // the pushed one, so the comparison is by content.
                 e.audio = byte_array({1, 2, 3});
                 e.voice_value = 11;
                 e.speaker_peer_id = 12;
                 e.range = 13.0f;
                 e.offset = {1, 2, 3};
                 e.radio_level = 0.5f;
                 e.is_radio = true;
             })},
        {"player_connected",
         [](auto& list) { queue_event_player_connected(list, 5, "Ann", false, true, true); },
         event_with<c_server_to_client_event_player_connected>(
             [](auto& e)
             {
                 // Three flags are pushed, false, true, true, and the two true ones are expected
                 // in is_admin and is_auth. The false one is left to the event's default.
                 e.peer_id = 5;
                 e.name = "Ann";
                 e.is_admin = true;
                 e.is_auth = true;
             })},
        {"set_input copies the whole record",
         [](auto& list)
         {
             // One value is set in each part of the record, and a single axis at index 7, so a
             // copy that skipped a part or stopped before the last set axis would give a different
             // body.
             c_character_input_state input;
             input.buttons = {1, 2};
             input.axes[7] = 0.25f;
             input.look = {3, 4};
             input.mode = true;
             queue_event_set_input(list, 4, input);
         },
         event_with<c_server_to_client_event_set_input>(
             [](auto& e)
             {
                 e.peer_id = 4;
                 e.input.buttons = {1, 2};
                 e.input.axes[7] = 0.25f;
                 e.input.look = {3, 4};
                 e.input.mode = true;
             })},
        {"set_input_buttons",
         [](auto& list) {
             // The bytes of the first value all differ and fill 64 bits, so cutting it to 32 bits
             // on the way into the event would show.
             queue_event_set_input_buttons(list, 3, {0x1122334455667788u, 9});
         },
         event_with<c_server_to_client_event_set_input_buttons>(
             [](auto& e)
             {
                 e.peer_id = 3;
                 e.buttons = {0x1122334455667788u, 9};
             })},
        {"set_input_move: movement, then look angles",
         [](auto& list) {
             queue_event_set_input_move(list, 2, vx_vec2{1, 2}, vx_vec2{3, 4});
         },
         event_with<c_server_to_client_event_set_input_move>(
             [](auto& e)
             {
                 e.peer_id = 2;
                 // Two separate vectors become one field of four: movement 1, 2 fills the first
                 // two components and look 3, 4 the last two.
                 e.move = {1, 2, 3, 4};
             })},
        {"pickup_movable_object keeps a float vector's bits",
         [](auto& list) {
             queue_event_pickup_movable_object(list, 1, 2, true, vx_vec3{1.5f, -2, 3});
         },
         event_with<c_server_to_client_event_pickup_movable_object>(
             [](auto& e)
             {
                 e.id_a = 1;
                 e.id_b = 2;
                 e.flag = true;
                 e.position = bits_of({1.5f, -2, 3});
             })},
        {"attach_character_to_seat keeps a voxel's bits",
         [](auto& list) {
             queue_event_attach_character_to_seat(list, 6, 7, 8, vx_x32{42}, vx_vec3i{-1, 2, 3});
         },
         event_with<c_server_to_client_event_attach_character_to_seat>(
             [](auto& e)
             {
                 e.peer_id = 6;
                 e.vehicle_id = 7;
                 e.body_index = 8;
                 e.value_a = vx_x32{42};
                 // The voxel's components go to vx_x32::of as ints, while the float vector in the
                 // case before is converted from floats. Writing -1.0f here would ask for a
                 // different pattern.
                 e.position = {vx_x32::of(-1), vx_x32::of(2), vx_x32::of(3)};
             })},
        {"repair_vehicle",
         [](auto& list) {
             queue_event_repair_vehicle(list, 1, 2, 3, vx_vec3i{4, 5, 6}, vx_vec3d{7, 8, 9}, 10);
         },
         event_with<c_server_to_client_event_repair_vehicle>(
             [](auto& e)
             {
                 e.peer_id = 1;
                 e.vehicle_id = 2;
                 e.body_index = 3;
                 e.voxel = {4, 5, 6};
                 e.position = {7, 8, 9};
                 e.value = 10;
             })},
        {"add_vehicle",
         [](auto& list)
         {
             // The flags are pushed as true, false, true, false, true with other arguments between
             // them. Since neighbouring flags differ, an exchange of two neighbours would change
             // the result.
             queue_event_add_vehicle(list, 9, translation(1, 2, 3), "boat", vx_vec3d{4, 5, 6}, true,
                                     vx_x32{77}, false, true, "note", false, true);
         },
         event_with<c_server_to_client_event_add_vehicle>(
             [](auto& e)
             {
                 e.vehicle_id = 9;
                 e.transform = translation(1, 2, 3);
                 e.name = "boat";
                 e.position = {4, 5, 6};
                 // Just the three true flags are set. The two false ones stay at the new event's
                 // defaults.
                 e.flag_a = true;
                 e.value = vx_x32{77};
                 e.flag_c = true;
                 e.text = "note";
                 e.flag_e = true;
             })},
        {"set_initial_vehicle_state",
         [](auto& list) {
             queue_event_set_initial_vehicle_state(list, 3, byte_array({9, 8}));
         },
         event_with<c_server_to_client_event_set_initial_vehicle_state>(
             [](auto& e)
             {
                 e.vehicle_id = 3;
                 e.state = byte_array({9, 8});
             })},
        {"update_tree", [](auto& list) { queue_event_update_tree(list, 1, 0x0102030405060708u, 3, 4, 5); },
         event_with<c_server_to_client_event_update_tree>(
             [](auto& e)
             {
                 e.action = 1;
                 // As with the button bits, eight different bytes make a narrowed 64-bit value
                 // visible.
                 e.tile_group = 0x0102030405060708u;
                 e.tree_index = 3;
                 e.dynamic_id = 4;
                 e.tree_state = 5;
             })},
        {"notify_ready_to_spawn", [](auto& list) { queue_event_notify_ready_to_spawn(list); },
         event_with<c_server_to_client_event_notify_ready_to_spawn>([](auto&) {})},
        {"set_train_connector_state: the direction spans value_pair and value",
         [](auto& list)
         {
             queue_event_set_train_connector_state(list, 1, vx_vec3i{2, 3, 4}, vx_vec3d{5, 6, 7},
                                                   vx_vec3{0.5f, 1.5f, 2.5f}, true);
         },
         event_with<c_server_to_client_event_set_train_connector_state>(
             [](auto& e)
             {
                 e.vehicle_id = 1;
                 e.voxel = {2, 3, 4};
                 e.position = {5, 6, 7};
                 // The direction (0.5, 1.5, 2.5) is divided over two fields: its first two
                 // components go into value_pair and the third into value, each converted from
                 // float. Dropping either line would lose part of the direction.
                 e.value_pair = {vx_x32::of(0.5f), vx_x32::of(1.5f)};
                 e.value = vx_x32::of(2.5f);
                 e.state = true;
             })},
        {"spawn_rogue_wave",
         [](auto& list) {
             queue_event_spawn_rogue_wave(list, {vx_x32{1}, vx_x32{2}}, 3, 4, 5.0f, 6.0f, 7, 8);
         },
         event_with<c_server_to_client_event_spawn_rogue_wave>(
             [](auto& e)
             {
                 e.origin = {vx_x32{1}, vx_x32{2}};
                 e.value_a = 3;
                 e.value_b = 4;
                 e.value_c = 5.0f;
                 e.value_d = 6.0f;
                 e.value_e = 7;
                 e.value_f = 8;
             })},
        {"spawn_volcanic_eruption",
         [](auto& list) {
             queue_event_spawn_volcanic_eruption(list, {-3, 4});
         },
         event_with<c_server_to_client_event_spawn_volcanic_eruption>(
             [](auto& e) {
                 // The negative first component checks that the sign survives.
                 e.volcano_key = {-3, 4};
             })},
        {"set_master_data: one argument spans peer_id and value",
         [](auto& list) {
             queue_event_set_master_data(list, {5, 2});
         },
         event_with<c_server_to_client_event_set_master_data>(
             [](auto& e)
             {
                 // The braces {5, 2} form a single argument whose first part becomes peer_id and
                 // whose second part becomes value, wrapped as a vx_x32.
                 e.peer_id = 5;
                 e.value = vx_x32{2};
             })},
        {"add_map_object",
         [](auto& list)
         {
             queue_event_add_map_object(list, 1, 2, 3, vx_vec3d{4, 4, 4}, vx_vec3d{5, 5, 5}, vx_x32{6},
                                        vx_x32{7}, "a", 8.0f, "b", -9);
         },
         event_with<c_server_to_client_event_add_map_object>(
             [](auto& e)
             {
                 // The first argument, 1, goes to value_f and not to value_a, and the following 2
                 // and 3 go to value_a and value_b. The last argument is negative and ends in
                 // value_g, so that field must keep a sign.
                 e.value_f = 1;
                 e.value_a = 2;
                 e.value_b = 3;
                 e.position_a = {4, 4, 4};
                 e.position_b = {5, 5, 5};
                 e.value_c = vx_x32{6};
                 e.value_d = vx_x32{7};
                 e.text_a = "a";
                 e.value_e = 8.0f;
                 e.text_b = "b";
                 e.value_g = -9;
             })},
        {"use_rope_hook carries the inventory slot",
         [](auto& list)
         {
             c_inventory_slot slot = c_inventory_slot::construct_item(12);
             // Changing uses after construction makes the slot differ from a freshly constructed
             // item 12. A push that rebuilt the slot from the item alone would not match.
             slot.uses = 3;
             queue_event_use_rope_hook(list, 1, 2, 3, vx_vec3i{4, 5, 6}, 7, slot, true);
         },
         event_with<c_server_to_client_event_use_rope_hook>(
             [](auto& e)
             {
                 e.peer_id = 1;
                 e.vehicle_id = 2;
                 e.body_index = 3;
                 e.voxel = {4, 5, 6};
                 e.value = 7;
                 e.slot = c_inventory_slot::construct_item(12);
                 e.slot.uses = 3;
                 e.flag = true;
             })},
        {"purchase_fuel_from_vehicle",
         [](auto& list) {
             queue_event_purchase_fuel_from_vehicle(list, 1, 2, 3, 4.5f, 5, 6, vx_vec3d{7, 8, 9});
         },
         event_with<c_server_to_client_event_purchase_fuel_from_vehicle>(
             [](auto& e)
             {
                 e.value_a = 1;
                 e.value_b = 2;
                 e.value_c = 3;
                 e.amount = 4.5f;
                 e.value_d = 5;
                 e.value_e = 6;
                 // Amount is the one fractional value among integers, so 4.5 would lose its half
                 // if it were stored in an integer field.
                 e.position = {7, 8, 9};
             })},
        {"update_drill_rod_constraints",
         [](auto& list) { queue_event_update_drill_rod_constraints(list, 4, translation(-1, 0, 1)); },
         event_with<c_server_to_client_event_update_drill_rod_constraints>(
             [](auto& e)
             {
                 e.object_id = 4;
                 e.transform = translation(-1, 0, 1);
             })},
    };
    return cases;
}

// Runs each case on a new list and compares the appended event with the expected one by type id
// and by serialised body. Both bodies come from the same serialise function, so this checks how
// fields are filled. It does not pin down the byte layout, and a field that serialise does not
// write is not compared.
TEST(EventPushes, EachPushAppendsItsEventWithTheArgumentsInTheirFields)
{
    for (const push_case& test : representative_cases())
    {
        SCOPED_TRACE(test.name);
        c_server_to_client_event_list list;
        test.push(list);
        // ASSERT rather than EXPECT, because the lines below read element 0. A failure here leaves
        // the test, so the remaining cases do not run.
        ASSERT_EQ(list.size(), 1u);
        vx_owned_ptr<c_server_to_client_event> expected = test.expected();
        // Checked on its own because the bodies carry no type id. Two different kinds with equal
        // bodies would otherwise pass.
        EXPECT_EQ(list.at(0)->type_id, expected->type_id);
        EXPECT_EQ(body_of(*list.at(0)), body_of(*expected));
    }
}

// Pushes with every argument at its default and gives the type id of what it appended.
template <typename Row, typename... Arguments>
std::uint32_t pushed_kind_of(const Row& push,
                             void (Row::*)(c_server_to_client_event_list&, Arguments...) const)
{
    // The second parameter is never used as a value. It is there so that the compiler can deduce
    // the argument types from the operator's signature.
    c_server_to_client_event_list list;
    // Reference and const are stripped from each parameter type and a value is made with empty
    // braces: 0 for numbers, false for flags, a default object for class types. Each parameter
    // type must therefore be constructible from empty braces, and must accept a temporary.
    push(list, std::remove_cvref_t<Arguments>{}...);
    // 0 stands for a push that appended nothing or more than one event. No row in the table below
    // expects 0, so that result fails the comparison.
    return list.size() == 1 ? list.at(0)->type_id : 0;
}

// Takes the address of the call operator, so each push must be an object with a single,
// non-template operator() that is const, returns void and takes the list first. An added overload
// would make the address ambiguous and stop this from compiling.
template <typename Row>
std::uint32_t pushed_kind(const Row& push)
{
    return pushed_kind_of(push, &Row::operator());
}

// Ties each operation to a type id written out as a number. Because the numbers do not come from
// the events' kind_id constants, changing such a constant makes its row fail. A new push operation
// needs its own row here to be covered.
TEST(EventPushes, EachOperationMakesTheEventOfItsName)
{
    struct row
    {
        const char* name;
        std::uint32_t expected;
        std::uint32_t pushed;
    };
    // The pushes run while this array is being initialised, so the loop below just compares stored
    // numbers.
    const row rows[] = {
        {"chat_message", 1, pushed_kind(queue_event_chat_message)},
        {"set_popup", 139, pushed_kind(queue_event_set_popup)},
        {"remove_popup", 140, pushed_kind(queue_event_remove_popup)},
        {"update_peer_data", 138, pushed_kind(queue_event_update_peer_data)},
        {"activate_radar_detector", 145, pushed_kind(queue_event_activate_radar_detector)},
        {"voice_message", 2, pushed_kind(queue_event_voice_message)},
        {"player_connected", 3, pushed_kind(queue_event_player_connected)},
        {"spawn_player", 6, pushed_kind(queue_event_spawn_player)},
        {"set_input", 7, pushed_kind(queue_event_set_input)},
        {"set_input_buttons", 162, pushed_kind(queue_event_set_input_buttons)},
        {"set_input_axis", 163, pushed_kind(queue_event_set_input_axis)},
        {"set_input_move", 164, pushed_kind(queue_event_set_input_move)},
        {"use_interactable", 20, pushed_kind(queue_event_use_interactable)},
        {"pickup_movable_object", 21, pushed_kind(queue_event_pickup_movable_object)},
        {"set_throwing", 22, pushed_kind(queue_event_set_throwing)},
        {"repair_vehicle", 23, pushed_kind(queue_event_repair_vehicle)},
        {"use_vehicle_button", 24, pushed_kind(queue_event_use_vehicle_button)},
        {"set_vehicle_button_float_input", 25, pushed_kind(queue_event_set_vehicle_button_float_input)},
        {"set_vehicle_tank_level", 26, pushed_kind(queue_event_set_vehicle_tank_level)},
        {"set_vehicle_hopper_level", 27, pushed_kind(queue_event_set_vehicle_hopper_level)},
        {"set_vehicle_battery_level", 28, pushed_kind(queue_event_set_vehicle_battery_level)},
        {"set_vehicle_gun", 29, pushed_kind(queue_event_set_vehicle_gun)},
        {"attach_character_to_seat", 18, pushed_kind(queue_event_attach_character_to_seat)},
        {"detach_character_from_seat", 19, pushed_kind(queue_event_detach_character_from_seat)},
        {"detach_character_from_ladder", 16, pushed_kind(queue_event_detach_character_from_ladder)},
        {"attach_character_to_character", 14, pushed_kind(queue_event_attach_character_to_character)},
        {"character_follow_character", 13, pushed_kind(queue_event_character_follow_character)},
        {"add_vehicle", 41, pushed_kind(queue_event_add_vehicle)},
        {"remove_vehicle", 42, pushed_kind(queue_event_remove_vehicle)},
        {"use_wardrobe", 93, pushed_kind(queue_event_use_wardrobe)},
        {"set_currency", 95, pushed_kind(queue_event_set_currency)},
        {"update_workbench_inventory", 165, pushed_kind(queue_event_update_workbench_inventory)},
        {"set_initial_vehicle_state", 43, pushed_kind(queue_event_set_initial_vehicle_state)},
        {"sync_vehicle_physics", 45, pushed_kind(queue_event_sync_vehicle_physics)},
        {"add_object", 74, pushed_kind(queue_event_add_object)},
        {"update_object", 75, pushed_kind(queue_event_update_object)},
        {"remove_object", 76, pushed_kind(queue_event_remove_object)},
        {"teleport_player", 82, pushed_kind(queue_event_teleport_player)},
        {"purchase_island", 71, pushed_kind(queue_event_purchase_island)},
        {"reveal_tile", 70, pushed_kind(queue_event_reveal_tile)},
        {"set_time_of_day", 84, pushed_kind(queue_event_set_time_of_day)},
        {"add_hud_notification", 120, pushed_kind(queue_event_add_hud_notification)},
        {"set_weather_parameters", 87, pushed_kind(queue_event_set_weather_parameters)},
        {"fast_travel", 91, pushed_kind(queue_event_fast_travel)},
        {"play_emote_index", 92, pushed_kind(queue_event_play_emote_index)},
        {"notify_ready_to_spawn", 9, pushed_kind(queue_event_notify_ready_to_spawn)},
        {"set_sleep", 10, pushed_kind(queue_event_set_sleep)},
        {"remove_map_label", 73, pushed_kind(queue_event_remove_map_label)},
        {"update_tree", 60, pushed_kind(queue_event_update_tree)},
        {"add_tile", 66, pushed_kind(queue_event_add_tile)},
        {"clear_radiation", 155, pushed_kind(queue_event_clear_radiation)},
        {"clear_fow", 89, pushed_kind(queue_event_clear_fow)},
        {"set_weather_stepping", 90, pushed_kind(queue_event_set_weather_stepping)},
        {"set_time_of_day_stepping", 86, pushed_kind(queue_event_set_time_of_day_stepping)},
        {"set_wind_direction_stepping", 135, pushed_kind(queue_event_set_wind_direction_stepping)},
        {"set_wind_direction", 134, pushed_kind(queue_event_set_wind_direction)},
        {"set_daylight_hours", 136, pushed_kind(queue_event_set_daylight_hours)},
        {"create_connection", 46, pushed_kind(queue_event_create_connection)},
        {"set_train_connector_state", 48, pushed_kind(queue_event_set_train_connector_state)},
        {"kill_character", 97, pushed_kind(queue_event_kill_character)},
        {"recover_character", 98, pushed_kind(queue_event_recover_character)},
        {"add_vehicle_physics_contact", 50, pushed_kind(queue_event_add_vehicle_physics_contact)},
        {"spawn_fish", 101, pushed_kind(queue_event_spawn_fish)},
        {"despawn_fish", 102, pushed_kind(queue_event_despawn_fish)},
        {"set_animal_dragging", 106, pushed_kind(queue_event_set_animal_dragging)},
        {"spawn_rogue_wave", 107, pushed_kind(queue_event_spawn_rogue_wave)},
        {"spawn_tornado", 108, pushed_kind(queue_event_spawn_tornado)},
        {"despawn_tornado", 109, pushed_kind(queue_event_despawn_tornado)},
        {"spawn_meteor", 110, pushed_kind(queue_event_spawn_meteor)},
        {"spawn_volcanic_eruption", 112, pushed_kind(queue_event_spawn_volcanic_eruption)},
        {"sync_creative_menu_settings", 133, pushed_kind(queue_event_sync_creative_menu_settings)},
        {"spawn_emp", 113, pushed_kind(queue_event_spawn_emp)},
        {"spawn_explosion", 114, pushed_kind(queue_event_spawn_explosion)},
        {"set_master_data", 116, pushed_kind(queue_event_set_master_data)},
        {"set_parachute_open", 31, pushed_kind(queue_event_set_parachute_open)},
        {"purchase_fuel_from_vehicle", 51, pushed_kind(queue_event_purchase_fuel_from_vehicle)},
        {"add_map_object", 55, pushed_kind(queue_event_add_map_object)},
        {"remove_map_object", 56, pushed_kind(queue_event_remove_map_object)},
        {"remove_map_line", 58, pushed_kind(queue_event_remove_map_line)},
        {"add_local_research", 122, pushed_kind(queue_event_add_local_research)},
        {"set_inventory_item", 36, pushed_kind(queue_event_set_inventory_item)},
        {"set_active_inventory_slot", 37, pushed_kind(queue_event_set_active_inventory_slot)},
        {"on_use_inventory_equipment", 38, pushed_kind(queue_event_on_use_inventory_equipment)},
        {"play_equipment_sfx", 39, pushed_kind(queue_event_play_equipment_sfx)},
        {"use_rope_hook", 32, pushed_kind(queue_event_use_rope_hook)},
        {"reload_ammo_belt", 33, pushed_kind(queue_event_reload_ammo_belt)},
        {"load_coal", 34, pushed_kind(queue_event_load_coal)},
        {"set_manual_door", 142, pushed_kind(queue_event_set_manual_door)},
        {"launch_flare", 143, pushed_kind(queue_event_launch_flare)},
        {"set_map_vehicle_popup", 144, pushed_kind(queue_event_set_map_vehicle_popup)},
        {"set_vehicle_data", 147, pushed_kind(queue_event_set_vehicle_data)},
        {"extinguish_vehicle_body_fire", 148, pushed_kind(queue_event_extinguish_vehicle_body_fire)},
        {"spawn_projectile", 152, pushed_kind(queue_event_spawn_projectile)},
        {"spawn_impact", 153, pushed_kind(queue_event_spawn_impact)},
        {"reload_handheld_equipment", 154, pushed_kind(queue_event_reload_handheld_equipment)},
        {"play_sfx", 158, pushed_kind(queue_event_play_sfx)},
        {"set_wildlife_enabled", 160, pushed_kind(queue_event_set_wildlife_enabled)},
        {"sync_creature_state", 166, pushed_kind(queue_event_sync_creature_state)},
        {"play_creature_sfx", 167, pushed_kind(queue_event_play_creature_sfx)},
        {"sync_mineral_deposit", 168, pushed_kind(queue_event_sync_mineral_deposit)},
        {"sync_tree_velocity", 169, pushed_kind(queue_event_sync_tree_velocity)},
        {"update_drill_rod_constraints", 171, pushed_kind(queue_event_update_drill_rod_constraints)},
        {"component_drill_rod_constraint", 172, pushed_kind(queue_event_component_drill_rod_constraint)},
    };
    for (const row& r : rows)
    {
        // EXPECT lets the loop go on after a mismatch, and the streamed name tells which row
        // failed.
        EXPECT_EQ(r.pushed, r.expected) << r.name;
    }
}

// The argument order and the byte order are opposite, so the fields and the serialised body are
// checked separately.
TEST(EventPushes, ChatTakesTheSenderFirstAndSendsTheMessageFirst)
{
    c_server_to_client_event_list list;
    queue_event_chat_message(list, "Ann", "hi");
    auto& chat = only_event<c_server_to_client_event_chat_message>(list);
    EXPECT_EQ(chat.sender_name, "Ann");
    EXPECT_EQ(chat.message, "hi");
    // Each string is written as a two-byte length, low byte first, followed by its characters: 2,
    // 0 before "hi" and 3, 0 before "Ann". These literal bytes fix the layout, which comparing two
    // serialised events cannot do. The extra parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(body_of(chat), (bytes{2, 0, 'h', 'i', 3, 0, 'A', 'n', 'n'}));
}

// These four operations take no peer argument, and each must fill peer_id with 0xFFFF, the largest
// 16-bit value.
TEST(EventPushes, VehicleLevelEventsComeFromNoPeer)
{
    // The events have different types, so each entry makes its push, finds its event and returns
    // peer_id by value. The value stays usable after the list is destroyed.
    const std::vector<std::function<std::uint16_t(c_server_to_client_event_list&)>> pushes = {
        [](auto& list)
        {
            queue_event_set_vehicle_tank_level(list, 1, 2, vx_vec3i{3, 4, 5}, 0.5f, 6);
            return only_event<c_server_to_client_event_set_vehicle_tank_level>(list).peer_id;
        },
        [](auto& list)
        {
            queue_event_set_vehicle_hopper_level(list, 1, 2, vx_vec3i{3, 4, 5}, 7, 6);
            return only_event<c_server_to_client_event_set_vehicle_hopper_level>(list).peer_id;
        },
        [](auto& list)
        {
            queue_event_set_vehicle_battery_level(list, 1, 2, vx_vec3i{3, 4, 5}, 0.5f);
            return only_event<c_server_to_client_event_set_vehicle_battery_level>(list).peer_id;
        },
        [](auto& list)
        {
            queue_event_set_vehicle_gun(list, 1, 2, vx_vec3i{3, 4, 5}, 9);
            return only_event<c_server_to_client_event_set_vehicle_gun>(list).peer_id;
        },
    };
    for (std::size_t i = 0; i < pushes.size(); ++i)
    {
        // A new list for each entry, since only_event expects exactly one event.
        c_server_to_client_event_list list;
        EXPECT_EQ(pushes[i](list), 0xFFFF) << i;
    }
}

// The amount is passed as the unsigned integer 7 and must come out as 7.0f. The other fields are
// checked too, because the ids and the index are all small integers that could be exchanged
// unnoticed; here they are 1, 2 and 6.
TEST(EventPushes, HopperAmountIsStoredAsAFloat)
{
    c_server_to_client_event_list list;
    queue_event_set_vehicle_hopper_level(list, 1, 2, vx_vec3i{3, 4, 5}, 7u, 6);
    const auto& hopper = only_event<c_server_to_client_event_set_vehicle_hopper_level>(list);
    EXPECT_EQ(hopper.level, 7.0f);
    EXPECT_EQ(hopper.vehicle_id, 1u);
    EXPECT_EQ(hopper.body_index, 2u);
    EXPECT_EQ(hopper.voxel, (vx_vec3i{3, 4, 5}));
    EXPECT_EQ(hopper.index, 6u);
}

// The push has no argument for vector_b or value_c, so the operation has to supply both: an
// all-zero vector and 0xFFFF. The vector that is passed arrives in vector_a, converted component
// by component.
TEST(EventPushes, ImpactSendsAZeroSecondVectorAndNoPeer)
{
    c_server_to_client_event_list list;
    queue_event_spawn_impact(list, 1, 2, vx_vec3d{3, 4, 5}, vx_vec3{0.5f, 1, 2}, 6.0f);
    const auto& impact = only_event<c_server_to_client_event_spawn_impact>(list);
    EXPECT_EQ(impact.value_a, 1u);
    EXPECT_EQ(impact.value_b, 2u);
    EXPECT_EQ(impact.position, (vx_vec3d{3, 4, 5}));
    EXPECT_EQ(impact.vector_a, bits_of({0.5f, 1, 2}));
    EXPECT_EQ(impact.vector_b, vx_x32_3{});
    EXPECT_EQ(impact.size, 6.0f);
    EXPECT_EQ(impact.value_c, 0xFFFF);
}

// Spreads the array over 33 separate bool arguments. With the indices 0 to 32, switches[0] becomes
// the first argument after the list and switches[32] the last. The index sequence must have as
// many entries as the operation has switches.
template <std::size_t... I>
void push_creative_settings(c_server_to_client_event_list& list, const std::array<bool, 33>& switches,
                            std::index_sequence<I...>)
{
    queue_event_sync_creative_menu_settings(list, switches[I]...);
}

TEST(EventPushes, CreativeSettingsSendNamePlatesAsSwitch24)
{
    // Arguments 1-19 are switches 1-19, argument 20 is switch 24, arguments 21-24 are switches
    // 20-23 and arguments 25-33 are switches 25-33 (all 1-based).
    const auto switch_of_argument = [](std::size_t argument) -> std::size_t
    {
        // The one argument that jumps ahead: the 20th is stored behind the four that follow it.
        if (argument == 20)
        {
            return 24;
        }
        if (argument >= 21 && argument <= 24)
        {
            // Those four each move down by one to close the gap, so argument 21 sets switch 20 and
            // argument 24 sets switch 23.
            return argument - 1;
        }
        return argument;
    };
    // Turns on one argument at a time and then looks at all 33 switches. This shows that the right
    // switch is set and that no other one is, which a test with several true arguments could miss.
    for (std::size_t argument = 1; argument <= 33; ++argument)
    {
        // The empty braces make every argument false before one of them is set.
        std::array<bool, 33> arguments{};
        arguments[argument - 1] = true;
        c_server_to_client_event_list list;
        push_creative_settings(list, arguments, std::make_index_sequence<33>{});
        auto& settings = only_event<c_server_to_client_event_sync_creative_menu_settings>(list).settings;
        for (std::size_t s = 1; s <= 33; ++s)
        {
            // Switch numbers start at 1 and array indices at 0, hence s - 1. For argument 20 the
            // comparison expects true at s = 24, which is settings[23], and false everywhere else.
            EXPECT_EQ(settings[s - 1], s == switch_of_argument(argument))
                << "argument " << argument << " switch " << s;
        }
    }
}

TEST(EventPushes, ListGrowsFrom32To64SlotsKeepingTheOrder)
{
    c_server_to_client_event_list list;
    queue_event_remove_object(list, 0);
    // The first append already gives the list 32 slots, so the loop below fills them without
    // growing it.
    EXPECT_EQ(list.capacity(), 32u);
    // Starts at 1 because id 0 was pushed above. After the loop the ids 0 to 31 occupy all 32
    // slots.
    for (std::uint32_t id = 1; id < 32; ++id)
    {
        queue_event_remove_object(list, id);
    }
    EXPECT_EQ(list.capacity(), 32u);
    // The 33rd event is the first that does not fit, and the capacity doubles from 32 to 64.
    queue_event_remove_object(list, 32);
    ASSERT_EQ(list.size(), 33u);
    EXPECT_EQ(list.capacity(), 64u);
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        auto* event = dynamic_cast<c_server_to_client_event_remove_object*>(list.at(i).get());
        ASSERT_NE(event, nullptr);
        // Each id was chosen equal to its position, so this finds events that were lost, repeated
        // or moved while the list grew.
        EXPECT_EQ(event->object_id, i);
    }
}

TEST(EventPushes, PushWhoseListCannotGrowLeavesTheListAsItWas)
{
    c_server_to_client_event_list list;
    // Fills the list exactly to its capacity, so that the next append has to grow it.
    for (std::uint32_t id = 0; id < 32; ++id)
    {
        queue_event_remove_object(list, id);
    }
    // A plain pointer for comparison only; the list keeps ownership of the event.
    const c_server_to_client_event* first = list.at(0).get();
    // The text's block is taken first, the event itself is a plain allocation, and the next
    // aligned block is the grown list.
    t_aligned_allocations_before_failure = 1;
    // The message has 44 characters, too long for the string's own 32 bytes, so it needs an
    // aligned block. That block lowers the counter from 1 to 0, and the request for the grown list
    // then throws. A short message would leave the one permitted allocation to the list, and the
    // push would succeed.
    EXPECT_THROW(queue_event_chat_message(list, "Ann", "a text longer than the string's own 32 bytes"),
                 std::bad_alloc);
    // The throw has already reset the counter. This line matters when the expected failure did not
    // occur, because a counter left armed would make some later aligned allocation on this thread
    // fail.
    t_aligned_allocations_before_failure = -1;
    EXPECT_EQ(list.size(), 32u);
    EXPECT_EQ(list.capacity(), 32u);
    // The same address in slot 0 shows that the original event is still held there, not a copy or
    // an emptied pointer. The next check reads through the last slot for the same reason.
    EXPECT_EQ(list.at(0).get(), first);
    EXPECT_EQ(list.at(31)->type_id, c_server_to_client_event_remove_object::kind_id);
}

} // namespace
