#pragma once
// The look a character record is spawned with. A character without a player is dressed once
// from its outfit category and colour seed (saved with is_generated); while a seasonal event is
// on it wears a costume over a copy of that look, chosen by its id, and the saved look stays.

#include <cstdint>

class c_object_record;
struct c_character_visual_data;

// Generates the record's look when it has none yet, lays the costume of the seasonal flags
// (Halloween wins over Christmas) on live_visual_data, and gives the look the live character
// wears: live_visual_data when a costume went on, else visual_data. A player's character
// (char_type 0) keeps its own look and wears no costume.
c_character_visual_data& prepare_character_look(c_object_record& record, std::uint32_t seasonal_flags);
