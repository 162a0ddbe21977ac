// Handheld equipment over a headless world: the use action of a local player's slot, the per-tick
// step of held items (drains, automatic fire, whistle calls, locator pulses, transponders) and
// loose items lying in the world.

#include "definitions/inventory_item_table.h"
#include "definitions/testing/source_definitions.h"
#include "effects_audio/records/sfx_data.h"
#include "game/logic/handheld/handheld_equipment.h"
#include "game/logic/tests/character_applier_rig.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/link_endpoint.h"
#include "vehicle/components/radio_links_update.h"
#include "world/environment/radio_record.h"
#include "world/environment/transponder_record.h"
#include "world/objects/ropes/rope_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace handheld_item;

// What the equipment reached of the world.
class recording_handheld_world final : public handheld_world
{
public:
    // Visits the records whose pointers a test pushed into `loose`, in that order. The list does
    // not own them, so each record must live as long as the ticks that visit it.
    void for_each_loose_item(const std::function<void(c_object_record&)>& visit) override
    {
        for (c_object_record* record : loose)
            visit(*record);
    }
    // Keeps the whistler's object id instead of a reference, together with the authority flag, so
    // a test can tell which role made the call.
    void call_whistle_creatures(c_scene_object_character& whistler, e_whistle_call call,
                                bool is_authority) override
    {
        calls.push_back({whistler.logic_state.object_id, call, is_authority});
    }
    // The same strength is returned for every position, so a test controls the locator's gain per
    // tick with one number.
    float transponder_strength(const vx_vec3d&) override { return strength; }
    // Time stands still on this clock; whatever the tests see change over time comes from the
    // number of ticks.
    std::int32_t clock_ticks() override { return 0; }
    void send_locator_pulse(std::uint16_t holder) override { pulses.push_back(holder); }
    // Each call makes a new record and counts it. Compared with `released`, the count shows
    // whether handles are handed back as often as they are taken.
    vx_shared_ptr<transponder_record> add_transponder(std::uint32_t) override
    {
        ++added;
        return vx_make_shared<transponder_record>();
    }
    // The handle comes in by reference and is emptied here, which is what turns the caller's own
    // pointer null. The transponder test depends on that when it checks the object record after
    // switching off.
    void release_transponder(vx_shared_ptr<transponder_record>& handle) override
    {
        ++released;
        handle = {};
    }
    float radiation_at(const vx_vec3d&) override { return radiation; }
    // The fake keeps a shared reference to each transmitter it hands out, so the record outlives a
    // holder that lets go of it.
    vx_shared_ptr<radio_record> add_radio_transmitter() override
    {
        transmitters.push_back(vx_make_shared<radio_record>());
        return transmitters.back();
    }
    vx_shared_ptr<radio_record> add_radio_receiver() override
    {
        receivers.push_back(vx_make_shared<radio_record>());
        return receivers.back();
    }
    // Clearing here means `relayed` holds just the voices of the latest round. The spray list
    // below differs: it grows over the whole life of the rig.
    void begin_radio_voices() override { relayed.clear(); }
    // The voices are copied out of the ring, since the reference is only certain to be good during
    // the call.
    void radio_voices(std::uint32_t holder, std::uint16_t peer, const vx_vec3d&,
                      const vx_ring_array<std::uint32_t>& voices) override
    {
        relayed.push_back({holder, peer, std::vector<std::uint32_t>(voices.begin(), voices.end())});
    }

    // Counts the round but leaves `sprays` alone, so a test that expects one spray has to tick
    // once.
    void begin_sprays() override { ++spray_rounds; }
    void spray(std::uint32_t holder, const vx_vec3d& nozzle, const vx_vec3& velocity) override
    {
        sprays.push_back({holder, nozzle, velocity});
    }
    // Hands back whatever draw the test configured and counts the request, so a test can also show
    // that the fluid side was not asked at all.
    hose_draw draw_hose(c_scene_object_character&, const vx_vec3d&) override
    {
        ++draws;
        return hose;
    }
    c_component_definition* remote_seat_definition() override { return seat_definition; }
    // Two conditions make the list count as empty: no sound added here, and no sound claimed from
    // elsewhere through `nothing_else_heard`. After the first added sound it reports false until
    // the rig goes.
    bool heard_sounds_empty() override { return heard.empty() && nothing_else_heard; }
    void add_heard_sound(const vx_vec3d& position, float reach) override
    {
        heard.push_back({position, reach});
    }

    struct sprayed
    {
        std::uint32_t holder;
        vx_vec3d nozzle;
        vx_vec3 velocity;
    };
    struct heard_sound
    {
        vx_vec3d position;
        float reach;
    };
    std::vector<heard_sound> heard;
    // Set to false to pretend that some other source was already heard this tick, without having
    // to build that source.
    bool nothing_else_heard = true;
    std::vector<sprayed> sprays;
    std::uint32_t spray_rounds = 0;
    std::uint32_t draws = 0;
    hose_draw hose;
    // Null unless a test supplies a definition; the remote control test sets it before its first
    // press.
    c_component_definition* seat_definition = nullptr;

    struct whistle_call
    {
        std::uint32_t whistler;
        e_whistle_call call;
        bool is_authority;
    };
    struct relayed_voices
    {
        std::uint32_t holder;
        std::uint16_t peer;
        std::vector<std::uint32_t> voices;
    };
    std::vector<vx_shared_ptr<radio_record>> transmitters;
    std::vector<vx_shared_ptr<radio_record>> receivers;
    std::vector<relayed_voices> relayed;
    std::vector<c_object_record*> loose;
    std::vector<whistle_call> calls;
    std::vector<std::uint16_t> pulses;
    float strength = 0.0f;
    float radiation = 0.0f;
    std::uint32_t added = 0;
    std::uint32_t released = 0;
};

// A world with one player character (peer 2) holding `item` in slot 2, the active slot.
struct equipment_rig : applier_rig
{
    // `authority` fills both role flags, and `local` decides whether the character belongs to this
    // process. The two are independent: a server with a remote player is (true, false), a client
    // with its own player is (false, true).
    explicit equipment_rig(std::int32_t item, bool authority = false, bool local = true)
        : applier_rig(logic_role{authority, authority}), player(add_character(0, 2, local)),
          record(record_of(player))
    {
        // Connected before any press or tick, so every call the equipment makes to the world lands
        // in the recorder.
        world.handheld_equipment = &handheld;
        record.inventory_data.active_index = 2;
        hold(item);
    }
    // Ceasefire lives in the global game settings, not in the rig. Without this reset, a test that
    // turned it on would change the outcome of the tests after it.
    ~equipment_rig() { game_settings_get().ceasefire = false; }

