/*
 * Tests the two event families that pass between game and logic: the id tables and factories, the
 * default payloads, the ownership of what an event carries, and the functions that queue a filled
 * event. Events travel through a queue as owned pointers to a base class, so a test pops one into
 * a holder and casts it back to its class. The holder keeps the event alive while its fields are
 * checked. The ownership test relies on the address sanitizer for its verdict, as its own
 * expectations cover just counts and pops.
 */
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/map_render_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <vector>

namespace
{

// Longer than a string's first block, so the text has a heap block of its own size.
const char* const long_text = "a text long enough to need more than the first thirty-two bytes";

// Collapses duplicates, so a set smaller than the table reveals an id that is listed twice.
template <typename Enum, std::size_t N>
std::set<std::uint32_t> ids_of(const std::array<Enum, N>& table)
{
    std::set<std::uint32_t> ids;
    for (Enum type : table)
    {
        ids.insert(static_cast<std::uint32_t>(type));
    }
    return ids;
}

// Every row makes an event of that id; every other id up to 100 makes none.
template <typename Event, typename Enum, std::size_t N, typename Create>
void check_family(const std::array<Enum, N>& table, Create create)
{
    // Sorting alone would let equal neighbours pass, which is why the size of the set is compared
    // as well.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    const std::set<std::uint32_t> ids = ids_of(table);
    EXPECT_EQ(ids.size(), N) << "duplicate ids in the table";
    // Id 0 belongs to the bare base classes and must not be something a factory can make.
    EXPECT_EQ(ids.count(0), 0u);
    // Goes well past the highest ids, 65 and 63, so ids beyond the end of a table are tried as
    // well as the gaps inside it.
    for (std::uint32_t id = 0; id <= 100; ++id)
    {
        SCOPED_TRACE(id);
        vx_owned_ptr<Event> event = create(id);
        if (ids.count(id) != 0)
        {
            // Stops this helper on a null event before get_type is called through it.
            ASSERT_TRUE(event);
            EXPECT_EQ(event->get_type(), id);
        }
        else
        {
            EXPECT_FALSE(event);
        }
    }
}

TEST(EventTypes, LogicToGameTableMatchesTheClasses)
{
    check_family<c_event_logic_to_game>(logic_to_game_event_types, create_logic_to_game_event);
    const std::set<std::uint32_t> ids = ids_of(logic_to_game_event_types);
    // Ids inside the range that no event uses. The loop in check_family takes its ids from the
    // table itself, so an entry added there by mistake would pass it; this list is independent of
    // the table.
    for (std::uint32_t id : {5u, 11u, 31u, 32u, 40u, 57u})
    {
        EXPECT_EQ(ids.count(id), 0u) << id;
    }
    // The set is ordered, so its last element is the highest id.
    EXPECT_EQ(*ids.rbegin(), 65u);
    // The id exists twice, as a constant of the class and as the answer of an instance. The casts
    // and checks elsewhere need the two to agree.
    EXPECT_EQ(c_event_logic_to_game_set_hud_markers::type_id, 54u);
    EXPECT_EQ(c_event_logic_to_game_set_hud_markers().get_type(), 54u);

    c_event_logic_to_game base;
    EXPECT_EQ(base.get_type(), 0u);
}

TEST(EventTypes, GameToLogicTableMatchesTheClasses)
{
    check_family<c_event_game_to_logic>(game_to_logic_event_types, create_game_to_logic_event);
    const std::set<std::uint32_t> ids = ids_of(game_to_logic_event_types);
    // The unused ids of this direction, listed by hand for the same reason as in the test above.
    // The two families number their events separately: 5 and 31 are free in both, while 11 is in
    // neither list of gaps but the other one.
    for (std::uint32_t id : {3u, 5u, 6u, 9u, 24u, 26u, 28u, 30u, 31u, 32u, 33u, 34u, 38u, 39u, 47u, 56u, 58u})
    {
        EXPECT_EQ(ids.count(id), 0u) << id;
    }
    EXPECT_EQ(*ids.rbegin(), 63u);
    EXPECT_EQ(c_event_game_to_logic_spawn_addon_location::type_id, 59u);
    EXPECT_EQ(c_event_game_to_logic_map_hover_request::type_id, 4u);
    EXPECT_EQ(c_event_game_to_logic_spawn_addon_location().get_type(), 59u);
    EXPECT_EQ(c_event_game_to_logic_map_hover_request().get_type(), 4u);

    c_event_game_to_logic base;
    EXPECT_EQ(base.get_type(), 0u);
}

TEST(EventPayloads, FreshValues)
{
    c_event_logic_to_game_update_interactable_tooltip tooltip;
    EXPECT_EQ(tooltip.tooltip.can_interact, 1);
    EXPECT_EQ(tooltip.tooltip.max_health, 100.0f);
    EXPECT_TRUE(tooltip.tooltip.text.is_empty());

    const map_hover_data hover;
    EXPECT_EQ(hover.kind, 0u);
    EXPECT_TRUE(hover.title.is_empty());
    // An empty text already has room for 32, so a short one would not exercise a block that had to
    // grow.
    EXPECT_EQ(hover.title.capacity(), 32u);
    EXPECT_EQ(hover.text.capacity(), 32u);

    map_hover_data copy = hover;
    // Long enough to leave the first block, so the copy made below has to duplicate a larger one.
    copy.title = long_text;
    copy.stock.count = 100;
    map_hover_data second = copy;
    EXPECT_EQ(second, copy);
    // Equal contents at different addresses. With a shared block, both copies would free it at the
    // end of the test.
    EXPECT_NE(second.title.c_str(), copy.title.c_str()) << "copies own their texts";
}

// Pushes one event of every class, with owned payloads filled where a class has them, and
// leaves half of them in the queue when it is destroyed. Leaks and double frees show up under
// the address sanitizer.
TEST(EventOwnership, EveryEventFreesItsPayloadOncePoppedOrLeftQueued)
{
    // The first pass leaves half of the events for the destructors of the queues, the second pops
    // them all, so both ways of freeing an event are run.
    for (bool pop_all : {false, true})
    {
        logic_to_game_queue logic_events;
        for (e_logic_to_game_event type : logic_to_game_event_types)
        {
            // These carry their default payloads. They make sure that each class in the table is
            // destroyed through the base pointer at least once per pass.
            logic_events.push(create_logic_to_game_event(static_cast<std::uint32_t>(type)));
        }
        // Payloads with heap parts of every kind.
        queue_logic_event_notification(logic_events, long_text, long_text, 1);
        vx_ring_array<c_mission_reward> rewards;
        rewards.push_back({1, long_text, 50, nullptr});
        rewards.push_back({0, long_text, 1, nullptr});
        queue_logic_event_add_reward_notification(logic_events, rewards);
        vx_owned_ptr<map_render_data> render_data = vx_make_owned<map_render_data>();
        queue_logic_event_set_map_render_data(logic_events, render_data);
        // The creator above has emptied the slot, so the same variable can take a second record.
        render_data = vx_make_owned<map_render_data>();
        queue_logic_event_set_map_label_render_data(logic_events, render_data);
        // Filled by hand and pushed directly, as are the hover data and the tooltip, so the
        // payload is in place before the queue takes ownership.
        auto markers = vx_make_owned<c_event_logic_to_game_set_hud_markers>();
        markers->markers.push_back({{1.0, 2.0, 3.0}, 4, long_text});
        logic_events.push(std::move(markers));
        auto hover = vx_make_owned<c_event_logic_to_game_map_update_hover_data>();
        hover->hover.title = long_text;
        hover->hover.text = long_text;
        logic_events.push(std::move(hover));
        auto tooltip = vx_make_owned<c_event_logic_to_game_update_interactable_tooltip>();
        tooltip->tooltip.text = long_text;
        logic_events.push(std::move(tooltip));

        game_to_logic_queue game_events;
        for (e_game_to_logic_event type : game_to_logic_event_types)
        {
            game_events.push(create_game_to_logic_event(static_cast<std::uint32_t>(type)));
        }
        auto spawn = vx_make_owned<c_event_game_to_logic_spawn_addon_location>();
        spawn->playlist_path = long_text;
        game_events.push(std::move(spawn));

        const std::uint32_t logic_count = logic_events.size();
        const std::uint32_t game_count = game_events.size();
        // The seven are the notification, the rewards, the two render data events, the markers,
        // the hover data and the tooltip.
        EXPECT_EQ(logic_count, logic_to_game_event_types.size() + 7);
        EXPECT_EQ(game_count, game_to_logic_event_types.size() + 1);

        // One holder serves all the pops: taking in the next event frees the one before, and the
        // last is freed at the end of the pass.
        vx_owned_ptr<c_event_logic_to_game> logic_holder;
        // Uses the count taken beforehand, because the queue shrinks with each pop. When half stay
        // behind, the filled events are among them, since they were pushed last and the queue
        // hands out the oldest first.
        for (std::uint32_t i = 0; i < (pop_all ? logic_count : logic_count / 2); ++i)
        {
            ASSERT_TRUE(logic_events.pop(logic_holder));
        }
        vx_owned_ptr<c_event_game_to_logic> game_holder;
        for (std::uint32_t i = 0; i < (pop_all ? game_count : game_count / 2); ++i)
        {
            ASSERT_TRUE(game_events.pop(game_holder));
        }
    }
}

// ---- creators ---------------------------------------------------------------------------

// The single event the creator pushed, checked for its class.
template <typename Event, typename Base>
const Event* pop_single(vx_event_queue<Base>& queue, vx_owned_ptr<Base>& holder)
{
    // An EXPECT and not an ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns a pointer.
    EXPECT_EQ(queue.size(), 1u);
    if (!queue.pop(holder))
    {
        // Callers stop on null, so an empty queue ends their test before a field is read.
        return nullptr;
    }
    EXPECT_EQ(holder->get_type(), Event::type_id);
    // The result points into the event owned by holder, so it is valid until the next pop into the
    // same holder. It is null when the event has another class.
    return dynamic_cast<const Event*>(holder.get());
}

// Pairs the call that queues an event with the check of what comes out, so a single loop can run
// creators with quite different arguments.
struct logic_creator_case
{
    const char* name;
    // Gets an empty queue and is expected to push exactly one event.
    std::function<void(logic_to_game_queue&)> raise;
    std::function<void(const c_event_logic_to_game&)> check;
};

// Wraps a check written for one event class into a function that takes the base, so cases for
// different classes fit into one vector.
template <typename Event, typename Check>
std::function<void(const c_event_logic_to_game&)> expect(Check check)
{
    // Captures the check by value, because the returned function outlives this call.
    return [check](const c_event_logic_to_game& base)
    {
        const auto* event = dynamic_cast<const Event*>(&base);
        // Ends the wrapper when the class is wrong, so check never sees a null event. The message
        // gives the id that arrived instead.
        ASSERT_NE(event, nullptr) << "type " << base.get_type();
        EXPECT_EQ(base.get_type(), Event::type_id);
        check(*event);
    };
}

TEST(EventCreators, LogicCreatorsPushOneFilledEvent)
{
    // Stands out from a default slot, so the inventory case can tell that it landed at index 5 and
    // nowhere else that is looked at.
    c_inventory_slot slot_5;
    slot_5.item = 17;
    slot_5.uses = 3;
    slot_5.color = {1, 2, 3, 4};
    std::array<c_inventory_slot, inventory_ui_slot_count> slots{};
    slots[5] = slot_5;

    const std::vector<logic_creator_case> cases = {
        {"notification", [](auto& q) { queue_logic_event_notification(q, "Title", long_text, 7); },
         expect<c_event_logic_to_game_notification>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.title, "Title");
                 EXPECT_EQ(e.text, long_text);
                 EXPECT_EQ(e.kind, 7);
             })},
        {"add_peer_name", [](auto& q) { queue_logic_event_add_peer_name(q, "player", 12, 1); },
         expect<c_event_logic_to_game_add_peer_name>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.name, "player");
                 EXPECT_EQ(e.peer_id, 12);
                 EXPECT_EQ(e.show_name_plate, 1);
             })},
        {"chat_message", [](auto& q) { queue_logic_event_chat_message(q, "sender", "hello"); },
         expect<c_event_logic_to_game_chat_message>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.sender, "sender");
                 EXPECT_EQ(e.text, "hello");
             })},
        {"set_popup",
         [](auto& q)
         { queue_logic_event_set_popup(q, 9, "name", 1, 0, "text", 1.5f, 2.5f, 3.5f, 40.0f, 11, 12); },
         expect<c_event_logic_to_game_set_popup>(
             [](const auto& e)
             {
                 // The numbers passed to this creator differ from one another, so two arguments
                 // swapped on the way into the event would be noticed.
                 EXPECT_EQ(e.ui_id, 9);
                 EXPECT_EQ(e.name, "name");
                 // Shown is 1 and in world is 0 on purpose: equal flags would hide a swap of the
                 // two.
                 EXPECT_EQ(e.is_shown, 1);
                 EXPECT_EQ(e.is_in_world, 0);
                 EXPECT_EQ(e.text, "text");
                 EXPECT_EQ(e.x, 1.5f);
                 EXPECT_EQ(e.y, 2.5f);
                 EXPECT_EQ(e.z, 3.5f);
                 EXPECT_EQ(e.render_distance, 40.0f);
                 EXPECT_EQ(e.parent_id_1, 11);
                 EXPECT_EQ(e.parent_id_2, 12);
             })},
        {"remove_popup", [](auto& q) { queue_logic_event_remove_popup(q, -4); },
         expect<c_event_logic_to_game_remove_popup>([](const auto& e) { EXPECT_EQ(e.ui_id, -4); })},
        {"create_popup", [](auto& q) { queue_logic_event_create_popup(q, 44); },
         expect<c_event_logic_to_game_create_popup>([](const auto& e) { EXPECT_EQ(e.ui_id, 44); })},
        {"show_currency_display", [](auto& q) { queue_logic_event_show_currency_display(q); },
         expect<c_event_logic_to_game_show_currency_display>([](const auto&) {})},
        {"set_override_weather", [](auto& q) { queue_logic_event_set_override_weather(q, 2); },
         expect<c_event_logic_to_game_set_override_weather>([](const auto& e) { EXPECT_EQ(e.value, 2); })},
        {"set_override_time", [](auto& q) { queue_logic_event_set_override_time(q, 3); },
         expect<c_event_logic_to_game_set_override_time>([](const auto& e) { EXPECT_EQ(e.value, 3); })},
        {"set_override_wind_direction", [](auto& q) { queue_logic_event_set_override_wind_direction(q, 4); },
         expect<c_event_logic_to_game_set_override_wind_direction>([](const auto& e)
                                                                   { EXPECT_EQ(e.value, 4); })},
        {"set_multiplayer_sleep_text_visible",
         [](auto& q) { queue_logic_event_set_multiplayer_sleep_text_visible(q, true); },
         expect<c_event_logic_to_game_set_multiplayer_sleep_text_visible>([](const auto& e)
                                                                          { EXPECT_TRUE(e.is_visible); })},
        {"set_resume_save_name", [](auto& q) { queue_logic_event_set_resume_save_name(q, "save_3"); },
         expect<c_event_logic_to_game_set_resume_save_name>([](const auto& e)
                                                            { EXPECT_EQ(e.save_name, "save_3"); })},
        {"update_health_ui",
         [](auto& q) { queue_logic_event_update_health_ui(q, 0x21, 90.0f, 50.0f, 1, 25.0f, 36.5f); },
         expect<c_event_logic_to_game_update_health_ui>(
             [](const auto& e)
             {
                 // 0x21 has two separate bits set, 0x20 and 0x01, so a value cut down to a single
                 // flag would not match.
                 EXPECT_EQ(e.status_flags, 0x21u);
                 EXPECT_EQ(e.health, 90.0f);
                 EXPECT_EQ(e.oxygen, 50.0f);
                 EXPECT_EQ(e.is_suit_worn, 1);
                 EXPECT_EQ(e.suit_air, 25.0f);
                 EXPECT_EQ(e.temperature, 36.5f);
             })},
        {"update_pilot_seat_labels",
         [](auto& q) { queue_logic_event_update_pilot_seat_labels(q, 1, "one", "two"); },
         expect<c_event_logic_to_game_update_pilot_seat_labels>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.is_shown, 1u);
                 EXPECT_EQ(e.label_1, "one");
                 EXPECT_EQ(e.label_2, "two");
             })},
        {"set_camera_orientation", [](auto& q) { queue_logic_event_set_camera_orientation(q, 0.25f, -0.5f); },
         expect<c_event_logic_to_game_set_camera_orientation>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.yaw, 0.25f);
                 EXPECT_EQ(e.pitch, -0.5f);
             })},
        {"show_keypad_input",
         [](auto& q) {
             // Three texts, two floats and three integers follow one another here, and neighbours
             // of the same type would swap without a compile error. Their values are all different
             // for that reason.
             queue_logic_event_show_keypad_input(q, "l1", "l2", "12.5", 1.0f, 2.0f, 3, 4, 5,
                                                 vx_vec3i(6, -7, 8));
         },
         expect<c_event_logic_to_game_show_keypad_input>(
             [](const auto& e)
             {
                 EXPECT_EQ(e.label_1, "l1");
                 EXPECT_EQ(e.label_2, "l2");
                 EXPECT_EQ(e.value_text, "12.5");
                 EXPECT_EQ(e.number_1, 1.0f);
                 EXPECT_EQ(e.number_2, 2.0f);
                 EXPECT_EQ(e.keypad_kind, 3);
                 EXPECT_EQ(e.target_value_1, 4);
                 EXPECT_EQ(e.target_value_2, 5);
                 // The negative coordinate checks that the sign survives.
                 EXPECT_EQ(e.voxel_position, vx_vec3i(6, -7, 8));
             })},
        {"hide_keypad_input", [](auto& q) { queue_logic_event_hide_keypad_input(q); },
         expect<c_event_logic_to_game_hide_keypad_input>([](const auto&) {})},
        {"remove_map_label_render_data",
         [](auto& q) { queue_logic_event_remove_map_label_render_data(q, 31); },
         expect<c_event_logic_to_game_remove_map_label_render_data>([](const auto& e)
                                                                    { EXPECT_EQ(e.label_id, 31); })},
        {"refresh_multiplayer_ui",
         [](auto& q) { queue_logic_event_refresh_multiplayer_ui(q, true, long_text); },
         expect<c_event_logic_to_game_refresh_multiplayer_ui>(
             [](const auto& e)
             {
                 EXPECT_TRUE(e.is_shown);
                 EXPECT_EQ(e.text, long_text);
                 // This call passes no colour, so the creator supplies its own. The comparison
                 // takes the four bytes as one number, here with 0xff in the highest byte and 0xdc
                 // in the lowest.
                 EXPECT_EQ(std::bit_cast<std::uint32_t>(e.colour), 0xff0000dcu);
                 EXPECT_EQ(e.is_loading_icon_shown, 0);
                 EXPECT_EQ(e.is_quit_button_enabled, 0);
             })},
        {"refresh_multiplayer_ui (colour)",
         [](auto& q) { queue_logic_event_refresh_multiplayer_ui(q, false, "", vx_color(1, 2, 3, 4)); },
         expect<c_event_logic_to_game_refresh_multiplayer_ui>(
             [](const auto& e)
             {
                 EXPECT_FALSE(e.is_shown);
                 // With a colour given, the supplied one must not show through.
                 EXPECT_EQ(e.colour, vx_color(1, 2, 3, 4));
                 EXPECT_EQ(e.is_loading_icon_shown, 0);
                 EXPECT_EQ(e.is_quit_button_enabled, 0);
             })},
        {"update_inventory_ui", [slots](auto& q) { queue_logic_event_update_inventory_ui(q, 5, slots); },
         expect<c_event_logic_to_game_update_inventory_ui>(
             [slot_5](const auto& e)
             {
                 EXPECT_EQ(e.active_slot, 5u);
                 EXPECT_EQ(e.slots[5], slot_5);
                 // Slots 0 and 10 were left at their defaults, so a wrong offset in the copy that
                 // moved slot 5 there would show.
                 EXPECT_EQ(e.slots[0], c_inventory_slot{});
                 EXPECT_EQ(e.slots[10], c_inventory_slot{});
             })},
    };
    for (const logic_creator_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new queue for each case, so an event too many cannot spill into the next one.
        logic_to_game_queue queue;
        c.raise(queue);
        // Also catches a creator that pushes twice, which the pop alone would not notice.
        ASSERT_EQ(queue.size(), 1u);
        vx_owned_ptr<c_event_logic_to_game> holder;
        ASSERT_TRUE(queue.pop(holder));
        c.check(*holder);
    }
}

