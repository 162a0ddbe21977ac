/*
 * Answers yes-or-why questions about a character's reach, carrying and seats from the server's
 * records alone, changing none of them. The carry check builds on the other two tests and returns
 * the text of the first rule broken.
 */
#include "server/requests/player_reach.h"

#include "engine/core/math/vx_vec.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <cmath>

bool within_player_reach(const c_object_record& actor, const c_object_record& target)
{
    // Compared as squares, 6.1 * 6.1 = 37.21, with the limit itself still in reach.
    const double distance_squared = vx_vec3d_distance_squared(actor.position(), target.position());
    return std::isfinite(distance_squared) && distance_squared <= player_reach * player_reach;
}

bool is_player_character(const c_object_record& record)
{
    return record.is_character() && record.char_type == 0;
}

const char* carry_refusal(const c_object_record& carrier, const c_object_record& target)
{
    if (target.id == carrier.id)
        return "a character cannot carry itself";
    // Written as a negation so that a NaN health counts as not down. Characters of another
    // char_type skip this rule.
    if (is_player_character(target) && !(target.pseudo_health <= 0.0f))
        return "the player to carry is not incapacitated";
    if (!within_player_reach(carrier, target))
        return "the character to carry is out of reach";
    return nullptr;
}

const c_object_record* seat_occupant(const c_scene& world, const c_vehicle_attachment& place,
                                     std::uint32_t except)
{
    for (const vx_owned_ptr<c_object_record>& record : world.objects.records())
    {
        // All three parts of the place must match, and only while is_attached is set. The pointer
        // returned still belongs to the scene.
        const c_vehicle_attachment& seat = record->attach_state.vehicle_seat;
        if (record->id != except && !record->is_removed && seat.is_attached &&
            seat.vehicle_id == place.vehicle_id && seat.body_index == place.body_index &&
            seat.voxel_position == place.voxel_position)
            return record.get();
    }
    return nullptr;
}