    // Looks the slot up through the active index on each call, so a reference taken before `hold`
    // may name a different slot from the one in use afterwards.
    c_inventory_slot& slot() { return record.inventory_data.slots[record.inventory_data.active_index]; }
    // Replaces the slot as a whole, so flags set for an earlier item do not carry over to the new
    // one. The meaning of `uses` depends on the item: grenades left, a radio channel, or a hose
    // mode.
    void hold(std::int32_t item, std::int32_t uses = 4, float charge = 100.0f)
    {
        // Outfit items go to the outfit slot and everything else to slot 2. The active index moves
        // along with the item, so `press`, `release` and `slot` reach it without being told where
        // it is.
        const std::uint32_t index = inventory_item_get_definition(item).category == item_category_outfit
                                        ? c_character_inventory::outfit_slot
                                        : 2u;
        record.inventory_data.active_index = index;
        slot() = c_inventory_slot{item, charge, uses};
    }
    // Takes the same path as the local player's input: the requests it causes are collected by the
    // world, and the record's slot changes at once. `primary` false stands for the secondary
    // input.
    void press(bool primary = true)
    {
        logic.handheld().use_held_item(events, &record, record.inventory_data.active_index, true, primary,
                                       {});
    }
    void release(bool primary = true)
    {
        logic.handheld().use_held_item(events, &record, record.inventory_data.active_index, false, primary,
                                       {});
    }
    // One call to `tick_equipment` is one game step. Cooldowns, drains and whistle gaps in the
    // tests below are all counted in these steps.
    void tick(std::uint32_t ticks = 1)
    {
        for (std::uint32_t n = 0; n < ticks; ++n)
            logic.handheld().tick_equipment(events);
    }
    // The count covers everything sent since the rig was built, as nothing here empties the list.
    // A test of two presses therefore expects 2, not 1.
    std::uint32_t sent(std::uint32_t type) const
    {
        const auto types = request_types();
        return static_cast<std::uint32_t>(std::count(types.begin(), types.end(), type));
    }
    // Searches from the newest request backwards and returns null when there is none of that type,
    // so callers assert on the pointer before reading it. The request list keeps ownership.
    template <typename Request>
    const Request* last() const
    {
        for (auto it = world.requests.rbegin(); it != world.requests.rend(); ++it)
            if ((*it)->type == Request::kind_id)
                return static_cast<const Request*>(it->get());
        return nullptr;
    }

    // Members are initialised in the order they are declared, so `player` exists by the time
    // `record` is looked up from it. Swapping those two would read an unbound reference.
    recording_handheld_world handheld;
    c_scene_object_character& player;
    c_object_record& record;
};

constexpr std::uint32_t request_sync_slot = c_client_to_server_request_sync_item_slot::kind_id;
constexpr std::uint32_t request_use = c_client_to_server_request_on_use_inventory_equipment::kind_id;
constexpr std::uint32_t request_sound = c_client_to_server_request_play_equipment_sfx::kind_id;
constexpr std::uint32_t request_projectile = c_client_to_server_request_spawn_projectile::kind_id;
constexpr std::uint32_t request_reload = c_client_to_server_request_reload_handheld_equipment::kind_id;
constexpr std::uint32_t request_parachute = c_client_to_server_request_set_parachute_open::kind_id;

// `act` prepares and drives the rig, `check` reads the result. Some rows also check halfway inside
// `act`, where a later press would hide the state of interest.
struct use_case
{
    const char* name;
    std::function<void(equipment_rig&)> act;
    std::function<void(equipment_rig&)> check;
};

