/*
 * Drives a c_game_logic over a fake world, so a test can apply one event and read what it did. The
 * logic reaches the scene through world.ops and world.addon_sink, which point at recorders inside
 * the rig that add a line per call. The rig owns the records, characters and components while the
 * world keeps raw pointers to them, so they must stay put as long as the rig lives. A test adds
 * what it needs, applies an event, then compares the calls, requests, events or a text snapshot.
 * Difficulty settings are shared by the whole process and are reset at both ends of a rig's life.
 */
#pragma once
// A small world for the character appliers and the key handling: characters with their records,
// peers naming them, components placed on a ready vehicle, and attachment operations that change
// the state the way the scene's do while recording their calls.

#include "definitions/c_component_definition.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/scene/character_attachment_ops.h"

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Apart from leave_seat, the operations act and record on each call, even with nothing to undo,
// and none looks at occupancy or readiness. A refusal or a skipped repeat seen by a test was
// therefore decided by the caller.
class applier_rig_ops final : public character_attachment_ops
{
public:
    bool sit_in_seat(c_object_record& record, c_scene_object_character& character,
                     c_scene_vehicle_component_seat& seat, const c_vehicle_attachment& place) override
    {
        calls.push_back("sit_in_seat");
        character.seat = &seat;
        character.attach_mode = e_character_attach_mode::attach_seated;
        record.attach_state.vehicle_seat = place;
        // Marked here whatever flag the given place carried, so a caller may pass a place that is
        // not yet marked as attached.
        record.attach_state.vehicle_seat.is_attached = true;
        // Success even when another character has the seat; turning down a taken seat is the
        // caller's job.
        return true;
    }
    void leave_seat(c_object_record& record, c_scene_object_character& character) override
    {
        // Without a seat nothing changes and nothing is recorded. A record that remembers a seat
        // on a vehicle still loading keeps it here, so the caller has to clear that.
        if (character.seat == nullptr)
            return;
        calls.push_back("leave_seat");
        character.seat = nullptr;
        character.attach_mode = e_character_attach_mode::attach_none;
        record.attach_state.vehicle_seat = {};
    }
    void attach_to_ladder(c_object_record&, c_scene_object_character& character,
                          c_scene_vehicle_component_ladder*, c_scene_object*, std::int32_t,
                          const c_vehicle_attachment&) override
    {
        calls.push_back("attach_to_ladder");
        // The ladder arguments are ignored. Neither the record nor attach_mode is touched, so what
        // a snapshot shows of those comes from the applier.
        character.ladder = &climbed;
    }
    void detach_from_ladder(c_object_record&, c_scene_object_character& character, const vx_vec3&) override
    {
        calls.push_back("detach_from_ladder");
        character.ladder = nullptr;
    }
    // Hold 0 is the left hand, any other number the right. The place is stored unchanged, so
    // unlike for a seat the caller must have set is_attached already.
    void grab_handle(c_object_record& record, c_scene_object_character& character, std::uint32_t hold,
                     c_scene_vehicle_component_base& handle, const c_vehicle_attachment& place) override
    {
        calls.push_back("grab_handle " + std::to_string(hold));
        (hold == 0 ? character.handle_left : character.handle_right) = handle.as_handle();
        (hold == 0 ? record.attach_state.vehicle_handle_left : record.attach_state.vehicle_handle_right) =
            place;
    }
    void release_handle(c_object_record& record, c_scene_object_character& character,
                        std::uint32_t hold) override
    {
        calls.push_back("release_handle " + std::to_string(hold));
        (hold == 0 ? character.handle_left : character.handle_right) = nullptr;
        (hold == 0 ? record.attach_state.vehicle_handle_left : record.attach_state.vehicle_handle_right) = {};
    }
    void carry(c_object_record& record, c_scene_object_character& character, c_object_record& target) override
    {
        calls.push_back("carry " + std::to_string(target.id));
        character.logic_state.carried_object_id = target.id;
        character.attach_mode = target.type == dynamic_object_type_character
                                    ? e_character_attach_mode::attach_carrying_character
                                    : e_character_attach_mode::attach_carrying_object;
        record.attach_state.carrying_object = {target.id, true};
    }
    void drop_held_object(c_object_record& record, c_scene_object_character& character,
                          bool is_throw) override
    {
        // A throw and a drop leave the same state, so the recorded words are what tells them
        // apart.
        calls.push_back(is_throw ? "drop thrown" : "drop");
        character.logic_state.carried_object_id = 0;
        character.attach_mode = e_character_attach_mode::attach_none;
        record.attach_state.carrying_object = {};
    }
    void hold_character(c_object_record& holder, c_object_record& record, c_scene_object_character& character,
                        bool by_animal) override
    {
        calls.push_back(by_animal ? "held by animal" : "held by creature");
        (by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id) =
            holder.id;
        character.attach_mode = e_character_attach_mode::attach_held;
        // The record has a single slot for the holder, animal or creature; which of the two it is
        // shows in the character's id fields.
        record.attach_state.animal = {holder.id, true};
    }
    // by_animal must match the value given to hold_character: it picks the id field to zero, and a
    // mismatch would leave the old holder's id in place while the record's slot is emptied.
    void release_character(c_object_record& record, c_scene_object_character& character,
                           bool by_animal) override
    {
        calls.push_back(by_animal ? "released by animal" : "released by creature");
        (by_animal ? character.logic_state.held_by_animal_id : character.logic_state.held_by_creature_id) = 0;
        character.attach_mode = e_character_attach_mode::attach_none;
        record.attach_state.animal = {};
    }
    // Leaves leader_id and follower_id alone, so a follow chain is not undone here.
    void detach_all(c_object_record& record, c_scene_object_character& character) override
    {
        calls.push_back("detach_all");
        character.seat = nullptr;
        character.ladder = nullptr;
        character.handle_left = nullptr;
        character.handle_right = nullptr;
        character.logic_state.carried_object_id = 0;
        character.logic_state.held_by_animal_id = 0;
        character.logic_state.held_by_creature_id = 0;
        character.attach_mode = e_character_attach_mode::attach_none;
        record.attach_state.clear();
    }

