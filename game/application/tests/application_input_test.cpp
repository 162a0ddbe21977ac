// The game application state's input: the UI first, the current state next, then the pause,
// photo-mode and creative-menu actions and the input record's bits, with the UI stand-in (and a
// UI that reports a focused text element). Values from the window and pads are checked first.

#include "definitions/input/input_actions.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_game_to_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using call_log = std::vector<std::string>;

// Pad `index`, connected, with its move axes at (x, y).
vx_gamepad_state connected_pad(float x, float y = 0.0f, std::int32_t index = 0)
{
    // The axes are found through the binding table instead of fixed indices, so the pad drives
    // movement whichever physical axes are bound to it. The index is not checked, which lets a
    // test build a pad outside the valid range.
    vx_gamepad_state state;
    state.connected = true;
    state.index = index;
    const input_action_table& table = input_action_table_get();
    state.axes[static_cast<std::size_t>(table[action_axis_move_x].pad_axis)] = x;
    state.axes[static_cast<std::size_t>(table[action_axis_move_y].pad_axis)] = y;
    return state;
}

// The simulation state as the handlers see it: it records what reaches it and takes nothing.
class input_state final : public c_game_state
{
public:
    // The log is held by reference and must outlive the state. The base class gets null for both
    // of its arguments.
    explicit input_state(call_log& log) : c_game_state(nullptr, nullptr), m_log(log) {}
    // Returning false says the key was not consumed, so it goes on to the bindings. Were it true,
    // the tests of the input record would see no bits.
    bool on_key(game_state_switch&, game_to_logic_queue&, std::int32_t key, std::int32_t action) override
    {
        m_log.push_back("key " + std::to_string(key) + " " + std::to_string(action));
        return false;
    }
    void on_mouse_move(game_state_switch&, game_to_logic_queue&, float dx, float dy, float wheel) override
    {
        // std::to_string prints floats with six decimals, which is why the expected strings in the
        // tests read 0.000000.
        m_log.push_back("move " + std::to_string(dx) + " " + std::to_string(dy) + " " +
                        std::to_string(wheel));
    }
    void on_gamepad_axes(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state& pad) override
    {
        m_log.push_back("pad " + std::to_string(pad.index) + " " + std::to_string(pad.axes[0]));
    }
    void on_action(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state& pad, std::int32_t button,
                   std::int32_t action) override
    {
        m_log.push_back("action " + std::to_string(pad.index) + " " + std::to_string(button) + " " +
                        std::to_string(action));
    }

private:
    call_log& m_log;
};

// Hands out an input_state for whichever index is asked, so the spawning state and the simulation
// write to the same log. The flags the input code asks about sit in a public member that tests may
// change directly.
class input_provider final : public c_game_state_provider
{
public:
    explicit input_provider(call_log& log) : m_log(log) {}
    std::unique_ptr<c_game_state> make_state(e_game_state_index, c_resource_manager_deferred&,
                                             c_resource_manager_deferred&) override
    {
        return std::make_unique<input_state>(m_log);
    }
    bool simulation_running() const override { return false; }
    bool player_list_refresh_requested() const override { return false; }
    void handle_game_event(c_event_game_to_logic&) override {}
    void handle_logic_event(c_event_logic_to_game&) override {}
    c_simulation_input_view simulation_input() const override { return view; }
    // Flips the flag in view, so the next simulation_input call already reports the menu's new
    // state.
    void toggle_creative_menu() override { view.creative_menu_open = !view.creative_menu_open; }

    // The seven flags are set by position. Reordering the members of c_simulation_input_view would
    // change what the tests start from without a compile error.
    c_simulation_input_view view{true, false, false, true, false, false, false};

private:
    call_log& m_log;
};

// A UI whose focused text element takes every key.
class focused_text_ui final : public c_application_ui_hooks
{
public:
    // Returning true reports the key as taken, whatever its code or action.
    bool text_key(std::int32_t, std::int32_t) override { return true; }
    [[nodiscard]] bool has_focused_text() const override { return true; }
};

// Holds a state that has already reached the simulation, with empty queues and log. Each test
// starts as a client without a UI; a test that needs a host or a UI calls make again, which
// replaces the state.
class ApplicationInput : public ::testing::Test
{
protected:
    void SetUp() override { make(false, nullptr); }
    // The network roles are global to the process, so they are put back for whichever test runs
    // next.
    void TearDown() override { network_roles_reset_for_tests(); }