// Runs each row on a fresh rig with an empty hand, so neither requests nor slot state pass from
// one row to the next. The row itself chooses the item through `hold`.
TEST(HandheldUse, EachItemsRowDoesWhatItsConditionAllows)
{
    const std::vector<use_case> cases = {
        {"a parachute falling at 15 m/s does nothing",
         [](equipment_rig& rig)
         {
             rig.hold(parachute, 1);
             // Negative y is downwards. This row and the next bracket the opening speed: 15 m/s is
             // too slow and 25 m/s is enough.
             rig.player.velocity = {0.0f, -15.0f, 0.0f};
             rig.press();
         },
         [](equipment_rig& rig)
         {
             // Compares the whole request list with an empty one, so a stray sound or slot sync
             // would fail the row as well.
             EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{});
             EXPECT_EQ(rig.slot().uses, 1);
             EXPECT_FALSE(rig.slot().is_active);
         }},
        {"a parachute falling at 25 m/s opens once and takes one use",
         [](equipment_rig& rig)
         {
             // Starts with two uses so that one is left after opening, and the slot keeps its item
             // for the checks that follow.
             rig.hold(parachute, 2);
             rig.player.velocity = {0.0f, -25.0f, 0.0f};
             rig.press();
         },
         [](equipment_rig& rig)
         {
             EXPECT_EQ(rig.sent(request_parachute), 1u);
             EXPECT_EQ(rig.sent(request_use), 1u);
             EXPECT_EQ(rig.slot().uses, 1);
             EXPECT_TRUE(rig.slot().is_active);
             // Opening shows in two places at once, the object record and the character, without
             // waiting for an answer to the request.
             EXPECT_TRUE(rig.record.is_parachute_open);
             EXPECT_EQ(rig.player.parachute_open, 1);
         }},
        {"a flashlight switched on is heard at 1.0, off at 0.9",
         [](equipment_rig& rig)
         {
             rig.hold(flashlight);
             rig.press();
             // Read before the second press, because `last` returns the newest sound and the
             // switch-off sound would take its place.
             const auto* on = rig.last<c_client_to_server_request_play_equipment_sfx>();
             ASSERT_NE(on, nullptr);
             EXPECT_EQ(on->value_b, 1.0f);
             EXPECT_TRUE(rig.slot().is_active);
             rig.release();
             EXPECT_TRUE(rig.slot().is_active) << "a toggle stays on when released";
             rig.press();
         },
         [](equipment_rig& rig)
         {
             const auto* off = rig.last<c_client_to_server_request_play_equipment_sfx>();
             ASSERT_NE(off, nullptr);
             EXPECT_EQ(off->value_b, 0.9f);
             EXPECT_EQ(std::string(off->sound_name.view()), "primary");
             EXPECT_FALSE(rig.slot().is_active);
             // Two presses with a release between them give two use requests; the release adds
             // none, because it changes nothing on a toggle.
             EXPECT_EQ(rig.sent(request_use), 2u);
         }},
        {"first aid names the hovered character",
         [](equipment_rig& rig)
         {
             rig.hold(first_aid, 2);
             // The user stays at full health here, so the request can only come from the hurt
             // character under the crosshair.
             c_object_record& hurt = rig.record_of(rig.add_character(1));
             hurt.pseudo_health = 40.0f;
             // The target is taken from the interaction's hovered object, not from a distance
             // search, so setting the id is enough.
             rig.logic.interaction().hovered_object().record_id = hurt.id;
             rig.press();
         },
         [](equipment_rig& rig)
         {
             const auto* recover = rig.last<c_client_to_server_request_recover_character>();
             ASSERT_NE(recover, nullptr);
             EXPECT_EQ(recover->character_id, rig.logic.interaction().hovered_object().record_id);
             EXPECT_EQ(recover->amount, 50.0f);
             EXPECT_EQ(rig.slot().uses, 1);
         }},
        {"first aid without a target names the user",
         [](equipment_rig& rig)
         {
             rig.hold(first_aid, 2);
             // Nothing is hovered, and the user is below full health, which is what makes the item
             // fall back to its holder.
             rig.record.pseudo_health = 60.0f;
             rig.press();
         },
         [](equipment_rig& rig)
         {
             const auto* recover = rig.last<c_client_to_server_request_recover_character>();
             ASSERT_NE(recover, nullptr);
             EXPECT_EQ(recover->character_id, rig.record.id);
         }},
        {"first aid at full health does nothing",
         [](equipment_rig& rig)
         {
             rig.hold(first_aid, 2);
             // With no target and nothing to heal, the use is refused before anything is spent:
             // both uses remain.
             rig.press();
         },
         [](equipment_rig& rig)
         {
             EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{});
             EXPECT_EQ(rig.slot().uses, 2);
         }},
        {"the last grenade leaves its slot empty and synced, thrown against the look",
         [](equipment_rig& rig)
         {
             // A single grenade, so this throw takes the count from 1 to 0 and the slot has to be
             // emptied.
             rig.hold(grenade, 1);
             rig.press();
         },
         [](equipment_rig& rig)
         {
             const auto* grenade_request = rig.last<c_client_to_server_request_spawn_grenade>();
             ASSERT_NE(grenade_request, nullptr);
             const vx_mat3 look = rig.player.look_rotation(false);
             // The throw is built from the look's columns: 3 against the first and 12 against the
             // third. With an identity look that is (-3, 0, -12), a speed of about 12.4.
             const vx_vec3 expected = look.column(0) * -3.0f - look.column(2) * 12.0f;
             EXPECT_NEAR(grenade_request->velocity.x, expected.x, 1e-5f);
             EXPECT_NEAR(grenade_request->velocity.y, expected.y, 1e-5f);
             EXPECT_NEAR(grenade_request->velocity.z, expected.z, 1e-5f);
             // Item 0 marks an empty slot. The slot is cleared locally and the same empty slot is
             // sent, so both sides agree on what is left.
             EXPECT_EQ(rig.slot().item, 0);
             const auto* sync = rig.last<c_client_to_server_request_sync_item_slot>();
             ASSERT_NE(sync, nullptr);
             EXPECT_EQ(sync->slot_index, 2u);
             EXPECT_EQ(sync->item.item, 0);
         }},
        {"a suppressed slot ignores the primary input",
         [](equipment_rig& rig)
         {
             rig.hold(flashlight);
             // The flashlight would otherwise switch on at this press, as an earlier row shows, so
             // the flag alone explains the missing requests.
             rig.slot().is_surpressed = true;
             rig.press();
         },
         [](equipment_rig& rig)
         {
             EXPECT_FALSE(rig.slot().is_active);
             EXPECT_EQ(rig.request_types(), std::vector<std::uint32_t>{});
         }},
        {"a welding torch works only while held, the dry one not in water",
         [](equipment_rig& rig)
         {
             rig.hold(torch);
             rig.player.submersion = 0.5f;
             rig.press();
             EXPECT_FALSE(rig.slot().is_active);
             // The submersion of 0.5 is still in force, so the only difference from the refused
             // press above is the item.
             rig.hold(underwater_torch);
             rig.press();
             EXPECT_TRUE(rig.slot().is_active);
             // Unlike the flashlight's toggle, letting go of the input ends the use of a torch.
             rig.release();
         },
         [](equipment_rig& rig) { EXPECT_FALSE(rig.slot().is_active); }},
    };
    for (const use_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        equipment_rig rig(0);
        c.act(rig);
        c.check(rig);
    }
}

TEST(HandheldUse, TheRadioSecondaryCyclesItsChannelsThenSwitchesOff)
{
    equipment_rig rig(radio);
    // On a radio `uses` is the channel, with -1 for off. `hold` leaves it at 4, so it is set to 0
    // to see the complete cycle.
    rig.slot().uses = 0;
    std::vector<std::int32_t> channels;
    // Nine presses take the channel from 0 through 1 to 8 and then to -1.
    for (int n = 0; n < 9; ++n)
    {
        rig.press(false);
        channels.push_back(rig.slot().uses);
    }
    EXPECT_EQ(channels, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, -1}));
    EXPECT_EQ(rig.sent(request_use), 9u) << "every tuning is reported";
    // Off: the push-to-talk does nothing; a further press starts again at 0.
    rig.press();
    EXPECT_FALSE(rig.slot().is_active);
    rig.press(false);
    EXPECT_EQ(rig.slot().uses, 0);
    rig.press();
    EXPECT_TRUE(rig.slot().is_active) << "talking on channel 0";
    rig.press(false);
    EXPECT_EQ(rig.slot().uses, 0) << "no tuning while talking";
}

// Runs the same table with and without ceasefire. The first pass proves that each row does send
// its request, so a count of zero in the second pass can be put down to the ceasefire.
TEST(HandheldUse, CeasefireStopsEveryShotChargeAndThrowButNotReloads)
{
    struct ceasefire_case
    {
        std::int32_t item;
        bool primary;
        std::uint32_t request;
        // Whether the request still goes out during a ceasefire; without one, every row expects
        // exactly one.
        bool sent;
    };
    // Reloading a weapon with the secondary input passes in a ceasefire, while the primary input
    // of the ammo items sends the same request and is held back. The rule therefore depends on the
    // item and the input, not on the request type.
    const ceasefire_case cases[] = {
        {speargun, true, request_projectile, false},
        {pistol, true, request_projectile, false},
        {c4, true, c_client_to_server_request_place_bomb::kind_id, false},
        {detonator, true, c_client_to_server_request_detonate_bomb::kind_id, false},
        {detonator, false, c_client_to_server_request_detonate_bomb::kind_id, false},
        {grenade, true, c_client_to_server_request_spawn_grenade::kind_id, false},
        {speargun_ammo, true, request_reload, false},
        {rifle_ammo, true, request_reload, false},
        {speargun, false, request_reload, true},
        {pistol, false, request_reload, true},
        {smg, false, request_reload, true},
        {rifle, false, request_reload, true},
    };
    for (const bool ceasefire : {false, true})
    {
        for (const ceasefire_case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "item " << c.item << (c.primary ? " primary" : " secondary")
                                            << (ceasefire ? " in ceasefire" : ""));
            equipment_rig rig(c.item);
            // Gives the bomb a valid spot, so that an unsent request cannot be blamed on the
            // placement. The other items are given it too, to keep the loop the same for all rows.
            rig.logic.handheld().bomb_preview().is_valid = true;
            game_settings_get().ceasefire = ceasefire;
            rig.press(c.primary);
            // The condition covers both operands of `||`: the pistol's primary gives 1 without
            // ceasefire and 0 with it, its secondary gives 1 in both passes.
            EXPECT_EQ(rig.sent(c.request), !ceasefire || c.sent ? 1u : 0u);
        }
    }
}