TEST(EventCreators, RewardsAreCopiedEntryByEntry)
{
    vx_ring_array<c_mission_reward> rewards;
    rewards.push_back({1, long_text, 250, nullptr});
    rewards.push_back({2, "points", 3, nullptr});
    logic_to_game_queue queue;
    queue_logic_event_add_reward_notification(queue, rewards);
    // Changed after the event was queued and before it is read. A payload that still referred to
    // this array would show the new name.
    rewards.at(0).name = "changed afterwards";

    vx_owned_ptr<c_event_logic_to_game> holder;
    ASSERT_TRUE(queue.pop(holder));
    // A cast to a reference throws on the wrong class, so no null check is needed and a mismatch
    // fails the test.
    const auto& event = dynamic_cast<const c_event_logic_to_game_add_reward_notification&>(*holder);
    ASSERT_EQ(event.rewards.size(), 2u);
    EXPECT_EQ(event.rewards.at(0).type, 1u);
    EXPECT_EQ(event.rewards.at(0).name, long_text);
    EXPECT_EQ(event.rewards.at(0).amount, 250u);
    // The second entry proves that the copy goes beyond the first and keeps the order.
    EXPECT_EQ(event.rewards.at(1).name, "points");
}

TEST(EventCreators, MapRenderDataMovesFromTheSlotIntoTheEvent)
{
    using creator = void (*)(logic_to_game_queue&, vx_owned_ptr<map_render_data>&) noexcept;
    // The two creators have the same signature and differ in the event class they make, so one
    // loop covers both.
    const std::pair<creator, std::uint32_t> creators[] = {
        {queue_logic_event_set_map_render_data, c_event_logic_to_game_set_map_render_data::type_id},
        {queue_logic_event_set_map_label_render_data,
         c_event_logic_to_game_set_map_label_render_data::type_id},
    };
    for (const auto& [create, type] : creators)
    {
        SCOPED_TRACE(type);
        logic_to_game_queue queue;
        vx_owned_ptr<map_render_data> slot = vx_make_owned<map_render_data>();
        // Remembered because the slot is empty after the call, and the address is compared at the
        // end.
        const map_render_data* record = slot.get();
        create(queue, slot);
        // The creator takes the record out of the caller's variable, so there is a single owner at
        // any time.
        EXPECT_FALSE(slot);

        vx_owned_ptr<c_event_logic_to_game> holder;
        ASSERT_TRUE(queue.pop(holder));
        // Has to stop the test here, since the static casts below are valid just for the class
        // this id stands for.
        ASSERT_EQ(holder->get_type(), type);
        const vx_owned_ptr<map_render_data>& carried =
            type == c_event_logic_to_game_set_map_render_data::type_id
                ? static_cast<c_event_logic_to_game_set_map_render_data&>(*holder).render_data
                : static_cast<c_event_logic_to_game_set_map_label_render_data&>(*holder).render_data;
        // The same address shows that the record was handed over and not copied.
        EXPECT_EQ(carried.get(), record);
    }
}

