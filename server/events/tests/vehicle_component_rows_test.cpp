// The component rows of the vehicle events reach the logic's appliers through the event dispatch,
// with each field in its place: a real world container with a ready vehicle, a live player with
// its peer, and one event per row applied the way an update is.

#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/component_world_rig.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/network_roles.h"
#include "server/events/tests/event_application_rig.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// The event and the world share these ids: the vehicle added under rows_vehicle is the one that
// rows name, and rows_peer is the peer the player is added with.
constexpr std::uint32_t rows_vehicle = 10;
constexpr std::uint16_t rows_peer = 3;
// The voxel beside the origin, because the vehicle's body already holds a block at the origin. A
// row that adds a second component must pass a voxel of its own.
constexpr vx_vec3i part_voxel{1, 0, 0};
constexpr std::uint32_t rows_slot = 2;
constexpr std::int32_t rows_item_rope = 22;
constexpr std::int32_t rows_item_coal = 28;
constexpr std::int32_t rows_item_belt = 42;
constexpr std::int32_t rows_marker_item = 11;

// The authority's world container with one ready vehicle (body 0 a static box holding a block at
// the origin), a live player standing by it, and the frame's state over its logic.
class component_event_world : public component_world_rig
{
public:
    component_event_world()
    {
        // Both helpers return references into the rig's world. They are kept as plain pointers, so
        // the world still owns the body and the record.
        body = &add_vehicle(rows_vehicle, {0.0, 10.0, 0.0});
        player = &add_player({0.5, 10.0, 1.5}, rows_peer);
        // A marker the slot appliers overwrite when they write the slot back.
        player->inventory_data.get_slot(rows_slot) = c_inventory_slot::construct_item(rows_marker_item);

        // The dispatch reaches the world through these pointers, so they must be set before apply
        // runs. The role is the authority for each row, and a row that needs a client would have
        // to change it after construction.
        state.logic_to_game_events = &events;
        state.requests = &requests;
        state.logic = &logic;
        state.logic_world = &world;
        state.logic_peers = &session;
        state.scene = &scene;
        state.is_authority = true;
    }

    // Puts the component on the one body of the world. The type T and the enumerator are passed
    // separately, so a caller must keep them in agreement.
    template <typename T>
    T& add_component(e_vehicle_component_type type, std::uint32_t subtype = 0, vx_vec3i voxel = part_voxel)
    {
        return component_world_rig::add_component<T>(*body, type, voxel, subtype);
    }

    // The returned reference points at the event object itself, which stays in place when its
    // owner moves into the list. It may be filled in until apply, which destroys the list.
    template <typename Event>
    Event& add()
    {
        auto event = vx_make_owned<Event>();
        Event& added = *event;
        update.push_back(std::move(event));
        return added;
    }
    // Runs the queued events through the same dispatch as an update, then empties the list so that
    // a second call would not apply them again. References from add are dead after this, so a
    // reader must capture the world's state and not the event.
    void apply()
    {
        apply_server_events(state, nullptr, network, deferred, update, application);
        update.destroy();
    }

    c_scene_vehicle_body* body = nullptr;
    c_object_record* player = nullptr;

    c_server_config config;
    event_rig_log log;
    // The session is built from config and log. Members are constructed in the order of their
    // declaration, so both must stay above it.
    c_network_session network{config, log};
    c_application_data application;
    c_resource_manager_deferred deferred;
    c_server_event_state state;
    c_server_to_client_event_list update;
};

// Fills the fields that the slot events have in common. The event names a slot by index in value
// and also carries a copy in slot. A row can give the copy contents that differ from the
// character's own slot to show which of the two the applier reads.
template <typename Event>
Event& slot_event(component_event_world& w, const c_inventory_slot& slot, bool flag)
{
    Event& e = w.add<Event>();
    e.peer_id = rows_peer;
    e.vehicle_id = rows_vehicle;
    e.body_index = 0;
    e.voxel = part_voxel;
    e.value = rows_slot;
    e.slot = slot;
    e.flag = flag;
    return e;
}

// The uses are set after construction, replacing the count that construct_item chose, so a row's
// expected numbers do not depend on the item's default.
c_inventory_slot item_with_uses(std::int32_t item, std::int32_t uses)
{
    c_inventory_slot slot = c_inventory_slot::construct_item(item);
    slot.uses = uses;
    return slot;
}

