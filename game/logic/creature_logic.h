#pragma once
// creature_logic: the game logic's creature step. Every live creature of the world's creature list
// attends to what it sees and hears, follows its owner's trail and record, and on the authority
// takes its vital step, with the events that tell the peers. The step's ranges and rules, and the
// world it reaches (creature_world), are in creature_tick.h. c_game_logic owns it and runs it in
// its character pass.

#include "game/logic/creature_scan_index.h"
#include "game/logic/logic_role.h"

#include <cstdint>

class c_logic_peer_session;
class c_logic_world;
class c_object_record;
class c_scene_object_creature;
struct c_vehicle_attachment;
class character_vital_reports;
class creature_world;

// What the creature step shares with its owner's character pass, read at each step.
struct creature_pass_links
{
    // The character pass's step in seconds.
    const float& dt;
    // The pass's health sync countdown: at 0 a changed oxygen level is sent.
    const std::int32_t& sync_countdown;
    // The generator the equipment draws from; the creatures' hurt cooldowns and sounds too.
    std::uint32_t& random;
};

class creature_logic
{
public:
    // `role` and `pass` are the owner's.
    creature_logic(c_logic_world& world, const logic_role& role, creature_pass_links pass)
        : m_world(world), m_role(role), m_pass(pass)
    {
    }
    creature_logic(const creature_logic&) = delete;
    creature_logic& operator=(const creature_logic&) = delete;

    // Every live creature of the world's creature list takes its step; the authority's events go
    // to the session's peers and its health syncs to the reports.
    void tick_creatures(c_logic_peer_session& session, character_vital_reports& reports);
    // One creature's step; nothing for a null creature. Outside tick_creatures its scan walks every
    // record.
    void tick_creature(creature_world& world, c_logic_peer_session& session, character_vital_reports& reports,
                       c_scene_object_creature* creature);

private:
    // The trail of the character a following creature walks after.
    void follow_owner_trail(c_scene_object_creature& creature);
    // The perception scan (its scan ticks only).
    void scan_creature_surroundings(creature_world& world, c_logic_peer_session& session,
                                    c_scene_object_creature& creature);
    // The creature's attachments follow its record: what it holds and its seat.
    void sync_creature_attachments(creature_world& world, c_scene_object_creature& creature);
    // The seat the record names, when it is there and free; the add-ons hear of it.
    void take_record_seat(creature_world& world, c_scene_object_creature& creature,
                          c_vehicle_attachment place);
    // The authority's vital step of one creature; `scan_due` adds the fire damage, `timer_before`
    // is the bleed-out timer at the start of its tick.
    void run_creature_vitals(creature_world& world, c_logic_peer_session& session,
                             character_vital_reports& reports, c_scene_object_creature& creature,
                             c_object_record& record, bool scan_due, std::int32_t timer_before);

    c_logic_world& m_world;
    const logic_role& m_role;
    creature_pass_links m_pass;
    // The records by place for the scans of one tick_creatures; every call into the world that may
    // move records invalidates it.
    creature_scan_index m_scan_index;
};