TEST(HandheldUse, TheAuthorityKeepsTheRadioStateInTheCharactersEndpoint)
{
    equipment_rig rig(radio, true, false);
    // The event's slot carries the link state: `uses` 6 becomes the channel, and a charge of 25
    // out of 100 becomes a power of 0.25.
    c_inventory_slot talking{radio, 25.0f, 6};
    talking.is_active = true;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, talking);
    EXPECT_EQ(rig.player.radio_link.transmitting, 1);
    EXPECT_EQ(rig.player.radio_link.channel, 6);
    EXPECT_FLOAT_EQ(rig.player.radio_link.power, 0.25f);
    talking.is_active = false;
    // A flat battery brings the power down to 0 in the endpoint, along with the transmitting flag
    // that follows `is_active`.
    talking.oxygen = 0.0f;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, talking);
    EXPECT_EQ(rig.player.radio_link.transmitting, 0);
    EXPECT_EQ(rig.player.radio_link.power, 0.0f);
    // A client keeps no radio state of its own.
    equipment_rig client(radio, false, false);
    client.logic.inventory().apply_on_use_inventory_equipment(client.events, client.record.id, 2,
                                                              c_inventory_slot{radio, 50.0f, 3});
    // The endpoint still has -1 although the event named channel 3, which shows the client did not
    // copy it.
    EXPECT_EQ(client.player.radio_link.channel, -1);
}

// Sets the slot in use directly, without a press, so every projectile counted comes from the tick
// step.
TEST(HandheldTick, AutomaticWeaponsFireAfterTheirCooldownAndNotInCeasefire)
{
    struct fire_case
    {
        std::int32_t item;
        std::uint32_t ticks;
        std::uint32_t shots;
        bool ceasefire;
        bool local;
    };
    // The counts fit a shot on the first tick and then one every 3 ticks for the smg (1, 4, 7) and
    // every 7 for the rifle (1, 8). Pairs such as 3 and 4 ticks pin the cooldown to the exact
    // tick.
    const fire_case cases[] = {
        {smg, 3, 1, false, true},   {smg, 4, 2, false, true},   {smg, 7, 3, false, true},
        {rifle, 7, 1, false, true}, {rifle, 8, 2, false, true}, {smg, 7, 0, true, true},
        {smg, 7, 0, false, false},
    };
    for (const fire_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " for " << c.ticks << " ticks");
        equipment_rig rig(c.item, false, c.local);
        // Thirty rounds are far more than any row fires, so the magazine cannot limit the count.
        // Each shot takes one: 7 ticks of smg leave 27.
        rig.slot().uses = 30;
        rig.slot().is_active = true;
        game_settings_get().ceasefire = c.ceasefire;
        rig.tick(c.ticks);
        EXPECT_EQ(rig.sent(request_projectile), c.shots);
        EXPECT_EQ(rig.slot().uses, 30 - static_cast<std::int32_t>(c.shots));
    }
}

TEST(HandheldTick, ChargeDrainsByTheItemsTimeOnlyForItsOwner)
{
    struct drain_case
    {
        std::int32_t item;
        float rate;
        bool local;
        bool authority;
        float per_tick;
    };
    // The amounts are charge per tick. At rate 1 the locator loses about 0.00056, at rate 400
    // about 0.22, and the flashlight, with half the drain time, about 0.0011.
    const drain_case cases[] = {
        {locator, 1.0f, true, false, 100.0f / 3000.0f / 60.0f},
        {locator, 400.0f, true, false, 400.0f * 100.0f / 3000.0f / 60.0f},
        {flashlight, 1.0f, true, false, 100.0f / 1500.0f / 60.0f},
        // The server does not drain a remote player's flashlight.
        {flashlight, 1.0f, false, true, 0.0f},
        // Binoculars have no drain time.
        {binoculars, 1.0f, true, false, 0.0f},
    };
    for (const drain_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " at rate " << c.rate);
        equipment_rig rig(c.item, c.authority, c.local);
        rig.world.rate = c.rate;
        rig.slot().is_active = true;
        rig.tick();
        // The tolerance is smaller than the least non-zero drain in the table, so an item that
        // failed to drain would not pass unnoticed.
        EXPECT_NEAR(rig.slot().oxygen, 100.0f - c.per_tick, 1e-4f);
    }
}

// The charge runs from 100 to 0 and a second has 60 steps: 3000 s means 180000 ticks at rate 1,
// and 450 ticks at rate 400.
TEST(HandheldRules, TheDrainRunsAnItemFromFullToEmptyInItsDrainTime)
{
    EXPECT_FLOAT_EQ(item_drain_per_tick(radio, 1.0f), 100.0f / 3000.0f / 60.0f);
    EXPECT_FLOAT_EQ(item_drain_per_tick(radio, 400.0f), 400.0f * 100.0f / 3000.0f / 60.0f);
    EXPECT_EQ(item_drain_per_tick(smg, 1.0f), 0.0f);
    // A rate that is not finite gives no drain at all. Passed on, an infinite drain would spoil
    // the charge it is subtracted from.
    EXPECT_EQ(item_drain_per_tick(radio, std::numeric_limits<float>::infinity()), 0.0f);
    // An item number such as 9999 also gives 0 rather than a failure, so callers need not check
    // the number first.
    EXPECT_EQ(item_drain_per_tick(9999, 1.0f), 0.0f);
}

TEST(HandheldTick, AFlashlightRunDownStopsAndIsReported)
{
    equipment_rig rig(flashlight);
    rig.slot().is_active = true;
    // Less than one tick's drain at rate 1 (about 0.0011), so this tick must stop at 0 and not
    // leave a negative charge.
    rig.slot().oxygen = 0.001f;
    rig.tick();
    EXPECT_EQ(rig.slot().oxygen, 0.0f);
    EXPECT_FALSE(rig.slot().is_active);
    // The item goes out by itself with no press behind it, so this use request is how the others
    // learn of it.
    const auto* use = rig.last<c_client_to_server_request_on_use_inventory_equipment>();
    ASSERT_NE(use, nullptr);
    EXPECT_FALSE(use->item.is_active);
    EXPECT_FALSE(rig.record.is_flashlight);
}