    // Builds a new state in the given role. The roles are set before the state is constructed and
    // built.
    void make(bool host, std::unique_ptr<c_application_ui_hooks> ui)
    {
        network_roles_reset_for_tests();
        set_network_roles(host, false);
        // The old state goes before the new provider is made. From here until the assignment
        // below, m_provider points at a provider that no longer exists.
        m_state.reset();
        c_application_state_game_parts parts;
        auto provider = std::make_unique<input_provider>(m_log);
        // The pointer is taken before ownership moves into the parts. It stays valid for as long
        // as m_state owns the provider.
        m_provider = provider.get();
        parts.states = std::move(provider);
        parts.ui = std::move(ui);
        m_state = std::make_unique<c_application_state_game>(std::move(parts));
        // The input is read on this thread alone: a running update thread would take game-to-logic
        // events off the queue before drop_events sees them.
        m_state->use_update_thread = false;
        m_state->build(nullptr, m_application);
        // The build asks for the spawning state; the simulation follows it.
        m_state->switch_state(nullptr, m_application);
        m_state->state_switch().request(e_game_state_index::simulation);
        m_state->switch_state(nullptr, m_application);
        // Building and switching may queue events and write to the log; both are emptied so that a
        // test sees just what it causes.
        drop_events();
        m_log.clear();
    }

    // The game-to-logic events queued since the last call, by type.
    std::vector<std::uint32_t> drop_events(std::vector<bool>* paused = nullptr)
    {
        // Events come back in queue order and are destroyed here. With paused given, the flag of
        // each pause event is collected too, so a test can tell a pause from an unpause, which
        // have the same type.
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_event_game_to_logic> event;
        while (m_state->game_to_logic_events.pop(event))
        {
            types.push_back(event->get_type());
            if (paused != nullptr &&
                event->get_type() == c_event_game_to_logic_set_is_simulation_paused::type_id)
                paused->push_back(
                    static_cast<c_event_game_to_logic_set_is_simulation_paused&>(*event).is_paused);
        }
        return types;
    }

    // Returns a copy made under the lock. Each call takes a new snapshot, so two expectations in a
    // row may read different moments if input arrives between them.
    c_character_input_state record()
    {
        auto guard = m_state->local_input.lock.lock();
        return m_state->local_input.state;
    }
    // Clears three of the change marks and leaves the values alone, so a held key stays held while
    // the next change can be told apart.
    void clear_changes()
    {
        auto guard = m_state->local_input.lock.lock();
        m_state->local_input.state.buttons_changed = false;
        m_state->local_input.state.axes_changed = 0;
        m_state->local_input.state.move_changed = false;
    }
    static std::int32_t key_of(std::int32_t action)
    {
        // The table is read at each call, so a key that a test has just rebound is found under its
        // new code.
        return input_action_table_get()[static_cast<std::size_t>(action)].key;
    }
    static vx_gamepad_state pad(float x, float y = 0.0f, std::int32_t index = 0)
    {
        return connected_pad(x, y, index);
    }

    // Declared before m_state and so destroyed after it: the states and the provider hold
    // references to this log.
    call_log m_log;
    c_application_data m_application;
    input_provider* m_provider = nullptr;
    std::unique_ptr<c_application_state_game> m_state;
};

// Presses and releases one key per action and looks at its bit. The change mark is cleared before
// each step, so a mark seen afterwards comes from that step.
TEST_F(ApplicationInput, EachBoundKeySetsItsBitOnPressAndClearsItOnRelease)
{
    struct bit_case
    {
        std::int32_t action;
        std::uint32_t bit;
    };
    for (const bit_case c : {bit_case{action_left, 0}, bit_case{action_right, 1}, bit_case{action_up, 2},
                             bit_case{action_down, 3}, bit_case{action_jump, 4}, bit_case{action_crouch, 5},
                             bit_case{action_hotkey_1, 15}})
    {
        SCOPED_TRACE(input_action_table_get()[static_cast<std::size_t>(c.action)].name.c_str());
        const std::int32_t key = key_of(c.action);
        // An unbound action would make the rest of the case meaningless, so the test stops here.
        ASSERT_NE(key, input_binding_no_key);
        clear_changes();
        m_state->on_key(key, 1);
        // Space also holds the vehicle's trigger (bit 10): each group binds its own actions.
        EXPECT_NE(record().buttons[0] & (std::uint64_t{1} << c.bit), 0u);
        EXPECT_TRUE(record().buttons_changed);
        clear_changes();
        m_state->on_key(key, 0);
        // The whole word is compared, not just the tested bit, so any further bit set by the same
        // key must be gone as well.
        EXPECT_EQ(record().buttons[0], 0u);
        EXPECT_TRUE(record().buttons_changed);
        // A second release changes nothing, so nothing is sent again.
        clear_changes();
        m_state->on_key(key, 0);
        EXPECT_FALSE(record().buttons_changed);
    }
    // The key went to the state before the bindings.
    ASSERT_FALSE(m_log.empty());
    // The log is not cleared between the cases, so its first entry is still the press of the first
    // action in the table.
    EXPECT_EQ(m_log.front(), "key " + std::to_string(key_of(action_left)) + " 1");
}