    std::vector<std::string> calls;
    // The one ladder the fake climbs; nobody is listed on it.
    ladder_segment climbed;
};

// Records the sit callbacks.
class applier_rig_addons final : public c_addon_notifications_none
{
public:
    void playlists_on_player_sit(std::uint16_t peer, std::int32_t vehicle, const vx_string& seat) override
    {
        calls.push_back("player_sit " + std::to_string(peer) + " " + std::to_string(vehicle) + " " +
                        std::string(seat.view()));
    }
    void playlists_on_character_sit(std::uint32_t id, std::int32_t vehicle, const vx_string&) override
    {
        calls.push_back("character_sit " + std::to_string(id) + " " + std::to_string(vehicle));
    }
    void playlists_on_player_unsit(std::uint16_t peer, std::int32_t vehicle, const vx_string&) override
    {
        calls.push_back("player_unsit " + std::to_string(peer) + " " + std::to_string(vehicle));
    }
    void playlists_on_character_unsit(std::uint32_t id, std::int32_t vehicle, const vx_string&) override
    {
        calls.push_back("character_unsit " + std::to_string(id) + " " + std::to_string(vehicle));
    }
    void playlists_on_tsunami(const vx_mat4d&, float magnitude) override
    {
        // to_string writes six decimals: a magnitude of 0.5 is recorded as "tsunami 0.500000".
        calls.push_back("tsunami " + std::to_string(magnitude));
    }
    std::vector<std::string> calls;
};

class applier_rig
{
public:
    // The vehicle the rig's components sit on.
    static constexpr std::uint32_t vehicle = 40;

    // Sets the shared difficulty back to its defaults with both damage switches on, so a test that
    // wants one off must set it after building the rig. The default role acts as the authority;
    // tests pass {false, false} for a client.
    explicit applier_rig(logic_role role = logic_role{true, false}) : logic(world, role)
    {
        world.ops = &ops;
        world.addon_sink = &addons;
        game_settings_difficulty() = c_difficulty_settings{};
        game_settings_difficulty().player_damage = true;
        game_settings_difficulty().npc_damage = true;
    }
    ~applier_rig()
    {
        // The settings outlive the rig, and a switch turned off by one test would otherwise carry
        // over into the next.
        game_settings_difficulty() = c_difficulty_settings{};
        // The fake ladder goes after the characters, who must have let go of it.
        for (c_scene_object_character& character : characters)
            character.ladder = nullptr;
    }
    // The world holds addresses inside this rig, so a copy would keep pointing into the one it was
    // copied from.
    applier_rig(const applier_rig&) = delete;
    applier_rig& operator=(const applier_rig&) = delete;

    // A live character with its record; kind 0 a player (with a peer), 1 an AI character.
    c_scene_object_character& add_character(std::int32_t kind, std::uint16_t peer = 0xFFFF,
                                            bool local = false)
    {
        // Characters and objects share one count from 100, so ids are unique and never 0: the
        // first thing added is 100 and the next 101, whatever their types.
        const auto id = static_cast<std::uint32_t>(100 + records.size());
        c_object_record& record = records.emplace_back(id, vx_mat4d{}, dynamic_object_type_character);
        record.char_type = kind;
        // A plain scene object, not the character itself; the character is a separate element tied
        // to this record by object_id.
        record.live_object = vx_make_owned<c_scene_object>();
        record.is_local_player = local;
        c_scene_object_character& character = characters.emplace_back();
        character.logic_state.object_id = id;
        character.char_type = kind;
        character.char_network_peer_id = peer;
        character.is_local_player = local;
        character.logic_state.is_ai_controlled = kind == 1;
        world.records.push_back(&record);
        world.characters.push_back(&character);
        // 0xFFFF means no peer. Such a character gets no session entry, so an applier that looks a
        // peer up in the session cannot reach it.
        if (peer != 0xFFFF)
            session.add(peer, peer == 0).character = &record;
        if (local)
            world.local = &character;
        return character;
    }
    // A record of another type (animal, creature, movable object), live.
    c_object_record& add_object(e_dynamic_object_type type)
    {
        const auto id = static_cast<std::uint32_t>(100 + records.size());
        c_object_record& record = records.emplace_back(id, vx_mat4d{}, type);
        record.live_object = vx_make_owned<c_scene_object>();
        world.records.push_back(&record);
        return record;
    }
    c_object_record& record_of(const c_scene_object_character& character)
    {
        // The result is not checked, so pass a character made by add_character with its object_id
        // unchanged.
        return *world.find_object_record(character.logic_state.object_id);
    }