// Blows as the authority sees them: request 78's use event in use, `ticks` ticks, then out of use.
void blow(equipment_rig& rig, std::uint32_t ticks)
{
    // Works on a copy: the rig's own slot changes only through the applied event, as it would for
    // a remote player. The blow is timed by the ticks between the two events.
    c_inventory_slot slot = rig.slot();
    slot.is_active = true;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, slot);
    rig.tick(ticks);
    slot.is_active = false;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, slot);
}

// Each blow is followed by 10 quiet ticks (0.16 s), too few to end the sequence, so the blows of a
// row are judged together. The final 48 ticks bring the silence to 58 ticks, about 0.93 s, and the
// call is made within that time.
TEST(HandheldTick, WhistleBlowsCallTrainedCreaturesOnceTheGapEnds)
{
    struct whistle_case
    {
        const char* name;
        std::vector<std::uint32_t> blows;
        e_whistle_call call;
    };
    // 0.016 s a tick: 20 ticks are 0.32 s (short), 40 ticks 0.64 s (long).
    const whistle_case cases[] = {
        {"two short blows come", {20, 20}, e_whistle_call::come},
        {"one short blow calls nothing", {20}, e_whistle_call::none},
        {"a long blow stays", {40}, e_whistle_call::stay},
        {"short then long stays", {20, 40}, e_whistle_call::stay},
    };
    for (const whistle_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An authority with a remote holder, so the blows are known from use events and not from
        // local input.
        equipment_rig rig(dog_whistle, true, false);
        for (const std::uint32_t ticks : c.blows)
        {
            blow(rig, ticks);
            rig.tick(10);
        }
        EXPECT_EQ(rig.handheld.calls.size(), 0u) << "no call before the gap";
        rig.tick(48);
        if (c.call == e_whistle_call::none)
        {
            EXPECT_EQ(rig.handheld.calls.size(), 0u);
        }
        else
        {
            // One sequence gives one call, however many blows it had and however many ticks of
            // silence follow.
            ASSERT_EQ(rig.handheld.calls.size(), 1u);
            EXPECT_EQ(rig.handheld.calls[0].call, c.call);
            EXPECT_TRUE(rig.handheld.calls[0].is_authority);
        }
        // The blows are dropped once the gap has ended, even when they called nothing. Otherwise a
        // lone short blow would join the next one and turn into a call.
        EXPECT_EQ(rig.player.whistle_blows.size(), 0u);
    }
}

TEST(HandheldTick, TheServerCountsNoBlowFromAUseNamingAnItemItsRecordLacks)
{
    equipment_rig rig(binoculars, true, false);
    // The event names a whistle while the record holds binoculars in the same slot. Blows have to
    // follow the record, or a client could whistle without owning one.
    c_inventory_slot claimed{dog_whistle, 0.0f, 0};
    claimed.is_active = true;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, claimed);
    EXPECT_EQ(rig.slot().item, binoculars) << "the record keeps its item";
    rig.tick(20);
    claimed.is_active = false;
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, claimed);
    // The end of use is sent twice. Had either counted as a short blow, the list would not be
    // empty, and two of them would mean `come`.
    rig.logic.inventory().apply_on_use_inventory_equipment(rig.events, rig.record.id, 2, claimed);
    EXPECT_EQ(rig.player.whistle_blows.size(), 0u);
    // 60 ticks are longer than the silence that releases a call in the whistle test above, so a
    // pending blow would have shown by now.
    rig.tick(60);
    EXPECT_EQ(rig.handheld.calls.size(), 0u);
}

TEST(HandheldTick, WhistleBlowsKeepOnlyTheNewest)
{
    vx_ring_array<std::uint8_t> blows;
    // Thirty-nine long blows and one short one at the end. The last entry being short proves that
    // the oldest are thrown out, not the newest refused.
    for (int n = 0; n < 40; ++n)
        append_whistle_blow(blows, n == 39 ? 0.1f : 1.0f);
    EXPECT_EQ(blows.size(), whistle_blows_kept);
    EXPECT_EQ(blows.at(blows.size() - 1), whistle_blow_short);
    // The list ends in a short blow but still holds long ones, and that is enough for `stay`.
    EXPECT_EQ(whistle_call_of(blows), e_whistle_call::stay);
}

TEST(HandheldTick, TheLocatorPulsesOnTheAuthorityOncePerTenAccumulated)
{
    equipment_rig rig(locator, true, false);
    rig.slot().is_active = true;
    // A strength of 1 adds 1 per tick, so the sum reaches 10 on the tenth tick and again on the
    // twentieth.
    rig.handheld.strength = 1.0f;
    rig.tick(9);
    EXPECT_EQ(rig.handheld.pulses.size(), 0u);
    rig.tick(1);
    ASSERT_EQ(rig.handheld.pulses.size(), 1u);
    // The pulse names its holder by peer id, the 2 the rig gave its character, and not by object
    // id.
    EXPECT_EQ(rig.handheld.pulses[0], 2u);
    rig.tick(10);
    EXPECT_EQ(rig.handheld.pulses.size(), 2u);
    EXPECT_FLOAT_EQ(rig.slot().oxygen, 100.0f) << "the server does not drain a remote player's locator";

    equipment_rig client(locator, false, true);
    client.slot().is_active = true;
    client.handheld.strength = 1.0f;
    client.tick(30);
    EXPECT_EQ(client.handheld.pulses.size(), 0u) << "only the authority pulses";
}

TEST(HandheldTick, TransponderHandlesFollowTheItemOnTheAuthority)
{
    // Held: automatic mode switches it on in water; the record's handle is listed while on.
    equipment_rig rig(transponder, true, false);
    // On a transponder `uses` 1 selects automatic mode and 0 manual. The player starts dry, so the
    // first tick leaves it off and asks for no handle.
    rig.slot().uses = 1;
    rig.tick();
    EXPECT_EQ(rig.record.transponder.get(), nullptr);
    rig.player.submersion = 1.0f;
    rig.tick();
    ASSERT_NE(rig.record.transponder.get(), nullptr);
    EXPECT_TRUE(rig.record.transponder->is_transmitting);
    rig.slot().is_active = false;
    // Clearing `is_active` alone would not do: the player is still under water, and automatic mode
    // would switch it on again in the next tick.
    rig.slot().uses = 0;
    rig.tick();
    EXPECT_EQ(rig.record.transponder.get(), nullptr);
    // The record existed for several steps but was added once and released once, so a handle is
    // kept while the item stays on.
    EXPECT_EQ(rig.handheld.added, 1u);
    EXPECT_EQ(rig.handheld.released, 1u);

    // Loose: runs down on the authority and lets its handle go when off.
    c_object_record& loose = rig.add_object(dynamic_object_type_equipment);
    // Charge for exactly two ticks. The first leaves one tick's worth and lists the handle; the
    // second reaches 0, switches the item off and releases it.
    loose.item_data = c_inventory_slot{transponder, 2.0f * item_drain_per_tick(transponder, 1.0f), 0};
    loose.item_data.is_active = true;
    rig.handheld.loose.push_back(&loose);
    rig.tick();
    ASSERT_NE(loose.transponder.get(), nullptr);
    EXPECT_TRUE(loose.transponder->is_transmitting);
    rig.tick();
    EXPECT_FALSE(loose.item_data.is_active);
    EXPECT_EQ(loose.item_data.oxygen, 0.0f);
    EXPECT_EQ(loose.transponder.get(), nullptr);
    // One release from the held transponder and one from the loose one; the total covers the whole
    // rig.
    EXPECT_EQ(rig.handheld.released, 2u);
}