// Each row is arranged in two steps: arrange prepares the world and queues the event, and the
// function it returns reads one number from the result. Running that reader on both sides of the
// apply shows that the event made the change and the preparation did not.
TEST(VehicleComponentRows, EachRowReachesItsApplierWithItsFields)
{
    struct row_case
    {
        const char* what;
        // Places what the row needs and queues its event; returns the reading of its effect.
        std::function<std::function<std::int64_t()>(component_event_world&)> arrange;
        // The readings before and after the apply. A row whose event must be dropped has the same
        // value in both.
        std::int64_t before;
        std::int64_t after;
    };
    const row_case cases[] = {
        {"23 repair lowers the block's damage",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             // The damage starts at 30 and the event carries 10, so the reading must fall to 20.
             // The event's position is the vehicle's own translation, which matches voxel zero.
             c_scene_vehicle_component_base& block = *w.body->get_component_at_voxel({0, 0, 0});
             (void)block.set_damage(30);
             auto& e = w.add<c_server_to_client_event_repair_vehicle>();
             e.peer_id = rows_peer;
             e.vehicle_id = rows_vehicle;
             e.voxel = {0, 0, 0};
             e.position = {0.0, 10.0, 0.0};
             e.value = 10;
             return [&block] { return static_cast<std::int64_t>(block.damage); };
         },
         30, 20},
        {"27 a hopper level fills the store it names",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& furnace =
                 w.add_component<c_scene_vehicle_component_steam>(e_vehicle_component_type::steam);
             // The component gets only a raw pointer, so the returned lambda captures the shared
             // pointer to keep the store alive through the apply and the second reading.
             auto store = std::make_shared<c_vehicle_ore_island>();
             store->capacity = 10;
             furnace.ore_island = store.get();
             auto& e = w.add<c_server_to_client_event_set_vehicle_hopper_level>();
             e.vehicle_id = rows_vehicle;
             e.voxel = part_voxel;
             e.level = 5.0f;
             // The index picks the entry of amounts that the level is written to. Level 5 lies
             // below the capacity of 10, so it arrives whole.
             e.index = 2;
             return [store] { return static_cast<std::int64_t>(store->amounts[2]); };
         },
         0, 5},
        {"27 a level that is not finite is dropped",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& furnace =
                 w.add_component<c_scene_vehicle_component_steam>(e_vehicle_component_type::steam);
             auto store = std::make_shared<c_vehicle_ore_island>();
             store->capacity = 10;
             // The entry starts at 4 and not at zero, so a level wrongly written as zero would
             // show as a change as well as one written through unchecked.
             store->amounts[2] = 4;
             furnace.ore_island = store.get();
             auto& e = w.add<c_server_to_client_event_set_vehicle_hopper_level>();
             e.vehicle_id = rows_vehicle;
             e.voxel = part_voxel;
             e.level = std::numeric_limits<float>::quiet_NaN();
             e.index = 2;
             return [store] { return static_cast<std::int64_t>(store->amounts[2]); };
         },
         4, 4},
        {"32 a rope item joins the hook to the hand",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& hook =
                 w.add_component<c_scene_vehicle_component_rope_hook>(e_vehicle_component_type::rope_hook);
             const c_inventory_slot rope = item_with_uses(rows_item_rope, 3);
             // The rope is put in the character's slot and that slot is made the active one, so
             // the hand really holds the item that the event describes.
             w.player->inventory_data.get_slot(rows_slot) = rope;
             w.player->inventory_data.active_index = rows_slot;
             slot_event<c_server_to_client_event_use_rope_hook>(w, rope, true);
             return [&hook] { return static_cast<std::int64_t>(hook.is_attached); };
         },
         0, 1},
        {"33 an ammunition belt loads from the slot the character holds, not the event's copy",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& link = w.add_component<c_scene_vehicle_component_weapon>(e_vehicle_component_type::weapon);
             link.definition->weapon_type = static_cast<std::int32_t>(e_weapon_type::ammo_feed);
             link.definition->weapon_class = 0;
             // The held belt has 30 uses, while the event carries a different item with 50.
             // Loading takes one use from the held slot, giving 29. Had the event's copy been
             // written back, the count would have come from 50.
             w.player->inventory_data.get_slot(rows_slot) = item_with_uses(rows_item_belt, 30);
             slot_event<c_server_to_client_event_reload_ammo_belt>(w, item_with_uses(rows_item_belt + 1, 50),
                                                                   false);
             return [&w]
             { return static_cast<std::int64_t>(w.player->inventory_data.get_slot(rows_slot).uses); };
         },
         30, 29},
        {"34 the ore piece the character holds joins its type's amount, not the event's copy",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& firebox =
                 w.add_component<c_scene_vehicle_component_steam>(e_vehicle_component_type::steam);
             firebox.definition->steam_component_type = 4;
             auto store = std::make_shared<c_vehicle_ore_island>();
             store->capacity = 4;
             firebox.ore_island = store.get();
             // The uses of the held piece select the entry in amounts: the slot says 3 and the
             // event's copy says 11, so the two sources lead to different entries.
             w.player->inventory_data.get_slot(rows_slot) = item_with_uses(rows_item_coal, 3);
             slot_event<c_server_to_client_event_load_coal>(w, item_with_uses(rows_item_coal, 11), false);
             // Packs both candidate entries into one number. One piece in entry 3 reads as 1 * 100
             // + 0 = 100, while one piece wrongly put in entry 11 would read as 1.
             return [store]
             { return static_cast<std::int64_t>(store->amounts[3] * 100 + store->amounts[11]); };
         },
         0, 100},
        {"51 bought fuel charges the balance",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             // The body gets a compartment with room for the purchase. The cost is in value_d, so
             // the balance goes from 1000 to 1000 - 100 = 900.
             w.body->compartments.add_compartment().volume = 100.0f;
             w.scene.game_data.currency = 1000;
             auto& e = w.add<c_server_to_client_event_purchase_fuel_from_vehicle>();
             e.value_a = rows_vehicle;
             e.value_b = 0;
             e.value_c = 0;
             e.amount = 10.0f;
             e.value_d = 100;
             e.value_e = 1;
             return [&w] { return static_cast<std::int64_t>(w.scene.game_data.currency.load()); };
         },
         1000, 900},
        {"51 bought fuel fills the body's tank up to its room, not the compartment",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             // The compartment has ample room and stays empty. It is there to show that the fuel
             // goes to the tank instead.
             c_vehicle_compartment& hold = w.body->compartments.add_compartment();
             hold.volume = 100.0f;
             // One voxel: 100 / 64 units of room.
             auto& tank = w.add_component<c_scene_vehicle_component_water>(e_vehicle_component_type::water);
             // The back of definitions is the definition of the component just added, so this line
             // must come before another component is added.
             w.definitions.back()->water_component_type = 8;
             // Entry 0 already takes 0.5 of the 1.5625 units, which leaves 1.0625 for fuel. The 10
             // units bought are cut to that, so entry 1 ends at 1.0625 and the total at 1.5625.
             tank.contained_volume.volumes[0] = 0.5f;
             tank.contained_volume.vol_total = 0.5f;
             auto& e = w.add<c_server_to_client_event_purchase_fuel_from_vehicle>();
             e.value_a = rows_vehicle;
             e.amount = 10.0f;
             e.value_d = 100;
             e.value_e = 1;
             // Packs three volumes into one integer, in ten-thousandths: fuel in the lowest five
             // digits, the tank's total above them and the compartment's total on top. The parts
             // stay apart while each volume is below 10. The expected 10625 + 15625 * 100000 also
             // demands an empty compartment.
             return [&tank, &hold]
             {
                 return static_cast<std::int64_t>(std::lround(tank.contained_volume.volumes[1] * 1e4f)) +
                        static_cast<std::int64_t>(std::lround(tank.contained_volume.vol_total * 1e4f)) *
                            100000 +
                        static_cast<std::int64_t>(hold.contents.vol_total * 1e4f) * 10000000000;
             };
         },
         5000 * 100000, 10625 + 15625 * 100000},
        {"51 sold fuel leaves the tank no lower than empty and the other tank alone",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& other = w.add_component<c_scene_vehicle_component_water>(e_vehicle_component_type::water);
             w.definitions.back()->water_component_type = 8;
             other.contained_volume.volumes[1] = 1.0f;
             other.contained_volume.vol_total = 1.0f;
             // The tank to be drained is added second and at its own voxel, and value_c = 1 picks
             // it. The first tank holds the same amount of fuel, so draining the wrong one would
             // show in the reading.
             auto& tank = w.add_component<c_scene_vehicle_component_water>(e_vehicle_component_type::water, 0,
                                                                           vx_vec3i{3, 0, 0});
             w.definitions.back()->water_component_type = 8;
             tank.contained_volume.volumes[1] = 1.0f;
             tank.contained_volume.volumes[0] = 0.25f;
             tank.contained_volume.vol_total = 1.25f;
             auto& e = w.add<c_server_to_client_event_purchase_fuel_from_vehicle>();
             e.value_a = rows_vehicle;
             e.value_c = 1;
             // A negative amount is a sale. Four units are asked for but the tank holds one, so
             // entry 1 stops at 0. The 0.25 in entry 0 remains, and the total falls from 1.25 to
             // 0.25.
             e.amount = -4.0f;
             e.value_d = static_cast<std::uint32_t>(-4);
             e.value_e = 1;
             return [&tank, &other]
             {
                 return static_cast<std::int64_t>(std::lround(tank.contained_volume.volumes[1] * 1e4f)) +
                        static_cast<std::int64_t>(std::lround(tank.contained_volume.vol_total * 1e4f)) *
                            100000 +
                        static_cast<std::int64_t>(std::lround(other.contained_volume.vol_total * 1e4f)) *
                            10000000000;
             };
         },
         10000 + 12500 * 100000 + 10000 * 10000000000, 2500 * 100000 + 10000 * 10000000000},
        {"51 a negative cost as the sender wrote it pays the balance back",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             w.scene.game_data.currency = 1000;
             auto& e = w.add<c_server_to_client_event_purchase_fuel_from_vehicle>();
             e.value_a = rows_vehicle;
             e.amount = 1.0f;
             // The field is unsigned, so -50 travels as its wrapped 32-bit value. The charge must
             // read it as signed again: 1000 - (-50) = 1050.
             e.value_d = static_cast<std::uint32_t>(-50);
             return [&w] { return static_cast<std::int64_t>(w.scene.game_data.currency.load()); };
         },
         1000, 1050},
        {"154 the handheld equipment takes the loaded amount",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             auto& e = w.add<c_server_to_client_event_reload_handheld_equipment>();
             // The equipment is found by the object id of the rig's character, and value_b is the
             // amount it takes.
             e.value_a = w.character->logic_state.object_id;
             e.value_b = 7;
             return [&w]
             { return static_cast<std::int64_t>(w.character->logic_state.handheld_loaded_amount); };
         },
         0, 7},
        {"172 a weld joins the rod's joint list with its vehicle and voxel",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             c_object_record& rod =
                 w.scene.objects.create_object_record(vx_mat4d(), dynamic_object_type_drill_rod);
             // The joint data is optional on a record, so it is created here to give the weld a
             // list to join.
             rod.drill_rod.emplace();
             auto& e = w.add<c_server_to_client_event_component_drill_rod_constraint>();
             e.id_a = 0;
             e.id_b = rod.id;
             // This id differs from the one vehicle in the world, so the joint must carry the
             // event's own id and not that of a vehicle found here.
             e.id_c = rows_vehicle + 5;
             e.id_d = 0;
             e.voxel = {4, 5, 6};
             e.state = true;
             return [&rod]
             {
                 const std::vector<drill_rod_joint>& joints = rod.drill_rod->joints;
                 // The reading is 1 when there is exactly one joint and each of its fields
                 // matches. Otherwise it is ten times the count, so an empty list reads 0 and a
                 // single joint with a wrong field reads 10, never 1.
                 return joints.size() == 1 && joints[0].vehicle_id == rows_vehicle + 5 &&
                                joints[0].voxel == vx_vec3i{4, 5, 6} && joints[0].is_weld
                            ? std::int64_t{1}
                            : std::int64_t{static_cast<std::int64_t>(joints.size()) * 10};
             };
         },
         0, 1},
        {"171 the rod's live body takes the transform",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             vx_mat4d at;
             at.set_translation({2.0, 12.0, 0.0});
             c_object_record& rod = w.scene.objects.create_object_record(at, dynamic_object_type_drill_rod);
             // The event moves a physics body, so the record must have a live object first. It
             // starts at x = 2 and the event puts it at x = 6.
             w.scene.objects.make_live_object(rod);
             auto& e = w.add<c_server_to_client_event_update_drill_rod_constraints>();
             e.object_id = rod.id;
             e.transform.set_translation({6.0, 12.0, -3.0});
             return [&rod]
             {
                 const c_scene_object_movable* movable =
                     rod.live_object != nullptr ? rod.live_object->as_movable() : nullptr;
                 // A missing live object or body reads -1, which matches neither expected value,
                 // so the row fails instead of dereferencing null.
                 if (movable == nullptr || movable->body == nullptr)
                     return std::int64_t{-1};
                 return static_cast<std::int64_t>(movable->body->get_transform().translation().x);
             };
         },
         2, 6},
        {"173 the rod lets go of its joint data",
         [](component_event_world& w) -> std::function<std::int64_t()>
         {
             c_object_record& rod =
                 w.scene.objects.create_object_record(vx_mat4d(), dynamic_object_type_drill_rod);
             rod.drill_rod.emplace();
             // The optional is filled just before, so the reading goes from 1 to 0 when the
             // applier resets it.
             w.add<c_server_to_client_event_remove_drill_rod_data>().object_id = rod.id;
             return [&rod] { return static_cast<std::int64_t>(rod.drill_rod.has_value()); };
         },
         1, 0},
    };
    for (const row_case& c : cases)
    {
        // A fresh world for each row keeps balances, slots and components from leaking into the
        // next one. The reader is declared after the world because it refers to parts of it, and
        // so it is also destroyed first.
        component_event_world w;
        const std::function<std::int64_t()> read = c.arrange(w);
        EXPECT_EQ(read(), c.before) << c.what;
        w.apply();
        EXPECT_EQ(read(), c.after) << c.what;
    }
}

} // namespace
