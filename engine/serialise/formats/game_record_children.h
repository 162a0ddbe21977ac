#pragma once
// Child elements that nest the game's settings records and a character's look inside the
// records that carry them: the game data of a save ("difficulty_settings",
// "game_mode_settings", "character_visual_data"), object records ("visual_data") and the
// handshake reply and look snapshots (binary, where the element name leaves no trace).
//
// Each is generic over the record it nests, which brings its own serialise routine. An element
// that ends empty is removed again, so a record at its defaults leaves nothing in the file.

#include "engine/serialise/vx_archive.h"

// The difficulty switches of a world.
template <vx_archive_record Record>
void serialise_child_difficulty_settings(vx_archive& archive, vx_xml_node* parent, const char* name,
                                         Record& record)
{
    archive.serialise_child(parent, name, record);
}

// The game mode settings of a world.
template <vx_archive_record Record>
void serialise_child_game_mode_settings(vx_archive& archive, vx_xml_node* parent, const char* name,
                                        Record& record)
{
    archive.serialise_child(parent, name, record);
}

// A character's look; the context goes on to the record.
template <vx_context_record Record>
void serialise_child_character_outfit(vx_archive& archive, const vx_serialise_context& context,
                                      vx_xml_node* parent, const char* name, Record& record)
{
    archive.serialise_child(context, parent, name, record);
}