TEST(HandheldTick, AClientLeavesLooseItemsToTheAuthority)
{
    // The player's own hand is empty, so nothing but the loose strobe could lose charge here.
    equipment_rig rig(0, false, true);
    c_object_record& loose = rig.add_object(dynamic_object_type_equipment);
    loose.item_data = c_inventory_slot{strobe, 50.0f, 0};
    loose.item_data.is_active = true;
    rig.handheld.loose.push_back(&loose);
    rig.tick(5);
    EXPECT_EQ(loose.item_data.oxygen, 50.0f);
}

// Each run builds its own rig, so the seed is the only thing that can tell two runs apart.
TEST(HandheldTick, GeigerClicksRepeatFromTheSeed)
{
    const auto run = [](std::uint32_t seed)
    {
        equipment_rig rig(geiger);
        rig.slot().is_active = true;
        rig.handheld.radiation = 2.5f;
        // The generator's state is returned by reference and has to be set before the first tick,
        // because that tick may already draw from it.
        rig.logic.handheld().equipment_random() = seed;
        std::vector<float> levels;
        for (int n = 0; n < 20; ++n)
        {
            rig.tick();
            levels.push_back(rig.logic.handheld().geiger_accumulator());
        }
        // `uses` serves as the geiger's display: a radiation of 2.5 shows as 3.
        EXPECT_EQ(rig.slot().uses, 3) << "ceil of the level";
        // Every level read after a tick is below the click level, so the accumulator is brought
        // down in the same tick in which it clicks.
        EXPECT_LT(*std::max_element(levels.begin(), levels.end()), geiger_click_level);
        return levels;
    };
    // The levels are compared exactly, float by float, so even the smallest change in the order or
    // number of random draws would show.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(HandheldRules, CompassHeadingsAreWholeDegreesOfTheView)
{
    struct heading_case
    {
        vx_vec3 axis;
        std::int32_t degrees;
    };
    // The view looks along the negated third axis; (0, -1) in (x, z) is 0 degrees.
    const heading_case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0},  {{0.0f, 0.0f, -1.0f}, 180},
        {{1.0f, 0.0f, 0.0f}, 90}, {{-1.0f, 0.0f, 0.0f}, 270},
        {{0.0f, 1.0f, 0.0f}, 0},  {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f}, 0},
    };
    for (const heading_case& c : cases)
    {
        const std::int32_t degrees = compass_heading_degrees(c.axis);
        // Accepts a neighbouring degree, because rounding to whole degrees can fall on either
        // side. The modulo makes 359 a neighbour of 0, while the range check below still refuses
        // 360.
        EXPECT_TRUE(degrees == c.degrees || degrees == (c.degrees + 359) % 360 ||
                    degrees == (c.degrees + 1) % 360)
            << c.axis.x << "," << c.axis.z << " gave " << degrees;
        EXPECT_GE(degrees, 0);
        EXPECT_LE(degrees, 359);
    }
}

TEST(HandheldTick, ARadioTalksThroughItsTransmitterAndListensThroughItsReceiver)
{
    struct radio_case
    {
        const char* name;
        std::int32_t channel;
        float charge;
        bool talking;
        float signal;
        bool authority;
        bool transmits;
        bool relays;
    };
    // The relay needs everything at once: the authority, a channel, charge, a signal and a holder
    // who is not talking. Each row that relays nothing breaks at least one of these.
    const radio_case cases[] = {
        {"talking on channel 4", 4, 50.0f, true, 0.0f, true, true, false},
        {"listening with a signal", 4, 50.0f, false, 0.6f, true, false, true},
        {"listening on a client", 4, 50.0f, false, 0.6f, false, false, false},
        {"switched off", -1, 50.0f, true, 0.6f, true, false, false},
        {"flat", 4, 0.0f, true, 0.6f, true, false, false},
    };
    for (const radio_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        equipment_rig rig(radio, c.authority, true);
        // The third argument is the charge and the second the channel, since a radio keeps its
        // channel in `uses`.
        rig.hold(radio, c.channel, c.charge);
        rig.slot().is_active = c.talking;
        rig.player.radio_signal.value = c.signal;
        // A radio that had been on before keeps records to be silenced.
        vx_shared_ptr<radio_record> old_transmitter = vx_make_shared<radio_record>();
        old_transmitter->transmitting = true;
        // This is the holder's own peer id. A talking radio must still end up with one voice, so
        // the list has to be rebuilt each tick and not added to.
        old_transmitter->voices.push_back(2);
        rig.player.radio_transmitter = old_transmitter;
        rig.tick();

        const radio_record* transmitter = rig.player.radio_transmitter.get();
        ASSERT_NE(transmitter, nullptr);
        EXPECT_EQ(transmitter->transmitting, c.transmits);
        EXPECT_EQ(transmitter->voices.size(), c.transmits ? 1u : 0u);
        if (c.transmits)
        {
            EXPECT_EQ(transmitter->voices.at(0), 2u) << "the holder's peer";
            EXPECT_EQ(transmitter->channel, c.channel);
        }
        // Channel 0 would count as a channel; only -1 means off. Without a channel or charge the
        // receiver is absent altogether, while the transmitter record stays and is silenced.
        const bool has_channel = c.channel != -1 && c.charge > 0.0f;
        EXPECT_EQ(rig.player.radio_receiver.get() != nullptr, has_channel);
        if (const radio_record* receiver = rig.player.radio_receiver.get())
        {
            // While the holder talks, the receiver is silent whatever signal the character picks
            // up, so a radio works in one direction at a time.
            EXPECT_FLOAT_EQ(receiver->signal, c.talking ? 0.0f : c.signal);
        }
        // A client gets as far as a receiver with a signal, but it relays no voices; that step
        // belongs to the authority.
        ASSERT_EQ(rig.handheld.relayed.size(), c.relays ? 1u : 0u);
        if (c.relays)
        {
            EXPECT_EQ(rig.handheld.relayed[0].holder, rig.record.id);
            EXPECT_EQ(rig.handheld.relayed[0].peer, 2u);
        }
    }
}