TEST_F(ApplicationInput, NoKeySetsBitsNineOrSixtyThreeAndHotkeysWaitWhileTheHotbarHoldsTheInput)
{
    // Every key but those of the menus.
    const auto plain = [](std::int32_t key)
    {
        // The menu keys are left out because opening a menu resets the record or keeps keys from
        // it, which would hide the bits under test.
        return key != 60 && key != key_of(action_pause) && key != key_of(action_photo_mode) &&
               key != key_of(action_creative_menu);
    };
    for (std::int32_t key = 0; key <= 104; ++key)
    {
        if (plain(key))
            m_state->on_key(key, 1);
    }
    // Guards the next check: a record without any bits would pass it without proving anything.
    EXPECT_NE(record().buttons[0], 0u);
    EXPECT_EQ(record().buttons[0] & ((std::uint64_t{1} << 9) | (std::uint64_t{1} << 63)), 0u);
    EXPECT_EQ(record().buttons[1], 0u);
    // This time the menu keys are included, since the loop sends releases and no presses.
    for (std::int32_t key = 0; key <= 104; ++key)
        m_state->on_key(key, 0);
    EXPECT_EQ(record().buttons[0], 0u);

    m_provider->view.hotbar_holds_input = true;
    m_state->on_key(key_of(action_hotkey_1), 1);
    m_state->on_key(key_of(action_up), 1);
    // Bit 2 alone is set: the movement key still counts, while the hotkey, which would set bit 15,
    // is held back.
    EXPECT_EQ(record().buttons[0], std::uint64_t{1} << 2);
}

TEST_F(ApplicationInput, KeysAndPadsOutsideTheirRangesAndNonFiniteValuesGoNowhere)
{
    // 150 and -1 lie outside the key codes, which the other tests walk from 0 to 104. The empty
    // log shows that the state was not asked either.
    m_state->on_key(150, 1);
    m_state->on_key(-1, 1);
    m_state->on_key_press(150);
    EXPECT_TRUE(m_log.empty());
    // The pad has its stick fully over but carries index 9. If it got through, move.x would no
    // longer be zero.
    vx_gamepad_state far = pad(1.0f, 0.0f, 9);
    m_state->on_gamepad_axes(far);
    m_state->on_action(far, 0, 1);
    // Here the pad is valid and the button number, 48, is out of range.
    m_state->on_action(pad(0.0f), 48, 1);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(record().move.x, 0.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_state->on_gamepad_axes(pad(nan, nan));
    const c_character_input_state after = record();
    EXPECT_FALSE(std::isnan(after.move.x) || std::isnan(after.move.y));
    for (const float axis : after.axes)
        EXPECT_FALSE(std::isnan(axis));
    // The state is still called for a pad with NaN axes, but it receives 0 in their place.
    EXPECT_EQ(m_log.back(), "pad 0 0.000000");
    // One NaN coordinate and an infinite wheel: the state hears of the move, with three zeros.
    m_state->on_mouse_move(nan, 0.5f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_log.back(), "move 0.000000 0.000000 0.000000");
}

TEST_F(ApplicationInput, ThePointerGivesItsMovementAndNoneAfterFocusReturns)
{
    m_state->on_mouse_move(0.5f, 0.5f, 0.0f);
    m_state->on_mouse_move(0.25f, 0.75f, 1.0f);
    m_state->forget_pointer();
    m_state->on_mouse_move(-0.5f, 0.0f, 0.0f);
    EXPECT_EQ(m_log, (call_log{"move 0.000000 0.000000 0.000000", "move -0.250000 0.250000 1.000000",
                               "move 0.000000 0.000000 0.000000"}));
}

// The cases fit a dead zone of 0.3 with the rest stretched to the full range: 0.65 gives (0.65 -
// 0.3) / 0.7 = 0.5, and 1 still gives 1. The edge itself, 0.3, counts as inside.
TEST_F(ApplicationInput, TheStickMovesOutsideItsDeadZoneOnly)
{
    struct stick_case
    {
        float x;
        float move_x;
    };
    for (const stick_case c : {stick_case{0.3f, 0.0f}, stick_case{0.2f, 0.0f}, stick_case{1.0f, 1.0f},
                               stick_case{0.65f, 0.5f}, stick_case{-1.0f, -1.0f}})
    {
        SCOPED_TRACE(c.x);
        m_state->on_gamepad_axes(pad(c.x));
        // The scaled value is not exact in floating point, hence the tolerance. The untouched axis
        // has to be exactly zero.
        EXPECT_NEAR(record().move.x, c.move_x, 1e-6f);
        EXPECT_EQ(record().move.y, 0.0f);
    }
}

TEST_F(ApplicationInput, EscapeGoesToAFocusedTextElementFirst)
{
    // The UI is fixed when the state is built, so each half of the test makes its own state.
    make(false, std::make_unique<focused_text_ui>());
    m_state->on_key(60, 1);
    EXPECT_EQ(m_state->pause_menu_page, 0);
    EXPECT_TRUE(m_log.empty()) << "the text element took it";
    make(false, nullptr);
    m_state->on_key(60, 1);
    EXPECT_EQ(m_state->pause_menu_page, 1);
}

// The same steps run in both roles. Opening the menu queues a pause event for the host and none
// for the client, while closing it queues an unpause for either.
TEST_F(ApplicationInput, PausingPausesOnlyASinglePlayerHostAndClosingUnpausesBoth)
{
    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "host" : "client of a server");
        make(host, nullptr);
        // Holds a key down so that opening the menu has something to release.
        m_state->on_key(key_of(action_up), 1);
        std::vector<bool> paused;
        m_state->on_key(60, 1);
        EXPECT_EQ(m_state->pause_menu_page, 1);
        (void)drop_events(&paused);
        EXPECT_EQ(paused, host ? std::vector<bool>{true} : std::vector<bool>{});
        // Opening it released the held keys, and sends the zeros.
        EXPECT_EQ(record().buttons[0], 0u);
        // All eight axis bits are marked, including axes that were already zero, so the next
        // collection sends each of them.
        EXPECT_EQ(record().axes_changed, 0xFF);
        paused.clear();
        m_state->on_key(60, 1);
        (void)drop_events(&paused);
        EXPECT_EQ(paused, std::vector<bool>{false});
        EXPECT_EQ(m_state->pause_menu_page, 0);
    }
}

