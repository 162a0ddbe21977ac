/*
 * Finds or creates the character record for a player and writes the short binary form of such a
 * record. Records are owned by the binding's list and handed out by reference, and bind()
 * refreshes owner, name and presence on both paths, so a returning player needs no separate step.
 */
#include "server/session/c_peer_character_binding.h"

#include "engine/serialise/formats/object_snapshot.h"

namespace
{

// The parts of a character record the stand-in snapshot carries.
struct character_snapshot
{
    c_object_record& record;

    void serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_u32(node, "id", record.object_id, 0);
        archive.serialise_string(node, "name", record.name, "");
        // The archive works on a copy of the position, so the record's transform isn't changed
        // through it.
        vx_vec3d position = record.position();
        archive.serialise_vec3d(node, "position", position, vx_vec3d{});
    }
};

} // namespace

c_object_record& c_peer_character_binding::bind(std::uint16_t peer_id, std::uint64_t player_id,
                                                const vx_string& name, const vx_vec3d& spawn_position)
{
    c_object_record* found = nullptr;
    // Id 0 never matches, so two players without an id get separate records instead of sharing
    // one.
    if (player_id != 0)
    {
        for (const vx_owned_ptr<c_object_record>& record : m_records)
        {
            if (record->owner_player_id == player_id)
            {
                found = record.get();
                break;
            }
        }
    }
    if (found == nullptr)
    {
        vx_mat4d transform;
        transform.set_identity();
        // Elements 12 to 14 hold the translation.
        transform[12] = spawn_position.x;
        transform[13] = spawn_position.y;
        transform[14] = spawn_position.z;
        auto record =
            vx_make_owned<c_object_record>(m_next_object_id++, transform, object_record_type_character);
        record->owner_player_id = player_id;
        // The raw pointer is taken before the move. It stays valid because the list takes over the
        // ownership, not a copy of the record.
        found = record.get();
        m_records.push_back(std::move(record));
    }
    found->owner_peer_id = peer_id;
    found->without_player = 0;
    found->name = name;
    return *found;
}

void write_character_snapshot(c_object_record& character, vx_array<std::uint8_t>& snapshot)
{
    character_snapshot view{character};
    // A few dozen bytes: always within the archive's limit.
    (void)write_binary_snapshot(view, snapshot);
}