TEST(HandheldTick, ARadioGoneFromTheSlotsStopsTransmitting)
{
    equipment_rig rig(radio, true, true);
    rig.hold(radio, 3, 50.0f);
    rig.slot().is_active = true;
    rig.tick();
    ASSERT_NE(rig.player.radio_transmitter.get(), nullptr);
    EXPECT_TRUE(rig.player.radio_transmitter->transmitting);
    // The slot is emptied directly, with no release or switch-off before it, as when the item is
    // taken away in the middle of a sentence.
    rig.slot() = c_inventory_slot{};
    rig.tick();
    // The character keeps its transmitter record, so the tick must silence it even though no radio
    // is left to process. Otherwise the holder would go on being heard.
    EXPECT_FALSE(rig.player.radio_transmitter->transmitting);
    EXPECT_TRUE(rig.player.radio_transmitter->voices.empty());
}

TEST(HandheldTick, HosesAndExtinguishersSprayAlongTheAim)
{
    struct spray_case
    {
        const char* name;
        std::int32_t item;
        // Hose mode, or the extinguisher's in-use state (1 on).
        std::int32_t mode;
        hose_draw draw;
        bool sprays;
        float speed;
    };
    // Flow 0.101: 20 x sqrt(0.1) x 2 a.
    const float jet = 20.0f * std::sqrt(0.1f) * 2.0f;
    // Strength is pressure less depth, divided by 100 and kept within 0 to 1: 50 gives 0.5, 150
    // under 20 m gives 1.3 and so 1, 10 under 30 m gives 0. The flow counts above a floor of
    // 0.001. The jet is about 12.6 at full strength, and half that in the first row.
    const spray_case cases[] = {
        {"a hose at pressure 50 sprays at strength 0.5",
         hose,
         1,
         {true, 0.101f, 50.0f, 0.0f},
         true,
         jet * 0.5f},
        {"at pressure 130 under 20 m of water, strength 1",
         hose,
         1,
         {true, 0.101f, 150.0f, 20.0f},
         true,
         jet},
        {"pressure above 100 is still strength 1", hose, 1, {true, 0.101f, 400.0f, 0.0f}, true, jet},
        {"deeper than the pressure: the water only dribbles",
         hose,
         1,
         {true, 0.101f, 10.0f, 30.0f},
         true,
         0.0f},
        {"at the least flow nothing leaves", hose, 1, {true, 0.001f, 50.0f, 0.0f}, false, 0.0f},
        {"tied to no fluid port", hose, 1, {false, 0.5f, 50.0f, 0.0f}, false, 0.0f},
        {"a hose in mode 0 only carries", hose, 0, {true, 0.101f, 50.0f, 0.0f}, false, 0.0f},
        {"an extinguisher in use", extinguisher, 1, {}, true, 0.5f},
        {"an extinguisher not in use", extinguisher, 0, {}, false, 0.0f},
    };
    for (const spray_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The server's view of a remote player: nothing drains, the spray still flies.
        rope_record rope;
        // The rig is declared after the rope it will point to, so it is destroyed first and its
        // character does not outlive that rope.
        equipment_rig rig(c.item, true, false);
        rig.player.set_held_rope(&rope);
        rig.player.logic_state.eye_position = {10.0, 2.0, -4.0};
        // The two items keep their state in different places: a hose's mode sits in `uses`, while
        // the extinguisher goes by `is_active` alone, set on the next line.
        rig.hold(c.item, c.item == hose ? c.mode : 0, 100.0f);
        rig.slot().is_active = c.item == hose || c.mode == 1;
        rig.handheld.hose = c.draw;
        // Our hose has no sound of its own: a bound source shows the levels the spray sets, before
        // the held item's sound step rebinds it to the item's (none).
        sfx_data hose_sound;
        hose_sound.layers.emplace_back();
        rig.player.equipment_loop_sound.bind(nullptr, &hose_sound);
        rig.tick();
        // The round is opened on every tick, also when nothing sprays.
        EXPECT_EQ(rig.handheld.spray_rounds, 1u);
        // Fluid is drawn in mode 1 alone, and also when the draw then turns out to have no port or
        // too little flow. In mode 0 the world is not asked.
        EXPECT_EQ(rig.handheld.draws, c.item == hose && c.mode == 1 ? 1u : 0u);
        ASSERT_EQ(rig.handheld.sprays.size(), c.sprays ? 1u : 0u);
        EXPECT_EQ(rig.slot().oxygen, 100.0f);
        if (!c.sprays)
            continue;
        const auto& spray = rig.handheld.sprays[0];
        const vx_vec3 aim = rig.player.look_rotation(false).column(2);
        EXPECT_EQ(spray.holder, rig.record.id);
        // The nozzle sits 0.1 from the eye along the aim, so its position follows the look and not
        // the character's origin.
        EXPECT_NEAR(spray.nozzle.x, 10.0 + 0.1 * aim.x, 1e-6);
        EXPECT_NEAR(spray.nozzle.y, 2.0 + 0.1 * aim.y, 1e-6);
        EXPECT_NEAR(spray.nozzle.z, -4.0 + 0.1 * aim.z, 1e-6);
        EXPECT_NEAR(spray.velocity.x, aim.x * c.speed, 1e-4f);
        EXPECT_NEAR(spray.velocity.y, aim.y * c.speed, 1e-4f);
        EXPECT_NEAR(spray.velocity.z, aim.z * c.speed, 1e-4f);
        EXPECT_TRUE(rig.slot().is_active);
        if (c.item == hose)
        {
            // The hose sound follows the strength.
            const float a = hose_spray_strength(c.draw.pressure, c.draw.depth);
            // At strength 0.5 this is a volume of 0.625 and a pitch of 0.95. A dribbling hose
            // keeps 0.25 and 0.9, so it stays audible.
            EXPECT_FLOAT_EQ(rig.player.equipment_loop_sound.volume, 0.75f * a + 0.25f);
            EXPECT_FLOAT_EQ(rig.player.equipment_loop_sound.pitch, 0.1f * a + 0.9f);
        }
    }
}

TEST(HandheldRules, TheHoseStrengthAndJetSpeedStayFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(hose_spray_strength(nan, 0.0f), 0.0f);
    // Infinity less infinity is NaN, which a plain clamp may let through; it has to end as 0.
    // Infinite pressure against no depth is still ordered and clamps to 1.
    EXPECT_EQ(hose_spray_strength(inf, inf), 0.0f);
    EXPECT_EQ(hose_spray_strength(inf, 0.0f), 1.0f);
    // An infinite flow gives no jet instead of an infinite one, since the speed goes straight into
    // the spray's velocity.
    EXPECT_EQ(hose_jet_speed_of(inf, 1.0f), 0.0f);
    EXPECT_EQ(hose_jet_speed_of(nan, 1.0f), 0.0f);
    EXPECT_EQ(hose_jet_speed_of(0.5f, nan), 0.0f);
}