TEST_F(ApplicationInput, WhileThePauseMenuIsOpenTheStickResetsTheRecord)
{
    m_state->on_key(key_of(action_up), 1);
    // Opens the menu without a key. The log is cleared afterwards because the earlier key press
    // was written to it.
    m_state->toggle_pause();
    m_log.clear();
    // Two rounds show that the reset happens on each pad report and not just on the first one
    // after the menu opens.
    for (int i = 0; i < 2; ++i)
    {
        {
            auto guard = m_state->local_input.lock.lock();
            // Writes a held button straight into the record, with no change mark, so both the zero
            // and the mark found below must come from the pad report.
            m_state->local_input.state.buttons[0] = 0x4;
            m_state->local_input.state.buttons_changed = false;
        }
        m_state->on_gamepad_axes(pad(1.0f));
        EXPECT_EQ(record().buttons[0], 0u);
        EXPECT_TRUE(record().buttons_changed);
        EXPECT_EQ(record().move.x, 0.0f);
    }
    EXPECT_TRUE(m_log.empty()) << "the state hears nothing while the menu is open";
}

// The first key code no action is bound to.
std::int32_t unbound_key(std::int32_t after = -1)
{
    // Searches upwards from the key behind `after`, so passing an earlier result yields a
    // different key. If all codes up to 104 are bound, the result is input_binding_no_key, which
    // callers must check.
    const input_action_table& table = input_action_table_get();
    for (std::int32_t key = after + 1; key <= 104; ++key)
    {
        if (std::none_of(table.begin(), table.end(), [key](const input_action& a) { return a.key == key; }))
            return key;
    }
    return input_binding_no_key;
}