    // A component of the kind at the voxel of the rig's vehicle (body 0), named by its definition.
    template <typename T>
    T& place(const vx_vec3i& voxel, const char* name = "part")
    {
        // Each part has its own definition, so a test can change flags or connector_type on one
        // without touching the others.
        auto& definition = definitions.emplace_back(std::make_unique<c_component_definition>());
        definition->name = vx_string(name);
        auto component = std::make_unique<T>();
        component->definition = definition.get();
        component->voxel_position = voxel;
        // Taken before the pointer moves into owned_components. The component stays at the same
        // address, so this reference and the world's pointer hold for the rig's life.
        T& placed = *component;
        world.components.push_back({vehicle, 0, voxel, component.get()});
        owned_components.push_back(std::move(component));
        return placed;
    }

    // Every field the character appliers write, of every record and live character.
    std::string snapshot() const
    {
        std::ostringstream out;
        for (const c_object_record& r : records)
        {
            const c_character_attach_state& a = r.attach_state;
            // Some values run together: seated on vehicle 40 reads "seat140", the flag 1 and then
            // the id. Numbers with a fraction come out at the stream's six significant digits.
            out << r.id << " h" << r.pseudo_health << " f" << r.pseudo_health_factor << " o"
                << r.pseudo_oxygen << " t" << r.pseudo_temp << " i" << r.pseudo_incapacitated_ticks << " d"
                << r.pseudo_damaged << " ct" << r.char_type << " ai" << r.is_ai << " p" << r.transform[12]
                << "," << r.transform[13] << "," << r.transform[14] << " seat" << a.vehicle_seat.is_attached
                << a.vehicle_seat.vehicle_id << " vl" << a.vehicle_ladder.is_attached << " sl"
                << a.scene_ladder.is_attached << " hl" << a.vehicle_handle_left.is_attached << " hr"
                << a.vehicle_handle_right.is_attached << " c" << a.carrying_object.scene_object_id << " an"
                << a.animal.scene_object_id << "\n";
        }
        for (const c_scene_object_character& c : characters)
        {
            // Seats, ladders and handles appear only as set or not, an emote as its clip number or
            // -1 for none.
            out << c.logic_state.object_id << " mode" << static_cast<int>(c.attach_mode) << " s"
                << (c.seat != nullptr) << " l" << (c.ladder != nullptr) << " h" << (c.handle_left != nullptr)
                << (c.handle_right != nullptr) << " g" << c.logic_state.hold_grips[0]
                << c.logic_state.hold_grips[1] << " c" << c.logic_state.carried_object_id << " r"
                << static_cast<int>(c.ragdoll_started) << " th" << c.is_throwing << " pa" << c.parachute_open
                << " em" << (c.animation_controller.action ? c.animation_controller.action->clip : -1) << " k"
                << c.kind() << " ha" << c.logic_state.held_by_animal_id << " hc"
                << c.logic_state.held_by_creature_id << " hdr" << c.logic_state.hit_damage_rate << " lead"
                << c.logic_state.leader_id << " fol" << c.logic_state.follower_id << "\n";
        }
        return out.str();
    }

    // The type ids of the requests sent, in order.
    std::vector<std::uint32_t> request_types() const
    {
        // The requests stay in the world, so a later call returns these again, followed by any new
        // ones.
        std::vector<std::uint32_t> types;
        for (const auto& request : world.requests)
            types.push_back(request->type);
        return types;
    }
    // The type ids of the logic-to-game events pushed (the queue is emptied).
    std::vector<std::uint32_t> drain_events()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_event_logic_to_game> pushed;
        while (events.pop(pushed))
            types.push_back(pushed->get_type());
        return types;
    }

    // The order of the members matters. logic is built from world and must follow it; destruction
    // runs backwards, so components go before their definitions and characters before ops, which
    // holds the ladder.
    fake_world world;
    fake_session session;
    applier_rig_ops ops;
    applier_rig_addons addons;
    c_game_logic logic;
    logic_to_game_queue events;
    // Deques keep earlier elements in place when one is added. A vector could move them and leave
    // the world's pointers and the tests' references dangling.
    std::deque<c_object_record> records;
    std::deque<c_scene_object_character> characters;
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    std::vector<std::unique_ptr<c_scene_vehicle_component_base>> owned_components;
};