TEST(HandheldUse, TheRemoteControlSeatsItsHolderAndSendsItsControlsOverTheLink)
{
    c_component_definition_library& library = shared_source_definitions(MV_SOURCE_DIR);
    c_component_definition* seat = library.find_by_name(vx_string("seat"));
    ASSERT_NE(seat, nullptr);
    // The holder is local in both passes. Seat, feed and drain must come out the same; the radio
    // link's transmitting flag is checked on the authority alone.
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "on the authority" : "on a client");
        equipment_rig rig(remote_control, authority, true);
        rig.handheld.seat_definition = seat;
        rig.hold(remote_control, 5, 60.0f);
        c_scene_vehicle_component_seat& remote = rig.player.control_seat;

        // Switched on: the holder is the seat's user, the definition's ports bound.
        rig.press();
        // The remote control is a toggle, so the release must leave it on for the checks below.
        rig.release();
        ASSERT_TRUE(rig.slot().is_active);
        EXPECT_EQ(remote.definition, seat);
        EXPECT_EQ(remote.occupant, &rig.player);
        EXPECT_EQ(remote.seated_id, rig.record.id);
        EXPECT_EQ(remote.seated_peer_id, 2u);
        if (authority)
        {
            EXPECT_EQ(rig.player.radio_link.transmitting, 1);
        }

        // The controls as the character's input step leaves them in the seat.
        remote.analog_input = 1;
        remote.axis_inputs[0] = 0.5f;
        remote.axis_inputs[1] = -0.25f;
        remote.hotkey_inputs[0] = 1;
        // The tick copies the seat's inputs into the character's outgoing radio data: axes become
        // number channels, hotkeys become booleans.
        rig.tick();
        const c_vehicle_logic_data_composite& sent = rig.player.radio_data_in.value;
        EXPECT_FLOAT_EQ(sent.channels[0], 0.5f);
        EXPECT_FLOAT_EQ(sent.channels[1], -0.25f);
        EXPECT_TRUE(sent.get_bool(0));
        EXPECT_LT(rig.slot().oxygen, 60.0f) << "the holder's process drains it";
        if (authority)
        {
            // A receiver on the unit's channel beside it takes the controls.
            c_vehicle_logic_slot_output_composite received;
            link_endpoint receiver;
            receiver.flags = link_endpoint_flag_present | link_endpoint_flag_class;
            receiver.channel = 5;
            receiver.range = 1000.0f;
            receiver.power = 1.0f;
            // Not transmitting makes this endpoint the listening side. It shares channel 5 with
            // the remote, which took that number from the `uses` passed to `hold`.
            receiver.transmitting = 0;
            receiver.composite_output = &received;
            vx_ring_array<link_endpoint*> endpoints;
            endpoints.push_back(&rig.player.radio_link);
            endpoints.push_back(&receiver);
            // Called directly, because the equipment tick only fills the sender's data; carrying
            // it from one endpoint to the other is a separate step.
            radio_links_update(endpoints);
            EXPECT_FLOAT_EQ(received.value.channels[0], 0.5f);
            EXPECT_TRUE(received.value.get_bool(0));
        }

        // Switched off: no user, the inputs zero, the link no longer fed.
        rig.press();
        ASSERT_FALSE(rig.slot().is_active);
        EXPECT_EQ(remote.occupant, nullptr);
        EXPECT_EQ(remote.seated_id, c_scene_vehicle_component_seat::no_occupant);
        EXPECT_EQ(remote.seated_peer_id, c_scene_vehicle_component_seat::no_peer);
        EXPECT_EQ(remote.axis_inputs[0], 0.0f);
        EXPECT_EQ(remote.hotkey_inputs[0], 0);
        rig.player.radio_data_in.value.channels[0] = 0.0f;
        rig.tick();
        EXPECT_EQ(rig.player.radio_data_in.value.channels[0], 0.0f);
        if (authority)
        {
            EXPECT_EQ(rig.player.radio_link.transmitting, 0);
        }
    }
}

// The item table's rows point at the project's own item definitions while it lives.
struct resolved_item_table
{
    resolved_item_table()
    {
        inventory_item_table_resolve_definitions(shared_source_definitions(MV_SOURCE_DIR));
    }
    // Resolves against an empty library, so the shared table goes back to having no definitions
    // and later tests do not depend on whether this one ran.
    ~resolved_item_table() { inventory_item_table_resolve_definitions(c_component_definition_library()); }
};

TEST(HandheldTick, TheHeldItemsSoundFollowsItsUseAndIsHeardWhenNothingElseIs)
{
    // Declared before any rig, so the definitions are in place when items are first held and
    // remain until the last rig is gone.
    const resolved_item_table table;
    struct sound_case
    {
        const char* name;
        std::int32_t item;
        bool in_use;
        bool nothing_else_heard;
        bool plays;
        bool heard;
    };
    // Playing and being heard are separate results. With another sound already heard the torch
    // still plays, but adds no entry of its own.
    const sound_case cases[] = {
        {"a welding torch in use", torch, true, true, true, true},
        {"an extinguisher in use", extinguisher, true, true, true, true},
        {"another sound already heard this tick", torch, true, false, true, false},
        {"a welding torch out of use", torch, false, true, false, false},
        {"an item without a sound set", flashlight, true, true, false, false},
    };
    for (const sound_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        equipment_rig rig(c.item, true, true);
        // A position away from the origin, so an entry left at the default position could not pass
        // for the right one.
        rig.record.transform.set_translation({4.0, 1.0, -2.0});
        rig.slot().is_active = c.in_use;
        rig.handheld.nothing_else_heard = c.nothing_else_heard;
        rig.tick();
        const sound_source& sound = rig.player.equipment_loop_sound;
        EXPECT_EQ(sound.state == e_sound_source_state::start, c.plays);
        ASSERT_EQ(rig.handheld.heard.size(), c.heard ? 1u : 0u);
        if (c.heard)
        {
            // The definitions leave the sound's range at 10 m and its clip at full gain.
            EXPECT_EQ(rig.handheld.heard[0].position, rig.record.position());
            EXPECT_FLOAT_EQ(rig.handheld.heard[0].reach, 10.0f);
        }
    }

    // Put away, the sound stops.
    equipment_rig rig(torch, true, true);
    rig.slot().is_active = true;
    rig.tick();
    ASSERT_EQ(rig.player.equipment_loop_sound.state, e_sound_source_state::start);
    // Clears the flag without a release, which shows that the sound follows the slot's state at
    // each tick and not the input.
    rig.slot().is_active = false;
    rig.tick();
    // The source goes on to `end` instead of staying in `start`, so the tick gives an explicit
    // stop.
    EXPECT_EQ(rig.player.equipment_loop_sound.state, e_sound_source_state::end);
}

} // namespace