TEST_F(ApplicationInput, PhotoModeAndCreativeMenuActionsCloseTheMenuAndToggle)
{
    // Neither has a key by default: the player binds them.
    input_action_table& table = input_action_table_get();
    // The second search starts behind the first result; otherwise both actions would get the same
    // key.
    const std::int32_t creative_key = unbound_key();
    const std::int32_t photo_key = unbound_key(creative_key);
    ASSERT_NE(photo_key, input_binding_no_key);
    // This changes the shared table itself, so the bindings must be undone at the end or later
    // tests would find these keys bound.
    table[action_creative_menu].key = creative_key;
    table[action_photo_mode].key = photo_key;
    // The pause menu is opened first so that the creative action has a menu to close.
    m_state->toggle_pause();
    (void)drop_events();
    m_state->on_key(key_of(action_creative_menu), 1);
    EXPECT_EQ(m_state->pause_menu_page, 0);
    EXPECT_TRUE(m_provider->view.creative_menu_open);
    // With the creative menu open the keys leave the record alone; the pause action closes it.
    m_state->on_key(key_of(action_up), 1);
    EXPECT_EQ(record().buttons[0], 0u);
    // With the creative menu open, the pause action is used up by closing it: the pause page stays
    // 0 instead of opening.
    m_state->toggle_pause();
    EXPECT_FALSE(m_provider->view.creative_menu_open);
    EXPECT_EQ(m_state->pause_menu_page, 0);
    (void)drop_events();
    m_state->on_key(key_of(action_photo_mode), 1);
    // Photo mode queues exactly two events, the pause first. The queue was emptied just before, so
    // events from the earlier menu actions do not count.
    EXPECT_EQ(drop_events(),
              (std::vector<std::uint32_t>{c_event_game_to_logic_set_is_simulation_paused::type_id,
                                          c_event_game_to_logic_set_is_photo_mode::type_id}));
    table[action_creative_menu].key = input_binding_no_key;
    table[action_photo_mode].key = input_binding_no_key;
}

// A client's session that is connected: each tick's requests are collected and counted.
class counting_session final : public c_session_hooks
{
public:
    void set_limits(std::uint32_t, const vx_string&) override {}
    void reset_host(vx_network_api&) override {}
    void start_server_session() override {}
    void take_transport_events() override {}
    void send_peer_messages() override {}
    void close_session() override {}
    [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
    [[nodiscard]] std::uint32_t bytes_in() const override { return 0; }
    [[nodiscard]] std::uint32_t bytes_out() const override { return 0; }
    [[nodiscard]] std::uint64_t network_tick() const override { return 0; }
    // Reporting a connection takes the client tick into the branch that collects requests; without
    // it nothing would be counted.
    [[nodiscard]] bool has_server_connection() const override { return true; }
    // Runs the collector on a queue of its own and throws the requests away after counting them.
    // The tick count rises once the collector has returned, so ten ticks mean ten finished
    // collections. Despite its name, buttons_sent counts requests of any type.
    void queue_client_requests(bool&, const local_request_collector& collect) override
    {
        c_client_to_server_request_queue requests;
        if (collect)
            collect(requests);
        ticks += 1;
        buttons_sent += requests.size();
    }

    // The update thread writes both counters while the test's thread reads them, so they are
    // atomic.
    std::atomic<std::uint32_t> ticks{0};
    std::atomic<std::uint32_t> buttons_sent{0};
};

// The update thread's ticks read the record under the input lock while the main thread forwards
// keys and pad axes.
TEST(ApplicationInputThreads, ForwardedKeysAndTheUpdateThreadShareTheRecordUnderItsLock)
{
    network_roles_reset_for_tests();
    set_network_roles(false, false);
    // Declared before the state so that it is destroyed after it; the input states keep a
    // reference to the log.
    call_log log;
    c_application_data application;
    c_application_state_game_parts parts;
    parts.states = std::make_unique<input_provider>(log);
    auto session = std::make_unique<counting_session>();
    // Taken before the session moves into the parts. Moving the unique_ptr leaves the object where
    // it is, so the reference holds while the state owns the session.
    counting_session& counts = *session;
    parts.session = std::move(session);
    c_application_state_game state(std::move(parts));
    state.build(nullptr, application);
    state.switch_state(nullptr, application);
    state.state_switch().request(e_game_state_index::simulation);
    // Entering the simulation starts the update thread, which runs the client ticks.
    state.switch_state(nullptr, application);
    ASSERT_TRUE(state.update_thread_running());
    const std::int32_t up = input_action_table_get()[action_up].key;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends after ten ticks or ten seconds, so a thread that never ticks fails the test instead of
    // hanging it. The key alternates between press and release and the stick goes 1, 0, 0, which
    // keeps changing the record during the ticks.
    for (int i = 0; counts.ticks < 10 && std::chrono::steady_clock::now() < end; ++i)
    {
        state.on_key(up, i % 2 == 0 ? 1 : 0);
        state.on_gamepad_axes(connected_pad(i % 3 == 0 ? 1.0f : 0.0f));
        std::this_thread::yield();
    }
    // The thread is stopped before the results are read, so the counts no longer move between the
    // two checks.
    state.stop_update_thread();
    EXPECT_GE(counts.ticks.load(), 10u);
    EXPECT_GT(counts.buttons_sent.load(), 0u);
    network_roles_reset_for_tests();
}

} // namespace