// The queue and the holder are reused throughout. That works because pop_single expects a size of
// 1 and empties the queue again, so an event left over by one creator would be reported at the
// next.
TEST(EventCreators, GameCreatorsPushOneFilledEvent)
{
    game_to_logic_queue queue;
    vx_owned_ptr<c_event_game_to_logic> holder;

    queue_game_event_give_equipment(queue, 23, 0.5f, 4);
    const auto* equipment = pop_single<c_event_game_to_logic_give_equipment>(queue, holder);
    ASSERT_NE(equipment, nullptr);
    // These checks have to come before the next pop_single, which replaces the event that
    // equipment points into.
    EXPECT_EQ(equipment->item_type, 23);
    EXPECT_EQ(equipment->amount, 0.5f);
    EXPECT_EQ(equipment->uses, 4);

    queue_game_event_debug_toggle_flying(queue, true);
    const auto* flying = pop_single<c_event_game_to_logic_debug_toggle_flying>(queue, holder);
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(flying->is_flying);

    // Five different values, so a volume stored at the wrong position would be found.
    queue_game_event_set_audio_volumes(queue, {1.0f, 0.0f, 0.25f, 0.5f, 0.75f});
    const auto* volumes = pop_single<c_event_game_to_logic_set_audio_volumes>(queue, holder);
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->volumes, (std::array<float, 5>{1.0f, 0.0f, 0.25f, 0.5f, 0.75f}));
}

} // namespace
